// The integer conversions behind every numeric text the program reads.
#include "FuzzSupport.h"

#include "platform/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzLatin1(data, size);
    std::int32_t value32 = 0;
    std::int64_t value64 = 0;
    const bool is32 = TryStrToInt(text, value32);
    const bool is64 = TryStrToInt64(text, value64);
    // Hexadecimal up to $FFFFFFFF wraps into the 32-bit range.
    if (is32 && (!is64 || std::int32_t(value64) != value32))
        __builtin_trap();
    if (is32 && StrToIntDef(text, value32 ^ 1) != value32)
        __builtin_trap();
    ReadAllowingProgramErrors([&] { StrToInt(text); });
    ReadAllowingProgramErrors([&] { StrToInt64(text); });
    if (is64 && StrToInt64(IntToStr(value64)) != value64)
        __builtin_trap();
    return 0;
}
