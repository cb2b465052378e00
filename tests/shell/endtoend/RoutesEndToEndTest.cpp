// A unit's routes edited from the navigator: the user's routes added, edited and deleted through the
// "Routes" table and its edit form, programmed into the simulated module and loaded back, kept by Auto
// Route, which adds and deletes only its own, and by closing and reopening the project.
#include "EndToEndSupport.h"

#include "comms/support/SimulatedD8Module.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/TextFields.h"
#include "platform/UiServices.h"
#include "platform/XmlDom.h"
#include "project/InterfaceRouteObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewUnitD8M.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameIPAddress.h"
#include "views/FrameIPNetworkAddressAndSubnet.h"
#include "views/FrameViewFieldCheckBox.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewFieldIPAddress.h"
#include "views/FrameViewFieldIPNetworkAndSubnet.h"
#include "views/FrameViewFieldString.h"
#include "views/FrameViewTableManager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Both module transfers are given this limit in milliseconds. The watchdog for unanswered dialogs
// gets 5000 more, 25000 in all, so a transfer can use up its own wait before the watchdog's time
// is over.
constexpr int RoutesEndToEndWaitMs = 20000;

// Types the byte into the address entry and presses Enter.
void TypeByte(TFrame_IPAddress* entry, int byteNumber, const QString& text) {
    QLineEdit* edit = entry->ByteEdit(byteNumber);
    edit->setText(text);
    // setText() replaces whatever the edit held but sends no key, so the Enter is sent separately.
    // sendEvent() delivers it before returning, which means the entry has dealt with this byte
    // before the next one is typed; the event can live on the stack.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
}

// Types the dotted address into the entry, byte by byte.
void TypeAddress(TFrame_IPAddress* entry, const QString& address) {
    const QStringList bytes = address.split('.');
    for (int i = 0; i < 4; ++i)
        TypeByte(entry, 3 - i, bytes.at(i));
}

// The route edit form's controls.
struct TRouteForm {
    explicit TRouteForm(TModalWindow& window)
        : Name(window.Find<TFrame_ViewFieldString>(QStringLiteral("Frame_ViewFieldStringName"))),
          Destination(window.Find<TFrame_ViewFieldIPNetworkAndSubnet>(
              QStringLiteral("Frame_ViewFieldIPNetworkAndSubnetDestination"))),
          Interface(
              window.Find<TFrame_ViewFieldComboBox>(QStringLiteral("Frame_ViewFieldComboBoxInterface"))),
          Gateway(
              window.Find<TFrame_ViewFieldIPAddress>(QStringLiteral("Frame_ViewFieldIPAddressGWIPLookup"))),
          Enabled(window.Find<TFrame_ViewFieldCheckBox>(QStringLiteral("Frame_ViewFieldCheckBoxEnabled"))),
          Ok(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))) {}
    // The methods below dereference the pointers without a check, so a caller must test this
    // before using them. One control that was not found is enough to make it false.
    bool Complete() const { return Name && Destination && Interface && Gateway && Enabled && Ok; }
    void TypeName(const QString& text) const {
        Name->Edit_FieldValue->setText(text);
        // QLineEdit emits textEdited for a user's typing but not for setText(), so the signal is
        // emitted by hand to reach what listens for typing.
        Q_EMIT Name->Edit_FieldValue->textEdited(text);
    }
    void TypeDestination(const QString& address, const QString& mask) const {
        TypeAddress(Destination->Frame_IPNetworkAddressAndSubnet->Frame_IPNetworkMask, mask);
        TypeAddress(Destination->Frame_IPNetworkAddressAndSubnet->Frame_IPAddress, address);
    }
    // The gateway's check box set as given, then the address typed when there is one.
    void TypeGateway(const QString& address) const {
        if (Gateway->CheckBox_NotNull->isChecked() == address.isEmpty())
            Gateway->CheckBox_NotNull->click();
        if (!address.isEmpty())
            TypeAddress(Gateway->Frame_IPAddress, address);
    }

    // These controls belong to the open form and are not deleted here, so a TRouteForm must not be
    // used after its form has closed.
    TFrame_ViewFieldString* Name;
    TFrame_ViewFieldIPNetworkAndSubnet* Destination;
    TFrame_ViewFieldComboBox* Interface;
    TFrame_ViewFieldIPAddress* Gateway;
    TFrame_ViewFieldCheckBox* Enabled;
    QPushButton* Ok;
};

