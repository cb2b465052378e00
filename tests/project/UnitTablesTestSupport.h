// Documents, a stand-in project and an add-form probe for the tests of a unit's tables and options.
#pragma once

#include "IOListTestSupport.h"

#include "project/XMLConfig.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

// A module configuration document with its root group "D8Config", written without indentation.
class TTablesConfigDocument : public TXMLConfig {
public:
    TTablesConfigDocument() : TXMLConfig(nullptr) {
        SetDocumentElement(CreateNamedElement(QStringLiteral("group"), QStringLiteral("D8Config")));
        SetIndent({});
    }
    explicit TTablesConfigDocument(const QString& text) : TXMLConfig(nullptr) {
        LoadFromText(text);
        SetIndent({});
    }
    TXmlNode Root() const { return DocumentElement(); }
    std::string RootXml() const { return Root().Xml().toStdString(); }
};

// The XML text without the modification tag attributes ("d") that changed fields leave.
std::string WithoutModTags(const std::string& xml);

// A form class whose maker counts the forms asked for and makes none.
class TCountedFormProbe : public TObject {
    T_DECLARE_CLASS(TCountedFormProbe)
public:
    static int Requests;
};

// The parent of the tables, acting as the project: it counts the 1901 it gets; a project document with
// program version 1.7.0.170; recorded views.
class UnitTablesTest : public testing::Test {
protected:
    UnitTablesTest();
    ~UnitTablesTest() override;

    int Modifications() const;

    TIOTestDocument FDocument;
    std::unique_ptr<TIOTestParent> FUnit;
    TRecordingIOView FView;
    TXMLConfigFormat FFormat;
};
