/*
 * Builds and runs the window that configures a serial expansion module over MODBUS RTU. The tabs
 * are all created up front, and later steps only show or hide them to suit the module and the
 * mode. ShowConfigurator sets the mode, prepares the port list and opens the window modally;
 * button clicks then pass through AddButton, which refuses them while Connection is busy and
 * otherwise runs them inside a sequence. A TPage value is both the index into FPages and the tab
 * position, so tabs must be added in the order of that enumeration.
 */
#include "FormVTQConfigure.h"

#include "FormVTQPulsedOut.h"

#include "expansion/VTQCodes.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/IniUnit.h"
#include "foundation/TessoraRegistryUnit.h"
#include "foundation/gui/ComPorts.h"
#include "foundation/gui/SpinEdit.h"
#include "views/ScreenScale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QValidator>

namespace {

// The position in these lists is the combo box index: MakeSerialLists preselects index 3 here,
// which is 9600. ShowConfigurator selects "9600", "None" and "1" by text, so those spellings must
// stay in the lists, or setCurrentText finds no match and leaves the former choice in place.
const QStringList BaudRates = {"1200",  "2400",  "4800",  "9600",  "14400", "19200",
                               "28800", "38400", "57600", "76800", "115200"};
const QStringList Parities = {"None", "Odd", "Even"};
const QStringList StopBits = {"1", "2"};
const QStringList VoltageColumns = {"0 to 5V", "0 to 10V", "1 to 5V"};
const QStringList CurrentColumns = {"0 to 10mA", "0 to 20mA", "4 to 20mA"};

// Layout in unscaled units; each value goes through Scaled or ScaleValue before use. The panel
// starts 8 units right of the pages: 8 + 600 + 8 = 616. Changing the page width therefore means
// changing kPanelLeft with it.
constexpr int kPageLeft = 8;
constexpr int kPageTop = 46;
constexpr int kPageWidth = 600;
constexpr int kPageHeight = 510;
constexpr int kPanelLeft = 616;
constexpr int kPanelWidth = 200;
constexpr int kPanelHeight = 440;
constexpr int kMinWidth = 764;
constexpr int kMinHeight = 569;

// The four values are scaled separately, so a right edge is the sum of two scaled numbers and can
// differ by a pixel from the scaled sum. Pass unscaled units only; a value that has already been
// scaled would be enlarged twice.
QRect Scaled(int left, int top, int width, int height) {
    return {ScaleValue(left), ScaleValue(top), ScaleValue(width), ScaleValue(height)};
}

// As in the other Make helpers, the parent owns the new widget and deletes it, so pointers kept by
// the form must not be deleted. The object name has to be set explicitly because nothing here
// comes from a designer file that would supply it.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& bounds) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(bounds);
    return label;
}

// A value text of fixed size.
QLabel* MakeValue(QWidget* parent, const QString& name, int left, int top, int width) {
    QLabel* label = MakeLabel(parent, name, QString(), Scaled(left, top, width, 17));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Repeats the size set by the geometry, but as a fixed one, so a longer text cannot widen the
    // label into the column beside it.
    label->setFixedSize(ScaleValue(width), ScaleValue(17));
    // Eight hexadecimal digits fit the fixed size.
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QRect& bounds) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(bounds);
    return edit;
}

QCheckBox* MakeCheck(QWidget* parent, const QString& name, const QString& text, const QRect& bounds) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setGeometry(bounds);
    return box;
}

QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& caption, const QRect& bounds) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    group->setGeometry(bounds);
    return group;
}

QComboBox* MakeCombo(QWidget* parent, const QString& name, const QStringList& items, int selected,
                     const QRect& bounds) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setCurrentIndex(selected);
    combo->setGeometry(bounds);
    return combo;
}

// The baud rate, parity and stop-bit lists with their captions and those of the controls below them.
std::array<QComboBox*, 3> MakeSerialLists(QWidget* group, const QString& prefix,
                                          const QStringList& moreCaptions, int left, int width) {
    // The extra captions belong to controls that the caller creates itself. Captions stand 32
    // units apart from 30, so the fourth is at 126 and the fifth at 158; the caller must put its
    // own controls at 122 and 154 to line up with them, 4 units higher like the lists here.
    const QStringList captions = QStringList{"Baud Rate: ", "Parity: ", "Stop bits: "} + moreCaptions;
    // An empty prefix would give label names such as "Label_1", so "Connect" takes its place for
    // the labels alone: the first page gets Label_Connect1 but ComboBox_BaudRate, the other one
    // Label_Comms1 and ComboBox_CommsBaudRate.
    for (int i = 0; i < captions.size(); ++i)
        MakeLabel(group,
                  QStringLiteral("Label_") + (prefix.isEmpty() ? QStringLiteral("Connect") : prefix) +
                      QString::number(i + 1),
                  captions[i], Scaled(16, 30 + 32 * i, left - 20, 17));
    const auto list = [&](const QString& name, const QStringList& items, int selected, int top) {
        return MakeCombo(group, QStringLiteral("ComboBox_") + prefix + name, items, selected,
                         Scaled(left, top, width, 23));
    };
    // The order of the result is baud rate, parity, stop bits, and callers pick the boxes by
    // index. The preselected entries are 9600, None and 1, the same settings that ShowConfigurator
    // forces in restricted mode.
    return {list(QStringLiteral("BaudRate"), BaudRates, 3, 26),
            list(QStringLiteral("Parity"), Parities, 0, 58),
            list(QStringLiteral("StopBits"), StopBits, 0, 90)};
}

// The format shows minutes and seconds only, so the hour cannot be edited here, although the QTime
// behind the picker still has one. Limits on the value come from the ClampUpdateTime connections
// made by the callers.
QTimeEdit* MakeTimePicker(QWidget* parent, const QString& name, const QRect& bounds) {
    auto* picker = new QTimeEdit(QTime(0, 0), parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("mm:ss"));
    picker->setGeometry(bounds);
    return picker;
}

// A drawing of eight DIP switches, a switch up where its bit of the pattern is set.
QPixmap DipPicture(std::uint8_t pattern) {
    QPixmap picture(ScaleValue(120), ScaleValue(56));
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawText(QRect(ScaleValue(4), 0, ScaleValue(40), ScaleValue(14)),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ON"));
    painter.fillRect(QRect(ScaleValue(4), ScaleValue(14), ScaleValue(112), ScaleValue(28)),
                     QColor(200, 30, 30));
    // Slots are 14 units apart from 8, so the eighth spans 106 to 115 and stays within the body,
    // which ends at 116. Switch numbers start at 1 while bits start at 0: switch 1 is the lowest
    // bit.
    for (int i = 0; i < 8; ++i) {
        const QRect slot(ScaleValue(8 + 14 * i), ScaleValue(17), ScaleValue(9), ScaleValue(22));
        painter.fillRect(slot, Qt::white);
        // Pattern 73 is binary 01001001, so bits 0, 3 and 6 are set and switches 1, 4 and 7 are
        // drawn in the upper half of their slots, the other five in the lower half.
        const bool on = (pattern >> i) & 1;
        painter.fillRect(
            QRect(slot.left(), on ? slot.top() : slot.center().y(), slot.width(), slot.height() / 2),
            Qt::darkGray);
        painter.drawText(
            QRect(slot.left() - ScaleValue(2), ScaleValue(42), slot.width() + ScaleValue(4), ScaleValue(14)),
            Qt::AlignCenter, QString::number(i + 1));
    }
    return picture;
}

// A raw value as typed: a signed 16-bit number in decimal, or "$" and hexadecimal digits as the display
// shows them (eight digits for a negative value). A keystroke that leaves the range is refused.
class TVtqRawValueValidator : public QValidator {
public:
    using QValidator::QValidator;

    // QLineEdit drops a keystroke that gives Invalid but lets Intermediate stand as unfinished
    // input. Intermediate must therefore be returned for any text from which a valid value can
    // still be typed, or that value could not be entered one key at a time.
    State validate(QString& input, int& /*pos*/) const override {
        const QString text = input.trimmed();
        // These are the beginnings of a number that hold no value yet. Refusing them would make it
        // impossible to empty the edit or to start a negative or hexadecimal number.
        if (text.isEmpty() || text == QStringLiteral("-") || text == QStringLiteral("$"))
            return Intermediate;
        const std::optional<std::int64_t> value = VTQ::ReadSignedValue(text);
        if (!value)
            return Invalid;
        // A decimal number outside the range can only move further away as digits are added, so
        // 32768 is refused at its last digit. Hexadecimal needs the further test below, because a
        // negative value passes through large positive ones while it is being typed.
        if (*value >= kLowest && *value <= kHighest)
            return Acceptable;
        // Typing $FFFF8000 goes through $FFFF, which as a plain number is 65535 and out of range;
        // it stays Intermediate because four more digits can still bring it into the negative
        // range.
        return text.startsWith(u'$') && MayBecomeNegative(text.mid(1)) ? Intermediate : Invalid;
    }

private:
    static constexpr std::int64_t kLowest = -32768;
    static constexpr std::int64_t kHighest = 32767;

    // Fewer than eight hexadecimal digits that more digits can still make a value from $FFFF8000.
    static bool MayBecomeNegative(const QString& digits) {
        // With eight digits nothing can follow that would make the value fit, so the caller then
        // returns Invalid. This also keeps the shift below from reaching zero or a negative count.
        if (digits.size() >= 8)
            return false;
        // Each digit holds four bits, so this is the number of bits still to be typed. Filling
        // them with zeros gives the least value that can result, and filling them with ones gives
        // the greatest.
        const int missing = 4 * int(8 - digits.size());
        const std::int64_t least = digits.toLongLong(nullptr, 16) << missing;
        const std::int64_t most = least + ((std::int64_t(1) << missing) - 1);
        // The text may go on if the reachable span touches $FFFF8000 to $FFFFFFFF. For "FFFF8" the
        // span is $FFFF8000 to $FFFF8FFF and typing continues; for "FFFF7" it ends at $FFFF7FFF,
        // just below, and the key is refused.
        return most >= 0xFFFF8000LL && least <= 0xFFFFFFFFLL;
    }
};

// Only the position is scaled here, because DipPicture already draws its pixmap at the scaled
// size. The label takes its width and height from the pixmap, so the picture is neither cut off
// nor surrounded by empty space.
QLabel* MakePicture(QWidget* parent, const QString& name, const QPixmap& picture, int left, int top) {
    auto* image = new QLabel(parent);
    image->setObjectName(name);
    image->setPixmap(picture);
    image->setGeometry(ScaleValue(left), ScaleValue(top), picture.width(), picture.height());
    return image;
}

} // namespace

