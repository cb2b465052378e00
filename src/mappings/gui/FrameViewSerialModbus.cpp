/*
 * Shows a protocol's numeric settings as rows of spin edits in one group box and writes changed
 * values back to the settings object. The constructors add the rows with callbacks that read the
 * settings when called, so rows can be built before an object is assigned. ObjectAssigned finds
 * the settings, the unit and the Modbus object; LoadFromObject then sets the limits, fills in the
 * values and lays out the rows, in that order. An edit runs from exit or Enter through the row's
 * Events to CommitRow, and a notification runs back through ViewNotify to the spin edits.
 */
#include "FrameViewSerialModbus.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/gui/SpinEdit.h"
#include "mappings/SerialObject.h"
#include "objectmodel/IntegerFields.h"
#include "project/UnitObject.h"
#include "views/DialogControls.h"
#include "views/FieldFrameControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

T_DEFINE_CLASS(TFrame_ViewSerialModbusTCPBase, TFrame_View)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewSerialModbusRTUMaster, TFrame_ViewSerialModbusTCPBase)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewSerialModbusTCPKavro, TFrame_ViewSerialModbusTCPBase)

namespace {

// Design pixels, scaled when the rows are placed: the third shown row, with two rows above it,
// starts at 22 + 2 * 28 = 78.
constexpr int SerialSettingsRowTop = 22;
constexpr int SerialSettingsRowStep = 28;
constexpr int SerialSettingsGroupWidth = 540;
constexpr int SerialSettingsBottomGap = 20;

// Both frames add a row under this name, and in both its Shown callback returns false.
const QString SerialSettingsMaxConnections = QStringLiteral("MaxConnections");

} // namespace

// The commit is copied into both handlers and the caller owns the result. Enter commits without
// leaving the control, so a later exit runs the commit again; the commit has to cope with a value
// that is already stored, as CommitRow does by comparing first.
std::unique_ptr<TControlEvents> CommitOnExitOrEnter(QWidget* control, const std::function<void()>& commit) {
    auto events = std::make_unique<TControlEvents>(control);
    events->OnExit = commit;
    events->OnKeyDown = [commit](QKeyEvent* event) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            commit();
        return false;
    };
    return events;
}

TSpinEdit* MakeRangeSpinEdit(QWidget* parent, const QString& name, const QRect& bounds, std::int32_t minimum,
                             std::int32_t maximum) {
    auto* spin = MakeControl<TSpinEdit>(parent, name, bounds);
    // The Qt range and the spin edit's own minimum and maximum get the same bounds. SetLimits sets
    // the same pair for existing rows, so a change to one belongs in the other.
    spin->setRange(minimum, maximum);
    spin->SetMinValue(minimum);
    spin->SetMaxValue(maximum);
    return spin;
}

// ---- base ----

TFrame_ViewSerialModbusTCPBase::TFrame_ViewSerialModbusTCPBase() {
    // The height is provisional: ApplyAdvancedState fits it to the shown rows. The width stays at
    // 540 + 16, which leaves 8 pixels on each side of the group box.
    resize(ScaleValue(SerialSettingsGroupWidth + 16), ScaleValue(200));
    FGroupBox = MakeControl<QGroupBox>(this, QStringLiteral("GroupBox_Modbus"),
                                       {8, 4, SerialSettingsGroupWidth, 180});
    FCheckBoxAdvanced = MakeCheckBox(FGroupBox, QStringLiteral("CheckBox_Advanced"),
                                     QStringLiteral("Advanced"), {440, 20, 90, 17});
    // Qt emits clicked for the user's clicks but not for setChecked, so code that sets the box
    // itself has to call ApplyAdvancedState afterwards.
    connect(FCheckBoxAdvanced, &QCheckBox::clicked, this, Guarded([this] { ApplyAdvancedState(); }));
}

TFrame_ViewSerialModbusTCPBase::~TFrame_ViewSerialModbusTCPBase() {
    // The handlers capture this frame, so they are released while the rows are still whole and
    // before QObject's destructor deletes the child spin edits.
    for (TSerialSettingRow& row : FRows)
        row.Events.reset();
}

void TFrame_ViewSerialModbusTCPBase::SetCaption(const QString& caption) {
    FGroupBox->setTitle(caption);
}

