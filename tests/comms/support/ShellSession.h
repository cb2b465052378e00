// Drives a module's shell with our telnet client, blocking, by the conversation's rules.
#pragma once

#include "comms/DeviceConversation.h"
#include "comms/TelnetClient.h"
#include "comms/TelnetResponseObject.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// Every wait ends at the time-out or when the connection closes.
class ShellSession {
public:
    explicit ShellSession(int timeoutMs = 20000) : FTimeoutMs(timeoutMs) {}

    bool Connect(std::uint16_t port);
    DeviceConversation::TLoginAnswer Login(const QString& userName, const QString& password);
    // The command's answer; none when the prompt did not come.
    std::optional<QString> Command(const QString& command);
    // True when the reset is under way or counts as sent.
    bool Reset(const QString& command);
    // Receives until the buffer contains the text, letter case ignored.
    bool WaitFor(const QString& text);

    TelnetClient& Client() { return FClient; }
    TTelnetResponseObject& Buffer() { return FBuffer; }
    // Everything received since connecting.
    const QString& AllText() const { return FAllText; }

private:
    // Receives into the buffer until done answers true (true) or the time is up or the connection is gone.
    bool WaitUntil(const std::function<bool()>& done);

    int FTimeoutMs;
    TelnetClient FClient;
    TTelnetResponseObject FBuffer;
    QString FAllText;
};
