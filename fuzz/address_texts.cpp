// IPv4 and MAC address texts.
#include "FuzzSupport.h"

#include "foundation/IPAddressUtils.h"
#include "foundation/Utilities.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzLatin1(data, size);
    std::uint32_t value = 0;
    if (TryParseIPAddress(text, value) == 0 && ParseIPAddress(IPAddressToStr(value)) != value)
        __builtin_trap();
    ReadAllowingProgramErrors([&] { ParseIPAddress(text); });
    ReadAllowingProgramErrors([&] {
        const TMACAddress mac = ParseMACAddress(text);
        if (ParseMACAddress(MACAddressToStr(mac)) != mac)
            __builtin_trap();
    });
    // Three addresses of a comma list: address, mask and the address to test.
    const TStringArray parts = SplitByDelimiter(text, QStringLiteral(","));
    if (parts.size() == 3)
        ReadAllowingProgramErrors([&] { SameSubnetText(parts[0], parts[1], parts[2]); });
    return 0;
}
