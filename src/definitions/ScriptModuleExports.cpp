/*
 * Fills script modules with the classes, members and functions that scripts may use for fields,
 * lists, queries, configuration objects and IP addresses. Each public function receives a module
 * and appends exports to it; the handlers run later, when a script calls them. A handler reads its
 * instance and arguments from the call, narrows objects with dynamic_cast, and mostly answers Null
 * or nil when the type does not fit. Ancestors are given as names, and some of them belong to
 * classes that another function here exports, such as TObjectBasic for the field classes.
 */
#include "ScriptModuleExports.h"

#include "ProjectModelFunctions.h"
#include "QueryParameters.h"
#include "QueryView.h"
#include "ScriptExports.h"
#include "foundation/Exceptions.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/DateField.h"
#include "objectmodel/EnumFields.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/MACAddressField.h"
#include "objectmodel/TextFields.h"

namespace {

// Any mask except 0 shares a bit with this value, so items with these flags register for every
// nonzero mask.
constexpr std::uint8_t AllFlags = 0xFF;
// Has the same bits as IncludeMask. A mask of 0x02 gives 0x02 & 0xF0 = 0, so such items stay out.
constexpr std::uint8_t ClassFlags = 0xF0;
// Adds bit 0x02 to ClassFlags: mask 0x02 is admitted, while mask 0x01 still gives 0.
constexpr std::uint8_t ViewFlags = 0xF2;

// Indexes count from 0 in the order of the script declaration: for AddFieldValue, 0 is AFieldID
// and 1 is val.
QString Text(const TScriptCall& call, int index) {
    return call.Args.value(index).AsVariant().ToString();
}

// The result is an unchecked TObject, so callers narrow it with dynamic_cast before using it as a
// particular class.
TObject* Object(const TScriptCall& call, int index) {
    return call.Args.value(index).AsObject();
}

// A member handler that runs only on an instance of T; on any other object it gives Null.
template <class T> TScriptHandler On(std::function<TScriptValue(T& self, TScriptCall& call)> run) {
    // A null Instance also casts to null and gives Null, so the wrapped function can rely on self
    // being a real T.
    return [run = std::move(run)](TScriptCall& call) {
        T* self = dynamic_cast<T*>(call.Instance);
        return self ? run(*self, call) : TScriptValue();
    };
}

// Keeps the order of the objects; an empty input gives an empty array, not Null.
TScriptValue Objects(const TObjectArray& objects) {
    TScriptValue::TArray values;
    for (TObject* object : objects)
        values.append(TScriptValue::Object(object));
    return TScriptValue::Array(values);
}

// Adds a read-only property, as no setter is passed. The getter casts to TList, so it serves any
// list class. Its flags are fixed at ClassFlags: under mask 0x02 a class exported with ViewFlags
// registers, but its Count does not.
void AddCountProperty(TClassExport& e) {
    e.AddPropertyExport(ClassFlags, "Count", "Integer", [](TObject* instance) {
        if (const auto* list = dynamic_cast<TList*>(instance))
            return TScriptValue(list->Count());
        return TScriptValue();
    });
}

// ---- Common -------------------------------------------------------------------------------------------

void AddFieldValueList(TModuleExport& common) {
    TClassExport* list = common.AddClassExport(ClassFlags, TFieldValueList::ClassRef(), "TList");
    AddCountProperty(*list);
    list->AddProcedureExport(ClassFlags, "Procedure  AddFieldValue(AFieldID :String; val :Variant);",
                             On<TFieldValueList>([](TFieldValueList& self, TScriptCall& call) {
                                 // The value stays a variant here, so its type reaches AddValue;
                                 // AddFieldReference below passes both arguments as text.
                                 self.AddValue(Text(call, 0), call.Args.value(1).AsVariant());
                                 return TScriptValue();
                             }));
    list->AddProcedureExport(ClassFlags, "Procedure  AddFieldReference(AFieldID :String; ref :String);",
                             On<TFieldValueList>([](TFieldValueList& self, TScriptCall& call) {
                                 self.AddIDReference(Text(call, 0), Text(call, 1));
                                 return TScriptValue();
                             }));
    list->AddMethodExport(ClassFlags, "Function   FieldDesc(index :Integer) :TFieldValueObj;",
                          On<TFieldValueList>([](TFieldValueList& self, TScriptCall& call) {
                              // The index goes to GetItem unchecked by this handler, so the
                              // treatment of an index out of range is decided there.
                              return TScriptValue::Object(
                                  self.GetItem(call.Args.value(0).AsVariant().ToInteger()));
                          }));
    // Exports the element class that FieldDesc returns, which also gives scripts its cast function
    // GetTFieldValueObj.
    common.AddClassExport(ClassFlags, TFieldValueObj::ClassRef(), "TObject");
}

// Follows the shape of AddFieldValueList, but AddFieldValue turns its value into text, and a field
// object can be added through a separate procedure.
void AddQueryParams(TModuleExport& common) {
    TClassExport* params = common.AddClassExport(ClassFlags, TQueryParams::ClassRef(), "TList");
    AddCountProperty(*params);
    params->AddProcedureExport(ClassFlags, "Procedure  AddFieldValue(AFieldID :String; val :String);",
                               On<TQueryParams>([](TQueryParams& self, TScriptCall& call) {
                                   self.Add(Text(call, 0), Text(call, 1));
                                   return TScriptValue();
                               }));
    params->AddProcedureExport(
        ClassFlags, "Procedure  AddTFieldDynamic(AFieldID :String; aField :TFieldDynamic);",
        On<TQueryParams>([](TQueryParams& self, TScriptCall& call) {
            // An argument that is nil or not a TFieldDynamic arrives at AddObject as a null
            // pointer.
            self.AddObject(Text(call, 0), dynamic_cast<TFieldDynamic*>(Object(call, 1)));
            return TScriptValue();
        }));
    params->AddMethodExport(ClassFlags, "Function   FieldDesc(index :Integer) :TQueryParam;",
                            On<TQueryParams>([](TQueryParams& self, TScriptCall& call) {
                                return TScriptValue::Object(
                                    self.GetItem(call.Args.value(0).AsVariant().ToInteger()));
                            }));
    params->AddMethodExport(ClassFlags, "Function   FieldIndex(AFieldID :String):Integer;",
                            On<TQueryParams>([](TQueryParams& self, TScriptCall& call) {
                                return TScriptValue(self.IndexOf(Text(call, 0)));
                            }));
    common.AddClassExport(ClassFlags, TQueryParam::ClassRef(), "TObject");
}

// ---- Fields -------------------------------------------------------------------------------------------

TScriptValue AddedItem(TObjectListBase& list, TScriptCall& call) {
    // The value list is checked first, so a wrong second argument gives nil before the list is
    // touched. The owner in argument 0 is passed on as a plain object.
    const auto* values = dynamic_cast<TFieldValueList*>(Object(call, 1));
    if (!values)
        return TScriptValue::Object(nullptr);
    return TScriptValue::Object(list.AddItemWithValueList(Object(call, 0), *values, true));
}

// "ViewListAddNewTableItem": a new item of an object list with the values; nil on anything else.
TScriptHandler ViewListAddNewTableItem() {
    return [](TScriptCall& call) {
        // The inner function may capture call by reference because RunRecordingExceptions runs it
        // before returning. AsObjectListBase finds the list instead of a direct cast, as this
        // handler is exported on both TFieldListDynamic and TObjectListBase.
        return RunRecordingExceptions([&call] {
            TObjectListBase* list = AsObjectListBase(call.Instance);
            return list ? AddedItem(*list, call) : TScriptValue::Object(nullptr);
        });
    };
}

// Shared by both classes that export the handler. TCallExport takes the callable name from this
// text, so changing the name here changes what scripts must call.
constexpr const char* ViewListAddNewTableItemDeclaration =
    "Function  ViewListAddNewTableItem(AOwner :TComponent; fieldList :TFieldValueList) :TObjectBase;";

void AddFieldDynamic(TModuleExport& fields) {
    // The class has wider flags than its members. Mask 0x01 gives 0x01 & 0xFF = 1, so the class
    // and its cast function register, but 0x01 & 0xF0 = 0 leaves the properties out.
    TClassExport* field = fields.AddClassExport(AllFlags, TFieldDynamic::ClassRef(), "TObjectBasic");
    field->AddPropertyExport(
        ClassFlags, "ValueStr", "String",
        [](TObject* o) {
            auto* f = dynamic_cast<TFieldDynamic*>(o);
            return f ? TScriptValue(f->GetValueStr()) : TScriptValue();
        },
        [](TObject* o, const TScriptValue& v) {
            // Assigning to an object of another class is ignored without an error, matching the
            // getter, which gives Null.
            if (auto* f = dynamic_cast<TFieldDynamic*>(o))
                f->SetValueStr(v.AsVariant().ToString());
        });
    field->AddPropertyExport(
        ClassFlags, "ValueUsrStr", "String",
        [](TObject* o) {
            auto* f = dynamic_cast<TFieldDynamic*>(o);
            return f ? TScriptValue(f->GetValueUsrStr()) : TScriptValue();
        },
        [](TObject* o, const TScriptValue& v) {
            if (auto* f = dynamic_cast<TFieldDynamic*>(o))
                f->SetValueUsrStr(v.AsVariant().ToString());
        });
    // Without a setter argument the property is exported with an empty one, so a script has no way
    // through it to change the field.
    field->AddPropertyExport(ClassFlags, "Calculated", "Boolean", [](TObject* o) {
        const auto* f = dynamic_cast<TFieldDynamic*>(o);
        return f ? TScriptValue(f->Calculated()) : TScriptValue();
    });
}

// Holds the address of the ClassRef function, not its result, so the class reference is fetched
// only when the table is walked. The ancestor is a script-side name and is not checked against the
// C++ base class.
struct TFieldKind {
    const TClassRef& (*Class)();
    const char* Ancestor;
};

} // namespace

