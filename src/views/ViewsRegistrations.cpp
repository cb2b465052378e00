/*
 * Fills the view class registries and adds the frames, forms and field editors to two script
 * export modules. The TViewsRegistrations constructor runs the four steps: view classes, field
 * view classes, then the exports of ConfigViews and of FieldViews. The field views come from a
 * table whose rows pair a view class with its definition class. Exported methods are handlers that
 * take a TScriptCall, cast its Instance to the frame or form they serve and give back a
 * TScriptValue, which is empty when the cast fails.
 */
#include "ViewsRegistrations.h"

#include "FieldViews.h"
#include "FormViewGenericEdit.h"
#include "FrameViewFieldCheckBox.h"
#include "FrameViewFieldComboBox.h"
#include "FrameViewFieldIOSelector.h"
#include "FrameViewFieldIPAddress.h"
#include "FrameViewFieldIPAddressAndSubnet.h"
#include "FrameViewFieldIPAddressLookupAndBoolean.h"
#include "FrameViewFieldIPNetworkAndSubnet.h"
#include "FrameViewFieldMACAddress.h"
#include "FrameViewFieldSpinEdit.h"
#include "FrameViewFieldString.h"
#include "FrameViewGeneric.h"
#include "FrameViewTableManager.h"
#include "GridViewItemObject.h"
#include "ObjectViewGroupBox.h"
#include "TreeViewItemObject.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/ClassListRegistererCommon.h"

namespace {

// Goes with the exports of AddConfigViewsClassExports, as FieldViewFlags goes with those of
// AddFieldViewsClassExports. The two differ in their lowest two bits, so they are not
// interchangeable.
constexpr std::uint8_t ViewFlags = 0xF2;
constexpr std::uint8_t FieldViewFlags = 0xF1;

// Used in both export modules, with FindComponentOf as the handler behind it each time.
const QString FindComponentDeclaration =
    QStringLiteral("function FindComponent(Const AName: String): TComponent;");
const QString FindFieldComponentDeclaration =
    QStringLiteral("function FindFieldComponent(Const AName: String): TComponent;");

// The first script argument as text; both lookup handlers take the wanted name through it.
QString NameArgument(const TScriptCall& call) {
    return call.Args.value(0).AsVariant().ToString();
}

// The component of that name owned by the frame: the first descendant carrying it that the scripts can
// hold; nil when none.
TObject* FindOwnedComponent(QObject* owner, const QString& name) {
    // findChildren looks at every depth below the owner, not just at its direct children. The cast
    // gives null for a plain Qt object of that name, and the loop then goes on to the next one.
    for (QObject* child : owner->findChildren<QObject*>(name))
        if (auto* object = dynamic_cast<TObject*>(child))
            return object;
    return nullptr;
}

// Two outcomes differ for the script: an unknown name gives a nil object, while an instance that
// is no TFrame_View gives an empty value.
TScriptValue FindComponentOf(TScriptCall& call) {
    auto* frame = dynamic_cast<TFrame_View*>(call.Instance);
    return frame ? TScriptValue::Object(FindOwnedComponent(frame, NameArgument(call))) : TScriptValue();
}

// One handler serves the generic frame and the generic form, which are exported with the same
// declaration, so it tries the two casts in turn. An instance that is neither gives an empty
// value.
TScriptValue FindFieldComponentOf(TScriptCall& call) {
    QWidget* found = nullptr;
    if (auto* frame = dynamic_cast<TFrame_ViewGeneric*>(call.Instance))
        found = frame->FindFieldComponent(NameArgument(call));
    else if (auto* form = dynamic_cast<TForm_ViewGeneric*>(call.Instance))
        found = form->FindFieldComponent(NameArgument(call));
    else
        return TScriptValue();
    // A dynamic_cast of null gives null, so a field not found and a widget that is no TObject both
    // come out as a nil object.
    return TScriptValue::Object(dynamic_cast<TObject*>(found));
}

// Null for an instance of another class; the two value handlers below then give an empty value.
TFrame_ViewFieldDynamic* FieldFrameOf(TObject* instance) {
    return dynamic_cast<TFrame_ViewFieldDynamic*>(instance);
}

// The shown value as text: the kind's value text, else its value converted.
QString WorkingCopyIDOf(TFrame_ViewFieldDynamic& frame) {
    // An empty value text counts as no text, and the value itself is asked next.
    const QString text = frame.GetValueText();
    if (!text.isEmpty())
        return text;
    // Empty and null are caught before the conversion, so the script gets an empty string for
    // them.
    const Variant value = frame.GetValue();
    return value.IsEmptyOrNull() ? QString() : value.ToString();
}

// Runs on the base export and again on each of the eight frame classes under it, so a member added
// here appears on all nine.
void AddFieldFrameMembers(TClassExport& frame) {
    frame.AddMethodExport(FieldViewFlags, FindComponentDeclaration, FindComponentOf);
    frame.AddMethodExport(FieldViewFlags, "Function  WorkingCopyID :String;", [](TScriptCall& call) {
        TFrame_ViewFieldDynamic* field = FieldFrameOf(call.Instance);
        return field ? TScriptValue(WorkingCopyIDOf(*field)) : TScriptValue();
    });
    // Hands out the value unconverted, whereas WorkingCopyID turns it into text.
    frame.AddMethodExport(FieldViewFlags, "Function  WorkingCopyDBValue :Variant;", [](TScriptCall& call) {
        TFrame_ViewFieldDynamic* field = FieldFrameOf(call.Instance);
        return field ? TScriptValue(field->GetValue()) : TScriptValue();
    });
}

// Runs the state operation on the IP address frame the script holds.
TScriptHandler IPAddressStateOperation(void (TFrame_ViewFieldIPAddress::*operation)()) {
    // The member pointer is captured by value, so the handler stays usable after this function has
    // returned. For an instance of another class the operation is skipped and the script still
    // gets its empty value.
    return [operation](TScriptCall& call) {
        if (auto* frame = dynamic_cast<TFrame_ViewFieldIPAddress*>(call.Instance))
            (frame->*operation)();
        return TScriptValue();
    };
}

// The script name and the member pointer are paired by hand in each call, so a renamed operation
// has to be changed in both places.
void AddIPAddressStateMembers(TClassExport& frame) {
    frame.AddMethodExport(FieldViewFlags, "Procedure SetStateNotSetable;",
                          IPAddressStateOperation(&TFrame_ViewFieldIPAddress::SetStateNotSetable));
    frame.AddMethodExport(FieldViewFlags, "Procedure SetStateMustBeNull;",
                          IPAddressStateOperation(&TFrame_ViewFieldIPAddress::SetStateMustBeNull));
    frame.AddMethodExport(FieldViewFlags, "Procedure SetStateMustBeSet;",
                          IPAddressStateOperation(&TFrame_ViewFieldIPAddress::SetStateMustBeSet));
}

} // namespace

