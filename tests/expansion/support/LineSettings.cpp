/*
 * Reads a terminal's settings with the termios2 ioctl and works out from them how many bits one
 * character takes on the line.
 */
#include "PtyPair.h"

// termios2 carries the rate itself; it cannot share a unit with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <stdexcept>

namespace {

int RateOfCode(unsigned code) {
    switch (code) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

} // namespace

int TLineSettings::BitsPerCharacter() const {
    // The shift relies on CSIZE lying in bits 4 and 5: CS8 is 0x30, so 5 + 3 = 8 data bits, and
    // without parity and with one stop bit a character takes 10.
    const int dataBits = 5 + int((CFlag & CSIZE) >> 4);
    return 1 + dataBits + ((CFlag & PARENB) ? 1 : 0) + ((CFlag & CSTOPB) ? 2 : 1);
}

TLineSettings ReadLineSettings(int fd) {
    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        throw std::runtime_error("TCGETS2 failed");
    TLineSettings settings;
    const unsigned code = tio.c_cflag & CBAUD;
    // BOTHER means c_ospeed holds the rate as a number. Codes not listed in RateOfCode give 0.
    settings.BaudRate = code == BOTHER ? int(tio.c_ospeed) : RateOfCode(code);
    settings.IFlag = tio.c_iflag;
    settings.OFlag = tio.c_oflag;
    settings.CFlag = tio.c_cflag;
    settings.LFlag = tio.c_lflag;
    settings.VMin = tio.c_cc[VMIN];
    settings.VTime = tio.c_cc[VTIME];
    return settings;
}
