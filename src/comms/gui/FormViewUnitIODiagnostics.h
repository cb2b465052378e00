// The live I/O diagnostics of a connected module: the generic "Read Inputs" form and the D8 window with
// one block grid per tab.
#pragma once

#include "comms/gui/FrameViewUnitIODiagGrid.h"
#include "views/FormView.h"

#include <QList>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTimer;
class Td8TelnetConnection;
class TUnitBase;
class TUnitD8M;

// Buttons "&Reset", "&Done", "&Update" and "Continuous" on a panel at the bottom, the status bar, a scroll
// box for the content and the continuous-update timer. The updating flag is the busy flag.
class TForm_ViewUnitIODiagnostics : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUnitIODiagnostics)
public:
    static constexpr int ContinuousIntervalMs = 5000;

    TForm_ViewUnitIODiagnostics();

    // ---- virtual operations added, in slot order ----
    virtual bool ReadIO() { return true; }
    virtual void ShowResults() {}
    virtual void ResetResults() {}
    virtual void ClearStatus();
    virtual void ShowReadingStatus();
    virtual void ShowWritingStatus();
    virtual void SetupLayout();

    // "&Update": a full read when not busy.
    void Update();
    // One tick of the continuous update.
    void ContinuousTick();
    void SetContinuousInterval(int milliseconds);
    QString StatusText() const;
    void SetStatusText(const QString& text);

    QFrame* Panel_Buttons = nullptr;
    QPushButton* BitBtn_Reset = nullptr;
    QPushButton* BitBtn_Done = nullptr;
    QPushButton* BitBtn_Update = nullptr;
    QCheckBox* CheckBox_Continuous = nullptr;
    QStatusBar* Inputs_Status = nullptr;
    QScrollArea* ScrollBox_Content = nullptr;
    QTimer* Timer_ContinuosUpdateTimer = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();

    QLabel* FStatusPanel = nullptr;
};

// "IO Diagnostics": "General IO" and one tab per expansion module of the unit. Reads and writes go over
// the connection its opener logged in; writes asked for during a full read are sent between its blocks.
class TForm_ViewUnitZ8UZDiagnostics : public TForm_ViewUnitIODiagnostics {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUnitZ8UZDiagnostics)
public:
    static constexpr int DesignWidth = 860;
    static constexpr int DesignHeight = 560;

    TForm_ViewUnitZ8UZDiagnostics();
    ~TForm_ViewUnitZ8UZDiagnostics() override;

    bool ReadIO() override;
    void ShowResults() override;
    void ResetResults() override;
    void LoadFromObject() override;

    // Borrowed; the opener disconnects it.
    void SetConnection(Td8TelnetConnection* connection) { FConnection = connection; }
    Td8TelnetConnection* Connection() const { return FConnection; }

    void RequestWrite(TFrame_ViewUnitIODiagGrid* frame);
    void WriteValue(TFrame_ViewUnitIODiagGrid* frame, int block, int index, bool reread, double value);
    void RefreshBlock(TFrame_ViewUnitIODiagGrid* frame, int block);

    TUnitD8M* Unit() const { return FUnit; }
    const QList<TFrame_ViewUnitIODiagGrid*>& Frames() const { return FFrames; }
    TFrame_ViewUnitIODiagGrid* CurrentFrame() const { return FCurrentFrame; }
    bool IsReading() const { return FReading; }
    qsizetype PendingWriteCount() const { return FPendingWrites.size(); }

    QLabel* Label_UpdateReminder = nullptr;
    QTabWidget* PageControl_DiagWindows = nullptr;
    QWidget* TabSheet1 = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    bool event(QEvent* event) override;

private:
    struct TPendingWrite {
        TFrame_ViewUnitIODiagGrid* Frame = nullptr;
        TIODiagWrite Write;
    };

    enum class TBlockRead { NothingAsked, Answered, Unanswered };

    void BuildTabs();
    void AddTab(QWidget* sheet, const QString& caption, TVTQDeviceDescription* description);
    void TabChanged(int index);
    void SendPendingWrites();
    // The block's values read again; failed reads mark every value failed.
    TBlockRead ReadBlock(TFrame_ViewUnitIODiagGrid* frame, int block);
    // True when the connection has closed; then as ModuleLost.
    bool ConnectionLost();
    // Unticks Continuous and, once the running handler has ended, tells the cause in the status and offers
    // to reconnect (once at a time); true.
    bool ModuleLost(const QString& cause);
    void OfferReconnect(const QString& cause);
    bool HandleGridMessage(int msg, std::intptr_t wParam, std::intptr_t lParam);

    TUnitD8M* FUnit = nullptr;
    QList<TPendingWrite> FPendingWrites;
    QList<TFrame_ViewUnitIODiagGrid*> FFrames;
    TFrame_ViewUnitIODiagGrid* FCurrentFrame = nullptr;
    Td8TelnetConnection* FConnection = nullptr;
    bool FReading = false;
    bool FActivated = false;
    bool FReconnectOffered = false;
    bool FInReadIO = false;
};

// What a D8 unit's diagnostics operation runs: "Connect to Unit" with a connection made for it, on OK the
// window with that connection, then the connection disconnected (also when the window fails).
void ShowUnitIODiagnostics(TUnitBase& unit, QObject* owner);
