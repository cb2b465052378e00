#include "ViewsRegistrations.h"

#include "FormViewGenericEdit.h"
#include "FrameViewGeneric.h"
#include "FrameViewTableManager.h"
#include "GridViewItemObject.h"
#include "IPFieldViewsRegistrations.h"
#include "ObjectViewGroupBox.h"
#include "TreeViewItemObject.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/ClassListRegistererCommon.h"

namespace {

constexpr std::uint8_t ViewFlags = 0xF2;

const QString FindComponentDeclaration =
    QStringLiteral("function FindComponent(Const AName: String): TComponent;");
const QString FindFieldComponentDeclaration =
    QStringLiteral("function FindFieldComponent(Const AName: String): TComponent;");

QString NameArgument(const TScriptCall& call) {
    return call.Args.value(0).AsVariant().ToString();
}

// The component of that name owned by the frame: the first descendant carrying it that the scripts can
// hold; nil when none.
TObject* FindOwnedComponent(QObject* owner, const QString& name) {
    for (QObject* child : owner->findChildren<QObject*>(name))
        if (auto* object = dynamic_cast<TObject*>(child))
            return object;
    return nullptr;
}

TScriptValue FindComponentOf(TScriptCall& call) {
    auto* frame = dynamic_cast<TFrame_View*>(call.Instance);
    return frame ? TScriptValue::Object(FindOwnedComponent(frame, NameArgument(call))) : TScriptValue();
}

TScriptValue FindFieldComponentOf(TScriptCall& call) {
    QWidget* found = nullptr;
    if (auto* frame = dynamic_cast<TFrame_ViewGeneric*>(call.Instance))
        found = frame->FindFieldComponent(NameArgument(call));
    else if (auto* form = dynamic_cast<TForm_ViewGeneric*>(call.Instance))
        found = form->FindFieldComponent(NameArgument(call));
    else
        return TScriptValue();
    return TScriptValue::Object(dynamic_cast<TObject*>(found));
}

} // namespace

void AddConfigViewsClassExports(TModuleExport& configViews) {
    TClassExport* frame = configViews.AddClassExport(ViewFlags, TFrame_View::ClassRef(), "TFrame_Base");
    frame->AddMethodExport(ViewFlags, FindComponentDeclaration, FindComponentOf);
    TClassExport* generic =
        configViews.AddClassExport(ViewFlags, TFrame_ViewGeneric::ClassRef(), "TFrame_View");
    generic->AddMethodExport(ViewFlags, FindComponentDeclaration, FindComponentOf);
    generic->AddMethodExport(ViewFlags, FindFieldComponentDeclaration, FindFieldComponentOf);
    configViews.AddClassExport(ViewFlags, TForm_View::ClassRef(), "TForm_Base");
    TClassExport* form = configViews.AddClassExport(ViewFlags, TForm_ViewGeneric::ClassRef(), "TForm_View");
    form->AddMethodExport(ViewFlags, FindFieldComponentDeclaration, FindFieldComponentOf);
    configViews.AddClassExport(ViewFlags, TForm_ViewGenericEdit::ClassRef(), "TForm_ViewGeneric");
    configViews.AddClassExport(ViewFlags, TObjectViewGroupBox::ClassRef(), "TWinControl");
}

void RegisterViewsClasses() {
    RegisterViewClass(TFrame_ViewTableManager::ClassRef());
    RegisterViewClass(TFrame_ViewGeneric::ClassRef(), &TXMLReferenceFrameViewGeneric::ClassRef());
    RegisterViewClass(TGridViewItem::ClassRef());
    RegisterViewClass(TForm_ViewGenericEdit::ClassRef());
    RegisterTreeViewItemClasses();
}

TViewsRegistrations::TViewsRegistrations(TExportListRegistryTessora& exports) {
    RegisterViewsClasses();
    RegisterIPFieldViewClasses();
    AddConfigViewsClassExports(exports.ConfigViews());
    AddIPFieldViewsClassExports(exports.FieldViews());
}