void AddCommonClassExports(TModuleExport& common) {
    AddFieldValueList(common);
    AddQueryParams(common);
}

// Exports the list, base and enum field classes one by one because they have members of their own,
// then adds the remaining field classes from a table. The first three use AllFlags and the table
// rows ClassFlags, so mask 0x01 registers only the first three.
void AddFieldsExports(TModuleExport& fields) {
    TClassExport* list = fields.AddClassExport(AllFlags, TFieldListDynamic::ClassRef(), "TObjectBasic");
    list->AddMethodExport(ClassFlags, "function FieldObjectByFieldName(FieldName: String): TFieldDynamic;",
                          On<TFieldListDynamic>([](TFieldListDynamic& self, TScriptCall& call) {
                              return TScriptValue::Object(self.FieldByName(Text(call, 0)));
                          }));
    list->AddMethodExport(ClassFlags, ViewListAddNewTableItemDeclaration, ViewListAddNewTableItem());
    AddFieldDynamic(fields);
    TClassExport* enumField = fields.AddClassExport(AllFlags, TFieldEnum::ClassRef(), "TFieldDynamic");
    enumField->AddPropertyExport(ClassFlags, "EnumID", "String", [](TObject* o) {
        auto* f = dynamic_cast<TFieldEnum*>(o);
        // An object of another class gives an empty string here, not the Null that the
        // TFieldDynamic properties give.
        return TScriptValue(f ? f->GetIDText() : QString());
    });
    // Each ancestor comes before its descendants: TFieldInteger, then TFieldIntegerID, then
    // TFieldIntegerHashID. TFieldDynamic and TFieldEnum were added above. Keep that order when
    // adding a row, since children register in list order.
    static const TFieldKind kinds[] = {
        {&TFieldBoolean::ClassRef, "TFieldDynamic"},
        {&TFieldByte::ClassRef, "TFieldDynamic"},
        {&TFieldInteger::ClassRef, "TFieldDynamic"},
        {&TFieldAnsiString::ClassRef, "TFieldDynamic"},
        {&TFieldString::ClassRef, "TFieldDynamic"},
        {&TFieldDate::ClassRef, "TFieldDynamic"},
        {&TFieldDouble::ClassRef, "TFieldDynamic"},
        {&TFieldSingle::ClassRef, "TFieldDynamic"},
        {&TFieldExtended::ClassRef, "TFieldDynamic"},
        {&TFieldMACAddress::ClassRef, "TFieldDynamic"},
        {&TFieldIPAddress::ClassRef, "TFieldDynamic"},
        {&TFieldIntegerID::ClassRef, "TFieldInteger"},
        {&TFieldIntegerHashID::ClassRef, "TFieldIntegerID"},
        {&TFieldEnumVariant::ClassRef, "TFieldEnum"},
        {&TFieldID::ClassRef, "TFieldString"},
        {&TFieldIDReference::ClassRef, "TFieldString"},
        {&TFieldIPAddressMask::ClassRef, "TFieldIPAddress"},
        {&TFieldIPAddressID::ClassRef, "TFieldIPAddress"},
    };
    for (const TFieldKind& kind : kinds)
        fields.AddClassExport(ClassFlags, kind.Class(), kind.Ancestor);
}

