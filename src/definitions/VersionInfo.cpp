/*
 * Reads version definitions from XML nodes, either as a parsed dotted version or as version
 * numbers that bound a window. Each Create first runs the inherited one, which sets FNode and the
 * constant lists that the later reads need. The list makes its entries in Create, and their
 * selectors stay null until ResolveSelectors is called.
 */
#include "VersionInfo.h"

#include "XMLReferenceValueObject.h"
#include "foundation/MSXMLFunctions.h"

T_DEFINE_REFERENCE_CLASS(TXMLRefVersionInfo, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TXMLRefVersionSimpleInfo, TXMLReferenceObject)
T_DEFINE_REFERENCE_CLASS(TXMLRefVersionSimpleInfoList, TXMLReferenceObjectMulti)

void TXMLRefVersionInfo::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    const TXmlNode verInit = FindChildNodeFrom(FNode, QStringLiteral("VerInit"), 0, true);
    // A "Const" child wins over the element's own text. If it names no string constant, FVerInit
    // becomes empty and no version is made.
    if (const TXmlNode constName = FindChildNodeFrom(verInit, QStringLiteral("Const"), 0, true)) {
        const auto* constant = AsConstantString(FindConstant(NodeValueText(constName)));
        FVerInit = constant ? constant->Value() : QString();
    } else if (verInit) {
        FVerInit = NodeValueText(verInit);
    }
    if (FVerInit.isEmpty())
        return;
    FVersion = std::make_unique<TVersionObj>();
    // Text that does not parse stays readable in FVerInit, while FVersion goes back to null.
    if (!FVersion->Parse(FVerInit))
        FVersion.reset();
}

void TXMLRefVersionSimpleInfo::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceObject::Create(document, node, xpath);
    // A missing or empty element gives -1; malformed text raises EXMLReference.
    FVerInit = ReadVersionElement(QStringLiteral("VerInit"));
    FVerFinal = ReadVersionElement(QStringLiteral("VerFinal"));
    FSelectorID = ReadTextOrDefault(FNode, QStringLiteral("SelectorID"), QString());
}

void TXMLRefVersionSimpleInfoList::Create(TXmlDocument* document, const TXmlNode& node,
                                          const QString& xpath) {
    TXMLReferenceObjectMulti::Create(document, node, xpath);
    FItems = LoadNamedItems();
}

void TXMLRefVersionSimpleInfoList::SetItemElementName() {
    FItemElementName = QStringLiteral("Ver");
    FItemClass = &TXMLRefVersionSimpleInfo::ClassRef();
}

void TXMLRefVersionSimpleInfoList::ResolveSelectors(TXMLReferenceObject* definition,
                                                    TSelectorResolver resolver) {
    if (!definition || !resolver)
        return;
    for (TXMLReferenceObject* item : FItems)
        if (auto* entry = dynamic_cast<TXMLRefVersionSimpleInfo*>(item))
            entry->SetSelector(resolver(definition, entry->SelectorID()));
}
