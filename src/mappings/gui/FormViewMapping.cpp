/*
 * Creates or edits one mapping of a unit: its type, destination, times, registers and the grid of
 * associated IO. The constructor builds and connects the controls; Start, run once the object or
 * container is known, loads them. Four association objects hold the grid data side by side, and
 * the selected type decides which is shown. Code that fills controls does so inside RunUpdating,
 * which mutes the handlers, so the dependent steps are then called by hand. CheckApply decides
 * whether "Apply" is enabled, and Apply writes to the mapping or its list. An edited mapping's
 * register uses are withdrawn meanwhile and must be restored on every way out.
 */
#include "FormViewMapping.h"

#include "FrameViewIOAssociation.h"
#include "GridViewIOAssociation.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/MappingKindCaption.h"
#include "foundation/gui/ControlDetails.h"
#include "foundation/gui/GuiUtilities.h"
#include "foundation/gui/SpinEdit.h"
#include "mappings/Mappings2Object.h"
#include "platform/UiServices.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/UnitObject.h"
#include "project/UnitViewInterfaces.h"
#include "project/UnitsObject.h"
#include "views/CanvasFunctionsIO.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"
#include "views/FrameIPAddress.h"
#include "views/FrameTimeHMS.h"
#include "views/GridsOverride.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>

#include <algorithm>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewMapping, TForm_View)

namespace {

// The IPv4 loopback address with its first octet in the top byte, the form in which
// Frame_IPAddress takes and returns addresses.
constexpr std::uint32_t kMappingLocalHost = 0x7F000001;
// Used both by the validator of the name edit and by CheckApply, so the two cannot drift apart.
constexpr int kMappingNameLimit = 31;
constexpr int kMappingDestinationRows = 16;
// The kinds offered, in list order; a new mapping starts with the first. Apply accepts just these
// three, so a kind added here needs a branch there too.
constexpr int kMappingKinds[] = {5, 7, 6};
// Indexes into FItems. The order must match the associations array in Start.
enum : int { kItemSingle, kItemBlockRead, kItemBlockWrite, kItemRandom };

// For these kinds ApplyType offers a response time in place of the acknowledge and change of state
// options.
bool MappingKindReads(int kind) {
    return kind == 3 || kind == 6;
}

} // namespace

// The destination combo box as the unit list fills it; each entry keeps its row.
class TMappingComboItems : public IComboItems {
public:
    explicit TMappingComboItems(QComboBox* combo) : FCombo(combo) {}
    // The combo box and FObjects are emptied together: a row number must address the same entry in
    // both.
    void ClearItems() override {
        FCombo->clear();
        FObjects.clear();
        FWidest = 0;
    }
    // The open list is as wide as its widest entry, with room for its scroll bar: entries differ at both
    // ends (the interface's kind, the "(n)" of default names).
    void AddItem(const QString& text, TObject* object) override {
        // Qt selects the first entry added to an empty combo box and signals it before the object
        // is appended, so the list should be filled inside RunUpdating.
        FCombo->addItem(text);
        FObjects.append(object);
        QAbstractItemView* view = FCombo->view();
        // Measures just the row added last; the maximum grows until ClearItems resets it.
        FWidest =
            std::max(FWidest, view->sizeHintForIndex(view->model()->index(FCombo->count() - 1, 0)).width());
        // For example, a widest entry of 300 with a scroll bar of 17 and a frame of 1 gives 300 +
        // 17 + 2 = 319.
        view->setMinimumWidth(FWidest +
                              view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view) +
                              2 * view->frameWidth());
    }
    int ItemCount() const override { return int(FObjects.size()); }
    // Returns null outside the list, so callers can pass the combo box's current index even when
    // it is -1.
    TObject* ItemObject(int index) const override {
        return index >= 0 && index < FObjects.size() ? FObjects[index] : nullptr;
    }
    int SelectedIndex() const override { return FCombo->currentIndex(); }

private:
    QComboBox* FCombo;
    QList<TObject*> FObjects;
    int FWidest = 0;
};

TForm_ViewMapping::TForm_ViewMapping() {
    BuildControls();
}

TForm_ViewMapping::~TForm_ViewMapping() {
    // An exception must not leave a destructor, as that would end the program, so a failure here
    // is swallowed.
    try {
        // A last resort for a form destroyed without passing through Cancel, done or Apply; it
        // does nothing if the uses are already back.
        RestoreRegisterUses();
        // Unhooked before the grid and the views are taken apart, so that no late change calls
        // ItemChanged on a form being destroyed.
        for (auto& item : FItems)
            if (item)
                item->OnItemChanged = nullptr;
        if (Frame_IOAssociation)
            Frame_IOAssociation->ClearGridItem();
        if (FDestinations)
            FDestinations->FreeViews();
    } catch (...) {
    }
}

