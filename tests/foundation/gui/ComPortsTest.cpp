/*
 * Checks how COM port numbers are taken from names, how a resolver assigns numbers to device
 * paths, and how a combo box shows and selects them. The resolver is fed by a lister function and
 * a map of fixed ports, so no real hardware is needed.
 */
#include "foundation/gui/ComPorts.h"

#include <QComboBox>
#include <gtest/gtest.h>

TEST(ComPorts, ListingKeepsComNumbersSortedAndUnique) {
    // COM3 is listed once; COMX has no number and LPT1 has another prefix.
    EXPECT_EQ(ListCOMPorts({"COM3", "COM1", "COM3", "COMX", "LPT1"}), (TIntegerArray{1, 3}));
    // Lower case, negative and missing numbers are dropped, zero is kept, and the order is
    // numeric.
    EXPECT_EQ(ListCOMPorts({"COM10", "com2", "COM-1", "COM0", "COM"}), (TIntegerArray{0, 10}));
}

TEST(ComPorts, ResolverMapsSettingsFirstThenNumbersDevices) {
    TComPortResolver resolver;
    resolver.SetDeviceLister([] {
        return QStringList{"/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyUSB2",
                           "/dev/ttyS0",    "/dev/pts/4",   "/dev/ttyUSB0"};
    });
    resolver.SetMappedPorts({{2, "/dev/pts/7"}, {9, "/dev/ttyUSB0"}});
    // The mapped ports 2 and 9 come first. The other devices fill the free numbers: ttyS0 gets 1,
    // ttyUSB2 skips to 3, ttyUSB10 gets 4, ttyACM0 gets 5.
    const QMap<int, QString> expected = {{1, "/dev/ttyS0"},    {2, "/dev/pts/7"},   {3, "/dev/ttyUSB2"},
                                         {4, "/dev/ttyUSB10"}, {5, "/dev/ttyACM0"}, {9, "/dev/ttyUSB0"}};
    EXPECT_EQ(resolver.Ports(), expected);
    EXPECT_EQ(resolver.DevicePath(4), "/dev/ttyUSB10");
    EXPECT_EQ(resolver.DevicePath(6), "");
    EXPECT_EQ(ListCOMPorts(resolver.DosDeviceNames()), (TIntegerArray{1, 2, 3, 4, 5, 9}));
}

TEST(ComPorts, ComboKeepsTheSelectionWhileItExists) {
    QComboBox combo;
    FillCOMPortCombo({1, 3, 12}, &combo);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(GetSelectedCOMPort(&combo), 0);
    EXPECT_EQ(SelectCOMPort(&combo, 12), 2);
    EXPECT_EQ(GetSelectedCOMPort(&combo), 12);
    EXPECT_EQ(combo.itemData(2).toInt(), 12);
    // An unknown port gives -1 and leaves the selection alone.
    EXPECT_EQ(SelectCOMPort(&combo, 4), -1);
    EXPECT_EQ(combo.currentIndex(), 2);

    FillCOMPortCombo({12, 20}, &combo);
    // Port 12 stays selected although its index went from 2 to 0.
    EXPECT_EQ(combo.currentText(), "COM12");
    FillCOMPortCombo({1}, &combo);
    EXPECT_EQ(combo.currentIndex(), -1);

    combo.addItem("COMX");
    combo.setCurrentIndex(1);
    EXPECT_EQ(GetSelectedCOMPort(&combo), 0);
}

TEST(ComPorts, RefreshListsThePortsOfTheProgramWideResolver) {
    TComPortResolver& resolver = TComPortResolver::Instance();
    resolver.SetDeviceLister([] { return QStringList{"/dev/ttyUSB0", "/dev/ttyS1"}; });
    resolver.SetMappedPorts({{7, "/dev/pts/3"}});
    QComboBox combo;
    RefreshCOMPortCombo(&combo);
    const QStringList items = {combo.itemText(0), combo.itemText(1), combo.itemText(2)};
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(items, QStringList({"COM1", "COM2", "COM7"}));
    EXPECT_EQ(resolver.DevicePath(2), "/dev/ttyUSB0");
    EXPECT_EQ(SelectCOMPort(&combo, 7), 2);
    RefreshCOMPortCombo(&combo, true);
    EXPECT_EQ(combo.itemText(0), "COM1 (/dev/ttyS1)");
    EXPECT_EQ(combo.itemText(2), "COM7 (/dev/pts/3)");
    EXPECT_EQ(GetSelectedCOMPort(&combo), 7) << "the selection stays with its port";
    EXPECT_EQ(SelectCOMPort(&combo, 2), 1);
    EXPECT_EQ(GetSelectedCOMPort(&combo), 2);
    EXPECT_EQ(SelectCOMPort(&combo, 7), 2);

    resolver.SetMappedPorts({});
    RefreshCOMPortCombo(&combo);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), -1);
    // The resolver is shared by the whole program, so the test takes its lister and mappings out
    // again.
    resolver.SetDeviceLister(nullptr);
}
