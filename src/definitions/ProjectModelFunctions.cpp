/*
 * Forwards the definition engine's calls to functions that the project layer has put into one
 * shared table. A call goes through Entry, which raises an exception for an empty slot before
 * anything is called; SetAsDefaultAction instead does nothing then. The slots must therefore be
 * filled through Table() before first use, and Reset empties them again.
 */
#include "ProjectModelFunctions.h"

#include "platform/Exception.h"

namespace {

// Returns the entry by reference, so the check copies no function object; the name serves the
// error text alone.
template <class F> const F& Entry(const F& entry, const char* name) {
    if (!entry)
        throw Exception(QStringLiteral("Internal Error - %1 not available").arg(QLatin1String(name)));
    return entry;
}

} // namespace

TObjectBase* TProjectModelFunctions::AsNetwork(TObject* object) const {
    return Entry(FTable.AsNetwork, "AsNetwork")(object);
}

TObjectBase* TProjectModelFunctions::AsUnitD8M(TObject* unit) const {
    return Entry(FTable.AsUnitD8M, "AsUnitD8M")(unit);
}

bool TProjectModelFunctions::IsRadioUnit(TObject* unit) const {
    return Entry(FTable.IsRadioUnit, "IsRadioUnit")(unit);
}

QString TProjectModelFunctions::UnitType(TObject* unit) const {
    return Entry(FTable.UnitType, "UnitType")(unit);
}

QString TProjectModelFunctions::FindFreeIPAddress(TQueryViewBase* query, TFieldIPAddress* address,
                                                  TFieldIPAddress* mask) const {
    return Entry(FTable.FindFreeIPAddress, "FindFreeIPAddress")(query, address, mask);
}

QString TProjectModelFunctions::FindFreeIPAddressInNetwork(TQueryViewBase* query, std::uint32_t network,
                                                           std::uint32_t mask) const {
    return Entry(FTable.FindFreeIPAddressInNetwork, "FindFreeIPAddress")(query, network, mask);
}

QString TProjectModelFunctions::DefaultCountryCode(TObject* project) const {
    return Entry(FTable.DefaultCountryCode, "DefaultCountryCode")(project);
}

void TProjectModelFunctions::SetAsDefaultAction(TObjectBase* object) const {
    if (FTable.SetAsDefaultAction)
        FTable.SetAsDefaultAction(object);
}

TProjectModelFunctions& ProjectModel() {
    // Made at the first call and shared by later callers.
    static TProjectModelFunctions functions;
    return functions;
}
