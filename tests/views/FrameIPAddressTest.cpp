/*
 * Checks a frame that edits an IPv4 address in four byte edits, first alone and then paired with a
 * mask. Byte 3 is the leftmost edit and the highest byte, byte 0 the rightmost. Typing marks a bad
 * edit at once, but the address held by the frame changes only when a byte is committed, for
 * instance by leaving the edit or by Return or the period key. In the linked pair the address is
 * also judged against the mask, while the network pair keeps its two entries independent. Most
 * expectations are written as a string of four marks beside the error text.
 */
#include "ViewsTestSupport.h"
#include "common/IPAddressText.h"
#include "foundation/IPAddressUtils.h"
#include "views/FieldFrameControls.h"
#include "views/FormBase.h"
#include "views/FrameIPAddresAndSubnet.h"
#include "views/FrameIPNetworkAddressAndSubnet.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <utility>

namespace {

// The marks of the four edits, leftmost first: "." valid, "x" marked.
QString Marks(const TFrame_IPAddress& frame) {
    QString marks;
    // Runs from 3 down to 0 because byte 3 stands on the left: a bad byte 1 gives "..x.". An edit
    // counts as valid only if the frame's answer and its colour agree on it.
    for (int i = 3; i >= 0; --i)
        marks += frame.IsByteValid(i) && !IsRed(frame.ByteEdit(i)) ? u'.' : u'x';
    return marks;
}

class IPAddressFrame : public ScaleStateTest {
protected:
    TFrame_IPAddress* MakeEntry() { return TFrame_Base::MakeFrame<TFrame_IPAddress>(&FForm, &FForm); }
    template <class T> T* MakePair() { return TFrame_Base::MakeFrame<T>(&FForm, &FForm); }

    TForm_Base FForm{nullptr};
};

} // namespace

TEST_F(IPAddressFrame, StartsAtAllOnesWithTheComboFilledButHidden) {
    TFrame_IPAddress* frame = MakeEntry();
    EXPECT_EQ(frame->GetAddress(), 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame->ByteEdit(i)->text(), "255");
    // Byte 3 starts at 3 and byte 0 at 99, which leaves three steps of 32 if the edits are evenly
    // spaced.
    EXPECT_EQ(frame->Edit_Byte3->x(), 3);
    EXPECT_EQ(frame->Edit_Byte0->x(), 99);
    EXPECT_EQ(frame->ComboBox_SubnetMaskBits->count(), 31);
    EXPECT_TRUE(frame->ComboBox_SubnetMaskBits->isHidden());
    EXPECT_EQ(frame->GetSelectedBits(), -1);
    EXPECT_EQ(frame->size(), frame->Panel->size());
    // The requested range is cut to 1 to 31, so asking for 0 to 40 fills the same 31 entries as
    // the start.
    frame->FillBitsCombo(0, 40);
    EXPECT_EQ(frame->ComboBox_SubnetMaskBits->itemText(0), "1");
    EXPECT_EQ(frame->ComboBox_SubnetMaskBits->count(), 31);
    // A range whose start lies above its end empties the list instead of being turned round.
    frame->FillBitsCombo(20, 10);
    EXPECT_EQ(frame->ComboBox_SubnetMaskBits->count(), 0);
}

