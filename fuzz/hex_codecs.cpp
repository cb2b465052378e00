// The hexadecimal codecs of stored string values and of cipher text.
#include "FuzzSupport.h"

#include "foundation/KvAesWrapperUnt.h"
#include "foundation/Utilities.h"

// The same input serves twice: as hexadecimal text for the decoders, which may reject it, and as
// raw content for the round trips, which run outside ReadAllowingProgramErrors because encoder
// output has to decode.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzLatin1(data, size);
    const QByteArray bytes = FuzzBytes(data, size);
    ReadAllowingProgramErrors([&] { HexToAnsiStr(text); });
    ReadAllowingProgramErrors([&] { Hex4ToWideStr(text); });
    // Two hexadecimal digits hold one byte and four hold one 16-bit unit, hence both group sizes.
    ReadAllowingProgramErrors([&] { HexDigitGroups(text, 2); });
    ReadAllowingProgramErrors([&] { HexDigitGroups(text, 4); });
    ReadAllowingProgramErrors([&] { TKvAesWrapper::HexToBytes(bytes); });
    ReadAllowingProgramErrors([&] { TKvAesWrapper::HexToAnsi(bytes); });
    ReadAllowingProgramErrors([&] { TKvAesWrapper::Hex4ToText(text); });
    // What is written must read back unchanged.
    if (HexToAnsiStr(AnsiStrToHex(bytes)) != bytes)
        __builtin_trap();
    const QString wide = FuzzUtf16(data, size);
    if (Hex4ToWideStr(UnicodeStrToHex4(wide)) != wide)
        __builtin_trap();
    return 0;
}
