// A test fixture over one definition document of the fixtures, with the program's registrations.
#pragma once

#include "definitions/XMLReferenceObjectManagerObject.h"
#include "shell/ApplicationContext.h"

#include "common/Fixtures.h"

#include <gtest/gtest.h>

#include <memory>

class DefinitionDocumentTest : public testing::Test {
protected:
    // Loads the fixture (a path below the fixtures folder) and makes the root of its definition tree.
    void Load(const QString& fixture) { LoadFile(FixturesFolder() + "/" + fixture); }
    // The same for a document anywhere.
    void LoadFile(const QString& path) {
        FDocument.LoadFromFile(path);
        FRoot = TXMLReferenceObjectManager::Create(&FDocument, &FDocument);
    }
    // The definition of the root's child element with that ID, made as T unless its words choose a
    // descendant.
    template <class T> T* Definition(const QString& element, const QString& id) {
        return FRoot->FindOrCreateByPath<T>(QStringLiteral("%1[@ID=\"%2\"]").arg(element, id), true);
    }

    TApplicationContext FContext;
    TXmlDocument FDocument;
    std::unique_ptr<TXMLReferenceObjectManager> FRoot;
};