// The controls must exist before anything else here runs, since the later steps write to the
// time-out picker, the tabs and the labels. BuildPageSets must likewise come before the loop that
// hides the sets, which would otherwise find them empty and leave the module tabs visible.
TForm_VTQConfigure::TForm_VTQConfigure(QObject* owner) : TForm(owner) {
    setObjectName(QStringLiteral("Form_VTQConfigure"));
    BuildControls();
    // Creation steps in order: pictures, time-out, page sets, state, value sizes, window size.
    TimeEdit_ModbusTimeout->setTime(QTime(0, 0));
    TTessoraINI* ini = TessoraINI();
    // Without settings to read, the factory pages stay off. The value is taken once, when the form
    // is created, so a later change of the setting has no effect on a form that already exists.
    FactoryPagesEnabled = ini && ini->GetVTQFactoryPages();
    BuildPageSets();
    for (const TModuleSet set : {msDigital, msInput, msOutput})
        ShowPageSet(set, false);
    DisplayHex = false;
    ModuleType = VTQ::NoModule;
    setWindowTitle(QStringLiteral("Serial Expansion Module Configuration"));
    ClearStatusPanel();
    SizeWindow();
}

// The timer is a child of the form and is destroyed only in the base class destructor, after this
// class's members are gone. Stopping it first means that no further tick can be due in between.
TForm_VTQConfigure::~TForm_VTQConfigure() {
    PollTimer->stop();
}

// The tag decides what restricted mode may show: ShowPageSet lets a page with tag 0 through in
// both modes and a page with tag 1 only when Unrestricted is set. Among the module pages, the
// three check pages carry tag 0.
QWidget* TForm_VTQConfigure::AddPage(TPage page, const QString& name, const QString& caption, int tag) {
    auto* sheet = new QWidget(PageControl);
    sheet->setObjectName(name);
    sheet->setProperty("Tag", tag);
    // The tab is appended, so its position is the number of pages added before it. It must equal
    // the value of page, because ShowPageSet and PageChanged convert between the two without a
    // lookup.
    PageControl->addTab(sheet, caption);
    FPages[page] = sheet;
    return sheet;
}

// Wraps the click in the busy test and the sequence, so handlers passed in need neither of their
// own. The handler is copied into the connection, as the reference would be dangling by the time
// of a click. Handlers that capture a page structure hold a reference to a member of the form, so
// such a structure must live as long as the button.
QPushButton* TForm_VTQConfigure::AddButton(QWidget* parent, const QString& name, const QString& caption,
                                           const QRect& bounds, const std::function<void()>& onClick) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(bounds);
    // Return in an edit presses no button of this window.
    button->setAutoDefault(false);
    // A command waits while the module still works on the last one, so none acts on values it has not
    // shown yet.
    connect(button, &QPushButton::clicked, this, Guarded([this, onClick] {
                if (Connection.Busy()) {
                    QApplication::beep();
                    return;
                }
                // The sequence object lasts until onClick returns, also when it leaves by an
                // exception. It is created after the busy test, so that the test sees the state
                // left by earlier commands and not this click's own sequence.
                const TVTQConnection::TSequence sequence(Connection);
                onClick();
            }));
    return button;
}

// The order of the steps matters: labels come before the Connection callbacks that write to them,
// the tab control before its pages, and the fields of a page structure before the Build method
// that reads them. The page change signal is connected last of the page steps.
void TForm_VTQConfigure::BuildControls() {
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* file = MainMenu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MenuItem_File"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("MenuItem_Exit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    QMenu* format = MainMenu->addMenu(QStringLiteral("Format"));
    format->setObjectName(QStringLiteral("MenuItem_Format"));
    MenuItem_Dec = format->addAction(QStringLiteral("Dec"));
    MenuItem_Dec->setObjectName(QStringLiteral("MenuItem_Dec"));
    MenuItem_Hex = format->addAction(QStringLiteral("Hex"));
    MenuItem_Hex->setObjectName(QStringLiteral("MenuItem_Hex"));
    for (QAction* item : {MenuItem_Dec, MenuItem_Hex})
        item->setCheckable(true);
    MenuItem_Dec->setChecked(true);
    connect(MenuItem_Dec, &QAction::triggered, this, Guarded([this] { FormatClicked(false); }));
    connect(MenuItem_Hex, &QAction::triggered, this, Guarded([this] { FormatClicked(true); }));

    // The group is exclusive by default, so exactly one of the two buttons is down at a time. Both
    // these buttons and the menu items call FormatClicked, with true for hexadecimal, so the
    // display format has a single point of change.
    auto* speedButtons = new QButtonGroup(this);
    const auto speedButton = [&](const QString& name, const QString& text, int left, bool hex) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(text);
        button->setCheckable(true);
        button->setGeometry(Scaled(left, 24, 36, 20));
        speedButtons->addButton(button);
        connect(button, &QToolButton::clicked, this, Guarded([this, hex] { FormatClicked(hex); }));
        return button;
    };
    SpeedButton_Dec =
        speedButton(QStringLiteral("SpeedButton_Dec"), QStringLiteral("Dec"), kPanelLeft, false);
    SpeedButton_Hex =
        speedButton(QStringLiteral("SpeedButton_Hex"), QStringLiteral("Hex"), kPanelLeft + 40, true);
    SpeedButton_Dec->setChecked(true);

    Label_ModbusInfo =
        MakeLabel(this, QStringLiteral("Label_ModbusInfo"), QString(), Scaled(kPageLeft, 26, 200, 17));
    Label_ModuleTypeInfo = MakeLabel(this, QStringLiteral("Label_ModuleTypeInfo"), QString(),
                                     Scaled(kPageLeft + 220, 26, 200, 17));
    Label_Waiting =
        MakeLabel(this, QStringLiteral("Label_Waiting"), QStringLiteral("Waiting for the module..."),
                  Scaled(kPageLeft + 430, 26, 170, 17));
    Label_Waiting->setVisible(false);
    for (QLabel* info : {Label_ModbusInfo, Label_ModuleTypeInfo})
        info->setStyleSheet(QStringLiteral("color: red;"));
    // From here on Connection reports through these two callbacks, which write straight into
    // labels of this form. That is why both labels are created above, before the callbacks are
    // installed.
    Connection.SetModbusInfo = [this](const QString& text) { Label_ModbusInfo->setText(text); };
    Connection.SetOnWaiting([this](bool waiting) { Label_Waiting->setVisible(waiting); });

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(Scaled(kPageLeft, kPageTop, kPageWidth, kPageHeight));
    PageControl->setUsesScrollButtons(true);
    // The calls from here to the AOT results page fix the tab positions. Moving one, or adding a
    // page in the middle, requires the same change in TPage; otherwise the wrong tab would be
    // shown, hidden or refreshed.
    BuildConnectPage();
    BuildCommsPage();
    BuildPulseInputsSetupPage();
    BuildPulsedOutputsSetupPage();
    FDIOCheck.Page = pgDIOCheck;
    BuildCheckPage(FDIOCheck, QStringLiteral("DIO"), 16);
    BuildResultsPage(pgDIOResults, QStringLiteral("DIO"), false);
    // Fills in what distinguishes the six configuration pages, so that one BuildConfigPage can
    // serve them all. Input pages get one switch word and output pages two. The output pages use
    // the same single-ended hardware codes as the single-ended inputs.
    const auto configPage = [](TConfigPage& page, TPage sheet, bool voltage, bool differential, bool output,
                               TWordArray switches, std::uint16_t hardware) {
        page.Page = sheet;
        page.Voltage = voltage;
        page.Differential = differential;
        page.Output = output;
        page.SwitchWords = std::move(switches);
        page.Hardware = hardware;
    };
    configPage(FSEVoltage, pgSEVoltageInput, true, false, false, {0}, VTQ::VoltageSingleEnded);
    configPage(FDiffVoltage, pgDiffVoltageInput, true, true, false, {0}, VTQ::VoltageDifferential);
    configPage(FSECurrent, pgSECurrentInput, false, false, false, {1755}, VTQ::CurrentSingleEnded);
    configPage(FDiffCurrent, pgDiffCurrentInput, false, true, false, {2340}, VTQ::CurrentDifferential);
    configPage(FVoltageOutput, pgVoltageOutput, true, false, true, {585, 585}, VTQ::VoltageSingleEnded);
    configPage(FCurrentOutput, pgCurrentOutput, false, false, true, {3510, 3510}, VTQ::CurrentSingleEnded);
    // BuildConfigPage connects handlers that keep a reference to the structure, so the loop passes
    // pointers to the members themselves; a copy made for the loop would be gone when a button is
    // clicked.
    for (const auto& [page, prefix] :
         {std::pair{&FSEVoltage, "SEV"}, {&FDiffVoltage, "DV"}, {&FSECurrent, "SEC"}, {&FDiffCurrent, "DC"}})
        BuildConfigPage(*page, QString::fromLatin1(prefix));
    FAINCalibration.Page = pgAINCalibration;
    BuildCalibrationPage(FAINCalibration, QStringLiteral("AINCal"));
    FAINCheck.Page = pgAINCheck;
    BuildCheckPage(FAINCheck, QStringLiteral("AIN"), 8);
    BuildResultsPage(pgAINResults, QStringLiteral("AIN"), true);
    BuildConfigPage(FVoltageOutput, QStringLiteral("VO"));
    BuildConfigPage(FCurrentOutput, QStringLiteral("CO"));
    FAOTCalibration.Page = pgAOTCalibration;
    // Must be set before the page is built: it selects the AOT captions and object names, and the
    // output group in place of the Convert button.
    FAOTCalibration.Output = true;
    BuildCalibrationPage(FAOTCalibration, QStringLiteral("AOTCal"));
    FAOTCheck.Page = pgAOTCheck;
    BuildCheckPage(FAOTCheck, QStringLiteral("AOT"), 8);
    BuildResultsPage(pgAOTResults, QStringLiteral("AOT"), true);
    // Adding the first tab to an empty QTabWidget makes it current and emits this signal.
    // Connecting after the pages are complete keeps PageChanged from running while controls it
    // works with are still missing.
    connect(PageControl, &QTabWidget::currentChanged, this,
            Guarded([this](int index) { PageChanged(index); }));

    BuildStatusPanel();
    // The timer is only created and connected here; it has no interval yet and does not run until
    // started elsewhere in the class.
    PollTimer = new QTimer(this);
    PollTimer->setObjectName(QStringLiteral("PollTimer"));
    connect(PollTimer, &QTimer::timeout, this, Guarded([this] { PollTimerTick(); }));
}

