/*
 * Shows a six-byte address in six small hexadecimal edits and writes typed bytes back to it.
 * FAddress holds the committed bytes, and the edits may hold uncommitted text until CommitByte
 * parses it. Key handling runs over three events: key down decides whether the focus will advance,
 * key press filters the character, and key up moves the focus. The focus change makes the edit it
 * leaves commit its byte. Programmatic fills run under RunUpdating, during which leaving an edit
 * commits nothing.
 */
#include "FrameMACAddress.h"

#include "FieldFrameControls.h"
#include "foundation/ExceptionGuard.h"
#include "platform/SysUtils.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

T_DEFINE_CLASS(TFrame_MACAddress, TFrame_Base)

namespace {

const QSize kPanelSize(165, 33);
constexpr int kEditLeft = 6;
constexpr int kMacEditTop = 6;
constexpr int kMacEditWidth = 20;
constexpr int kMacEditHeight = 21;
constexpr int kEditStep = 26;
const QString kInvalidValue = QStringLiteral("Invalid Value");

// The byte of a hexadecimal text of 0..255; -1 otherwise.
int ByteOfText(const QString& text) {
    // Empty text fails to parse and gives -1, the same result as a number out of range. "a" and
    // "0A" both give 10.
    bool ok = false;
    const int value = Trim(text).toInt(&ok, 16);
    return ok && value >= 0 && value <= 255 ? value : -1;
}

bool IsHexKey(int key) {
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_F);
}

} // namespace

TFrame_MACAddress::TFrame_MACAddress(QObject* owner, QWidget* parent)
    : TFrame_Base(owner, parent), Panel(new QFrame(this)) {
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameShape(QFrame::Panel);
    Panel->setFrameShadow(QFrame::Sunken);
    Panel->resize(kPanelSize);
    // Qt's default tab order follows creation order, so making byte 5 first lets Tab run from left
    // to right.
    Edit_Byte5 = MakeByteEdit(5);
    Edit_Byte4 = MakeByteEdit(4);
    Edit_Byte3 = MakeByteEdit(3);
    Edit_Byte2 = MakeByteEdit(2);
    Edit_Byte1 = MakeByteEdit(1);
    Edit_Byte0 = MakeByteEdit(0);
    for (int i = 0; i < 5; ++i) {
        auto* colon = new QLabel(QStringLiteral(":"), Panel);
        colon->move(kEditLeft + i * kEditStep + kMacEditWidth + 1, kMacEditTop + 2);
    }
    SetSwallowWheelOnCombo(true);
    RunUpdating([this] { ShowBytes(); });
}

QLineEdit* TFrame_MACAddress::MakeByteEdit(int byteNumber) {
    auto* edit = new QLineEdit(Panel);
    edit->setObjectName(QStringLiteral("Edit_Byte%1").arg(byteNumber));
    // Byte 5 lands at x = 6 and byte 0 at 6 + 5 * 26 = 136, so the row ends at 156, inside the 165
    // wide panel.
    edit->setGeometry(kEditLeft + (5 - byteNumber) * kEditStep, kMacEditTop, kMacEditWidth, kMacEditHeight);
    edit->setMaxLength(2);
    edit->setText(QStringLiteral("00"));
    edit->setProperty("Tag", byteNumber);
    FEdits.at(byteNumber) = edit;
    // Connected after the first setText, so the initial "00" is not reported.
    connect(edit, &QLineEdit::textChanged, this, Guarded([this, edit] {
                if (OnEditChange)
                    OnEditChange(edit);
            }));
    auto& events = FEditEvents.at(byteNumber);
    events = std::make_unique<TControlEvents>(edit);
    events->OnExit = [this, byteNumber] {
        if (!IsUpdating())
            CommitByte(byteNumber);
    };
    events->OnKeyDown = [this, byteNumber](QKeyEvent* event) {
        return ByteKeyDown(byteNumber, event->key());
    };
    events->OnKeyPress = [this, byteNumber](QKeyEvent* event) { return ByteKeyPress(byteNumber, event); };
    events->OnKeyUp = [this, byteNumber](QKeyEvent*) { ByteKeyUp(byteNumber); };
    return edit;
}