TEST_F(IPAddressFrame, ChecksMarkTheEditsWithTheirTexts) {
    const struct {
        int kind;
        const char* address;
        int byteNumber; // -1: only Validate
        const char* typed;
        const char* marks;
        const char* error;
        bool valid;
    } cases[] = {
        {akHostAddress, "192.168.1.1", 1, "300", "..x.", "Value outside valid range", false},
        {akHostAddress, "192.168.1.1", 3, "0", "x...", "Value may not be Zero", false},
        {akAddressNoHostCheck, "192.168.1.1", 3, "0", "x...", "Value may not be Zero", false},
        {akNetworkMask, "255.255.255.0", 3, "0", "....", "Invalid Subnet Mask", false},
        {akNetworkAddress, "10.0.0.0", 3, "0", "....", "", true},
        {akHostAddress, "255.255.255.255", -1, "", "....", "Invalid IP Address", false},
        {akNetworkMask, "255.255.255.255", -1, "", "....", "Invalid IP Address", false},
        {akNetworkMask, "255.255.0.255", -1, "", "....", "Invalid Subnet Mask", false},
        {akNetworkMask, "255.255.255.0", -1, "", "....", "", true},
        {akHostAddress, "192.168.1.1", 0, "", "...x", "Invalid Value", false},
    };
    // Each case gets a new frame, so marks and error texts of the previous case cannot carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.typed);
        TFrame_IPAddress* frame = MakeEntry();
        frame->SetAddressKind(c.kind);
        frame->SetAddress(Ip(c.address));
        // The text is set without a commit, so Validate has to judge what the edits show and not
        // only the address held.
        if (c.byteNumber >= 0)
            frame->ByteEdit(c.byteNumber)->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(frame->Validate(), c.valid);
        EXPECT_EQ(Marks(*frame), QString::fromLatin1(c.marks));
        EXPECT_EQ(frame->ErrorText(), QString::fromLatin1(c.error));
        EXPECT_EQ(frame->HasError(), !c.valid);
        if (c.byteNumber >= 0 && !c.valid && *c.marks != '.') {
            EXPECT_EQ(frame->ByteEdit(c.byteNumber)->toolTip(), QString::fromLatin1(c.error));
        }
        // Deleting a QObject also takes it off its parent, so the form neither gathers frames nor
        // deletes this one again.
        delete frame;
    }
}

TEST_F(IPAddressFrame, ABadByteIsRestoredOnExitAndAGoodOneCommitted) {
    TFrame_IPAddress* frame = MakeEntry();
    frame->SetAddress(Ip("192.168.1.1"));
    int changes = 0;
    frame->SetOnChange([&](QObject* sender) {
        // The frame reports itself as the sender, not the edit in which the change was made.
        EXPECT_EQ(sender, frame);
        ++changes;
    });
    frame->Edit_Byte1->setText("300");
    EXPECT_TRUE(IsRed(frame->Edit_Byte1));
    EXPECT_EQ(frame->Edit_Byte1->toolTip(), "Value outside valid range");
    // Leaving the edit puts back the byte last committed, 1, and clears the mark. Nothing was
    // committed, so no change is reported.
    FireControlExit(frame->Edit_Byte1);
    EXPECT_EQ(frame->Edit_Byte1->text(), "1");
    EXPECT_FALSE(IsRed(frame->Edit_Byte1));
    EXPECT_EQ(frame->GetAddress(), Ip("192.168.1.1"));
    EXPECT_EQ(changes, 0);

    frame->Edit_Byte1->setText("20");
    QTest::keyClick(frame->Edit_Byte1, Qt::Key_Return);
    EXPECT_EQ(frame->GetAddress(), Ip("192.168.20.1"));
    EXPECT_EQ(changes, 1);
    // Unchanged bytes commit too.
    FireControlExit(frame->Edit_Byte3);
    EXPECT_EQ(changes, 2);
    // While the frame updates, leaving an edit commits nothing.
    frame->RunUpdating([&] { FireControlExit(frame->Edit_Byte3); });
    EXPECT_EQ(changes, 2);
}

TEST_F(IPAddressFrame, DotMovesRightAndIsNotTypedAndPendingEditsCommit) {
    TFrame_IPAddress* frame = MakeEntry();
    frame->SetAddress(Ip("10.0.0.1"));
    FForm.show();
    // Keyboard focus belongs to the active window, so without showing and activating the form
    // focusWidget() could not name the edit.
    QApplication::setActiveWindow(&FForm);
    frame->Edit_Byte3->setFocus();
    frame->Edit_Byte3->setText("11");
    // A selection would keep the period from moving the focus, as the step with byte 2 below
    // shows, so none may be left here.
    frame->Edit_Byte3->deselect();
    // One key press has three effects: the period is not inserted, the 11 is committed, and the
    // focus goes to byte 2.
    QTest::keyClick(frame->Edit_Byte3, Qt::Key_Period);
    EXPECT_EQ(frame->Edit_Byte3->text(), "11");
    EXPECT_EQ(QApplication::focusWidget(), frame->Edit_Byte2);
    EXPECT_EQ(frame->GetAddress(), Ip("11.0.0.1"));
    // A selection keeps the focus where it is.
    frame->Edit_Byte2->selectAll();
    QTest::keyClick(frame->Edit_Byte2, Qt::Key_Period);
    EXPECT_EQ(QApplication::focusWidget(), frame->Edit_Byte2);
    frame->Edit_Byte0->setFocus();
    // Byte 0 has no edit to its right, so the focus stays, yet the period is still swallowed.
    QTest::keyClick(frame->Edit_Byte0, Qt::Key_Period);
    EXPECT_EQ(QApplication::focusWidget(), frame->Edit_Byte0);
    EXPECT_EQ(frame->Edit_Byte0->text(), "1");

    // The 7 is only typed and the edit keeps the focus. The commit reaches the frame through
    // whichever control has the focus.
    frame->Edit_Byte0->setText("7");
    EXPECT_TRUE(CommitFrameOfFocusedControl());
    EXPECT_EQ(frame->GetAddress(), Ip("11.0.0.7"));
}

