/*
 * Builds the editor for a thermocouple's type, polarity and error value and carries the values
 * between its controls and FDevice. ObjectAssigned() finds the device, RefreshAll() loads the
 * controls from it, and the change handlers write back unless IsUpdating() says that a refresh is
 * running. The two lists write at once, while the spin edit goes through a restartable timer; the
 * timer, the loss of focus and CommitFieldEdit() all end in CommitErrorValue(). CreateForObject()
 * measures the layout that ShowHeading() later needs to move the group box and size the frame.
 */
#include "FrameViewUnitThermocouple.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/gui/SpinEdit.h"
#include "project/ThermoCoupleObject.h"
#include "project/UnitClassD8.h"
#include "views/AlignControls.h"
#include "views/DialogControls.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUnitThermocouple, TFrame_ViewUnitGeneric)

namespace {

constexpr int kThermocoupleMaxErrorValue = 65535;
constexpr int kThermocoupleHeadingHeight = 25;

// Left edge, width and height are fixed here so that both lists line up; only the top differs.
QComboBox* MakeThermocoupleList(QWidget* parent, const QString& name, const QStringList& items, int top) {
    auto* combo = MakeControl<QComboBox>(parent, name, {112, top, 145, 21});
    combo->addItems(items);
    return combo;
}

} // namespace

TFrame_ViewUnitThermocouple::TFrame_ViewUnitThermocouple() {
    BuildControls();
}

void TFrame_ViewUnitThermocouple::BuildControls() {
    resize(ScaleValue(289), ScaleValue(144));
    Panel_Heading =
        MakeControl<QFrame>(this, QStringLiteral("Panel_Heading"), {0, 0, 289, kThermocoupleHeadingHeight});
    Label_Caption = MakeLabel(Panel_Heading, QStringLiteral("Label_Caption"),
                              QStringLiteral("Thermocouple Configuration"), 8, 5);
    QFont bold = Label_Caption->font();
    bold.setBold(true);
    Label_Caption->setFont(bold);
    // Bold text is wider, so the label is sized again after the font change.
    Label_Caption->adjustSize();
    Panel_Heading->hide();
    GroupBox_Thermocouple =
        MakeControl<QGroupBox>(this, QStringLiteral("GroupBox_Thermocouple"), {8, 8, 273, 128});
    GroupBox_Thermocouple->setTitle(QStringLiteral("Thermocouple"));
    QWidget* box = GroupBox_Thermocouple;
    Label_Type = MakeLabel(box, QStringLiteral("Label_Type"), QStringLiteral("Type"), 16, 28);
    // The order of the entries is part of the data: RefreshAll() uses GetType() as the index and
    // ComboBox_TypeChange() hands the index to SetType(), so "Type K" is 2. An entry inserted
    // before others would change the meaning of stored values. The polarity list works the same
    // way.
    ComboBox_Type = MakeThermocoupleList(box, QStringLiteral("ComboBox_Type"),
                                         {"None", "Type T", "Type K", "Type J"}, 24);
    Label_Polarity = MakeLabel(box, QStringLiteral("Label_Polarity"), QStringLiteral("Polarity"), 16, 60);
    ComboBox_Polarity =
        MakeThermocoupleList(box, QStringLiteral("ComboBox_Polarity"), {"Normal", "Reverse"}, 56);
    Label_ErrorValue =
        MakeLabel(box, QStringLiteral("Label_ErrorValue"), QStringLiteral("Error Value"), 16, 88);
    SpinEdit_ErrorValue =
        MakeControl<TSpinEdit>(box, QStringLiteral("SpinEdit_ErrorValue"), {112, 84, 145, 22});
    SpinEdit_ErrorValue->setRange(0, kThermocoupleMaxErrorValue);
    SpinEdit_ErrorValue->SetMinValue(0);
    SpinEdit_ErrorValue->SetMaxValue(kThermocoupleMaxErrorValue);
    // Lets eventFilter() see the edit lose focus, so that a value is written without waiting for
    // the timer.
    SpinEdit_ErrorValue->installEventFilter(this);
    Timer_ErrorValueSet = new QTimer(this);
    Timer_ErrorValueSet->setObjectName(QStringLiteral("Timer_ErrorValueSet"));
    Timer_ErrorValueSet->setSingleShot(true);
    Timer_ErrorValueSet->setInterval(ErrorValueDelayMs);

    // Connected after the lists are filled: adding the first items moves a combo box from index -1
    // to 0, which would otherwise call the handler during construction.
    connect(ComboBox_Type, &QComboBox::currentIndexChanged, this, Guarded([this] { ComboBox_TypeChange(); }));
    connect(ComboBox_Polarity, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ComboBox_PolarityChange(); }));
    connect(SpinEdit_ErrorValue, &QSpinBox::valueChanged, this,
            Guarded([this] { SpinEdit_ErrorValueChange(); }));
    connect(Timer_ErrorValueSet, &QTimer::timeout, this, Guarded([this] { CommitErrorValue(); }));
}

