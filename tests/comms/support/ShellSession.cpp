#include "ShellSession.h"

#include <QDeadlineTimer>
#include <QHostAddress>

using namespace DeviceConversation;

bool ShellSession::Connect(std::uint16_t port) {
    return FClient.ConnectAndWait(QHostAddress(QHostAddress::LocalHost).toString(), port, FTimeoutMs);
}

bool ShellSession::WaitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(FTimeoutMs);
    while (!done()) {
        const bool open = FClient.IsConnected();
        if (deadline.hasExpired())
            return false;
        // After a close, what the socket still holds is taken once more.
        const QString text = FClient.Receive(open ? int(std::min<qint64>(deadline.remainingTime(), 100)) : 0);
        FAllText += text;
        FBuffer.AddText(text);
        if (!open)
            return done();
    }
    return true;
}

TLoginAnswer ShellSession::Login(const QString& userName, const QString& password) {
    if (!WaitUntil([this] { return FBuffer.IndexOfLoginPrompt() >= 0; }))
        return TLoginAnswer::Pending;
    FClient.Send(CommandLine(userName));
    if (!WaitUntil([this] { return FBuffer.IndexOfPasswordPrompt() >= 0; }))
        return TLoginAnswer::Pending;
    FBuffer.Clear();
    FClient.Send(CommandLine(password));
    TLoginAnswer answer = TLoginAnswer::Pending;
    WaitUntil([&] { return (answer = ReadLoginAnswer(FBuffer.Text())) != TLoginAnswer::Pending; });
    return answer;
}

std::optional<QString> ShellSession::Command(const QString& command) {
    FBuffer.Clear();
    FClient.Send(CommandLine(command));
    if (!WaitUntil([this] { return FBuffer.IndexOfShellPrompt() >= 0; }))
        return std::nullopt;
    return FBuffer.GetAnswer();
}

bool ShellSession::Reset(const QString& command) {
    FBuffer.Clear();
    const QString sent = ResetCommandOrDefault(command);
    FClient.Send(CommandLine(sent));
    if (WaitUntil([this] { return IsResetUnderWay(FBuffer); }))
        return true;
    return !FClient.IsConnected() && IsResetSentOnClose(FBuffer, sent);
}

bool ShellSession::WaitFor(const QString& text) {
    return WaitUntil([&] { return FBuffer.Text().contains(text, Qt::CaseInsensitive); });
}
