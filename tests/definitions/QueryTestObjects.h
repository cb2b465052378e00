// Small configuration objects and lists for the query tests: fields and children found by name.
#pragma once

#include "definitions/QueryConfigObjList.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/TextFields.h"
#include "shell/ApplicationContext.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Walks "a/b" over children by name; an empty path is the object itself. Objects also take "/" (the
// root) and find fields through children ("a/b/field").
TObjectBasic* FindChildPath(TObjectBasic* object, const QString& path,
                            const std::vector<std::pair<QString, TObjectBasic*>>& children);

// An object whose fields (in its field list) and children the test adds; it finds them by name.
class TQTObject : public TObjectBase {
    T_DECLARE_CLASS(TQTObject)
public:
    TFieldDynamic* FindField(const QString& path) override;
    TObjectBasic* FindObject(const QString& path) override;

    template <class F = TFieldInteger> F* AddField(const QString& name, const QString& value) {
        auto field = TFieldDynamic::BuildNamed<F>(this, name);
        field->SetValueStr(value);
        F* added = field.get();
        FieldList()->AddField(field);
        return added;
    }
    // Takes the child and finds it under the name.
    template <class T> T* AddChild(const QString& name, std::unique_ptr<T> child) {
        T* added = child.get();
        Children.emplace_back(name, added);
        Owned.push_back(std::move(child));
        return added;
    }

    std::vector<std::pair<QString, TObjectBasic*>> Children;
    std::vector<std::unique_ptr<TObjectBasic>> Owned;
};

// A list whose items are TQTObjects named by the test.
class TQTList : public TObjectListBase {
    T_DECLARE_CLASS(TQTList)
public:
    using TObjectListBase::AddItem;
    // An item with integer fields A, B, C of the values given.
    TQTObject* AddItem(const QString& name, int a, int b = 0, int c = 0);
    TQTObject* Item(int index) const { return static_cast<TQTObject*>(GetItem(index)); }
};

// A view that counts the 1101 records it gets.
class TCountingView : public TObject, public IConfigObjView {
public:
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) { Kinds.append(record.Kind); };
    }
    QString GetViewName() const override { return QStringLiteral("Counting"); }
    QList<int> Kinds;
};

// The registrations and a root with the list "Units" of items U0.. and a base field "Limit".
class QueryTest : public testing::Test {
protected:
    QueryTest();

    // A query over the root from a literal ObjQuery text.
    std::unique_ptr<TConfigObjListQuery> Query(const QString& xml) {
        return TQueryViewBase::BuildFromXML<TConfigObjListQuery>(nullptr, FRoot.get(), xml);
    }
    // The names of the row objects after executing the query.
    static QStringList Names(TQueryViewBase& query, TObject* parameters = nullptr);
    // Names of the items that carry a view registration of the query.
    QStringList WatchedBy(TObject* query) const;

    TApplicationContext FContext;
    std::unique_ptr<TQTObject> FRoot;
    TQTList* FUnits = nullptr;
};
