/*
 * Builds a modal dialog with eight edits for pulse output targets and carries the values from the
 * caller's labels to the module. Execute fills the edits from the label texts and keeps the label
 * list, display format and connection for OKClick. OKClick reads the edits back, rewrites the
 * labels and sends one block of eight registers. Edits, labels and registers share one order, so
 * an index means the same output in all three.
 */
#include "FormVTQPulsedOut.h"

#include "expansion/VTQCodes.h"
#include "expansion/VTQ_Modbus.h"
#include "foundation/ExceptionGuard.h"
#include "platform/UiServices.h"
#include "views/ScreenScale.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kTargets = 8;

std::uint16_t TargetOf(const QString& text) {
    return std::uint16_t(VTQ::ValueOrZero(text));
}

} // namespace

TForm_VTQPulsedOut::TForm_VTQPulsedOut(QObject* owner) : TForm(owner) {
    setObjectName(QStringLiteral("Form_VTQPulsedOut"));
    setWindowTitle(QStringLiteral("Edit Targets"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetClientSize(ScaleValue(236), ScaleValue(300));
    auto* group = new QGroupBox(QStringLiteral("Pulse Output Target"), this);
    group->setObjectName(QStringLiteral("GroupBox_PulseOutputTarget"));
    group->setGeometry(ScaleValue(8), ScaleValue(8), ScaleValue(220), ScaleValue(248));
    auto* decimal = new QLabel(QStringLiteral("(decimal)"), group);
    decimal->setObjectName(QStringLiteral("Label_Decimal"));
    decimal->setGeometry(ScaleValue(80), ScaleValue(20), ScaleValue(100), ScaleValue(17));
    for (int i = 0; i < kTargets; ++i) {
        const QString n = QString::number(i + 1);
        auto* label = new QLabel(QStringLiteral("DIO") + n, group);
        label->setObjectName(QStringLiteral("Label_DIO") + n);
        label->setGeometry(ScaleValue(16), ScaleValue(44 + 25 * i), ScaleValue(50), ScaleValue(17));
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QStringLiteral("Edit_Target") + n);
        // The last edit (i = 7) starts at 42 + 175 = 217 and ends at 238, inside the group's
        // height of 248; a ninth row would not fit.
        edit->setGeometry(ScaleValue(80), ScaleValue(42 + 25 * i), ScaleValue(120), ScaleValue(21));
        FEdits.append(edit);
    }
    BitBtn_OK = new QPushButton(QStringLiteral("OK"), this);
    BitBtn_OK->setObjectName(QStringLiteral("BitBtn_OK"));
    BitBtn_OK->setDefault(true);
    BitBtn_OK->setGeometry(ScaleValue(40), ScaleValue(266), ScaleValue(75), ScaleValue(25));
    connect(BitBtn_OK, &QPushButton::clicked, this, Guarded([this] { OKClick(); }));
    BitBtn_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn_Cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    // Keeps Enter on OK even while Cancel has the focus.
    BitBtn_Cancel->setAutoDefault(false);
    BitBtn_Cancel->setGeometry(ScaleValue(124), ScaleValue(266), ScaleValue(75), ScaleValue(25));
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
}

int TForm_VTQPulsedOut::Execute(const QList<QLabel*>& targets, bool hex, TVTQConnection& connection) {
    FTargets = targets;
    FHex = hex;
    FConnection = &connection;
    // value(i) gives a null pointer past the end of the list, so a list shorter than eight is
    // accepted.
    for (int i = 0; i < kTargets; ++i)
        FEdits[i]->setText(VTQ::ValueText(TargetOf(targets.value(i) ? targets[i]->text() : QString()), hex));
    if (QWidget* parent = qobject_cast<QWidget*>(Owner()); parent && parent->isVisible())
        move(parent->geometry().center() - rect().center());
    return ShowModal();
}

void TForm_VTQPulsedOut::OKClick() {
    TWordArray words;
    for (QLineEdit* edit : FEdits) {
        const std::int64_t value = VTQ::ValueOrZero(edit->text());
        // A value outside 16 bits becomes 0 instead of wrapping: 65535 is kept, 65536 and -1 both
        // give 0.
        words.append(value >= 0 && value <= 0xFFFF ? std::uint16_t(value) : 0);
    }
    // A short label list limits only the display; the write below still sends all eight words.
    for (int i = 0; i < kTargets && i < FTargets.size(); ++i)
        FTargets[i]->setText(VTQ::ValueText(words[i], FHex));
    if (FConnection)
        FConnection->VTQWriteRegisters(VTQ::Reg::PulseOutputTargets, kTargets, words);
    SetModalResult(mrOk);
}