// Fills the panel to the right of the pages. The captions for firmware, revision and serial number
// are fixed labels that are not kept, while the labels for the values are kept in members so that
// they can be rewritten for another module.
void TForm_VTQConfigure::BuildStatusPanel() {
    GroupBox_ModuleDetected =
        MakeGroup(this, QStringLiteral("GroupBox_ModuleDetected"), QStringLiteral("Module Detected"),
                  Scaled(kPanelLeft, kPageTop + 20, kPanelWidth, kPanelHeight));
    QWidget* panel = GroupBox_ModuleDetected;
    Label_ModelName = MakeLabel(panel, QStringLiteral("Label_ModelName"), QString(), Scaled(8, 20, 184, 17));
    QFont bold = Label_ModelName->font();
    bold.setBold(true);
    Label_ModelName->setFont(bold);
    Label_ModuleType =
        MakeLabel(panel, QStringLiteral("Label_ModuleType"), QString(), Scaled(8, 40, 184, 17));
    Label_Hardware = MakeLabel(panel, QStringLiteral("Label_Hardware"), QString(), Scaled(8, 60, 184, 34));
    Label_Hardware->setWordWrap(true);
    Label_Hardware->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // One line per channel, 20 units apart: the eighth starts at 240 and ends at 257, which leaves
    // it clear of the firmware line at 270. A ninth line would run into that one.
    for (int i = 0; i < 8; ++i)
        FChannelLabels.append(MakeLabel(panel, QStringLiteral("Label_Channel") + QString::number(i + 1),
                                        QString(), Scaled(8, 100 + 20 * i, 184, 17)));
    MakeLabel(panel, QStringLiteral("Label_FirmwareCaption"), QStringLiteral(" Firmware version:"),
              Scaled(8, 270, 120, 17));
    Label_Firmware = MakeLabel(panel, QStringLiteral("Label_Firmware"), QString(), Scaled(130, 270, 62, 17));
    MakeLabel(panel, QStringLiteral("Label_PCBRevisionCaption"), QStringLiteral(" PCB Revision: "),
              Scaled(8, 290, 120, 17));
    Label_PCBRevision =
        MakeLabel(panel, QStringLiteral("Label_PCBRevision"), QString(), Scaled(130, 290, 62, 17));
    MakeLabel(panel, QStringLiteral("Label_PCBSerialCaption"), QStringLiteral("PCB Serial Number: "),
              Scaled(8, 310, 184, 17));
    Label_PCBSerial = MakeLabel(panel, QStringLiteral("Label_PCBSerial"), QString(), Scaled(8, 330, 184, 17));
    Button_UpdateStatusPanel =
        AddButton(panel, QStringLiteral("Button_UpdateStatusPanel"), QStringLiteral("Update Status Panel"),
                  Scaled(8, 400, 184, 25), [this] { RefreshStatusPanel(); });
    Button_UpdateStatusPanel->setVisible(false);
    Label_ModuleLost =
        MakeLabel(panel, QStringLiteral("Label_ModuleLost"), QString(), Scaled(8, 352, 184, 17));
    Label_ModuleLost->setStyleSheet(QStringLiteral("color: red;"));
    // Uses the same handler as the button on the Connect page, so reconnecting takes the port
    // selected there and gives the same messages if there is none.
    Button_Reconnect = AddButton(panel, QStringLiteral("Button_Reconnect"), QStringLiteral("Reconnect"),
                                 Scaled(8, 370, 184, 25), [this] { ConnectClicked(); });
    ShowModuleLost(false);
}

void TForm_VTQConfigure::BuildConnectPage() {
    QWidget* page = AddPage(pgConnect, QStringLiteral("TabSheet_Connect"), QStringLiteral("Connect"), 0);
    QGroupBox* group = MakeGroup(page, QStringLiteral("GroupBox_ModbusRTU"),
                                 QStringLiteral("MODBUS RTU Communications"), Scaled(16, 16, 300, 210));
    // The two extra captions label the port list and the address box created below, at 122 and
    // 154, in the row spacing that MakeSerialLists uses.
    const std::array<QComboBox*, 3> lists =
        MakeSerialLists(group, QString(), {"Port: ", "Slave Adress:"}, 130, 140);
    ComboBox_BaudRate = lists[0];
    ComboBox_Parity = lists[1];
    ComboBox_StopBits = lists[2];
    ComboBox_Port = MakeCombo(group, QStringLiteral("ComboBox_Port"), {}, -1, Scaled(130, 122, 160, 23));
    // Keeps a long port name from widening the box beyond its group, while the wider view on the
    // next line still lets the opened list show such names more fully.
    ComboBox_Port->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox_Port->view()->setMinimumWidth(ScaleValue(240));
    // Routes focus and mouse events of the port list through eventFilter, which brings the list of
    // ports up to date before the box itself handles the event.
    ComboBox_Port->installEventFilter(this);
    // Keeps a port selected whenever there is one: if the index falls to -1 with items present,
    // the first is chosen. That emits the signal once more, now with index 0, and ends there. With
    // an empty list the index stays at -1, the case for which ConnectClicked has its own message.
    connect(ComboBox_Port, &QComboBox::currentIndexChanged, this, [this] {
        if (ComboBox_Port->currentIndex() < 0 && ComboBox_Port->count() > 0)
            ComboBox_Port->setCurrentIndex(0);
    });
    SpinEdit_SlaveAddress = new TSpinEdit(group);
    SpinEdit_SlaveAddress->setObjectName(QStringLiteral("SpinEdit_SlaveAddress"));
    SpinEdit_SlaveAddress->SetMinValue(1);
    SpinEdit_SlaveAddress->SetMaxValue(100);
    // RestoreConnectionSettings accepts a stored address only within these same limits, 1 to 100.
    // The two places have to be changed together.
    SpinEdit_SlaveAddress->setRange(1, 100);
    SpinEdit_SlaveAddress->SetValue(100);
    SpinEdit_SlaveAddress->setGeometry(Scaled(130, 154, 80, 23));
    AddButton(page, QStringLiteral("Button_Connect"), QStringLiteral("Connect to Module"),
              Scaled(16, 240, 140, 27), [this] { ConnectClicked(); });
}

