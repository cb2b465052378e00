// The comms library's program-wide objects, held for the lifetime of one scope object.
#pragma once

#include "EthernetCommsObject.h"
#include "PCNetworkTools.h"

#include <memory>

// Makes CommsLock, then the program's PC network monitor (PCNetworkMonitor) over the backend; it reads
// nothing until asked and listens for change notices. The destructor frees them in reverse.
class TCommsRegistrations {
public:
    explicit TCommsRegistrations(std::unique_ptr<IPcNetBackend> pcNetBackend);
    TCommsRegistrations(const TCommsRegistrations&) = delete;
    TCommsRegistrations& operator=(const TCommsRegistrations&) = delete;

private:
    TCommsLockScope FCommsLock;
    TPCNetworkMonitorScope FPCNetworkMonitor;
};
