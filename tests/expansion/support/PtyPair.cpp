/*
 * Opens the pair, makes the master non-blocking so that reading an empty line returns at once, and
 * closes both descriptors at the end.
 */
#include "PtyPair.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

PtyPair::PtyPair() {
    std::array<char, 128> name{};
    if (::openpty(&FMaster, &FKeeper, name.data(), nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    FSlavePath = QString::fromLocal8Bit(name.data());
}

PtyPair::~PtyPair() {
    ::close(FKeeper);
    ::close(FMaster);
}
