// The main window driven as a user drives it: a new project, its radio networks added and edited in their
// dialog, save as, close and reopen, with the project files checked on disk.
#include "shell/support/ShellTestSupport.h"

#include "foundation/ViewInterface.h"
#include "foundation/ViewRegisterObject.h"
#include "mappings/Mappings2Object.h"
#include "objectmodel/BaseObject.h"
#include "platform/XmlDom.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "project/XMLProject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewStartUp.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameIPNetworkAddressAndSubnet.h"
#include "views/FrameViewFieldIPNetworkAndSubnet.h"
#include "views/FrameViewFieldString.h"
#include "views/FrameViewTableManager.h"
#include "views/GridViewItemObject.h"
#include "views/TreeViewItemObject.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace {

// The system addresses of a project file's networks, in file order.
QStringList SystemAddressesInFile(const QString& path) {
    // Pending saves are waited for before the load, so the addresses come from the finished write
    // and not from an earlier state of the file.
    WaitForProjectSaves();
    TXmlDocument document;
    document.LoadFromFile(path);
    QStringList addresses;
    for (const TXmlNode& network :
         document.DocumentElement().SelectNodes(QStringLiteral("DB/SystemNetworks/NetworkList/tr")))
        addresses.append(network.SelectSingleNode(QStringLiteral("SystemAddress")).NodeValue());
    return addresses;
}

// The networks of a project file as name + "|" + default mark, in file order.
QStringList NetworksInFile(const QString& path) {
    WaitForProjectSaves();
    TXmlDocument document;
    document.LoadFromFile(path);
    QStringList networks;
    for (const TXmlNode& network :
         document.DocumentElement().SelectNodes(QStringLiteral("DB/SystemNetworks/NetworkList/tr")))
        networks.append(network.SelectSingleNode(QStringLiteral("NetworkName")).NodeValue() + "|" +
                        network.SelectSingleNode(QStringLiteral("default")).NodeValue());
    return networks;
}

// The network of a project file at that position (1-based) as name + "|" + address + "|" + mask.
QString NetworkInFile(const QString& path, int position) {
    // Like the two readers above, this loads the file afresh on each call, so a test can call it
    // before and after a step and compare what is on disk.
    WaitForProjectSaves();
    TXmlDocument document;
    document.LoadFromFile(path);
    const TXmlNode network = document.DocumentElement().SelectSingleNode(
        QStringLiteral("DB/SystemNetworks/NetworkList/tr[%1]").arg(position));
    // A position past the last network selects nothing. The empty string returned then fails the
    // caller's comparison, and no child is looked up on an absent node.
    if (!network)
        return {};
    return network.SelectSingleNode(QStringLiteral("NetworkName")).NodeValue() + "|" +
           network.SelectSingleNode(QStringLiteral("NetworkAddress")).NodeValue() + "|" +
           network.SelectSingleNode(QStringLiteral("NetworkAddressMask")).NodeValue();
}