// Runs from the constructor, before any object is known, so it sets neutral defaults only. The
// selectors are placed from labels of both pages and the handlers need all controls, which fixes
// the order of the last steps.
void TForm_ViewMapping::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewMapping"));
    setWindowTitle(QStringLiteral("Mapping"));
    SetClientSize(ScaleValue(833), ScaleValue(532));
    PageControl = MakeControl<QTabWidget>(this, QStringLiteral("PageControl"), {8, 8, 817, 480});
    TabSheet_Mapping = new QWidget;
    TabSheet_Mapping->setObjectName(QStringLiteral("TabSheet_Mapping"));
    TabSheet_Advanced = new QWidget;
    TabSheet_Advanced->setObjectName(QStringLiteral("TabSheet_Advanced"));
    PageControl->addTab(TabSheet_Mapping, QStringLiteral("Mapping"));
    PageControl->addTab(TabSheet_Advanced, QStringLiteral("Advanced"));
    BuildMappingPage();
    BuildAdvancedPage();
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {8, 498, 75, 25});
    BitBtn_OK->setText(QStringLiteral("Apply"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {750, 498, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    SetCancelButton(BitBtn_Cancel);
    Panel_ForceScrollBars =
        MakeControl<QFrame>(this, QStringLiteral("Panel_ForceScrollBars"), {750, 498, 75, 25});
    // The panel shares the Cancel button's place and must stay behind it.
    Panel_ForceScrollBars->lower();
    SetAnchors(BitBtn_OK, TAnchors(akLeft) | akBottom);
    SetAnchors(BitBtn_Cancel, TAnchors(akRight) | akBottom);
    BuildSelectors();
    ConnectHandlers();
    Loaded();
}

void TForm_ViewMapping::BuildMappingPage() {
    QWidget* page = TabSheet_Mapping;
    MakeLabel(page, QStringLiteral("Label_MappingType"), QStringLiteral("Mapping Type"), 8, 8);
    ComboBox_MappingType =
        MakeControl<QComboBox>(page, QStringLiteral("ComboBox_MappingType"), {8, 24, 145, 22});
    MakeLabel(page, QStringLiteral("Label_Destination"), QStringLiteral("Destination"), 168, 8);
    ComboBox_Destination =
        MakeControl<QComboBox>(page, QStringLiteral("ComboBox_Destination"), {168, 24, 217, 22});
    // A project of many units scrolls its list rather than filling the screen (every style).
    ComboBox_Destination->setMaxVisibleItems(kMappingDestinationRows);
    // Without this, styles that open a combo box like a menu ignore the limit on visible items.
    ComboBox_Destination->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    Frame_IPAddress = TFrame_Base::MakeFrame<TFrame_IPAddress>(this, page);
    Frame_IPAddress->setObjectName(QStringLiteral("Frame_IPAddress"));
    Frame_IPAddress->move(ScaleValue(392), ScaleValue(22));
    MakeLabel(page, QStringLiteral("Label_MappingName"), QStringLiteral("Name"), 8, 52);
    Edit_MappingName = MakeControl<QLineEdit>(page, QStringLiteral("Edit_MappingName"), {8, 68, 377, 22});
    // Typing and pasting stop at the limit; a longer text set otherwise shows the error.
    Edit_MappingName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(".{0,%1}").arg(kMappingNameLimit)), Edit_MappingName));
    MakeLabel(page, QStringLiteral("Label_UpdateTime"), QStringLiteral("Update Time  (hh:mm:ss)"), 8, 96);
    Frame_UpdateTime = TFrame_Base::MakeFrame<TFrame_TimeHMS>(this, page);
    Frame_UpdateTime->setObjectName(QStringLiteral("Frame_UpdateTime"));
    Frame_UpdateTime->move(ScaleValue(8), ScaleValue(112));
    Frame_UpdateTime->setToolTip(QStringLiteral("Trigger mapping after this amount of time."));
    CheckBox_Acknowledge = MakeCheckBox(page, QStringLiteral("CheckBox_Acknowledge"),
                                        QStringLiteral("Acknowledge"), {392, 112, 120, 17});
    // Occupies the same area as the acknowledge box; ApplyType shows one and hides the other.
    Panel_ResponseTime = MakeControl<QFrame>(page, QStringLiteral("Panel_ResponseTime"), {392, 96, 300, 44});
    Panel_ResponseTime->setToolTip(QStringLiteral(
        "A communication failure is flagged if a response is not recieved in this time frame."));
    MakeLabel(Panel_ResponseTime, QStringLiteral("Label_ResponseTime"),
              QStringLiteral("Response Time (hh:mm:ss)"), 0, 0);
    Frame_ResponseTime = TFrame_Base::MakeFrame<TFrame_TimeHMS>(this, Panel_ResponseTime);
    Frame_ResponseTime->setObjectName(QStringLiteral("Frame_ResponseTime"));
    Frame_ResponseTime->move(0, ScaleValue(16));
    Panel_ResponseTime->hide();
    MakeLabel(page, QStringLiteral("Label_IOCount"), QStringLiteral("IO Count"), 8, 148);
    SpinEdit_IOCount = MakeControl<TSpinEdit>(page, QStringLiteral("SpinEdit_IOCount"), {8, 164, 73, 22});
    SpinEdit_IOCount->setRange(1, 1024);
    SpinEdit_IOCount->SetMinValue(1);
    SpinEdit_IOCount->SetMaxValue(1024);
    SpinEdit_IOCount->SetValue(1);
    Label_IOCountToLarge =
        MakeLabel(page, QStringLiteral("Label_IOCountToLarge"), QStringLiteral("To many IO"), 88, 168);
    // Shown by CheckApply when the grid reports that its count does not fit.
    SetTextColour(Label_IOCountToLarge, ErrorTextColour());
    Label_IOCountToLarge->hide();
    CheckBox_MappingEnabled = MakeCheckBox(page, QStringLiteral("CheckBox_MappingEnabled"),
                                           QStringLiteral("Enable Mapping"), {168, 166, 120, 17});
    CheckBox_MappingEnabled->setToolTip(QStringLiteral("Enable this mapping"));
    // No handler is connected yet, so initial values set while building trigger nothing.
    CheckBox_MappingEnabled->setChecked(true);
    Label_MappingDisabled = MakeLabel(page, QStringLiteral("Label_MappingDisabled"),
                                      QStringLiteral("Warning: Mapping will be disabled"), 296, 168);
    SetTextColour(Label_MappingDisabled, ErrorTextColour());
    Label_MappingDisabled->hide();
    Label_FailReg =
        MakeLabel(page, QStringLiteral("Label_FailReg"), QStringLiteral("Mapping Failed Register"), 520, 8);
    Label_FailReg->setToolTip(QStringLiteral("Register set if mapping fails"));
    BitBtn_FailRegister =
        MakeControl<QPushButton>(page, QStringLiteral("BitBtn_FailRegister"), {770, 22, 25, 23});
    BitBtn_FailRegister->setText(QStringLiteral("..."));
    Frame_IOAssociation = TFrame_Base::MakeFrame<TFrame_ViewIOAssociation>(this, page);
    Frame_IOAssociation->setObjectName(QStringLiteral("Frame_IOAssociation"));
    Frame_IOAssociation->setGeometry(ScaleValue(8), ScaleValue(194), ScaleValue(795), ScaleValue(230));
    Label_Prompt = MakeControl<QLabel>(page, QStringLiteral("Label_Prompt"), {8, 430, 795, 16});
}