namespace {

TScriptHandler SelectByFieldNameAndValueHandler() {
    return [](TScriptCall& call) {
        // Any TListBase instance is accepted, not just TShortListItems; anything else gives nil
        // before the arguments are read.
        if (!dynamic_cast<TListBase*>(call.Instance))
            return TScriptValue::Object(nullptr);
        std::unique_ptr<TShortListItems> selected =
            SelectByFieldNameAndValue(call.Instance, Text(call, 0), Text(call, 1),
                                      call.Args.value(2).AsVariant().ToBoolean(), Object(call, 3));
        // A script value carries only a plain pointer, so the engine takes over the new list. If
        // selected kept it, the list would be freed on return and the script would hold a dangling
        // pointer.
        return TScriptValue::Object(TScriptEngine::KeepForOutermostRun(std::move(selected)));
    };
}

// The parameter order must match the indexes the handler reads: 0 and 1 as text, 2 as Boolean and
// 3 as object. The defaults for Invert and sourceObj are written only in this text.
constexpr const char* SelectDeclaration =
    "function SelectByFieldNameAndValue(FieldName: String; Value :String; Invert :Boolean = False; "
    "sourceObj :TObject = nil): TShortListItems;";

// TListBase and TShortListItems, the latter under the ancestor name the module gives it.
void AddListClasses(TModuleExport& module, std::uint8_t flags, const QString& shortListAncestor) {
    AddCountProperty(*module.AddClassExport(flags, TListBase::ClassRef(), "TList"));
    TClassExport* shortList = module.AddClassExport(flags, TShortListItems::ClassRef(), shortListAncestor);
    shortList->AddMethodExport(flags, SelectDeclaration, SelectByFieldNameAndValueHandler());
}

// Exports lookups by ID and the two parent links. The lookups give Null on an instance of another
// class, whereas the parent properties give a nil object.
void AddObjectBasic(TModuleExport& configObjs) {
    TClassExport* basic = configObjs.AddClassExport(ClassFlags, TObjectBasic::ClassRef(), "TObject");
    basic->AddMethodExport(ClassFlags, "Function FindConfigObject(structureID :String) :TObjectBasic;",
                           On<TObjectBasic>([](TObjectBasic& self, TScriptCall& call) {
                               return TScriptValue::Object(self.FindObject(Text(call, 0)));
                           }));
    basic->AddMethodExport(ClassFlags, "Function FindConfigField(ID :String):TFieldDynamic;",
                           On<TObjectBasic>([](TObjectBasic& self, TScriptCall& call) {
                               return TScriptValue::Object(self.FindField(Text(call, 0)));
                           }));
    basic->AddMethodExport(ClassFlags, "Function ViewsFind(ID :String) :Array;",
                           On<TObjectBasic>([](TObjectBasic& self, TScriptCall& call) {
                               const QString name = Text(call, 0);
                               // An empty ID asks for the views of class TObject instead of
                               // looking up a name, so a script can list views without knowing
                               // their IDs.
                               return Objects(name.isEmpty() ? self.GetViewsOfClass(TObject::ClassRef())
                                                             : self.GetViews(name));
                           }));
    basic->AddPropertyExport(ClassFlags, "Parent", "TObject", [](TObject* o) {
        const auto* b = dynamic_cast<TObjectBasic*>(o);
        return TScriptValue::Object(b ? b->Parent() : nullptr);
    });
    basic->AddPropertyExport(ClassFlags, "ParentConfigObject", "TObjectBase", [](TObject* o) {
        const auto* b = dynamic_cast<TObjectBasic*>(o);
        return TScriptValue::Object(b ? b->GetParentConfigObject() : nullptr);
    });
}

void AddObjectBase(TModuleExport& configObjs) {
    TClassExport* base = configObjs.AddClassExport(ClassFlags, TObjectBase::ClassRef(), "TObjectBasic");
    base->AddProcedureExport(ClassFlags,
                             "Procedure  ViewFieldsSet(AOwner :TComponent; fieldList :TFieldValueList);",
                             [](TScriptCall& call) {
                                 // The cast is done by hand inside RunRecordingExceptions, so an
                                 // exception from setting the fields reaches the registry before
                                 // the script sees it. If the instance or the value list has the
                                 // wrong type, nothing is set and the result is Null.
                                 return RunRecordingExceptions([&call] {
                                     auto* self = dynamic_cast<TObjectBase*>(call.Instance);
                                     const auto* values = dynamic_cast<TFieldValueList*>(Object(call, 1));
                                     if (self && values)
                                         self->SetFieldValuesByPath(Object(call, 0), *values);
                                     return TScriptValue();
                                 });
                             });
    base->AddProcedureExport(ClassFlags, "Procedure SetAsDefaultAction;", [](TScriptCall& call) {
        return RunRecordingExceptions([&call] {
            // The model is called only for a real TObjectBase, so it never receives a null object
            // from this handler.
            if (auto* self = dynamic_cast<TObjectBase*>(call.Instance))
                ProjectModel().SetAsDefaultAction(self);
            return TScriptValue();
        });
    });
    base->AddPropertyExport(ClassFlags, "FieldList", "TFieldListDynamic", [](TObject* o) {
        const auto* b = dynamic_cast<TObjectBase*>(o);
        return TScriptValue::Object(b ? b->FieldList() : nullptr);
    });
}

} // namespace

