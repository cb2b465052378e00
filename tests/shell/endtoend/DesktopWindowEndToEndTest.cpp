// The main window as a desktop user meets it: a real application window whose views follow its size,
// keys in dialogs, the Window menu, selection after Close, and what opening a file writes or reports.
#include "shell/support/ShellTestSupport.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/gui/SpinEdit.h"
#include "project/ProjectAnalyser.h"
#include "project/ProjectObject.h"
#include "project/XMLProject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewStartUp.h"
#include "views/AlignControls.h"
#include "views/DialogControls.h"
#include "views/FormViewProjectObject.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameIPNetworkAddressAndSubnet.h"
#include "views/FrameViewFieldIPNetworkAndSubnet.h"
#include "views/FrameViewFieldSpinEdit.h"
#include "views/FrameViewFieldString.h"
#include "views/FrameViewTableManager.h"
#include "views/GridsOverride.h"
#include "views/TreeViewItemObject.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Succeeds only when every byte was accepted: write() returns -1 on an error, which never equals
// the size.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A project file's text in UTF-8, its declaration saying so.
QByteArray AsUtf8File(const QString& utf16Text) {
    // replace() changes the string in place, hence the copy. The declaration must change together
    // with the bytes, or a reader would take UTF-8 data for UTF-16.
    QString text = utf16Text;
    text.replace(QStringLiteral("encoding=\"UTF-16\""), QStringLiteral("encoding=\"UTF-8\""));
    return text.toUtf8();
}

// Every visible push button below the widget whose caption is wider than the button.
QStringList ClippedButtons(const QWidget& widget) {
    QStringList clipped;
    for (const QPushButton* button : widget.findChildren<QPushButton*>()) {
        // isVisibleTo asks whether the button would show if the widget itself were shown, so
        // buttons on hidden pages are left out.
        if (!button->isVisibleTo(&widget))
            continue;
        // The ampersand marks the shortcut letter and takes no width of its own: "&Add" is
        // measured as "Add".
        const QString caption = QString(button->text()).remove(u'&');
        if (button->fontMetrics().horizontalAdvance(caption) > button->width())
            clipped.append(button->objectName());
    }
    return clipped;
}

// Sends the events straight to the control, so no active window is needed. The control must still
// exist after the key press, because the release goes to it as well.
void Press(QWidget* control, int key) {
    control->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &release);
}

// Base of all the tests here. Each test calls StartAt first, since Main() and Navigator()
// dereference a window that exists only after the sandbox has started.
class DesktopWindow : public testing::Test {
protected:
    TForm_Main& Main() const { return *Sandbox.Main(); }
    TFrame_ViewConfigNavigator& Navigator() const { return *Main().Navigator(); }

