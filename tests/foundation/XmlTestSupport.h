#pragma once

#include "foundation/XMLBase.h"

#include <QByteArray>
#include <QFile>
#include <QString>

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