void TForm_VTQConfigure::BuildCommsPage() {
    QWidget* page = AddPage(pgComms, QStringLiteral("TabSheet_Comms"), QStringLiteral("Comms"), 1);
    QLabel* note =
        MakeLabel(page, QStringLiteral("Label_CommsNote"),
                  QStringLiteral("Note: Clicking the Set comms button will change the communications "
                                 "settings of the module to those displayed here. You must reset the "
                                 "module for the new comms settings to take effect."),
                  Scaled(16, 12, 520, 48));
    note->setWordWrap(true);
    QGroupBox* group = MakeGroup(page, QStringLiteral("GroupBox_SetModuleComms"),
                                 QStringLiteral("Set Module Comms"), Scaled(16, 68, 320, 200));
    // The caption is the fourth, at 126, for the time-out picker placed below at 122. These lists
    // are separate from those on the Connect page: they hold the settings to be given to the
    // module, not those used to reach it.
    const std::array<QComboBox*, 3> lists =
        MakeSerialLists(group, QStringLiteral("Comms"), {"Modbus Output Timeout:"}, 170, 130);
    ComboBox_CommsBaudRate = lists[0];
    ComboBox_CommsParity = lists[1];
    ComboBox_CommsStopBits = lists[2];
    TimeEdit_ModbusTimeout =
        MakeTimePicker(group, QStringLiteral("TimeEdit_ModbusTimeout"), Scaled(170, 122, 80, 23));
    // Runs on every change of the time, typed or set by code, so the time-out passes through the
    // same clamp as the update times of the pulsed outputs.
    connect(TimeEdit_ModbusTimeout, &QTimeEdit::timeChanged, this,
            [this] { ClampUpdateTime(TimeEdit_ModbusTimeout); });
    AddButton(group, QStringLiteral("Button_SetComms"), QStringLiteral("Set comms"), Scaled(16, 160, 100, 27),
              [this] { SetModuleComms(); });
}

void TForm_VTQConfigure::BuildPulseInputsSetupPage() {
    QWidget* page = AddPage(pgPulseInputsSetup, QStringLiteral("TabSheet_PulseInputsSetup"),
                            QStringLiteral("Pulse Inputs Setup"), 1);
    QGroupBox* group = MakeGroup(page, QStringLiteral("GroupBox_MaxRates"),
                                 QStringLiteral("Maximum Pulse Rate (Hz)"), Scaled(16, 16, 320, 180));
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        MakeLabel(group, QStringLiteral("Label_MaxRate") + n, QStringLiteral("DIO") + n,
                  Scaled(16, 32 + 32 * i, 50, 17));
        QLineEdit* rate =
            MakeEdit(group, QStringLiteral("Edit_MaxRate") + n, Scaled(70, 30 + 32 * i, 100, 21));
        // textChanged also fires when code fills the edit, so a value read from the module clears
        // the unread mark just as typing does. Emptying the edit leaves the mark alone, since an
        // empty edit shows no value that could replace the unread one.
        connect(rate, &QLineEdit::textChanged, this, [rate](const QString& text) {
            if (!text.isEmpty())
                ClearUnread(rate);
        });
        FMaxRates.append(rate);
        FDiv10.append(MakeCheck(group, QStringLiteral("CheckBox_Div10_") + n, QStringLiteral("Div 10"),
                                Scaled(190, 30 + 32 * i, 100, 21)));
    }
    Button_ReadMaxRates =
        AddButton(page, QStringLiteral("Button_ReadMaxRates"), QStringLiteral("Read from module"),
                  Scaled(16, 210, 130, 27), [this] { ReadMaximumRates(); });
    Button_SaveMaxRates =
        AddButton(page, QStringLiteral("Button_SaveMaxRates"), QStringLiteral("Save Max Rates"),
                  Scaled(160, 210, 130, 27), [this] { SaveMaximumRates(); });
}

// This page belongs to the page sets of all three module kinds, so its eight pickers are not tied
// to the digital module alone.
void TForm_VTQConfigure::BuildPulsedOutputsSetupPage() {
    QWidget* page = AddPage(pgPulsedOutputsSetup, QStringLiteral("TabSheet_PulsedOutputsSetup"),
                            QStringLiteral("Pulsed Outputs Setup"), 1);
    QGroupBox* group = MakeGroup(page, QStringLiteral("GroupBox_PulseOutUpdateTime"),
                                 QStringLiteral("Pulse Out Update Time"), Scaled(16, 16, 240, 300));
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::number(i + 1);
        MakeLabel(group, QStringLiteral("Label_UpdateTime") + n, QStringLiteral("DIO") + n,
                  Scaled(16, 32 + 32 * i, 50, 17));
        QTimeEdit* picker =
            MakeTimePicker(group, QStringLiteral("TimeEdit_UpdateTime") + n, Scaled(80, 28 + 32 * i, 80, 23));
        // Slots run in the order they were connected, so the time is clamped first and the unread
        // mark is cleared afterwards. Captured pointers are enough here, as pickers live as long
        // as the form that receives the signal.
        connect(picker, &QTimeEdit::timeChanged, this, [this, picker] { ClampUpdateTime(picker); });
        connect(picker, &QTimeEdit::timeChanged, this, [picker] { ClearUnread(picker); });
        FUpdateTimes.append(picker);
    }
    AddButton(page, QStringLiteral("Button_ReadUpdateTimes"), QStringLiteral("Read from module"),
              Scaled(16, 330, 130, 27), [this] { ReadUpdateTimes(); });
    AddButton(page, QStringLiteral("Button_SaveUpdateTimes"), QStringLiteral("Save Update Times"),
              Scaled(160, 330, 130, 27), [this] { SaveUpdateTimes(); });
}

