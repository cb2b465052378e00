/*
 * Registers the IP field frames in two places: the field view registry, where two of the three are
 * tied to a definition class, and the script exports. Script calls reach the address frame's state
 * changes through one shared wrapper around member function pointers.
 */
#include "IPFieldViewsRegistrations.h"

#include "FrameViewFieldIPAddress.h"
#include "FrameViewFieldIPAddressAndSubnet.h"
#include "FrameViewFieldIPNetworkAndSubnet.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/ScriptExports.h"

namespace {

constexpr std::uint8_t FieldViewFlags = 0xF1;

// Runs the state operation on the frame the script holds.
TScriptHandler StateOperation(void (TFrame_ViewFieldIPAddress::*operation)()) {
    // The lambda holds the member pointer by value, so the handler can be kept after this call
    // returns. An instance that is null or of another class fails the cast, and the script then
    // gets an empty result with no state changed.
    return [operation](TScriptCall& call) {
        if (auto* frame = dynamic_cast<TFrame_ViewFieldIPAddress*>(call.Instance))
            (frame->*operation)();
        return TScriptValue();
    };
}

} // namespace

void RegisterIPFieldViewClasses() {
    RegisterFieldViewClass(TFrame_ViewFieldIPAddress::ClassRef(),
                           &TXMLRefFrameViewFieldIPAddress::ClassRef());
    RegisterFieldViewClass(TFrame_ViewFieldIPNetworkAndSubnet::ClassRef(),
                           &TXMLReferenceIPNetworkAndSubnet::ClassRef());
    RegisterFieldViewClass(TFrame_ViewFieldIPAddressAndSubnet::ClassRef());
}

void AddIPFieldViewsClassExports(TModuleExport& fieldViews) {
    TClassExport* address = fieldViews.AddClassExport(FieldViewFlags, TFrame_ViewFieldIPAddress::ClassRef(),
                                                      QStringLiteral("TFrame_ViewFieldDynamic"));
    // The methods go onto the export object returned for the address frame, so the two subnet
    // frames get none of them from here.
    address->AddMethodExport(FieldViewFlags, QStringLiteral("Procedure SetStateNotSetable;"),
                             StateOperation(&TFrame_ViewFieldIPAddress::SetStateNotSetable));
    address->AddMethodExport(FieldViewFlags, QStringLiteral("Procedure SetStateMustBeNull;"),
                             StateOperation(&TFrame_ViewFieldIPAddress::SetStateMustBeNull));
    address->AddMethodExport(FieldViewFlags, QStringLiteral("Procedure SetStateMustBeSet;"),
                             StateOperation(&TFrame_ViewFieldIPAddress::SetStateMustBeSet));
    fieldViews.AddClassExport(FieldViewFlags, TFrame_ViewFieldIPAddressAndSubnet::ClassRef(),
                              QStringLiteral("TFrame_ViewFieldDynamic"));
    fieldViews.AddClassExport(FieldViewFlags, TFrame_ViewFieldIPNetworkAndSubnet::ClassRef(),
                              QStringLiteral("TFrame_ViewFieldDynamic"));
}