// The radio network edit form's controls.
struct TNetworkForm {
    // Looks the controls up by object name once, while the dialog is open. Complete() has to be
    // checked before anything else is used, because Address(), Mask() and TypeName() follow these
    // pointers without a test of their own.
    explicit TNetworkForm(TModalWindow& window)
        : Name(window.Find<TFrame_ViewFieldString>(QStringLiteral("Frame_ViewFieldStringNetworkName"))),
          Network(window.Find<TFrame_ViewFieldIPNetworkAndSubnet>(
              QStringLiteral("Frame_ViewFieldIPNetworkAndSubnetNetworkAddress"))),
          Ok(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))) {}
    bool Complete() const { return Name && Network && Ok; }
    TFrame_IPAddress* Address() const { return Network->Frame_IPNetworkAddressAndSubnet->Frame_IPAddress; }
    TFrame_IPAddress* Mask() const { return Network->Frame_IPNetworkAddressAndSubnet->Frame_IPNetworkMask; }
    static QString Bytes(const TFrame_IPAddress* entry) {
        QStringList bytes;
        for (int i = 3; i >= 0; --i)
            bytes.append(entry->ByteEdit(i)->text());
        return bytes.join('.');
    }
    // Types the byte into the entry and presses Enter.
    static void TypeByte(TFrame_IPAddress* entry, int byteNumber, const QString& text) {
        QLineEdit* edit = entry->ByteEdit(byteNumber);
        edit->setText(text);
        // setText() alone does not count as user input in Qt, so the Return key is what hands the
        // new byte to the entry. sendEvent() delivers it in place, and the form's messages can be
        // checked as soon as this method returns.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &enter);
    }
    void TypeName(const QString& text) const {
        Name->Edit_FieldValue->setText(text);
        // QLineEdit emits textEdited only for a user's typing and not for setText(), so the signal
        // is raised by hand to make the form see the change as an edit.
        Q_EMIT Name->Edit_FieldValue->textEdited(text);
    }

    TFrame_ViewFieldString* Name;
    TFrame_ViewFieldIPNetworkAndSubnet* Network;
    QPushButton* Ok;
};

// Checks that a screenshot was written, has the right size and shows more than one colour. A
// failing ASSERT leaves only this function, so the calling test goes on.
void ExpectAPicture(const QImage& image, const QSize& size) {
    ASSERT_FALSE(image.isNull()) << "written to " << TestArtifactsFolder().toStdString();
    // The widget's size is in logical pixels and the image's in device pixels: a 1024 x 700 window
    // at a ratio of 2 must give 2048 x 1400.
    EXPECT_EQ(image.size(), size * image.devicePixelRatio());
    EXPECT_FALSE(IsOneFlatColour(image));
}

// Each test gets its own fixture object and so its own sandbox. Main() dereferences the sandbox's
// window, so a test has to check Ready() and Start() before it calls any helper here.
class MainWindowEndToEnd : public testing::Test {
protected:
    TForm_Main& Main() const { return *Sandbox.Main(); }
    // Looked up anew on each call, so it also gives the right node after a project was closed and
    // another opened. The tests keep one project open at a time, which makes the first top-level
    // item the project.
    QTreeWidgetItem* ProjectNode() const { return Main().Navigator()->TreeView->topLevelItem(0); }

