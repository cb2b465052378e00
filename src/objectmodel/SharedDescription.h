// Descriptions that many objects hold alike (the names, tags and paths of one definition): each object
// points at one shared copy, and a change gives the object a copy of its own first.
#pragma once

#include <QAtomicInt>

#include <cstddef>
#include <mutex>
#include <unordered_map>

// What a shared description carries besides its content. A copy starts unshared with one holder.
struct TSharedDescriptionState {
    TSharedDescriptionState() = default;
    TSharedDescriptionState(const TSharedDescriptionState&) noexcept {}
    TSharedDescriptionState& operator=(const TSharedDescriptionState&) = delete;

    QAtomicInt Holders{1};
    // In the table of shared descriptions (or the default): never changed in place.
    bool Shared = false;
    std::size_t SharedHash = 0;
};

// A holder of a description D (derived from TSharedDescriptionState, with Hash() and SameAs()). It starts
// at the default description; Edit gives it a copy of its own; Share trades its copy for an equal one that
// others hold, or offers its own for sharing. Every step keeps the content the object sees.
template <class D> class TSharedDescription {
public:
    TSharedDescription() noexcept : FData(&Default()) { FData->Holders.ref(); }
    ~TSharedDescription() { Release(FData); }
    TSharedDescription(const TSharedDescription&) = delete;
    TSharedDescription& operator=(const TSharedDescription&) = delete;

    const D& operator*() const { return *FData; }
    const D* operator->() const { return FData; }

    // The description to change, the object's own. A shared description that no one else holds is taken
    // back from the table rather than copied, so a text passed from it to a setter stays valid.
    D& Edit() {
        if (FData->Shared && FData != &Default() && Withdraw(FData))
            return *FData;
        if (FData->Shared || FData->Holders.loadAcquire() != 1) {
            D* copy = new D(*FData);
            Release(FData);
            FData = copy;
        }
        return *FData;
    }

    // Takes an equal description already shared, else shares this one.
    void Share() {
        if (FData->Shared)
            return;
        const std::size_t hash = FData->Hash();
        TTable& table = Table();
        D* own = FData;
        {
            const std::lock_guard<std::mutex> lock(table.Mutex);
            const auto [first, last] = table.Entries.equal_range(hash);
            for (auto entry = first; entry != last; ++entry)
                if (entry->second->SameAs(*own) && TakeHold(entry->second)) {
                    FData = entry->second;
                    break;
                }
            if (FData == own) {
                own->Shared = true;
                own->SharedHash = hash;
                table.Entries.emplace(hash, own);
                return;
            }
        }
        Release(own);
    }

    // The description is one of the table's, shared by whoever has an equal one (not the default).
    bool InTable() const { return FData->Shared && FData != &Default(); }

    // Whether another holder has the same description object (for tests).
    bool SharesWith(const TSharedDescription& other) const { return FData == other.FData; }

private:
    struct TTable {
        std::mutex Mutex;
        std::unordered_multimap<std::size_t, D*> Entries;
    };
    // Never destroyed: descriptions may be released while the program ends.
    static TTable& Table() {
        static TTable* table = new TTable;
        return *table;
    }
    static D& Default() {
        static D* description = [] {
            D* made = new D;
            made->Shared = true;
            return made;
        }();
        return *description;
    }
    // Takes the description out of the table when its only holder is the caller.
    static bool Withdraw(D* data) {
        TTable& table = Table();
        const std::lock_guard<std::mutex> lock(table.Mutex);
        if (data->Holders.loadAcquire() != 1)
            return false;
        const auto [first, last] = table.Entries.equal_range(data->SharedHash);
        for (auto entry = first; entry != last; ++entry)
            if (entry->second == data) {
                table.Entries.erase(entry);
                break;
            }
        data->Shared = false;
        return true;
    }
    // One more holder, unless the last one has already let it go.
    static bool TakeHold(D* data) {
        for (int holders = data->Holders.loadAcquire(); holders > 0; holders = data->Holders.loadAcquire())
            if (data->Holders.testAndSetOrdered(holders, holders + 1))
                return true;
        return false;
    }
    static void Release(D* data) {
        if (data->Holders.deref())
            return;
        if (data->Shared) {
            TTable& table = Table();
            const std::lock_guard<std::mutex> lock(table.Mutex);
            const auto [first, last] = table.Entries.equal_range(data->SharedHash);
            for (auto entry = first; entry != last; ++entry)
                if (entry->second == data) {
                    table.Entries.erase(entry);
                    break;
                }
        }
        delete data;
    }

    D* FData;
};
