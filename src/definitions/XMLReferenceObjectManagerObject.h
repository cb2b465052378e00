// The root of a definition tree over one document.
#pragma once

#include "XMLReferenceBaseObject.h"

// The root of a definition tree over one document: its Node is the document element.
class TXMLReferenceObjectManager : public TXMLReferenceBase {
    T_DECLARE_CLASS(TXMLReferenceObjectManager)
public:
    using TXMLReferenceBase::TXMLReferenceBase;

    // The owner is the document (or whatever keeps the tree).
    static std::unique_ptr<TXMLReferenceObjectManager> Create(TObject* owner, TXmlDocument* document);
};