void TForm_ViewMapping::BuildAdvancedPage() {
    QWidget* page = TabSheet_Advanced;
    MakeLabel(page, QStringLiteral("Label_OffsetTime"), QStringLiteral("Offset Time (hh:mm:ss)"), 8, 8);
    Frame_OffsetTime = TFrame_Base::MakeFrame<TFrame_TimeHMS>(this, page);
    Frame_OffsetTime->setObjectName(QStringLiteral("Frame_OffsetTime"));
    Frame_OffsetTime->move(ScaleValue(8), ScaleValue(24));
    Frame_OffsetTime->setToolTip(QStringLiteral("Add an additional delay to mapping transmission."));
    Label_ForceReg = MakeLabel(page, QStringLiteral("Label_ForceReg"),
                               QStringLiteral("Force Mapping Transmit Register"), 8, 72);
    Label_ForceReg->setToolTip(QStringLiteral("Set this register to trigger this mapping."));
    BitBtn_ForceRegister =
        MakeControl<QPushButton>(page, QStringLiteral("BitBtn_ForceRegister"), {500, 70, 25, 23});
    BitBtn_ForceRegister->setText(QStringLiteral("..."));
    CheckBox_Invert =
        MakeCheckBox(page, QStringLiteral("CheckBox_Invert"), QStringLiteral("Invert"), {8, 104, 97, 17});
    CheckBox_Invert->setToolTip(QStringLiteral("Invert mapped register value(s)"));
    GroupBox_ChangeOfState =
        MakeControl<QGroupBox>(page, QStringLiteral("GroupBox_ChangeOfState"), {8, 132, 249, 97});
    GroupBox_ChangeOfState->setTitle(QStringLiteral("Change of State"));
    GroupBox_ChangeOfState->setToolTip(QStringLiteral("Trigger mapping on change of state."));
    CheckBox_COSEnabled = MakeCheckBox(GroupBox_ChangeOfState, QStringLiteral("CheckBox_COSEnabled"),
                                       QStringLiteral("Enable"), {12, 20, 97, 17});
    CheckBox_COSResetTimerEnable =
        MakeCheckBox(GroupBox_ChangeOfState, QStringLiteral("CheckBox_COSResetTimerEnable"),
                     QStringLiteral("Reset Update Timer"), {12, 44, 150, 17});
    CheckBox_COSResetTimerEnable->setToolTip(
        QStringLiteral("Restart update timer count down on change of state."));
    MakeLabel(GroupBox_ChangeOfState, QStringLiteral("Label_COSDelay"), QStringLiteral("Delay (s)"), 12, 70);
    SpinEdit_COSDelay =
        MakeControl<TSpinEdit>(GroupBox_ChangeOfState, QStringLiteral("SpinEdit_COSDelay"), {80, 66, 57, 22});
    SpinEdit_COSDelay->setRange(0, 255);
    SpinEdit_COSDelay->SetMinValue(0);
    SpinEdit_COSDelay->SetMaxValue(255);
    SpinEdit_COSDelay->SetValue(1);
}

void TForm_ViewMapping::BuildSelectors() {
    ComboBox_ForceRegSelection = new TComboBox_IOSelector(TabSheet_Advanced);
    ComboBox_ForceRegSelection->setObjectName(QStringLiteral("ComboBox_ForceRegSelection"));
    // The selector starts behind the label's text, measured by its size hint: a label at 8 that
    // needs 180 gives 8 + 180 + 5 = 193 unscaled.
    const int forceLeft = Label_ForceReg->x() + Label_ForceReg->sizeHint().width() + ScaleValue(5);
    ComboBox_ForceRegSelection->setGeometry(forceLeft, Label_ForceReg->y() - ScaleValue(2), ScaleValue(250),
                                            ScaleValue(22));
    Label_ForceReg->setBuddy(ComboBox_ForceRegSelection);
    // In Qt, right() is x + width - 1, hence the added 1: a selector at 193 that is 250 wide ends
    // at 442, and the button starts at 442 + 1 + 5 = 448.
    BitBtn_ForceRegister->move(ComboBox_ForceRegSelection->geometry().right() + 1 + ScaleValue(5),
                               ComboBox_ForceRegSelection->y() - ScaleValue(2));
    ComboBox_CFSelection = new TComboBox_IOSelector(TabSheet_Mapping);
    ComboBox_CFSelection->setObjectName(QStringLiteral("ComboBox_CFSelection"));
    ComboBox_CFSelection->setGeometry(Label_FailReg->x(), Label_FailReg->y() + ScaleValue(16) - ScaleValue(2),
                                      ScaleValue(240), ScaleValue(22));
    BitBtn_FailRegister->move(ComboBox_CFSelection->geometry().right() + 1 + ScaleValue(5),
                              ComboBox_CFSelection->y() - ScaleValue(2));
    for (TComboBox_IOSelector* selector : {ComboBox_CFSelection, ComboBox_ForceRegSelection}) {
        // Hidden until LoadSelectors has given them the unit's registers; without a unit they stay
        // hidden.
        selector->hide();
        // One check serves selecting, committing and typing alike, so "Apply" follows the register
        // however it is entered.
        const auto check = [this](QObject*) { CheckApply(); };
        selector->OnSelect = check;
        selector->OnRegisterCommitted = check;
        selector->OnChange = check;
    }
}