// Adds a row at height 0, since ApplyAdvancedState places it later. The returned reference points
// into FRows and may dangle after the next append, so the constructors fill in a row's callbacks
// before they add the next one.
TSerialSettingRow& TFrame_ViewSerialModbusTCPBase::AddRow(const QString& name, const QString& caption,
                                                          const QString& units, bool advanced) {
    TSerialSettingRow row;
    row.Label = MakeLabel(FGroupBox, "Label_" + name, caption, 12, 0);
    // The control names are the keys of the rows: FindRow, CommitOrder and LowestControl look
    // controls up by these prefixes and the row name.
    row.SpinEdit = MakeControl<TSpinEdit>(FGroupBox, "SpinEdit_" + name, {230, 0, 73, 22});
    row.Units = MakeLabel(FGroupBox, "Label_" + name + "Units", units, 310, 0);
    row.Units->setVisible(!units.isEmpty());
    row.Advanced = advanced;
    // The handler captures the name and not the row's address, because the local row is copied
    // into FRows and that list may move its elements as it grows. The IsUpdating test keeps values
    // loaded from the settings from being committed as edits. The events end up in a shared
    // pointer, which lets rows be copied into the list.
    row.Events = CommitOnExitOrEnter(row.SpinEdit, [this, name] {
        if (TSerialSettingRow* found = FindRow(name); found && !IsUpdating())
            CommitRow(*found);
    });
    FRows.append(row);
    return FRows.last();
}

// Gives a pointer into FRows, or null for an unknown name. LoadFromObject and BeforeCreate
// dereference the result untested, so a name used there must match one passed to AddRow.
TSerialSettingRow* TFrame_ViewSerialModbusTCPBase::FindRow(const QString& name) {
    for (TSerialSettingRow& row : FRows)
        if (row.SpinEdit->objectName() == "SpinEdit_" + name)
            return &row;
    return nullptr;
}

void TFrame_ViewSerialModbusTCPBase::CommitRow(TSerialSettingRow& row) {
    // A row without callbacks, such as the one for the maximum connections, has nothing to write,
    // and a disabled spin edit was locked by SetLimits because its range leaves no choice.
    if (!FSettings || !row.Value || !row.Commit || !row.SpinEdit->isEnabled())
        return;
    const std::int32_t value = row.SpinEdit->Value();
    // Just leaving the control must not count as a change: with 500 in the field and 500 in the
    // spin edit the setter is not called.
    if (value != row.Value())
        row.Commit(value);
}

void TFrame_ViewSerialModbusTCPBase::SetLimits(TSerialSettingRow& row, std::int32_t minimum,
                                               std::int32_t maximum) {
    row.SpinEdit->setRange(minimum, maximum);
    row.SpinEdit->SetMinValue(minimum);
    row.SpinEdit->SetMaxValue(maximum);
    // A range of one value leaves nothing to edit: 5..5 disables the spin edit, 1..24 enables it.
    // CommitRow skips disabled rows.
    row.SpinEdit->setEnabled(minimum < maximum);
}

void TFrame_ViewSerialModbusTCPBase::CreateForObject(QObject* parent, TObject* object) {
    TFrame_View::CreateForObject(parent, object);
    // Loading is virtual, so the derived frame's limits are set here too. Registration comes last,
    // so that notifications meet a frame that is already filled.
    LoadFromObject();
    RegisterViewedObject();
}

void TFrame_ViewSerialModbusTCPBase::ObjectAssigned() {
    // An object of another type leaves FSettings null; RefreshAll and CommitRow test for that
    // before they run a row's callbacks.
    FSettings = dynamic_cast<TSerialModbusTCPBase*>(Obj());
    const TSerial* port = FSettings ? AsSerial(FSettings->Parent()) : nullptr;
    // Without a serial port as parent, the unit is searched for from the settings and FModbus
    // stays null.
    FUnit = port ? port->OwnerUnit() : FindOwnerUnit(FSettings);
    FModbus = port ? AsModbusTCP(port->ModbusTCP()) : nullptr;
}

void TFrame_ViewSerialModbusTCPBase::LoadFromObject() {
    // The derived overrides set the limits before they call this, so each value is filled in under
    // its own range. The layout follows because it depends on the state those overrides have just
    // read.
    RefreshAllUpdating();
    ApplyAdvancedState();
}

