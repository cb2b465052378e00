/*
 * Runs short scripts of calls against a TList and compares two things: the names left in the list
 * and the order of the notifications it sent. Each table row works on a fresh list, a
 * TRecordingList whose Notify override turns each notification into a short text. A second test
 * uses a plain TList for bad indexes and for nil arguments.
 */
#include "platform/PointerList.h"
#include "common/Raised.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace {

class TNamed : public TObject {
public:
    explicit TNamed(QString name) : Name(std::move(name)) {}
    QString Name;
};

// Records every notification as "<action><name>".
class TRecordingList : public TList {
public:
    QStringList Log;
    QString Names() const {
        QStringList names;
        for (TObject* item : *this)
            names << (item ? static_cast<TNamed*>(item)->Name : QStringLiteral("nil"));
        return names.join(QLatin1Char(','));
    }

protected:
    // The action is the index into kinds, so the enumeration's order matters: 0 gives "+", 1 gives
    // "x", 2 gives "-". The item is used without a null check, which relies on nil items never
    // being notified, as the third row expects.
    void Notify(TObject* item, TListNotification action) override {
        static const char* const kinds[] = {"+", "x", "-"};
        Log << QLatin1String(kinds[static_cast<int>(action)]) + static_cast<TNamed*>(item)->Name;
    }
};

struct ListCase {
    const char* name;
    std::function<void(TRecordingList&, TNamed&, TNamed&, TNamed&)> act;
    const char* items;
    const char* log;
};

} // namespace

TEST(PointerList, NotifiesEveryItemAddedExtractedOrDeleted) {
    const ListCase cases[] = {
        {"add", [](TRecordingList& l, TNamed& a, TNamed&, TNamed&) { l.Add(&a); }, "a", "+a"},
        {"insert", [](TRecordingList& l, TNamed& a, TNamed& b, TNamed&) { l.Add(&a), l.Insert(0, &b); },
         "b,a", "+a,+b"},
        {"nil is not notified",
         [](TRecordingList& l, TNamed&, TNamed&, TNamed&) { l.Add(nullptr), l.Delete(0); }, "", ""},
        {"delete",
         [](TRecordingList& l, TNamed& a, TNamed& b, TNamed&) { l.Add(&a), l.Add(&b), l.Delete(0); }, "b",
         "+a,+b,-a"},
        {"extract",
         [](TRecordingList& l, TNamed& a, TNamed& b, TNamed&) { l.Add(&a), l.Add(&b), l.Extract(&a); }, "b",
         "+a,+b,xa"},
        {"remove",
         [](TRecordingList& l, TNamed& a, TNamed& b, TNamed&) { l.Add(&a), l.Add(&b), l.Remove(&b); }, "a",
         "+a,+b,-b"},
        {"replace", [](TRecordingList& l, TNamed& a, TNamed& b, TNamed&) { l.Add(&a), l.SetItems(0, &b); },
         "b", "+a,-a,+b"},
        {"clear deletes the last first",
         [](TRecordingList& l, TNamed& a, TNamed& b, TNamed& c) {
             l.Add(&a), l.Add(&b), l.Add(&c), l.Clear();
         },
         "", "+a,+b,+c,-c,-b,-a"},
        {"move and exchange are silent",
         [](TRecordingList& l, TNamed& a, TNamed& b, TNamed& c) {
             // Move(0, 2) turns a,b,c into b,c,a, then Exchange(0, 1) gives c,b,a. The log still
             // ends at "+c", since neither call adds or drops an item.
             l.Add(&a), l.Add(&b), l.Add(&c), l.Move(0, 2), l.Exchange(0, 1);
         },
         "c,b,a", "+a,+b,+c"},
    };
    for (const ListCase& c : cases) {
        // The items are declared before the list, so they outlive it. The third is called d
        // because c is the loop's row, though its name is still "c".
        TNamed a(QStringLiteral("a")), b(QStringLiteral("b")), d(QStringLiteral("c"));
        TRecordingList list;
        c.act(list, a, b, d);
        EXPECT_EQ(list.Names(), QLatin1String(c.items)) << c.name;
        EXPECT_EQ(list.Log.join(QLatin1Char(',')), QLatin1String(c.log)) << c.name;
    }
}

TEST(PointerList, IndexOutOfBoundsRaisesListError) {
    TList list;
    TObject item;
    list.Add(&item);
    EXPECT_THROW(list.Items(1), EListError);
    EXPECT_THROW(list.Insert(2, &item), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
    EXPECT_EQ(RaisedText([&] { list.Delete(5); }), "EListError: List index out of bounds (5)");
    // Nil is an ordinary miss here, not an error: Extract answers nullptr and Remove answers -1,
    // with the count left at 1.
    EXPECT_EQ(list.Extract(nullptr), nullptr);
    EXPECT_EQ(list.Remove(nullptr), -1);
    EXPECT_EQ(list.Count(), 1);
}