// Builds the check page of all three module kinds. The columns shared by them are always made; the
// pulse inputs exist only on the DIO page, the scaled values only on the AIN page and the output
// edits only on the AOT page. Code that walks those lists must expect them to be empty for the
// other pages.
void TForm_VTQConfigure::BuildCheckPage(TCheckPage& check, const QString& prefix, int outputs) {
    QWidget* page = AddPage(check.Page, QStringLiteral("TabSheet_") + prefix + QStringLiteral("Check"),
                            prefix + QStringLiteral(" Check"), 0);
    // Sixteen rows need the tighter spacing: they end at 26 + 26 * 16 = 442 and the buttons below
    // start at 454, inside the page height of 510. Eight rows at 30 units match the spacing of the
    // value columns beside them.
    const int rowHeight = outputs > 8 ? 26 : 30;
    MakeLabel(page, prefix + QStringLiteral("_OutputsHeading"), QStringLiteral("Outputs"),
              Scaled(8, 6, 120, 17));
    MakeLabel(page, prefix + QStringLiteral("_InputsHeading"), QStringLiteral("Inputs"),
              Scaled(150, 6, 60, 17));
    for (int i = 0; i < outputs; ++i) {
        const QString n = QString::number(i + 1);
        const int top = 26 + rowHeight * i;
        MakeLabel(page, QStringLiteral("Label_") + prefix + QStringLiteral("Output") + n,
                  QStringLiteral("DIO") + n, Scaled(8, top, 40, 17));
        // Radio buttons with the same parent exclude one another, and all rows share the page as
        // parent. Without a group of its own for each row, switching one output ON would clear the
        // choice in every other row.
        auto* rowGroup = new QButtonGroup(page);
        auto* on = new QRadioButton(QStringLiteral("ON"), page);
        on->setObjectName(QStringLiteral("RadioButton_") + prefix + QStringLiteral("On") + n);
        on->setGeometry(Scaled(48, top, 46, 17));
        auto* off = new QRadioButton(QStringLiteral("OFF"), page);
        off->setObjectName(QStringLiteral("RadioButton_") + prefix + QStringLiteral("Off") + n);
        off->setGeometry(Scaled(96, top, 46, 17));
        rowGroup->addButton(on);
        rowGroup->addButton(off);
        // OFF is the starting state of each output. Both buttons and Send start disabled, in
        // keeping with the Edit box, which starts unticked.
        off->setChecked(true);
        on->setEnabled(false);
        off->setEnabled(false);
        check.On.append(on);
        check.Off.append(off);
        check.Inputs.append(MakeLabel(page, QStringLiteral("Label_") + prefix + QStringLiteral("Input") + n,
                                      QStringLiteral("DIO") + n, Scaled(150, top, 50, 17)));
    }
    // The running left edge of the next column. The lambda below changes it through its reference
    // capture, so the order of the calls is the order of the columns on the page, and a column
    // left out closes up the gap.
    int left = 210;
    const auto column = [&](QList<QLabel*>& texts, const QString& name, const QString& heading, int count,
                            int width) {
        MakeLabel(page, name + QStringLiteral("Heading"), heading, Scaled(left, 2, width + 22, 32))
            ->setWordWrap(true);
        for (int i = 0; i < count; ++i) {
            const QString n = QString::number(i + 1);
            MakeLabel(page, name + QStringLiteral("Caption") + n, n, Scaled(left, 38 + 30 * i, 12, 17));
            texts.append(MakeValue(page, name + n, left + 14, 38 + 30 * i, width));
        }
        // The column takes 14 units for its row number and then the value width, plus a gap of 10.
        // On the DIO page the edge thus moves from 210 to 306 after the 72-wide counts and to 388
        // after the 58-wide rates.
        left += width + 24;
    };
    if (check.Page == pgDIOCheck) {
        column(check.PulseInCounts, QStringLiteral("Label_DIOPulseInCount"),
               QStringLiteral("Pulse Input count"), 4, 72);
        column(check.PulseInRates, QStringLiteral("Label_DIOPulseInRate"), QStringLiteral("Pulse Input rate"),
               4, 58);
    }
    if (check.Page == pgAINCheck)
        column(check.Scaled, QStringLiteral("Label_AINScaled"), QStringLiteral("Scaled"), 8, 58);
    if (check.Page == pgAOTCheck) {
        MakeLabel(page, QStringLiteral("Label_AOTOutputsHeading"), QStringLiteral("Analog Outputs"),
                  Scaled(left, 2, 100, 32))
            ->setWordWrap(true);
        for (int i = 0; i < 8; ++i) {
            const QString n = QString::number(i + 1);
            MakeLabel(page, QStringLiteral("Label_AOTOutputCaption") + n, QStringLiteral("AOT") + n,
                      Scaled(left, 38 + 30 * i, 34, 17));
            check.Outputs.append(
                MakeEdit(page, QStringLiteral("Edit_AOTOutput") + n, Scaled(left + 36, 36 + 30 * i, 62, 21)));
        }
        QGroupBox* copy = MakeGroup(page, QStringLiteral("GroupBox_CopyToAll"), QStringLiteral("Copy to All"),
                                    Scaled(left, 270, 104, 84));
        // The value typed here is handed out by CopyOutputs, started by the button beneath; typing
        // alone changes none of the eight outputs.
        check.CopyEdit = MakeEdit(copy, QStringLiteral("Edit_AOTCopy"), Scaled(8, 20, 88, 21));
        AddButton(copy, QStringLiteral("Button_AOTCopy"), QStringLiteral("<-- Copy"), Scaled(8, 48, 88, 25),
                  [this] { CopyOutputs(); });
        left += 120;
    }
    column(check.PulseOutCounts, QStringLiteral("Label_") + prefix + QStringLiteral("PulseOutCount"),
           QStringLiteral("Pulse Output count"), 8, 58);
    column(check.PulseOutTargets, QStringLiteral("Label_") + prefix + QStringLiteral("PulseOutTarget"),
           QStringLiteral("Pulse Output Target"), 8, 58);
    const int bottom = 26 + rowHeight * outputs + 12;
    check.Edit = MakeCheck(page, QStringLiteral("CheckBox_") + prefix + QStringLiteral("Edit"),
                           QStringLiteral("Edit"), Scaled(8, bottom + 4, 60, 21));
    // The connections keep a reference to check, which must therefore be one of the form's own
    // members and never a temporary or a copy.
    connect(check.Edit, &QCheckBox::toggled, this, Guarded([this, &check] { EditClicked(check); }));
    check.Send =
        AddButton(page, QStringLiteral("Button_") + prefix + QStringLiteral("Send"), QStringLiteral("Send"),
                  Scaled(72, bottom, 80, 27), [this, &check] { SendDigitalOutputs(check); });
    check.Send->setEnabled(false);
    // Placed relative to where the last column ended, at height 280, below the eight value rows
    // that end at 265. On the DIO page the edge is at 552, which puts the button at 422.
    check.EditTargets =
        AddButton(page, QStringLiteral("Button_") + prefix + QStringLiteral("EditTargets"),
                  QStringLiteral("Edit Targets"), Scaled(std::max(left - 130, 300), 280, 110, 27),
                  [this, &check] { EditTargetsClicked(check); });
}

// Serves four input pages and two output pages, told apart by the fields that BuildControls has
// set. The handlers hold a reference to config, so it must be a member of the form.
void TForm_VTQConfigure::BuildConfigPage(TConfigPage& config, const QString& prefix) {
    // Built once, on the first call, and indexed by TPage. Pages that are not configuration pages
    // have an empty text in this array, so a new configuration page needs an entry here as well.
    static const std::array<QString, PageCount> captions = [] {
        std::array<QString, PageCount> texts;
        texts[pgSEVoltageInput] = QStringLiteral("Single-ended Voltage input");
        texts[pgDiffVoltageInput] = QStringLiteral("Differential Voltage input");
        texts[pgSECurrentInput] = QStringLiteral("Single-ended Current Input");
        texts[pgDiffCurrentInput] = QStringLiteral("Differential Current Input");
        texts[pgVoltageOutput] = QStringLiteral("Voltage Output");
        texts[pgCurrentOutput] = QStringLiteral("Current Output");
        return texts;
    }();
    QWidget* page = AddPage(config.Page, QStringLiteral("TabSheet_") + prefix, captions[config.Page], 1);
    QGroupBox* dip = MakeGroup(page, QStringLiteral("GroupBox_") + prefix + QStringLiteral("DIP"),
                               QStringLiteral("DIP switches"), Scaled(8, 8, 580, 110));
    // The voltage inputs share one picture; each current page shows its own twice.
    const std::uint16_t first = config.Output || !config.Voltage ? config.SwitchWords.first() : 0;
    // The pictures show eight switches each. An output page takes the low byte of its first word
    // and the high byte of its last: with 585, which is 512 + 73, the first picture shows 73,
    // switches 1, 4 and 7, and the second shows 2, switch 2 alone. Input pages repeat the first
    // picture.
    const std::uint16_t second = config.Output ? config.SwitchWords.last() >> 8 : first;
    MakePicture(dip, QStringLiteral("Image_") + prefix + u'1', DipPicture(std::uint8_t(first)), 12, 30);
    MakePicture(dip, QStringLiteral("Image_") + prefix + u'2', DipPicture(std::uint8_t(second)), 150, 30);
    config.DipSet = MakeCheck(dip, QStringLiteral("CheckBox_") + prefix + QStringLiteral("DIPSet"),
                              QStringLiteral("DIP switches set?"), Scaled(300, 24, 160, 21));
    connect(config.DipSet, &QCheckBox::toggled, this, Guarded([this, &config] { DipSetClicked(config); }));
    config.SaveConfig = AddButton(dip, QStringLiteral("Button_") + prefix + QStringLiteral("SaveConfig"),
                                  QStringLiteral("Save configuration"), Scaled(300, 60, 150, 27),
                                  [this, &config] { SaveConfigurationClicked(config); });
    config.Scale = MakeGroup(page, QStringLiteral("GroupBox_") + prefix + QStringLiteral("Scale"),
                             QStringLiteral("Scale"), Scaled(8, 126, 580, 340));
    QStringList rows;
    const QString channel = config.Output ? QStringLiteral("AOT") : QStringLiteral("AIN");
    // A differential input uses two terminals, so the loop steps by 2 and gives four rows, from
    // "AIN1 - AIN2" to "AIN7 - AIN8". Counting from zero, row r then stands for inputs 2r + 1 and
    // 2r + 2; on the other pages it stands for channel r + 1.
    for (int i = 1; i <= 8; i += config.Differential ? 2 : 1)
        rows.append(config.Differential ? QStringLiteral("AIN%1 - AIN%2").arg(i).arg(i + 1)
                                        : channel + QString::number(i));
    const QStringList& columns = config.Voltage ? VoltageColumns : CurrentColumns;
    config.Grid = new TRadioGrid(config.Scale, QStringLiteral("RadioButton_") + prefix, rows, columns,
                                 {12, 20, 100, 80, config.Differential ? 30 : 26});
    // Source or sink is a choice on the current output page alone, so SourceSink is created for no
    // other page. Code shared by the six pages must check which page it has before using the grid.
    if (config.Page == pgCurrentOutput)
        config.SourceSink =
            new TRadioGrid(config.Scale, QStringLiteral("RadioButton_") + prefix + QStringLiteral("SS"), rows,
                           {QStringLiteral("Source"), QStringLiteral("Sink")}, {360, 20, 0, 70, 26});
    // A choice made in a row replaces the value that could not be read, so the mark on that row's
    // title is cleared.
    connect(config.Grid, &TRadioGrid::RowChosen, this,
            [&config](int row) { ClearUnread(config.Grid->Title(row)); });
    config.SaveScales =
        AddButton(config.Scale, QStringLiteral("Button_") + prefix + QStringLiteral("SaveScales"),
                  QStringLiteral("Save scales to module"), Scaled(12, 300, 160, 27),
                  [this, &config] { SaveScalesClicked(config); });
    config.ReadScales =
        AddButton(config.Scale, QStringLiteral("Button_") + prefix + QStringLiteral("ReadScales"),
                  QStringLiteral("Read from module"), Scaled(190, 300, 140, 27),
                  [this, &config] { ReadScalesClicked(config); });
    // The scales start disabled on all six pages. The button that saves the configuration starts
    // enabled on the output pages only; on an input page it begins disabled.
    SetScaleGroupEnabled(config, false);
    config.SaveConfig->setEnabled(config.Output);
}

