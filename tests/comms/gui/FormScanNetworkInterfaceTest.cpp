/*
 * Checks the network scan dialog without starting a scan: its captions, the local addresses it
 * offers and the starting state of the address fields. The combo box is compared with
 * LocalAddresses() entry by entry, so the test does not depend on the adaptors of the machine it
 * runs on.
 */
#include "comms/gui/FormScanNetworkInterface.h"

#include "shell/support/TableCaptions.h"
#include "views/FrameIPAddress.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

// The scan itself runs in a network namespace of its own (comms_gui_netns_tests).
TEST(ScanNetworkDialog, CarriesItsControlsAndOffersTheLocalAddressesWithoutLoopback) {
    TForm_ScanNetworkInterface dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Scan Network Interface");
    EXPECT_EQ(dialog.gbSearch->title(), "Scan Network Interface");
    EXPECT_EQ(dialog.lblFound->text(), "Found Devices");
    EXPECT_EQ(dialog.lblStatus->text(), "");
    EXPECT_EQ(dialog.btnSearchForUnits->text(), "Scan");
    EXPECT_EQ(dialog.ComboBox_IPs->toolTip(), "Show Local Adaptors");
    EXPECT_EQ(dialog.ComboBox_IPs->placeholderText(), "Local Interface Addresses");
    const QTreeWidgetItem* header = dialog.lvDevices->headerItem();
    EXPECT_EQ(QStringList({header->text(0), header->text(1), header->text(2)}),
              QStringList({"IP", "Product", "Device"}));
    EXPECT_EQ(dialog.BitBtn_OK->text(), "OK");
    EXPECT_TRUE(dialog.BitBtn_OK->isDefault());
    EXPECT_EQ(dialog.BitBtn_Cancel->text(), "Cancel");
    QStringList listed;
    for (int i = 0; i < dialog.ComboBox_IPs->count(); ++i)
        listed.append(dialog.ComboBox_IPs->itemText(i));
    EXPECT_EQ(listed, TForm_ScanNetworkInterface::LocalAddresses());
    for (const QString& address : listed)
        EXPECT_FALSE(address.startsWith("127.")) << address.toStdString();

    // Shown first, so that the layout has sized the list before its captions are measured.
    dialog.show();
    {
        // The row exists for this block only: a QTreeWidgetItem takes itself out of its tree when
        // destroyed, so the list is empty again afterwards.
        const QTreeWidgetItem row(dialog.lvDevices, QStringList({"10.0.0.1", "1", ""}));
        EXPECT_EQ(CutCaptionsBelow(dialog), QStringList()) << "the found devices' list";
    }
    // With nothing chosen the address reads as zeros, not as an empty string.
    EXPECT_EQ(dialog.SelectedAddress(), "0.0.0.0");
    EXPECT_FALSE(dialog.Frame_IPAddressScan->Edit_Byte0->isEnabled()) << "the scan varies the last byte";
    EXPECT_TRUE(dialog.Frame_IPAddressScan->Edit_Byte3->isEnabled());
}
