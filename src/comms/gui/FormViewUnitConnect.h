// "Connect to Unit": logs a blocking telnet connection in to a unit's module for the live windows.
#pragma once

#include "comms/EthernetCommsObject.h"
#include "views/FormView.h"

#include <cstdint>

class QPushButton;
class TFrame_ViewUnitConnection;
class TUnitBase;
class TUnits;

// Embeds the connection frame, logs the connection in with the frame's login and remembers in the unit's
// connection history what worked. Closes with OK only when the connection is open and logged in; Abort
// when the method cannot be used, the route change is refused or the attempt failed; Cancel also while
// Connect waits. A failed log-in names its cause in the box and keeps the dialog open.
class TForm_ViewUnitConnect : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUnitConnect)
public:
    static constexpr int DesignWidth = 530;
    static constexpr int DesignHeight = 276;
    // The methods a caller may allow: Ethernet, USB externally powered and Ethernet over the radio.
    static constexpr std::uint8_t MethodLimit = 19;

    TForm_ViewUnitConnect();

    // Limited to MethodLimit.
    void SetMethods(std::uint8_t bits);
    // The candidate gateways.
    void SetUnits(TUnits* units);
    // The caller's connection, which it keeps; without one the first Connect makes one the dialog owns.
    void SetConnection(Td8TelnetConnection* connection) { FConnection = connection; }
    Td8TelnetConnection* Connection() const { return FConnection; }
    TUnitBase* Unit() const { return FUnit; }

    // Runs the dialog for the unit over the caller's connection, with the unit's gateways and, for a radio
    // unit that is no gateway, every method of MethodLimit; its modal result.
    static int RunForUnit(QObject* owner, TUnitBase* unit, Td8TelnetConnection* connection);

    void LoadFromObject() override;
    virtual void InitFromHistory();
    void UpdateOkButton();
    void EnableInputs(bool on);
    void BitBtn_OKClick();
    void FrameConnectionbtnUsbRefreshClick();
    bool IsConnecting() const { return FConnecting; }

    TFrame_ViewUnitConnection* FrameConnection = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

    // The texts of the open results; "Connection OK" for 0.
    static QString ResultText(int result);

    // A live window's lost module: "The connection to the module was lost." or "The module stopped
    // answering.", asked with "Reconnect?"; Yes closes the connection and runs the dialog over it again.
    // True when the connection is open again; "Failed to Connect" when the dialog ended with OK without
    // one.
    static bool OfferReconnect(QObject* owner, TUnitBase* unit, Td8TelnetConnection* connection,
                               const QString& cause);
    static const QString ConnectionLostText;
    static const QString ModuleSilentText;

    // While Connect runs, a result other than OK cancels its wait and closes the dialog with Cancel.
    void done(int result) override;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    void BuildControls();
    // Steps 2 to 6 of Connect: the dialog's result, or mrNone to stay open.
    int ConnectToUnit();
    void RememberSuccess(std::uint8_t method, const QString& target);

    TUnitBase* FUnit = nullptr;
    Td8TelnetConnection* FConnection = nullptr;
    TConnectionPtr<Td8TelnetConnection> FOwnConnection;
    bool FConnecting = false;
    bool FCancelRequested = false;
};