void TForm_ViewMapping::ConnectHandlers() {
    // This signal also fires when code fills the list or selects a row, so changes made during an
    // update are filtered out.
    connect(ComboBox_MappingType, &QComboBox::currentIndexChanged, this, Guarded([this] {
                if (!IsUpdating())
                    ComboBox_MappingTypeChange();
            }));
    connect(ComboBox_Destination, &QComboBox::currentIndexChanged, this, Guarded([this] {
                if (!IsUpdating())
                    ComboBox_DestinationChange();
            }));
    // Qt emits clicked for the user's click but not for setChecked. Code that sets the acknowledge
    // box therefore calls CheckBox_AcknowledgeClick itself.
    connect(CheckBox_Acknowledge, &QCheckBox::clicked, this,
            Guarded([this] { CheckBox_AcknowledgeClick(); }));
    connect(CheckBox_MappingEnabled, &QCheckBox::clicked, this,
            Guarded([this] { CheckBox_MappingEnabledClick(); }));
    connect(Edit_MappingName, &QLineEdit::textChanged, this, Guarded([this] { CheckApply(); }));
    // Not filtered here because the handler tests IsUpdating itself.
    connect(SpinEdit_IOCount, &QSpinBox::valueChanged, this, Guarded([this] { SpinEdit_IOCountChange(); }));
    connect(BitBtn_FailRegister, &QPushButton::clicked, this,
            Guarded([this] { BitBtn_FailRegisterClick(); }));
    connect(BitBtn_ForceRegister, &QPushButton::clicked, this,
            Guarded([this] { BitBtn_ForceRegisterClick(); }));
    connect(BitBtn_Cancel, &QPushButton::clicked, this, Guarded([this] { BitBtn_CancelClick(); }));
    connect(BitBtn_OK, &QPushButton::clicked, this, Guarded([this] { BitBtn_OKClick(); }));
    for (TFrame_TimeHMS* frame : {Frame_UpdateTime, Frame_OffsetTime, Frame_ResponseTime})
        frame->SetOnChange([this](QObject*) { CheckApply(); });
    Frame_IPAddress->SetOnChange([this](QObject*) { CheckApply(); });
    Frame_IOAssociation->SetOnCellPrompt(
        [this](QObject*, const QString& text) { Label_Prompt->setText(text); });
}

// Start comes after the base call because it reads the mapping, container and unit that
// ObjectAssigned works out.
void TForm_ViewMapping::CreateForObject(QObject* parent, TObject* object) {
    TForm_View::CreateForObject(parent, object);
    Start();
}

void TForm_ViewMapping::CreateOwned(QObject* owner, TObject* object, TObject* container) {
    TForm_View::CreateOwned(owner, object, container);
    Start();
}

// A null FMapping means a new mapping is being made, and the rest of the form tests for that. An
// existing mapping supplies its own container and unit; otherwise both come from the container
// passed in, and the unit is null if there is none.
void TForm_ViewMapping::ObjectAssigned() {
    FMapping = AsMapping2(Obj());
    FContainer = FMapping ? FMapping->GetMappings() : AsMappings2(Container());
    FUnit = FMapping ? FMapping->GetUnit() : FContainer ? FContainer->GetUnit() : nullptr;
}

void TForm_ViewMapping::Start() {
    if (FStarted)
        return;
    // Set before the work begins, so a second call returns at once and nothing is loaded or added
    // twice.
    FStarted = true;
    Frame_IPAddress->SetEditEnabled(false);
    Frame_IPAddress->Validate();
    Label_Prompt->clear();
    SetMargin(4);
    PlacePanelAtControl(Panel_ForceScrollBars, BitBtn_Cancel, true);
    // The seconds set here, 600 for ten minutes between updates and 15 for a response, are the
    // defaults of a new mapping; RefreshFromMapping replaces those that an existing mapping holds.
    Frame_UpdateTime->ShowDisableBox(true);
    Frame_UpdateTime->SetSeconds(600);
    Frame_ResponseTime->SetSeconds(15);
    // Puts the panel 16 above the acknowledge box to leave room for its caption: a box at 392, 112
    // gives a panel at 392, 96.
    Panel_ResponseTime->move(CheckBox_Acknowledge->pos() - QPoint(0, ScaleValue(16)));
    RunUpdating([this] {
        // The kind is stored as the entry's data, so the code works with kinds and not with row
        // numbers.
        for (int kind : kMappingKinds) {
            QString text;
            MappingKindCaption(kind, text);
            ComboBox_MappingType->addItem(text, kind);
        }
        // Undoes the selection Qt makes when the first entry is added; RefreshFromMapping picks
        // the real one.
        ComboBox_MappingType->setCurrentIndex(-1);
    });
    // All four associations exist for the whole life of the form, so switching the type back and
    // forth keeps what was entered for each.
    FSingle = std::make_unique<TIOAssociationSingle>();
    FBlockRead = std::make_unique<TIOAssociationBlock>();
    FBlockRead->SetMappingKind(6);
    FBlockWrite = std::make_unique<TIOAssociationBlock>();
    FBlockWrite->SetMappingKind(5);
    FRandom = std::make_unique<TIOAssociationRandom>();
    const std::array<TIOAssociationBase*, 4> associations{FSingle.get(), FBlockRead.get(), FBlockWrite.get(),
                                                          FRandom.get()};
    for (std::size_t i = 0; i < associations.size(); ++i) {
        FItems[i] = associations[i]->CreateGridItem(Frame_IOAssociation);
        FItems[i]->SetLine(0);
        // Hooked to every item, shown or not; ItemChanged sorts out which one is current.
        FItems[i]->OnItemChanged = [this](TIOAssociationBaseView* item) { ItemChanged(item); };
    }
    Frame_IOAssociation->SetFieldSetIndex(0);
    // Loading selects rows with the handlers muted, so the destination's unit, the grid for the
    // type and the state of "Apply" are brought up to date explicitly afterwards, in that order.
    LoadFromObject();
    ComboBox_DestinationChange();
    ApplyType();
    CheckApply();
}

void TForm_ViewMapping::LoadFromObject() {
    // The type can be chosen for a new mapping only; Apply writes to an existing one only while
    // its kind matches.
    ComboBox_MappingType->setEnabled(!FMapping);
    if (FMapping) {
        // The mapping's register uses are withdrawn while it is edited. The flag records the debt,
        // and RestoreRegisterUses settles it.
        FMapping->RemoveRegisterUses();
        FUsesReleased = true;
    }
    LoadDestinations();
    // Each association gets the local unit before RefreshFromMapping puts registers into it.
    for (TIOAssociationBase* association : std::initializer_list<TIOAssociationBase*>{
             FSingle.get(), FBlockRead.get(), FBlockWrite.get(), FRandom.get()})
        association->SetLocalUnit(FUnit);
    LoadSelectors();
    RefreshFromMapping();
    // Called directly because setting the box from code does not emit clicked.
    CheckBox_AcknowledgeClick();
}