// The routes of a project file, each as its cells joined by "|" in file order.
QStringList RoutesInFile(const QString& path) {
    // The wait comes before the file is read, so that a save still under way cannot leave the
    // caller comparing older contents.
    WaitForProjectSaves();
    TXmlDocument document;
    document.LoadFromFile(path);
    QStringList routes;
    // The path matches route rows at any depth, so the routes of different units would come back
    // in one list with nothing to tell the units apart.
    for (const TXmlNode& route : document.DocumentElement().SelectNodes(QStringLiteral("//Routing/tr"))) {
        QStringList cells;
        // This list fixes the order of the cells in the result, which the test relies on when it
        // compares the beginning of a row: name, then destination, then netmask.
        for (const char* cell :
             {"Name", "Destination", "Netmask", "Interface", "Gateway", "AutoCreated", "Enabled"})
            cells.append(route.SelectSingleNode(QString::fromLatin1(cell)).NodeValue());
        routes.append(cells.join('|'));
    }
    return routes;
}

// A unit's routes, each as name + "|" + destination + "|" + whether it is automatically created.
QStringList RoutesOf(TUnitD8M& unit) {
    QStringList routes;
    // The table's order is kept, so a comparison with an expected list also checks the order of
    // the routes.
    for (int i = 0; i < unit.RouteTable()->Count(); ++i) {
        TInterfaceRouteEntry* route = AsInterfaceRouteEntry(unit.RouteTable()->GetItem(i));
        routes.append(route->NameField()->GetAsString() + "|" + route->DestinationField()->GetValueStr() +
                      "|" + (route->AutoCreatedField()->GetAsBoolean() ? "auto" : "user"));
    }
    return routes;
}

