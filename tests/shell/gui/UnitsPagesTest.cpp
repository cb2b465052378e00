// The units pages: destination rows, the unit type dialog, the destination table, the IP device selection
// and the radio address dialog over projects of the shipped definitions.
#include "shell/support/ShellTestSupport.h"

#include "project/ProjectFixtures.h"

#include "foundation/IPAddressUtils.h"
#include "objectmodel/FieldDynamic.h"
#include "project/IPAddressInformationObject.h"
#include "project/IPAddressTranslation.h"
#include "project/NetworkDeviceObject.h"
#include "project/NetworkObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormViewIPDeviceSelection.h"
#include "shell/gui/FormViewNetworkUnitRadio.h"
#include "shell/gui/FrameViewUnitDestinationList.h"
#include "shell/gui/ListViewDestination.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameIPAddresAndSubnet.h"
#include "views/GridsOverride.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

// Unit addresses in the tests are offsets from this base, with the first octet in the top byte:
// 0xC0 is 192, 0xA8 is 168 and 0x32 is 50, so NetworkAddress + 5 is 192.168.50.5. AddNetwork and
// several expected texts spell the same network as a string, so they have to change together with
// it.
constexpr std::uint32_t NetworkAddress = 0xC0A83200; // 192.168.50.0

// Handling one event can post others, such as a paint after a show, so the queue is worked through
// three times, with a limit of 20 ms per call.
void RunEvents() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents does not destroy objects passed to deleteLater when no event loop is running,
    // so their DeferredDelete events are sent explicitly. The null receiver means objects of every
    // kind, not just one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own project
// and units added in one test are not seen by another. The dialog fixtures further down derive
// from this one to reuse its helpers.
class UnitsPages : public ProjectTest {
protected:
    UnitsPages() : FProject(NewProject(QStringLiteral("Units"))) {}
    // The body of a destructor runs before the members are destroyed, so pending events and
    // deferred deletions are handled here while FProject still exists.
    ~UnitsPages() override { RunEvents(); }

    TUnits& Units() const { return *FProject->Units(); }
    // The unit list takes over the created unit and the returned pointer is only borrowed: tests
    // must not delete it, nor use it once the unit has been deleted or its replaced instance
    // destroyed. The save comes last so that it covers both the name and the radio address.
    TUnitD8M* AddUnit(const QString& name, std::uint32_t radioAddress) {
        auto* unit = AsUnitD8M(Units().AddUnit(Units().CreateUnit(QStringLiteral("D8M"))));
        EXPECT_NE(unit, nullptr);
        unit->SetUnitName(nullptr, name);
        unit->Radio()->SetIPAddressValue(radioAddress);
        unit->SaveToProject(true, false);
        return unit;
    }
    // The unit's radio switched off by its radio type.
    static void WithoutRadio(TUnitBase& unit) {
        unit.FindField(QStringLiteral("IDRadioType"))->SetValueStr(QStringLiteral("NR"));
    }
    // Unlike WithoutRadio, this also saves the object after the change. A missing field fails the
    // test, but the assertion returns from this helper only, so the caller carries on with the
    // field unchanged.
    static void SetField(TObjectBase& object, const QString& name, const QString& value) {
        TFieldDynamic* field = object.FindField(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        field->SetValueStr(value);
        object.SaveToProject(true, false);
    }
    // A radio network 192.168.50.0/24 with the ID.
    TObjectBase* AddNetwork(const QString& id) {
        TFieldValueList values;
        values.AddValue(QStringLiteral("NetworkID"), Variant(id));
        values.AddValue(QStringLiteral("NetworkName"), Variant(QStringLiteral("Plant")));
        values.AddValue(QStringLiteral("NetworkType"), Variant(2));
        values.AddValue(QStringLiteral("NetworkAddress"), Variant(QStringLiteral("192.168.50.0")));
        values.AddValue(QStringLiteral("NetworkAddressMask"), Variant(QStringLiteral("255.255.255.0")));
        return FProject->GetNetworkList()->AddItemWithValueList(nullptr, values, false);
    }

    // Owns the units, networks and interfaces that the tests hold as plain pointers.
    std::unique_ptr<TProject> FProject;
};

// Cell codes are consecutive integers, so the loop collects 14 texts and list index 0 holds code
// 1. The cast is to a reference: a row of another class throws std::bad_cast instead of giving a
// null.
QStringList CellTexts(const IDestinationRow& row) {
    const auto& destination = dynamic_cast<const TListViewDestination&>(row);
    QStringList cells;
    for (int code = dcNameTypeAddress; code <= dcEth0Network; ++code)
        cells.append(destination.CellText(code));
    return cells;
}

} // namespace

