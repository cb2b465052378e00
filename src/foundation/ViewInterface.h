// The change notification record and the receiver interface.
#pragma once

#include "CommonTypesAndConstants.h"
#include "platform/ClassRef.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <typeinfo>

class QObject;

// One change told to the views of an object, list or document. Receivers get a reference to the copy
// that the delivering register made and treat it as read-only.
struct TViewNotification {
    std::int32_t Kind = 0;    // the notification code (TViewNotificationCode)
    TObject* Obj = nullptr;   // the sender: the object, list or document that changed
    std::int32_t Value = -1;  // a number that goes with the code
    TObject* Data = nullptr;  // the item concerned
    std::int32_t Index = -1;  // the item's index in its list, -1 when none
    TObject* Extra = nullptr; // an additional object
};

// Sets all six fields to 0, nil, -1, nil, -1, nil.
void InitViewNotification(TViewNotification& record);
TViewNotification MakeViewNotification(std::int32_t kind, TObject* obj, std::int32_t value);
TViewNotification MakeViewNotificationEx(std::int32_t kind, TObject* obj, std::int32_t value, TObject* data,
                                         std::int32_t index, TObject* extra);

// The notification codes and what the record holds for each. A view that must act after the change has
// settled posts itself a window message with the same number.
enum TViewNotificationCode : std::int32_t {
    // Obj the list, Data the item, Index its index, Extra a TMessageRecordChanged of kind 1101 with the
    // field names and values (freed by the sender after delivery).
    vnListItemOverrideChanged = 1025,
    // Obj the changed object, Value 0; sent to the views of every ancestor.
    vnObjectChanged = 1100,
    // Obj the changed field or object; Except is the editing control.
    vnValueChanged = 1101,
    // Obj the object about to be discarded.
    vnObjectDiscarding = 1102,
    // Obj the object or document whose name or file name changed.
    vnNameChanged = 1103,
    // Obj the old unit, Extra the new unit that replaced it.
    vnUnitReplaced = 1104,
    // Obj the object being destroyed; sent at most once per object.
    vnObjectDestroying = 1105,
    // Obj the object whose child structure changed.
    vnChildStructureChanged = 1108,
    // Obj the I/O list, Value the register number, Data nil, Index -1.
    vnIORegisterNameChanged = 1109,
    // Obj the project; Except is the editing control.
    vnProjectNoteChanged = 1110,
    // Obj the network device whose IP address changed.
    vnDeviceAddressChanged = 1120,
    // Obj the unit, Value 0; from the address information object: Obj that object, Data the device.
    vnUnitAddressChanged = 1130,
    // Obj the unit list, Value -1.
    vnUnitsUpgraded = 1131,
    // Obj the unit (two unit settings, one code each).
    vnUnitSetting1 = 1150,
    vnUnitSetting2 = 1151,
    // Obj the unit whose timed period was set.
    vnUnitTimedPeriod = 1154,
    // Obj the unit list, Data the unit, Index its index.
    vnUnitListUnitChanged = 1181,
    // Obj the serial port object (four settings, one code each).
    vnSerialSetting1 = 1201,
    vnSerialSetting3 = 1203,
    vnSerialSetting4 = 1204,
    vnSerialSetting5 = 1205,
    // Obj the mapping lists object, Value 0.
    vnMappingListsSetting = 1301,
    // Obj the list, Data the item, Index its index (-1 when not given).
    vnListItemAdded = 1501,
    // Obj the list, Data the committed item, Index its index.
    vnListItemChanged = 1503,
    // Obj the list, Data the item, Index its former index (-1 when not given).
    vnListItemDeleted = 1504,
    // Obj the unit list, Data the new unit, Index its index, Extra the old unit.
    vnListItemReplaced = 1505,
    // Obj the list, Data the item, Index its new index.
    vnListItemMoved = 1506,
    // Obj the changed I/O description list.
    vnIODescriptionChanged = 1550,
    // Obj the object whose error list changed.
    vnErrorListChanged = 1751,
    // To the project's handler: Obj the modified object, Value -1; to the project's views: Obj the
    // project, Data the modified object, Index -1.
    vnDocumentModified = 1901,
};

// A view's notification routine, called with the view and the record.
using TViewNotifyRoutine = std::function<void(TObject* view, const TViewNotification& record)>;
// A receiver's notification handler, called with the receiver, the record and the excluded receiver.
using TNotificationHandler =
    std::function<void(TObject* receiver, const TViewNotification& record, TObject* except)>;

