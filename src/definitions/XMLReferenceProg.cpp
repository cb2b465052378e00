/*
 * Builds the programming part of a definition tree from XML. Each Create runs its base class's
 * Create first, then reads its own words from FNode and creates its child definitions. TXMLRefProg
 * drives the rest: it makes its controller, then its forms, and a form lacking a controller
 * borrows the one its owner holds by then. The free functions at the end are checked downcasts.
 */
#include "XMLReferenceProg.h"

#include "ClassListRegisterer.h"
#include "platform/SysUtils.h"

T_DEFINE_REFERENCE_CLASS(TXMLRefObject, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLRefProgCntrl, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLRefFieldProg, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLRefProgCntrlNetOverride, TXMLRefProgCntrl)
T_DEFINE_REFERENCE_CLASS(TXMLRefProgCntrlNetOverrideD8M, TXMLRefProgCntrlNetOverride)
T_DEFINE_REFERENCE_CLASS(TXMLRefProgForm, TXMLReferenceFormView)
T_DEFINE_REFERENCE_CLASS(TXMLRefProg, TXMLReferenceFormViewBase)

void TXMLRefObject::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceGUIViewBaseWithOverride::Create(document, node, xpath);
    FIsRecordRef = ElementName() == u"RecordRef";
    ReadTypeFrom(FindRegisteredClass);
    FCfgTagsDesc = ReadTagDescriptionTable(FirstChildElementNamed(QStringLiteral("XMLCfgTagsDesc")));
    // The child has this same class, so its Create runs this code again, as does that of each
    // ObjProg. The descent ends at elements that have neither.
    FRecordRef = CreateChildByPath<TXMLRefObject>(QStringLiteral("RecordRef"));
    CreateChildren(QStringLiteral("ObjProg"), TXMLRefObject::ClassRef(), FObjProgs);
    FUnitialisedClear = ReadChildBool(FNode, QStringLiteral("UnitialisedClear"), false);
    FProgUninitWarning = ReadTextOrDefault(FNode, QStringLiteral("ProgUninitWarning"), QString());
}

void TXMLRefProgCntrl::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceGUIViewBaseWithOverride::Create(document, node, xpath);
    FProductSpecific = CreateChildByPath<TXMLRefObject>(QStringLiteral("ProductSpecific"));
    FProgObjRefList = CreateChildByPath<TXMLRefObject>(QStringLiteral("ProgObjRefList"));
}

void TXMLRefFieldProg::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceGUIViewBaseWithOverride::Create(document, node, xpath);
    ReadProgWhen();
    FPreserve = ReadChildBool(FNode, QStringLiteral("Preserve"), false);
    FPreserveOverrideFlag = ReadChildBool(FNode, QStringLiteral("PreserveOverrideFlag"), false);
}

void TXMLRefFieldProg::ReadProgWhen() {
    // The untrimmed text is kept for the error message, while the trimmed, lower-cased word is
    // compared: " New " gives New, and "sometimes" throws with its original spelling.
    const QString text = ReadTextOrDefault(FNode, QStringLiteral("ProgWhen"), QString());
    const QString word = Trim(text).toLower();
    if (word.isEmpty())
        FProgWhen = TProgWhen::Always;
    else if (word == u"new")
        FProgWhen = TProgWhen::New;
    else if (word == u"never")
        FProgWhen = TProgWhen::Never;
    else
        throw EXMLReference("Error in parameter \" " + GetNodePath() + " ProgWhen='" + text + "'\" ");
}

void TXMLRefProgCntrlNetOverride::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLRefProgCntrl::Create(document, node, xpath);
    CreateChildren(QStringLiteral("FieldProg"), TXMLRefFieldProg::ClassRef(), FFieldProgs);
}

void TXMLRefProgForm::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceFormView::Create(document, node, xpath);
    FProgType = ReadTextOrDefault(FNode, QStringLiteral("ProgType"), QString()).toUpper();
    FProgCntrl = CreateChildByPath<TXMLRefProgCntrl>(QStringLiteral("ProgCntrl"));
    // Reads the owner's controller while the owner's own Create is still running, so it finds only
    // what was set before the forms were made. A form with another kind of owner keeps nullptr.
    if (const auto* prog = dynamic_cast<const TXMLRefProg*>(Owner()); prog && !FProgCntrl)
        FProgCntrl = prog->ProgCntrl();
}

void TXMLRefProg::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceFormViewBase::Create(document, node, xpath);
    // Must stay ahead of the ProgForm children, whose Create falls back to this pointer.
    FProgCntrl = CreateChildByPath<TXMLRefProgCntrl>(QStringLiteral("ProgCntrl"));
    CreateChildren(QStringLiteral("ProgForm"), TXMLRefProgForm::ClassRef(), FForms);
    // The first form of each type wins. With READ, WRITE, READ the third stays in FForms but
    // changes neither pointer. The static_cast relies on CreateChildren having been given
    // TXMLRefProgForm's class.
    for (TXMLReferenceObject* item : FForms) {
        auto* form = static_cast<TXMLRefProgForm*>(item);
        if (!FReadForm && form->ProgType() == u"READ")
            FReadForm = form;
        else if (!FWriteForm && form->ProgType() == u"WRITE")
            FWriteForm = form;
    }
}

TXMLRefObject* AsXMLRefObject(TObject* object) {
    return dynamic_cast<TXMLRefObject*>(object);
}

TXMLRefProgForm* AsXMLRefProgForm(TObject* object) {
    return dynamic_cast<TXMLRefProgForm*>(object);
}

TXMLRefProgCntrlNetOverride* AsXMLRefProgCntrlNetOverride(TObject* object) {
    return dynamic_cast<TXMLRefProgCntrlNetOverride*>(object);
}
