// The model layer's script export modules: Common classes, Fields, ConfigObjs, ConfigViews, NetworkObject.
#pragma once

class TModuleExport;

// TFieldValueList, TFieldValueObj, TQueryParams and TQueryParam with their members.
void AddCommonClassExports(TModuleExport& common);
// Every field kind with its ancestor name, FieldObjectByFieldName and EnumID.
void AddFieldsExports(TModuleExport& fields);
// The list and object classes with their members.
void AddConfigObjsExports(TModuleExport& configObjs);
// TListBase and TShortListItems; the frames and forms come with the view framework.
void AddConfigViewsExports(TModuleExport& configViews);
// IPAddressNextAvailable, IPAddressInSameSubnet and the class ENoFreeIPAddress.
void AddNetworkObjectExports(TModuleExport& networkObject);
