/*
 * Keeps an IPv4 number in two states: the committed FAddress and the text and numbers being typed
 * in four edits. Each text change runs Edit_ByteNChange, which checks and marks but leaves
 * FAddress alone; leaving an edit or pressing Enter runs CommitByte, which writes the byte into
 * FAddress and notifies. Host checks read the committed addresses of this frame and its partner,
 * with the byte being typed put in place of the committed one. Byte numbers count from the right,
 * so byte 3 is the first in the dotted form.
 */
#include "FrameIPAddress.h"

#include "FieldFrameControls.h"
#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/IPAddressUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

T_DEFINE_CLASS(TFrame_IPAddress, TFrame_Base)

namespace {

// The design of the frame's form.
constexpr int kIpPanelWidth = 129;
constexpr int kIpPanelHeight = 30;
constexpr int kIpEditTop = 4;
constexpr int kIpEditWidth = 25;
constexpr int kIpEditHeight = 21;
// Indexed by byte number, so the leftmost edit comes last.
constexpr std::array<int, 4> kEditLefts{99, 66, 35, 3};

bool ReadDecimal(const QString& text, int& value) {
    bool ok = false;
    value = text.trimmed().toInt(&ok, 10);
    return ok;
}

// Replaces one byte and keeps the other three: byte 1 of 0xC0A80001 set to 5 gives 0xC0A80501. The
// mask on value stops a number above 255 from spilling into the next byte.
std::uint32_t WithByte(std::uint32_t address, int byteNumber, int value) {
    const int shift = 8 * byteNumber;
    return (address & ~(0xFFu << shift)) | (std::uint32_t(value & 0xFF) << shift);
}

} // namespace

TFrame_IPAddress::TFrame_IPAddress(QObject* owner, QWidget* parent)
    : TFrame_Base(owner, parent), Panel(new QFrame(this)), Edit_Byte3(MakeByteEdit(3, kEditLefts[3])),
      Edit_Byte2(MakeByteEdit(2, kEditLefts[2])), Edit_Byte1(MakeByteEdit(1, kEditLefts[1])),
      Edit_Byte0(MakeByteEdit(0, kEditLefts[0])), Label_SubNetMaskSeperator(new QLabel(this)),
      ComboBox_SubnetMaskBits(new QComboBox(this)) {
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setGeometry(0, 0, kIpPanelWidth, kIpPanelHeight);
    Panel->lower();
    // Each dot sits one pixel after an edit: the first at 3 + 25 + 1 = 29, before the next edit at
    // 35.
    for (int gap = 0; gap < 3; ++gap) {
        auto* dot = new QLabel(QStringLiteral("."), Panel);
        dot->setGeometry(kEditLefts[3 - gap] + kIpEditWidth + 1, kIpEditTop + 4, 5, 13);
    }
    Label_SubNetMaskSeperator->setObjectName(QStringLiteral("Label_SubNetMaskSeperator"));
    Label_SubNetMaskSeperator->setText(QStringLiteral("/"));
    Label_SubNetMaskSeperator->setVisible(false);
    ComboBox_SubnetMaskBits->setObjectName(QStringLiteral("ComboBox_SubnetMaskBits"));
    ComboBox_SubnetMaskBits->setToolTip(QStringLiteral("Number of Bits"));
    ComboBox_SubnetMaskBits->setMaxVisibleItems(31);
    ComboBox_SubnetMaskBits->setVisible(false);
    // Filled here because the member's own initializer runs after those of the edit pointers and
    // would wipe anything MakeByteEdit had stored in it.
    FEdits = {Edit_Byte0, Edit_Byte1, Edit_Byte2, Edit_Byte3};
    FillBitsCombo(1, 31);
    SetSwallowWheelOnCombo(true);
    resize(198, 35);
    RunUpdating([this] { ShowBytes(); });
    setAutoFillBackground(true);
    QPalette colours = palette();
    // The automatic background is painted with the Window role, so that role takes the button
    // colour.
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    LayoutPanel();
}