// The list is built at the first call and kept, so the addresses of the class references are taken
// when first needed and later callers share the same rows.
const QList<TFieldViewClassRow>& FieldViewClassRows() {
    static const QList<TFieldViewClassRow> rows = {
        {&TFrame_ViewFieldString::ClassRef(), nullptr},
        {&TCheckBoxConfigField::ClassRef(), nullptr},
        {&TFrame_ViewFieldCheckBox::ClassRef(), &TXMLReferenceCheckBoxView::ClassRef()},
        {&TFrame_ViewFieldComboBox::ClassRef(), &TXMLRefFrameViewFieldComboBox::ClassRef()},
        {&TFrame_ViewFieldMACAddress::ClassRef(), nullptr},
        {&TFrame_ViewFieldIOSelector::ClassRef(), &TXMLRefFieldViewIOSelector::ClassRef()},
        {&TViewFieldDynamic::ClassRef(), &TXMLReferenceFieldView::ClassRef()},
        {&TViewFieldInteger::ClassRef(), nullptr},
        {&TTableIPAddressOverrideView::ClassRef(), nullptr},
        {&TTableSubnetMaskOverrideView::ClassRef(), nullptr},
        {&TFrame_ViewFieldDynamicInt::ClassRef(), &TXMLReferenceFieldViewInt::ClassRef()},
        {&TFrame_ViewFieldSpinEdit::ClassRef(), &TXMLReferenceFieldViewSpinEdit::ClassRef()},
        // Made by name for the project model's address references.
        {&TViewFieldIPAddress::ClassRef(), nullptr},
        {&TViewFieldSubnetMask::ClassRef(), nullptr},
        {&TFrame_ViewFieldIPAddress::ClassRef(), &TXMLRefFrameViewFieldIPAddress::ClassRef()},
        {&TFrame_ViewFieldIPAddressLookup::ClassRef(), &TXMLRefFieldIPAddressLookupView::ClassRef()},
        {&TFrame_ViewFieldIPAddressLookupAndBoolean::ClassRef(),
         &TXMLRefFieldIPAddressLookupAndBooleanView::ClassRef()},
        {&TFrame_ViewFieldIPNetworkAndSubnet::ClassRef(), &TXMLReferenceIPNetworkAndSubnet::ClassRef()},
        {&TFrame_ViewFieldIPAddressAndSubnet::ClassRef(), nullptr},
    };
    // Returned by reference to the static list, which stays valid after the call.
    return rows;
}

// A row must name a view class, because that pointer is dereferenced. The definition class is
// passed on as a pointer, as it may be nil.
void RegisterFieldViewClasses() {
    for (const TFieldViewClassRow& row : FieldViewClassRows())
        RegisterFieldViewClass(*row.ViewClass, row.DefinitionClass);
    // The three defaults name classes that are among the rows just registered.
    SetDefaultFrameViewClass(TDefaultFrameKind::String, &TFrame_ViewFieldString::ClassRef());
    SetDefaultFrameViewClass(TDefaultFrameKind::CheckBox, &TFrame_ViewFieldCheckBox::ClassRef());
    SetDefaultFrameViewClass(TDefaultFrameKind::SpinEdit, &TFrame_ViewFieldSpinEdit::ClassRef());
}

