/*
 * Turns one piece of a view definition into widgets and gives controls their names. BuildPiece
 * picks a branch by element name, and a group box calls it again for its children with the box as
 * their parent. The branches share one TBuildContext whose references lead to the caller's arrays
 * and page control, so successive calls with the same arguments add to the same view. Naming works
 * on its own: a base name comes from the definition, then a number is added until it is free among
 * the siblings.
 */
#include "ViewBuilder.h"

#include "AlignControls.h"
#include "FormView.h"
#include "FrameViewFieldDynamic.h"
#include "ObjectViewGroupBox.h"
#include "definitions/FieldViewInterface.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceViewBase.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/FieldDynamic.h"
#include "platform/ClassRef.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

// What every piece of one build shares.
struct TBuildContext {
    std::uint8_t BuildMode;
    bool PageControls;
    // Refers to the caller's pointer, so a page control made for one piece is found again by later
    // pieces and later calls.
    QPointer<QTabWidget>& PageControl;
    TWinControlArray& SubFrames;
    TWinControlArray& FieldControls;
    QWidget* TabParent;
    QWidget* FieldParent;
    QObject* OwnerComponent;
    TObject* Object;
    TObject* List;
};

// Declared ahead because BuildGroupBox and BuildPiece call each other.
QWidget* BuildPiece(const TBuildContext& context, TWinControlArray& topLevel,
                    TXMLReferenceObject* definition);

// The children's top-level controls go into a local array that is dropped at the end, so the
// caller's topLevel receives just the box. Copying the context keeps its references, so field
// controls and sub-frames inside the box still reach the caller's arrays.
QWidget* BuildGroupBox(const TBuildContext& context, TWinControlArray& topLevel,
                       TXMLReferenceFieldViewGroupBox* definition) {
    auto* box = new TObjectViewGroupBox(context.FieldParent, definition);
    TBuildContext inner = context;
    inner.TabParent = box;
    inner.FieldParent = box;
    TWinControlArray boxTopLevel;
    for (TXMLReferenceObject* child : definition->Views())
        box->AddControl(BuildPiece(inner, boxTopLevel, child));
    box->LayoutChildren();
    topLevel.append(box);
    return box;
}

QWidget* BuildFieldFrame(const TBuildContext& context, TWinControlArray& topLevel,
                         TXMLReferenceFieldView* definition, const TClassRef& frameClass,
                         TFieldDynamic* field) {
    // Without a field, as in every mode but bmOneObject, the frame is built over the list instead
    // of the object.
    TFrame_ViewFieldDynamic* frame = TFrame_ViewFieldDynamic::BuildOfClassForField(
        frameClass, context.OwnerComponent, field ? context.Object : context.List, field, definition,
        context.FieldParent);
    frame->SetContainer(context.List, context.BuildMode);
    frame->LoadFromObject();
    context.FieldControls.append(frame);
    topLevel.append(frame);
    frame->UpdateVisibility();
    return frame;
}

QWidget* BuildFieldControl(const TBuildContext& context, TWinControlArray& topLevel,
                           TXMLReferenceFieldView* definition, const TClassRef& controlClass,
                           TFieldDynamic* field) {
    // A class without a maker, or a maker that returns null, yields no control and leaves both
    // arrays untouched.
    const auto* maker = controlClass.Factory<TWinControlMaker>();
    QWidget* control = maker && *maker ? (*maker)(context.FieldParent) : nullptr;
    if (!control)
        return nullptr;
    NameControlFromDefinition(control, definition);
    // A control that does not implement IFieldControl is still named and added to both arrays, but
    // it is bound to no field.
    if (auto* fieldControl = dynamic_cast<IFieldControl*>(control)) {
        fieldControl->BindField(context.OwnerComponent, field, definition);
        fieldControl->SetListAndMode(context.List, context.BuildMode);
        fieldControl->UpdateVisibility();
    }
    context.FieldControls.append(control);
    topLevel.append(control);
    return control;
}

