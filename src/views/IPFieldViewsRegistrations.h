// The registrations of the IP address field frames.
#pragma once

class TModuleExport;

// The IP address field frames with their definition classes in the field-view class registry.
void RegisterIPFieldViewClasses();
// TFrame_ViewFieldIPAddress (with its three state operations), TFrame_ViewFieldIPAddressAndSubnet and
// TFrame_ViewFieldIPNetworkAndSubnet in "FieldViews"; they follow TFrame_ViewFieldDynamic.
void AddIPFieldViewsClassExports(TModuleExport& fieldViews);
