/*
 * Converts IPv4 and MAC addresses between text and numbers and does the subnet arithmetic: masks,
 * host ranges, stepping from network to network and overlap. The functions keep no state between
 * calls; a fault comes back as a position, a message or an exception. LastHostAddress is the one
 * rule for the top of a network, shared by the host checks and the range text. Stepping and
 * overlap work in 64 bits, because a sum or a range size can pass the 32-bit limit.
 */
#include "IPAddressUtils.h"

#include "foundation/Exceptions.h"
#include "foundation/Utilities.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <bit>

namespace {

constexpr std::int64_t MaxAddress = 0xFFFFFFFFLL;

// The address with byte `byteIndex` (0 = least significant) replaced by the low byte of the octet.
std::uint32_t WithByte(std::uint32_t address, int byteIndex, std::uint32_t octet) {
    // Byte 1 gives a shift of 8: octet 5 turns 0xC0A80001 into 0xC0A80501.
    const int shift = 8 * byteIndex;
    return (address & ~(0xFFu << shift)) | ((octet & 0xFFu) << shift);
}

// Stores octet number `index` (0 = first in the text) into the value.
bool StoreOctet(const QString& octetText, int index, std::uint32_t& value) {
    // Stops a fifth octet, whose byte index 3 - index would be negative.
    if (index > 3)
        return false;
    std::int32_t octet = 0;
    if (!TryStrToInt(octetText, octet) || octet < 0 || octet > 255)
        return false;
    value = WithByte(value, 3 - index, std::uint32_t(octet));
    return true;
}

std::uint32_t RangeEnd(std::uint32_t start, std::uint32_t mask) {
    return start | ~mask;
}

} // namespace

