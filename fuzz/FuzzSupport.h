// Shared set-up of the fuzz targets: the Qt core object, a quiet UI seam and a private scratch folder.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes.
QByteArray FuzzBytes(const std::uint8_t* data, std::size_t size);
// The bytes as Latin-1 text, so every byte value reaches the reader as one character.
QString FuzzLatin1(const std::uint8_t* data, std::size_t size);
// The bytes as UTF-16 code units (an odd last byte dropped), so every code unit can be reached.
QString FuzzUtf16(const std::uint8_t* data, std::size_t size);

// The process's scratch folder, ending in "/".
QString ScratchFolder();
// Writes the bytes to the named file of the scratch folder and returns its path.
QString WriteScratchFile(const QString& name, const QByteArray& bytes);

// Runs the reader. The program's own exceptions are the documented failures and end the run quietly;
// any other exception escapes, which libFuzzer reports as a crash.
template <class Read> void ReadAllowingProgramErrors(Read read);

#include "platform/Exception.h"

template <class Read> void ReadAllowingProgramErrors(Read read) {
    try {
        read();
    } catch (const Exception&) {
    }
}
