/*
 * Builds the object manager for a document, with the root element as its node, then loads the
 * variable list and after it the constant list.
 */
#include "XMLReferenceObjectManagerObject.h"

T_DEFINE_CLASS(TXMLReferenceObjectManager, TXMLReferenceBase)

std::unique_ptr<TXMLReferenceObjectManager> TXMLReferenceObjectManager::Create(TObject* owner,
                                                                               TXmlDocument* document) {
    auto manager = CreateOwned<TXMLReferenceObjectManager>(owner);
    manager->FDocument = document;
    // With a null document FNode keeps its default, and both lists are still loaded.
    if (document)
        manager->FNode = document->DocumentElement();
    manager->LoadVarList();
    manager->LoadConstList();
    return manager;
}