void TForm_ViewMapping::LoadDestinations() {
    // The adapter exists even when there is no unit or list; the combo box is then empty, nothing
    // can be selected and "Apply" stays disabled.
    FComboItems = std::make_unique<TMappingComboItems>(ComboBox_Destination);
    TUnits* units = FContainer ? FContainer->GetOwnerUnits() : nullptr;
    if (!units || !FUnit)
        return;
    FDestinations = units->BuildDestinationList(FUnit, true, false, true, false, 3);
    // Sorted before ComboBoxInit fills the combo box from the list.
    FDestinations->SortRadioFirst();
    FDestinations->SetComboBox(FComboItems.get());
    RunUpdating([this] {
        FDestinations->ComboBoxInit();
        // Leaves no destination chosen, so for a new mapping the user must pick one before "Apply"
        // is enabled.
        ComboBox_Destination->setCurrentIndex(-1);
    });
}

void TForm_ViewMapping::LoadSelectors() {
    if (!FUnit)
        return;
    // The restriction ranges and the list are both set before each rebuild; muting the handlers
    // avoids a check at every step.
    RunUpdating([this] {
        ComboBox_CFSelection->SetRegisterList(FUnit->GetRegisterDescriptions({tIOB_DigOut}, true));
        ComboBox_CFSelection->SetRestrictionRanges(FUnit->GetMappingFailRegisterRanges());
        ComboBox_CFSelection->RebuildRegisterList();
        ComboBox_ForceRegSelection->SetRestrictionRanges(FUnit->GetForceMappingRanges());
        ComboBox_ForceRegSelection->SetRegisterList(
            FUnit->GetRegisterDescriptions({tIOB_DigIn, tIOB_DigOut}, true));
        ComboBox_ForceRegSelection->RebuildRegisterList();
        // Register 0 stands for none: CheckApply accepts any value below 1 as nothing chosen.
        ComboBox_CFSelection->SetRegister(0);
        ComboBox_ForceRegSelection->SetRegister(0);
    });
    ComboBox_CFSelection->show();
    ComboBox_ForceRegSelection->show();
}

void TForm_ViewMapping::RefreshFromMapping() {
    // A new mapping keeps the defaults of the form, with change of state enabled and the first
    // type, kind 5, selected.
    if (!FMapping) {
        CheckBox_COSEnabled->setChecked(true);
        if (ComboBox_MappingType->currentIndex() < 0)
            RunUpdating([this] { ComboBox_MappingType->setCurrentIndex(0); });
        return;
    }
    RunUpdating([this] {
        CheckBox_MappingEnabled->setChecked(FMapping->GetEnabled());
        Edit_MappingName->setText(FMapping->GetName());
        // A kind that is not offered, such as 2, gives -1; SelectedKind then returns 0 and
        // CheckApply refuses the form.
        ComboBox_MappingType->setCurrentIndex(ComboBox_MappingType->findData(FMapping->GetKind()));
        ShowMappingDestination();
        CheckBox_Invert->setChecked(FMapping->GetInvert());
        // Acknowledge and change of state belong to outgoing mappings. For others the box is
        // checked, which keeps the fail register enabled, and FAcknowledge keeps its value.
        if (auto* out = dynamic_cast<TMappingOut*>(FMapping)) {
            CheckBox_Acknowledge->setChecked(out->GetAck());
            FAcknowledge = out->GetAck();
            CheckBox_COSEnabled->setChecked(out->GetCOSEnabled());
            SpinEdit_COSDelay->SetValue(out->GetCOSDelay());
            CheckBox_COSResetTimerEnable->setChecked(out->GetCOSResetsUpdateTimer());
        } else
            CheckBox_Acknowledge->setChecked(true);
        Frame_UpdateTime->SetSeconds(FMapping->GetUpdatePeriod());
        Frame_OffsetTime->SetSeconds(FMapping->GetUpdateOffset());
        if (auto* request = dynamic_cast<TMappingRequest*>(FMapping))
            Frame_ResponseTime->SetSeconds(request->GetResponseTimeout());
        ComboBox_CFSelection->SetRegister(FMapping->GetFailReg());
        ComboBox_ForceRegSelection->SetRegister(FMapping->GetForceReg());
        const int kind = FMapping->GetKind();
        // Each block association serves two kinds, 2 and 5 for writing, 3 and 6 for reading. Other
        // kinds have no block; a gather scatter mapping fills the pair list instead.
        TIOAssociationBlock* block = kind == 2 || kind == 5   ? FBlockWrite.get()
                                     : kind == 3 || kind == 6 ? FBlockRead.get()
                                                              : nullptr;
        if (block) {
            // A block is described by its first local and remote register and a count, so register
            // 0 of each side is enough.
            block->SetBlock(FMapping->GetLocalRegister(0), FMapping->GetRemoteRegister(0),
                            FMapping->GetRegisterCount());
            SpinEdit_IOCount->SetValue(
                FItems[block == FBlockWrite.get() ? kItemBlockWrite : kItemBlockRead]->RowCount());
        } else if (auto* scatter = dynamic_cast<TMappingGatherScatter*>(FMapping)) {
            TRegisterPairs pairs;
            // Just the register numbers are carried over; Apply builds full records from them
            // again.
            for (const TIntegerIDFieldPair& pair : scatter->GetPairs())
                pairs.append({pair.Local.Value, pair.Remote.Value});
            FRandom->SetPairs(pairs);
        }
    });
}

// Selects a row without running ComboBox_DestinationChange. A caller that needs the address and
// remote unit to follow must call that handler afterwards.
void TForm_ViewMapping::SelectDestinationRow(int row) {
    RunUpdating([&] { ComboBox_Destination->setCurrentIndex(row); });
}

void TForm_ViewMapping::ShowMappingDestination() {
    if (!FDestinations || !FComboItems)
        return;
    // Relies on the first row of the list being the local host.
    if (FMapping->IsLocalDestination()) {
        SelectDestinationRow(0);
        return;
    }
    if (FMapping->HasDestinationReference()) {
        const QString unitID = FMapping->GetDestinationReference();
        const bool own = FUnit && FMapping->GetDestinationUnit() == FUnit;
        // Together with the next test, the filter becomes the device ID for a mesh mapping or for
        // the form's own unit, and empty otherwise.
        FDestinations->SetFilterText(FMapping->IsMesh() && !own ? FMapping->GetDestinationIPDeviceID()
                                                                : QString());
        if (own)
            FDestinations->SetFilterText(FMapping->GetDestinationIPDeviceID());
        // Refills the combo box under the new filter, so the row has to be looked up and selected
        // after this call, not before.
        FDestinations->ComboBoxInit();
        SelectDestinationRow(
            FindDestinationIndex(*FComboItems, unitID, false, FMapping->GetDestinationIPDeviceID()));
        return;
    }
    // Neither local nor a reference: the mapping holds a bare address, shown in the row meant for
    // typing one.
    SelectDestinationRow(FindIPAddressEnterIndex(*FComboItems));
    Frame_IPAddress->SetAddress(FMapping->GetDestinationIPAddress());
}

