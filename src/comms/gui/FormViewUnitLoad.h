// "Load Unit" and "Program Unit": a unit's configuration read from or written into a module or a file.
#pragma once

#include "comms/CommsThreadD8.h"
#include "project/LoginList.h"
#include "views/FormView.h"

#include <QString>

#include <cstdint>
#include <memory>

class QBuffer;
class QLabel;
class QProgressBar;
class QPushButton;
class TConnectionHistory;
class TFrame_ViewUnitConnection;
class TProgrammingController;
class TUnit;
class TUnitBase;
class TUnits;
class TXMLRefProgForm;

// The modal transfer dialog. It embeds the connection frame; a module transfer runs in a D8 comms thread
// whose steps the dialog owns and whose progress it shows, a file transfer runs at once. The outcome goes
// into the connection history of the unit (or, loading over an existing unit, of that unit). The dialog
// cannot close while its OK handler or a module transfer runs: Cancel stops the transfer first.
class TForm_ViewUnitLoad : public TForm_View {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUnitLoad)
public:
    static constexpr int DesignWidth = 530;
    static constexpr int ButtonTop = 346;
    // Radio units outside gateway mode keep every method; the others get these.
    static constexpr std::uint8_t RestrictedMethods = 11;

    TForm_ViewUnitLoad();
    // Stops and frees a running transfer.
    ~TForm_ViewUnitLoad() override;

    // The unit a load replaces; set before LoadFromObject. None when a unit is made from a module.
    void SetSourceUnit(TUnitBase* unit) { FSourceUnit = unit; }
    TUnitBase* SourceUnit() const { return FSourceUnit; }
    TUnit* Unit() const { return FUnit; }
    bool ProgramMode() const { return FProgramMode; }
    std::uint8_t ConnectionMethod() const { return FMethod; }
    TXMLRefProgForm* ProgForm() const { return FProgForm; }
    TProgrammingController* Controller() const { return FController.get(); }
    TCommsThreadD8* CommsThread() const { return FThread.get(); }
    bool TransferRunning() const { return FTransferRunning; }
    const TLoginParams& LoginParams() const { return FLoginParams; }

    void BuildFromDefinition() override;
    void LoadFromObject() override;

    // ---- virtual operations, in slot order; a module transfer only starts in them and is remembered in
    // the history once it has finished ----
    virtual bool TransferEthernet();
    virtual bool TransferUsbExternal();
    virtual bool TransferUsbBoot();
    virtual bool TransferConfigFile();
    virtual bool TransferRadio();
    virtual void SaveHistory();
    virtual void InitFromHistory();
    virtual bool AnyAdapterAllowed();

    void RestrictMethods();
    void UpdateOkButton();
    void EnableInputs(bool on);
    void BitBtn_OKClick();
    void BitBtn_CancelClick();
    void FrameConnectionbtnUsbRefreshClick();
    void StoreProgrammedAddresses();

    // Refused while the OK handler or a module transfer runs.
    void done(int result) override;

    TFrame_ViewUnitConnection* FrameConnection = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* stProgress = nullptr;

Q_SIGNALS:
    // Each text the progress line shows, in order.
    void ProgressShown(const QString& text);

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void SetProgramMode(bool on);
    void SetCaptionForMode();
    // Starts a module transfer to the address; false while one runs.
    bool StartTransfer(std::uint32_t address);
    // A file transfer of the unit, done at once; false when refused, cancelled or failed.
    bool TransferFile(const QString& path);

private:
    void BuildControls();
    void ArrangeControls();
    // The history the dialog reads and writes.
    TConnectionHistory* History() const;
    TConnectionHistory* InitialHistory() const;
    void CreateController(bool moduleTransfer);
    TLoginParams MakeLoginParams(std::uint32_t address) const;
    void InstallThreadHandlers();
    bool RunTransfer();
    void TransferDone();
    bool ProgramFile(const QString& path);
    bool LoadFile(const QString& path);
    // The format version of a file that does not exist yet, from the version selection; false on Cancel.
    bool ChooseNewFileVersion(std::int32_t& version);

    void SetProgressText(const QString& text);
    void ShowStatus(TThreadBase* thread);
    void ShowLoginState(TCommsThread* thread);
    void ShowFtpProgress(qint64 position);
    void TransferFinished();
    void RememberFinishedTransfer();
    void StopThread();

    TUnit* FUnit = nullptr;
    TUnitBase* FSourceUnit = nullptr;
    std::uint8_t FMethod = 0;
    bool FProgramMode = false;
    TXMLRefProgForm* FProgForm = nullptr;
    std::unique_ptr<TProgrammingController> FController;
    std::uint32_t FTargetAddress = 0;
    TLoginParams FLoginParams;
    std::unique_ptr<TCommsThreadD8> FThread;
    std::unique_ptr<QBuffer> FStream;
    bool FInOkHandler = false;
    bool FTransferRunning = false;
    // What the last file loaded could not take, named in the confirmation.
    QString FFileRefusals;
};

TForm_ViewUnitLoad* AsFormViewUnitLoad(TObject* object);

// What LoadUnitIntoNewUnit made: the unit, owned here unless it was added to the project.
struct TLoadedUnit {
    TUnitBase* Unit = nullptr;
    std::unique_ptr<TUnitBase> Owned;
};

// ---- the launchers of the unit views and the units page ----

// The program dialog of the definition's form class (a TForm_View; none names one: the unit's own), else
// the unit's program dialog; shown modally, OK marks the unit programmed. Raises "Invalid configuration
// program form definition" for another class. The modal result, 0 without a dialog.
int ProgramUnitFromView(QObject* view, TUnitBase* unit, TXMLRefProgForm* definition);
// The load dialog (a TForm_ViewUnitLoad) over the unit with the unit it replaces; OK marks the unit
// programmed and re-resolves its mapping destinations. Raises "Invalid configuration load form definition".
int ShowUnitLoadForm(QObject* view, TUnitBase* unit, TUnitBase* sourceUnit, TXMLRefProgForm* definition);
// A new unit of the unit's type, with the passwords the unit's history remembers, loaded in the dialog;
// with add, OK puts it in the project. Anything but OK frees it. The modal result, 0 without a unit list.
int LoadUnitIntoNewUnit(QObject* view, TUnitBase* unit, TLoadedUnit& newUnit, TXMLRefProgForm* definition,
                        bool add);
// "Load a New Unit": a D8M unit loaded from a module, added to the units and named uniquely, the file
// written once; nil when the dialog did not end with OK.
TUnitBase* CreateD8MUnitFromDevice(QObject* view, TUnits* units, TXMLRefProgForm* definition);