void TFrame_ViewSerialModbusTCPBase::RefreshAll() {
    // Rows without a Value callback keep what their spin edit holds.
    for (TSerialSettingRow& row : FRows)
        if (row.Value && FSettings)
            row.SpinEdit->SetValue(row.Value());
}

void TFrame_ViewSerialModbusTCPBase::ViewNotify(const TViewNotification&) {
    RefreshAllUpdating();
}

// Stops at the first spin edit that reports a fired exit, since only one control can have the
// focus. The result is true whether or not an edit was pending.
bool TFrame_ViewSerialModbusTCPBase::CommitPendingEdit() {
    for (TSpinEdit* spinEdit : CommitOrder())
        if (FireActiveSpinEditExit(spinEdit))
            break;
    return true;
}

void TFrame_ViewSerialModbusTCPBase::ApplyAdvancedState() {
    const bool advanced = FCheckBoxAdvanced->isChecked();
    int shown = 0;
    for (TSerialSettingRow& row : FRows) {
        // An advanced row needs the check box, and a row with a Shown callback needs its consent
        // too; an empty callback counts as consent.
        const bool visible = (!row.Advanced || advanced) && (!row.Shown || row.Shown());
        // Only shown rows are counted, so a hidden row leaves no gap: its controls are moved to
        // the slot that the next shown row then takes.
        const int top = ScaleValue(SerialSettingsRowTop + shown * SerialSettingsRowStep);
        for (QWidget* control : {static_cast<QWidget*>(row.Label), static_cast<QWidget*>(row.SpinEdit),
                                 static_cast<QWidget*>(row.Units), static_cast<QWidget*>(row.Note)}) {
            if (!control)
                continue;
            // The labels sit 3 design pixels lower than the spin edit, so that their text lines up
            // with its text.
            control->move(control->x(), control == row.SpinEdit ? top : top + ScaleValue(3));
            control->setVisible(visible && (control != row.Units || !row.Units->text().isEmpty()));
        }
        shown += visible ? 1 : 0;
    }
    // Read after the loop, because the position of the lowest control is only right once the rows
    // have been moved. Without such a control the top of the first row is used.
    const QWidget* lowest = LowestControl();
    const int bottom = lowest ? lowest->y() + lowest->height() : ScaleValue(SerialSettingsRowTop);
    FGroupBox->resize(FGroupBox->width(), bottom + ScaleValue(SerialSettingsBottomGap));
    const int height = FGroupBox->y() + FGroupBox->height() + ScaleValue(4);
    // The frame is resized before the callback, so that the listener reads the new height, and an
    // unchanged height tells nobody.
    if (height != this->height()) {
        resize(width(), height);
        if (OnHeightChanged)
            OnHeightChanged();
    }
}

// ---- RTU master ----