// Returns 0 when no type is selected, which CurrentItem answers with null and CheckApply refuses.
int TForm_ViewMapping::SelectedKind() const {
    return ComboBox_MappingType->currentIndex() < 0 ? 0 : ComboBox_MappingType->currentData().toInt();
}

int TForm_ViewMapping::SelectedDestinationKind() const {
    // The cast gives null both for no selection and for an object that is not a destination row;
    // the result is then 0.
    const IDestinationRow* row = FComboItems ? dynamic_cast<const IDestinationRow*>(FComboItems->ItemObject(
                                                   ComboBox_Destination->currentIndex()))
                                             : nullptr;
    return row ? row->DestinationKind() : 0;
}

// Maps the kind to the grid item that edits it. Callers must allow for null.
TIOAssociationBaseView* TForm_ViewMapping::CurrentItem() const {
    switch (SelectedKind()) {
    case 1:
        return FItems[kItemSingle].get();
    case 2:
    case 5:
        return FItems[kItemBlockWrite].get();
    case 3:
    case 6:
        return FItems[kItemBlockRead].get();
    case 4:
    case 7:
        return FItems[kItemRandom].get();
    default:
        return nullptr;
    }
}

void TForm_ViewMapping::ApplyType() {
    const int kind = SelectedKind();
    TIOAssociationBaseView* item = CurrentItem();
    // Muted so that setting the count does not run back into the item through SetRowCount. An
    // empty item has 0 rows but the spin box starts at 1, hence the max.
    RunUpdating([&] {
        SpinEdit_IOCount->setEnabled(kind != 1);
        SpinEdit_IOCount->SetValue(item ? std::max(1, item->RowCount()) : 1);
    });
    // The old item is detached even when none follows, so the grid does not keep one that belongs
    // to another type.
    Frame_IOAssociation->ClearGridItem();
    if (item) {
        Frame_IOAssociation->SetGridItem(item);
        Frame_IOAssociation->DrawGrid()->SetFixedRows(1);
        Frame_IOAssociation->DrawGrid()->SetFixedCols(0);
        Frame_IOAssociation->AutoSizeColumns();
    }
    Frame_IOAssociation->setVisible(item != nullptr);
    const bool reads = MappingKindReads(kind);
    Label_FailReg->setText(reads ? QStringLiteral("Read Failed register")
                                 : QStringLiteral("Acknowledge Failed register"));
    Label_FailReg->adjustSize();
    // A read keeps the hidden box checked so the fail register stays usable, while FAcknowledge
    // remembers the user's own choice. If Acknowledge is unchecked for a block write, switching to
    // a block read checks it, and switching back restores the unchecked state.
    if (reads) {
        CheckBox_Acknowledge->hide();
        GroupBox_ChangeOfState->hide();
        CheckBox_Acknowledge->setChecked(true);
        Panel_ResponseTime->show();
    } else {
        CheckBox_Acknowledge->setChecked(FAcknowledge);
        CheckBox_Acknowledge->show();
        GroupBox_ChangeOfState->show();
        Panel_ResponseTime->hide();
    }
    // Needed because setChecked above does not emit clicked; it enables or disables the fail
    // register controls.
    CheckBox_AcknowledgeClick();
    Frame_IOAssociation->Invalidate();
}

void TForm_ViewMapping::ComboBox_MappingTypeChange() {
    ApplyType();
    CheckApply();
}

void TForm_ViewMapping::ComboBox_DestinationChange() {
    const int kind = SelectedDestinationKind();
    const bool typed = kind == IDestinationRow::dkAddressEnter || kind == IDestinationRow::dkIPAddressEnter;
    // The address can be edited only in the rows for typing one; in others the field just
    // displays.
    Frame_IPAddress->SetEditEnabled(typed);
    const IDestinationRow* row = FComboItems ? dynamic_cast<const IDestinationRow*>(FComboItems->ItemObject(
                                                   ComboBox_Destination->currentIndex()))
                                             : nullptr;
    if (kind == IDestinationRow::dkLocalHost) {
        Frame_IPAddress->SetAddress(kMappingLocalHost);
        // The local host means both ends of the mapping lie in the form's own unit.
        FDestinationUnit = FUnit;
    } else if (typed || !row)
        FDestinationUnit = nullptr;
    else {
        // A listed unit gives its device's address for display; Apply stores the unit and device
        // IDs as the destination as well.
        FDestinationUnit = AsUnitBase(row->DestinationUnit());
        TIPAddressInformation* interfaces = FDestinationUnit ? FDestinationUnit->Interfaces() : nullptr;
        if (TNetworkDevice* device =
                interfaces ? interfaces->FindDeviceByID(row->DestinationDeviceID()) : nullptr)
            Frame_IPAddress->SetAddress(device->GetIPAddress());
    }
    // All items get the remote unit, not just the one shown, so a later change of type needs no
    // update.
    for (auto& item : FItems)
        if (item)
            item->SetRemoteUnit(FDestinationUnit);
    Frame_IOAssociation->Invalidate();
    CheckApply();
}

void TForm_ViewMapping::CheckBox_AcknowledgeClick() {
    const bool ack = CheckBox_Acknowledge->isChecked();
    Label_FailReg->setEnabled(ack);
    ComboBox_CFSelection->setEnabled(ack);
    BitBtn_FailRegister->setEnabled(ack);
    // Without an acknowledge there is nothing to fail, so the register goes back to none; muted
    // because CheckApply follows below.
    if (!ack)
        RunUpdating([this] { ComboBox_CFSelection->SetRegister(0); });
    // isVisible is false until the form and its page are on screen, so !isHidden also accepts a
    // box that nothing has hidden. For reading kinds the forced check must not overwrite the
    // remembered choice.
    if (CheckBox_Acknowledge->isVisible() || !CheckBox_Acknowledge->isHidden())
        if (!MappingKindReads(SelectedKind()))
            FAcknowledge = ack;
    CheckApply();
}

