// An AES key holder with string encryption.
#pragma once

#include "platform/ClassRef.h"

#include <QByteArray>
#include <QString>

// An AES key holder with string encryption. The key text and its ANSI form are kept as last given.
class TAesWrapper : public TObject {
    T_DECLARE_CLASS(TAesWrapper)
public:
    virtual QString GetKey() const { return FKey; }
    virtual void SetKey(const QString& key) { FKey = key; }
    virtual QByteArray GetKeyAnsi() const { return FKeyAnsi; }
    virtual void SetKeyAnsi(const QByteArray& key) { FKeyAnsi = key; }

    // Text through its ANSI bytes; the cipher bytes as ANSI text.
    virtual QString EncryptString(const QString& text) = 0;
    // Trailing U+0000 characters are removed from the result.
    virtual QString DecryptString(const QString& text) = 0;
    // As EncryptString, then four hexadecimal digits per character.
    virtual QString EncryptStringToHex(const QString& text) = 0;
    virtual QString DecryptStringFromHex(const QString& hex) = 0;
    // Keeps the zero fill of the last block.
    virtual QByteArray DecryptAnsiFromHex(const QByteArray& hex) = 0;
    // Two hexadecimal digits per cipher byte.
    virtual QByteArray EncryptAnsiToHex(const QByteArray& text) = 0;

protected:
    TAesWrapper() = default;

private:
    QString FKey;
    QByteArray FKeyAnsi;
};