// Row texts by kind and cell code 1 .. 14; a unit with both interfaces selected and one with its radio off.
TEST_F(UnitsPages, DestinationRowTextsByKindAndCell) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"), NetworkAddress + 5);
    TUnitD8M* z = AddUnit(QStringLiteral("Z"), NetworkAddress + 9);
    WithoutRadio(*z);
    // A fixed system address lets the expected texts for A contain a literal 77. Z keeps the
    // address it was given, which is read back when the expected texts are built.
    a->SetSystemAddress(77);
    // The row list below depends on this state: A has radio and Ethernet selected, Z only
    // Ethernet. If either assertion fails, comparing the rows would tell nothing, so the test
    // stops.
    ASSERT_TRUE(a->Radio()->IsSelected());
    ASSERT_FALSE(z->Radio()->IsSelected()) << "the radio follows the radio type";
    // Ethernet values are read from the units, so the expected table does not rely on particular
    // defaults. The mask and network are read from A alone but also expected in Z's rows, which
    // requires both units to have the same ones.
    const QString aEth = a->Interfaces()->FindDeviceByKind(NetworkDeviceEthernet, 0)->GetIPAddressStr();
    const QString zEth = z->Interfaces()->FindDeviceByKind(NetworkDeviceEthernet, 0)->GetIPAddressStr();
    const QString ethMask =
        IPAddressToStr(a->Interfaces()->FindDeviceByKind(NetworkDeviceEthernet, 0)->GetIPNetworkMask());
    const QString ethNet =
        IPAddressToStr(a->Interfaces()->FindDeviceByKind(NetworkDeviceEthernet, 0)->GetIPNetworkAddress());
    const QString radioMask = IPAddressToStr(a->Radio()->GetIPNetworkMask());
    const QString radioNet = IPAddressToStr(a->Radio()->GetIPNetworkAddress());

    // With all four flags true the list starts with three fixed rows before those of the units.
    // DeviceRowsCompareByTheirColumnsKind passes false for all four and gets unit rows only.
    std::unique_ptr<TUnitViewList> list = Units().BuildDestinationList(a, true, true, true, true, 3);
    QStringList kinds;
    QList<QStringList> rows;
    for (TObject* item : *list) {
        const auto* row = dynamic_cast<IDestinationRow*>(item);
        ASSERT_NE(row, nullptr) << "every row is a real destination row";
        kinds.append(QString::number(row->DestinationKind()));
        rows.append(CellTexts(*row));
    }
    // After the three fixed rows, A contributes an address row (4), a radio row (5) and an
    // Ethernet row (6). Z contributes only 4 and 6, because its radio is not selected: 3 + 3 + 2
    // makes 8 rows.
    EXPECT_EQ(kinds, QStringList({"3", "1", "2", "4", "5", "6", "4", "6"}));
    const QString a5 = "192.168.50.5";
    const QString zAddress = QString::number(z->GetSystemAddress());
    // In a unit's address row, cells 4 to 6 repeat the system address, 9 to 11 hold the radio's
    // address, mask and network, and 12 to 14 the same for Ethernet. In an interface row, cells 4
    // to 6 describe that interface, while 9 and 12 both repeat its address with no mask or
    // network. Z's address row still shows its radio address although the radio is off, and its
    // only interface row has the short name "Z" where A's has "A - Ethernet".
    const QList<QStringList> expected = {
        {"This Unit (A)", "This Unit (A)", "This Unit (A)", "", "", "", "", "", "", "", "", "", "", ""},
        {"Address", "Address", "Address", "", "", "", "", "", "", "", "", "", "", ""},
        {"IP Address", "IP Address", "IP Address", "", "", "", "", "", "", "", "", "", "", ""},
        {"A  (Address - 77)", "A - Address", "A", "77", "77", "77", "Address", "77", a5, radioMask, radioNet,
         aEth, ethMask, ethNet},
        {"A  (Radio - " + a5 + ")", "A - Radio", "A", a5, radioMask, radioNet, "Radio", "77", a5, "", "", a5,
         "", ""},
        {"A  (Ethernet - " + aEth + ")", "A - Ethernet", "A", aEth, ethMask, ethNet, "Ethernet", "77", aEth,
         "", "", aEth, "", ""},
        {"Z  (Address - " + zAddress + ")", "Z - Address", "Z", zAddress, zAddress, zAddress, "Address",
         zAddress, "192.168.50.9", IPAddressToStr(z->Radio()->GetIPNetworkMask()),
         IPAddressToStr(z->Radio()->GetIPNetworkAddress()), zEth, ethMask, ethNet},
        {"Z  (Ethernet - " + zEth + ")", "Z", "Z", zEth, ethMask, ethNet, "Ethernet", zAddress, zEth, "", "",
         zEth, "", ""}};
    // Stops on a size mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i;

    // Rows without their unit or interface show nothing and compare equal.
    auto unitless = TListViewItem::BuildWithIndex<TListViewUnit>(nullptr, nullptr, 0, nullptr);
    auto deviceless = TListViewItem::BuildWithIndex<TListViewNetworkDevice>(nullptr, nullptr, 0, nullptr);
    auto local = TListViewItem::BuildWithIndex<TListViewLocalHost>(nullptr, nullptr, 0, nullptr);
    for (int code = dcNameTypeAddress; code <= dcEth0Network; ++code) {
        EXPECT_EQ(unitless->CellText(code), "") << code;
        EXPECT_EQ(deviceless->CellText(code), "") << code;
    }
    // The local row has a text even without a unit; with unit A its name cells read "This Unit
    // (A)".
    EXPECT_EQ(local->CellText(dcName), "This Unit");
    // Rows 0 to 2 are the fixed ones, 3 is A's address and 4 its radio, so index 5 is A's Ethernet
    // row.
    auto* ethernetRow = dynamic_cast<TListViewNetworkDevice*>(list->Items(5));
    ASSERT_NE(ethernetRow, nullptr);
    for (int code : {int(dcName), int(dcIPAddress), int(dcDeviceType)})
        EXPECT_EQ(deviceless->CompareColumn(ethernetRow, code), 0);
}