void TForm_ViewMapping::CheckBox_MappingEnabledClick() {
    Label_MappingDisabled->setVisible(!CheckBox_MappingEnabled->isChecked());
}

void TForm_ViewMapping::SpinEdit_IOCountChange() {
    // Counts set by code come from the item itself and must not be written back to it.
    if (!IsUpdating())
        if (TIOAssociationBaseView* item = CurrentItem())
            item->SetRowCount(GetSpinEditClampedValue(SpinEdit_IOCount));
    CheckApply();
}

void TForm_ViewMapping::ItemChanged(TIOAssociationBaseView* item) {
    // A change in an item that is not shown does not touch the count or the grid, but validity is
    // still checked.
    if (item == CurrentItem()) {
        // The pair list can change its number of rows by itself, so the spin box follows it.
        // Muting stops the new count from being sent back to the item.
        if (item == FItems[kItemRandom].get())
            RunUpdating([&] { SpinEdit_IOCount->SetValue(std::max(1, item->RowCount())); });
        Frame_IOAssociation->Invalidate();
    }
    CheckApply();
}

void TForm_ViewMapping::BitBtn_FailRegisterClick() {
    if (!FUnit)
        return;
    std::int32_t chosen = -1;
    // Any result other than 1, the number of registers asked for, keeps the present register.
    if (FUnit->SelectIORegisterInRanges(this, 1, ComboBox_CFSelection->RestrictionRanges(), chosen,
                                        ComboBox_CFSelection->GetRegister()) != 1)
        return;
    ComboBox_CFSelection->SetRegister(chosen);
    CheckApply();
}

void TForm_ViewMapping::BitBtn_ForceRegisterClick() {
    if (!FUnit)
        return;
    std::int32_t chosen = -1;
    // Sorted for the chooser only; the selector keeps its own ranges as they were set.
    const TIOAddressRestrictionRangeArray ranges =
        SortRestrictionRangesByDirection(ComboBox_ForceRegSelection->RestrictionRanges(), true);
    if (FUnit->SelectIORegisterInRanges(this, 1, ranges, chosen, ComboBox_ForceRegSelection->GetRegister()) !=
        1)
        return;
    ComboBox_ForceRegSelection->SetRegister(chosen);
    CheckApply();
}

// Safe to call repeatedly: Cancel, done, Apply and the destructor all do, and the first call with
// the flag set does the work.
void TForm_ViewMapping::RestoreRegisterUses() {
    if (!FUsesReleased || !FMapping)
        return;
    // Cleared before the uses are added, so a nested or later call cannot add them a second time.
    FUsesReleased = false;
    FMapping->AddRegisterUses();
}

void TForm_ViewMapping::BitBtn_CancelClick() {
    RestoreRegisterUses();
    SetModalResult(mrCancel);
}

void TForm_ViewMapping::done(int result) {
    // Covers ways of closing that bypass the Cancel button. After an OK result Apply has already
    // restored the uses.
    if (result != mrOk)
        GuardedCall([this] { RestoreRegisterUses(); });
    TForm_View::done(result);
}

// Returns false without touching a control while an update is running, so whoever fills controls
// must call it again afterwards. The single results are worked out before they are combined, so
// one fault does not stop the others from being marked.
bool TForm_ViewMapping::CheckApply() {
    if (IsUpdating() || !BitBtn_OK)
        return false;
    // A name of 31 passes and one of 32 fails, counted in UTF-16 units as QString does.
    const bool nameValid = Edit_MappingName->text().size() <= kMappingNameLimit;
    SetTextColour(Edit_MappingName, nameValid ? QColor(Qt::black) : ErrorTextColour());
    Edit_MappingName->setToolTip(nameValid ? QString() : QStringLiteral("This name is to long"));
    const auto registerValid = [](TComboBox_IOSelector* selector, QLabel* label) {
        // A register below 1 means none and is valid; the selector's own check applies from 1
        // upwards.
        const bool valid = selector->GetRegister() < 1 || selector->Validate();
        SetTextColour(label, valid ? QColor(Qt::black) : ErrorTextColour());
        return valid;
    };
    const bool failValid = registerValid(ComboBox_CFSelection, Label_FailReg);
    const bool forceValid = registerValid(ComboBox_ForceRegSelection, Label_ForceReg);
    // A hidden grid, as when no type is selected, is not tested. isHidden is used because
    // isVisible would be false while the other page is in front.
    const bool gridShown = !Frame_IOAssociation->isHidden();
    const bool fits = !gridShown || Frame_IOAssociation->CountFits();
    // The entries are validated only if the count fits; the separate result lets the label report
    // the count alone.
    const bool associationValid = !gridShown || (fits && Frame_IOAssociation->IsValid());
    const bool timesValid =
        Frame_UpdateTime->IsValid() && Frame_OffsetTime->IsValid() && Frame_ResponseTime->IsValid();
    const bool valid = SelectedKind() != 0 && ComboBox_Destination->currentIndex() >= 0 && timesValid &&
                       associationValid && nameValid && failValid && forceValid;
    Label_IOCountToLarge->setVisible(gridShown && !fits);
    BitBtn_OK->setEnabled(valid);
    return valid;
}

void TForm_ViewMapping::BitBtn_OKClick() {
    // A typed loopback address is turned into the local host row, so it is stored like a local
    // destination picked from the list. The handler is called by hand because SelectDestinationRow
    // mutes it.
    if (SelectedDestinationKind() == IDestinationRow::dkIPAddressEnter &&
        Frame_IPAddress->GetAddress() == kMappingLocalHost) {
        SelectDestinationRow(0);
        ComboBox_DestinationChange();
    }
    // Runs before the check, so that validation sees the entries as Apply will read them.
    Frame_IOAssociation->Cleanup();
    if (!CheckApply())
        return;
    // If this throws, SetModalResult is not reached and the dialog stays open with its input.
    Apply();
    SetModalResult(mrOk);
}