void TFrame_MACAddress::AfterConstruction() {
    TFrame_Base::AfterConstruction();
    setAutoFillBackground(true);
    LayoutPanel();
}

void TFrame_MACAddress::LayoutPanel() {
    Panel->move(0, 0);
    resize(Panel->size());
}

// ---- bytes ----

void TFrame_MACAddress::SetMACAddress(const TMACAddress& address) {
    FAddress = address;
    RunUpdating([this] { ShowBytes(); });
}

// A byte of 10 is padded to "0a" and then upper-cased to "0A". All six edits are rewritten, so
// uncommitted text in any of them is lost.
void TFrame_MACAddress::ShowBytes() {
    for (int i = 0; i < 6; ++i)
        FEdits.at(i)->setText(
            QStringLiteral("%1").arg(FAddress.Bytes.at(i), 2, 16, QLatin1Char('0')).toUpper());
    CheckByteTexts();
}

// FValid changes only here, so IsByteValid answers for the last check and not for text typed
// since.
void TFrame_MACAddress::CheckByteTexts() {
    for (int i = 0; i < 6; ++i) {
        QLineEdit* edit = FEdits.at(i);
        FValid.at(i) = ByteOfText(edit->text()) >= 0;
        SetTextColour(edit, FValid.at(i) ? WindowTextColour() : ErrorTextColour());
        edit->setToolTip(FValid.at(i) ? QString() : kInvalidValue);
    }
}

// OnChange fires for each valid commit, even when the byte has the same value as before.
void TFrame_MACAddress::CommitByte(int byteNumber) {
    if (byteNumber < 0 || byteNumber > 5)
        return;
    const int value = ByteOfText(FEdits.at(byteNumber)->text());
    if (value < 0) {
        RunUpdating([this] { ShowBytes(); });
        return;
    }
    FAddress.Bytes.at(byteNumber) = std::uint8_t(value);
    if (OnChange)
        OnChange(this);
}

void TFrame_MACAddress::SetEntryKind(int kind) {
    FEntryKind = kind;
    // Enables the edits whatever their state was, so a caller that wants them disabled must call
    // SetEditsEnabled(false) afterwards.
    SetEditsEnabled(true);
    LayoutPanel();
}

void TFrame_MACAddress::SetEditsEnabled(bool enabled) {
    for (QLineEdit* edit : FEdits)
        edit->setEnabled(enabled);
}

// ---- keys ----

bool TFrame_MACAddress::ByteKeyDown(int byteNumber, int key) {
    if (IsUpdating())
        return false;
    FAdvance = false;
    QLineEdit* edit = FEdits.at(byteNumber);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        CommitByte(byteNumber);
        return true;
    }
    // Key down comes before the character is inserted, so a cursor at 1 or beyond means this key
    // is the second digit. Byte 0 is the rightmost edit and has no next one.
    if (IsHexKey(key) && edit->cursorPosition() >= 1 && byteNumber > 0)
        FAdvance = true;
    return false;
}

bool TFrame_MACAddress::ByteKeyPress(int byteNumber, QKeyEvent* event) {
    const QString text = event->text();
    const QChar c = text.at(0);
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) {
        // The upper-case letter is inserted by hand and the event is reported as handled, so the
        // lower-case one is not entered as well.
        FEdits.at(byteNumber)->insert(text.toUpper());
        return true;
    }
    return c.isLetter() && c.toUpper() >= QLatin1Char('G') && c.toUpper() <= QLatin1Char('Z');
}

// Waiting for key up lets the second digit reach this edit before the focus goes to the next lower
// byte.
void TFrame_MACAddress::ByteKeyUp(int byteNumber) {
    if (FAdvance && byteNumber > 0)
        FEdits.at(byteNumber - 1)->setFocus();
    FAdvance = false;
}
