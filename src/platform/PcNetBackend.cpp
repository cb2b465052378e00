#include "PcNetBackend.h"

std::uint32_t NetworkWordFromBytes(const void* octets) {
    const auto* bytes = static_cast<const std::uint8_t*>(octets);
    return NetworkWord(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void NetworkWordToBytes(std::uint32_t word, void* octets) {
    auto* bytes = static_cast<std::uint8_t*>(octets);
    for (int i = 0; i < 4; ++i)
        bytes[i] = std::uint8_t(word >> (8 * i));
}