void TForm_ViewMapping::Apply() {
    const int destinationKind = SelectedDestinationKind();
    const bool typedAddress = destinationKind == IDestinationRow::dkIPAddressEnter ||
                              destinationKind == IDestinationRow::dkAddressEnter;
    TIPDeviceDestination destination;
    // The address is filled in for every destination; the unit and device IDs are added for a
    // listed unit and stay at their defaults for the local host or a typed address.
    destination.IPAddress = Frame_IPAddress->GetAddress();
    if (destinationKind != IDestinationRow::dkLocalHost && !typedAddress) {
        const IDestinationRow* row = FComboItems
                                         ? dynamic_cast<const IDestinationRow*>(
                                               FComboItems->ItemObject(ComboBox_Destination->currentIndex()))
                                         : nullptr;
        if (!row)
            throw EApplication(QStringLiteral("Please select a destination unit"));
        destination.UnitID = row->DestinationUnitID();
        destination.DeviceID = row->DestinationDeviceID();
    }
    const int kind = SelectedKind();
    // Tested before anything is written, so an unsupported kind changes nothing.
    if (kind != 5 && kind != 6 && kind != 7)
        throw EApplication(QStringLiteral("Please choose a mapping type"));
    const bool invert = CheckBox_Invert->isChecked();
    const bool enabled = CheckBox_MappingEnabled->isChecked();
    // A selector without a register may report a negative number; -1 is stored as 0, meaning none.
    const std::int32_t failReg = std::max(0, ComboBox_CFSelection->GetRegister());
    const std::int32_t forceReg = std::max(0, ComboBox_ForceRegSelection->GetRegister());
    const QString name = Edit_MappingName->text();
    const int cosDelay = SpinEdit_COSDelay->value();
    const bool cosReset = CheckBox_COSResetTimerEnable->isChecked();
    const bool cosEnabled = CheckBox_COSEnabled->isChecked();
    const int offset = Frame_OffsetTime->GetSeconds();
    const int update = Frame_UpdateTime->GetSeconds();
    const bool ack = CheckBox_Acknowledge->isChecked();
    const int response = Frame_ResponseTime->GetSeconds();
    // Collected for every kind, although only gather scatter mappings use the pairs.
    TIORegs pairs;
    for (const TRegisterPair& pair : FRandom->Pairs())
        pairs.append(
            TIntegerIDFieldPair{TIntegerIDRecord{pair.Local, {}}, TIntegerIDRecord{pair.Remote, {}}});
    TIOAssociationBlock& write = *FBlockWrite;
    TIOAssociationBlock& read = *FBlockRead;
    if (!FMapping) {
        if (!FContainer)
            return;
        // The three lists have different types; the casts give the conditional one common type.
        TMappingList* list = kind == 5   ? static_cast<TMappingList*>(FContainer->BlockWriteMeshList())
                             : kind == 6 ? static_cast<TMappingList*>(FContainer->BlockReadMeshList())
                                         : static_cast<TMappingList*>(FContainer->GatherScatterMeshList());
        if (!list)
            throw EApplication(QStringLiteral("This mapping type is not supported"));
        // Checked before AddMapping, so a full list is reported before anything is added.
        list->CheckNotFull();
        // The count, the remote and then the local register are passed, while SetBlock takes the
        // local one first. Swapping them would still compile.
        if (kind == 5)
            FContainer->BlockWriteMeshList()->AddMapping(this, invert, enabled, destination, failReg,
                                                         forceReg, write.GetCount(), write.RemoteRegister(),
                                                         write.LocalRegister(), name, cosDelay, cosReset,
                                                         cosEnabled, offset, update, ack);
        else if (kind == 6)
            FContainer->BlockReadMeshList()->AddMapping(this, invert, enabled, destination, failReg, forceReg,
                                                        read.GetCount(), read.RemoteRegister(),
                                                        read.LocalRegister(), name, response, offset, update);
        else
            FContainer->GatherScatterMeshList()->AddMapping(this, invert, enabled, destination, failReg,
                                                            forceReg, pairs, name, cosDelay, cosReset,
                                                            cosEnabled, offset, update, ack);
    } else {
        // Only a mesh mapping of the selected kind takes the values; the casts then pick the call
        // with the arguments for its class.
        if (FMapping->IsMesh() && FMapping->GetKind() == kind) {
            if (auto* blockWrite = dynamic_cast<TMappingBlockWrite*>(FMapping))
                blockWrite->SetValuesMesh(this, invert, enabled, destination, failReg, forceReg,
                                          write.GetCount(), write.RemoteRegister(), write.LocalRegister(),
                                          name, cosDelay, cosReset, cosEnabled, offset, update, ack);
            else if (auto* blockRead = dynamic_cast<TMappingBlockRead*>(FMapping))
                blockRead->SetValuesMesh(this, invert, enabled, destination, failReg, forceReg,
                                         read.GetCount(), read.RemoteRegister(), read.LocalRegister(), name,
                                         response, offset, update);
            else if (auto* scatter = dynamic_cast<TMappingGatherScatter*>(FMapping))
                scatter->SetValuesMesh(this, invert, enabled, destination, failReg, forceReg, pairs, name,
                                       cosDelay, cosReset, cosEnabled, offset, update, ack);
        }
        // Comes after the new values, so the uses are added for the registers the mapping now has.
        // If setting them throws, the flag stays set and a later way out restores the uses.
        RestoreRegisterUses();
    }
    // A typed address names no unit, so the container tries to resolve it, first from the unit's
    // devices and then from the project's. The unresolved ones are counted last, when both have
    // run.
    if (typedAddress && FContainer) {
        FContainer->ResolveFromUnitDevices(true);
        FContainer->ResolveFromProjectDevices(true);
        FContainer->CountUnresolvedDestinations();
    }
}

void TForm_ViewMapping::resizeEvent(QResizeEvent* event) {
    TForm_View::resizeEvent(event);
    // A resize can arrive before BuildControls has made these controls, hence the test.
    if (Panel_ForceScrollBars && BitBtn_Cancel)
        PlacePanelAtControl(Panel_ForceScrollBars, BitBtn_Cancel, false);
}

void TForm_ViewMapping::showEvent(QShowEvent* event) {
    // Each showing starts on the Mapping page, set before the base handler so that the other page
    // does not appear first.
    PageControl->setCurrentIndex(0);
    TForm_View::showEvent(event);
}