    // Selects the project's "System Radio Networks" node as a click would; its table manager.
    TFrame_ViewTableManager* ShowNetworks() {
        return ShowTableOfNode(Main(), QStringLiteral("System Radio Networks"));
    }
    // Shows the main window and makes a new project of the first country at the path, as File/New does.
    TProject* NewProjectInShownWindow(const QString& path) {
        Main().resize(1024, 700);
        Main().show();
        RunMainWindowEvents();
        // A failure here is recorded but does not stop the test; callers therefore check the
        // returned project for null.
        EXPECT_TRUE(NewProjectWithFirstCountry(Main(), Sandbox.Ui, path));
        return Main().Navigator()->GetSelectedProject();
    }
    static QPushButton* Button(TFrame_ViewTableManager& table, const QString& name) {
        return ButtonOf(table, name);
    }
    // Add, then OK in the edit form; the name the form offered.
    QString AddNetwork(TFrame_ViewTableManager& table) {
        // The handler for the dialog is set up before the button is clicked, because click() does
        // not return while the modal dialog is open. The handler fills this local by reference
        // during that click, so the value is complete when the method returns.
        QString offered;
        const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"), [&offered](TModalWindow& window) {
            // No object name is given, so this takes the first string field found in the dialog.
            // Without one the result stays empty and the caller's comparison with the expected
            // name fails.
            if (auto* name = window.Widget().findChild<TFrame_ViewFieldString*>())
                offered = name->Text();
            SaveScreenshot(window.Widget(), QStringLiteral("radio-network-new"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        Button(table, QStringLiteral("BitBtn_Add"))->click();
        EXPECT_TRUE(edit.Acted());
        EXPECT_EQ(edit.Caption(), "Radio Network (New)");
        return offered;
    }
    // Gives null when the table shows something other than an object list, which the test checks
    // before it uses the result.
    static TObjectListBase* Networks(TFrame_ViewTableManager& table) {
        return dynamic_cast<TObjectListBase*>(table.GetViewedObject());
    }
    // Calls the File menu's handler first and then searches the menu's actions ahead of
    // MenuItem_BeforeRecentFiles for the one whose data is 0. Null means there is no such entry.
    static QAction* FirstRecentEntry(TForm_Main& main) {
        main.M_FileClick();
        for (QAction* action : main.M_File->actions())
            if (action == main.MenuItem_BeforeRecentFiles)
                break;
            else if (action->data().isValid() && action->data().toInt() == 0)
                return action;
        return nullptr;
    }

    TProgramSandbox Sandbox;
};

} // namespace

// The numbered steps build on each other: they share the project, and steps 2 to 2b also share the
// table, the list and the save counter. The expected count runs 1, 2, 3 for two adds and the
// default, stays 3 over the cancelled edit and ends at 4, so a step put in between shifts the
// later numbers.
TEST_F(MainWindowEndToEnd, ANewProjectsNetworksAreSavedAndComeBackAfterSaveAsCloseAndReopen) {
    ASSERT_TRUE(Sandbox.Ready());
    ASSERT_NE(Sandbox.Start(), nullptr);
    Main().resize(1024, 700);
    Main().show();
    RunMainWindowEvents();
    ASSERT_NE(Main().StartPage(), nullptr);
    ExpectAPicture(SaveScreenshot(Main(), QStringLiteral("main-start-page")), Main().size());

    // 1. File/New: the first country, then the file.
    const QString a = Sandbox.WorkPath(QStringLiteral("a.cdb"));
    const QString b = Sandbox.WorkPath(QStringLiteral("b.cdb"));
    {
        // The handler for the country dialog and the queued file name both have to be in place
        // before trigger(), since the command asks for them while trigger() is still running.
        const TNextModal location(QStringLiteral("Form_ViewProjectLocationSelection"),
                                  [](TModalWindow& window) {
                                      window.Choose(QStringLiteral("ComboBox_CountryLocation"), 0);
                                      window.Click(QStringLiteral("BitBtn_OK"));
                                  });
        Sandbox.Ui.QueueFileName(true, a);
        Main().M_New->trigger();
        EXPECT_TRUE(location.Acted());
    }
    RunMainWindowEvents();
    TProject* project = Main().Navigator()->GetSelectedProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(Main().Navigator()->TreeView->currentItem(), ProjectNode()) << "the project node is selected";
    EXPECT_EQ(Main().StartPage(), nullptr);
    EXPECT_EQ(Main().windowTitle(), "Tessora: a");
    EXPECT_EQ(ChildTexts(ProjectNode()), QStringList({"IP Address List", "System Radio Networks", "Units"}));

    // 2. The networks: add one (the default), add another and make it the default.
    TFrame_ViewTableManager* table = ShowNetworks();
    ASSERT_NE(table, nullptr);
    // Held by pointer so that it can be released before the project is closed, earlier than the
    // end of the test.
    auto saves = std::make_unique<TSaveCounter>(*project->GetXMLProject());
    TObjectListBase* networks = Networks(*table);
    ASSERT_NE(networks, nullptr);
    EXPECT_EQ(AddNetwork(*table), "RadioNetwork1");
    // Events are run before the checks because the write happens while they are processed and not
    // inside the click.
    RunMainWindowEvents();
    ASSERT_EQ(networks->Count(), 1);
    EXPECT_TRUE(table->IsDefault(networks->GetItem(0)));
    EXPECT_EQ(table->GridItem()->GetRowCount(), 2) << "heading and one row";
    EXPECT_EQ(saves->Saves, 1) << "the add and its default mark are one write";
    EXPECT_EQ(AddNetwork(*table), "RadioNetwork2");
    RunMainWindowEvents();
    ASSERT_EQ(networks->Count(), 2);
    EXPECT_EQ(saves->Saves, 2);
    // The Default button works on the selected row, so the second network (index 1) is selected
    // first. Both marks are checked afterwards, as the old default has to lose its mark when the
    // new one gets it.
    table->FrameTable()->SelectObjectRow(networks->GetItem(1));
    Button(*table, QStringLiteral("BitBtn_Default"))->click();
    RunMainWindowEvents();
    EXPECT_EQ(saves->Saves, 3);
    EXPECT_FALSE(table->IsDefault(networks->GetItem(0)));
    EXPECT_TRUE(table->IsDefault(networks->GetItem(1)));
    const QStringList twoNetworks = NetworksInFile(a);
    EXPECT_EQ(twoNetworks.size(), 2);
    EXPECT_EQ(twoNetworks, QStringList({"RadioNetwork1|0", "RadioNetwork2|1"}))
        << "the names the edit form offers, the second the default";
    EXPECT_EQ(NetworkInFile(a, 1), "RadioNetwork1|192.168.50.0|255.255.255.0");
    EXPECT_EQ(NetworkInFile(a, 2), "RadioNetwork2|192.168.51.0|255.255.255.0");
    const QStringList addresses = SystemAddressesInFile(a);
    ASSERT_EQ(addresses.size(), 2);
    // The accepted range is 1 to 65534. toInt() gives 0 for text that is not a number, so a
    // missing or garbled address fails here too.
    for (const QString& address : addresses)
        EXPECT_TRUE(address.toInt() >= 1 && address.toInt() < 65535) << address.toStdString();
    EXPECT_NE(addresses.at(0), addresses.at(1)) << "each new network draws a free system address";
    ExpectAPicture(SaveScreenshot(Main(), QStringLiteral("main-radio-networks")), Main().size());

    // 2a. Edit the second network: an overlapping address and a blank name are refused; Cancel writes
    // nothing.
    const QByteArray beforeCancel = FileBytesOf(a);
    table->FrameTable()->SelectObjectRow(networks->GetItem(1));
    {
        const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"), [](TModalWindow& window) {
            const TNetworkForm form(window);
            ASSERT_TRUE(form.Complete());
            EXPECT_EQ(form.Name->Edit_FieldValue->text(), "RadioNetwork2");
            EXPECT_EQ(TNetworkForm::Bytes(form.Address()), "192.168.51.0");
            EXPECT_EQ(TNetworkForm::Bytes(form.Mask()), "255.255.255.0");
            EXPECT_TRUE(form.Ok->isEnabled());
            TNetworkForm::TypeByte(form.Address(), 1, QStringLiteral("50"));
            EXPECT_EQ(form.Network->Label_Message->text(),
                      "Network overlaps existing network 'RadioNetwork1'");
            EXPECT_FALSE(form.Ok->isEnabled());
            // The overlap from the step before still stands, so from here OK is disabled with two
            // errors present. Each has its own place: the overlap in the network field's label,
            // the blank name in the name field's tooltip.
            form.TypeName(QString());
            EXPECT_EQ(form.Name->toolTip(), "Error: Field may not be blank");
            EXPECT_FALSE(form.Ok->isEnabled());
            window.Click(QStringLiteral("BitBtn_Cancel"));
        });
        Button(*table, QStringLiteral("BitBtn_Edit"))->click();
        EXPECT_TRUE(edit.Acted());
        EXPECT_EQ(edit.Caption(), "Radio Network (Edit)");
    }
    RunMainWindowEvents();
    // Still the count from before the dialog; together with the equal bytes below, it shows that
    // Cancel neither wrote the file nor changed it.
    EXPECT_EQ(saves->Saves, 3);
    EXPECT_EQ(FileBytesOf(a), beforeCancel);

    // 2b. Edit it again: a new name, network and mask reach the file in one write.
    {
        const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"), [](TModalWindow& window) {
            const TNetworkForm form(window);
            ASSERT_TRUE(form.Complete());
            form.TypeName(QStringLiteral("Plant B"));
            TNetworkForm::TypeByte(form.Mask(), 1, QStringLiteral("0"));
            TNetworkForm::TypeByte(form.Address(), 3, QStringLiteral("10"));
            TNetworkForm::TypeByte(form.Address(), 2, QStringLiteral("20"));
            TNetworkForm::TypeByte(form.Address(), 1, QStringLiteral("0"));
            EXPECT_EQ(form.Network->Label_Information->text(), "Address Range: 10.20.0.1 to 10.20.255.254");
            EXPECT_EQ(form.Network->Label_Message->text(), "");
            EXPECT_TRUE(form.Ok->isEnabled());
            ExpectAPicture(SaveScreenshot(window.Widget(), QStringLiteral("radio-network-edit")),
                           window.Widget().size());
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        // No row is selected again: the edit opens on the second network, which step 2a selected.
        Button(*table, QStringLiteral("BitBtn_Edit"))->click();
        EXPECT_TRUE(edit.Acted());
    }
    RunMainWindowEvents();
    EXPECT_EQ(saves->Saves, 4) << "written once";
    // Kept as text for step 4, where the table built after the reopen has to show the same.
    const QString tableText = table->FrameTable()->GetTableText();
    for (const char* shown : {"Plant B", "10.20.0.0", "255.255.0.0"})
        EXPECT_TRUE(tableText.contains(QLatin1String(shown))) << shown;
    EXPECT_EQ(NetworkInFile(a, 2), "Plant B|10.20.0.0|255.255.0.0");
    // The first network is read as well, to show that the edit touched only its own row.
    EXPECT_EQ(NetworkInFile(a, 1), "RadioNetwork1|192.168.50.0|255.255.255.0");
    const QStringList savedNetworks = NetworksInFile(a);

    // The counter was made on this project's XML project, so it is released before step 3 closes
    // the project.
    saves.reset();

    // 3. Save As b.cdb, close, reopen from the first recent entry.
    Sandbox.Ui.QueueFileName(true, b);
    Main().M_ProjectSaveAs->trigger();
    RunMainWindowEvents();
    // Taken after the Save As, as the reference for step 4: from here on the open project belongs
    // to b.cdb and a.cdb must keep these bytes.
    const QByteArray aAfterSaveAs = FileBytesOf(a);
    const QStringList networksInB = NetworksInFile(b);
    EXPECT_EQ(networksInB, savedNetworks);
    Main().M_ProjectClose->trigger();
    RunMainWindowEvents();
    ASSERT_NE(Main().StartPage(), nullptr);
    EXPECT_EQ(Main().StartPage()->Label_PreviousProject->text(), b);
    // The file used last comes first in the recent list, so this entry is expected to open b.cdb;
    // the file name is checked after the reopen.
    QAction* recent = FirstRecentEntry(Main());
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    RunMainWindowEvents();
    ASSERT_NE(Main().Navigator()->GetSelectedProject(), nullptr);
    EXPECT_EQ(Main().Navigator()->GetSelectedProject()->GetFileName(), b);

    // 4. The same table and file as before the close; a.cdb untouched since the Save As.
    table = ShowNetworks();
    // The table is fetched again because the project was closed and reopened in between. What it
    // is compared with are copies of text, so nothing here relies on objects of the closed
    // project.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FrameTable()->GetTableText(), tableText);
    EXPECT_EQ(NetworksInFile(b), networksInB);
    EXPECT_EQ(FileBytesOf(a), aAfterSaveAs);
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty())
        << Sandbox.Ui.Texts(TMsgDlgType::Error).join('\n').toStdString();
}

