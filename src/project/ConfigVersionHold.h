// Keeps a unit's Config Version while a module transfer writes its configuration.
#pragma once

#include <QString>

#include <utility>

class TUnitBase;

// A module transfer stamps the unit's Config Version only once the module took the file: while a hold of
// the unit lives, a configuration write of the unit stamps the file alone and leaves the stamp in the
// hold. Holds nest as the scopes that make them (GUI thread).
class TConfigVersionHold {
public:
    explicit TConfigVersionHold(const TUnitBase& unit)
        : FUnit(&unit), FOuter(std::exchange(Innermost(), this)) {}
    ~TConfigVersionHold() { Innermost() = FOuter; }
    TConfigVersionHold(const TConfigVersionHold&) = delete;
    TConfigVersionHold& operator=(const TConfigVersionHold&) = delete;

    // The innermost hold of the unit; nullptr when it has none.
    static TConfigVersionHold* Of(const TUnitBase& unit) {
        for (TConfigVersionHold* hold = Innermost(); hold; hold = hold->FOuter)
            if (hold->FUnit == &unit)
                return hold;
        return nullptr;
    }

    // The stamp the last write under the hold gave the file; empty before one.
    QString Stamp;

private:
    static TConfigVersionHold*& Innermost() {
        static TConfigVersionHold* innermost = nullptr;
        return innermost;
    }

    const TUnitBase* FUnit;
    TConfigVersionHold* FOuter;
};
