/*
 * Checks the frames that edit an address and its mask as one pair: a network frame that compares
 * the pair with the other networks of a list, and a host frame that tests an address within its
 * mask. After a change the pair is validated as a whole, and labels show the message and, for a
 * network, the usable range. A working copy writes when asked, while an immediate frame writes a
 * valid pair on commit. For a new object the network frame proposes a free network.
 */
#include "IPFieldFramesTestSupport.h"

#include "common/IPAddressText.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"
#include "views/FrameIPNetworkAddressAndSubnet.h"
#include "views/FrameViewFieldIPAddressAndSubnet.h"
#include "views/FrameViewFieldIPNetworkAndSubnet.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

class NetworkFieldFrame : public IPFieldFrameTest {
protected:
    TFrame_ViewFieldIPNetworkAndSubnet* Frame(const QString& id, int network) {
        return Build<TFrame_ViewFieldIPNetworkAndSubnet>(id, Network(network), "NetworkAddress", FNetworks,
                                                         bmOneObject);
    }
    // There is no object yet, so the list is the sole source of networks in use; with a null list
    // there is nothing to avoid.
    TFrame_ViewFieldIPNetworkAndSubnet* NewFrame(const QString& id, TObject* list) {
        return Build<TFrame_ViewFieldIPNetworkAndSubnet>(id, nullptr, "NetworkAddress", list, bmNewObject);
    }
    static TFrame_IPAddress* NetworkEntry(TFrame_ViewFieldIPNetworkAndSubnet& frame) {
        return frame.Frame_IPNetworkAddressAndSubnet->Frame_IPAddress;
    }
    static TFrame_IPAddress* MaskEntry(TFrame_ViewFieldIPNetworkAndSubnet& frame) {
        return frame.Frame_IPNetworkAddressAndSubnet->Frame_IPNetworkMask;
    }
    static QString Shown(TFrame_ViewFieldIPNetworkAndSubnet& frame) {
        return IPAddressToStr(NetworkEntry(frame)->GetAddress()) + "/" +
               IPAddressToStr(MaskEntry(frame)->GetAddress());
    }
    static void Commit(TFrame_IPAddress* entry, int byteNumber, const QString& text) {
        entry->ByteEdit(byteNumber)->setText(text);
        QTest::keyClick(entry->ByteEdit(byteNumber), Qt::Key_Return);
    }
};

} // namespace

TEST_F(NetworkFieldFrame, ChecksGiveTheirTextsInOrder) {
    const QString overlap = "Network overlaps existing network 'RadioNetwork1'";
    const struct {
        const char* definition;
        int network;
        const char* address;
        const char* mask;
        QString message;
        // The range appears once address, mask and size are accepted, so an overlapping pair shows
        // it beside its message. After an earlier failure it is blank.
        QString information;
        bool valid;
    } cases[] = {
        {"Network", 1, "10.1.0.0", "255.255.0.0", "", "Address Range: 10.1.0.1 to 10.1.255.254", true},
        {"Network", 1, "10.1.1.0", "255.255.0.0",
         "Set the number of Network Mask bits to at least 24\r\ne.g. 255.255.255.0", "", false},
        {"Network", 1, "10.0.0.1", "255.255.0.0", "Invalid Network Address", "", false},
        {"Network", 1, "255.255.255.255", "255.255.0.0", "Invalid Network Address", "", false},
        {"Network", 1, "10.1.0.0", "255.0.255.0", "Invalid Network Mask", "", false},
        {"Network", 1, "10.1.0.0", "255.255.255.255", "Invalid Network Mask", "", false},
        {"NetworkMin24", 1, "10.1.0.0", "255.255.0.0",
         "The network mask must be larger!     (i.e. >= 255.255.255.0)", "", false},
        {"Network", 1, "192.168.50.0", "255.255.255.0", "", "Address Range: 192.168.50.1 to 192.168.50.254",
         true},
        {"NetworkUnique", 1, "192.168.50.0", "255.255.255.0", overlap,
         "Address Range: 192.168.50.1 to 192.168.50.254", false},
        {"NetworkUnique", 1, "192.168.48.0", "255.255.252.0", overlap,
         "Address Range: 192.168.48.1 to 192.168.51.254", false},
        {"NetworkWarn", 1, "192.168.50.0", "255.255.255.0", "WARNING! - " + overlap,
         "Address Range: 192.168.50.1 to 192.168.50.254", true},
        {"NetworkUnique", 0, "192.168.50.0", "255.255.255.0", "",
         "Address Range: 192.168.50.1 to 192.168.50.254", true},
        {"NetworkUnique", 1, "192.168.52.0", "255.255.255.0", "",
         "Address Range: 192.168.52.1 to 192.168.52.254", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.definition) + " " + c.address + "/" + c.mask);
        TFrame_ViewFieldIPNetworkAndSubnet* frame = Frame(c.definition, c.network);
        NetworkEntry(*frame)->SetAddress(Ip(c.address));
        MaskEntry(*frame)->SetAddress(Ip(c.mask));
        EXPECT_EQ(frame->ValidateValue(), c.valid);
        EXPECT_EQ(frame->IsValid(), c.valid);
        EXPECT_EQ(frame->Label_Message->text(), c.message);
        EXPECT_EQ(frame->Label_Information->text(), c.information);
        // The same overlap is an error under NetworkUnique and a warning under NetworkWarn. A
        // warning goes to WarningText and leaves the pair valid.
        if (c.message.startsWith("WARNING"))
            EXPECT_EQ(frame->WarningText, c.message);
        else
            EXPECT_EQ(frame->ErrorText, c.message);
        delete frame;
    }
}

