#pragma once

#include "platform/ClassRef.h"

#include <QString>

#include <memory>
#include <vector>

// A list item that counts the live instances of its class family.
class TCountedItem : public TObject {
    T_DECLARE_CLASS(TCountedItem)
public:
    explicit TCountedItem(QChar name) : Name(name) { ++Alive; }
    ~TCountedItem() override { --Alive; }

    static inline int Alive = 0;
    QChar Name;
};

class TCountedOther : public TCountedItem {
    T_DECLARE_CLASS(TCountedOther)
public:
    using TCountedItem::TCountedItem;
};

// Items named by the letters of the text; the caller hands them over or keeps them.
inline std::vector<std::unique_ptr<TCountedItem>> MakeItems(const QString& names) {
    std::vector<std::unique_ptr<TCountedItem>> items;
    for (const QChar name : names)
        items.push_back(std::make_unique<TCountedItem>(name));
    return items;
}

// The names of a list's items in order.
template <class List> QString ItemNames(const List& list) {
    QString names;
    for (const TObject* item : list)
        names += static_cast<const TCountedItem*>(item)->Name;
    return names;
}