// TNetwork, TNetworkGroup and TNetworkList come with the project model (its fill function).
void AddConfigObjsExports(TModuleExport& configObjs) {
    // TShortListItems is placed under TConfigObjects, which the next line exports, so its ancestor
    // name is registered before that class is. TConfigObjects in turn names TListBase, which this
    // call adds first.
    AddListClasses(configObjs, ClassFlags, QStringLiteral("TConfigObjects"));
    configObjs.AddClassExport(ClassFlags, TConfigObjects::ClassRef(), "TListBase");
    AddObjectBasic(configObjs);
    AddObjectBase(configObjs);
    TClassExport* list = configObjs.AddClassExport(ClassFlags, TObjectListBase::ClassRef(), "TObjectBase");
    // Uses the same declaration and handler as TFieldListDynamic, so the call behaves alike on
    // both classes.
    list->AddMethodExport(ClassFlags, ViewListAddNewTableItemDeclaration, ViewListAddNewTableItem());
}

// TFrame_View, TFrame_ViewGeneric, TForm_View, TForm_ViewGeneric, TForm_ViewGenericEdit and
// TObjectViewGroupBox come with the view framework (its fill function).
void AddConfigViewsExports(TModuleExport& configViews) {
    // This module does not export TConfigObjects, so TShortListItems sits directly under
    // TListBase. If an engine already has these classes from the other module, AddClass gives no
    // registration and the members are not added twice.
    AddListClasses(configViews, ViewFlags, QStringLiteral("TListBase"));
}