// The base class is exported first, since the frames in the loop name it as their parent by text.
// Its own parent, TFrame_View, is exported by AddConfigViewsClassExports.
void AddFieldViewsClassExports(TModuleExport& fieldViews) {
    TClassExport* base =
        fieldViews.AddClassExport(FieldViewFlags, TFrame_ViewFieldDynamic::ClassRef(), "TFrame_View");
    AddFieldFrameMembers(*base);
    for (const TClassRef* frameClass :
         {&TFrame_ViewFieldSpinEdit::ClassRef(), &TFrame_ViewFieldCheckBox::ClassRef(),
          &TFrame_ViewFieldComboBox::ClassRef(), &TFrame_ViewFieldString::ClassRef(),
          &TFrame_ViewFieldMACAddress::ClassRef(), &TFrame_ViewFieldIPAddress::ClassRef(),
          &TFrame_ViewFieldIPAddressAndSubnet::ClassRef(), &TFrame_ViewFieldIPNetworkAndSubnet::ClassRef()}) {
        TClassExport* frame =
            fieldViews.AddClassExport(FieldViewFlags, *frameClass, "TFrame_ViewFieldDynamic");
        AddFieldFrameMembers(*frame);
        // Compared by address, which relies on ClassRef() returning the same object at each call.
        if (frameClass == &TFrame_ViewFieldCheckBox::ClassRef())
            frame->AddPropertyExport(FieldViewFlags, "CheckBox", "TCheckBox", [](TObject* instance) {
                // The first cast finds the frame, the second the TObject side of its check box.
                // Another instance gives an empty value, a check box that is no TObject a nil
                // object.
                auto* checkBoxFrame = dynamic_cast<TFrame_ViewFieldCheckBox*>(instance);
                return checkBoxFrame ? TScriptValue::Object(dynamic_cast<TObject*>(checkBoxFrame->CheckBox))
                                     : TScriptValue();
            });
        // The frames that combine an address with a subnet do not get these procedures, as the
        // handlers cast to the plain IP address frame.
        if (frameClass == &TFrame_ViewFieldIPAddress::ClassRef())
            AddIPAddressStateMembers(*frame);
    }
}

// Parents are exported before the classes that name them: TFrame_View before TFrame_ViewGeneric,
// and TForm_View before TForm_ViewGeneric before TForm_ViewGenericEdit. Keep that order when
// adding a class.
void AddConfigViewsClassExports(TModuleExport& configViews) {
    TClassExport* frame = configViews.AddClassExport(ViewFlags, TFrame_View::ClassRef(), "TFrame_Base");
    frame->AddMethodExport(ViewFlags, FindComponentDeclaration, FindComponentOf);
    TClassExport* generic =
        configViews.AddClassExport(ViewFlags, TFrame_ViewGeneric::ClassRef(), "TFrame_View");
    generic->AddMethodExport(ViewFlags, FindComponentDeclaration, FindComponentOf);
    generic->AddMethodExport(ViewFlags, FindFieldComponentDeclaration, FindFieldComponentOf);
    configViews.AddClassExport(ViewFlags, TForm_View::ClassRef(), "TForm_Base");
    TClassExport* form = configViews.AddClassExport(ViewFlags, TForm_ViewGeneric::ClassRef(), "TForm_View");
    // The form gets the field lookup alone: FindComponentOf casts to TFrame_View and so serves
    // frames.
    form->AddMethodExport(ViewFlags, FindFieldComponentDeclaration, FindFieldComponentOf);
    configViews.AddClassExport(ViewFlags, TForm_ViewGenericEdit::ClassRef(), "TForm_ViewGeneric");
    configViews.AddClassExport(ViewFlags, TObjectViewGroupBox::ClassRef(), "TWinControl");
    configViews.AddClassExport(ViewFlags, TCheckBoxConfigField::ClassRef(), "TWinControl");
}

// The generic frame is the one class here that is passed with a definition class; the other calls
// leave that parameter at its default.
void RegisterViewsClasses() {
    RegisterViewClass(TFrame_ViewTableManager::ClassRef());
    RegisterViewClass(TFrame_ViewGeneric::ClassRef(), &TXMLReferenceFrameViewGeneric::ClassRef());
    RegisterViewClass(TGridViewItem::ClassRef());
    RegisterViewClass(TForm_ViewGenericEdit::ClassRef());
    RegisterTreeViewItemClasses();
}

// ConfigViews is filled before FieldViews, whose base frame names TFrame_View as its parent. The
// export registry is used during construction alone; the object keeps no reference to it.
TViewsRegistrations::TViewsRegistrations(TExportListRegistryTessora& exports) {
    RegisterViewsClasses();
    RegisterFieldViewClasses();
    AddConfigViewsClassExports(exports.ConfigViews());
    AddFieldViewsClassExports(exports.FieldViews());
}
