// The definition file: its plain header and its encrypted, compressed body, loaded as the program loads
// it at start.
#include "EncryptedBody.h"
#include "FuzzSupport.h"

#include "definitions/ModelRegistrations.h"
#include "definitions/TessoraAppEncryptedFileStream.h"
#include "definitions/XMLApp.h"
#include "platform/ProgramFile.h"

// The first byte: bit 0 takes the rest as the plain definition document, written behind the right
// header and encrypted under the program's key; otherwise the rest is the whole file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static TModelRegistrations registrations;
    SetProgramFilePath(ScratchFolder() + QStringLiteral("Tessora"));
    QByteArray file = FuzzBytes(data + 1, size - 1);
    if (data[0] & 1)
        file = TTessoraAppEncryptedFileStream::HeaderText() + EncryptedBody(file, DefinitionFileKey(), true);
    WriteScratchFile(QStringLiteral("Tessora.bin"), file);
    ReadAllowingProgramErrors([] {
        TApplicationDefinitions definitions;
        definitions.Load(true, {}, {});
    });
    return 0;
}