TEST_F(NetworkFieldFrame, AWorkingCopyShowsBothFieldsAndWritesOnlyWhenAsked) {
    TFrame_ViewFieldIPNetworkAndSubnet* frame = Frame("NetworkUnique", 1);
    EXPECT_EQ(Shown(*frame), "192.168.51.0/255.255.255.0");
    EXPECT_EQ(frame->Frame_IPNetworkAddressAndSubnet->Label_IPAddress->text(), "Network Address");
    EXPECT_EQ(NetworkEntry(*frame)->GetAddressKind(), akNetworkAddress);
    EXPECT_EQ(MaskEntry(*frame)->GetAddressKind(), akNetworkMask);
    EXPECT_EQ(MaskEntry(*frame)->ComboBox_SubnetMaskBits->count(), 16);
    EXPECT_EQ(frame->EditorControl(), NetworkEntry(*frame)->Edit_Byte0);
    EXPECT_EQ(frame->width(), NetworkEntry(*frame)->x() + NetworkEntry(*frame)->width() + 100);
    int changes = 0;
    frame->SetOnChange([&](QObject*) { ++changes; });
    TakeDocumentModified();

    Commit(NetworkEntry(*frame), 1, "50");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(frame->IsValid());
    Commit(NetworkEntry(*frame), 1, "20");
    Commit(NetworkEntry(*frame), 3, "10");
    Commit(NetworkEntry(*frame), 2, "20");
    Commit(MaskEntry(*frame), 1, "0");
    EXPECT_EQ(Shown(*frame), "10.20.20.0/255.255.0.0");
    EXPECT_EQ(frame->Label_Message->text(), GetMaskBitsAdvice(22));
    // With the third byte at 0 no bit lies outside the 16-bit mask, so the pair is valid again.
    Commit(NetworkEntry(*frame), 1, "0");
    EXPECT_TRUE(frame->IsValid());
    EXPECT_EQ(frame->Label_Information->text(), "Address Range: 10.20.0.1 to 10.20.255.254");
    EXPECT_EQ(Value(Network(1), "NetworkAddress"), "192.168.51.0");
    EXPECT_EQ(TakeDocumentModified(), 0);

    // One frame yields two values, the address first and its mask second, so a dialog can apply
    // the pair in a single call.
    const TFieldValueArray values = frame->GetFieldValues();
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0].FieldID, "NetworkAddress");
    EXPECT_EQ(values[0].Value.ToString(), "10.20.0.0");
    EXPECT_EQ(values[1].FieldID, "NetworkAddressMask");
    EXPECT_EQ(values[1].Value.ToString(), "255.255.0.0");
    // A dialog applies the values; the frame itself writes only when asked.
    Network(0)->SetFieldValues(nullptr, values);
    EXPECT_EQ(Value(Network(0), "NetworkAddress"), "10.20.0.0");
    EXPECT_EQ(Value(Network(0), "NetworkAddressMask"), "255.255.0.0");
    EXPECT_TRUE(frame->WriteValue());
    EXPECT_EQ(Value(Network(1), "NetworkAddress"), "10.20.0.0");
    EXPECT_EQ(Value(Network(1), "NetworkAddressMask"), "255.255.0.0");
    EXPECT_GT(TakeDocumentModified(), 0);
}