QLineEdit* TFrame_IPAddress::MakeByteEdit(int byteNumber, int left) {
    auto* edit = new QLineEdit(Panel);
    edit->setObjectName(QStringLiteral("Edit_Byte%1").arg(byteNumber));
    edit->setGeometry(left, kIpEditTop, kIpEditWidth, kIpEditHeight);
    edit->setMaxLength(3);
    edit->setFrame(false);
    // The pattern limits typing to digits but lets blank text and 256 to 999 through, so the range
    // is tested again on check and commit.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), edit));
    // Set before textChanged is connected: the handler looks the edit up in FEdits, which is still
    // empty at this point.
    edit->setText(QStringLiteral("255"));
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, Guarded([this, edit] { Edit_ByteNChange(edit); }));
    return edit;
}

void TFrame_IPAddress::BeforeCreate() {
    SetSizeControl(Edit_Byte0);
}

// Gives -1 for an object that is none of the edits, null included, once the constructor has filled
// FEdits.
int TFrame_IPAddress::ByteOf(const QObject* edit) const {
    for (int i = 0; i < 4; ++i)
        if (FEdits[std::size_t(i)] == edit)
            return i;
    return -1;
}

// ---- value and states ----

void TFrame_IPAddress::SetAddress(std::uint32_t address) {
    // Stored before the edits change, since each new text starts a host check that reads FAddress.
    // For 0xC0A80001 the edits show 192, 168, 0 and 1. FOnChange is not fired.
    FAddress = address;
    FHasAddress = true;
    for (int i = 0; i < 4; ++i)
        ByteEdit(i)->setText(QString::number((address >> (8 * i)) & 0xFF));
    // An edit whose text stays the same sends no signal, so the whole address is checked
    // explicitly.
    Validate();
}

void TFrame_IPAddress::ClearAddress() {
    // GetAddress still returns a number in this state; HasAddress tells whether it counts.
    FAddress = 0xFFFFFFFFu;
    FHasAddress = false;
    RunUpdating([this] { ShowBytes(); });
}

void TFrame_IPAddress::SetAddressKind(int kind) {
    // Texts and marks stay as they are; the new kind counts from the next check on.
    FKind = kind;
    for (QLineEdit* edit : FEdits)
        edit->setEnabled(true);
    ComboBox_SubnetMaskBits->setVisible(false);
    LayoutPanel();
}

void TFrame_IPAddress::SetEmpty(bool empty) {
    // FAddress is kept, so leaving the empty state can show the committed bytes again.
    FEmpty = empty;
    if (empty)
        for (QLineEdit* edit : FEdits)
            edit->clear();
    else
        ShowBytes();
    SetFrameEnabled(!FEmpty && !FLocked);
}

void TFrame_IPAddress::SetLocked(bool locked) {
    FLocked = locked;
    // Both states must be off: unlocking an empty frame leaves it disabled.
    SetFrameEnabled(!FEmpty && !FLocked);
}

void TFrame_IPAddress::SetFrameEnabled(bool enabled) {
    setEnabled(enabled);
    for (QLineEdit* edit : FEdits)
        edit->setEnabled(enabled);
}

void TFrame_IPAddress::SetEditEnabled(bool enabled) {
    setEnabled(enabled);
    for (QLineEdit* edit : FEdits)
        edit->setEnabled(enabled && !FEmpty);
}

void TFrame_IPAddress::ShowBytes() {
    if (!FHasAddress) {
        FWholeError.clear();
        // Clearing an edit that held text runs its change handler, which marks blank text as
        // invalid; MarkEdit must follow to take that mark away.
        for (int i = 0; i < 4; ++i) {
            ByteEdit(i)->clear();
            MarkEdit(i, QString());
        }
        return;
    }
    for (int i = 0; i < 4; ++i)
        ByteEdit(i)->setText(QString::number((FAddress >> (8 * i)) & 0xFF));
    Validate();
}

void TFrame_IPAddress::LayoutPanel() {
    // The frame shrinks to the panel's 129 by 30, replacing the size set earlier in the
    // constructor.
    Panel->move(0, 0);
    resize(Panel->width(), Panel->height());
}

// ---- checks ----

std::uint32_t TFrame_IPAddress::EditedAddress() const {
    std::uint32_t address = 0;
    for (int i = 0; i < 4; ++i)
        address = WithByte(address, i, FEditedBytes[std::size_t(i)]);
    return address;
}

