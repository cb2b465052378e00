// The units and project pages driven as a user drives them: a unit added from the units page, its
// addresses in the IP address list, its Ethernet port, the project's name, notes, radio networks and
// password protection, with the project file checked on disk after each step and after reopening.
#include "shell/support/ShellTestSupport.h"

#include "platform/XmlDom.h"
#include "project/ConnectionHistoryObject.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/XMLProject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewNetworkSettings.h"
#include "shell/gui/FrameViewProject.h"
#include "shell/gui/FrameViewUnitDestinationList.h"
#include "shell/gui/FrameViewUnits.h"
#include "views/FrameIPAddress.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewFieldString.h"
#include "views/FrameViewTableManager.h"
#include "views/TreeViewItemObject.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One password protects the project, reopens it and clears the protection again. It must differ
// from the wrong one tried in step 8, and from the module passwords that are searched for in the
// file text.
const QString Password = QStringLiteral("secret-1");

// googletest builds a new fixture for each test, so each starts with its own sandbox. The helpers
// keep no pointers to tree nodes, frames or the project. They look them up on each call, so they
// still work after the project has been closed and reopened.
class UnitsEndToEnd : public testing::Test {
protected:
    TForm_Main& Main() const { return *Sandbox.Main(); }
    TFrame_ViewConfigNavigator& Navigator() const { return *Main().Navigator(); }
    QTreeWidgetItem* ProjectNode() const { return Navigator().TreeView->topLevelItem(0); }
    // This follows the navigator's selection and can be null, so the test asserts it after the
    // start and again after reopening.
    TProject* Project() const { return Navigator().GetSelectedProject(); }

    // Selects the node as a click would; the frame of that class it shows.
    template <class T> T* Show(QTreeWidgetItem* node) { return ShowNodeFrame<T>(Main(), node); }
    QTreeWidgetItem* UnitsNode() const { return ChildNamed(ProjectNode(), QStringLiteral("Units")); }
    // The networks' "NetworkID"s in the file.
    static QStringList NetworkIDsInFile(const QString& path) {
        // An encrypted file yields an empty list here, because it has no DB element for the path
        // to go through. Step 7 relies on that.
        return NetworkTextsInFile(path, QStringLiteral("NetworkID"));
    }
    // The networks' values of the field in the file, in file order.
    static QStringList NetworkTextsInFile(const QString& path, const QString& field) {
        // The file is parsed again from disk on each call, so the result shows what was saved and
        // not what the open project holds in memory.
        TXmlDocument document;
        document.LoadFromFile(path);
        QStringList texts;
        for (const TXmlNode& network :
             document.DocumentElement().SelectNodes(QStringLiteral("DB/SystemNetworks/NetworkList/tr")))
            texts.append(network.SelectSingleNode(field).NodeValue());
        return texts;
    }
    // Add in the networks' table; the locale and network type the form offers.
    QString AddNetwork() {
        auto* table =
            Show<TFrame_ViewTableManager>(ChildNamed(ProjectNode(), QStringLiteral("System Radio Networks")));
        // Without the table the result is empty, so the caller's comparison with "AU|2" fails
        // instead of the helper crashing on a null frame.
        if (!table)
            return {};
        QString offered;
        // The hook has to be in place before the click on Add, since the modal dialog runs inside
        // that click. The lambda writes to offered by reference, so offered is declared first and
        // outlives the hook.
        const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"), [&offered](TModalWindow& window) {
            auto* locale =
                window.Find<TFrame_ViewFieldComboBox>(QStringLiteral("Frame_ViewFieldComboBoxLocale"));
            auto* type =
                window.Find<TFrame_ViewFieldComboBox>(QStringLiteral("Frame_ViewFieldComboBoxNetworkType"));
            // A locale AU and a network type 2 give "AU|2". If either box is missing the text
            // stays empty and the caller's check fails.
            if (locale && type)
                offered = locale->ChosenValue().ToString() + "|" + type->ChosenValue().ToString();
            // The band every unit on the network shares: the second one.
            auto* band =
                window.Find<TFrame_ViewFieldComboBox>(QStringLiteral("Frame_ViewFieldComboBoxZEPMRFBand"));
            if (band) {
                EXPECT_EQ(band->Label_FieldName->text(), "RF Band");
                QStringList bands;
                for (int i = 0; i < band->ComboBox->count(); ++i)
                    bands.append(band->ComboBox->itemText(i));
                // The order matters as well as the names: the index is what gets chosen below, and
                // index 1 is "915-928 MHz".
                EXPECT_EQ(bands, (QStringList{"Off", "915-928 MHz", "902-928 MHz", "863-870 MHz"}));
                EXPECT_EQ(band->ComboBox->currentIndex(), 1) << "the country's band";
                band->ComboBox->setCurrentIndex(1);
                // Qt emits activated only when a user picks an entry, not from setCurrentIndex,
                // and setting the index it already has emits no change either. The signal is
                // therefore sent by hand, so that handlers bound to it run as they would for a
                // real choice.
                Q_EMIT band->ComboBox->activated(1);
            }
            SaveScreenshot(window.Widget(), QStringLiteral("radio-network-settings"));
            // OK comes last because it ends the dialog; the values and the screenshot have to be
            // taken while it is still open.
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        table->findChild<QPushButton*>(QStringLiteral("BitBtn_Add"))->click();
        EXPECT_TRUE(edit.Acted());
        RunMainWindowEvents();
        return offered;
    }
    // The same click turns protection on or off, depending on the state of the box. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void ClickProtection(const QString& password) {
        auto* frame = Show<TFrame_ViewProject>(ProjectNode());
        ASSERT_NE(frame, nullptr);
        // The answer is queued ahead of the click because the password is asked for while the
        // click is being handled.
        Sandbox.Ui.QueuePassword(true, password);
        frame->CheckBox_PasswordProtectionEnable->click();
        RunMainWindowEvents();
    }
    // Asking has a side effect: it moves the navigator to the project page. The answer is also
    // false when that page cannot be shown.
    bool Protected() {
        auto* frame = Show<TFrame_ViewProject>(ProjectNode());
        return frame && frame->CheckBox_PasswordProtectionEnable->isChecked();
    }

    TProgramSandbox Sandbox;
};

} // namespace

