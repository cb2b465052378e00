/*
 * Reads what view and control definitions have in common from their XML elements. Creation goes
 * from the base class outwards: the multi object first, then captions, edit mode, view type and
 * structure references, and last the control's name attributes. The edit mode is settled while the
 * definition is created, by its own attribute or by the owning view definition.
 */
#include "XMLReferenceViewBase.h"

T_DEFINE_REFERENCE_CLASS(TXMLReferenceViewObject, TXMLReferenceObjectMulti)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceControlObject, TXMLReferenceViewObject)

TViewEditMode EditModeFromText(const QString& text) {
    const QString name = text.trimmed();
    if (name.compare(u"ReadOnly", Qt::CaseInsensitive) == 0)
        return emReadOnly;
    if (name.compare(u"ImmediateEdit", Qt::CaseInsensitive) == 0)
        return emImmediateEdit;
    if (name.compare(u"WorkingCopy", Qt::CaseInsensitive) == 0)
        return emWorkingCopy;
    // A missing attribute leaves the text empty and also ends here, so it means the same as an
    // unknown word.
    return emInherit;
}

void TXMLReferenceViewObject::InitClasses() {
    TXMLReferenceObjectMulti::InitClasses();
    FReferenceItemClass = &TXMLReferenceViewObject::ClassRef();
}

void TXMLReferenceViewObject::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FCaption = ReadTextPath(FNode, QStringLiteral("Caption"), true, QString());
    FTabCaption = ReadTextPath(FNode, QStringLiteral("TabCaption"), true, QString());
    FInfoText = ReadTextPath(FNode, QStringLiteral("InfoText"), true, QString());
    ReadEditMode();
    ReadViewType();
    LoadStructRefs(FStructRefItems);
}

void TXMLReferenceViewObject::ReadEditMode() {
    QString text;
    ReadAttribute(FNode, QStringLiteral("EditMode"), text);
    FEditMode = EditModeFromText(text);
    // The owner's mode is copied as it stands now, so a later change there does not arrive here.
    // An owner that is no view definition leaves emInherit in place.
    if (FEditMode == emInherit)
        if (const auto* owner = dynamic_cast<const TXMLReferenceViewObject*>(Owner()))
            FEditMode = owner->EditMode();
}

void TXMLReferenceControlObject::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceViewObject::Create(document, node, xpath);
    ReadAttribute(FNode, QStringLiteral("ControlName"), FControlName);
    ReadAttribute(FNode, QStringLiteral("CtrlNameExt"), FCtrlNameExt);
    FControlNameAsIs = ReadBoolAttribute(FNode, QStringLiteral("ControlNameAsIs"), true, false);
}
