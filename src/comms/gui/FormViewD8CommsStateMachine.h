// The developer "Terminal" window: steps the D8 communications machine and tries telnet and FTP by hand.
#pragma once

#include "comms/D8CommsStateMachine.h"
#include "project/LoginList.h"
#include "views/FormBase.h"

#include <QString>

#include <cstdint>
#include <memory>

class FtpClient;
class TUnitBase;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTimer;
class TCommsThread;
class TelnetClient;

// Non-modal. Every change of the machine arms a 10 ms timer that posts the step message to the window,
// which refreshes the display and steps the machine again.
class TForm_ViewD8CommsStateMachine : public TForm_Base {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewD8CommsStateMachine)
public:
    explicit TForm_ViewD8CommsStateMachine(QObject* owner);
    ~TForm_ViewD8CommsStateMachine() override;
    // The server edit takes the unit's Ethernet address.
    void SetUnit(TUnitBase* unit);

    void BitBtn_StartClick();
    void BitBtn_SendTransitionSignal(QPushButton* button);
    void BitBtn_ResetClick();
    void btnConnectClick();
    void btnDisconnectClick();
    void edtSendCommandKeyPress();
    void Button_FtpConnectClick();
    void Button_FtpDisconnectClick();
    void BitBtn_FtpGetClick();
    void BitBtn_FtpThreadGetClick();
    void BitBtn_ThreadedTelnetConnectClick();
    void RefreshDisplay();
    // Appends text to the last line; each CR starts a new line and an LF right after a CR is skipped.
    static void AppendToConsole(QPlainTextEdit* edit, const QString& text);
    void ConfigureAndConnect();

    TD8CommsStateMachine& Machine() { return *FMachine; }
    bool IsStepping() const;
    bool FtpBlocking() const;
    TCommsThread* FtpThread() const { return FFtpThread.get(); }
    TCommsThread* TelnetThread() const { return FTelnetThread.get(); }
    // From the developer INI when the window is made.
    std::uint16_t FtpPort = 21;

    QLineEdit* edtServer;
    QSpinBox* spnedtPort;
    QPushButton* btnConnect;
    QPushButton* btnDisconnect;
    QLineEdit* edtSendCommand;
    QPlainTextEdit* Memo1;
    QPushButton* BitBtn_Start;
    QPushButton* BitBtn_Cancel;
    QPushButton* BitBtn_NextStep;
    QPushButton* BitBtn_Retry;
    QPushButton* BitBtn_Reset;
    QLabel* Label_State;
    QLabel* Label_TelnetState;
    QLabel* Label_DeviceInfo;
    QLabel* Label_CmdResult;
    QLabel* Label_Time;
    QGroupBox* RadioGroup_FTPType;
    QRadioButton* RadioButton_Blocking;
    QRadioButton* RadioButton_EventDriven;
    QPushButton* Button_FtpConnect;
    QPushButton* Button_FtpDisconnect;
    QPushButton* BitBtn_FtpGet;
    QPushButton* BitBtn_FtpPut;
    QLineEdit* Edit_LocalFile;
    QLineEdit* Edit_RemoteFile;
    QPushButton* BitBtn_FtpThreadGet;
    QPushButton* BitBtn_ThreadedTelnetConnect;
    QLabel* Label_ThreadTelnetLoginStatus;
    QProgressBar* ProgressBar1;
    QStatusBar* sbrStatus;
    // Why the machine cannot step on, wrapped to the window's width; hidden while there is nothing to say.
    QLabel* Label_StepHint;
    QTimer* Timer_DelayNextPost;
    QTimer* Timer_Time;

protected:
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void BuildControls();
    void WireMachine();
    void DataAvailable(TelnetClient& client);
    void RunFtp();
    void FtpThreadReport(TCommsThread* thread);
    void FtpThreadEnded();
    void TelnetThreadEnded();
    TLoginParams ThreadParams() const;

    std::unique_ptr<TelnetClient> IdTelnet;
    std::unique_ptr<TelnetClient> TnCnx1;
    std::unique_ptr<TTelnetClientConnection> FTerminalConnection;
    std::unique_ptr<FtpClient> FtpClient1;
    std::unique_ptr<TD8CommsStateMachine> FMachine;
    std::unique_ptr<TCommsThread> FFtpThread;
    std::unique_ptr<TCommsThread> FTelnetThread;
    TLoginParams FLoginParams;
    std::unique_ptr<TLoginList> FLogins;
};
