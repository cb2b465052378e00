/*
 * Keeps the list of registered classes and finds them by name. Register and Add append entries and
 * clear FSorted; the next lookup then sorts, and FindFrom does the scan that IndexOf, FindInfo and
 * FindClass share. Sorting moves entries, so an index holds only until the next append and lookup.
 */
#include "ClassListRegistry.h"

#include "platform/Exception.h"

#include <algorithm>

bool TClassListRegistry::Contains(const TClassRef* classRef) const {
    return std::any_of(FEntries.begin(), FEntries.end(),
                       [&](const auto& e) { return e->ClassRef == classRef; });
}

void TClassListRegistry::Register(const TClassRef* classRef, const TClassRef* dataClass) {
    if (!classRef)
        return;
    if (Contains(classRef))
        throw Exception("Class '" + classRef->ClassName() + "' registered more than once!");
    // Another class of the same name (a test's stand-in) takes its place.
    for (auto& entry : FEntries)
        if (entry->ClassRef->ClassName() == classRef->ClassName()) {
            // The new entry has the same name, so the order still holds and FSorted is left alone.
            // The old TClassRefInfo is freed here, and pointers to it from FindInfo end with it.
            entry = std::make_unique<TClassRefInfo>(TClassRefInfo{classRef, dataClass});
            return;
        }
    FSorted = false;
    FEntries.push_back(std::make_unique<TClassRefInfo>(TClassRefInfo{classRef, dataClass}));
}

void TClassListRegistry::Add(const TClassRef* classRef) {
    if (!classRef || Contains(classRef))
        return;
    FSorted = false;
    FEntries.push_back(std::make_unique<TClassRefInfo>(TClassRefInfo{classRef, nullptr}));
}

void TClassListRegistry::Sort() {
    // Uses the same case-sensitive order as FindFrom, whose early stop depends on it. Add can
    // leave two classes with one name; a stable sort keeps them in their existing order.
    std::stable_sort(FEntries.begin(), FEntries.end(), [](const auto& a, const auto& b) {
        return a->ClassRef->ClassName() < b->ClassRef->ClassName();
    });
    FSorted = true;
}

const TClassRef* TClassListRegistry::FindFrom(const QString& name, int& index) {
    if (!FSorted)
        Sort();
    for (index = std::max(index, 0); index < Count(); ++index) {
        const TClassRef* c = FEntries[index]->ClassRef;
        const int cmp = QString::compare(c->ClassName(), name, Qt::CaseSensitive);
        // With B and D registered, a search for C stops at D with index 1 and returns nullptr,
        // which IndexOf turns into -1.
        if (cmp > 0)
            return nullptr;
        if (cmp == 0)
            return c;
    }
    return nullptr;
}

int TClassListRegistry::IndexOf(const QString& name) {
    int index = 0;
    return FindFrom(name, index) ? index : -1;
}

const TClassRefInfo* TClassListRegistry::FindInfo(const QString& name) {
    const int index = IndexOf(name);
    return index < 0 ? nullptr : FEntries[index].get();
}

const TClassRef* TClassListRegistry::FindClass(const QString& name) {
    int index = 0;
    return FindFrom(name, index);
}
