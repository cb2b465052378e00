// The FTP half of a developer configuration transfer, as a state machine: TFtpStateObject over the seam
// TFtpMachineClient, which TFtpClientMachineAdapter implements with our FtpClient (tests put their own).
#pragma once

#include "comms/StateObjectBase.h"

#include <QFile>
#include <QString>

#include <memory>

class FtpClient;

// What the FTP machine needs of a client: size, put and abort, blocking or only started.
class TFtpMachineClient {
public:
    virtual ~TFtpMachineClient() = default;
    virtual void Size(bool blocking) = 0;
    virtual void Put(bool blocking) = 0;
    virtual void Abort(bool blocking) = 0;
    virtual bool IsControlOpen() const = 0;
    virtual bool IsIdle() const = 0;
};

// Our FtpClient with the remote and local file names of the transfer.
class TFtpClientMachineAdapter : public TFtpMachineClient {
public:
    explicit TFtpClientMachineAdapter(FtpClient& client) : FClient(client) {}
    void SetRemoteFile(const QString& name) { FRemoteFile = name; }
    void SetLocalFile(const QString& name) { FLocalFile = name; }
    void Size(bool blocking) override;
    // Raises when the local file cannot be read.
    void Put(bool blocking) override;
    void Abort(bool blocking) override;
    bool IsControlOpen() const override;
    bool IsIdle() const override;

private:
    FtpClient& FClient;
    QString FRemoteFile;
    QString FLocalFile;
    std::unique_ptr<QFile> FSource;
};

// Reads the size of the module's file or sends the local file, signal by signal, in the GUI thread.
class TFtpStateObject : public TStateObjectBase {
public:
    enum TFtpState {
        fsInit = 0,
        fsOpening = 2,
        fsDown = 4,
        fsReady = 5,
        fsReading = 6,
        fsWriting = 7,
        fsClosing = 8,
        fsFinished = 9,
        fsAborted = 10,
    };
    enum TFtpSignal {
        fgStart = 0,
        fgClosingStep = 1,
        fgStep = 2,
        fgRead = 3,
        fgWrite = 4,
        fgClosed = 6,
        fgAbort = 7,
        fgNone = 8,
    };
    using TStateObjectBase::TStateObjectBase;
    void BuildStates() override;

    void SetClient(TFtpMachineClient* client) { FClient = client; }
    TFtpMachineClient* Client() const { return FClient; }
    void SetSynchronous(bool synchronous) { FSynchronous = synchronous; }
    bool Synchronous() const { return FSynchronous; }

private:
    void AddNoAction(int state, int signal);

    TFtpMachineClient* FClient = nullptr;
    bool FSynchronous = false;
};