bool TFrame_IPAddress::AllBytesTyped() const {
    for (QLineEdit* edit : FEdits) {
        int value = 0;
        if (!ReadDecimal(edit->text(), value) || value < 0 || value > 255)
            return false;
    }
    return true;
}

void TFrame_IPAddress::MarkEdit(int byteNumber, const QString& message) {
    QLineEdit* edit = ByteEdit(byteNumber);
    const bool valid = message.isEmpty();
    // Validity, colour and hint change together here; ErrorText later reads the message back from
    // the hint.
    FValid[std::size_t(byteNumber)] = valid;
    SetTextColour(edit, valid ? WindowTextColour() : ErrorTextColour());
    edit->setToolTip(message);
}

bool TFrame_IPAddress::CheckByte(int byteNumber) {
    int value = 0;
    if (!ReadDecimal(ByteEdit(byteNumber)->text(), value)) {
        MarkEdit(byteNumber, QStringLiteral("Invalid Value"));
        return false;
    }
    // Stored before the octet check, so a refused number can stand here; text that is no number
    // leaves the previous one. Use the value only after a true result.
    FEditedBytes[std::size_t(byteNumber)] = value;
    QString message;
    CheckIPOctet(value, byteNumber, FKind, message);
    MarkEdit(byteNumber, message);
    return message.isEmpty();
}

bool TFrame_IPAddress::Validate() {
    FWholeError.clear();
    bool valid = true;
    // CheckByte stands before the && so that it runs for every byte: a bad byte 3 does not keep
    // the others from being marked.
    for (int i = 3; i >= 0; --i)
        valid = CheckByte(i) && valid;
    if (!valid)
        return false;
    const std::uint32_t edited = EditedAddress();
    // Four bytes that pass singly may still form no mask together, and a prefix length of 0 is
    // refused too.
    if (FKind == akNetworkMask && PrefixLengthFromMask(edited) <= 0) {
        FWholeError = QStringLiteral("Invalid Subnet Mask");
        return false;
    }
    // Refused for every kind. FAddress also starts with this value, so a frame that was never
    // given an address does not validate.
    if (edited == 0xFFFFFFFFu) {
        FWholeError = QStringLiteral("Invalid IP Address");
        return false;
    }
    // The -1 says that no byte is being typed, so the host check takes the committed address as it
    // stands.
    return !FMaskPartner || CheckAgainstMask(0, -1);
}

bool TFrame_IPAddress::HasError() const {
    return !ErrorText().isEmpty();
}

QString TFrame_IPAddress::ErrorText() const {
    if (!FWholeError.isEmpty())
        return FWholeError;
    for (int i = 3; i >= 0; --i)
        if (!FValid[std::size_t(i)])
            return ByteEdit(i)->toolTip();
    return {};
}

bool TFrame_IPAddress::MarkHostCheck(const std::array<std::uint8_t, 4>& flags, const QString& message) {
    // A nonzero flag clears the edit's mark, a zero one puts the message on it. All four marks are
    // rewritten, whichever byte started the check.
    for (int i = 0; i < 4; ++i)
        MarkEdit(i, flags[std::size_t(i)] ? QString() : message);
    return message.isEmpty();
}

bool TFrame_IPAddress::CheckAgainstMask(int typedValue, int byteNumber) {
    // The partner is not owned; the QPointer reads null when none was set or the partner has been
    // destroyed, and the check then passes.
    if (!FMaskPartner)
        return true;
    TIPOctetFlags flags{};
    QString message;
    ValidateHostAddress(FAddress, FMaskPartner->GetAddress(), FKind, flags, message, byteNumber, typedValue);
    return MarkHostCheck(flags, message);
}

bool TFrame_IPAddress::CheckWithMaskByte(int typedValue, int byteNumber) {
    if (!FMaskPartner)
        return true;
    std::uint32_t mask = FMaskPartner->GetAddress();
    if (byteNumber >= 0 && byteNumber <= 3)
        mask = WithByte(mask, byteNumber, typedValue);
    TIPOctetFlags flags{};
    QString message;
    ValidateHostAddress(FAddress, mask, FKind, flags, message);
    return MarkHostCheck(flags, message);
}

// ---- commit ----

