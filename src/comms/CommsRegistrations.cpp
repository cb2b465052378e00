/*
 * Builds the communications registrations around a network monitor that takes ownership of the
 * supplied backend.
 */
#include "CommsRegistrations.h"

TCommsRegistrations::TCommsRegistrations(std::unique_ptr<IPcNetBackend> pcNetBackend)
    : FPCNetworkMonitor(std::move(pcNetBackend)) {}
