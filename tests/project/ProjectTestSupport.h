// Recording views and small documents for the project model tests.
#pragma once

#include "common/Printers.h"
#include "foundation/ViewInterface.h"
#include "foundation/XMLBase.h"
#include "objectmodel/BaseObject.h"

#include <QStringList>

#include <memory>

// A view that writes "<name>:<code>:<sender's name>" into a shared log for every record it gets.
class TLoggingView : public TObject, public IConfigObjView {
public:
    TLoggingView(QString name, QStringList& log) : FName(std::move(name)), FLog(log) {}
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) {
            const auto* sender = AsObjectBasic(record.Obj);
            FLog.append(FName + ":" + QString::number(record.Kind) + ":" + (sender ? sender->Name() : "?"));
        };
    }
    QString GetViewName() const override { return FName; }

private:
    QString FName;
    QStringList& FLog;
};

// A document in memory whose root is the element given; saved as text without declaration or indent.
class TTextDocument : public TXMLBase {
public:
    explicit TTextDocument(const char* text) : TXMLBase(nullptr) {
        LoadFromText(QString::fromUtf8(text));
        SetIndent({});
    }
    TXmlNode Root() const { return DocumentElement(); }
    QString Text() const { return DocumentElement().Xml(); }
};
