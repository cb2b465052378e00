// "Terminal Communications": a raw telnet console on a unit's module.
#pragma once

#include "comms/EthernetCommsObject.h"
#include "project/UnitViewInterfaces.h"
#include "views/FormView.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TUnitBase;

// Connects through "Connect to Unit" with a connection of its own, shows the module's identity, prints
// what the module sends and sends typed lines and keys. LoadFromObject connects and leaves the dialog's
// result as the window's modal result; the window is shown only when that is OK. Text received while the
// dialog runs or the identity is shown (login traffic) stays out of the console. A line or key typed once
// the connection is lost is kept; the console says so and a reconnection is offered.
class TForm_ViewUnitTerminal : public TForm_View, public IUnitTerminalWindow {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUnitTerminal)
public:
    static constexpr int DesignWidth = 760;
    static constexpr int DesignHeight = 440;
    static constexpr int MaxLines = 100;
    static constexpr int RowHeight = 16;

    TForm_ViewUnitTerminal();
    // Disconnects.
    ~TForm_ViewUnitTerminal() override;

    void LoadFromObject() override;
    // Runs the connect dialog; its modal result.
    int Connect();
    void ShowUnitInfo(const TDeviceInfoRec& info);
    void AppendReceived(QObject* sender, const QString& text);
    // The console's text handling: the list is cut to MaxLines first, then the text is added to its last
    // line. Ignored while Suppress is set.
    void AppendText(QListWidget& lines, const QString& text);

    // ---- the window faces ----
    int ModalResult() const override { return TForm_View::ModalResult(); }
    int ShowModal() override { return TForm_View::ShowModal(); }
    void PrepareTerminal() override { LoadFromObject(); }

    Td8TelnetConnection* Connection() const { return FConnection.get(); }
    TUnitBase* Unit() const { return FUnit; }
    bool Suppress() const { return FSuppress; }

    QGroupBox* gbTerminal = nullptr;
    QLabel* Label_Command = nullptr;
    QListWidget* lbTermWindow = nullptr;
    QLineEdit* Edit_TermCommandLine = nullptr;
    QGroupBox* gbCommunications = nullptr;
    QGroupBox* gbUnitInfo = nullptr;
    QLineEdit* leModelName = nullptr;
    QLineEdit* leDeviceName = nullptr;
    QLineEdit* leLocation = nullptr;
    QLineEdit* leDescription = nullptr;
    QLineEdit* leowner = nullptr;
    QLineEdit* leContact = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildTerminal();
    void BuildUnitInfo();
    void MakeOwnConnection();
    // Enter sends the line and empties the edit.
    bool CommandLineKey(QEvent* event);
    // A key in the list goes to the module as one character.
    bool ListKey(QEvent* event);
    // True while the connection is open; a closed one is told in the console and a reconnection offered
    // (the answer then).
    bool ConnectionOpen();

    TUnitBase* FUnit = nullptr;
    TConnectionPtr<Td8TelnetConnection> FConnection;
    bool FSuppress = false;
    bool FReconnecting = false;
};