    void StartAt(const QSize& size) {
        ASSERT_TRUE(Sandbox.Ready());
        ASSERT_NE(Sandbox.Start(), nullptr);
        Main().resize(size);
        Main().show();
        RunMainWindowEvents();
    }
    // File/New with the first country, saved as the file.
    void NewProject(const QString& path) {
        EXPECT_TRUE(NewProjectWithFirstCountry(Main(), Sandbox.Ui, path));
    }
    // Project names carry neither folder nor suffix, so "one.cdb" is found as "one". A top-level
    // item that isn't a project is passed over, and the result is null when no name matches.
    QTreeWidgetItem* RootOf(const QString& projectName) const {
        for (int i = 0; i < Navigator().TreeView->topLevelItemCount(); ++i)
            if (TProject* project =
                    AsProject(AsTreeNode(Navigator().TreeView->topLevelItem(i))->Item()->Object());
                project && project->Name() == projectName)
                return Navigator().TreeView->topLevelItem(i);
        return nullptr;
    }
    QTreeWidgetItem* NetworksNode() const {
        return ProjectChildNode(Main(), QStringLiteral("System Radio Networks"));
    }
    TFrame_ViewTableManager* ShowNetworks() {
        return ShowTableOfNode(Main(), QStringLiteral("System Radio Networks"));
    }
    static QPushButton* Button(QWidget& table, const QString& name) { return ButtonOf(table, name); }
    void AddNetwork(TFrame_ViewTableManager& table) {
        // The handler has to be in place before the click: the dialog is modal, so click() returns
        // only once the handler has closed it. Acted() then proves that the dialog really
        // appeared.
        const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"),
                              [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_OK")); });
        Button(table, QStringLiteral("BitBtn_Add"))->click();
        RunMainWindowEvents();
        EXPECT_TRUE(edit.Acted());
    }
    // The frame fills the scroll box's client area, or the scroll box scrolls it.
    void ExpectFrameFillsTheView(const QWidget& frame, const char* when) const {
        // The viewport is the area inside the scroll bars, so a bar that appears needlessly makes
        // the frame smaller but not wrong by this measure; the position and the captions are
        // checked as well.
        const QSize client = Main().ScrollBox_View->viewport()->size();
        EXPECT_EQ(frame.size(), client) << when;
        EXPECT_EQ(frame.pos(), QPoint(0, 0)) << when;
        EXPECT_EQ(ClippedButtons(frame), QStringList()) << when;
    }
    QStringList Errors() const { return Sandbox.Ui.Texts(TMsgDlgType::Error); }
    // "plant.cdb" made with one network and closed again; empty when that failed.
    QString ClosedProjectWithANetwork() {
        const QString path = Sandbox.WorkPath(QStringLiteral("plant.cdb"));
        NewProject(path);
        TFrame_ViewTableManager* table = ShowNetworks();
        if (!table)
            return {};
        AddNetwork(*table);
        // Closing also leaves the project out of the navigator, so callers can change the file on
        // disk and open it afresh.
        Main().M_ProjectClose->trigger();
        RunMainWindowEvents();
        return path;
    }

    TProgramSandbox Sandbox;
};

} // namespace