TEST_F(UnitsEndToEnd, AUnitAddedFromTheUnitsPageWithItsAddressesPortProjectAndProtection) {
    const QString path = Sandbox.WorkPath(QStringLiteral("plant.cdb"));
    ASSERT_NE(StartWithNewProject(Sandbox, path), nullptr);
    ASSERT_NE(Project(), nullptr);

    // 1. "Units": "Add a New Unit", "D8 Mesh Unit", OK.
    auto* unitsPage = Show<TFrame_ViewUnits>(UnitsNode());
    ASSERT_NE(unitsPage, nullptr);
    EXPECT_TRUE(unitsPage->BitBtn_UnitsLoadUnit->isEnabled());
    SaveScreenshot(Main(), QStringLiteral("units-page"));
    {
        const TNextModal typeDialog(QStringLiteral("Form_UnitTypeSelection"), [](TModalWindow& window) {
            auto* combo = window.Find<QComboBox>(QStringLiteral("ComboBox_UnitType"));
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(window.Caption(), "Select the Unit Type");
            // The entry is found by its text, so its place in the list does not matter. findText
            // returns -1 when there is no such entry, which the next check catches.
            const int index = combo->findText(QStringLiteral("D8 Mesh Unit"));
            ASSERT_GE(index, 0);
            window.Choose(QStringLiteral("ComboBox_UnitType"), index);
            SaveScreenshot(window.Widget(), QStringLiteral("unit-type-selection"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        unitsPage->BitBtn_AddUnit->click();
        // This fails if the click opened no such dialog, which tells a missing dialog apart from a
        // unit that was not added.
        EXPECT_TRUE(typeDialog.Acted());
    }
    RunMainWindowEvents();
    // This is an ASSERT because the next line takes unit 0, which must exist.
    ASSERT_EQ(Project()->Units()->Count(), 1);
    TUnitBase* unit = Project()->Units()->GetUnit(0);
    EXPECT_EQ(ChildTexts(UnitsNode()), QStringList({unit->GetUnitName()}));
    // The test gives no save command, so finding the unit in the file also shows that adding it
    // wrote the project.
    EXPECT_TRUE(Utf16FileText(path).contains("Type=\"D8M\"")) << "the file holds the unit";

    // 2. "IP Address List": the unit's Ethernet and radio rows.
    auto* addresses =
        Show<TFrame_ViewUnitDestinationList>(ChildNamed(ProjectNode(), QStringLiteral("IP Address List")));
    ASSERT_NE(addresses, nullptr);
    const QStringList rows = addresses->RowTexts();
    ASSERT_EQ(rows.size(), 2) << rows.join('\n').toStdString();
    // The bars on both sides make the filter match a whole cell, so a unit name that merely
    // contains the word is not counted.
    EXPECT_EQ(rows.filter("|Ethernet|").size(), 1);
    EXPECT_EQ(rows.filter("|Radio|").size(), 1);
    SaveScreenshot(Main(), QStringLiteral("ip-address-list"));

    // 3. The unit's "Ethernet" node: DHCP disables the address and mask; one write.
    QTreeWidgetItem* unitNode = UnitsNode()->child(0);
    ASSERT_NE(ChildNamed(unitNode, QStringLiteral("Ethernet")), nullptr)
        << ChildTexts(unitNode).join(", ").toStdString();
    auto* ethernet = Show<TFrame_ViewNetworkSettings>(ChildNamed(unitNode, QStringLiteral("Ethernet")));
    ASSERT_NE(ethernet, nullptr);
    // Checked before the click, so that the disabled state below is known to come from switching
    // DHCP on.
    EXPECT_TRUE(ethernet->Frame_IPAddressUnique->isEnabled());
    {
        // The counter lives only around this click, and the events are run inside its scope so
        // that a deferred save is counted too. No save would mean a lost change, and two a
        // needless second write.
        TSaveCounter saves(*Project()->GetXMLProject());
        ethernet->CheckBox_DHCPClient->click();
        RunMainWindowEvents();
        EXPECT_EQ(saves.Saves, 1);
    }
    EXPECT_FALSE(ethernet->Frame_IPAddressUnique->isEnabled());
    EXPECT_FALSE(ethernet->Frame_IPNetworkMask->isEnabled());
    EXPECT_TRUE(ethernet->CheckBox_GatewayIPAddress->isEnabled());
    // The leading bracket ties the match to the whole value: 1 matches but 11 does not. Attributes
    // in the opening tag make no difference.
    EXPECT_TRUE(Utf16FileText(path).contains(">1</DHCPServiceEnabled>"));
    SaveScreenshot(Main(), QStringLiteral("ethernet-settings"));

    // 4. The project node: name on Enter, notes on leaving the memo.
    auto* projectPage = Show<TFrame_ViewProject>(ProjectNode());
    ASSERT_NE(projectPage, nullptr);
    EXPECT_TRUE(projectPage->objectName().startsWith("ProjectView_"));
    EXPECT_EQ(projectPage->Label_ProjectLocation->text(), path);
    projectPage->Edit_ProjectName->setText(QStringLiteral("Plant A"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Setting the text is not enough, as the name is taken on Enter. sendEvent delivers at once
    // and does not take ownership, so an event on the stack is fine.
    QCoreApplication::sendEvent(projectPage->Edit_ProjectName, &enter);
    projectPage->Memo_ProjectNote->setPlainText(QStringLiteral("North pump station"));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(projectPage->Memo_ProjectNote, &leave);
    RunMainWindowEvents();
    EXPECT_EQ(Project()->Name(), "Plant A");
    EXPECT_EQ(ProjectNode()->text(0), "Plant A");
    EXPECT_TRUE(Utf16FileText(path).contains("<Name>Plant A</Name>"));
    EXPECT_TRUE(Utf16FileText(path).contains("North pump station"));
    // A blank name is refused and keeps the page.
    projectPage->Edit_ProjectName->setText(QString());
    EXPECT_FALSE(projectPage->ApplyName());
    EXPECT_EQ(Project()->Name(), "Plant A");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(projectPage->Edit_ProjectName, &escape);
    // Escape brings back the stored name, so the refused blank text does not stay in the field.
    EXPECT_EQ(projectPage->Edit_ProjectName->text(), "Plant A");
    SaveScreenshot(Main(), QStringLiteral("project-page"));

    // 5. Two networks beside the default one the unit brought: the country's locale and type offered, an ID
    // of their own each.
    ASSERT_EQ(NetworkIDsInFile(path), QStringList({"default"}));
    EXPECT_EQ(AddNetwork(), "AU|2");
    EXPECT_EQ(AddNetwork(), "AU|2");
    // mid(1) skips the default network, which comes first in the file. The two added ones each
    // hold 1, the index picked in the dialog.
    EXPECT_EQ(NetworkTextsInFile(path, QStringLiteral("ZEPMRFBand")).mid(1), QStringList({"1", "1"}));
    const QStringList ids = NetworkIDsInFile(path);
    ASSERT_EQ(ids.size(), 3);
    // A set drops duplicates, so three IDs of which two were equal would give a size of 2.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 3) << ids.join(", ").toStdString();

    // 6. Module passwords stand only in an encrypted file.
    unit->ConnectionHistory()->SetPasswordLastProgrammed(QStringLiteral("prog-pw"));
    unit->ConnectionHistory()->SetPasswordLastSuccessful(QStringLiteral("last-pw"));
    // The passwords go into the project while it is still unprotected. The file leaves them out,
    // yet the project keeps them: step 7 reads them back without their being set again.
    unit->ConnectionHistory()->SaveToProject(true, true);
    RunMainWindowEvents();
    EXPECT_FALSE(Utf16FileText(path).contains("prog-pw"));
    ClickProtection(Password);
    EXPECT_TRUE(Protected());
    const QString encrypted = Utf16FileText(path);
    EXPECT_TRUE(encrypted.contains("<DBE"));
    // The closing bracket matters, since "<DB" alone would also match the "<DBE" expected above.
    EXPECT_FALSE(encrypted.contains("<DB>"));
    EXPECT_FALSE(encrypted.contains("prog-pw"));
    EXPECT_FALSE(encrypted.contains("Plant A"));

    // 7. Closed and reopened with the password: everything is back.
    Main().M_ProjectClose->trigger();
    RunMainWindowEvents();
    Main().M_FileClick();
    QAction* recent = nullptr;
    // The wanted entry carries the number 0 as its data. An action without data also converts to
    // 0, so isValid has to rule those out first. The first match is kept.
    for (QAction* action : Main().M_File->actions())
        if (action->data().isValid() && action->data().toInt() == 0 &&
            action != Main().MenuItem_BeforeRecentFiles)
            recent = recent ? recent : action;
    ASSERT_NE(recent, nullptr);
    Sandbox.Ui.QueuePassword(true, Password);
    recent->trigger();
    RunMainWindowEvents();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->Name(), "Plant A");
    EXPECT_EQ(Project()->GetNote(), "North pump station");
    ASSERT_EQ(Project()->Units()->Count(), 1);
    // The earlier pointer belonged to the project that was closed, so the unit is fetched again
    // from the reopened one.
    unit = Project()->Units()->GetUnit(0);
    EXPECT_EQ(unit->ConnectionHistory()->GetPasswordLastProgrammed(), "prog-pw");
    EXPECT_EQ(unit->ConnectionHistory()->GetPasswordLastSuccessful(), "last-pw");
    EXPECT_EQ(NetworkIDsInFile(path).size(), 0) << "the networks are inside the encrypted part";
    EXPECT_TRUE(Protected());

    // 8. Cleared with a wrong password: still protected, no message; with the right one: a plain file
    // without the module passwords.
    Sandbox.Ui.Clear();
    ClickProtection(QStringLiteral("wrong-password"));
    EXPECT_TRUE(Protected());
    // The messages were cleared at the start of this step, so an error found here would come from
    // the attempt with the wrong password.
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty());
    ClickProtection(Password);
    EXPECT_FALSE(Protected());
    const QString plain = Utf16FileText(path);
    EXPECT_TRUE(plain.contains("<DB>"));
    EXPECT_FALSE(plain.contains("prog-pw"));
    EXPECT_FALSE(plain.contains("last-pw"));
    // An empty element can be written in several ways, and each is accepted. The element itself
    // must still be there, only without a value.
    EXPECT_TRUE(plain.contains("<PWProg></PWProg>") || plain.contains("<PWProg/>") ||
                plain.contains("<PWProg />"))
        << plain.toStdString();
    // Compared with the list taken before encryption, so the same IDs must return in the same
    // order.
    EXPECT_EQ(NetworkIDsInFile(path), ids);

    // 9. The unit deleted: the IP address list is empty.
    QTreeWidgetItem* node = UnitsNode()->child(0);
    Navigator().TreeView->setCurrentItem(node);
    RunMainWindowEvents();
    Navigator().ShowPopupFor(AsTreeNode(node), QPoint());
    Navigator().PopupMenu->hide();
    // The confirmation is answered from the queue, so the answer must be there before the delete
    // action is triggered.
    Sandbox.Ui.QueueResult(mrYes);
    Navigator().Pum_DeleteUnit->trigger();
    RunMainWindowEvents();
    EXPECT_EQ(Project()->Units()->Count(), 0);
    // The list is shown and fetched anew, because the pointer from step 2 dates from before the
    // project was closed.
    addresses =
        Show<TFrame_ViewUnitDestinationList>(ChildNamed(ProjectNode(), QStringLiteral("IP Address List")));
    ASSERT_NE(addresses, nullptr);
    EXPECT_TRUE(addresses->RowTexts().isEmpty());
    SaveScreenshot(Main(), QStringLiteral("ip-address-list-empty"));
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty())
        << Sandbox.Ui.Texts(TMsgDlgType::Error).join('\n').toStdString();
}
