// The definition file's stream with its fixed plain header.
#pragma once

#include "foundation/EncryptedFileStream.h"

#include <QByteArray>

// The definition file: the fixed plain header "AppConfig\r\n1.0\r\n1\r\n\r\n\r\n", then the body.
class TTessoraAppEncryptedFileStream : public TEncryptedFileStream {
    T_DECLARE_CLASS(TTessoraAppEncryptedFileStream)
public:
    using TEncryptedFileStream::TEncryptedFileStream;

    static const QByteArray& HeaderText();

    // Reads byte by byte up to the fifth CR LF (within the first 2048 bytes); the header must match
    // exactly, else EApplicationCfgLoad.
    void ReadHeader() override;
    void WriteHeader() override;
};
