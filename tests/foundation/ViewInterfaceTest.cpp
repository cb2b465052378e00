/*
 * Covers the searches that lead from one object to a related one: to a view among the parents of a
 * QObject, to the component behind an object, and to an interface through a chain of providers.
 * Small stub classes supply the links that are followed. Row lookup in a string table is tested as
 * well; a failed search gives null or, for a row, -1.
 */
#include "foundation/ViewInterface.h"
#include "foundation/StringTableLookup.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

class TViewObject : public QObject, public TObject, public IConfigObjView {
public:
    using QObject::QObject;
    TViewNotifyRoutine GetNotifyRoutine() override { return {}; }
    QString GetViewName() const override { return objectName(); }
};

TEST(ViewInterfaceTest, FindConfigObjViewWalksUpTheParents) {
    TViewObject view;
    view.setObjectName("outer");
    // The children are declared after the view, so they are destroyed first and leave its child
    // list. Otherwise the parent would delete objects that live on the stack.
    QObject panel(&view);
    QObject edit(&panel);
    EXPECT_EQ(FindConfigObjView(&edit), static_cast<IConfigObjView*>(&view));
    EXPECT_EQ(FindConfigObjView(&view), static_cast<IConfigObjView*>(&view));
    QObject lonely;
    EXPECT_EQ(FindConfigObjView(&lonely), nullptr);
    EXPECT_EQ(FindConfigObjView(nullptr), nullptr);
}

class TOwnedTable : public TObject, public IOwnerComponent {
public:
    explicit TOwnedTable(QObject* owner) : FOwner(owner) {}
    QObject* GetOwnerComponent() const override { return FOwner; }

private:
    QObject* FOwner;
};

TEST(ViewInterfaceTest, ResolveComponent) {
    TViewObject view;
    TOwnedTable table(&view);
    TObject plain;
    EXPECT_EQ(ResolveComponent(&view), static_cast<QObject*>(&view));
    EXPECT_EQ(ResolveComponent(&table), static_cast<QObject*>(&view));
    EXPECT_EQ(ResolveComponent(&plain), nullptr);
}

class TCell : public TObject, public IInterfaceBase {
public:
    explicit TCell(TObject* row) : FRow(row) {}
    TObject* GetInterfaceProvider(const std::type_info&) override { return FRow; }

private:
    TObject* FRow;
};

TEST(ViewInterfaceTest, GetInterfaceViaAsksTheProvider) {
    TViewObject row;
    TCell cell(&row);
    TCell empty(nullptr);
    TObject plain;
    EXPECT_EQ(GetInterfaceVia<IConfigObjView>(&row), static_cast<IConfigObjView*>(&row));
    EXPECT_EQ(GetInterfaceVia<IConfigObjView>(&cell), static_cast<IConfigObjView*>(&row));
    EXPECT_EQ(GetInterfaceVia<IConfigObjView>(&empty), nullptr);
    EXPECT_EQ(GetInterfaceVia<IConfigObjView>(&plain), nullptr);
    EXPECT_EQ(GetInterfaceVia<IConfigObjView>(nullptr), nullptr);

    // A provider without the interface is asked in turn; one that names itself ends the chain.
    TCell outer(&cell);
    EXPECT_EQ(GetInterfaceVia<IConfigObjView>(&outer), static_cast<IConfigObjView*>(&row));
    TCell circle(nullptr);
    TCell back(&circle);
    // Assigning changes the row that circle holds, not its address, so back still leads to it. The
    // two form a loop with no view in it, and the search has to end by itself.
    circle = TCell(&back);
    EXPECT_EQ(GetInterfaceVia<IConfigObjView>(&circle), nullptr);
    TCell self(nullptr);
    self = TCell(&self);
    EXPECT_EQ(GetInterfaceVia<IConfigObjView>(&self), nullptr);
}

TEST(StringTableLookupTest, FindsRowsByCodeAndColumns) {
    // The search for "au" passes over every row, the empty one included, so a row's length matters
    // before a column is read.
    const TStringArrayArray table = {{"AU", "1", "R1"}, {"NZ", "2", "R2"}, {"AU", "3", "R3"}, {}};
    EXPECT_EQ(FindTableRowByCode(table, "AU"), 0);
    EXPECT_EQ(FindTableRowByCode(table, "au"), -1);
    // The value of the second column comes first in the call. Both have to match in one row, so
    // "2" with "AU" finds nothing although each occurs in the table.
    EXPECT_EQ(FindTableRowByColumns(table, "3", "AU"), 2);
    EXPECT_EQ(FindTableRowByColumns(table, "2", "AU"), -1);
    EXPECT_EQ(FindTableRowByCode({}, "AU"), -1);
}

} // namespace