TEST_F(IPAddressFrame, EmptyAndLockedStatesDisableTheEdits) {
    TFrame_IPAddress* frame = MakeEntry();
    frame->SetAddress(Ip("10.1.2.3"));
    // Being empty only blanks the display. The address is kept and appears again once the state is
    // lifted.
    frame->SetEmpty(true);
    EXPECT_TRUE(frame->IsEmpty());
    EXPECT_EQ(frame->Edit_Byte2->text(), "");
    EXPECT_FALSE(frame->isEnabled());
    // The request to enable does not win over the empty state, but it takes effect as soon as
    // SetEmpty(false) is called.
    frame->SetEditEnabled(true);
    EXPECT_FALSE(frame->Edit_Byte2->isEnabled());
    frame->SetEmpty(false);
    EXPECT_EQ(frame->Edit_Byte2->text(), "1");
    EXPECT_TRUE(frame->Edit_Byte2->isEnabled());
    frame->SetLocked(true);
    EXPECT_FALSE(frame->Edit_Byte2->isEnabled());
    frame->SetLocked(false);
    EXPECT_TRUE(frame->Edit_Byte2->isEnabled());
    EXPECT_EQ(frame->GetAddress(), Ip("10.1.2.3"));
}

TEST_F(IPAddressFrame, TheLinkedPairChecksTheHostAgainstItsMask) {
    const struct {
        const char* address;
        const char* mask;
        const char* marks;
        const char* error;
    } cases[] = {
        {"192.168.1.0", "255.255.255.0", "...x", "Not a valid IP Address"},
        {"192.168.1.255", "255.255.255.0", "...x", "This is a broadcast address"},
        {"192.168.0.0", "255.255.0.0", "..xx", "Not a valid IP Address"},
        {"192.168.1.1", "255.255.255.0", "....", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto* pair = MakePair<TFrame_IPAddressAndSubnet>();
        EXPECT_EQ(pair->Label_IPAddress->text(), "IP Address");
        EXPECT_EQ(pair->Label_IPSubnetMask->text(), "IP Network Mask");
        EXPECT_EQ(pair->Frame_IPNetworkMask->GetAddressKind(), akNetworkMask);
        pair->Frame_IPNetworkMask->SetAddress(Ip(c.mask));
        pair->Frame_IPAddress->SetAddress(Ip(c.address));
        // The answer is true in all four cases, also in those with an error text, so the result of
        // the check against the mask is read from the address frame.
        EXPECT_EQ(pair->ValidateBoth(), true);
        EXPECT_EQ(Marks(*pair->Frame_IPAddress), QString::fromLatin1(c.marks));
        EXPECT_EQ(pair->Frame_IPAddress->ErrorText(), QString::fromLatin1(c.error));
        delete pair;
    }
}

TEST_F(IPAddressFrame, ATypedMaskByteRechecksTheAddressAtOnce) {
    auto* pair = MakePair<TFrame_IPAddressAndSubnet>();
    pair->Frame_IPNetworkMask->SetAddress(Ip("255.255.255.0"));
    pair->Frame_IPAddress->SetAddress(Ip("192.168.1.128"));
    EXPECT_FALSE(pair->Frame_IPAddress->HasError());
    // Typed, not committed: the address is the network of a /25.
    pair->Frame_IPNetworkMask->Edit_Byte0->setText("128");
    EXPECT_EQ(pair->Frame_IPNetworkMask->GetAddress(), Ip("255.255.255.0"));
    EXPECT_EQ(pair->Frame_IPAddress->ErrorText(), "Not a valid IP Address");
    EXPECT_EQ(Marks(*pair->Frame_IPAddress), "...x");
    pair->Frame_IPNetworkMask->Edit_Byte0->setText("0");
    EXPECT_FALSE(pair->Frame_IPAddress->HasError());
    // A typed address byte is checked against the committed mask.
    pair->Frame_IPAddress->Edit_Byte0->setText("255");
    EXPECT_EQ(pair->Frame_IPAddress->ErrorText(), "This is a broadcast address");

    pair->SetEnabled(false);
    EXPECT_FALSE(pair->Frame_IPAddress->Edit_Byte0->isEnabled());
    EXPECT_FALSE(pair->Frame_IPNetworkMask->Edit_Byte0->isEnabled());
}

TEST_F(IPAddressFrame, TheNetworkPairIsNotLinked) {
    auto* pair = MakePair<TFrame_IPNetworkAddressAndSubnet>();
    EXPECT_EQ(pair->Label_IPAddress->text(), "Network Address");
    // The right edge of each label must lie strictly left of the address entry, or the entry would
    // cover part of the text.
    for (const QLabel* label : {pair->Label_IPAddress, pair->Label_IPSubnetMask})
        EXPECT_LT(label->x() + label->width(), pair->Frame_IPAddress->x()) << "the label shows whole";
    EXPECT_EQ(pair->Frame_IPAddress->x(), pair->Frame_IPNetworkMask->x());
    EXPECT_EQ(pair->Frame_IPAddress->GetAddressKind(), akNetworkAddress);
    EXPECT_EQ(pair->Frame_IPNetworkMask->GetAddressKind(), akNetworkMask);
    EXPECT_EQ(pair->Frame_IPAddress->MaskPartner(), nullptr);
    EXPECT_EQ(pair->Frame_IPNetworkMask->AddressPartner(), nullptr);
    pair->Frame_IPNetworkMask->SetAddress(Ip("255.255.255.0"));
    pair->Frame_IPAddress->SetAddress(Ip("192.168.1.0"));
    EXPECT_TRUE(pair->ValidateBoth());
    EXPECT_FALSE(pair->Frame_IPAddress->HasError());
}

TEST_F(IPAddressFrame, ABlankEntryKeepsItsTypedBytesAndHoldsAnAddressOnceAllFourAreCommitted) {
    TFrame_IPAddress* frame = MakeEntry();
    // Written as a number, the highest byte is the leftmost edit: 0x0A is 10, giving 10.0.0.1.
    frame->SetAddress(0x0A000001);
    frame->ClearAddress();
    EXPECT_FALSE(frame->HasAddress());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame->ByteEdit(i)->text(), "") << i;
    EXPECT_EQ(Marks(*frame), "....") << "a blank entry is not marked";
    frame->ByteEdit(3)->setText(QStringLiteral("172"));
    frame->CommitByte(3);
    // 999 is out of range. In a blank entry there is no earlier byte to go back to, so the edit
    // becomes empty while the committed 172 stays.
    frame->ByteEdit(2)->setText(QStringLiteral("999"));
    frame->CommitByte(2);
    EXPECT_EQ(frame->ByteEdit(2)->text(), "") << "a bad byte empties only itself";
    EXPECT_EQ(frame->ByteEdit(3)->text(), "172");
    EXPECT_FALSE(frame->HasAddress());
    // The remaining bytes are committed one at a time, and HasAddress is expected to turn true
    // only once no byte is blank.
    for (const auto& [byteNumber, text] : {std::pair{2, "16"}, std::pair{1, "4"}, std::pair{0, "9"}}) {
        frame->ByteEdit(byteNumber)->setText(QString::fromLatin1(text));
        frame->CommitByte(byteNumber);
    }
    EXPECT_TRUE(frame->HasAddress());
    EXPECT_EQ(IPAddressToStr(frame->GetAddress()), "172.16.4.9");
}