// The helpers that return a value use EXPECT, because a gtest ASSERT can only leave a function
// that returns void. They carry on after a failure and may return null, so a caller has to assert
// on the result before using it.
class RoutesEndToEnd : public SimulatedModuleEndToEnd {
protected:
    QTreeWidgetItem* UnitNode(const QString& name) const { return ChildNamed(UnitsNode(), name); }
    // Selects the unit's "Routes" node as a click would; its table.
    TFrame_ViewTableManager* ShowRoutes(const QString& unitName) {
        QTreeWidgetItem* unit = UnitNode(unitName);
        // A failed lookup prints the names of the nodes that are there. The null checks that
        // follow let the function finish and return null instead of dereferencing a missing node.
        EXPECT_NE(unit, nullptr) << ChildTexts(UnitsNode()).join('|').toStdString();
        QTreeWidgetItem* routes = unit ? ChildNamed(unit, QStringLiteral("Routes")) : nullptr;
        EXPECT_NE(routes, nullptr) << (unit ? ChildTexts(unit).join('|').toStdString() : std::string());
        return routes ? ShowNodeFrame<TFrame_ViewTableManager>(Main(), routes) : nullptr;
    }
    // Add or Edit on the table, the action in the route form, then OK; the form's caption.
    QString RunRouteForm(TFrame_ViewTableManager& table, const QString& button,
                         const std::function<void(const TRouteForm&)>& action) {
        // The handler is set up before the button is clicked, because the form is modal and is
        // worked on while click() is still running. It may hold the action by reference, since it
        // does not outlive this call.
        const TNextModal edit(QStringLiteral("Form_ViewGenericEdit"), [&action](TModalWindow& window) {
            const TRouteForm form(window);
            ASSERT_TRUE(form.Complete());
            action(form);
            // A click on a disabled button does nothing, so a form that rejects its input is
            // reported here and not just by its later effects.
            EXPECT_TRUE(form.Ok->isEnabled());
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        ButtonOf(table, button)->click();
        RunMainWindowEvents();
        // Without this check a button that opened no form would go unnoticed by callers whose
        // action contains the expectations, as those would never run.
        EXPECT_TRUE(edit.Acted());
        return edit.Caption();
    }
    TUnitD8M* Unit(int index) const {
        return AsUnitD8M(Main().Navigator()->GetSelectedProject()->Units()->GetUnit(index));
    }
    // Utilities/"Auto Route - Radio Interfaces", each question answered with OK; the changes it listed.
    QString AutoRoute(int questions) {
        // Earlier requests are dropped so that the last one recorded belongs to this run. The
        // answers are queued before the menu item is triggered, as the questions come up while it
        // runs.
        Sandbox.Ui.Clear();
        for (int i = 0; i < questions; ++i)
            Sandbox.Ui.QueueResult(mrOk);
        Main().MenuItem_AutoRoute->trigger();
        RunMainWindowEvents();
        // When there are two questions the list of changes is the second, hence last(). If nothing
        // was asked the result is empty, which fails a comparison with the expected text and
        // avoids calling last() on an empty list.
        return Sandbox.Ui.Requests().isEmpty() ? QString() : Sandbox.Ui.Requests().last().Text;
    }
};

} // namespace

// The state at the end of step 1 is the yardstick for the rest: userRoute for the unit's routes
// after loading and after each Auto Route, tableText and inFile for the table and the file after
// reopening.
TEST_F(RoutesEndToEnd, TheUsersRoutesAreEditedInTheNavigatorAndKeptByAutoRouteTheModuleAndReopening) {
    const QString path = Sandbox.WorkPath(QStringLiteral("routes.cdb"));
    ASSERT_NE(StartWithNewProject(Sandbox, path), nullptr);
    TUnits* units = Main().Navigator()->GetSelectedProject()->Units();
    TUnitBase* added = units->AddNewUnit(QStringLiteral("D8M"));
    ASSERT_NE(added, nullptr);
    added->SetUnitName(nullptr, QStringLiteral("Pump Station 9"));
    // The unit is made through the object model and not through the type selection dialog, so its
    // product, radio type and locale are set here by hand.
    added->SetProductNameID(QStringLiteral("D8M"));
    added->SetRadioType(QStringLiteral("AU915"));
    added->SetLocale(QStringLiteral("AU"));
    RunMainWindowEvents();

    // 1. The unit's "Routes": two routes added, the first edited, the second deleted.
    TFrame_ViewTableManager* table = ShowRoutes(QStringLiteral("Pump Station 9"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GridItem()->GetRowCount(), 1) << "the heading only";
    const QString heading = table->FrameTable()->GetTableText();
    for (const char* column :
         {"Name", "Destination", "Netmask", "Interface", "Gateway", "Network ID", "Enabled", "Auto Created"})
        EXPECT_TRUE(heading.contains(QLatin1String(column))) << column;
    EXPECT_EQ(RunRouteForm(
                  *table, QStringLiteral("BitBtn_Add"),
                  [](const TRouteForm& form) {
                      SaveScreenshot(*form.Ok->window(), QStringLiteral("route-new-as-opened"));
                      // A new route shows the definition's defaults.
                      const auto* network = form.Destination->Frame_IPNetworkAddressAndSubnet;
                      // The defaults have to be checked before the typing below replaces them.
                      EXPECT_EQ(IPAddressToStr(network->Frame_IPAddress->GetAddress()), "192.168.1.0");
                      EXPECT_EQ(IPAddressToStr(network->Frame_IPNetworkMask->GetAddress()), "255.255.255.0");
                      EXPECT_EQ(form.Interface->ComboBox->currentText(), "Radio");
                      EXPECT_FALSE(form.Gateway->CheckBox_NotNull->isChecked());
                      EXPECT_TRUE(form.Enabled->CheckBox->isChecked());
                      form.TypeName(QStringLiteral("Plant LAN"));
                      form.TypeDestination(QStringLiteral("10.1.0.0"), QStringLiteral("255.255.0.0"));
                      form.Interface->ComboBox->setCurrentIndex(0);
                      form.TypeGateway(QStringLiteral("192.168.50.254"));
                      form.Enabled->CheckBox->setChecked(true);
                      SaveScreenshot(*form.Ok->window(), QStringLiteral("route-new"));
                  }),
              "Route (New)");
    EXPECT_EQ(RunRouteForm(*table, QStringLiteral("BitBtn_Add"),
                           [](const TRouteForm& form) {
                               form.TypeName(QStringLiteral("Spare"));
                               form.Interface->ComboBox->setCurrentIndex(1);
                               // The box is unchecked in a new route, so an empty address causes
                               // no click and this route is saved without a gateway.
                               form.TypeGateway(QString());
                               form.TypeDestination(QStringLiteral("10.2.0.0"),
                                                    QStringLiteral("255.255.0.0"));
                           }),
              "Route (New)");
    TUnitD8M* unit = Unit(0);
    ASSERT_NE(unit, nullptr);
    // Both rows must exist before they are fetched by index below. Item 0 is "Plant LAN" and item
    // 1 is "Spare", in the order they were added.
    ASSERT_EQ(unit->RouteTable()->Count(), 2);
    table->FrameTable()->SelectObjectRow(unit->RouteTable()->GetItem(0));
    EXPECT_EQ(RunRouteForm(*table, QStringLiteral("BitBtn_Edit"),
                           [](const TRouteForm& form) {
                               // The old name in the form shows that selecting by object opened
                               // the intended route and not its neighbour.
                               EXPECT_EQ(form.Name->Edit_FieldValue->text(), "Plant LAN");
                               form.TypeName(QStringLiteral("Plant LAN B"));
                           }),
              "Route (Edit)");
    table->FrameTable()->SelectObjectRow(unit->RouteTable()->GetItem(1));
    // The answer to the delete question must be waiting before the click that raises it.
    Sandbox.Ui.QueueResult(mrOk);
    ButtonOf(*table, QStringLiteral("BitBtn_Delete"))->click();
    RunMainWindowEvents();
    const QStringList userRoute{"Plant LAN B|10.1.0.0|user"};
    EXPECT_EQ(RoutesOf(*unit), userRoute);
    const QString tableText = table->FrameTable()->GetTableText();
    for (const char* shown : {"Plant LAN B", "10.1.0.0", "255.255.0.0", "192.168.50.254"})
        EXPECT_TRUE(tableText.contains(QLatin1String(shown))) << shown << "\n" << tableText.toStdString();
    const QStringList inFile = RoutesInFile(path);
    ASSERT_EQ(inFile.size(), 1);
    // The row is checked up to the netmask, and the gateway separately between its bars, so the
    // interface cell is not pinned down here. Step 4 compares the whole row with itself after
    // reopening.
    EXPECT_TRUE(inFile.at(0).startsWith("Plant LAN B|10.1.0.0|255.255.0.0|")) << inFile.at(0).toStdString();
    EXPECT_TRUE(inFile.at(0).contains("|192.168.50.254|")) << inFile.at(0).toStdString();
    SaveScreenshot(Main(), QStringLiteral("main-routes"));

    // 2. Program Unit writes the route into the module's file; Load Unit brings it back into the unit.
    const TModalWatchdog unanswered(RoutesEndToEndWaitMs + 5000);
    QPointer<TFrame_ViewUnitD8M> frame =
        ShowNodeFrame<TFrame_ViewUnitD8M>(Main(), UnitNode(QStringLiteral("Pump Station 9")));
    ASSERT_NE(frame, nullptr);
    QString status;
    {
        // Each transfer has its handler in a block of its own, so the one for programming is gone
        // before the one for loading is set up. The lambda writes the outcome to status while the
        // dialog is open.
        TNextModal program(QStringLiteral("Form_ViewUnitProgram"), [&](TModalWindow& window) {
            status = TransferWithModule(window, QStringLiteral("vade"), QStringLiteral("vade"), QString(),
                                        RoutesEndToEndWaitMs);
        });
        frame->ProgramUnit_BitBtn->click();
        RunMainWindowEvents();
        EXPECT_TRUE(program.Acted());
    }
    EXPECT_EQ(status, "Finished") << Sandbox.Ui.Texts(TMsgDlgType::Error).join('|').toStdString();
    const QString moduleFile = QString::fromUtf8(Module.File(SimulatedD8Module::ConfigFile));
    EXPECT_TRUE(moduleFile.contains("Plant LAN B")) << moduleFile.toStdString();
    // Loading asks before it replaces the unit's configuration; this is the Yes to that question.
    Sandbox.Ui.QueueResult(mrYes);
    {
        TNextModal load(QStringLiteral("Form_ViewUnitLoad"), [&](TModalWindow& window) {
            status = TransferWithModule(window, QStringLiteral("vade"), QStringLiteral("vade"), QString(),
                                        RoutesEndToEndWaitMs);
        });
        frame->LoadUnit_BitBtn->click();
        RunMainWindowEvents();
        EXPECT_TRUE(load.Acted());
    }
    EXPECT_EQ(status, "Finished") << Sandbox.Ui.Texts(TMsgDlgType::Error).join('|').toStdString();
    // The unit is fetched again because a load puts a new unit object in the old one's place, so
    // the earlier pointer must not be used.
    unit = Unit(0);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(RoutesOf(*unit), userRoute) << "loaded back from the module";

    // 3. A gateway on the unit's radio network: Auto Route adds its route and keeps the user's; once the
    // gateway has left gateway mode it deletes its own route, and still keeps the user's.
    auto* gateway = AsUnitD8M(units->AddNewUnit(QStringLiteral("D8M")));
    ASSERT_NE(gateway, nullptr);
    gateway->SetUnitName(nullptr, QStringLiteral("Gateway"));
    gateway->SetRadioNetworkID(unit->RadioNetworkID());
    gateway->SetGatewayMode(true);
    gateway->Ethernet()->SetIPAddressValue(ParseIPAddress(QStringLiteral("192.168.1.10")));
    gateway->Ethernet()->SetIPNetworkMaskValue(ParseIPAddress(QStringLiteral("255.255.255.0")));
    gateway->SaveToProject(true, false);
    RunMainWindowEvents();
    EXPECT_EQ(AutoRoute(1), "The following items will be changed\r\n\r\n"
                            "Unit :'Pump Station 9'\r\n  Add route - radio path to 192.168.1.0\r\n");
    // The new route comes after the user's and is marked "auto", the mark that tells the two kinds
    // apart when routes are deleted later.
    EXPECT_EQ(RoutesOf(*unit),
              QStringList({"Plant LAN B|10.1.0.0|user", "Path to 192.168.1.0|192.168.1.0|auto"}));
    // The unit's own page has been shown since the table was last used, so the table is shown and
    // fetched anew.
    table = ShowRoutes(QStringLiteral("Pump Station 9"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->FrameTable()->GetTableText().contains("Path to 192.168.1.0"));
    SaveScreenshot(Main(), QStringLiteral("main-routes-after-auto-route"));
    gateway->SetGatewayMode(false);
    gateway->SaveToProject(true, false);
    RunMainWindowEvents();
    // No gateway is left: the warning, then the changes.
    EXPECT_EQ(AutoRoute(2), "The following items will be changed\r\n\r\n"
                            "Unit :'Pump Station 9'\r\n  Delete route - 'Path to 192.168.1.0'\r\n");
    EXPECT_EQ(RoutesOf(*unit), userRoute);

    // 4. Closed and reopened: the user's route is in the table as it was.
    ASSERT_TRUE(ReopenFromRecentList(Main()));
    RunMainWindowEvents();
    table = ShowRoutes(QStringLiteral("Pump Station 9"));
    ASSERT_NE(table, nullptr);
    // The full text is compared, so a change in any column the table shows would be noticed,
    // including those not checked one by one in step 1.
    EXPECT_EQ(table->FrameTable()->GetTableText(), tableText);
    EXPECT_EQ(RoutesInFile(path), inFile);
    // The last AutoRoute call cleared the recorded requests, so this covers errors reported since
    // that run began.
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty())
        << Sandbox.Ui.Texts(TMsgDlgType::Error).join('\n').toStdString();
}
