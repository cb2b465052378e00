// The entry of one IPv4 address or network mask: TFrame_IPAddress.
#pragma once

#include "FrameBase.h"

#include <array>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;

// The kinds of address the frame enters.
enum : int { akHostAddress = 0, akNetworkMask = 1, akNetworkAddress = 2, akAddressNoHostCheck = 3 };

// Four decimal byte edits, byte 3 leftmost. Typing only checks and marks (red font and a hint); a byte is
// committed when its edit is left, on Enter, or by CommitPendingEdit, and a bad byte then shows the
// committed bytes again. A host address may be checked against a mask frame (its mask partner); a mask
// re-checks its address partner on every typed byte. The bit-count combo box is filled but never shown.
class TFrame_IPAddress : public TFrame_Base {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_IPAddress)
public:
    TFrame_IPAddress(QObject* owner, QWidget* parent);

    void BeforeCreate() override;
    // Commits the byte being typed when one of the edits has the focus; always true.
    bool CommitPendingEdit() override;

    void SetAddress(std::uint32_t address);
    std::uint32_t GetAddress() const { return FAddress; }
    // No address: the edits stay blank until all four bytes are typed and committed.
    void ClearAddress();
    bool HasAddress() const { return FHasAddress; }
    void SetAddressKind(int kind);
    int GetAddressKind() const { return FKind; }
    void SetEmpty(bool empty);
    bool IsEmpty() const { return FEmpty; }
    void SetLocked(bool locked);
    bool IsLocked() const { return FLocked; }
    void SetFrameEnabled(bool enabled);
    void SetEditEnabled(bool enabled);
    // The edits show the committed bytes, then Validate; without an address they are blank and unmarked.
    void ShowBytes();
    bool Validate();
    bool HasError() const;
    // The whole-address error of the last Validate, else the message of the leftmost marked edit.
    QString ErrorText() const;
    // Reads the edit of that byte into the edited bytes and checks it.
    bool CheckByte(int byteNumber);
    // The host check against the mask partner with the byte replaced by the typed value (-1: none).
    bool CheckAgainstMask(int typedValue, int byteNumber);
    // On the address frame: the host check against the partner mask whose byte is the typed value.
    bool CheckWithMaskByte(int typedValue, int byteNumber);
    void CommitByte(int byteNumber);
    void FillBitsCombo(int first, int last);
    // -1 unless the combo's text is one of its items.
    int GetSelectedBits();
    void LayoutPanel();

    void SetMaskPartner(TFrame_IPAddress* partner) { FMaskPartner = partner; }
    void SetAddressPartner(TFrame_IPAddress* partner) { FAddressPartner = partner; }
    TFrame_IPAddress* MaskPartner() const { return FMaskPartner; }
    TFrame_IPAddress* AddressPartner() const { return FAddressPartner; }
    // Fired when a byte is committed (also when unchanged).
    void SetOnChange(TFrameNotifyEvent handler) { FOnChange = std::move(handler); }
    // Fired with the edit on every change of an edit.
    void SetOnEdit(TFrameNotifyEvent handler) { FOnEdit = std::move(handler); }
    // The edit of byte 0..3 (3 is the leftmost).
    QLineEdit* ByteEdit(int byteNumber) const { return FEdits.at(std::size_t(byteNumber)); }
    bool IsByteValid(int byteNumber) const { return FValid.at(std::size_t(byteNumber)); }

    QFrame* Panel;
    QLineEdit* Edit_Byte3;
    QLineEdit* Edit_Byte2;
    QLineEdit* Edit_Byte1;
    QLineEdit* Edit_Byte0;
    QLabel* Label_SubNetMaskSeperator;
    QComboBox* ComboBox_SubnetMaskBits;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* MakeByteEdit(int byteNumber, int left);
    int ByteOf(const QObject* edit) const;
    void Edit_ByteNChange(QLineEdit* edit);
    void Edit_ByteNKeyDown(QLineEdit* edit, int key);
    void Edit_BytenExit(QLineEdit* edit);
    void MarkEdit(int byteNumber, const QString& message);
    // Marks the edits by the flags of a host check; true when the message is empty.
    bool MarkHostCheck(const std::array<std::uint8_t, 4>& flags, const QString& message);
    std::uint32_t EditedAddress() const;
    bool AllBytesTyped() const;

    std::array<QLineEdit*, 4> FEdits{};
    std::array<bool, 4> FValid{true, true, true, true};
    std::array<int, 4> FEditedBytes{255, 255, 255, 255};
    std::uint32_t FAddress = 0xFFFFFFFFu;
    bool FHasAddress = true;
    int FKind = akHostAddress;
    // Set by Validate for the address as a whole; typing clears it.
    QString FWholeError;
    bool FEmpty = false;
    bool FLocked = false;
    QPointer<TFrame_IPAddress> FMaskPartner;
    QPointer<TFrame_IPAddress> FAddressPartner;
    TFrameNotifyEvent FOnChange;
    TFrameNotifyEvent FOnEdit;
};