// The values are chosen so that the columns disagree: A sorts before B by name, but has the higher
// IP address (.20 against .10) and the higher system address (2 against 1). The sign of each
// result therefore shows which value was compared. Mask and device type are equal and must give 0.
TEST_F(UnitsPages, DeviceRowsCompareByTheirColumnsKind) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"), NetworkAddress + 20);
    TUnitD8M* b = AddUnit(QStringLiteral("B"), NetworkAddress + 10);
    a->SetSystemAddress(2);
    b->SetSystemAddress(1);
    std::unique_ptr<TUnitViewList> list = Units().BuildDestinationList(a, false, false, false, false, 2);
    ASSERT_EQ(list->Count(), 2);
    auto* radioA = dynamic_cast<TListViewNetworkDevice*>(list->Items(0));
    auto* radioB = dynamic_cast<TListViewNetworkDevice*>(list->Items(1));
    ASSERT_TRUE(radioA && radioB);
    EXPECT_LT(radioA->CompareColumn(radioB, dcName), 0);
    EXPECT_GT(radioA->CompareColumn(radioB, dcIPAddress), 0);
    EXPECT_GT(radioA->CompareColumn(radioB, dcAddress), 0);
    EXPECT_EQ(radioA->CompareColumn(radioB, dcSubnetMask), 0);
    EXPECT_EQ(radioA->CompareColumn(radioB, dcDeviceType), 0);
    EXPECT_EQ(radioA->AddressValue(), NetworkAddress + 20);
    // The row is named after its device, while the unit's caption serves as both group name and
    // destination unit ID.
    EXPECT_EQ(radioA->Name(), "IPRadio0");
    EXPECT_EQ(radioA->GroupName(), a->GetCaption());
    EXPECT_EQ(radioA->DestinationDeviceID(), "IPRadio0");
    EXPECT_EQ(radioA->DestinationUnitID(), a->GetCaption());
}

