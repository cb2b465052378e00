#pragma once

#include "foundation/XMLBase.h"

#include "common/Fixtures.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

// Helpers shared by the XML document tests.

inline std::string S(const QString& text) {
    return text.toStdString();
}

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Loads the text into the document; its root element.
inline IXMLNode LoadXml(TXmlDocument& doc, const char* text) {
    doc.LoadFromText(QString::fromUtf8(text));
    return doc.DocumentElement();
}

// A private copy of the project fixture in the folder, readable and writable by its owner only.
inline QString CopyProjectFixture(const QTemporaryDir& dir, const QString& name) {
    const QString file = dir.filePath(name);
    CopyTestFile(FixturesFolder() + QStringLiteral("/xml/project.xml"), file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

// A project-like document kind: data element "DB", encrypted element "DBE", UTF-16.
class TTestProjectXML : public TXMLBase {
public:
    TTestProjectXML() : TXMLBase(nullptr) { SetEncoding(TXmlEncoding::Utf16); }
    int AfterLoadCount = 0;

protected:
    void AfterLoad() override {
        ++AfterLoadCount;
        PlainDataNode = FindChildByName(DocumentElement(), QStringLiteral("DB"), true, 0);
        EncryptedDataNode = FindChildByName(DocumentElement(), QStringLiteral("DBE"), true, 0);
    }
    void BeforeEncrypt() override {
        if (EncryptedDataNode.IsNull())
            EncryptedDataNode = AddChild(DocumentElement(), QStringLiteral("DBE"), 0);
    }
};