TEST_F(NetworkFieldFrame, InAFrameViewAValidPairIsWrittenOnCommitAndAnInvalidOneNever) {
    TFrame_ViewFieldIPNetworkAndSubnet* frame = Frame("NetworkImmediate", 1);
    Commit(NetworkEntry(*frame), 1, "50");
    EXPECT_EQ(frame->Label_Message->text(), "Network overlaps existing network 'RadioNetwork1'");
    EXPECT_EQ(Value(Network(1), "NetworkAddress"), "192.168.51.0");
    // No WriteValue is needed here: the commit that makes the pair valid writes it, whereas the
    // overlapping 50 before it left the field at 192.168.51.0.
    Commit(NetworkEntry(*frame), 1, "60");
    EXPECT_EQ(Value(Network(1), "NetworkAddress"), "192.168.60.0");
    EXPECT_EQ(Value(Network(1), "NetworkAddressMask"), "255.255.255.0");
}

TEST_F(NetworkFieldFrame, ANewObjectIsOfferedTheFirstFreeNetwork) {
    AddNetwork("Ten", "10.0.0.0", "255.0.0.0");
    const struct {
        const char* definition;
        bool list;
        const char* shown;
    } cases[] = {
        {"NewTen", true, "11.0.0.0/255.0.0.0"},           {"NewDefault", false, "192.168.0.0/255.255.0.0"},
        {"NewDefault", true, "192.169.0.0/255.255.0.0"},  {"NewSmall", true, "192.168.1.128/255.255.255.128"},
        {"NewRadio", true, "192.168.52.0/255.255.255.0"}, {"NewTop", true, "255.255.255.0/255.255.255.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        TFrame_ViewFieldIPNetworkAndSubnet* frame = NewFrame(c.definition, c.list ? FNetworks : nullptr);
        EXPECT_EQ(Shown(*frame), QString::fromLatin1(c.shown));
        delete frame;
    }
    // Nothing free: nothing is set.
    AddNetwork("Top", "255.255.255.0", "255.255.255.0");
    TFrame_ViewFieldIPNetworkAndSubnet* frame = NewFrame("NewTop", FNetworks);
    EXPECT_EQ(Shown(*frame), "255.255.255.255/255.255.255.255");
}

TEST(NewNetworkBits, FollowInitAndInit2) {
    EXPECT_EQ(NewNetworkBits(false, 0, false, 0), 16);
    EXPECT_EQ(NewNetworkBits(true, Ip("10.0.0.0"), false, 0), 8);
    EXPECT_EQ(NewNetworkBits(true, Ip("10.1.0.0"), false, 0), 16);
    EXPECT_EQ(NewNetworkBits(true, Ip("10.1.1.0"), false, 0), 24);
    EXPECT_EQ(NewNetworkBits(true, Ip("192.168.1.128"), false, 0), 25);
    EXPECT_EQ(NewNetworkBits(true, Ip("10.0.0.0"), true, 20), 20);
    EXPECT_EQ(NewNetworkBits(false, 0, true, 28), 28);
}

TEST_F(NetworkFieldFrame, AHostPairChecksTheHostAgainstItsMask) {
    auto* frame = Build<TFrame_ViewFieldIPAddressAndSubnet>("HostPair", FSite, "Host", nullptr, bmOneObject);
    TFrame_IPAddress* address = frame->Frame_IPAddressAndSubnet->Frame_IPAddress;
    TFrame_IPAddress* mask = frame->Frame_IPAddressAndSubnet->Frame_IPNetworkMask;
    EXPECT_EQ(IPAddressToStr(address->GetAddress()), "192.168.1.10");
    EXPECT_EQ(IPAddressToStr(mask->GetAddress()), "255.255.255.0");
    EXPECT_TRUE(frame->IsValid());
    int changes = 0;
    frame->SetOnChange([&](QObject*) { ++changes; });

    address->Edit_Byte0->setText("255");
    EXPECT_GE(changes, 1);
    EXPECT_EQ(frame->Label_Message->text(), "This is a broadcast address");
    EXPECT_FALSE(frame->IsValid());
    address->Edit_Byte0->setText("10");
    Commit(mask, 1, "0");
    EXPECT_EQ(frame->Label_Message->text(), "");
    Commit(mask, 1, "7");
    EXPECT_EQ(frame->Label_Message->text(), "Invalid Subnet Mask");
    // In this host frame the mask message appears in the label while ErrorText stays empty, unlike
    // the network frame, where both carry the same text.
    EXPECT_EQ(frame->ErrorText, "");
    Commit(mask, 1, "255");
    EXPECT_TRUE(frame->IsValid());
    // The edits stayed in the frame; the field still has its first address.
    EXPECT_EQ(Value(FSite, "Host"), "192.168.1.10");
    const TFieldValueArray values = frame->GetFieldValues();
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[1].FieldID, "HostMask");
    EXPECT_EQ(values[1].Value.ToString(), "255.255.255.0");
}