void AddNetworkObjectExports(TModuleExport& networkObject) {
    networkObject.AddFunctionExport(
        AllFlags,
        "Function IPAddressNextAvailable(queryResult :TQueryViewBase; IPAddrField :TFieldIPAddress; "
        "MaskField :TFieldIPAddressMask) :String",
        [](TScriptCall& call) {
            // The mask argument is cast to TFieldIPAddress, which TFieldIPAddressMask is exported
            // as a descendant of. Arguments of the wrong class are passed to FindFreeIPAddress as
            // null pointers.
            return RunRecordingExceptions([&call] {
                return TScriptValue(
                    ProjectModel().FindFreeIPAddress(dynamic_cast<TQueryViewBase*>(Object(call, 0)),
                                                     dynamic_cast<TFieldIPAddress*>(Object(call, 1)),
                                                     dynamic_cast<TFieldIPAddress*>(Object(call, 2))));
            });
        });
    networkObject.AddFunctionExport(
        AllFlags, "Function IPAddressInSameSubnet(IPAddress, Subnet, TestIPAddress :String):Boolean",
        [](TScriptCall& call) {
            // Works on plain text and is not wrapped in RunRecordingExceptions, so an exception
            // raised here would not be reported to the registry.
            return TScriptValue(SameSubnetText(Text(call, 0), Text(call, 1), Text(call, 2)));
        });
    // Has the same flags as the functions above, so a mask that brings in IPAddressNextAvailable
    // also lets scripts name this exception class.
    networkObject.AddClassExport(AllFlags, ENoFreeIPAddress::ClassRef(), "Exception");
}