// The "IP Address List" table: a row per selected interface; deleting and replacing a unit take its rows.
TEST_F(UnitsPages, TheDestinationTableFollowsTheUnitList) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"), NetworkAddress + 1);
    QWidget host;
    // The smart pointer holds the new frame only until its class has been checked. After release()
    // the test owns it through the plain pointer and deletes it at the end.
    std::unique_ptr<QObject> made(Units().CreateListFrameView(&host));
    auto* table = qobject_cast<TFrame_ViewUnitDestinationList*>(made.get());
    ASSERT_NE(table, nullptr);
    (void)made.release();
    // From here on the table has to follow the unit list by itself: nothing in the test refreshes
    // it between adding B and reading the rows again.
    table->RegisterViewedObject();
    EXPECT_EQ(table->FrameTable()->DrawGrid()->ColCount(), 5);
    EXPECT_EQ(table->FrameTable()->DrawGrid()->FixedRows(), 1);
    EXPECT_EQ(table->FrameTable()->DrawGrid()->FixedCols(), 0);
    EXPECT_EQ(table->FrameTable()->DrawGrid()->ColWidth(0), 139);
    // One line per interface in device order, joined with bars to match RowTexts. The loop does
    // not ask whether an interface is selected, so it relies on a new unit having all of them
    // selected.
    QStringList expected;
    for (int i = 0; i < a->Interfaces()->GetDeviceCount(); ++i) {
        const TNetworkDevice* device = a->Interfaces()->GetDevice(i);
        expected.append(QStringList({"A", device->GetKind() == NetworkDeviceRadio ? "Radio" : "Ethernet",
                                     device->GetIPAddressStr(), IPAddressToStr(device->GetIPNetworkAddress()),
                                     IPAddressToStr(device->GetIPNetworkMask())})
                            .join('|'));
    }
    EXPECT_EQ(table->RowTexts(), expected) << "name, device type, IP address, network address, mask";
    EXPECT_EQ(CutCaptions(*table->FrameTable()), QStringList())
        << "the designed widths widened to the captions";

    TUnitD8M* b = AddUnit(QStringLiteral("B"), NetworkAddress + 2);
    EXPECT_EQ(table->RowTexts().size(), 4) << "1501 adds B's rows";
    EXPECT_EQ(CutCaptions(*table->FrameTable()), QStringList());

    // Sorted by a click on the "IP Address" heading: the radios by address before the Ethernet ports.
    table->FrameTable()->SortByColumn(2, true);
    QStringList names;
    for (const QString& row : table->RowTexts())
        names.append(row.section('|', 2, 2));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& x, const QString& y) { return ParseIPAddress(x) < ParseIPAddress(y); });
    EXPECT_EQ(names, sorted);

    // Replacing B: its rows go, the new unit's come (1505).
    std::unique_ptr<TUnitBase> replacement = Units().CreateUnit(QStringLiteral("D8M"));
    replacement->StoreUnitName(QStringLiteral("B2"));
    // The replaced unit is handed back and now belongs to the test. The pointer b refers to that
    // same object, so it must not be used after old.reset().
    std::unique_ptr<TUnitBase> old = Units().ReplaceUnit(b, replacement);
    ASSERT_NE(old, nullptr);
    QStringList afterReplace = table->RowTexts();
    EXPECT_EQ(afterReplace.size(), 4);
    // The bar in the pattern ends the name. Without it, "^B" would also match the rows of B2.
    EXPECT_EQ(afterReplace.filter(QRegularExpression("^B\\|")).size(), 0)
        << afterReplace.join('\n').toStdString();
    EXPECT_EQ(afterReplace.filter(QRegularExpression("^B2\\|")).size(), 2);
    // The old unit is destroyed before events run, so whatever the replacement left queued is
    // handled without it.
    old.reset();
    table->FrameTable()->Invalidate();
    RunEvents();

    // Deleting A takes both its rows.
    FUi.QueueResult(mrYes);
    // The Yes has to be queued before this call, which asks for confirmation while it runs. The
    // pointer a is not used afterwards.
    a->DeleteFromProject();
    EXPECT_EQ(table->RowTexts().filter(QRegularExpression("^A\\|")).size(), 0);
    EXPECT_EQ(table->RowTexts().size(), 2);
    // Deleted by hand because release() gave up ownership; host and project both still exist at
    // this point.
    delete table;
}

