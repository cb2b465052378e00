// A pseudo-terminal pair standing in for a serial line, and the line settings a port applied to it.
#pragma once

#include <QString>

#include <cstdint>

// A pseudo-terminal: the program opens the slave by its path, a test or a simulated module talks on the
// master side. A keeper descriptor holds the slave open between the program's openings, so its settings
// stay and can be read back. The slave is left in the mode openpty gives it.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // Non-blocking.
    int MasterFd() const { return FMaster; }
    int KeeperFd() const { return FKeeper; }
    QString SlavePath() const { return FSlavePath; }

private:
    int FMaster = -1;
    int FKeeper = -1;
    QString FSlavePath;
};

// The termios of a terminal with the rate in bits per second, also for rates without a B constant.
struct TLineSettings {
    int BaudRate = 0;
    unsigned IFlag = 0;
    unsigned OFlag = 0;
    unsigned CFlag = 0;
    unsigned LFlag = 0;
    unsigned char VMin = 0;
    unsigned char VTime = 0;

    // Start bit, data bits, parity and stop bits of one character.
    int BitsPerCharacter() const;
};
TLineSettings ReadLineSettings(int fd);
