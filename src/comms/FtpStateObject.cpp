/*
 * Drives an FTP size query or upload as a table of states and signals, with the network work
 * handed to a client behind TFtpMachineClient. BuildStates fills the table, and the reading,
 * writing and closing states carry actions that call the client. The adapter turns Size and Put
 * into requests on FtpClient and, when blocking, runs them to their end; otherwise the request
 * stays pending until that client is stepped.
 */
#include "comms/FtpStateObject.h"

#include "comms/FtpClient.h"
#include "foundation/Exceptions.h"

void TFtpClientMachineAdapter::Size(bool blocking) {
    FClient.StartSize(FRemoteFile);
    if (blocking)
        FClient.Run();
}

void TFtpClientMachineAdapter::Put(bool blocking) {
    // The file is a member because a store that was only started still reads from it after Put
    // returns.
    FSource = std::make_unique<QFile>(FLocalFile);
    if (!FSource->open(QIODevice::ReadOnly))
        throw ETessoraGeneral(QStringLiteral("Cannot open \"%1\".").arg(FLocalFile));
    FClient.StartStore(FRemoteFile, FSource.get());
    if (blocking)
        FClient.Run();
}

void TFtpClientMachineAdapter::Abort(bool /*blocking*/) {
    FClient.Abort();
}

bool TFtpClientMachineAdapter::IsControlOpen() const {
    return FClient.IsConnected();
}

bool TFtpClientMachineAdapter::IsIdle() const {
    return !FClient.IsPending();
}

// Gives the pair an empty handler, so the signal is registered for the state and changes nothing.
void TFtpStateObject::AddNoAction(int state, int signal) {
    AddTransitionMethod(state, signal, [](TStateObjectBase&, QObject*, int, const QString&) {});
}

void TFtpStateObject::BuildStates() {
    ClearStates();
    AddState(fsInit, QStringLiteral("Init"), 0);
    AddState(fsOpening, QStringLiteral("Opening Communication"), 0);
    AddState(fsDown, QStringLiteral("Ftp connection down"), 0);
    AddState(fsReady, QStringLiteral("Ftp connection ready"), 0);
    // The actions read FClient and FSynchronous when they run, so both may be set after the table
    // is built; without a client they do nothing.
    AddState(fsReading, QStringLiteral("Reading file"), 0, [this](TStateObjectBase&, int) {
        if (FClient)
            FClient->Size(FSynchronous);
    });
    AddState(fsWriting, QStringLiteral("Writing file"), 0, [this](TStateObjectBase&, int) {
        if (FClient)
            FClient->Put(FSynchronous);
    });
    AddState(fsClosing, QStringLiteral("Closing Ftp connection"), 0, [this](TStateObjectBase&, int) {
        if (FClient)
            FClient->Abort(true);
    });
    AddState(fsFinished, QStringLiteral("Finished"), 0);
    AddState(fsAborted, QStringLiteral("Aborted"), 0);

    AddTransition(fsInit, fgStart, fsOpening);
    AddNoAction(fsOpening, fgStep);
    AddNoAction(fsOpening, fgClosed);
    AddTransitionMethod(fsOpening, fgAbort, [this](TStateObjectBase&, QObject*, int, const QString&) {
        try {
            if (FClient)
                FClient->Abort(FSynchronous);
        } catch (...) {
            // A failed abort still ends in fsAborted before the exception goes on.
            GotoState(fsAborted);
            throw;
        }
        GotoState(fsAborted);
    });
    AddTransition(fsReady, fgRead, fsReading);
    AddTransition(fsReady, fgWrite, fsWriting);
    for (const int signal : {fgClosed, fgAbort, fgNone})
        AddNoAction(fsReady, signal);
    // The idle check of a read changes nothing.
    AddNoAction(fsReading, fgStep);
    AddNoAction(fsReading, fgClosed);
    AddNoAction(fsReading, fgAbort);
    AddNoAction(fsWriting, fgStep);
    AddTransition(fsWriting, fgClosed, fsDown);
    AddNoAction(fsWriting, fgAbort);
    AddTransition(fsClosing, fgClosed, fsFinished);
    AddTransitionMethod(fsClosing, fgClosingStep, [this](TStateObjectBase&, QObject*, int, const QString&) {
        // Polls the close: the state stays fsClosing while the control connection is open, and
        // having no client counts as closed.
        if (!FClient || !FClient->IsControlOpen())
            GotoState(fsFinished);
    });
    SetBuilt();
}