// How a view lets its values be edited. A view definition's 3 takes the owning definition's mode.
using TViewEditMode = std::uint8_t;
enum : TViewEditMode { emReadOnly = 0, emImmediateEdit = 1, emWorkingCopy = 2, emInherit = 3 };

// Every view. The register uses GetNotifyRoutine and GetViewName; views, field editors and tree items
// find each other, their queries and their edit mode through the rest. An operation a view does not
// give a body answers nothing, ReadOnly, true or nil.
class IConfigObjView {
public:
    virtual ~IConfigObjView() = default;
    // The interface's first operation, to which no view gives a body.
    virtual void NoOperation() {}
    virtual TViewEditMode GetEditMode() const { return emReadOnly; }
    virtual bool CommitFieldEdit() { return true; }
    // A notification that a parent view or the navigator passes on.
    virtual void ParentNotify(TObject* /*sender*/, const TViewNotification& /*record*/) {}
    virtual void ViewNotify(const TViewNotification& /*record*/) {}
    // Empty when the view takes no notifications.
    virtual TViewNotifyRoutine GetNotifyRoutine() = 0;
    virtual void RegisterViewedObjects() {}
    virtual void UnregisterViewedObjects() {}
    virtual void LoadFromObject() {}
    virtual void RefreshUpdating() {}
    // The view's query (an object query) of that ID; nil when it has none.
    virtual TObject* FindDefinitionQuery(const QString& /*name*/) { return nullptr; }
    virtual TObject* FindTableQuery(const QString& /*name*/) { return nullptr; }
    virtual QString GetViewName() const = 0;
    // The nearest view above this one; nil when none.
    virtual IConfigObjView* GetParentView() const { return nullptr; }
};

// What a view's selectors are evaluated against.
class IConfigObjViewSelection {
public:
    virtual ~IConfigObjViewSelection() = default;
    virtual TObject* GetViewedObject() const = 0;
    virtual TObject* GetTableQueryFirstObject() const = 0;
    // The object of the paths that start at the root ("/" or "!") when there is no viewed object.
    virtual TObject* GetSelectorExtraObject() const = 0;
    virtual QObject* GetOwner() const = 0;
};

// A model object that receives notifications of the objects it watches.
class INotificationReceiver {
public:
    virtual ~INotificationReceiver() = default;
    // Empty when the receiver takes no notifications.
    virtual TNotificationHandler GetNotificationHandler() = 0;
    virtual void HandleNotification(const TViewNotification& record, TObject* except) = 0;
};

// A model object with which viewers register.
class IObjectViewRegistration {
public:
    virtual ~IObjectViewRegistration() = default;
    virtual void RegisterView(TObject* view) = 0;
    virtual void UnregisterView(TObject* view) = 0;
    // Registers the view with the object's parts; objects without parts do nothing.
    virtual void RegisterViewOnParts(TObject* /*view*/, bool /*flag*/) {}
};

// A model object that answers its registered views by name.
class IObjectViewList {
public:
    virtual ~IObjectViewList() = default;
    // Every registered view when the name is empty.
    virtual TObjectArray GetViews(const QString& name) const = 0;
};

// An object that answers interfaces on behalf of another object (a grid cell for its row, say).
class IInterfaceBase {
public:
    virtual ~IInterfaceBase() = default;
    // The object that provides the interface of this type; nil when none.
    virtual TObject* GetInterfaceProvider(const std::type_info& type) = 0;
};

// The interface from the object itself, else from the provider it names, asked in the same way; nil when
// the chain ends without it.
template <class I> I* GetInterfaceVia(TObject* object) {
    // No chain of providers is this long; the bound ends one that runs in a circle.
    constexpr int kMaxProviders = 256;
    for (int i = 0; object && i < kMaxProviders; ++i) {
        if (auto* direct = dynamic_cast<I*>(object))
            return direct;
        auto* base = dynamic_cast<IInterfaceBase*>(object);
        TObject* next = base ? base->GetInterfaceProvider(typeid(I)) : nullptr;
        object = next != object ? next : nullptr;
    }
    return nullptr;
}

// An object that is no component (QObject) but belongs to one: result tables, non-visual views.
class IOwnerComponent {
public:
    virtual ~IOwnerComponent() = default;
    virtual QObject* GetOwnerComponent() const = 0;
};

// The object itself when it is a component, else the component it belongs to; nil when neither.
QObject* ResolveComponent(TObject* object);
// The first view on the way from the control up its parent chain, the control included; nil when none.
IConfigObjView* FindConfigObjView(QObject* control);
