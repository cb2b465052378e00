/*
 * Checks IPv4 addresses held as 32-bit numbers, with the first octet in the top byte, and MAC
 * addresses held as six bytes. The tests cover text conversion, masks and prefix lengths, host
 * validation, stepping between subnets, address ranges and overlaps. The tables are written in
 * dotted text and converted by the IP helper, which uses the parser under test; when the parsing
 * tests fail, failures in the others may follow from that.
 */
#include "foundation/IPAddressUtils.h"
#include "common/Raised.h"
#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Malformed text makes the parser raise, so a mistyped address in a table stops the test instead
// of comparing a wrong number.
std::uint32_t IP(const char* text) {
    return ParseIPAddress(QString::fromLatin1(text));
}

} // namespace

TEST(IPAddressUtils, TextRoundTrip) {
    EXPECT_EQ(IPAddressToStr(0), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(IPAddressToStr(4294967295u), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(IP("192.168.0.1"), 0xC0A80001u);
    EXPECT_EQ(IPAddressToStr(0xC0A80001u), QStringLiteral("192.168.0.1"));
    // Octets with leading zeros are read as decimal, not octal: "010" is 10, or 0x0A.
    EXPECT_EQ(IP("010.000.000.001"), 0x0A000001u);
}

TEST(IPAddressUtils, TryParseErrorPositions) {
    const std::pair<const char*, int> cases[] = {
        {"192.168.1.1", 0}, {"192.168.1", 11}, {"1.2.3.4.5", 10}, {"1.2.3.256", 11}, {"1..2.3", 3},
        {"1.2.3.x", 7},     {"10.0.0", 8},     {"", 2},           {" 1.2.3.4", 1},   {"1.2.3.4.", 9},
        {"1.2.3.", 8},      {"256.1.1.1", 4},  {".1.2.3", 1},     {"1.2.3.4 ", 8},
    };
    for (const auto& [text, pos] : cases) {
        std::uint32_t value = 0;
        EXPECT_EQ(TryParseIPAddress(QString::fromLatin1(text), value), pos) << text;
    }
}

TEST(IPAddressUtils, TryParseKeepsBytesNotReached) {
    // On failure the value is a mix of new and old bytes: 10 and 20 replace the top two (0A, 14),
    // while 33 and 44 remain. A caller must check the result before using the value.
    std::uint32_t value = 0x11223344;
    EXPECT_EQ(TryParseIPAddress(QStringLiteral("10.20"), value), 7);
    EXPECT_EQ(value, 0x0A143344u);
}

TEST(IPAddressUtils, ParseRaisesWithPosition) {
    // The 8 is the position that TryParseIPAddress gives for the same text.
    EXPECT_EQ(RaisedText([] { ParseIPAddress(QStringLiteral("10.0.0")); }),
              QStringLiteral("EIPAddressStr: Error in IP Address '10.0.0at char 8"));
}

TEST(IPAddressUtils, Arithmetic) {
    // The difference is signed and needs 64 bits, as the full range does not fit in a signed
    // 32-bit number.
    EXPECT_EQ(IPAddressDiff(0, 0xFFFFFFFFu), -4294967295LL);
    EXPECT_EQ(IPAddressToInt64(0xFFFFFFFFu), 4294967295LL);
    // Only the low 32 bits survive: the leading 1 of 0x1C0A80001 is dropped, and -1 becomes
    // 255.255.255.255.
    EXPECT_EQ(Int64ToIPAddress(0x1C0A80001LL), 0xC0A80001u);
    EXPECT_EQ(Int64ToIPAddress(-1), 0xFFFFFFFFu);
    EXPECT_EQ(IPAddressAnd(IP("192.168.1.77"), IP("255.255.255.0")), IP("192.168.1.0"));
    EXPECT_EQ(IPAddressOr(IP("192.168.1.0"), IP("0.0.0.255")), IP("192.168.1.255"));
}

TEST(IPAddressUtils, MaskAndPrefixTables) {
    // The length is held within 1 to 31, so 0 and -5 give the mask for 1, and 32 gives the mask
    // for 31. Code that needs a /0 or /32 mask cannot get it here.
    const std::pair<int, const char*> masks[] = {
        {24, "255.255.255.0"},   {0, "128.0.0.0"},        {1, "128.0.0.0"},    {-5, "128.0.0.0"},
        {32, "255.255.255.254"}, {31, "255.255.255.254"}, {16, "255.255.0.0"}, {20, "255.255.240.0"},
    };
    for (const auto& [length, mask] : masks)
        EXPECT_EQ(IPAddressToStr(MaskFromPrefixLength(length)), QString::fromLatin1(mask)) << length;

    const std::pair<const char*, int> prefixes[] = {
        {"255.255.255.0", 24}, {"255.0.255.0", -8},     {"255.255.255.255", 32}, {"0.0.0.0", 0},
        {"128.0.0.0", 1},      {"255.255.255.252", 30}, {"0.0.0.255", 0},        {"255.255.254.1", -23},
    };
    for (const auto& [mask, length] : prefixes)
        EXPECT_EQ(PrefixLengthFromMask(IP(mask)), length) << mask;

    // Zero has no set bit to stop at and gives the full width, 32.
    const std::pair<std::uint32_t, int> zeros[] = {{0, 32}, {1, 0}, {0x80000000u, 31}, {0xFFFFFF00u, 8}};
    for (const auto& [value, count] : zeros)
        EXPECT_EQ(CountTrailingZeroBits(value), count) << value;
    EXPECT_EQ(NetworkBitCount(IP("255.255.255.0")), 24);
    // For an empty mask this gives 1 where PrefixLengthFromMask gives 0, so the two cannot replace
    // each other.
    EXPECT_EQ(NetworkBitCount(0), 1);
    EXPECT_EQ(NetworkAddressFromPrefix(IP("10.1.2.3"), 16), IP("10.1.0.0"));
}

TEST(IPAddressUtils, HostInNetwork) {
    const std::uint32_t net = IP("192.168.1.0");
    const std::uint32_t mask = IP("255.255.255.0");
    EXPECT_EQ(LastHostAddress(net, mask), IP("192.168.1.254"));
    // The network address (.0) and the broadcast address (.255) do not count as hosts; the
    // addresses next to them do.
    const std::pair<const char*, bool> cases[] = {
        {"192.168.1.0", false},   {"192.168.1.1", true},  {"192.168.1.254", true},
        {"192.168.1.255", false}, {"192.168.2.1", false}, {"192.168.0.254", false},
    };
    for (const auto& [address, inside] : cases)
        EXPECT_EQ(IsHostInNetwork(IP(address), net, mask), inside) << address;
    // A /32 mask has no hosts at all.
    EXPECT_FALSE(IsHostInNetwork(IP("192.168.1.9"), net, 0xFFFFFFFFu));
}

TEST(IPAddressUtils, CheckIPOctet) {
    struct Case {
        int value, index, kind;
        const char* message;
    };
    // Zero is refused at index 3 for kinds 0 and 3, but accepted there for kind 1 and at index 2
    // for kind 0.
    const Case cases[] = {
        {256, 0, 0, "Value outside valid range"},
        {-1, 3, 1, "Value outside valid range"},
        {0, 3, 0, "Value may not be Zero"},
        {0, 3, 3, "Value may not be Zero"},
        {0, 3, 1, ""},
        {0, 2, 0, ""},
        {255, 3, 0, ""},
    };
    for (const Case& c : cases) {
        // The old text shows that a successful check empties the message instead of leaving it as
        // it was.
        QString message = QStringLiteral("old");
        EXPECT_EQ(CheckIPOctet(c.value, c.index, c.kind, message), *c.message == 0) << c.value;
        EXPECT_EQ(message, QString::fromLatin1(c.message)) << c.value;
    }
}

TEST(IPAddressUtils, ValidateHostAddress) {
    struct Case {
        const char* address;
        const char* mask;
        int kind, octetIndex, octetValue;
        const char* message;
        TIPOctetFlags flags;
    };
    const Case cases[] = {
        {"10.1.1.0", "255.255.255.0", 0, -1, 0, "Not a valid IP Address", {0, 1, 1, 1}},
        {"10.1.1.255", "255.255.255.0", 0, -1, 0, "This is a broadcast address", {0, 1, 1, 1}},
        {"10.1.1.7", "255.255.255.0", 0, -1, 0, "", {1, 1, 1, 1}},
        {"10.1.0.0", "255.255.0.0", 0, -1, 0, "Not a valid IP Address", {0, 0, 1, 1}},
        {"10.1.1.0", "255.255.255.0", 1, -1, 0, "", {1, 1, 1, 1}},
        // The pending edit of the last octet is checked, not the stored one.
        {"10.1.1.7", "255.255.255.0", 0, 0, 255, "This is a broadcast address", {0, 1, 1, 1}},
        {"10.1.1.0", "255.255.255.0", 0, 0, 9, "", {1, 1, 1, 1}},
        {"10.0.1.0", "255.0.255.0", 0, -1, 0, "Not a valid IP Address", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TIPOctetFlags flags{};
        QString message;
        EXPECT_EQ(ValidateHostAddress(IP(c.address), IP(c.mask), c.kind, flags, message, c.octetIndex,
                                      c.octetValue),
                  *c.message == 0)
            << c.address;
        EXPECT_EQ(message, QString::fromLatin1(c.message)) << c.address;
        EXPECT_EQ(flags, c.flags) << c.address;
    }
    TIPOctetFlags octets{};
    FillOctetsMax(octets);
    EXPECT_EQ(octets, (TIPOctetFlags{255, 255, 255, 255}));
}

TEST(IPAddressUtils, IPNetwork) {
    EXPECT_EQ(IPNetwork(24, IP("192.168.0.0"), 2), IP("192.168.2.0"));
    EXPECT_EQ(IPNetwork(24, IP("192.168.2.0"), -2), IP("192.168.0.0"));
    EXPECT_EQ(IPNetwork(30, IP("10.0.0.0"), 3), IP("10.0.0.12"));
    const std::pair<std::function<void()>, const char*> failures[] = {
        {[] { IPNetwork(0, IP("10.0.0.0"), 1); }, "Function IPNetwork - Invalid Subnet Bits (0)"},
        {[] { IPNetwork(32, IP("10.0.0.0"), 1); }, "Function IPNetwork - Invalid Subnet Bits (32)"},
        {[] { IPNetwork(24, 0, 1); }, "Function IPNetwork - Invalid BaseIP (0.0.0.0)"},
        {[] { IPNetwork(24, IP("192.168.0.1"), 1); },
         "Function IPNetwork - Incompatible subnet bits and IP Address (24, 192.168.0.1)"},
        {[] { IPNetwork(24, IP("0.0.1.0"), -2); },
         "Function IPNetwork - Incompatible subnet bits, IP Address and increment (24, 0.0.1.0, -2)"},
        {[] { IPNetwork(24, IP("255.255.255.0"), 1); },
         "Function IPNetwork - Incompatible subnet bits, IP Address and increment (24, 255.255.255.0, 1)"},
    };
    for (const auto& [raise, message] : failures)
        EXPECT_EQ(RaisedText(raise), "Exception: " + QString::fromLatin1(message));
}

TEST(IPAddressUtils, NetworkRangeText) {
    EXPECT_EQ(NetworkRangeText(IP("192.168.1.0"), IP("255.255.255.0")),
              QStringLiteral("192.168.1.1 to 192.168.1.254"));
    EXPECT_EQ(NetworkRangeText(IP("10.0.0.0"), IP("255.255.255.252")),
              QStringLiteral("10.0.0.1 to 10.0.0.2"));
    // A mask of 31 or 32 bits leaves no address between the network and broadcast addresses, so
    // there is no range to show.
    const std::pair<std::pair<const char*, const char*>, const char*> failures[] = {
        {{"255.255.255.254", "255.255.255.0"}, "IP Address Range is empty - Network Address starts to high"},
        {{"10.0.0.0", "255.255.255.254"}, "IP Address Range is empty - Network Mask is to restrictive"},
        {{"10.0.0.0", "255.255.255.255"}, "IP Address Range is empty - Network Mask is to restrictive"},
    };
    for (const auto& [args, message] : failures)
        EXPECT_EQ(RaisedText([&a = args] { NetworkRangeText(IP(a.first), IP(a.second)); }),
                  "ENoFreeIPAddress: " + QString::fromLatin1(message))
            << args.first;
    EXPECT_EQ(GetMaskBitsAdvice(22),
              QStringLiteral("Set the number of Network Mask bits to at least 22\r\ne.g. 255.255.252.0"));
}

TEST(IPAddressUtils, OverlapSigns) {
    struct Case {
        const char *a, *maskA, *b, *maskB;
        bool overlap;
        std::int64_t order;
    };
    const Case cases[] = {
        {"10.0.0.0", "255.255.255.0", "10.0.0.0", "255.255.255.0", true, 0},
        {"10.0.0.0", "255.255.255.128", "10.0.0.0", "255.255.255.0", true, 128},
        {"10.0.0.0", "255.255.255.0", "10.0.0.0", "255.255.255.128", true, -128},
        {"10.0.0.128", "255.255.255.128", "10.0.0.0", "255.255.255.0", true, 128},
        {"10.0.0.0", "255.255.255.0", "10.0.0.64", "255.255.255.192", true, -64},
        {"10.0.1.0", "255.255.255.0", "10.0.0.0", "255.255.255.0", false, 7},
        {"10.0.0.0", "255.255.255.0", "10.0.1.0", "255.255.255.0", false, 7},
    };
    for (const Case& c : cases) {
        // No overlapping row gives 7, so finding it afterwards shows that order is left untouched
        // when the networks are apart.
        std::int64_t order = 7;
        EXPECT_EQ(IPNetworkOverlapTest(IP(c.a), IP(c.maskA), IP(c.b), IP(c.maskB), order), c.overlap) << c.a;
        EXPECT_EQ(order, c.order) << c.a << " " << c.b;
        EXPECT_EQ(IPNetworksOverlap(IP(c.a), IP(c.maskA), IP(c.b), IP(c.maskB)), c.overlap);
    }
}

TEST(IPAddressUtils, SameSubnet) {
    const std::uint32_t mask = IP("255.255.255.0");
    EXPECT_TRUE(SameSubnet(IP("10.0.0.5"), mask, IP("10.0.0.200")));
    EXPECT_TRUE(SameSubnet(IP("10.0.0.200"), mask, IP("10.0.0.5")));
    EXPECT_FALSE(SameSubnet(IP("10.0.0.5"), mask, IP("10.0.1.5")));
    EXPECT_FALSE(SameSubnet(IP("10.0.1.5"), mask, IP("10.0.0.5")));
    EXPECT_TRUE(SameSubnetText(QStringLiteral("10.0.0.5"), QStringLiteral("255.255.255.0"),
                               QStringLiteral("10.0.0.200")));
    // A malformed mask raises the parser's exception; it does not count as a different subnet.
    EXPECT_THROW(SameSubnetText(QStringLiteral("10.0.0.5"), QStringLiteral("255.255.255"),
                                QStringLiteral("10.0.0.200")),
                 EIPAddressStr);
}

TEST(IPAddressUtils, MACRoundTrip) {
    TMACAddress mac;
    // The bytes are stored in reverse of the text: Bytes[5] is the first pair and Bytes[0] the
    // last. The integer form follows the text, with the first pair as its highest byte.
    mac.Bytes = {0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(MACAddressToStr(mac), QStringLiteral("01:02:03:04:05:06"));
    EXPECT_EQ(MACAddressToInt64(mac), 0x010203040506LL);
    EXPECT_EQ(ParseMACAddress(QStringLiteral(" 01:02:03:04:05:06 ")), mac);

    // Lower-case digits are accepted, but writing gives upper case, so text does not always come
    // back unchanged.
    const TMACAddress high = ParseMACAddress(QStringLiteral("fe:dc:BA:98:76:5a"));
    EXPECT_EQ(MACAddressToStr(high), QStringLiteral("FE:DC:BA:98:76:5A"));
    EXPECT_EQ(high.Bytes[0], 0x5A);
    EXPECT_EQ(high.Bytes[5], 0xFE);
    EXPECT_EQ(MACAddressDiff(mac, high), 0x010203040506LL - 0xFEDCBA98765ALL);

    ClearMACAddress(mac);
    EXPECT_EQ(mac, TMACAddress{});
    EXPECT_EQ(MACAddressToStr(mac), QStringLiteral("00:00:00:00:00:00"));
}

TEST(IPAddressUtils, MACBadForms) {
    // Each pair needs exactly two hex digits, with colons between them. "1:02:03:04:05:06:" and
    // "01:02:03:04:05: 6" have the right length of 17 characters, so a check of the length alone
    // would let them through.
    const char* bad[] = {"01:02:03:04:05:0G",    "01-02-03-04-05-06", "01:02:03:04:05",
                         "01:02:03:04:05:06:07", "1:02:03:04:05:06:", "",
                         "01:02:03:04:05:6",     "01:02:03:04:05: 6", "0x:02:03:04:05:06"};
    for (const char* text : bad)
        EXPECT_EQ(RaisedText([&] { ParseMACAddress(QString::fromLatin1(text)); }),
                  QStringLiteral("EMACAddressStr: Invalid MAC Address"))
            << text;
}
