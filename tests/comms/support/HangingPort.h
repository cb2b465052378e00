// A port on 127.0.0.1 whose connects neither open nor fail.
#pragma once

#include <cstdint>

// A port on 127.0.0.1 whose connects hang: its listener takes no connection, and its accept queue is
// full with one that the filler made, so the kernel drops every further SYN.
class THangingPort {
public:
    THangingPort();
    ~THangingPort();
    THangingPort(const THangingPort&) = delete;
    THangingPort& operator=(const THangingPort&) = delete;

    // 0 when the port could not be made.
    std::uint16_t Port() const { return FPort; }

private:
    int FListener = -1;
    int FFiller = -1;
    std::uint16_t FPort = 0;
};