// ---- IP device selection ----

class IPDeviceSelection : public UnitsPages {
protected:
    // The form is created through its registered class name and then cast. Callers take ownership
    // in a unique_ptr, and they declare the translation first so that it outlives the form that
    // shows it.
    TForm_ViewIPDeviceSelection* MakeForm(TIPAddressToNetworkDeviceTranslation& translation) {
        QObject* made = translation.CreateFormViewOfClass(
            nullptr, FindRegisteredClass(QStringLiteral("TForm_ViewIPDeviceSelection")));
        auto* form = qobject_cast<TForm_ViewIPDeviceSelection*>(made);
        EXPECT_NE(form, nullptr);
        return form;
    }
};

TEST_F(IPDeviceSelection, AnAddressWithoutCandidatesCannotBeGivenOne) {
    auto translation = TObjectBasic::Build<TIPAddressToNetworkDeviceTranslation>();
    translation->AddAddress(NetworkAddress + 44);
    std::unique_ptr<TForm_ViewIPDeviceSelection> form(MakeForm(*translation));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Destination IP Device Selection");
    form->show();
    RunEvents();
    EXPECT_EQ(form->Label_Instruction->text(), "Select Destination Device for each listed IP address");
    TListViewIPDeviceSelection* item = form->Frame_ViewIPDeviceSelection->RowItem();
    ASSERT_NE(item, nullptr);
    // Grid row 0 is the heading, so grid row 1 shows row 0 of the translation.
    EXPECT_EQ(item->GetRowCount(), 2);
    EXPECT_EQ(item->GetColumnTitle(0, 0), "IP Address");
    EXPECT_EQ(item->GetColumnTitle(1, 1), "Selected Destination");
    EXPECT_EQ(item->GetCellText(1, 0), "192.168.50.44");
    EXPECT_EQ(item->GetCellText(1, 1), "No available device");
    EXPECT_EQ(CutCaptionsBelow(*form), QStringList());
    // Asks for an editor in the selection cell; with no candidate device for the address, none may
    // be created.
    form->Frame_ViewIPDeviceSelection->FrameTable()->DrawGridEditCell(1, 1);
    EXPECT_EQ(item->Combo(), nullptr) << "no combo opens";
    form->hide();
}