// Builds the input and the output calibration page. Both have a grid for two measured points per
// channel and, beside it, the span and offset that CalculateCalibration works out from that grid.
// Only the end of the page differs, according to calibration.Output.
void TForm_VTQConfigure::BuildCalibrationPage(TCalibrationPage& calibration, const QString& prefix) {
    const QString channel = calibration.Output ? QStringLiteral("AOT") : QStringLiteral("AIN");
    QWidget* page = AddPage(calibration.Page, QStringLiteral("TabSheet_") + prefix,
                            channel + QStringLiteral(" Calibration"), 1);
    QGroupBox* grid = MakeGroup(page, QStringLiteral("GroupBox_") + prefix + QStringLiteral("Grid"),
                                QStringLiteral("Calculation Grid"), Scaled(8, 8, 420, 344));
    // Columns: live raw, raw low, its copy button, reading low, raw high, its copy button, reading high.
    constexpr int left[] = {44, 114, 188, 212, 266, 340, 364};
    const QStringList headings = {"Live raw", "Raw Low", "", "Reading low", "Raw High", "", "Reading high"};
    // A heading is as wide as the distance to the next column: "Raw Low" gets 188 - 114 = 74
    // units. The last column has no successor, so the index stays put, the difference is zero and
    // a width of 50 is added. The copy buttons have empty headings and get no label.
    for (int c = 0; c < headings.size(); ++c)
        if (!headings[c].isEmpty())
            MakeLabel(grid,
                      QStringLiteral("Label_") + prefix + QStringLiteral("Heading") + QString::number(c + 1),
                      headings[c],
                      Scaled(left[c], 37, left[c + 1 < 7 ? c + 1 : c] - left[c] + (c == 6 ? 50 : 0), 28))
                ->setWordWrap(true);
    // One line above the headings and below the group's frame, centred on the copy buttons.
    QLabel* copyTo = MakeLabel(grid, QStringLiteral("Label_") + prefix + QStringLiteral("CopyTo"),
                               QStringLiteral("Copy to"), Scaled(left[2] - 52, 20, 60, 16));
    copyTo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    MakeLabel(grid, QStringLiteral("Label_") + prefix + QStringLiteral("CopyGrid"), QStringLiteral("grid"),
              Scaled(left[2] + 11, 20, 36, 16));
    // Appends one edit to the given list. Lists are filled in channel order, so the same index in
    // RawLow, ReadingLow, RawHigh and ReadingHigh always refers to the same channel.
    const auto edit = [&](QList<QLineEdit*>& edits, const QString& name, int column, int top, int width) {
        edits.append(
            MakeEdit(grid, QStringLiteral("Edit_") + prefix + name, Scaled(left[column], top, width, 21)));
    };
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::number(i + 1);
        const int top = 66 + 30 * i;
        MakeLabel(grid, QStringLiteral("Label_") + prefix + QStringLiteral("Channel") + n, channel + n,
                  Scaled(8, top + 2, 34, 17));
        calibration.LiveRaw.append(MakeValue(
            grid, QStringLiteral("Label_") + prefix + QStringLiteral("LiveRaw") + n, left[0], top + 2, 65));
        edit(calibration.RawLow, QStringLiteral("RawLow") + n, 1, top, 72);
        // Captured by value below, so each copy button keeps its own row number; a reference to
        // the loop variable would be invalid once the loop has ended.
        const int row = i;
        AddButton(grid, QStringLiteral("Button_") + prefix + QStringLiteral("CopyLow") + n,
                  QStringLiteral("<"), Scaled(left[2], top, 20, 21),
                  [this, &calibration, row] { CopyLiveRaw(calibration, row, false); });
        edit(calibration.ReadingLow, QStringLiteral("ReadingLow") + n, 3, top, 50);
        edit(calibration.RawHigh, QStringLiteral("RawHigh") + n, 4, top, 72);
        // The raw values alone are limited to what the validator accepts. The readings are left
        // open, and each validator belongs to its edit and is deleted with it.
        for (QLineEdit* raw : {calibration.RawLow.last(), calibration.RawHigh.last()})
            raw->setValidator(new TVtqRawValueValidator(raw));
        AddButton(grid, QStringLiteral("Button_") + prefix + QStringLiteral("CopyHigh") + n,
                  QStringLiteral("<"), Scaled(left[5], top, 20, 21),
                  [this, &calibration, row] { CopyLiveRaw(calibration, row, true); });
        edit(calibration.ReadingHigh, QStringLiteral("ReadingHigh") + n, 6, top, 50);
    }
    AddButton(grid, QStringLiteral("Button_") + prefix + QStringLiteral("ClearGrid"),
              QStringLiteral("Clear grid"), Scaled(8, 310, 90, 27),
              [this, &calibration] { ClearCalibrationGrid(calibration); });
    QGroupBox* values = MakeGroup(page, QStringLiteral("GroupBox_") + prefix + QStringLiteral("Calibration"),
                                  QStringLiteral("Calibration"), Scaled(434, 8, 160, 344));
    MakeLabel(values, QStringLiteral("Label_") + prefix + QStringLiteral("Span"), QStringLiteral("SPAN"),
              Scaled(8, 44, 72, 17));
    MakeLabel(values, QStringLiteral("Label_") + prefix + QStringLiteral("Offset"), QStringLiteral("OFFSET"),
              Scaled(82, 44, 72, 17));
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::number(i + 1);
        calibration.Span.append(MakeEdit(values,
                                         QStringLiteral("Edit_") + prefix + QStringLiteral("Span") + n,
                                         Scaled(8, 66 + 30 * i, 72, 21)));
        calibration.Offset.append(MakeEdit(values,
                                           QStringLiteral("Edit_") + prefix + QStringLiteral("Offset") + n,
                                           Scaled(82, 66 + 30 * i, 72, 21)));
        // The same rule as for the maximum pulse rates: any text that is not empty clears the
        // unread mark, whether it was typed, calculated or read, while an empty edit keeps it.
        for (QLineEdit* edit : {calibration.Span.last(), calibration.Offset.last()})
            connect(edit, &QLineEdit::textChanged, this, [edit](const QString& text) {
                if (!text.isEmpty())
                    ClearUnread(edit);
            });
    }
    // Adds a button below the grid with the common width of 180. Two columns start at 8 and 196,
    // so neighbours are 8 units apart.
    const auto button = [&](const QString& name, const QString& caption, int left, int top,
                            const std::function<void()>& onClick) {
        return AddButton(page, QStringLiteral("Button_") + prefix + name, caption, Scaled(left, top, 180, 27),
                         onClick);
    };
    button(QStringLiteral("Calculate"), QStringLiteral("Calculate from grid"), 8, 360,
           [this, &calibration] { CalculateCalibration(calibration); });
    button(QStringLiteral("SaveCal"), QStringLiteral("Save to module"), 196, 360,
           [this, &calibration] { SaveCalibration(calibration); });
    button(QStringLiteral("ReadCal"), QStringLiteral("Read from module"), 8, 392,
           [this, &calibration] { ReadCalibration(calibration); });
    button(QStringLiteral("Defaults"), QStringLiteral("Default values"), 196, 392,
           [this, &calibration] { DefaultCalibration(calibration); });
    // Only the input page has the conversion, and it ends here. The controls below are created for
    // the output page alone, so All, Low and High must not be used with the input calibration.
    if (!calibration.Output) {
        calibration.Convert = button(QStringLiteral("Convert"), QStringLiteral("Convert to $0000 - $FFFF"), 8,
                                     424, [this] { ConvertInputCalibration(); });
        return;
    }
    QGroupBox* output = MakeGroup(page, QStringLiteral("GroupBox_AOTCalOutput"),
                                  QStringLiteral("Analog output"), Scaled(384, 356, 210, 84));
    calibration.All = MakeEdit(output, QStringLiteral("Edit_AOTCalAll"), Scaled(12, 24, 90, 21));
    MakeLabel(output, QStringLiteral("Label_AOTCalAll"), QStringLiteral("All AOT"), Scaled(12, 50, 90, 17));
    calibration.Low = new QRadioButton(QStringLiteral("Low"), output);
    calibration.Low->setObjectName(QStringLiteral("RadioButton_AOTCalLow"));
    calibration.Low->setGeometry(Scaled(120, 24, 80, 21));
    calibration.High = new QRadioButton(QStringLiteral("High"), output);
    calibration.High->setObjectName(QStringLiteral("RadioButton_AOTCalHigh"));
    calibration.High->setGeometry(Scaled(120, 50, 80, 21));
    // Changing the choice makes both buttons emit toggled, one with false and one with true. The
    // test lets only the newly chosen one write its value. Nothing is sent to the module here; the
    // edit is merely filled, and its text can still be changed.
    connect(calibration.Low, &QRadioButton::toggled, this, [&calibration](bool checked) {
        if (checked)
            calibration.All->setText(QStringLiteral("16384"));
    });
    connect(calibration.High, &QRadioButton::toggled, this, [&calibration](bool checked) {
        if (checked)
            calibration.All->setText(QStringLiteral("49152"));
    });
}

