// A unit's node driven as a user drives it: its frame, rename, radio network selection, radio address,
// gateway mode, the module commands and a broadcast group's addresses, with the project file checked on
// disk and after reopening.
#include "common/Fixtures.h"
#include "shell/support/ShellTestSupport.h"

#include "comms/EthernetCommsObject.h"
#include "comms/gui/FormViewUnitMonitorComms.h"
#include "comms/gui/FrameViewUnitConnection.h"
#include "comms/support/SimulatedD8Module.h"

#include "foundation/IPAddressUtils.h"
#include "mappings/Mapping2Common.h"
#include "mappings/Mapping2Object.h"
#include "mappings/Mappings2Object.h"
#include "objectmodel/FieldDynamic.h"
#include "platform/WindowMessage.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FormViewNetworkUnitRadio.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewUnit.h"
#include "shell/gui/FrameViewUnitD8M.h"
#include "shell/gui/FrameViewUnits.h"
#include "views/FormBubbleHint.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameIPAddresAndSubnet.h"
#include "views/FrameIPAddress.h"
#include "views/FrameListItemSelector.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewFieldString.h"
#include "views/FrameViewTableManager.h"
#include "views/TreeViewItemObject.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <functional>
#include <memory>

namespace {

// The tests compare this text in full, line breaks included, so it must change together with the
// program's question.
const QString ChangeQuestion = QStringLiteral(
    "Are you sure you want to change the Radio Network Selection?\r\nThis will make a significant change to "
    "your configuration and networking architecture.\r\nThe Radio IP Address will be adjusted to fit in the "
    "new address range.\r\nRadio configuration items may be lost.");

// The module operations of the unit views replaced by recorders for the test's lifetime.
class TRecordedModuleOperations {
public:
    // The operations are shared by the whole program, and the lambdas put into them count through
    // this object's address. The object must therefore stay where it is for as long as they are
    // installed. Programming reports mrOk without contacting a module.
    TRecordedModuleOperations() {
        UnitModuleOperations().ProgramUnit = [this](QObject*, TUnitBase&) {
            ++Programs;
            return int(mrOk);
        };
        UnitModuleOperations().LoadIntoNewUnit = [this](QObject*, TUnitBase& unit) {
            ++Loads;
            std::unique_ptr<TUnitBase> fresh = unit.OwnerUnits()->CreateUnit(unit.TypeName());
            fresh->StoreUnitName(QStringLiteral("Read back"));
            return fresh;
        };
    }
    // The reset takes the lambdas out before the counters they write to disappear, which also
    // leaves the normal operations in place for the next test.
    ~TRecordedModuleOperations() { ResetUnitModuleOperations(); }
    // A copy's counters would stay unused, since the lambdas point to the first object, and the
    // copy's destructor would end the recording for both.
    TRecordedModuleOperations(const TRecordedModuleOperations&) = delete;
    TRecordedModuleOperations& operator=(const TRecordedModuleOperations&) = delete;

