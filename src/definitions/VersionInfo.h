// Version definitions: "DBVer" and the configuration-format windows of "CfgVerList".
#pragma once

#include "XMLReferenceBaseObject.h"
#include "foundation/VersionObj.h"

#include <memory>

// "DBVer": "VerInit" as a dotted version.
class TXMLRefVersionInfo : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLRefVersionInfo)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // The text of "VerInit", or the string constant its "Const" child names; empty otherwise.
    const QString& VerInit() const { return FVerInit; }
    // The parsed "VerInit"; nullptr when it is empty or does not parse.
    const TVersionObj* Version() const { return FVersion.get(); }

private:
    QString FVerInit;
    std::unique_ptr<TVersionObj> FVersion;
};

// Finds the selector of an ID for a definition; nullptr when there is none.
using TSelectorResolver = TXMLReferenceObject* (*)(TXMLReferenceObject* definition, const QString& id);

// "Ver": one configuration-format window [VerInit, VerFinal) with the selector under which it applies.
class TXMLRefVersionSimpleInfo : public TXMLReferenceObject {
    T_DECLARE_CLASS(TXMLRefVersionSimpleInfo)
public:
    using TXMLReferenceObject::TXMLReferenceObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    int VerInit() const { return FVerInit; }
    int VerFinal() const { return FVerFinal; }
    const QString& SelectorID() const { return FSelectorID; }
    TXMLReferenceObject* Selector() const { return FSelector; }
    void SetSelector(TXMLReferenceObject* selector) { FSelector = selector; }

private:
    int FVerInit = -1;
    int FVerFinal = -1;
    QString FSelectorID;
    TXMLReferenceObject* FSelector = nullptr;
};

// "CfgVerList": its "Ver" entries.
class TXMLRefVersionSimpleInfoList : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLRefVersionSimpleInfoList)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void SetItemElementName() override;

    const TXMLReferenceObjectArray& Entries() const { return FItems; }
    // Gives each entry the selector that the resolver finds for the definition and the entry's
    // "SelectorID"; nothing without a definition or resolver.
    void ResolveSelectors(TXMLReferenceObject* definition, TSelectorResolver resolver);

private:
    TXMLReferenceObjectArray FItems;
};
