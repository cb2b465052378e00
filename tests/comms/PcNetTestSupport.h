// Rows for the PC network tests in dotted text, and waiting for change notices.
#pragma once

#include "comms/IpHlpApiU.h"
#include "foundation/IPAddressUtils.h"
#include "platform/PcNetBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

// Host order.
inline std::uint32_t Ip(const char* dotted) {
    return ParseIPAddress(QString::fromLatin1(dotted));
}

// Network order, as the backend holds it.
inline std::uint32_t NetIp(const char* dotted) {
    return SwapIPv4(Ip(dotted));
}

// A route row in host order.
inline TMibIpForwardRow HostRoute(const char* destination, const char* mask, const char* nextHop,
                                  std::uint32_t interfaceIndex, std::uint32_t metric,
                                  std::uint32_t type = 4) {
    TMibIpForwardRow row;
    row.Dest = Ip(destination);
    row.Mask = Ip(mask);
    row.NextHop = Ip(nextHop);
    row.IfIndex = interfaceIndex;
    row.Type = type;
    row.Proto = 3;
    row.Metric1 = metric;
    row.Metric2 = row.Metric3 = row.Metric4 = row.Metric5 = 0xFFFFFFFFu;
    return row;
}

// The same row in network order.
inline TMibIpForwardRow NetRoute(const char* destination, const char* mask, const char* nextHop,
                                 std::uint32_t interfaceIndex, std::uint32_t metric, std::uint32_t type = 4) {
    TMibIpForwardRow row = HostRoute(destination, mask, nextHop, interfaceIndex, metric, type);
    SwapRouteRowAddresses(row);
    return row;
}

inline TMibIpAddrRow NetAddress(const char* address, const char* mask, std::uint32_t interfaceIndex) {
    TMibIpAddrRow row;
    row.Addr = NetIp(address);
    row.Mask = NetIp(mask);
    row.BCastAddr = (row.Addr & row.Mask) | ~row.Mask;
    row.Index = interfaceIndex;
    return row;
}

// Processes events until the condition holds or the time is up; whether it holds.
inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 1000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Processes what waits for a while.
inline void ProcessEventsFor(int milliseconds) {
    WaitUntil([] { return false; }, milliseconds);
}