TFrame_ViewSerialModbusRTUMaster::TFrame_ViewSerialModbusRTUMaster() {
    SetCaption(QStringLiteral("Modbus RTU Master"));
    // Narrows the settings to the type that has a port number; for settings of another type the
    // row reads 0.
    const auto settings = [this] { return AsSerialModbusTCP(Settings()); };
    TSerialSettingRow* row = &AddRow(QStringLiteral("ConnectionTimeout"),
                                     QStringLiteral("Connection Timeout"), QStringLiteral("Sec"), false);
    // Settings() is still null during construction. The callback asks for it on each call, and
    // RefreshAll and CommitRow make sure that it is set first.
    row->Value = [this] { return Settings()->GetConnectionTimeout(); };
    row->Commit = [this](std::int32_t value) { Settings()->SetConnectionTimeoutNotify(this, value); };
    row =
        &AddRow(QStringLiteral("RequestPause"), QStringLiteral("Request Pause"), QStringLiteral("ms"), true);
    row->Value = [this] { return Settings()->GetRequestPause(); };
    row->Commit = [this](std::int32_t value) { Settings()->SetRequestPauseNotify(this, value); };
    row = &AddRow(QStringLiteral("ResponseTimeout"), QStringLiteral("Response Timeout"), QStringLiteral("ms"),
                  false);
    row->Value = [this] { return Settings()->GetResponseTimeout(); };
    row->Commit = [this](std::int32_t value) { Settings()->SetResponseTimeoutNotify(this, value); };
    row = &AddRow(QStringLiteral("ScanRate"), QStringLiteral("Scan Rate"), QStringLiteral("ms"), false);
    row->Value = [this] { return Settings()->GetScanRate(); };
    row->Commit = [this](std::int32_t value) { Settings()->SetScanRateNotify(this, value); };
    row = &AddRow(QStringLiteral("MaximumTries"), QStringLiteral("Maximum Tries"), {}, true);
    row->Value = [this] { return Settings()->GetMaximumTries(); };
    row->Commit = [this](std::int32_t value) { Settings()->SetMaximumTriesNotify(this, value); };
    row = &AddRow(QStringLiteral("PortNumber"), QStringLiteral("Port Number"), {}, true);
    // The note stands where the units would be; this row has no units, so that label stays hidden.
    row->Note = MakeLabel(GroupBox(), QStringLiteral("Label_PortNumberNote"),
                          QStringLiteral("(firmware versions 1.2 and 1.4 only)"), 310, 0);
    row->Shown = [this] { return FShowsPortNumber; };
    row->Value = [settings] { return settings() ? settings()->GetPortNumber() : 0; };
    row->Commit = [this](std::int32_t value) { Settings()->SetPortNumberNotify(this, value); };
    row = &AddRow(SerialSettingsMaxConnections, QStringLiteral("Maximum Number of connections"), {}, false);
    // Never shown, and without Value and Commit: the row is neither filled nor written and takes
    // no slot in the layout.
    row->Shown = [] { return false; };
}

void TFrame_ViewSerialModbusRTUMaster::BeforeCreate() {
    SetSizeControl(FindRow(QStringLiteral("ResponseTimeout"))->SpinEdit);
}

void TFrame_ViewSerialModbusRTUMaster::LoadFromObject() {
    // Set before the base class lays out the rows, because both the port number row's Shown
    // callback and LowestControl read it.
    FShowsPortNumber = Settings() && Settings()->ShowsPortNumber();
    if (TSerialModbusTCPBase* settings = Settings()) {
        const auto limit = [this](const QString& name, const TSerialModbus::TRange& range) {
            SetLimits(*FindRow(name), range.Minimum, range.Maximum);
        };
        limit(QStringLiteral("ConnectionTimeout"), settings->GetConnectionTimeoutRange());
        limit(QStringLiteral("RequestPause"), settings->GetRequestPauseRange());
        limit(QStringLiteral("ResponseTimeout"), settings->GetResponseTimeoutRange());
        limit(QStringLiteral("ScanRate"), settings->GetScanRateRange());
        limit(QStringLiteral("MaximumTries"), settings->GetMaximumTriesRange());
        limit(QStringLiteral("PortNumber"), settings->GetPortNumberRange());
    }
    TFrame_ViewSerialModbusTCPBase::LoadFromObject();
}

QList<TSpinEdit*> TFrame_ViewSerialModbusRTUMaster::CommitOrder() const {
    QList<TSpinEdit*> order;
    for (const char* name :
         {"PortNumber", "ResponseTimeout", "RequestPause", "ConnectionTimeout", "MaximumTries"})
        order.append(findChild<TSpinEdit*>("SpinEdit_" + QString::fromLatin1(name)));
    return order;
}

// The answer must name the last row that ApplyAdvancedState shows. Without "Advanced" that is the
// scan rate, in the third slot at 78. With it, the port number is in the sixth slot at 22 + 5 * 28
// = 162, or the maximum tries in the fifth at 134. A row added at the end has to be considered
// here too.
QWidget* TFrame_ViewSerialModbusRTUMaster::LowestControl() const {
    if (!CheckBoxAdvanced()->isChecked())
        return findChild<QLabel*>(QStringLiteral("Label_ScanRate"));
    return findChild<TSpinEdit*>(FShowsPortNumber ? QStringLiteral("SpinEdit_PortNumber")
                                                  : QStringLiteral("SpinEdit_MaximumTries"));
}

// ---- expansion I/O ----