    int Programs = 0;
    int Loads = 0;
};

// Processes events until the condition holds or thirty seconds (a loaded sanitizer build is slow) are up;
// whether it holds.
bool UnitViewsWaitUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns true without any
    // events being processed.
    while (!condition()) {
        if (clock.elapsed() > 30000)
            return false;
        // Events have to keep running while waiting, because what the condition looks for arrives
        // through them. Each pass spends at most about 10 ms on them, so the condition and the
        // time limit are looked at often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A radio request of node 1 to node 9 as the module's traffic monitor reports it.
const QString UnitViewsMonitorLine = QStringLiteral("13:05:09 Tx F12 [3] (4) 00 80 00 07 00 09 00 01 00 00");

// The accessors look up the project, nodes and networks on each call and keep no pointers, because
// reopening the project or loading a unit replaces the objects behind them. A test that stores
// such a pointer must fetch it again after either step.
class UnitViewsEndToEnd : public testing::Test {
protected:
    TForm_Main& Main() const { return *Sandbox.Main(); }
    TFrame_ViewConfigNavigator& Navigator() const { return *Main().Navigator(); }
    QTreeWidgetItem* ProjectNode() const { return Navigator().TreeView->topLevelItem(0); }
    TProject* Project() const { return Navigator().GetSelectedProject(); }
    QTreeWidgetItem* UnitsNode() const { return ChildNamed(ProjectNode(), QStringLiteral("Units")); }
    QString FileText() const { return Utf16FileText(Path); }

    template <class T> T* Show(QTreeWidgetItem* node) { return ShowNodeFrame<T>(Main(), node); }
    // "Add a New Unit" on the units page with the type of that name.
    void AddUnitOfType(const QString& typeName) {
        // The type is chosen by the name the user sees, such as "D8 Mesh Unit", not by the
        // internal "D8M". An ASSERT that fails in here ends just this helper, which is why the
        // tests check the number of units afterwards.
        auto* page = Show<TFrame_ViewUnits>(UnitsNode());
        ASSERT_NE(page, nullptr);
        const TNextModal dialog(QStringLiteral("Form_UnitTypeSelection"), [&typeName](TModalWindow& window) {
            auto* combo = window.Find<QComboBox>(QStringLiteral("ComboBox_UnitType"));
            ASSERT_NE(combo, nullptr);
            window.Choose(QStringLiteral("ComboBox_UnitType"), combo->findText(typeName));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        page->BitBtn_AddUnit->click();
        EXPECT_TRUE(dialog.Acted());
        RunMainWindowEvents();
    }
    // The dialog is accepted with the values it proposes. The new network goes to the end of the
    // list: the default one is Network(0), the first one added is Network(1) and the next is
    // Network(2).
    void AddNetwork() {
        auto* table =
            Show<TFrame_ViewTableManager>(ChildNamed(ProjectNode(), QStringLiteral("System Radio Networks")));
        ASSERT_NE(table, nullptr);
        const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"),
                              [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_OK")); });
        table->findChild<QPushButton*>(QStringLiteral("BitBtn_Add"))->click();
        EXPECT_TRUE(edit.Acted());
        RunMainWindowEvents();
    }
    // The index is the unit's position under the "Units" node. Showing another node changes the
    // page, so a frame obtained earlier should be fetched again through this method.
    TFrame_ViewUnitD8M* ShowUnit(int index = 0) {
        return Show<TFrame_ViewUnitD8M>(UnitsNode()->child(index));
    }
    static QComboBox* NetworkCombo(TFrame_ViewUnitD8M& frame) {
        // The frame hands out its editor through a more general type, so the cast checks that it
        // really is a combo box field. On failure the result is null and the caller has to assert
        // on it.
        auto* editor = dynamic_cast<TFrame_ViewFieldComboBox*>(frame.NetworkSelectionEditor());
        EXPECT_NE(editor, nullptr);
        return editor ? editor->ComboBox : nullptr;
    }
    // Chooses the network as a user does; the answer to the question is queued first.
    void ChooseNetwork(TFrame_ViewUnitD8M& frame, int index, int answer) {
        QComboBox* combo = NetworkCombo(frame);
        ASSERT_NE(combo, nullptr);
        Sandbox.Ui.QueueResult(answer);
        // setCurrentIndex() alone does not emit activated, which Qt reserves for a choice made by
        // the user. It is emitted by hand so that the program treats this as the user's selection
        // and asks its question.
        combo->setCurrentIndex(index);
        combo->activated(index);
        RunMainWindowEvents();
    }
    // Gives null when the project has no such list. FieldText accepts null and returns an empty
    // text, so the two can be chained without a check in between.
    TObjectBase* Network(int index) const {
        auto* list = AsObjectListBase(Project()->FindObject(QStringLiteral("/SystemNetworks/NetworkList")));
        return list ? AsObjectBase(list->GetItem(index)) : nullptr;
    }
    static QString FieldText(TObjectBase* object, const QString& path) {
        TFieldDynamic* field = object ? object->FindField(path) : nullptr;
        return field ? field->GetValueStr() : QString();
    }
    // Counts the warnings recorded since the last Sandbox.Ui.Clear(), so a test clears first when
    // an earlier warning could match. The text may be any part of the message, with upper and
    // lower case distinguished.
    int WarningsContaining(const QString& text) const {
        return int(Sandbox.Ui.Texts(TMsgDlgType::Warning).filter(text).size());
    }
    void PressEnter(QWidget* control) {
        // The key goes straight to the control, so this works even when the window does not have
        // the keyboard focus.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &enter);
        RunMainWindowEvents();
    }
    void Reopen() {
        Main().M_ProjectClose->trigger();
        RunMainWindowEvents();
        // The File menu's handler is called before its entries are searched, as it would be when a
        // user opens the menu, so that the project just closed is listed.
        Main().M_FileClick();
        // Recent files carry their position as data, and 0 is the latest. An action without data
        // would also convert to 0, so isValid() is needed to leave those out, and the entry that
        // marks the start of the recent files is excluded by name.
        for (QAction* action : Main().M_File->actions())
            if (action->data().isValid() && action->data().toInt() == 0 &&
                action != Main().MenuItem_BeforeRecentFiles) {
                action->trigger();
                // Opening the project can change the menu whose actions are being walked through,
                // so the loop ends at the first match.
                break;
            }
        RunMainWindowEvents();
    }
    // Mesh reads every second from one unit to another: 120 messages per minute each.
    static void AddReads(TUnitD8M& from, TUnitD8M& to, int count) {
        const TIPDeviceDestination radio{to.GetCaption(), to.Radio()->GetIPAddress(),
                                         to.Radio()->GetCaption()};
        // The mappings differ in the argument i alone. A count of 3 gives 3 x 120 = 360 messages
        // per minute, the load used to bring up the heavy traffic question.
        for (int i = 1; i <= count; ++i)
            from.Mappings()
                ->BlockReadMeshList()
                ->AddMapping(nullptr, false, true, radio, 0, 0, 1, 1, i, QStringLiteral("R"), 15, 0, 600)
                ->SetUpdatePeriod(1);
    }

    // Declared before Path, whose initial value is asked of it; members are initialised in the
    // order of their declaration. gtest builds a new fixture for each test, so the tests do not
    // share a sandbox or a project file.
    TProgramSandbox Sandbox;
    QString Path = Sandbox.WorkPath(QStringLiteral("units.cdb"));
};

} // namespace

// The steps build on each other and their order matters. The second network from step 2, the name
// from step 4, the address from step 5 and the gateway mode from step 6 are what step 10 expects
// to find after reopening.
TEST_F(UnitViewsEndToEnd, AMeshUnitIsRenamedMovedToAnotherNetworkAddressedAndReadBack) {
    // The module that "Monitor Comms" reaches on 127.0.0.1, through the developer settings' port.
    SimulatedD8Module module;
    SimulatedD8Settings moduleSettings = module.Settings();
    moduleSettings.MonitorLines = {UnitViewsMonitorLine};
    moduleSettings.MonitorLinePauseMs = 100;
    module.SetSettings(moduleSettings);
    // The module is started before its port is asked for, and the port is then written to the
    // settings file. The program starts after that, so that it finds the port when it connects.
    ASSERT_TRUE(module.Start());
    QFile dev(Sandbox.ProgramPath(QStringLiteral("Tessora.ini._Dev.INI")));
    ASSERT_TRUE(dev.open(QIODevice::WriteOnly | QIODevice::Truncate));
    WriteAll(
        dev,
        QStringLiteral("[Dev]\r\nAppBinConfig=no\r\nTelnetPort=%1\r\n").arg(module.TelnetPort()).toLatin1());
    // Closed before the program starts, so the whole text is on disk and not still in the file's
    // buffer.
    dev.close();
    ASSERT_NE(StartWithNewProject(Sandbox, Path), nullptr);
    AddUnitOfType(QStringLiteral("D8 Mesh Unit"));
    AddNetwork();
    ASSERT_EQ(Project()->Units()->Count(), 1);
    // This pointer is good until the project is reopened in step 10, where it is fetched again.
    TUnitBase* unit = Project()->Units()->GetUnit(0);

    // 1. The frame: name, type with its product, the radio group on the default network.
    TFrame_ViewUnitD8M* frame = ShowUnit();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Label_Unit->text(), unit->GetUnitName());
    EXPECT_TRUE(frame->Label_UnitType->text().endsWith(" (D8 Mesh)"))
        << frame->Label_UnitType->text().toStdString();
    EXPECT_TRUE(frame->GroupBox_RadioNetwork->isVisible());
    EXPECT_EQ(frame->Edit_IPAddress->text(), "192.168.50.1");
    EXPECT_FALSE(frame->BitBtn_Terminal->isVisible()) << "hidden until Shift+Ctrl+F8";
    EXPECT_EQ(frame->IdentificationEditors().size(), 7);
    ASSERT_NE(NetworkCombo(*frame), nullptr);
    // The two entries are the default network and the one added above, with the unit still on the
    // default at index 0.
    EXPECT_EQ(NetworkCombo(*frame)->count(), 2);
    EXPECT_EQ(NetworkCombo(*frame)->currentIndex(), 0);
    SaveScreenshot(Main(), QStringLiteral("unit-view-d8m"));

    // 2. Another network: Cancel keeps the selection, Yes moves the unit in one step.
    const QString secondID = FieldText(Network(1), QStringLiteral("NetworkID"));
    // Anything asked so far is dropped, since the check after Cancel compares the complete list of
    // warnings and so also shows that the question came once.
    Sandbox.Ui.Clear();
    ChooseNetwork(*frame, 1, mrCancel);
    EXPECT_EQ(Sandbox.Ui.Texts(TMsgDlgType::Warning), QStringList({ChangeQuestion}));
    EXPECT_EQ(unit->RadioNetworkID(), "default");
    // ChooseNetwork had already set the combo box to 1, so finding 0 here shows that the program
    // put the selection back after Cancel.
    EXPECT_EQ(NetworkCombo(*frame)->currentIndex(), 0);
    ChooseNetwork(*frame, 1, mrYes);
    EXPECT_EQ(unit->RadioNetworkID(), secondID);
    EXPECT_EQ(frame->Edit_IPAddress->text(), "192.168.51.1");
    EXPECT_EQ(frame->Edit_NetworkMask->text(), "255.255.255.0");
    const QString moved = FileText();
    EXPECT_TRUE(moved.contains(">192.168.51.1<"));
    EXPECT_TRUE(moved.contains(">D8M</ProductName>"));
    EXPECT_TRUE(moved.contains(">AU915</RadioType>"));
    EXPECT_TRUE(moved.contains("<RadioNetworkID>" + secondID + "</RadioNetworkID>"));

    // 3. A network without a free address refuses the change.
    AddNetwork();
    // AddNetwork showed the page with the networks, so the unit has to be shown again before its
    // frame is used.
    frame = ShowUnit();
    ASSERT_NE(frame, nullptr);
    Network(2)
        ->FindField(QStringLiteral("NetworkAddressMask"))
        ->SetValueStr(QStringLiteral("255.255.255.255"));
    Sandbox.Ui.Clear();
    ChooseNetwork(*frame, 2, mrYes);
    EXPECT_EQ(Sandbox.Ui.Texts(TMsgDlgType::Error),
              QStringList({QStringLiteral("No free Radio Network Address for this network!")}));
    // Yes was the answer this time, so it is the missing address and not the user that keeps the
    // unit on the second network.
    EXPECT_EQ(unit->RadioNetworkID(), secondID);

    // 4. Rename with Enter.
    frame->Edit_UnitName->setText(QStringLiteral("Pump 1"));
    PressEnter(frame->Edit_UnitName);
    // One rename has to reach four places: the unit itself, its node in the tree, the heading of
    // the frame and the project file.
    EXPECT_EQ(unit->GetUnitName(), "Pump 1");
    EXPECT_EQ(UnitsNode()->child(0)->text(0), "Pump 1");
    EXPECT_EQ(frame->Label_Unit->text(), "Pump 1");
    EXPECT_TRUE(FileText().contains("name=\"Pump 1\""));
    // An emptied name with Enter keeps the unit's name (no device name is programmed) and says so.
    frame->Edit_UnitName->clear();
    PressEnter(frame->Edit_UnitName);
    EXPECT_EQ(unit->GetUnitName(), "Pump 1");
    // The hint is a window shared by the program and not a child of the frame, so its label is
    // looked up from there.
    const QLabel* hint = TForm_BubbleHint::Shared()->findChild<QLabel*>(QStringLiteral("Label_Hint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(TForm_BubbleHint::Shared()->isVisible());
    EXPECT_EQ(hint->text(),
              "No device name will be programmed into the module; the unit keeps the name \"Pump 1\".");
    SaveScreenshot(Main(), QStringLiteral("unit-view-empty-name"));
    // The previous step left the field empty, so the name is entered again before the test moves
    // on.
    frame->Edit_UnitName->setText(QStringLiteral("Pump 1"));
    PressEnter(frame->Edit_UnitName);
    EXPECT_EQ(frame->Edit_UnitName->text(), "Pump 1");

    // 5. Radio "Edit": the warning, then the real dialog.
    Sandbox.Ui.QueueResult(mrOk);
    {
        const TNextModal dialog(QStringLiteral("Form_ViewNetworkUnitRadio"), [](TModalWindow& window) {
            auto* radio = qobject_cast<TForm_ViewNetworkUnitRadio*>(&window.Widget());
            ASSERT_NE(radio, nullptr);
            radio->Frame_IPConfig->Frame_IPAddress->SetAddress(
                ParseIPAddress(QStringLiteral("192.168.51.9")));
            EXPECT_TRUE(radio->CheckEntries());
            SaveScreenshot(window.Widget(), QStringLiteral("unit-view-radio-address"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        frame->BitBtn_RadioIPEdit->click();
        EXPECT_TRUE(dialog.Acted());
        // The warning names the page that exists, not a button that does not.
        EXPECT_EQ(
            WarningsContaining(QStringLiteral("Use the \"System Radio Networks\" page to set the network")),
            1);
        EXPECT_EQ(WarningsContaining(QStringLiteral("Units Panel")), 0);
    }
    RunMainWindowEvents();
    EXPECT_EQ(frame->Edit_IPAddress->text(), "192.168.51.9");

    // 6. Gateway mode lands in the file.
    EXPECT_FALSE(frame->CheckBox_RadioGatewayEnabled->isChecked());
    frame->CheckBox_RadioGatewayEnabled->click();
    RunMainWindowEvents();
    // Nothing was saved explicitly after the click, so finding the value on disk shows that the
    // check box saves the project by itself.
    EXPECT_TRUE(FileText().contains(">1</GatewayMode>"));

    // 7. "IO Diagnostics" asks how to reach the module first; Cancel opens nothing.
    {
        const TNextModal connect(QStringLiteral("Form_ViewUnitConnect"),
                                 [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_Cancel")); });
        frame->BitBtn_IODiagnostics->click();
        EXPECT_TRUE(connect.Acted());
    }
    RunMainWindowEvents();

    // 8. "Monitor Comms": Cancel in the connect dialog shows nothing; connected over Ethernet, the window
    // shows the module's radio traffic decoded and stops the monitor when it closes.
    EXPECT_TRUE(frame->MonitorSerialComms_BitBtn->isEnabled());
    // Cleared so that the check after Cancel sees just this attempt: giving up in the connect
    // dialog must not be reported as an error.
    Sandbox.Ui.Clear();
    {
        const TNextModal connect(QStringLiteral("Form_ViewUnitConnect"),
                                 [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_Cancel")); });
        frame->MonitorSerialComms_BitBtn->click();
        EXPECT_TRUE(connect.Acted());
    }
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty());
    {
        const TNextModal connect(QStringLiteral("Form_ViewUnitConnect"), [](TModalWindow& window) {
            auto* connection = window.Widget().findChild<TFrame_ViewUnitConnection*>();
            ASSERT_NE(connection, nullptr);
            connection->rbEthernet->setChecked(true);
            connection->ComboEthernetAddr->setEditText(QStringLiteral("127.0.0.1"));
            window.Enter(QStringLiteral("Edit_UserName"), QStringLiteral("vade"));
            window.Enter(QStringLiteral("Edit_Password"), QStringLiteral("vade"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        // Both handlers are in place before the one click, because the connect dialog and the
        // monitor window follow each other while click() is still running.
        const TNextModal monitor(QStringLiteral("Form_ViewUnitMonitorComms"), [](TModalWindow& window) {
            auto* form = qobject_cast<TForm_ViewUnitMonitorComms*>(&window.Widget());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), "Monitor Communications");
            // Gives the first row that has a decoded message, or -1 while there is none. Rows
            // without one are passed over, so the monitor may show other lines before the traffic.
            const auto decoded = [form] {
                for (int row = 0; row < form->Lines().Count(); ++row)
                    if (form->Lines().Message(row))
                        return row;
                return -1;
            };
            // The line arrives from the module some time after the window opens, so the test waits
            // for it. On a time-out the lines received so far are printed.
            ASSERT_TRUE(UnitViewsWaitUntil([&] { return decoded() >= 0; }))
                << form->LineTexts().join('|').toStdString();
            EXPECT_TRUE(form->Lines().Text(decoded()).contains("Ack Required"));
            SaveScreenshot(window.Widget(), QStringLiteral("unit-view-monitor-comms"));
            // The monitor's stop waits out its commands' time-outs: shortened here.
            Td8TelnetConnection::SetCommandTimeScale(0.05);
            window.Click(QStringLiteral("BitBtn_Close"));
        });
        frame->MonitorSerialComms_BitBtn->click();
        EXPECT_TRUE(connect.Acted());
        EXPECT_TRUE(monitor.Acted());
        // The scale applies to connections in general and not just to this one, so it is put back
        // to 1; otherwise later tests would run with time-outs at a twentieth of their length.
        Td8TelnetConnection::SetCommandTimeScale(1);
    }
    RunMainWindowEvents();
    // The module notes what it receives in its own time, so each entry is waited for, up to five
    // seconds. The ^C comes from stopping the monitor and the disconnect follows it.
    EXPECT_TRUE(module.WaitForTranscript(QStringLiteral("telnet: ^C"), 5000)) << "the monitor stopped";
    EXPECT_TRUE(module.WaitForTranscript(QStringLiteral("telnet: disconnected"), 5000));
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty());

    // 9. Shift+Ctrl+F8 shows "Terminal".
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::ShiftModifier | Qt::ControlModifier);
    QCoreApplication::sendEvent(frame, &f8);
    // Step 1 found this button hidden, so it is the key combination that made it appear.
    EXPECT_TRUE(frame->BitBtn_Terminal->isVisible());
    SaveScreenshot(Main(), QStringLiteral("unit-view-d8m-moved"));

    // 10. Reopened: name, network, radio address and gateway mode are back.
    Reopen();
    ASSERT_NE(Project(), nullptr);
    ASSERT_EQ(Project()->Units()->Count(), 1);
    // The unit and frame used so far belonged to the closed project, so both are fetched again
    // before anything is compared.
    unit = Project()->Units()->GetUnit(0);
    EXPECT_EQ(unit->GetUnitName(), "Pump 1");
    EXPECT_EQ(unit->RadioNetworkID(), secondID);
    EXPECT_TRUE(unit->GetGatewayMode());
    frame = ShowUnit();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Edit_IPAddress->text(), "192.168.51.9");
    // Index 1 is the network chosen in step 2. The one added in step 3 comes after it and was
    // refused, so it must not be selected.
    EXPECT_EQ(NetworkCombo(*frame)->currentIndex(), 1);
    EXPECT_TRUE(frame->CheckBox_RadioGatewayEnabled->isChecked());
}

TEST_F(UnitViewsEndToEnd, AZ8UnitsPageClosesUpWhereTheRadioGroupIsHidden) {
    ASSERT_NE(StartWithNewProject(Sandbox, Path), nullptr);
    AddUnitOfType(QStringLiteral("D8 Mesh Unit"));
    AddUnitOfType(QStringLiteral("Z8 Mesh Unit"));
    ASSERT_EQ(Project()->Units()->Count(), 2);
    // The controls below the radio group of the mesh unit's page.
    TFrame_ViewUnitD8M* mesh = ShowUnit(0);
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->GroupBox_RadioNetwork->isVisible());
    // Measured while the mesh unit's page is showing, since showing the next unit changes the
    // page. It marks where the group would end if its space were kept.
    const int meshBelow = mesh->GroupBox_RadioNetwork->geometry().bottom();
    TFrame_ViewUnitD8M* z8 = ShowUnit(1);
    ASSERT_NE(z8, nullptr);
    EXPECT_FALSE(z8->GroupBox_RadioNetwork->isVisible());
    // No shown control starts in the hole the hidden group leaves.
    int first = -1;
    // Finds the smallest y among the visible direct children that start at or below the top of the
    // hidden group. The group itself is left out because it is not visible, and -1 means that no
    // control has been found yet.
    for (QObject* child : z8->children())
        if (auto* control = qobject_cast<QWidget*>(child); control && control->isVisible() &&
                                                           control->y() >= z8->GroupBox_RadioNetwork->y() &&
                                                           (first < 0 || control->y() < first))
            first = control->y();
    // Without a match first would still be -1 and would pass both comparisons below, so that case
    // has to be stopped here.
    ASSERT_GE(first, 0);
    // Allows a gap of less than 40 pixels below the group's top. If the group started at y = 200,
    // the next control could start at 239 but not at 240.
    EXPECT_LT(first - z8->GroupBox_RadioNetwork->y(), 40) << "the next control takes the group's place";
    EXPECT_LT(first, meshBelow);
    SaveScreenshot(Main(), QStringLiteral("unit-view-z8"));
}

TEST_F(UnitViewsEndToEnd, LoadProgramAndTheBroadcastGroupsAddresses) {
    // Created first so that it is in place for the whole test: Load and Program are counted here
    // and reach no module. The questions the frame asks beforehand are still the real ones.
    const TRecordedModuleOperations operations;
    ASSERT_NE(StartWithNewProject(Sandbox, Path), nullptr);
    AddUnitOfType(QStringLiteral("D8 Mesh Unit"));
    AddUnitOfType(QStringLiteral("D8 Broadcast Group"));
    ASSERT_EQ(Project()->Units()->Count(), 2);
    TUnitBase* unit = Project()->Units()->GetUnit(0);
    const QString groupName = Project()->Units()->GetUnit(1)->GetUnitName();
    // Set on the unit that the load will replace; the new unit does not have it, so step 2 can
    // tell whether the note was carried over.
    unit->SetNote(QStringLiteral("Kept note"));

    // 1. A duplicate name is refused and keeps the frame.
    QPointer<TFrame_ViewUnitD8M> frame = ShowUnit();
    ASSERT_NE(frame, nullptr);
    const QString name = unit->GetUnitName();
    frame->Edit_UnitName->setText(groupName);
    EXPECT_FALSE(frame->ApplyName());
    EXPECT_EQ(unit->GetUnitName(), name);
    Main().activateWindow();
    frame->Edit_UnitName->setFocus();
    // Not every platform gives a test window the focus, so this check runs when the edit really
    // has it and is passed over otherwise.
    if (frame->Edit_UnitName->hasFocus()) {
        EXPECT_FALSE(frame->CommitFieldEdit()) << "the frame cannot be left";
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(frame->Edit_UnitName, &escape);
    // Escape drops the refused name and brings back the device name, which is a separate value
    // from the unit's name.
    EXPECT_EQ(frame->Edit_UnitName->text(), unit->GetDeviceName());

    // 2. A 4001 with other parameters does nothing; three clicks before the events run load once.
    Sandbox.Ui.Clear();
    PostWindowMessage(frame, WM_UNIT_LOAD, 1, 2);
    RunMainWindowEvents();
    EXPECT_TRUE(Sandbox.Ui.Requests().isEmpty());
    EXPECT_EQ(operations.Loads, 0);
    Sandbox.Ui.QueueResult(mrYes);
    // No events run between the clicks, so all three are made before the first one is acted on.
    // They must come down to one question and one load.
    for (int click = 0; click < 3; ++click)
        frame->LoadUnit_BitBtn->click();
    RunMainWindowEvents();
    EXPECT_EQ(WarningsContaining(QStringLiteral("configuration with a configuration in a connected module")),
              1);
    EXPECT_EQ(operations.Loads, 1);
    // QPointer turns null when its object is deleted, which is why the frame is held in one here:
    // a plain pointer could not show that it is gone.
    EXPECT_TRUE(frame.isNull()) << "the old unit's frame is freed";
    ASSERT_EQ(Project()->Units()->Count(), 2);
    unit = Project()->Units()->GetUnit(0);
    EXPECT_EQ(unit->GetNote(), "Kept note");
    // The node must refer to the new unit. If it kept the old object, later actions in the tree
    // would work on a unit that is no longer in the project.
    TTreeViewItem* item = GetNodeTreeItem(AsTreeNode(UnitsNode()->child(0)));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Object(), unit) << "the node shows the new unit";

    // 3. Heavy traffic: Cancel on the question programs nothing, Yes programs.
    auto* other =
        AsUnitD8M(Project()->Units()->AddUnit(Project()->Units()->CreateUnit(QStringLiteral("D8M"))));
    ASSERT_NE(other, nullptr);
    // A read needs a source and a destination, hence the additional unit. Three reads are enough
    // to make programming ask first.
    AddReads(*AsUnitD8M(unit), *other, 3);
    frame = ShowUnit();
    ASSERT_NE(frame, nullptr);
    Sandbox.Ui.Clear();
    // The same click is tried with both answers. The counter has to stay at 0 after Cancel and
    // reach 1 after Yes, which shows that the answer decides and not the click.
    Sandbox.Ui.QueueResult(mrCancel);
    frame->ProgramUnit_BitBtn->click();
    RunMainWindowEvents();
    EXPECT_EQ(WarningsContaining(QStringLiteral("Continuing to programming is NOT recommended!")), 1);
    EXPECT_EQ(operations.Programs, 0);
    Sandbox.Ui.QueueResult(mrYes);
    frame->ProgramUnit_BitBtn->click();
    RunMainWindowEvents();
    EXPECT_EQ(operations.Programs, 1);

    // 4. The broadcast group: no module commands, "Disabled", then 300 from the number dialog.
    auto* group = Show<TFrame_ViewUnit>(UnitsNode()->child(1));
    // The group is still the second node: the loaded unit took the first place and the unit added
    // for the traffic comes after it.
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->UnitCommunication_GroupBox->isVisible());
    EXPECT_EQ(group->Label_BroadcastAddress->text(), "Disabled");
    SaveScreenshot(Main(), QStringLiteral("unit-view-broadcast-group"));
    // The dialog's outcome is queued ahead of the click: true accepts it and 300 is the number
    // entered.
    Sandbox.Ui.QueueNumber(true, 300);
    group->BitBtn_BroadcastAddress->click();
    RunMainWindowEvents();
    EXPECT_EQ(group->Label_BroadcastAddress->text(), "300");
    QString offered;
    {
        const TNextModal dialog(QStringLiteral("Form_UnitAddressChange"), [&offered](TModalWindow& window) {
            auto* selector =
                window.Find<TFrame_ListItemSelector>(QStringLiteral("Frame_ListItemSelectorAddress"));
            ASSERT_NE(selector, nullptr);
            // The address the dialog proposes is noted and accepted unchanged, so the test does
            // not depend on which one is free.
            offered = selector->Edit()->text();
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        group->BitBtn_UnitAddress->click();
        EXPECT_TRUE(dialog.Acted());
    }
    RunMainWindowEvents();
    // If the dialog had never opened, offered would be empty and an empty label would match it, so
    // this is checked first.
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_EQ(group->Label_UnitAddress->text(), offered);

    // 5. "Delete Unit" clicked twice asks once and takes the group and its frame away.
    const QPointer<TFrame_ViewUnit> groupFrame = group;
    Sandbox.Ui.Clear();
    Sandbox.Ui.QueueResult(mrYes);
    group->DeleteUnit_BitBtn->click();
    group->DeleteUnit_BitBtn->click();
    RunMainWindowEvents();
    EXPECT_EQ(Sandbox.Ui.Texts(TMsgDlgType::Confirmation),
              QStringList({"Are you sure you want to delete unit '" + groupName + "' from this project?"}));
    // There were three units: the loaded one, the group and the one added for the traffic. A count
    // of 2 shows that the second click did not delete another.
    EXPECT_EQ(Project()->Units()->Count(), 2);
    EXPECT_TRUE(groupFrame.isNull());
}

TEST_F(UnitViewsEndToEnd, ABroadcastGroupsAddressesAreInTheFileAndBackAfterAReopen) {
    ASSERT_NE(StartWithNewProject(Sandbox, Path), nullptr);
    AddUnitOfType(QStringLiteral("D8 Broadcast Group"));
    AddUnitOfType(QStringLiteral("D8 Broadcast Group"));
    ASSERT_EQ(Project()->Units()->Count(), 2);
    const QString groupName = Project()->Units()->GetUnit(0)->GetUnitName();
    // The unit address dialog's offer: its address text.
    const auto chooseUnitAddress = [](TFrame_ViewUnit& frame) {
        // Stays empty if the dialog does not open or its selector is missing, and the caller's
        // check for an empty address then catches it.
        QString offered;
        const TNextModal dialog(QStringLiteral("Form_UnitAddressChange"), [&offered](TModalWindow& window) {
            auto* selector =
                window.Find<TFrame_ListItemSelector>(QStringLiteral("Frame_ListItemSelectorAddress"));
            ASSERT_NE(selector, nullptr);
            offered = selector->Edit()->text();
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        frame.BitBtn_UnitAddress->click();
        RunMainWindowEvents();
        EXPECT_TRUE(dialog.Acted());
        return offered;
    };

    auto* group = Show<TFrame_ViewUnit>(UnitsNode()->child(0));
    ASSERT_NE(group, nullptr);
    const QString unitAddress = chooseUnitAddress(*group);
    // An empty address would make the search in the file look for an attribute without a value, so
    // the test stops here instead.
    ASSERT_FALSE(unitAddress.isEmpty());
    Sandbox.Ui.QueueNumber(true, 300);
    group->BitBtn_BroadcastAddress->click();
    RunMainWindowEvents();
    EXPECT_EQ(group->Label_UnitAddress->text(), unitAddress);
    EXPECT_EQ(group->Label_BroadcastAddress->text(), "300");
    const QString file = FileText();
    // The quotation marks belong to the search text so that the whole value has to match: 300
    // would otherwise also be found in 3001.
    EXPECT_TRUE(file.contains("UnitAddress=\"" + unitAddress + "\"")) << file.toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("BroadcastAddress=\"300\""))) << file.toStdString();

    Reopen();
    ASSERT_NE(Project(), nullptr);
    ASSERT_EQ(Project()->Units()->Count(), 2);
    // Looked up by name, so the check is tied to the group that was given the addresses and not to
    // its position.
    TUnitBase* reopened = Project()->Units()->FindUnitByName(groupName);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(QString::number(reopened->UnitAddress()), unitAddress);
    EXPECT_EQ(reopened->BroadcastAddress(), 300);
    group = Show<TFrame_ViewUnit>(UnitsNode()->child(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Label_UnitAddress->text(), unitAddress);
    EXPECT_EQ(group->Label_BroadcastAddress->text(), "300");
    // The group whose addresses were never set reads as before, and the kept address is no longer free.
    auto* other = Show<TFrame_ViewUnit>(UnitsNode()->child(1));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Label_UnitAddress->text(), "0");
    EXPECT_EQ(other->Label_BroadcastAddress->text(), "Disabled");
    // The dialog proposes a different address to the other group, which shows that the one read
    // from the file counts as taken.
    EXPECT_NE(chooseUnitAddress(*other), unitAddress);
}

TEST_F(UnitViewsEndToEnd, ARadioNetworkInUseIsNotDeletedAndItsUnitsAreNamed) {
    ASSERT_NE(StartWithNewProject(Sandbox, Path), nullptr);
    AddUnitOfType(QStringLiteral("D8 Mesh Unit"));
    AddUnitOfType(QStringLiteral("D8 Mesh Unit"));
    AddNetwork();
    ASSERT_EQ(Project()->Units()->Count(), 2);
    const QString secondID = FieldText(Network(1), QStringLiteral("NetworkID"));
    const QString secondName = FieldText(Network(1), QStringLiteral("NetworkName"));
    QStringList names;
    for (int unit = 0; unit < 2; ++unit) {
        TFrame_ViewUnitD8M* frame = ShowUnit(unit);
        ASSERT_NE(frame, nullptr);
        ChooseNetwork(*frame, 1, mrYes);
        // The refusals below depend on both units being on the second network, so the test stops
        // if one did not move.
        ASSERT_EQ(Project()->Units()->GetUnit(unit)->RadioNetworkID(), secondID);
        // Collected in the order of the units, which is also the order in which the program's
        // message is expected to name them.
        names.append(Project()->Units()->GetUnit(unit)->GetUnitName());
    }
    auto* table =
        Show<TFrame_ViewTableManager>(ChildNamed(ProjectNode(), QStringLiteral("System Radio Networks")));
    ASSERT_NE(table, nullptr);
    // Captures the table variable by reference. It is assigned again after each visit to a unit's
    // page, and the lambda then works on the table now shown. The network is likewise looked up on
    // each call.
    const auto deleteSecond = [&] {
        table->FrameTable()->SelectObjectRow(Network(1));
        table->findChild<QPushButton*>(QStringLiteral("BitBtn_Delete"))->click();
        RunMainWindowEvents();
    };

    Sandbox.Ui.Clear();
    deleteSecond();
    // Joining with the inner quotation marks builds the list of names: units A and B give 'A',
    // 'B', with the first and last mark coming from the text around them.
    EXPECT_EQ(Sandbox.Ui.Texts(TMsgDlgType::Warning),
              QStringList("The radio network '" + secondName + "' can not be deleted: it is used by units '" +
                          names.join(QStringLiteral("', '")) + "'."));
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Confirmation).isEmpty()) << "no question before the refusal";
    ASSERT_NE(Network(1), nullptr);
    EXPECT_EQ(Project()->Units()->GetUnit(0)->RadioNetworkID(), secondID);
    EXPECT_TRUE(FileText().contains(secondName));

    // One unit back on the default network: the other is named alone.
    TFrame_ViewUnitD8M* first = ShowUnit(0);
    ASSERT_NE(first, nullptr);
    ChooseNetwork(*first, 0, mrYes);
    // Showing the unit replaced the page with the networks, so the table is fetched again before
    // the next attempt.
    table = Show<TFrame_ViewTableManager>(ChildNamed(ProjectNode(), QStringLiteral("System Radio Networks")));
    ASSERT_NE(table, nullptr);
    Sandbox.Ui.Clear();
    deleteSecond();
    // With one unit left the message says "unit" and not "units", and the unit that moved away is
    // no longer named.
    EXPECT_EQ(Sandbox.Ui.Texts(TMsgDlgType::Warning),
              QStringList("The radio network '" + secondName + "' can not be deleted: it is used by unit '" +
                          names[1] + "'."));
    ASSERT_NE(Network(1), nullptr);

    // No unit on it: the list's own question, and OK deletes it.
    TFrame_ViewUnitD8M* second = ShowUnit(1);
    ASSERT_NE(second, nullptr);
    ChooseNetwork(*second, 0, mrYes);
    table = Show<TFrame_ViewTableManager>(ChildNamed(ProjectNode(), QStringLiteral("System Radio Networks")));
    ASSERT_NE(table, nullptr);
    Sandbox.Ui.Clear();
    // This is the one attempt with an answer waiting, because no question is expected while the
    // network is in use.
    Sandbox.Ui.QueueResult(mrOk);
    deleteSecond();
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Warning).isEmpty());
    EXPECT_EQ(Sandbox.Ui.Texts(TMsgDlgType::Confirmation), QStringList{"Delete the selected item?"});
    // The default network is the one that remains.
    EXPECT_EQ(AsObjectListBase(Project()->FindObject(QStringLiteral("/SystemNetworks/NetworkList")))->Count(),
              1);
    SaveScreenshot(Main(), QStringLiteral("radio-networks-after-delete"));
}