TEST_F(DesktopWindow, TheMainWindowIsAnApplicationWindowWhoseViewsFollowItsSize) {
    StartAt({800, 600});
    EXPECT_EQ(Main().windowType(), Qt::Window) << "not a dialog to the window manager";
    EXPECT_TRUE(Main().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(Main().windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The native window exists only after show(), which StartAt has already called. Without it
    // there would be no transient parent to ask for.
    ASSERT_NE(Main().windowHandle(), nullptr);
    EXPECT_EQ(Main().windowHandle()->transientParent(), nullptr);
    EXPECT_GE(Main().minimumWidth(), 640);
    EXPECT_GE(Main().minimumHeight(), 400);
    EXPECT_EQ(Main().windowTitle(), "Tessora");
    // Qt returns the application name when no display name is set, so equal texts show that no
    // different one was given.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName())
        << "no display name that the toolkit would add to every caption";

    NewProject(Sandbox.WorkPath(QStringLiteral("plant.cdb")));
    TFrame_ViewTableManager* table = ShowNetworks();
    ASSERT_NE(table, nullptr);

    // Empty: no record row selected, and the commands that need one are off.
    EXPECT_FALSE(table->FrameTable()->IsRecordRow(table->FrameTable()->DrawGrid()->Row()));
    // The same three buttons are checked again after a network has been added, so the pair of
    // loops proves that they follow the selected row and aren't simply always off.
    for (const char* name : {"BitBtn_Edit", "BitBtn_Delete", "BitBtn_Default"})
        EXPECT_FALSE(Button(*table, QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(Button(*table, QStringLiteral("BitBtn_Add"))->isEnabled());
    AddNetwork(*table);
    EXPECT_TRUE(table->FrameTable()->IsRecordRow(table->FrameTable()->DrawGrid()->Row()));
    for (const char* name : {"BitBtn_Edit", "BitBtn_Delete", "BitBtn_Default"})
        EXPECT_TRUE(Button(*table, QLatin1String(name))->isEnabled()) << name;

    ExpectFrameFillsTheView(*table, "800x600");
    SaveScreenshot(Main(), QStringLiteral("main-800x600"));
    // Growing and then shrinking back tests both directions: a frame that only ever grew would
    // pass here but fail at the second 800x600.
    Main().resize(1920, 1080);
    RunMainWindowEvents();
    ExpectFrameFillsTheView(*table, "1920x1080");
    SaveScreenshot(Main(), QStringLiteral("main-1920x1080"));
    Main().resize(800, 600);
    RunMainWindowEvents();
    ExpectFrameFillsTheView(*table, "800x600 again");

    // Narrower than the frame's design: the scroll box scrolls at once, the frame keeps its design width.
    Main().resize(Main().minimumSize());
    // Widening the navigator takes the room from the view: in a window 640 pixels wide, at most
    // 240 are left beside it.
    Main().Panel_Navigate->resize(400, Main().Panel_Navigate->height());
    // The panel was resized by code, so the alignment is run again to give the view what remains.
    AlignChildControls(&Main());
    RunMainWindowEvents();
    EXPECT_TRUE(Navigator().AutoScroll());
    EXPECT_TRUE(Main().ScrollBox_View->horizontalScrollBar()->isVisible());
    // The frame stops shrinking at the size stored in its DesignSize property, so its buttons keep
    // their full captions and the scroll bar covers the rest.
    EXPECT_GE(table->width(), table->property("DesignSize").toSize().width());
    EXPECT_EQ(ClippedButtons(*table), QStringList());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(DesktopWindow, TheWindowMenuListsTheOpenViewWindowsAndBringsThemBack) {
    StartAt({1024, 700});
    NewProject(Sandbox.WorkPath(QStringLiteral("plant.cdb")));
    QTreeWidgetItem* networks = NetworksNode();
    ASSERT_NE(networks, nullptr);
    // The menu command is triggered without a click in the menu, so the popup is first opened for
    // the node it should act on and then hidden.
    Navigator().ShowPopupFor(AsTreeNode(networks), QPoint());
    Navigator().PopupMenu->hide();
    Navigator().Pum_OpenForm->trigger();
    RunMainWindowEvents();
    // The new window isn't returned by the command, so it is looked up by type among the
    // application's top-level widgets; hidden ones don't count.
    TForm_ViewProjectObject* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TForm_ViewProjectObject*>(top); found && found->isVisible())
            window = found;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    auto* hosted = window->findChild<TFrame_ViewTableManager*>();
    ASSERT_NE(hosted, nullptr);
    EXPECT_EQ(ClippedButtons(*window), QStringList()) << "Open View";
    // Resized by different amounts in each direction; the hosted frame then has to match the new
    // viewport width, not the one it was created with.
    window->resize(window->width() + 300, window->height() + 200);
    RunMainWindowEvents();
    EXPECT_EQ(hosted->width(), window->Panel_Item->viewport()->width()) << "the frame follows the window";
    SaveScreenshot(*window, QStringLiteral("open-view-window"));

    // Emits what opening the menu would emit, so the entries are brought up to date without a menu
    // on the screen. Invisible entries are skipped, as a user wouldn't see them.
    Q_EMIT Main().MenuItem_Windows->aboutToShow();
    QList<QAction*> items;
    for (QAction* item : Main().MenuItem_Windows->actions())
        if (item->isVisible())
            items.append(item);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->text(), window->windowTitle());
    // The entry has two jobs, tested in turn: it shows a hidden window again, and it raises one
    // that is visible but not active.
    window->hide();
    items.first()->trigger();
    RunMainWindowEvents();
    EXPECT_TRUE(window->isVisible()) << "shown again";
    // Activating the main window first makes the check below meaningful, as the view window could
    // otherwise still be active from the step before.
    Main().activateWindow();
    items.first()->trigger();
    RunMainWindowEvents();
    EXPECT_EQ(QApplication::activeWindow(), window) << "brought to the front";
    window->close();
    RunMainWindowEvents();
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(DesktopWindow, ReturnAppliesEscapeCancelsAndMessagesShowWhole) {
    StartAt({1024, 700});
    NewProject(Sandbox.WorkPath(QStringLiteral("plant.cdb")));
    TFrame_ViewTableManager* table = ShowNetworks();
    ASSERT_NE(table, nullptr);
    // Kept for the counts after each dialog: they show what was really added to the project,
    // whatever the table displays.
    auto* networks = dynamic_cast<TObjectListBase*>(table->GetViewedObject());
    ASSERT_NE(networks, nullptr);

    // Escape in the name field cancels: nothing is added.
    {
        // The handler runs inside the click() further down, while the dialog is open. It closes
        // the dialog by key alone and presses no button.
        const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"), [](TModalWindow& window) {
            auto* name = window.Widget().findChild<TFrame_ViewFieldString*>();
            ASSERT_NE(name, nullptr);
            // The key goes to the line edit, not to the form, so cancelling depends on the form
            // also handling keys pressed in its child controls.
            Press(name->Edit_FieldValue, Qt::Key_Escape);
        });
        Button(*table, QStringLiteral("BitBtn_Add"))->click();
        RunMainWindowEvents();
        EXPECT_TRUE(edit.Acted());
    }
    EXPECT_EQ(networks->Count(), 0);

    // A mask too small for the address: the message shows whole, also when the dialog is widened; Return
    // in the name field applies a valid entry.
    {
        const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"), [](TModalWindow& window) {
            auto* network = window.Widget().findChild<TFrame_ViewFieldIPNetworkAndSubnet*>();
            auto* name = window.Widget().findChild<TFrame_ViewFieldString*>();
            ASSERT_TRUE(network && name);
            TFrame_IPAddress* address = network->Frame_IPNetworkAddressAndSubnet->Frame_IPAddress;
            TFrame_IPAddress* mask = network->Frame_IPNetworkAddressAndSubnet->Frame_IPNetworkMask;
            // Checks a message in three steps: its beginning, that the wrapped text fits the
            // label's height, and that the label lies wholly inside the window.
            const auto expectWhole = [&](const char* text, const char* when) {
                // Pending layout changes have to be done before the label is measured.
                RunMainWindowEvents();
                QLabel* label = network->Label_Message;
                EXPECT_TRUE(label->text().startsWith(QLatin1String(text))) << label->text().toStdString();
                // heightForWidth gives the height the wrapped text needs at the present width; a
                // larger value than the label's own height would mean cut-off lines.
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << when;
                // The label sits in nested frames, so its corner is mapped to window coordinates
                // before the comparison.
                const QRect inWindow(label->mapTo(&window.Widget(), QPoint(0, 0)), label->size());
                EXPECT_TRUE(window.Widget().rect().contains(inWindow)) << when;
            };
            // Typed and committed with Return, as the byte edits take it, without the focus.
            const auto type = [](TFrame_IPAddress* entry, int byteNumber, const char* text) {
                // setText alone only fills the edit; the Return sent after it makes the entry take
                // the value.
                QLineEdit* edit = entry->ByteEdit(byteNumber);
                edit->setText(QLatin1String(text));
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(edit, &enter);
            };
            // 192.168.50.0 needs 23 mask bits.
            type(mask, 1, "0");
            // Byte 1 is the third of the address. There, 50 is 00110010 in binary, and its last
            // set bit is the seventh: 16 + 7 = 23. With that mask byte at 0, the mask has 16 bits
            // at most.
            expectWhole("Set the number of Network Mask bits to at least 23",
                        "mask too small for the address");
            SaveScreenshot(window.Widget(), QStringLiteral("radio-network-message"));
            // A wider dialog wraps the message differently, so the height and position checks are
            // repeated at the new width.
            window.Widget().resize(window.Widget().width() + 200, window.Widget().height());
            expectWhole("Set the number of Network Mask bits to at least 23", "widened");
            // Bytes are numbered from 3 for the first to 0 for the last, which gives 10.20.0.0.
            // Its last set bit is in 20, or 00010100, at position 8 + 6 = 14, so a mask of 16 bits
            // is enough and the message goes.
            type(address, 3, "10");
            type(address, 2, "20");
            type(address, 1, "0");
            type(address, 0, "0");
            RunMainWindowEvents();
            EXPECT_EQ(network->Label_Message->text(), QString());
            EXPECT_TRUE(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))->isEnabled());
            // OK is enabled but never clicked, so the network counted below can only come from
            // this Return.
            Press(name->Edit_FieldValue, Qt::Key_Return);
        });
        Button(*table, QStringLiteral("BitBtn_Add"))->click();
        RunMainWindowEvents();
        EXPECT_TRUE(edit.Acted());
    }
    EXPECT_EQ(networks->Count(), 1) << "Return applied";
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(DesktopWindow, ClosingAProjectSelectsTheNextOneWithItsCaptionAndStatusBar) {
    StartAt({1024, 700});
    // The projects are opened in this order, which decides the neighbours in the closing steps
    // below.
    for (const char* name : {"one", "two", "three"})
        NewProject(Sandbox.WorkPath(QLatin1String(name) + ".cdb"));
    ASSERT_EQ(Navigator().GetProjectCount(), 3);
    // Selection, tree, caption and status bar are checked together, because each could keep
    // pointing at the closed project while the others have moved on.
    const auto expectSelected = [&](const char* name) {
        ASSERT_NE(Navigator().GetSelectedProject(), nullptr) << name;
        EXPECT_EQ(Navigator().GetSelectedProject()->Name(), QLatin1String(name));
        EXPECT_EQ(Navigator().TreeView->currentItem(), RootOf(QLatin1String(name)));
        EXPECT_EQ(Main().windowTitle(), "Tessora: " + QLatin1String(name));
        auto* node = qobject_cast<TTreeViewProjectNode*>(Navigator().GetSelectedItem());
        ASSERT_NE(node, nullptr);
        // Both sides are compared as the same object: an analyser left over from the closed
        // project would fail here.
        EXPECT_EQ(Main().BoundAnalyser(), node->Analyser()) << "the status bar shows this project's traffic";
    };
    // Starts from the middle: closing "two" moves on to "three". That is the last in the tree, so
    // closing it goes back to "one", and closing "one" leaves the start page.
    Navigator().TreeView->setCurrentItem(RootOf(QStringLiteral("two")));
    RunMainWindowEvents();
    Main().M_ProjectClose->trigger();
    RunMainWindowEvents();
    expectSelected("three");
    Main().M_ProjectClose->trigger();
    RunMainWindowEvents();
    expectSelected("one");
    EXPECT_EQ(Main().StatusText(), QString());
    Main().M_ProjectClose->trigger();
    RunMainWindowEvents();
    EXPECT_EQ(Navigator().GetProjectCount(), 0);
    EXPECT_NE(Main().StartPage(), nullptr);
    EXPECT_EQ(Main().windowTitle(), "Tessora");
    EXPECT_FALSE(Errors().contains(TForm_Main::NoProjectSelected));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(DesktopWindow, OpeningAnUnchangedProjectWritesNothing) {
    StartAt({1024, 700});
    const QString path = ClosedProjectWithANetwork();
    ASSERT_FALSE(path.isEmpty());
    // The same project in a second encoding, so the loop covers a UTF-16 and a UTF-8 file.
    const QString utf8Path = Sandbox.WorkPath(QStringLiteral("utf8.cdb"));
    ASSERT_TRUE(WriteFile(utf8Path, AsUtf8File(Utf16FileText(path))));

    for (const QString& file : {path, utf8Path}) {
        const QByteArray bytes = FileBytesOf(file);
        // The time is kept beside the bytes because a rewrite with identical content would show
        // only there.
        const QDateTime written = QFileInfo(file).lastModified();
        // Command line, start page and drops; then File/Open.
        Main().OpenProjectFile(file);
        RunMainWindowEvents();
        ASSERT_NE(Navigator().GetSelectedProject(), nullptr);
        // Showing a table is part of the check: looking at the networks mustn't mark the project
        // as changed.
        ShowNetworks();
        Main().M_ProjectClose->trigger();
        RunMainWindowEvents();
        // The answer is queued before the command, since the file dialog takes it as soon as it is
        // asked for.
        Sandbox.Ui.QueueFileName(true, file);
        Main().M_ProjectOpen->trigger();
        RunMainWindowEvents();
        ASSERT_NE(Navigator().GetSelectedProject(), nullptr);
        Main().M_ProjectClose->trigger();
        RunMainWindowEvents();
        EXPECT_EQ(FileBytesOf(file), bytes) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).lastModified(), written) << file.toStdString();
    }
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Warning).isEmpty());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(DesktopWindow, StoredValuesOutsideTheirFieldsAreReportedKeptAndRefusedByTheEditForm) {
    StartAt({1024, 700});
    const QString path = ClosedProjectWithANetwork();
    ASSERT_FALSE(path.isEmpty());
    const QString whole = Utf16FileText(path);
    // Only the text from the network list onwards is changed, so elements of the same name earlier
    // in the file keep their values.
    const qsizetype list = whole.indexOf(QStringLiteral("<NetworkList"));
    ASSERT_GE(list, 0);
    QString text = whole.mid(list);
    // The pattern takes whatever value is stored, even an empty one, up to the next tag. It also
    // consumes that tag's "<", so each replacement ends with one.
    text.replace(QRegularExpression(QStringLiteral("<NetworkAddress>[^<]*<")),
                 QStringLiteral("<NetworkAddress>192.168.5x.0<"));
    text.replace(QRegularExpression(QStringLiteral("<NetworkAddressMask>[^<]*<")),
                 QStringLiteral("<NetworkAddressMask>300.1.2.3<"));
    text.replace(QRegularExpression(QStringLiteral("<SystemAddress>[^<]*<")),
                 QStringLiteral("<SystemAddress>abc<"));
    ASSERT_TRUE(WriteFile(path, AsUtf8File(whole.left(list) + text)));
    // Read after the damage has been written: from here on the file has to stay as it is now, bad
    // values included.
    const QByteArray bytes = FileBytesOf(path);

    Main().OpenProjectFile(path);
    RunMainWindowEvents();
    ASSERT_NE(Navigator().GetSelectedProject(), nullptr);
    const QStringList warnings = Sandbox.Ui.Texts(TMsgDlgType::Warning);
    // Three bad values have to end up in one message, not in three boxes one after another.
    ASSERT_EQ(warnings.size(), 1) << "one box";
    for (const char* stored : {"'192.168.5x.0'", "'300.1.2.3'", "'abc'"})
        EXPECT_TRUE(warnings.first().contains(QLatin1String(stored))) << warnings.first().toStdString();
    EXPECT_TRUE(warnings.first().contains(path));
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("Network 'RadioNetwork1' SystemAddress: 'abc'")))
        << warnings.first().toStdString();
    EXPECT_EQ(FileBytesOf(path), bytes) << "opening keeps the stored texts";

    TFrame_ViewTableManager* table = ShowNetworks();
    ASSERT_NE(table, nullptr);
    // Edit works on the selected record, so the row of the only network is selected first.
    table->FrameTable()->SelectObjectRow(
        dynamic_cast<TObjectListBase*>(table->GetViewedObject())->GetItem(0));
    {
        const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"), [](TModalWindow& window) {
            auto* systemAddress =
                window.Widget().findChild<TFrame_ViewFieldSpinEdit*>(QStringLiteral("Frame_SystemAddress"));
            ASSERT_NE(systemAddress, nullptr);
            // The stored 'abc' is no number and the field shows 0. That lies below the minimum of
            // 1, so the field is invalid, OK stays off and the dialog can only be cancelled.
            EXPECT_EQ(systemAddress->SpinEdit->Value(), 0);
            EXPECT_FALSE(systemAddress->IsValid()) << "below the form's minimum of 1";
            EXPECT_FALSE(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))->isEnabled());
            window.Click(QStringLiteral("BitBtn_Cancel"));
        });
        Button(*table, QStringLiteral("BitBtn_Edit"))->click();
        RunMainWindowEvents();
        EXPECT_TRUE(edit.Acted());
    }
    Main().M_ProjectClose->trigger();
    RunMainWindowEvents();
    // Neither the cancelled edit nor the closing may replace the stored texts with values such as
    // that 0.
    EXPECT_EQ(FileBytesOf(path), bytes);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(DesktopWindow, ADamagedFileIsNamedAndLongPathsAreElidedWithTheirTooltip) {
    StartAt({800, 600});
    const QString folder = Sandbox.WorkPath(QStringLiteral("a-rather-long-folder-name-for-the-plant-projects/"
                                                           "another-level-of-folders-below-it/and-one-more"));
    // mkpath creates all three levels at once; the project can't be saved into a folder that
    // doesn't exist.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/pump-station-north-with-a-long-name.cdb");
    NewProject(path);
    TFrame_ViewTableManager* table = ShowNetworks();
    ASSERT_NE(table, nullptr);
    AddNetwork(*table);
    // grab() paints the status bar at once, so the elided state read below belongs to the current
    // text and width.
    Main().StatusBar->grab();
    EXPECT_TRUE(Main().StatusText().endsWith(QStringLiteral(" - Saved")));
    EXPECT_TRUE(Main().StatusTextElided()) << "the path is longer than the panel at 800 pixels";
    Main().M_ProjectClose->trigger();
    RunMainWindowEvents();

    ASSERT_NE(Main().StartPage(), nullptr);
    const TFrame_ViewStartUp& page = *Main().StartPage();
    // The label keeps the full path as its text and shortens only what it shows; the checks below
    // read both.
    EXPECT_EQ(page.Label_PreviousProject->text(), path);
    // Compares the end of the caption with the start of the path, and then the end of the path
    // with the width of the group box, so the path has to fit between the two.
    EXPECT_GE(page.Label_PreviousProject->x(),
              page.Label_PreviousProjectLabel->x() + page.Label_PreviousProjectLabel->width())
        << "no overlap with \"Previous Project:\"";
    EXPECT_LE(page.Label_PreviousProject->x() + page.Label_PreviousProject->width(),
              page.ProjectSelect_GroupBox->width());
    // The shown text differs from the path but keeps its end, so the file name stays readable, and
    // the tooltip gives the rest.
    EXPECT_NE(page.Label_PreviousProject->ShownText(), path);
    EXPECT_TRUE(page.Label_PreviousProject->ShownText().endsWith(QStringLiteral("name.cdb")));
    EXPECT_EQ(page.Label_PreviousProject->toolTip(), path);
    SaveScreenshot(Main(), QStringLiteral("main-start-page-long-path"));

    // New's save dialog starts where the last project is.
    Sandbox.Ui.Clear();
    // The country dialog is answered by this handler with the first entry and OK, so that the
    // command gets as far as its save dialog.
    const TNextModal country(QStringLiteral("Form_ViewProjectLocationSelection"), [](TModalWindow& window) {
        window.Choose(QStringLiteral("ComboBox_CountryLocation"), 0);
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    // Queued without a name, so the save dialog ends with no file and no project is made; only the
    // recorded request matters.
    Sandbox.Ui.QueueFileName(false);
    Main().M_New->trigger();
    RunMainWindowEvents();
    ASSERT_FALSE(Sandbox.Ui.Requests().isEmpty());
    // The last request is the save dialog's, and it has to start in the folder of the project
    // closed above.
    EXPECT_EQ(Sandbox.Ui.Requests().last().FileRequest.InitialDir, folder);

    const QString damaged = Sandbox.WorkPath(QStringLiteral("damaged.cdb"));
    const QByteArray whole = FileBytesOf(path);
    // Half of the file has lost at least the closing root tag, so it can't be read as well-formed
    // XML.
    ASSERT_TRUE(WriteFile(damaged, whole.left(whole.size() / 2)));
    // Removes the requests made by the New command, so the count below covers the damaged file
    // alone.
    Sandbox.Ui.Clear();
    // The failure has to surface as exactly one error box, not as an exception leaving the test.
    GuardedCall([&] { Main().OpenProjectFile(damaged); });
    RunMainWindowEvents();
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().first().startsWith("The file '" + damaged + "' is not a readable project file."))
        << Errors().first().toStdString();
    // The long-named project is closed and New was cancelled, so any project counted here would be
    // a remnant of the damaged file.
    EXPECT_EQ(Navigator().GetProjectCount(), 0);
}
