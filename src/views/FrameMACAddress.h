// The MAC address entry frame TFrame_MACAddress: six hexadecimal byte edits.
#pragma once

#include "FieldFrameControls.h"
#include "FrameBase.h"
#include "foundation/IPAddressUtils.h"

#include <array>

class QLineEdit;

// Six two-digit hexadecimal edits, byte 5 on the left. Letters a..f are upper-cased, other letters
// dropped; a second digit moves the focus to the next edit. Leaving an edit or pressing Enter commits its
// byte: a valid one is stored and OnChange fires, an invalid one shows the stored bytes again.
class TFrame_MACAddress : public TFrame_Base {
    T_DECLARE_CLASS(TFrame_MACAddress)
public:
    TFrame_MACAddress(QObject* owner, QWidget* parent);

    void AfterConstruction() override;

    // Stores the address and shows it (without a check).
    void SetMACAddress(const TMACAddress& address);
    const TMACAddress& GetMACAddress() const { return FAddress; }
    // Every edit shows its byte as two upper-case hexadecimal digits; then the texts are checked.
    void ShowBytes();
    // An edit whose text is no hexadecimal number of 0..255 turns red with the hint "Invalid Value".
    void CheckByteTexts();
    // Reads the byte's edit (0..5; other numbers are ignored).
    void CommitByte(int byteNumber);
    void SetEntryKind(int kind);
    void SetEditsEnabled(bool enabled);
    bool IsByteValid(int byteNumber) const { return FValid.at(byteNumber); }
    QLineEdit* ByteEdit(int byteNumber) const { return FEdits.at(byteNumber); }

    QFrame* Panel;
    QLineEdit* Edit_Byte5;
    QLineEdit* Edit_Byte4;
    QLineEdit* Edit_Byte3;
    QLineEdit* Edit_Byte2;
    QLineEdit* Edit_Byte1;
    QLineEdit* Edit_Byte0;

    std::function<void(QObject* sender)> OnChange;
    std::function<void(QObject* sender)> OnEditChange;

private:
    QLineEdit* MakeByteEdit(int byteNumber);
    void LayoutPanel();
    bool ByteKeyDown(int byteNumber, int key);
    bool ByteKeyPress(int byteNumber, QKeyEvent* event);
    void ByteKeyUp(int byteNumber);

    std::array<QLineEdit*, 6> FEdits{};
    std::array<std::unique_ptr<TControlEvents>, 6> FEditEvents;
    std::array<bool, 6> FValid{};
    TMACAddress FAddress;
    int FEntryKind = 0;
    bool FAdvance = false;
};
