// IPv4 address, mask and MAC address helpers.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

// IPv4 addresses and masks are 32-bit values in host order: the first octet of the dotted text is the
// most significant byte. Differences and sums are 64-bit signed so that nothing wraps.

// One flag per octet, index 0 = least significant byte (last octet of the text); 1 valid, 0 in error.
using TIPOctetFlags = std::array<std::uint8_t, 4>;

QString IPAddressToStr(std::uint32_t address);
// Parses dotted decimal into value (bytes not reached keep the caller's value). Returns 0 when valid,
// else the 1-based position of the fault (length + 1 or + 2 for faults at the end).
int TryParseIPAddress(const QString& text, std::uint32_t& value);
// Raises EIPAddressStr on a malformed text.
std::uint32_t ParseIPAddress(const QString& text);

std::int64_t IPAddressToInt64(std::uint32_t address);
std::uint32_t Int64ToIPAddress(std::int64_t value);
std::int64_t IPAddressDiff(std::uint32_t a, std::uint32_t b);
std::uint32_t IPAddressAnd(std::uint32_t a, std::uint32_t b);
std::uint32_t IPAddressOr(std::uint32_t a, std::uint32_t b);

// 32 for 0.
int CountTrailingZeroBits(std::uint32_t value);
// 32 minus the trailing zero bits, at least 1.
int NetworkBitCount(std::uint32_t mask);
// The length is clamped to 1..31.
std::uint32_t MaskFromPrefixLength(int prefixLength);
// Leading one bits; negated when the mask is not contiguous.
int PrefixLengthFromMask(std::uint32_t mask);
std::uint32_t NetworkAddressFromPrefix(std::uint32_t address, int prefixLength);
// The highest usable host, one below the broadcast address.
std::uint32_t LastHostAddress(std::uint32_t network, std::uint32_t mask);
bool IsHostInNetwork(std::uint32_t address, std::uint32_t network, std::uint32_t mask);
void FillOctetsMax(TIPOctetFlags& octets);

// entryKind is that of the address entry frame (0 host address, 1 subnet mask).
bool CheckIPOctet(int value, int octetIndex, int entryKind, QString& message);
// Checks a host address, first replacing byte octetIndex (0 = least significant) by octetValue when
// octetIndex is 0..3. Clears the flags of the host octets that are in error.
bool ValidateHostAddress(std::uint32_t address, std::uint32_t mask, int entryKind, TIPOctetFlags& octetFlags,
                         QString& message, int octetIndex = -1, int octetValue = 0);

// The increment-th network of the given size after the base; raises Exception on bad arguments.
std::uint32_t IPNetwork(int prefixLength, std::uint32_t baseAddress, int increment);
// "first to last" usable host; raises ENoFreeIPAddress when there is none.
QString NetworkRangeText(std::uint32_t network, std::uint32_t mask);
QString GetMaskBitsAdvice(int prefixLength);

// Ranges [a, a or not maskA] and [b, b or not maskB]. On overlap, order is positive when range A is the
// later or smaller one, negative when range B is, 0 when both are the same.
bool IPNetworkOverlapTest(std::uint32_t a, std::uint32_t maskA, std::uint32_t b, std::uint32_t maskB,
                          std::int64_t& order);
bool IPNetworksOverlap(std::uint32_t a, std::uint32_t maskA, std::uint32_t b, std::uint32_t maskB);
bool SameSubnet(std::uint32_t address, std::uint32_t mask, std::uint32_t testAddress);
// Raises EIPAddressStr when a text is malformed.
bool SameSubnetText(const QString& address, const QString& mask, const QString& testAddress);

// A MAC address as a 48-bit number, least significant byte first; the text shows byte 5 first.
struct TMACAddress {
    std::array<std::uint8_t, 6> Bytes{};
    bool operator==(const TMACAddress&) const = default;
};

QString MACAddressToStr(const TMACAddress& mac);
// Six hex pairs joined by ":"; raises EMACAddressStr otherwise.
TMACAddress ParseMACAddress(const QString& text);
void ClearMACAddress(TMACAddress& mac);
std::int64_t MACAddressToInt64(const TMACAddress& mac);
std::int64_t MACAddressDiff(const TMACAddress& a, const TMACAddress& b);