// Builds the three results pages. The analogue ones have 8 digital channels instead of 16, do
// without the two pulse input rows and get a table and a second button in addition.
void TForm_VTQConfigure::BuildResultsPage(TPage page, const QString& prefix, bool analogue) {
    QWidget* sheet = AddPage(page, QStringLiteral("TabSheet_") + prefix + QStringLiteral("Results"),
                             prefix + QStringLiteral(" Results"), 1);
    QGroupBox* grid = MakeGroup(sheet, QStringLiteral("GroupBox_") + prefix + QStringLiteral("PassFail"),
                                QStringLiteral("PASS / FAIL Grid"), Scaled(8, 8, 580, analogue ? 190 : 230));
    const int bits = analogue ? 8 : 16;
    QList<std::pair<QString, int>> rows = {{QStringLiteral("Digital inputs"), bits},
                                           {QStringLiteral("Digital outputs"), bits},
                                           {QStringLiteral("Pulsed outputs"), 8},
                                           {QStringLiteral("Pulsed out counts"), 8}};
    if (!analogue) {
        rows.append({QStringLiteral("Pulse input counts"), 4});
        rows.append({QStringLiteral("Pulse input rates"), 4});
    }
    for (int r = 0; r < rows.size(); ++r) {
        const int top = 24 + 26 * r;
        const QString rowName = prefix + QStringLiteral("Row") + QString::number(r + 1);
        MakeLabel(grid, QStringLiteral("Label_") + rowName, rows[r].first, Scaled(8, top, 110, 17));
        QList<QCheckBox*> boxes;
        for (int i = 0; i < rows[r].second; ++i)
            boxes.append(MakeCheck(grid,
                                   QStringLiteral("CheckBox_") + rowName + u'_' + QString::number(i + 1),
                                   QString(), Scaled(120 + 22 * i, top, 18, 17)));
        QCheckBox* all = MakeCheck(grid, QStringLiteral("CheckBox_") + rowName + QStringLiteral("_ALL"),
                                   QStringLiteral("ALL"), Scaled(510, top, 50, 17));
        // The list of boxes is captured by value, because the local variable is gone when the box
        // is clicked. The link works one way: ALL ticks or clears the whole row, but changing a
        // single box leaves ALL as it was.
        connect(all, &QCheckBox::toggled, this, [boxes](bool checked) {
            for (QCheckBox* box : boxes)
                box->setChecked(checked);
        });
    }
    // Leaves room for the group above: it ends at 8 + 190 = 198 on the analogue pages and at 238
    // on the digital one, so the line below starts 8 units further down in both cases.
    const int top = analogue ? 206 : 246;
    auto* date = new QDateEdit(QDate::currentDate(), sheet);
    date->setObjectName(QStringLiteral("DateEdit_") + prefix + QStringLiteral("Results"));
    date->setGeometry(Scaled(8, top, 110, 23));
    MakeLabel(sheet, QStringLiteral("Label_") + prefix + QStringLiteral("Date"), QStringLiteral("Date"),
              Scaled(124, top + 3, 40, 17));
    // Recording results is not part of the program.
    AddButton(sheet, QStringLiteral("Button_") + prefix + QStringLiteral("ResultsSave"),
              QStringLiteral("Save"), Scaled(170, top, 80, 27), [] {});
    if (!analogue)
        return;
    AddButton(sheet, QStringLiteral("Button_") + prefix + QStringLiteral("TestAnalogs"),
              QStringLiteral("Test Analogs"), Scaled(260, top, 110, 27), [] {});
    auto* table = new QTableWidget(11, 13, sheet);
    table->setObjectName(QStringLiteral("StringGrid_") + prefix + QStringLiteral("Results"));
    table->setGeometry(Scaled(8, top + 36, 580, 230));
    table->horizontalHeader()->setDefaultSectionSize(ScaleValue(48));
    table->verticalHeader()->setDefaultSectionSize(ScaleValue(19));
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    if (page == pgAINResults)
        StringGrid_AINResults = table;
}

// Lists the tabs that go with each module kind; true marks a factory page, shown only when
// FactoryPagesEnabled is set. pgPulsedOutputsSetup and pgComms occur in all three sets. pgConnect
// is in none, so hiding the sets leaves it visible.
void TForm_VTQConfigure::BuildPageSets() {
    FPageSets[msDigital] = {{pgPulseInputsSetup, false},
                            {pgDIOCheck, false},
                            {pgPulsedOutputsSetup, false},
                            {pgDIOResults, true},
                            {pgComms, false}};
    FPageSets[msInput] = {
        {pgSEVoltageInput, false},     {pgDiffVoltageInput, false}, {pgSECurrentInput, false},
        {pgDiffCurrentInput, false},   {pgAINCalibration, true},    {pgAINCheck, false},
        {pgPulsedOutputsSetup, false}, {pgAINResults, true},        {pgComms, false}};
    FPageSets[msOutput] = {{pgVoltageOutput, false}, {pgCurrentOutput, false},      {pgAOTCalibration, true},
                           {pgAOTCheck, false},      {pgPulsedOutputsSetup, false}, {pgAOTResults, true},
                           {pgComms, false}};
}

// Sets the visibility of each tab in the set, including those shared with other sets. Hide the
// unwanted sets first and show the wanted one last; the other way round, hiding would take the
// shared tabs away again.
void TForm_VTQConfigure::ShowPageSet(TModuleSet set, bool visible) {
    for (const TTabSheetSet& entry : FPageSets[set]) {
        // A tab appears if it passes both limits. For the digital set in restricted mode that
        // leaves the DIO check page alone; in unrestricted mode without factory pages, all but the
        // results page appear.
        const bool shown = visible && (FactoryPagesEnabled || !entry.Factory) &&
                           (Unrestricted || FPages[entry.Page]->property("Tag").toInt() == 0);
        PageControl->setTabVisible(entry.Page, shown);
    }
}