QString IPAddressToStr(std::uint32_t address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

int TryParseIPAddress(const QString& text, std::uint32_t& value) {
    QString octetText;
    int stored = 0;
    for (int pos = 1; pos <= text.size(); ++pos) {
        const QChar c = text[pos - 1];
        if (c == QLatin1Char('.')) {
            if (octetText.isEmpty() || !StoreOctet(octetText, stored, value))
                return pos;
            ++stored;
            octetText.clear();
        } else if (IsDigitChar(c)) {
            octetText += c;
        } else {
            return pos;
        }
    }
    const int length = int(text.size());
    const bool lastStored = StoreOctet(octetText, stored, value);
    if (lastStored)
        ++stored;
    // Fewer than four good octets give length + 2, so "1.2.3" answers 7. With four already stored,
    // a failed last octet means a further dot followed them: "1.2.3.4." answers 9.
    if (stored < 4)
        return length + 2;
    return lastStored ? 0 : length + 1;
}

std::uint32_t ParseIPAddress(const QString& text) {
    std::uint32_t value = 0;
    const int errorPos = TryParseIPAddress(text, value);
    if (errorPos != 0)
        throw EIPAddressStr("Error in IP Address '" + text + "at char " + QString::number(errorPos));
    return value;
}

std::int64_t IPAddressToInt64(std::uint32_t address) {
    return address;
}

std::uint32_t Int64ToIPAddress(std::int64_t value) {
    return std::uint32_t(std::uint64_t(value) & 0xFFFFFFFFu);
}

std::int64_t IPAddressDiff(std::uint32_t a, std::uint32_t b) {
    return std::int64_t(a) - std::int64_t(b);
}

std::uint32_t IPAddressAnd(std::uint32_t a, std::uint32_t b) {
    return a & b;
}

std::uint32_t IPAddressOr(std::uint32_t a, std::uint32_t b) {
    return a | b;
}

int CountTrailingZeroBits(std::uint32_t value) {
    return std::countr_zero(value);
}

int NetworkBitCount(std::uint32_t mask) {
    return std::max(1, 32 - CountTrailingZeroBits(mask));
}

std::uint32_t MaskFromPrefixLength(int prefixLength) {
    const int length = std::clamp(prefixLength, 1, 31);
    return ~std::uint32_t(0) << (32 - length);
}

int PrefixLengthFromMask(std::uint32_t mask) {
    const int leading = std::countl_one(mask);
    const bool contiguous = leading == 32 || (mask << leading) == 0;
    return contiguous ? leading : -leading;
}

std::uint32_t NetworkAddressFromPrefix(std::uint32_t address, int prefixLength) {
    return address & MaskFromPrefixLength(prefixLength);
}

std::uint32_t LastHostAddress(std::uint32_t network, std::uint32_t mask) {
    // A mask of all ones leaves no host: answer the network itself rather than wrapping to all ones.
    if (~mask == 0)
        return network;
    return network | (~mask - 1);
}

bool IsHostInNetwork(std::uint32_t address, std::uint32_t network, std::uint32_t mask) {
    // The network address and the broadcast address are both outside. With 31 or 32 mask bits the
    // last host equals the network, so no address passes.
    return network < address && address <= LastHostAddress(network, mask);
}

void FillOctetsMax(TIPOctetFlags& octets) {
    octets.fill(255);
}

bool CheckIPOctet(int value, int octetIndex, int entryKind, QString& message) {
    message.clear();
    if (value < 0 || value > 255)
        message = QStringLiteral("Value outside valid range");
    else if (value == 0 && octetIndex == 3 && (entryKind == 0 || entryKind == 3))
        message = QStringLiteral("Value may not be Zero");
    return message.isEmpty();
}

bool ValidateHostAddress(std::uint32_t address, std::uint32_t mask, int entryKind, TIPOctetFlags& octetFlags,
                         QString& message, int octetIndex, int octetValue) {
    if (octetIndex >= 0 && octetIndex <= 3)
        address = WithByte(address, octetIndex, std::uint32_t(octetValue));
    const std::uint32_t network = address & mask;
    const std::uint32_t last = LastHostAddress(network, mask);
    octetFlags.fill(1);
    message.clear();
    if (entryKind != 0)
        return true;
    const auto markHostOctets = [&] {
        // Host bits are rounded up to whole octets: a 20-bit prefix leaves 12, so flags 0 and 1
        // are cleared. A mask with gaps can give a negative prefix length, and the cap of 4 then
        // keeps the loop inside the array.
        const int hostBits = 32 - PrefixLengthFromMask(mask);
        const int count = std::min(4, (hostBits + 7) / 8);
        for (int i = 0; i < count; ++i)
            octetFlags[i] = 0;
    };
    // This case and the broadcast case exclude each other, because the last host is never below
    // the network.
    if (address == network) {
        markHostOctets();
        message = QStringLiteral("Not a valid IP Address");
    }
    if (address > last) {
        markHostOctets();
        message = QStringLiteral("This is a broadcast address");
    }
    return message.isEmpty();
}

std::uint32_t IPNetwork(int prefixLength, std::uint32_t baseAddress, int increment) {
    const QString bits = QString::number(prefixLength);
    if (prefixLength < 1 || prefixLength > 31)
        throw Exception("Function IPNetwork - Invalid Subnet Bits (" + bits + ")");
    const int zeroBits = CountTrailingZeroBits(baseAddress);
    if (zeroBits >= 32)
        throw Exception("Function IPNetwork - Invalid BaseIP (" + IPAddressToStr(baseAddress) + ")");
    if (zeroBits < 32 - prefixLength)
        throw Exception("Function IPNetwork - Incompatible subnet bits and IP Address (" + bits + ", " +
                        IPAddressToStr(baseAddress) + ")");
    const auto offset = std::int32_t(std::uint32_t(increment) << (32 - prefixLength));
    const std::int64_t result = std::int64_t(baseAddress) + offset;
    const std::int64_t limit = ((std::int64_t(1) << (prefixLength + 1)) - 1) << (31 - prefixLength);
    if (result < 0 || result >= limit)
        throw Exception("Function IPNetwork - Incompatible subnet bits, IP Address and increment (" + bits +
                        ", " + IPAddressToStr(baseAddress) + ", " + QString::number(increment) + ")");
    return std::uint32_t(result);
}

QString NetworkRangeText(std::uint32_t network, std::uint32_t mask) {
    if (std::int64_t(network) + 1 >= MaxAddress)
        throw ENoFreeIPAddress(QStringLiteral("IP Address Range is empty - Network Address starts to high"));
    if (mask > 0xFFFFFFFCu)
        throw ENoFreeIPAddress(QStringLiteral("IP Address Range is empty - Network Mask is to restrictive"));
    return IPAddressToStr(network + 1) + " to " + IPAddressToStr(LastHostAddress(network, mask));
}

QString GetMaskBitsAdvice(int prefixLength) {
    return "Set the number of Network Mask bits to at least " + QString::number(prefixLength) + "\r\n" +
           "e.g. " + IPAddressToStr(MaskFromPrefixLength(prefixLength));
}

bool IPNetworkOverlapTest(std::uint32_t a, std::uint32_t maskA, std::uint32_t b, std::uint32_t maskB,
                          std::int64_t& order) {
    const std::int64_t startA = a;
    const std::int64_t startB = b;
    const std::int64_t endA = RangeEnd(a, maskA);
    const std::int64_t endB = RangeEnd(b, maskB);
    const std::int64_t sizeA = endA - startA + 1;
    const std::int64_t minusSizeB = startB - endB - 1;
    if (startA == startB) {
        order = endA == endB ? 0 : (endA < endB ? sizeA : minusSizeB);
        return true;
    }
    if (startA > startB) {
        if (endB < startA)
            return false;
        order = sizeA;
        return true;
    }
    if (endA < startB)
        return false;
    order = minusSizeB;
    return true;
}

bool IPNetworksOverlap(std::uint32_t a, std::uint32_t maskA, std::uint32_t b, std::uint32_t maskB) {
    std::int64_t order = 0;
    return IPNetworkOverlapTest(a, maskA, b, maskB, order);
}

bool SameSubnet(std::uint32_t address, std::uint32_t mask, std::uint32_t testAddress) {
    // The addresses need not be network addresses: under one contiguous mask, hosts of the same
    // subnet have ranges ending at the same broadcast address, so the ranges meet.
    return IPNetworksOverlap(address, mask, testAddress, mask);
}

bool SameSubnetText(const QString& address, const QString& mask, const QString& testAddress) {
    return SameSubnet(ParseIPAddress(address), ParseIPAddress(mask), ParseIPAddress(testAddress));
}

QString MACAddressToStr(const TMACAddress& mac) {
    QString text;
    for (int i = 5; i >= 0; --i) {
        if (i != 5)
            text += QLatin1Char(':');
        text += IntToHex(mac.Bytes[i], 2);
    }
    return text;
}

TMACAddress ParseMACAddress(const QString& text) {
    const QString t = Trim(text);
    TMACAddress mac;
    // Six pairs and five colons make 17 characters; checking this first keeps the indexing below
    // within the text.
    if (t.size() != 17)
        throw EMACAddressStr::Create();
    for (int k = 0; k < 6; ++k) {
        if (k < 5 && t[3 * k + 2] != QLatin1Char(':'))
            throw EMACAddressStr::Create();
        const int high = HexDigitValue(t[3 * k]);
        const int low = HexDigitValue(t[3 * k + 1]);
        if (high < 0 || low < 0)
            throw EMACAddressStr::Create();
        // The first pair goes to byte 5, matching MACAddressToStr: "00:1A:2B:3C:4D:5E" puts 0x5E
        // in byte 0.
        mac.Bytes[5 - k] = std::uint8_t(16 * high + low);
    }
    return mac;
}

void ClearMACAddress(TMACAddress& mac) {
    mac.Bytes.fill(0);
}

std::int64_t MACAddressToInt64(const TMACAddress& mac) {
    std::int64_t value = 0;
    // Byte 5 is taken first and ends up in bits 40 to 47, so the number is never negative and
    // sorts as the text reads.
    for (int i = 5; i >= 0; --i)
        value = (value << 8) | mac.Bytes[i];
    return value;
}

std::int64_t MACAddressDiff(const TMACAddress& a, const TMACAddress& b) {
    return MACAddressToInt64(a) - MACAddressToInt64(b);
}
