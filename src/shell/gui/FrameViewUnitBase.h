// The frame of a unit's node: name, type, notes, programming state, the module commands and the reset
// countdown. TFrame_ViewUnit, TFrame_ViewUnitD8 and TFrame_ViewUnitD8M build on it.
#pragma once

#include "views/FrameView.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TNetworkDevice;
class TUnitBase;
class TUnits;
class TXMLReferenceUnitFrameView;

// Window messages the frame posts itself; a click acts once when its message is handled.
enum : int { WM_UNIT_LOAD = 4001, WM_UNIT_DELETE = 4002 };

// The two cookies of one posted action: set on the first click, checked and cleared by the handler.
struct TUnitActionCookies {
    std::int32_t First = 0;
    std::int32_t Second = 0;
    // Draws the cookies that are zero (1 .. 2147483646).
    void Arm();
    // True (and both cleared) when the parameters are non-zero and equal the cookies.
    bool Take(std::intptr_t wParam, std::intptr_t lParam);
};

// What the unit views start on the module. The defaults are the launchers of the load and program dialogs
// (ProgramUnitFromView, LoadUnitIntoNewUnit) with the forms of the unit frame view's programming entry; a
// test puts others in place.
struct TUnitModuleOperations {
    // The modal result of programming the unit; on OK the unit is marked programmed.
    std::function<int(QObject* view, TUnitBase& unit)> ProgramUnit;
    // A new unit of the unit's type read from the module, nil when cancelled; it is in no list.
    std::function<std::unique_ptr<TUnitBase>(QObject* view, TUnitBase& unit)> LoadIntoNewUnit;
};
TUnitModuleOperations& UnitModuleOperations();
// Puts the defaults back.
void ResetUnitModuleOperations();

// Refreshes run with the updating flag; the change handlers do nothing meanwhile. The name applies on
// Enter or on leaving its edit (a refused name keeps the frame from being left), the note on leaving the
// memo. "Load Unit" and "Delete Unit" post 4001 and 4002: the navigator drops this frame while their
// handler runs, so nothing touches it afterwards.
class TFrame_ViewUnitBase : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUnitBase)
public:
    TFrame_ViewUnitBase();
    ~TFrame_ViewUnitBase() override;

    // ---- overrides ----
    void ObjectAssigned() override;
    void BuildFromDefinition() override;
    bool CommitFieldEdit() override;
    void ViewNotify(const TViewNotification& record) override;
    void RegisterViewedObject() override;
    void UnregisterViewedObjects() override;
    void LoadFromObject() override;
    void RefreshAll() override;

    // ---- introduced ----
    virtual void RefreshRadioAddress() {}

    // ---- user actions ----
    // Renames the unit; false (the message in the bubble hint) when refused.
    bool ApplyName();
    void ApplyNote();
    void ProgramUnit_BitBtnClick();
    void LoadUnit_BitBtnClick();
    void DeleteUnit_BitBtnClick();
    void CheckBox_UnitProgrammedClick();
    void BitBtn_TerminalClick();
    void BitBtn_TerminalNonModalClick();
    // The question, the load into a new unit and the replacement of this frame's unit.
    void LoadUnit();
    void RefreshResetCountDown();

    TUnitBase* Unit() const { return FUnit; }
    TUnits* UnitList() const { return FUnits; }
    TNetworkDevice* RadioDevice() const;
    TXMLReferenceUnitFrameView* UnitFrameView() const { return FUnitFrameView; }
    const TUnitActionCookies& LoadCookies() const { return FLoadCookies; }
    const TUnitActionCookies& DeleteCookies() const { return FDeleteCookies; }

    QLabel* Label15 = nullptr;
    QLabel* Label_Unit = nullptr;
    QGroupBox* UnitDetails_GroupBox = nullptr;
    QLabel* Panel_UnitTypeLabel = nullptr;
    QFrame* Panel_UnitType = nullptr;
    QLabel* Label_UnitType = nullptr;
    QLabel* Panel_UnitNameLabel = nullptr;
    QLineEdit* Edit_UnitName = nullptr;
    QLabel* Label_Warning = nullptr;
    QPushButton* BitBtn_UnitSummary = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* DeleteUnit_BitBtn = nullptr;
    QGroupBox* UnitCommunication_GroupBox = nullptr;
    QPushButton* ProgramUnit_BitBtn = nullptr;
    QCheckBox* CheckBox_UnitProgrammed = nullptr;
    QLabel* Label_ResetCountDown = nullptr;
    QPushButton* LoadUnit_BitBtn = nullptr;
    QPushButton* MonitorSerialComms_BitBtn = nullptr;
    QPushButton* BitBtn_IODiagnostics = nullptr;
    QPushButton* BitBtn_Terminal = nullptr;
    QPushButton* BitBtn_TerminalNonModal = nullptr;
    QGroupBox* GroupBox_Notes = nullptr;
    QPlainTextEdit* Memo_Notes = nullptr;
    QTimer* Timer_ModuleReset = nullptr;

protected:
    // Once built: the parts made for the unit, then the unit shown.
    void AfterConstruction() override;
    void BeforeCreate() override;
    // The controls a class makes for its unit once the frame is built; nothing here.
    virtual void BuildUnitParts() {}
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Makes the details box taller by the distance and moves everything below it down with the frame.
    void GrowDetailsBox(int designDistance);
    // The unit's name, type and warning, as every frame of the family shows them.
    void RefreshNameAndType();
    void RefreshName();
    // The unit's type name with the definition's product suffix.
    QString UnitTypeText() const;
    void RefreshProgrammedBox();
    // A record of the unit itself: 1101 refreshes everything, 1103 the name, 1154 the reset countdown.
    virtual void UnitNotify(int kind);
    // A raised panel with its caption, as the rows of the details box start.
    static QLabel* MakeCaptionPanel(QWidget* parent, const QString& name, const QString& caption,
                                    const QRect& bounds);
    // Runs the button's action under the error guard.
    void ConnectClick(QPushButton* button, void (TFrame_ViewUnitBase::*action)());

private:
    void BuildControls();
    void BuildDetails();
    void BuildCommunications();
    void PostAction(TUnitActionCookies& cookies, int msg);
    void HandleAction(int msg, std::intptr_t wParam, std::intptr_t lParam);

    TUnitBase* FUnit = nullptr;
    TUnits* FUnits = nullptr;
    TXMLReferenceUnitFrameView* FUnitFrameView = nullptr;
    TObjectRef FRadioDevice;
    TUnitActionCookies FLoadCookies;
    TUnitActionCookies FDeleteCookies;
    bool FProgrammedUpToDate = false;
    QPointer<QWidget> FTestWindow;
};