TFrame_ViewSerialModbusTCPKavro::TFrame_ViewSerialModbusTCPKavro() {
    SetCaption(QStringLiteral("Expansion IO - Modbus Configuration"));
    // Gives null when the settings are not of the proprietary type; the poll count then reads 0
    // and a commit does nothing.
    const auto settings = [this] { return AsSerialModbusProprietary(Settings()); };
    TSerialSettingRow* row = &AddRow(QStringLiteral("ConnectionsPollMax"),
                                     QStringLiteral("Max No. Expansion Modules to Poll"), {}, false);
    row->Value = [settings] { return settings() ? settings()->GetConnectionsPollMax() : 0; };
    row->Commit = [settings](std::int32_t value) {
        if (settings())
            settings()->SetConnectionsPollMaxNotify(nullptr, value);
    };
    row =
        &AddRow(QStringLiteral("RequestPause"), QStringLiteral("Request Pause"), QStringLiteral("ms"), true);
    row->Value = [this] { return Settings()->GetRequestPause(); };
    row->Commit = [this](std::int32_t value) { Settings()->SetRequestPauseNotify(this, value); };
    row = &AddRow(QStringLiteral("ResponseTimeout"), QStringLiteral("Response Timeout"), QStringLiteral("ms"),
                  true);
    row->Value = [this] { return Settings()->GetResponseTimeout(); };
    row->Commit = [this](std::int32_t value) { Settings()->SetResponseTimeoutNotify(this, value); };
    row = &AddRow(QStringLiteral("ScanRate"), QStringLiteral("Scan Rate"), QStringLiteral("ms"), true);
    row->Value = [this] { return Settings()->GetScanRate(); };
    row->Commit = [this](std::int32_t value) { Settings()->SetScanRateNotify(this, value); };
    row = &AddRow(QStringLiteral("MaximumTries"), QStringLiteral("Maximum Tries"), {}, true);
    row->Value = [this] { return Settings()->GetMaximumTries(); };
    row->Commit = [this](std::int32_t value) { Settings()->SetMaximumTriesNotify(this, value); };
    row = &AddRow(SerialSettingsMaxConnections, QStringLiteral("Maximum Number of connections"), {}, false);
    row->Shown = [] { return false; };
}

void TFrame_ViewSerialModbusTCPKavro::BeforeCreate() {
    SetSizeControl(FindRow(QStringLiteral("ConnectionsPollMax"))->SpinEdit);
}

void TFrame_ViewSerialModbusTCPKavro::LoadFromObject() {
    if (TSerialModbusProprietary* settings = AsSerialModbusProprietary(Settings())) {
        // The field's own limits apply; without a field the range is 1..24.
        const TFieldInteger* poll = settings->ConnectionsPollMaxField();
        SetLimits(*FindRow(QStringLiteral("ConnectionsPollMax")), poll ? poll->Minimum() : 1,
                  poll ? poll->Maximum() : 24);
        const auto limit = [this](const QString& name, const TSerialModbus::TRange& range) {
            SetLimits(*FindRow(name), range.Minimum, range.Maximum);
        };
        limit(QStringLiteral("RequestPause"), settings->GetRequestPauseRange());
        limit(QStringLiteral("ResponseTimeout"), settings->GetResponseTimeoutRange());
        limit(QStringLiteral("ScanRate"), settings->GetScanRateRange());
        limit(QStringLiteral("MaximumTries"), settings->GetMaximumTriesRange());
    }
    TFrame_ViewSerialModbusTCPBase::LoadFromObject();
}

QList<TSpinEdit*> TFrame_ViewSerialModbusTCPKavro::CommitOrder() const {
    QList<TSpinEdit*> order;
    for (const char* name : {"ConnectionsPollMax", "RequestPause", "ResponseTimeout", "MaximumTries"})
        order.append(findChild<TSpinEdit*>("SpinEdit_" + QString::fromLatin1(name)));
    return order;
}

// Only the poll count is not advanced, so it ends the box while the check box is off; otherwise
// the maximum tries do. Both answers are labels, so the gap is measured from the label's bottom,
// not from the spin edit's.
QWidget* TFrame_ViewSerialModbusTCPKavro::LowestControl() const {
    return findChild<QLabel*>(CheckBoxAdvanced()->isChecked() ? QStringLiteral("Label_MaximumTries")
                                                              : QStringLiteral("Label_ConnectionsPollMax"));
}