QWidget* BuildFieldView(const TBuildContext& context, TWinControlArray& topLevel,
                        TXMLReferenceFieldView* definition) {
    TFieldDynamic* field = nullptr;
    // The field is looked up in bmOneObject mode alone. It can stay null there too, when the
    // object is no TObjectBasic or lacks the field, and the piece is built all the same.
    if (context.BuildMode == bmOneObject)
        if (auto* object = AsObjectBasic(context.Object))
            field = object->FindField(definition->StructRefID());
    const TClassRef* viewClass = definition->FieldViewClass();
    if (!viewClass)
        return nullptr;
    if (viewClass->InheritsFrom(TFrame_ViewFieldDynamic::ClassRef()))
        return BuildFieldFrame(context, topLevel, definition, *viewClass, field);
    return BuildFieldControl(context, topLevel, definition, *viewClass, field);
}

TViewerRegistrationManager* RegistrationManagerOf(QObject* component) {
    if (auto* frame = qobject_cast<TFrame_View*>(component))
        return &frame->RegistrationManager();
    if (auto* form = qobject_cast<TForm_View*>(component))
        return &form->RegistrationManager();
    return nullptr;
}

// Makes the page control on first need. Its parent is the TabParent of the piece that asked first;
// later pieces share it whatever their own TabParent is.
QTabWidget* ProvidePageControl(const TBuildContext& context) {
    if (!context.PageControl) {
        context.PageControl = new QTabWidget(context.TabParent);
        context.PageControl->setObjectName(QStringLiteral("PageControl"));
        SetAlign(context.PageControl, TAlign::alClient);
        context.PageControl->setVisible(true);
    }
    return context.PageControl;
}

void PutOnTab(const TBuildContext& context, TFrame_View* frame, TXMLReferenceFrameView* definition,
              bool selected) {
    QTabWidget* pageControl = ProvidePageControl(context);
    auto* sheet = new QWidget(pageControl);
    const QString caption =
        definition->TabCaption().isEmpty() ? definition->Caption() : definition->TabCaption();
    const int index = pageControl->addTab(sheet, caption);
    // Qt hides a widget when its parent changes, so the visibility has to be set after this call.
    frame->setParent(sheet);
    SetAlign(frame, TAlign::alClient);
    frame->setVisible(selected);
    pageControl->setTabVisible(index, selected);
}

// An object that is not selected gets its frame as well; the frame, and its tab if it has one,
// just start hidden. UpdateVisibility runs last, once the frame has its place and its first
// visibility.
void BuildSubFrame(const TBuildContext& context, TXMLReferenceFrameView* definition,
                   const TClassRef& frameClass, TObjectBasic* object) {
    const bool selected = object->IsSelected();
    TFrame_View* frame = TFrame_View::BuildOfClassForDefinition(frameClass, context.OwnerComponent, nullptr,
                                                                object, definition);
    if (context.PageControls) {
        PutOnTab(context, frame, definition, selected);
    } else {
        frame->raise();
        frame->setVisible(selected);
    }
    context.SubFrames.append(frame);
    frame->UpdateVisibility();
}

// An empty path means the context's own object. When no TObjectBasic results, the piece is skipped
// and nothing is watched.
void BuildFrameView(const TBuildContext& context, TXMLReferenceFrameView* definition) {
    TObject* found = context.Object;
    if (!definition->StructRefID().isEmpty())
        found = TObjectBase::FindObjectBaseOf(context.Object, definition->StructRefID());
    TObjectBasic* object = AsObjectBasic(found);
    if (!object)
        return;
    const TClassRef* frameClass = definition->TypeClass();
    if (frameClass && frameClass->InheritsFrom(TFrame_View::ClassRef()))
        BuildSubFrame(context, definition, *frameClass, object);
    // Reached even when no frame was built because the type class is absent or no TFrame_View, so
    // the object is watched in that case too.
    if (TViewerRegistrationManager* manager = RegistrationManagerOf(context.OwnerComponent))
        manager->Watch(object);
}

// The element name chooses the branch and the cast then confirms the type; a mismatch between them
// builds nothing and gives null, as an unknown element does.
QWidget* BuildPiece(const TBuildContext& context, TWinControlArray& topLevel,
                    TXMLReferenceObject* definition) {
    if (!definition)
        return nullptr;
    const QString& element = definition->ElementName();
    if (element == u"FieldViewGroupBox") {
        if (auto* box = dynamic_cast<TXMLReferenceFieldViewGroupBox*>(definition))
            return BuildGroupBox(context, topLevel, box);
    } else if (element == u"FieldView") {
        if (auto* field = AsXMLReferenceFieldView(definition))
            return BuildFieldView(context, topLevel, field);
    } else if (element == u"FrameView") {
        if (auto* frame = AsXMLReferenceFrameView(definition))
            BuildFrameView(context, frame);
    }
    return nullptr;
}