// Sets up units that refer to one another, reopens the project and deletes B from the navigator's
// popup menu. The warning, the tree, the selection, the number of writes and the file are then
// checked.
TEST_F(MainWindowEndToEnd, DeleteUnitNamesTheReferringUnitsAndWritesTheFileOnce) {
    ASSERT_TRUE(Sandbox.Ready());
    ASSERT_NE(Sandbox.Start(), nullptr);
    const QString path = Sandbox.WorkPath(QStringLiteral("units.cdb"));
    TProject* project = NewProjectInShownWindow(path);
    ASSERT_NE(project, nullptr);

    // D8M units A, B, C and D; C (twice) and D map to B.
    TUnits* units = project->Units();
    for (const char* name : {"A", "B", "C", "D"}) {
        auto* unit = AsUnitD8M(units->AddUnit(units->CreateUnit(QStringLiteral("D8M"))));
        ASSERT_NE(unit, nullptr);
        unit->SetUnitName(nullptr, QLatin1String(name));
        unit->Radio()->SetIPAddressValue(0xC0A83200 + std::uint32_t(units->Count()));
        unit->SaveToProject(true, true);
    }
    TUnitD8M* b = AsUnitD8M(units->FindUnitByName(QStringLiteral("B")));
    // Describes B by its unit caption, radio address and radio caption; the three mappings below
    // share it as their destination.
    const TIPDeviceDestination toB{b->GetCaption(), b->Radio()->GetIPAddress(), b->Radio()->GetCaption()};
    // C gets two mappings and D one, told apart by 40001, 40002 and 40003. A gets none and so has
    // no reference to B.
    for (const auto& [name, remote] : {std::pair{"C", 40001}, std::pair{"C", 40002}, std::pair{"D", 40003}})
        units->FindUnitByName(QLatin1String(name))
            ->Mappings()
            ->BlockWriteMeshList()
            ->AddMapping(nullptr, false, true, toB, 0, 0, 1, remote, 40001, QStringLiteral("W"), 1, false,
                         false, 0, 600, false);
    // Lets the pending work run before the project is closed, so the reopened file holds the
    // mappings.
    RunMainWindowEvents();

    // Closed and opened again from the recent list: the units' nodes come from the file.
    Main().M_ProjectClose->trigger();
    RunMainWindowEvents();
    QAction* recent = FirstRecentEntry(Main());
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    RunMainWindowEvents();
    project = Main().Navigator()->GetSelectedProject();
    ASSERT_NE(project, nullptr);
    QTreeWidgetItem* unitsNode = nullptr;
    for (int i = 0; i < ProjectNode()->childCount(); ++i)
        if (ProjectNode()->child(i)->text(0) == "Units")
            unitsNode = ProjectNode()->child(i);
    ASSERT_NE(unitsNode, nullptr);
    // An ASSERT, because child(1) below is taken to be B on the strength of this order.
    ASSERT_EQ(ChildTexts(unitsNode), QStringList({"A", "B", "C", "D"}));

    TFrame_ViewConfigNavigator& navigator = *Main().Navigator();
    auto* nodeB = AsTreeNode(unitsNode->child(1));
    navigator.TreeView->setCurrentItem(nodeB);
    RunMainWindowEvents();
    // The popup is prepared for B's node as a right click would do it and then hidden, since the
    // test triggers the menu's action directly.
    navigator.ShowPopupFor(nodeB, QPoint());
    navigator.PopupMenu->hide();
    // Requests recorded so far are dropped, so the single warning expected below can only come
    // from the delete. The OK that answers it has to be queued before the action is triggered.
    Sandbox.Ui.Clear();
    Sandbox.Ui.QueueResult(mrOk);
    // A new counter on the reopened project. It starts after all the setup, so the one write
    // expected is the delete's.
    auto saves = std::make_unique<TSaveCounter>(*project->GetXMLProject());
    navigator.Pum_DeleteUnit->trigger();
    RunMainWindowEvents();

    const QStringList warnings = Sandbox.Ui.Texts(TMsgDlgType::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(
        warnings.first().startsWith("You may delete this unit (B)! however any references to this unit "
                                    "from units "));
    EXPECT_TRUE(warnings.first().contains("'C'"));
    EXPECT_TRUE(warnings.first().contains("'D'"));
    EXPECT_EQ(ChildTexts(unitsNode), QStringList({"A", "C", "D"}));
    // With B gone, index 1 is C: the selection has moved to the node that followed the deleted
    // one.
    EXPECT_EQ(navigator.TreeView->currentItem(), unitsNode->child(1)) << "C is selected";
    EXPECT_EQ(saves->Saves, 1);
    saves.reset();
    // The searches include the attribute name and the quotes, so a letter B elsewhere in the file
    // does not count. Finding C shows that the text was really read.
    const QString text = Utf16FileText(path);
    EXPECT_FALSE(text.contains("name=\"B\""));
    EXPECT_TRUE(text.contains("name=\"C\""));
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty())
        << Sandbox.Ui.Texts(TMsgDlgType::Error).join('\n').toStdString();
}

