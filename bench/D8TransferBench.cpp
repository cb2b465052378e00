// Times the configuration query and the file transfers against the simulated module.
#include "comms/DeviceConversation.h"
#include "comms/FtpClient.h"
#include "comms/support/ShellSession.h"
#include "comms/support/SimulatedD8Module.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace DeviceConversation;

namespace {

// Runs the operation the caller has just started on the client. It counts as done only when Run
// succeeds and the reply code is the expected one, so each Start call is paired with one Request.
bool Request(FtpClient& client, int expectedCode) {
    return client.Run() && client.ReplyCode() == expectedCode;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SimulatedD8Module module;
    if (!module.Start())
        return 1;

    QElapsedTimer timer;
    timer.start();
    ShellSession session;
    if (!session.Connect(module.TelnetPort()) || session.Login("vade", "vade") != TLoginAnswer::LoggedIn)
        return 1;
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i) {
        for (const TDeviceItem* item : WorkerItems())
            session.Command(ConfigReadCommand(item->Path));
    }
    // The timer has run since before the connect and the login, so a twentieth of their time is in
    // this average. With whole milliseconds divided by 20, the figure moves in steps of 0.05 ms.
    std::printf("query of %lld items: %.2f ms\n", qlonglong(WorkerItems().size()),
                double(timer.elapsed()) / rounds);

    module.SetFile(ConfigFileName, QByteArray(4 * 1024 * 1024, 'x'));
    FtpClient client;
    client.StartConnect(LocalHost, module.FtpPort());
    // FTP reply codes: 220 greets a new connection, 230 confirms the login and 226 reports a
    // finished transfer.
    if (!Request(client, 220))
        return 1;
    client.StartLogin("vade", "vade");
    if (!Request(client, 230))
        return 1;
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // Started anew here so that connecting and logging in stay out of the transfer time.
    timer.restart();
    client.StartRetrieve(ConfigFileName, &stream);
    if (!Request(client, 226))
        return 1;
    std::printf("RETR 4 MiB: %lld ms\n", qlonglong(timer.elapsed()));
    timer.restart();
    // The buffer the retrieve filled is the source of the store.
    client.StartStore(ConfigFileName, &stream);
    if (!Request(client, 226))
        return 1;
    std::printf("STOR 4 MiB: %lld ms\n", qlonglong(timer.elapsed()));
    return 0;
}