void TFrame_IPAddress::CommitByte(int byteNumber) {
    if (byteNumber < 0 || byteNumber > 3)
        return;
    int value = 0;
    // Only the range decides here: a byte within 0 to 255 is committed even while a kind or host
    // check has it marked.
    if (!ReadDecimal(ByteEdit(byteNumber)->text(), value) || value < 0 || value > 255) {
        // Without an address the other typed bytes stay; only this one is emptied.
        RunUpdating([this, byteNumber] {
            if (FHasAddress)
                ShowBytes();
            else
                ByteEdit(byteNumber)->clear();
        });
        return;
    }
    FAddress = WithByte(FAddress, byteNumber, value);
    // After ClearAddress, a 10 committed in byte 3 goes into FAddress, but the address counts only
    // once all four edits hold a byte. FOnChange fires for such partial addresses as well.
    FHasAddress = FHasAddress || AllBytesTyped();
    if (FOnChange)
        FOnChange(this);
}

bool TFrame_IPAddress::CommitPendingEdit() {
    // Going through Edit_BytenExit means that nothing is committed during an update.
    const int byteNumber = ByteOf(QApplication::focusWidget());
    if (byteNumber >= 0)
        Edit_BytenExit(ByteEdit(byteNumber));
    return true;
}

// ---- the bit-count combo ----

void TFrame_IPAddress::FillBitsCombo(int first, int last) {
    // Clamped to 1 to 31, so 0 and 40 give the full list; first above last gives an empty one.
    first = std::max(first, 1);
    last = std::min(last, 31);
    ComboBox_SubnetMaskBits->clear();
    for (int bits = first; bits <= last; ++bits)
        ComboBox_SubnetMaskBits->addItem(QString::number(bits));
    // A combo box selects the first item added to it, so the selection is taken back.
    ComboBox_SubnetMaskBits->setCurrentIndex(-1);
}

int TFrame_IPAddress::GetSelectedBits() {
    const int index = ComboBox_SubnetMaskBits->findText(ComboBox_SubnetMaskBits->currentText());
    if (ComboBox_SubnetMaskBits->currentText().isEmpty() || index < 0)
        return -1;
    ComboBox_SubnetMaskBits->setCurrentIndex(index);
    int bits = 0;
    return ReadDecimal(ComboBox_SubnetMaskBits->currentText(), bits) ? bits : -1;
}

// ---- edit events ----

bool TFrame_IPAddress::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && ByteOf(edit) >= 0) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Period) {
                GuardedCall([&] { Edit_ByteNKeyDown(edit, key); });
                // Enter and the period end here and never reach the edit. A focus loss is passed
                // on below, as the edit has its own work to do on it.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            GuardedCall([&] { Edit_BytenExit(edit); });
        }
    }
    return TFrame_Base::eventFilter(watched, event);
}

void TFrame_IPAddress::Edit_ByteNKeyDown(QLineEdit* edit, int key) {
    if (IsUpdating())
        return;
    const int byteNumber = ByteOf(edit);
    // Enter commits and keeps the focus. A period moves one edit to the right, and the focus loss
    // this causes commits the byte just left; it does nothing in byte 0 or while text is selected.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        CommitByte(byteNumber);
    else if (key == Qt::Key_Period && byteNumber > 0 && !edit->hasSelectedText())
        ByteEdit(byteNumber - 1)->setFocus();
}

void TFrame_IPAddress::Edit_BytenExit(QLineEdit* edit) {
    if (!IsUpdating())
        CommitByte(ByteOf(edit));
}

void TFrame_IPAddress::Edit_ByteNChange(QLineEdit* edit) {
    const int byteNumber = ByteOf(edit);
    if (byteNumber < 0)
        return;
    // The whole-address error belonged to the old text and would otherwise hide the byte messages
    // in ErrorText.
    FWholeError.clear();
    if (CheckByte(byteNumber)) {
        const int value = FEditedBytes[std::size_t(byteNumber)];
        // In a mask entry without a mask partner the first check passes at once, and the typed
        // byte goes on to the address entry, which marks its own edits.
        if (CheckAgainstMask(value, byteNumber) && FAddressPartner)
            FAddressPartner->CheckWithMaskByte(value, byteNumber);
    }
    // Fires for bad bytes too, and for texts set by code.
    if (FOnEdit)
        FOnEdit(edit);
}