TEST_F(IPDeviceSelection, AComboItemStoresItsCandidatesIndexAmongAll) {
    TUnitD8M* z = AddUnit(QStringLiteral("Z"), NetworkAddress + 7);
    TUnitD8M* a = AddUnit(QStringLiteral("A"), NetworkAddress + 8);
    TUnitD8M* b = AddUnit(QStringLiteral("B"), NetworkAddress + 9);
    WithoutRadio(*z);
    auto translation = TObjectBasic::Build<TIPAddressToNetworkDeviceTranslation>();
    translation->AddAddress(NetworkAddress + 7);
    // The order of insertion fixes the candidate indices: Z is 0, A is 1 and B is 2. Z stays a
    // candidate although its radio is off; only the combo leaves it out.
    for (TUnitD8M* unit : {z, a, b})
        translation->AddDeviceToRow(unit->Radio(), 0);
    std::unique_ptr<TForm_ViewIPDeviceSelection> form(MakeForm(*translation));
    form->show();
    RunEvents();
    TListViewIPDeviceSelection* item = form->Frame_ViewIPDeviceSelection->RowItem();
    // With candidates present but none chosen, the cell shows a prompt instead of "No available
    // device".
    EXPECT_EQ(item->GetCellText(1, 1), "Please Select ...");
    TFrame_DrawGrid* grid = form->Frame_ViewIPDeviceSelection->FrameTable();
    grid->DrawGrid()->SetRow(1);
    grid->DrawGrid()->SetCol(1);
    grid->DrawGridEditCell(1, 1);
    TComboBoxTemp* combo = item->Combo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2) << "Z's radio fails its selection test";
    EXPECT_EQ(combo->itemText(0), "A - Radio");
    EXPECT_EQ(combo->itemText(1), "B - Radio");
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    SaveScreenshot(*form, QStringLiteral("ip-device-selection"));
    // Combo entry 1 is B, but B is candidate 2 because the hidden Z still counts. Storing the
    // combo's own index would select A. The stored index is read after the editor has been closed.
    combo->setCurrentIndex(1);
    combo->CloseEditor();
    EXPECT_EQ(translation->GetSelectedIndex(0), 2);
    EXPECT_EQ(item->GetCellText(1, 1), "B - Radio");
    EXPECT_EQ(TListViewIPDeviceSelection::DeviceText(nullptr), "");
    form->hide();
}

// ---- radio address dialog ----

class RadioAddress : public UnitsPages {
protected:
    // The network is added first so that the ID "N1" given to both units refers to an existing
    // one. A and B then share a network, which the check for addresses in use depends on.
    void SetUp() override {
        ASSERT_NE(AddNetwork(QStringLiteral("N1")), nullptr);
        FA = AddUnit(QStringLiteral("A"), NetworkAddress + 3);
        FB = AddUnit(QStringLiteral("B"), NetworkAddress + 7);
        for (TUnitD8M* unit : {FA, FB})
            SetField(*unit, QStringLiteral("RadioNetworkID"), QStringLiteral("N1"));
    }
    std::unique_ptr<TForm_ViewNetworkUnitRadio> MakeDialog() {
        return std::unique_ptr<TForm_ViewNetworkUnitRadio>(
            TForm_View::BuildForObject<TForm_ViewNetworkUnitRadio>(nullptr, FA->Radio()));
    }
    // Enters both values, runs the check and returns its message. Each call also verifies that the
    // check passes exactly when OK is enabled and the message is empty. Being static, it can be
    // called from the modal callbacks, which capture nothing.
    static QString Check(TForm_ViewNetworkUnitRadio& dialog, const char* address, const char* mask) {
        dialog.Frame_IPConfig->Frame_IPAddress->SetAddress(ParseIPAddress(QLatin1String(address)));
        dialog.Frame_IPConfig->Frame_IPNetworkMask->SetAddress(ParseIPAddress(QLatin1String(mask)));
        const bool passed = dialog.CheckEntries();
        EXPECT_EQ(passed, dialog.BitBtn_OK->isEnabled());
        EXPECT_EQ(passed, dialog.Label_Message->text().isEmpty());
        return dialog.Label_Message->text();
    }

    // Both units belong to the project; the dialog always edits A, while B is the other unit whose
    // address may clash.
    TUnitD8M* FA = nullptr;
    TUnitD8M* FB = nullptr;
};