void TForm_VTQConfigure::SizeWindow() {
    const QRect panel = GroupBox_ModuleDetected->geometry();
    setMinimumSize(ScaleValue(kMinWidth), ScaleValue(kMinHeight));
    // QRect::right and bottom name the last pixel inside, hence the + 1. At a scale of 1 the width
    // is 616 + 200 + 10 = 826, more than the minimum of 764, while the height of 46 + 510 + 10 =
    // 566 falls short and the minimum of 569 is used.
    SetClientSize(std::max(panel.right() + 1 + ScaleValue(10), ScaleValue(kMinWidth)),
                  std::max(PageControl->geometry().bottom() + 1 + ScaleValue(10), ScaleValue(kMinHeight)));
    // These distances can be taken only after the window has its final size. They are what
    // resizeEvent works from afterwards, and a panel margin of zero tells it that this point has
    // not been reached.
    FPageRightMargin = width() - PageControl->geometry().right();
    FPanelRightMargin = width() - panel.left();
    MainMenu->setGeometry(0, 0, width(), MainMenu->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The form treats a result of zero or less as no selection, both when connecting and when storing
// the settings.
int TForm_VTQConfigure::SelectedPort() const {
    return GetSelectedCOMPort(ComboBox_Port);
}

// Called whenever the user may be about to look at the list, so ports plugged in while the window
// is open turn up without a button for it.
void TForm_VTQConfigure::RefreshPorts() {
    // Refilled under its open list, the list would lose the item the user is choosing.
    if (ComboBox_Port->view()->isVisible())
        return;
    const TIntegerArray ports = ListCOMPorts();
    QStringList items;
    for (const std::int32_t port : ports)
        items.append(COMPortItemText(port));
    QStringList shown;
    for (int i = 0; i < ComboBox_Port->count(); ++i)
        shown.append(ComboBox_Port->itemText(i));
    // The box is refilled only if its texts differ from the ports found now, so the frequent calls
    // from focus and activation events leave an unchanged list and its selection alone.
    if (items != shown)
        FillCOMPortCombo(ports, ComboBox_Port, true);
}

// Opens the window and returns when it is closed. False means that it was not shown, because
// restricted mode needs one of the three known module types; true says that it was shown, not that
// a module was reached or changed. In unrestricted mode any expected type is accepted.
bool TForm_VTQConfigure::ShowConfigurator(bool unrestricted, std::uint16_t expectedType, int port) {
    if (!unrestricted && expectedType != VTQ::DigitalIO && expectedType != VTQ::AnalogueInput &&
        expectedType != VTQ::AnalogueOutput)
        return false;
    // The list must be filled before SelectCOMPort looks for the port in it. Stored settings are
    // fetched between the two steps, since they may supply the port if the caller gave none.
    RefreshPorts();
    int chosen = port;
    if (unrestricted && !FConnectionRestored)
        RestoreConnectionSettings(chosen);
    SelectCOMPort(ComboBox_Port, chosen);
    Unrestricted = unrestricted;
    for (QWidget* control : std::initializer_list<QWidget*>{ComboBox_BaudRate, ComboBox_Parity,
                                                            ComboBox_StopBits, SpinEdit_SlaveAddress})
        control->setEnabled(unrestricted);
    // The disabled controls are still the source of the settings, so they are set to fixed values:
    // 9600 baud, no parity, 1 stop bit and address 100. They would otherwise keep what an earlier
    // unrestricted opening left in them.
    if (!unrestricted) {
        ComboBox_BaudRate->setCurrentText(QStringLiteral("9600"));
        ComboBox_Parity->setCurrentText(QStringLiteral("None"));
        ComboBox_StopBits->setCurrentText(QStringLiteral("1"));
        SpinEdit_SlaveAddress->SetValue(100);
    }
    ExpectedModuleType = expectedType;
    PageControl->setTabVisible(pgConnect, true);
    // The form can be opened repeatedly, so tabs left from the module of the last opening are
    // hidden and the user starts with the Connect page alone.
    for (const TModuleSet set : {msDigital, msInput, msOutput})
        ShowPageSet(set, false);
    ShowModal();
    return true;
}

// Started by the Connect button and by Reconnect. The two messages separate a computer without any
// port from a list in which none is selected; in both cases VTQConnect is not called.
void TForm_VTQConfigure::ConnectClicked() {
    if (SelectedPort() <= 0) {
        if (ComboBox_Port->count() == 0)
            ShowError(QStringLiteral("A serial port is required to configure these modules"));
        else
            ShowInformation(QStringLiteral("Please select a serial port"));
        return;
    }
    VTQConnect();
}

void TForm_VTQConfigure::EditTargetsClicked(const TCheckPage& page) {
    // The button that leads here was made by AddButton, so this sequence is opened inside the one
    // already held for the click. It lasts until Execute has returned.
    const TVTQConnection::TSequence sequence(Connection);
    if (FPulsedOut)
        FPulsedOut->Execute(page.PulseOutTargets, DisplayHex, Connection);
}

// Clears the module texts on showing, because the form object and its labels outlive a single
// opening and would otherwise still describe the module connected last time.
void TForm_VTQConfigure::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    GuardedCall([this] {
        ClearStatusPanel();
        SetModuleInfo(QString());
        Label_ModbusInfo->clear();
        HideZeroTo20mA = true;
        for (TConfigPage* page : {&FSECurrent, &FDiffCurrent, &FCurrentOutput})
            page->Grid->SetColumnVisible(2, !HideZeroTo20mA);
    });
}

void TForm_VTQConfigure::resizeEvent(QResizeEvent* event) {
    TForm::resizeEvent(event);
    // Resize events can arrive before SizeWindow has recorded the margins. Working with zero
    // margins would move the panel out of the window, so such events are ignored.
    if (FPanelRightMargin == 0)
        return;
    MainMenu->resize(width(), MainMenu->height());
    const QRect pages = PageControl->geometry();
    // Only the width follows the window; the pages keep their height, and their content stays
    // where the Build methods put it.
    PageControl->resize(width() - FPageRightMargin - pages.left(), pages.height());
    // The distance by which the panel is off its recorded margin. With a margin of 210 and the
    // panel at 616, widening the window to 926 gives 926 - 210 - 616 = 100. The two format buttons
    // move by the same amount and so stay above the panel.
    const int shift = width() - FPanelRightMargin - GroupBox_ModuleDetected->x();
    for (QWidget* control :
         std::initializer_list<QWidget*>{GroupBox_ModuleDetected, SpeedButton_Dec, SpeedButton_Hex})
        control->move(control->x() + shift, control->y());
}

void TForm_VTQConfigure::RestoreConnectionSettings(int& port) {
    // Set before anything can fail, so the stored settings are tried once per form. Later openings
    // then keep what the user has chosen since, even if nothing could be read the first time.
    FConnectionRestored = true;
    TTessoraRegEntries* registry = TessoraRegistry();
    int storedPort = 0;
    int address = 0;
    if (!registry || !registry->ReadVTQConnection(storedPort, address))
        return;
    // A port given by the caller takes precedence over the stored one. Through the reference, the
    // result reaches the SelectCOMPort call in ShowConfigurator.
    if (port <= 0)
        port = storedPort;
    if (address >= 1 && address <= 100)
        SpinEdit_SlaveAddress->SetValue(address);
}

void TForm_VTQConfigure::StoreConnectionSettings() const {
    TTessoraRegEntries* registry = TessoraRegistry();
    // In restricted mode the address is forced to 100, and storing it would overwrite the one the
    // user chose in unrestricted mode. Without a selected port there is nothing useful to keep, so
    // an earlier entry remains.
    if (!registry || !Unrestricted || SelectedPort() <= 0)
        return;
    try {
        registry->WriteVTQConnection(SelectedPort(), SpinEdit_SlaveAddress->Value());
    } catch (const std::exception&) {
        // Kept for the next run only when the settings can be written.
    }
}

void TForm_VTQConfigure::hideEvent(QHideEvent* event) {
    // Closed, not minimised.
    if (!event->spontaneous()) {
        Connection.Abandon();
        StoreConnectionSettings();
    }
    // The next opening then starts on the Connect page. If another page was current, this emits
    // currentChanged and PageChanged refreshes the port list.
    PageControl->setCurrentIndex(pgConnect);
    TForm::hideEvent(event);
}

void TForm_VTQConfigure::changeEvent(QEvent* event) {
    TForm::changeEvent(event);
    // The event is sent on gaining as well as losing activation, and the test keeps only the
    // first. Coming back from another window is a moment at which ports may have changed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        GuardedCall([this] { RefreshPorts(); });
}

bool TForm_VTQConfigure::eventFilter(QObject* watched, QEvent* event) {
    // Its own list opening or closing neither enters nor leaves the port list.
    const bool focus = (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
                       static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
    // A filter sees the event before the box does, so on a mouse press the ports are refreshed
    // before the list opens. The event is not consumed here; the base class decides, and the box
    // goes on to handle it.
    if (watched == ComboBox_Port && (focus || event->type() == QEvent::MouseButtonPress))
        GuardedCall([this] { RefreshPorts(); });
    return TForm::eventFilter(watched, event);
}

void TForm_VTQConfigure::PageChanged(int index) {
    // Spans the whole page change, so that anything the redisplay asks of the module falls within
    // one sequence.
    const TVTQConnection::TSequence sequence(Connection);
    if (index == pgConnect)
        RefreshPorts();
    else
        RedisplayPage(TPage(index), true);
}

// Brings the values of a page up to date. The index of the tab is used directly as the page, and
// shown is true when the user has just opened it, false when a page already open is to be drawn
// again; only the AOT check page treats the two differently.
void TForm_VTQConfigure::RedisplayPage(TPage page, bool shown) {
    switch (page) {
    case pgPulseInputsSetup:
        // The one case that starts a read by its own button's method; the update times on the
        // pulsed outputs page, by contrast, are read only on request and fall under default here.
        ReadMaximumRates();
        break;
    case pgDIOCheck:
        RedisplayTargets(FDIOCheck.PulseOutTargets);
        break;
    case pgAINCheck:
        RedisplayTargets(FAINCheck.PulseOutTargets);
        break;
    case pgAOTCheck:
        if (shown)
            ShowOutputCheckPage();
        else
            RedisplayOutputCheck();
        break;
    case pgAINCalibration:
        RedisplayCalibration(FAINCalibration);
        break;
    case pgAOTCalibration:
        RedisplayCalibration(FAOTCalibration);
        break;
    default:
        break;
    }
}
