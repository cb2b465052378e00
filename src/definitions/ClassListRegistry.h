// The class registry: class names mapped to classes and their definition classes.
#pragma once

#include "platform/ClassRef.h"

#include <QString>

#include <memory>
#include <vector>

// One registration: a program class and, optionally, the definition class that reads an element whose
// "Type" names it.
struct TClassRefInfo {
    const TClassRef* ClassRef = nullptr;
    const TClassRef* DataClass = nullptr;
};

// Classes by exact (case-sensitive) class name. Lookups sort the entries first and then scan linearly,
// stopping at the first greater name.
class TClassListRegistry {
public:
    // Appends the class, or puts it in the place of another class of that name; a class registered already
    // raises "Class '<name>' registered more than once!".
    void Register(const TClassRef* classRef, const TClassRef* dataClass = nullptr);
    // Appends the class unless it is registered already.
    void Add(const TClassRef* classRef);
    void Sort();

    // Scans from index upwards; returns the class or nullptr and leaves index where the scan stopped.
    const TClassRef* FindFrom(const QString& name, int& index);
    int IndexOf(const QString& name);
    const TClassRefInfo* FindInfo(const QString& name);
    const TClassRef* FindClass(const QString& name);

    int Count() const { return static_cast<int>(FEntries.size()); }
    const TClassRefInfo& Item(int index) const { return *FEntries.at(index); }
    bool Sorted() const { return FSorted; }

private:
    bool Contains(const TClassRef* classRef) const;

    std::vector<std::unique_ptr<TClassRefInfo>> FEntries;
    bool FSorted = false;
};