TEST_F(RadioAddress, TheAddressIsCheckedAgainstTheNetworkAndTheOtherUnits) {
    auto dialog = MakeDialog();
    EXPECT_EQ(dialog->windowTitle(), "Radio IP Configuration");
    EXPECT_EQ(dialog->Edit_NetworkName->text(), "Plant");
    EXPECT_FALSE(dialog->BitBtn_OK->isDefault());
    // Each case breaks one rule: the network's own address, an address outside the /24, a wrong
    // mask with an otherwise free address, and B's address. The last one, .9, is free and passes.
    const struct {
        const char* Address;
        const char* Mask;
        const char* Message;
    } cases[] = {
        {"192.168.50.0", "255.255.255.0", "Please select an IP Address in this network."},
        {"192.168.51.5", "255.255.255.0", "Please select an IP Address in this network."},
        {"192.168.50.5", "255.255.0.0", "Subnet Mask is not valid for selected network"},
        {"192.168.50.7", "255.255.255.0", "IP address is in use by 'B'"},
        {"192.168.50.9", "255.255.255.0", ""},
    };
    // One dialog goes through all cases in order, so the empty message of the last also shows that
    // earlier errors are cleared.
    for (const auto& each : cases)
        EXPECT_EQ(Check(*dialog, each.Address, each.Mask), QLatin1String(each.Message)) << each.Address;
}

TEST_F(RadioAddress, WithoutANetworkOnlyTheMaskRulesHold) {
    SetField(*FA, QStringLiteral("RadioNetworkID"), QStringLiteral("missing"));
    auto dialog = MakeDialog();
    EXPECT_EQ(dialog->Edit_NetworkName->text(), "No network selected");
    EXPECT_EQ(dialog->Edit_NetworkName->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(Check(*dialog, "192.168.51.5", "255.255.255.0"), "");
    EXPECT_EQ(Check(*dialog, "192.168.50.7", "255.255.255.0"), "") << "no other unit is on its network";
}

TEST_F(RadioAddress, CancelWritesNothingAndOkWritesAddressAndMask) {
    // The units' own writes, made in the background, are on disk first.
    FProject->WaitForSave();
    // The snapshot is only meaningful after WaitForSave: a background write finishing later would
    // change the file and look like an effect of Cancel.
    const QByteArray before = FileBytes(FProject->GetFileName());
    {
        // The handler must exist before the dialog opens, because the modal call does not return
        // until the dialog is closed. The enclosing block ends its life before the handler for OK
        // is set up.
        const TNextModal cancel(QStringLiteral("Form_ViewNetworkUnitRadio"), [](TModalWindow& window) {
            auto* dialog = qobject_cast<TForm_ViewNetworkUnitRadio*>(&window.Widget());
            ASSERT_NE(dialog, nullptr);
            Check(*dialog, "192.168.50.9", "255.255.255.0");
            SaveScreenshot(window.Widget(), QStringLiteral("radio-ip-configuration"));
            window.Click(QStringLiteral("BitBtn_Cancel"));
        });
        EXPECT_EQ(ShowRadioIPDialog(FA->Radio(), nullptr), mrCancel);
        // Confirms that the callback really ran, so the result comes from the click on Cancel.
        EXPECT_TRUE(cancel.Acted());
    }
    // The dialog held the valid address .9 when it was cancelled, yet the radio keeps .3 and the
    // file is unchanged byte for byte.
    EXPECT_EQ(FA->Radio()->GetIPAddress(), NetworkAddress + 3);
    EXPECT_EQ(FileBytes(FProject->GetFileName()), before);
    {
        const TNextModal ok(QStringLiteral("Form_ViewNetworkUnitRadio"), [](TModalWindow& window) {
            auto* dialog = qobject_cast<TForm_ViewNetworkUnitRadio*>(&window.Widget());
            ASSERT_NE(dialog, nullptr);
            Check(*dialog, "192.168.50.9", "255.255.255.0");
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        EXPECT_EQ(ShowRadioIPDialog(FA->Radio(), nullptr), mrOk);
    }
    EXPECT_EQ(FA->Radio()->GetIPAddress(), NetworkAddress + 9);
    EXPECT_EQ(FA->Radio()->GetIPNetworkMask(), 0xFFFFFF00u);
}