namespace {

// Whether the picture holds pixels of the save icon's blue.
bool ShowsTheSaveIcon(const QImage& picture) {
    // In this format every pixel is opaque, as is the value qRgb() makes, so the two can be
    // compared directly. The match is exact and a single pixel is enough.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(0, 64, 160))
                return true;
    return false;
}

} // namespace

// Follows one change through its states: not yet written and no icon, written and icon shown,
// interval over and icon gone. The clock is replaced, so the test never has to wait.
TEST_F(MainWindowEndToEnd, TheProjectNodeShowsTheSaveIconAfterACommittedChangeIsWritten) {
    ASSERT_TRUE(Sandbox.Ready());
    ASSERT_NE(Sandbox.Start(), nullptr);
    const QString path = Sandbox.WorkPath(QStringLiteral("icon.cdb"));
    TProject* project = NewProjectInShownWindow(path);
    ASSERT_NE(project, nullptr);
    TTreeViewItem* item = AsTreeNode(ProjectNode())->Item();
    ASSERT_NE(item, nullptr);
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The clock returns the local variable by reference, so time moves only when the test moves
    // it. From here to the reset at the end only EXPECT is used, because a failing ASSERT would
    // return and leave the clock set.
    TTreeViewProjectNode::SetClock([&now] { return now; });
    QTreeWidget& tree = *Main().Navigator()->TreeView;

    project->SetNote(QStringLiteral("committed"), nullptr);
    EXPECT_TRUE(item->Unsaved()) << "the change is not written yet";
    // grab() paints the tree at once without running events, so the picture shows the state before
    // the write.
    EXPECT_FALSE(ShowsTheSaveIcon(tree.grab().toImage()));
    RunMainWindowEvents();
    const QByteArray bytes = FileBytesOf(path);
    // The file holds two bytes per character, so the byte count is halved to get the number of
    // UTF-16 units.
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
                    .contains(QStringLiteral("committed")));
    EXPECT_FALSE(item->Unsaved());
    EXPECT_TRUE(item->SaveIconEnd().isValid());
    SaveScreenshot(Main(), QStringLiteral("main-save-icon"));
    EXPECT_TRUE(ShowsTheSaveIcon(tree.grab().toImage())) << "the tree, not the status bar";

    // A second after the save the icon goes.
    now = now.addMSecs(item->Interval() + 1);
    // One millisecond past the interval is enough. grab() paints the tree anew, and the picture is
    // taken without running events or waiting for a timer.
    EXPECT_FALSE(ShowsTheSaveIcon(tree.grab().toImage()));
    // The clock is static and outlives the test, while its lambda refers to a local variable; it
    // has to be cleared before that variable goes out of scope.
    TTreeViewProjectNode::SetClock({});
}