void TFrame_ViewUnitThermocouple::CreateForObject(QObject* parent, TObject* object) {
    TFrame_ViewUnitGeneric::CreateForObject(parent, object);
    RegisterViewedObject();
    FGroupBoxTop = GroupBox_Thermocouple->y();
    // QRect::bottom() is y + height - 1, hence the extra 1. At the unscaled sizes: 144 - 135 - 1 =
    // 8 pixels below the group box.
    FSpaceBelow = height() - GroupBox_Thermocouple->geometry().bottom() - 1;
    if (!RefreshedOnce())
        RefreshAllUpdating();
}

void TFrame_ViewUnitThermocouple::ObjectAssigned() {
    TFrame_ViewUnitGeneric::ObjectAssigned();
    FDevice = AsThermoCoupleDevice(Obj());
    if (FDevice) {
        // The refresh and the handlers need both Unit() and FDevice, so a frame opened on the
        // device itself takes the unit from it.
        SetUnit(FDevice->GetUnit());
        return;
    }
    const TUnitD8Base* unit = AsUnitD8Base(Unit());
    FDevice = unit ? unit->ThermoCouple() : nullptr;
}

void TFrame_ViewUnitThermocouple::RefreshAll() {
    if (Unit() && FDevice) {
        ComboBox_Type->setCurrentIndex(FDevice->GetType());
        ComboBox_Polarity->setCurrentIndex(FDevice->GetPolarity());
        SpinEdit_ErrorValue->SetValue(FDevice->GetErrorValue());
    } else {
        // Index -1 leaves a QComboBox without a selection, while its entries stay.
        ComboBox_Type->setCurrentIndex(-1);
        ComboBox_Polarity->setCurrentIndex(-1);
        SpinEdit_ErrorValue->SetValue(0);
    }
    SetRefreshed();
}

void TFrame_ViewUnitThermocouple::ViewNotify(const TViewNotification& record) {
    TFrame_ViewUnitGeneric::ViewNotify(record);
    RefreshAllUpdating();
}

void TFrame_ViewUnitThermocouple::ComboBox_TypeChange() {
    // Without the IsUpdating() test, setCurrentIndex() in RefreshAll() would be written back to
    // the device as if the user had chosen it.
    if (!IsUpdating() && Unit() && FDevice)
        FDevice->SetType(this, ComboBox_Type->currentIndex());
}

void TFrame_ViewUnitThermocouple::ComboBox_PolarityChange() {
    if (!IsUpdating() && Unit() && FDevice)
        FDevice->SetPolarity(this, ComboBox_Polarity->currentIndex());
}

void TFrame_ViewUnitThermocouple::SpinEdit_ErrorValueChange() {
    if (IsUpdating())
        return;
    // Each change starts the delay anew. Changes at 0, 100 and 150 ms lead to one commit, at 350
    // ms.
    Timer_ErrorValueSet->stop();
    Timer_ErrorValueSet->start();
}

void TFrame_ViewUnitThermocouple::CommitErrorValue() {
    // A commit on leaving the edit must not be followed by a second one from the timer.
    Timer_ErrorValueSet->stop();
    if (!Unit() || !FDevice)
        return;
    const std::int32_t value = SpinEdit_ErrorValue->Value();
    if (value != FDevice->GetErrorValue())
        FDevice->SetErrorValue(this, value);
}

bool TFrame_ViewUnitThermocouple::CommitFieldEdit() {
    // A running timer is the mark of an uncommitted change; without one there is nothing to write.
    if (Timer_ErrorValueSet->isActive())
        CommitErrorValue();
    return true;
}

bool TFrame_ViewUnitThermocouple::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SpinEdit_ErrorValue && event->type() == QEvent::FocusOut)
        GuardedCall([this] { CommitErrorValue(); });
    // The focus event is passed on, so the edit still gets it after the commit.
    return TFrame_ViewUnitGeneric::eventFilter(watched, event);
}

void TFrame_ViewUnitThermocouple::PlaceGroupBox(int top) {
    GroupBox_Thermocouple->move(GroupBox_Thermocouple->x(), top);
    // The frame keeps the measured space under the box. With the heading at unscaled sizes the top
    // is 25 + 8 = 33, the bottom 160 and the frame height 160 + 1 + 8 = 169.
    resize(width(), GroupBox_Thermocouple->geometry().bottom() + 1 + FSpaceBelow);
}

void TFrame_ViewUnitThermocouple::ShowHeading(bool show) {
    if (show) {
        Panel_Heading->setFrameShape(QFrame::NoFrame);
        SetAlign(Panel_Heading, TAlign::alTop);
        Panel_Heading->show();
        // Counts from the saved top, not the current one, so showing the heading twice does not
        // push the box down twice. CreateForObject() must have run before.
        PlaceGroupBox(Panel_Heading->height() + FGroupBoxTop);
    } else {
        Panel_Heading->hide();
        PlaceGroupBox(FGroupBoxTop);
    }
}

void TFrame_ViewUnitThermocouple::Rescale(TControlDetails* details) {
    if (!CanRescale())
        return;
    TFrame_ViewUnitGeneric::Rescale(details);
    // Leaves one edit height of room under the last control; unscaled this is 84 + 2 * 22 = 128,
    // the height set in BuildControls().
    GroupBox_Thermocouple->resize(GroupBox_Thermocouple->width(),
                                  SpinEdit_ErrorValue->y() + 2 * SpinEdit_ErrorValue->height());
}