constexpr int kLastNameNumber = 201;

// A component name is an identifier: a letter or "_", then letters, digits and "_".
bool IsValidIdent(const QString& name) {
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        return false;
    // The QChar tests go by Unicode category, so letters outside ASCII pass as well.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

// A plain Qt widget has no ClassName of its own, so its meta-object supplies the name, such as
// QLabel, which has no leading "T" to strip.
QString ControlClassName(const QWidget* control) {
    if (const auto* object = dynamic_cast<const TObject*>(control))
        return object->ClassName();
    return QString::fromLatin1(control->metaObject()->className());
}

// A form's Parent is nil unless it is embedded in another control.
QWidget* ParentControl(const QWidget* control) {
    // A Qt window can have a parentWidget too, so isWindow has to be asked first.
    return control->isWindow() ? nullptr : control->parentWidget();
}

// Looks at direct children only and compares with case. The control itself is passed over, so it
// can be given the name it already has.
bool NameTakenByOther(const QWidget* parent, const QWidget* control, const QString& name) {
    for (const QObject* child : parent->children())
        if (child != control && child->objectName() == name)
            return true;
    return false;
}

} // namespace

// The topLevel array stays outside the context because a group box replaces it for its children
// while the other arrays remain shared.
QWidget* BuildViewControls(std::uint8_t buildMode, bool pageControls, QPointer<QTabWidget>& pageControl,
                           TWinControlArray& subFrames, TWinControlArray& topLevel,
                           TWinControlArray& fieldControls, QWidget* tabParent, QWidget* fieldParent,
                           QObject* ownerComponent, TXMLReferenceObject* definition, TObject* object,
                           TObject* list) {
    const TBuildContext context{buildMode, pageControls, pageControl,    subFrames, fieldControls,
                                tabParent, fieldParent,  ownerComponent, object,    list};
    return BuildPiece(context, topLevel, definition);
}

// QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the sheet's
// grandparent. The indexOf test rejects a control that has such ancestors but is no page.
QTabWidget* PageControlOfSheet(QWidget* control) {
    QWidget* stack = control ? control->parentWidget() : nullptr;
    auto* pageControl = qobject_cast<QTabWidget*>(
        stack && qobject_cast<QStackedWidget*>(stack) ? stack->parentWidget() : nullptr);
    return pageControl && pageControl->indexOf(control) >= 0 ? pageControl : nullptr;
}

QString StripClassPrefix(const QString& className) {
    return className.startsWith(u'T') ? className.mid(1) : className;
}

void NameControlFromDefinition(QWidget* control, const TXMLReferenceControlObject* definition) {
    if (!control || !definition || definition->ControlNameAsIs())
        return;
    if (!definition->ControlName().isEmpty()) {
        SetUniqueComponentName(control, definition->ControlName());
        return;
    }
    const QString stripped = StripClassPrefix(ControlClassName(control));
    // For a class TMemo with no CtrlNameExt and a StructRefName of Price, the base name is
    // MemoPrice. The first suffix that is set decides: if its name is refused, the later ones are
    // not tried.
    for (const QString& suffix : {definition->CtrlNameExt(), definition->StructRefName(), definition->ID()})
        if (!suffix.isEmpty()) {
            SetUniqueComponentName(control, stripped + suffix);
            return;
        }
}

// With siblings Memo and Memo1, the base name Memo fails at numbers 0 and 1 and becomes Memo2.
// Added digits cannot mend a base name such as my-name or an empty one, so the loop runs out and
// the control keeps its name.
void SetUniqueComponentName(QWidget* control, const QString& baseName) {
    const QWidget* parent = ParentControl(control);
    int number = 0;
    for (;;) {
        const QString name = number == 0 ? baseName : baseName + QString::number(number);
        if (parent && NameTakenByOther(parent, control, name)) {
            // Checked before the increment, so a taken name can lead to number 201 being tried,
            // whereas refused names stop after 200.
            if (number + 1 > kLastNameNumber)
                return;
            ++number;
            continue;
        }
        if (IsValidIdent(name)) {
            control->setObjectName(name);
            return;
        }
        if (++number >= kLastNameNumber)
            return;
    }
}
