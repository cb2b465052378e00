// The main window walked as a user who tries everything would, over a project with a D8M gateway unit and a
// D8M radio unit: every visible menu item, every navigator node's frame and the classes the shipped view
// definitions name.
#include "shell/support/ShellTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceClassRegistry.h"
#include "platform/XmlDom.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Classes that the shipped view definitions name once the issue that brings them has landed, with it.
struct TWalkKnownGap {
    const char* ClassName;
    // Must not be 0, because WalkKnownGapIssue() returns 0 for a class that is not in the table.
    int Issue;
};
// An entry counts both ways: the class may be missing without failing the test, but once either
// registry finds it the test fails until the entry is removed.
constexpr TWalkKnownGap WalkKnownGaps[] = {
    {"TForm_ViewUnitMonitorComms", 81},
    {"TXMLRefUnitMonitorCommForm", 81},
    {"TForm_ViewDNP3AINScaling", 86},
    {"TForm_ViewDNP3AOTScaling", 86},
    {"TXMLRefFormViewDNP3ScalingAIN", 86},
    {"TXMLRefFormViewDNP3ScalingAOT", 86},
    {"TFrame_ViewFieldsScalingInput", 86},
    {"TFrame_ViewFieldsScalingOutput", 86},
    {"TProjectUnitsReport", 89},
    {"TProjectBlockMappingSummaryReport", 89},
    {"TProjectMappingSummaryReportComplete", 89},
};

// Gives the issue of a listed class, or 0 when the class is not a known gap, so callers can use
// the result as a condition.
int WalkKnownGapIssue(const QString& className) {
    for (const TWalkKnownGap& gap : WalkKnownGaps)
        if (className == QLatin1String(gap.ClassName))
            return gap.Issue;
    return 0;
}

// The "Type" and "RefClass" values of the document.
QStringList WalkNamedClasses(const TXMLApp& document) {
    QStringList names;
    // The paths pick up the attributes at any depth of the document. A class named many times is
    // kept once, so it is reported once.
    for (const char* path : {"//@Type", "//@RefClass"})
        for (const TXmlNode& node : document.DocumentElement().SelectNodes(QString::fromLatin1(path)))
            names.append(node.NodeValue());
    names.removeDuplicates();
    return names;
}

// Records and closes every modal window that shows while it lives: Cancel when the window has one that can
// be clicked, else rejected.
class TWalkModalCloser {
public:
    TWalkModalCloser() {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    // The object names of the windows in the order they were closed; the tests read it to tell
    // which windows an action opened.
    QStringList Closed;

private:
    void Poll() {
        QWidget* window = QApplication::activeModalWidget();
        // A window can stay active for some polls after it was told to close. Skipping the one
        // handled last keeps it from being recorded and cancelled twice.
        if (!window || !window->isVisible() || window == FClosing)
            return;
        // Set before the click or reject, since those may run events and bring the timer back
        // here.
        FClosing = window;
        Closed.append(window->objectName());
        auto* cancel = window->findChild<QPushButton*>(QStringLiteral("BitBtn_Cancel"));
        if (cancel && cancel->isVisible() && cancel->isEnabled())
            cancel->click();
        else if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    }

    QTimer FTimer;
    // Becomes null when the window is deleted, so a later window created at the same address is
    // not mistaken for it.
    QPointer<QWidget> FClosing;
};

// Joins the texts from the root down to the node: Gateway below Units below a root P gives
// "P/Units/Gateway". A null node gives an empty string.
QString WalkNodePath(const QTreeWidgetItem* node) {
    QStringList texts;
    for (; node; node = node->parent())
        texts.prepend(node->text(0));
    return texts.join(QLatin1Char('/'));
}

// Taken before and after an action; the difference between the two sets is what the action left
// open.
QSet<QWidget*> WalkShownWindows() {
    QSet<QWidget*> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown.insert(window);
    return shown;
}

// A request of the scripted user interface as the menu table names it.
QString WalkRequestText(const TScriptedUiServices::TRequest& request) {
    using Kind = TScriptedUiServices::TRequestKind;
    switch (request.Kind) {
    case Kind::OpenFile:
        return QStringLiteral("asked for a file to open");
    case Kind::SaveFile:
        return QStringLiteral("asked for a file to save");
    case Kind::MessageBox:
        // Only the first line of the message is used: a question "Go on?\r\nDetails" becomes asked
        // "Go on?". Information boxes read "told", all other types "asked".
        return (request.Type == TMsgDlgType::Information ? QStringLiteral("told \"")
                                                         : QStringLiteral("asked \"")) +
               request.Text.section(QStringLiteral("\r\n"), 0, 0) + u'"';
    default:
        return QStringLiteral("prompted \"") + request.Caption + u'"';
    }
}

// What each visible item of the main menu does over the walk's project, in the order they are tried;
// Close and Exit come last.
struct TWalkMenuEffect {
    const char* Item;
    // Compared as the beginning of what Trigger() returns, so a row may stop in the middle of a
    // message, as the one for MenuItem_ProjRadStats does.
    const char* Effect;
};
constexpr TWalkMenuEffect WalkMenuEffects[] = {
    {"M_New", "closed Form_ViewProjectLocationSelection"},
    {"M_ProjectOpen", "asked for a file to open"},
    {"M_ProjectSaveAs", "asked for a file to save"},
    {"MenuItem_ModbusSerialIO", "closed Form_VTQConfigure"},
    {"MenuItem_ProjRadStats", "told \"The current project has radio traffic levels calculated to be 0"},
    {"MenuItem_AutoRoute", "prompted \"Comfirm changes to routes\""},
    {"MenuItem_SelectCountryCode", "closed Form_ViewProjectLocationSelection"},
    {"M_HelpAbout", "closed Form_About"},
    {"M_ProjectClose", "closed the project"},
    {"M_AppExit", "closed the main window"},
};

class MainWindowWalk : public testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so the tests can use the project
    // and both units without checking them for null.
    void SetUp() override {
        Path = Sandbox.WorkPath(QStringLiteral("walk.cdb"));
        ASSERT_NE(StartWithNewProject(Sandbox, Path), nullptr);
        TUnits* units = Project()->Units();
        Gateway = units->AddNewUnit(QStringLiteral("D8M"));
        Gateway->SetUnitName(nullptr, QStringLiteral("Gateway"));
        Gateway->SetGatewayMode(true);
        Remote = units->AddNewUnit(QStringLiteral("D8M"));
        Remote->SetUnitName(nullptr, QStringLiteral("Remote"));
        RunMainWindowEvents();
    }
    TForm_Main& Main() const { return *Sandbox.Main(); }
    // Null once the project is closed, so it is of use only while the walk's project is open.
    TProject* Project() const { return Main().Navigator()->GetSelectedProject(); }
    QStringList Errors() const { return Sandbox.Ui.Texts(TMsgDlgType::Error); }

    // Triggers the item with every window it opens closed; what it did, empty when nothing.
    QString Trigger(QAction& item) {
        // The windows, requests and projects are noted before the trigger, and only differences
        // are reported. The parts come in a fixed order: closed dialogs, requests, windows left
        // showing, project, main window. The table's effects match the first part.
        const QSet<QWidget*> before = WalkShownWindows();
        const qsizetype requests = Sandbox.Ui.Requests().size();
        const int projects = Main().Navigator()->GetProjectCount();
        // Created before the trigger, because an item that opens a modal dialog does not return
        // until something closes it.
        TWalkModalCloser closer;
        item.trigger();
        RunMainWindowEvents();
        QStringList did;
        if (!closer.Closed.isEmpty())
            did.append("closed " + closer.Closed.join(','));
        for (qsizetype i = requests; i < Sandbox.Ui.Requests().size(); ++i)
            did.append(WalkRequestText(Sandbox.Ui.Requests()[i]));
        // These windows are not modal, so the closer did not see them. They are closed here to
        // give the next item a clean start.
        for (QWidget* window : WalkShownWindows() - before) {
            did.append("showed " + window->objectName());
            window->close();
        }
        if (Main().Navigator()->GetProjectCount() != projects)
            did.append(QStringLiteral("closed the project"));
        if (!Main().isVisible())
            did.append(QStringLiteral("closed the main window"));
        RunMainWindowEvents();
        return did.join(QStringLiteral("; "));
    }
    // The visible items of the menu as its showing makes them.
    static QList<QAction*> VisibleItems(QMenu& menu) {
        // The signal is raised by hand so that whatever the menu sets up on opening is done
        // without showing it. Separators and submenu entries are left out, so a submenu's own
        // items are not collected.
        Q_EMIT menu.aboutToShow();
        QList<QAction*> items;
        for (QAction* item : menu.actions())
            if (item->isVisible() && !item->isSeparator() && !item->menu())
                items.append(item);
        return items;
    }

    TProgramSandbox Sandbox;
    QString Path;
    TUnitBase* Gateway = nullptr;
    TUnitBase* Remote = nullptr;
};

} // namespace

// Selects every node in turn and collects problems by path, so one run names all the failing nodes
// and does not stop at the first.
TEST_F(MainWindowWalk, EveryNodeBuildsItsFrameWithoutAnErrorBox) {
    ASSERT_TRUE(Remote->IsRadioUnit());
    QStringList withoutFrame;
    QStringList failing;
    for (QTreeWidgetItem* node : AllNavigatorNodes(*Main().Navigator()->TreeView)) {
        const QString path = WalkNodePath(node);
        // The error list grows over the whole walk; with the count from before the node, mid()
        // picks out only the errors this node added.
        const qsizetype errors = Errors().size();
        TWalkModalCloser closer;
        Main().Navigator()->TreeView->setCurrentItem(node);
        RunMainWindowEvents();
        const QWidget* frame = Main().ScrollBox_View->widget();
        if (!frame || !frame->isVisible())
            withoutFrame.append(path);
        if (Errors().size() > errors)
            failing.append(path + ": " + Errors().mid(errors).join(" | "));
        if (!closer.Closed.isEmpty())
            failing.append(path + ": opened " + closer.Closed.join(','));
    }
    EXPECT_EQ(failing, QStringList());
    EXPECT_EQ(withoutFrame, QStringList());
}

// First matches the menus against the table in both directions, then triggers each item in the
// table's order and compares what it did.
TEST_F(MainWindowWalk, EveryVisibleMenuItemIsEnabledAndDoesWhatItSays) {
    QStringList visible;
    for (QAction* menuItem : Main().MainMenu->actions())
        if (QMenu* menu = menuItem->menu(); menu && menuItem->isVisible())
            for (QAction* item : VisibleItems(*menu))
                visible.append(item->objectName());
    QStringList table;
    for (const TWalkMenuEffect& entry : WalkMenuEffects)
        table.append(QString::fromLatin1(entry.Item));
    // Both lists are sorted for the comparison, as the table is in the order of trying and not in
    // menu order. A new menu item without a row, or a row without its item, ends the test before
    // anything is triggered.
    QStringList sortedVisible = visible;
    sortedVisible.sort();
    table.sort();
    ASSERT_EQ(sortedVisible, table) << "every visible item has its row, every row its item";

    for (const TWalkMenuEffect& entry : WalkMenuEffects) {
        SCOPED_TRACE(entry.Item);
        auto* item = Main().findChild<QAction*>(QString::fromLatin1(entry.Item));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        const QString did = Trigger(*item);
        EXPECT_TRUE(did.startsWith(QString::fromLatin1(entry.Effect))) << did.toStdString();
    }
    EXPECT_EQ(Errors(), QStringList());
}

TEST_F(MainWindowWalk, EveryClassTheShippedViewDefinitionsNameIsRegisteredOrAKnownGap) {
    const TXMLApp* views = Main().Definitions()->ViewDefinitions();
    ASSERT_NE(views, nullptr);
    QStringList missing;
    QStringList gaps;
    for (const QString& name : WalkNamedClasses(*views)) {
        // A name may belong to either registry, so it counts as missing only when neither knows
        // it.
        if (FindRegisteredClass(name) || FindReferenceClass(name))
            continue;
        if (const int issue = WalkKnownGapIssue(name))
            gaps.append(QStringLiteral("%1 (issue %2)").arg(name).arg(issue));
        else
            missing.append(name);
    }
    EXPECT_EQ(missing, QStringList());
    // The reverse check, which keeps the table from holding entries that are no longer gaps.
    for (const TWalkKnownGap& gap : WalkKnownGaps) {
        const QString name = QString::fromLatin1(gap.ClassName);
        EXPECT_FALSE(FindRegisteredClass(name) || FindReferenceClass(name))
            << gap.ClassName << " is registered now: no known gap any more";
    }
    // Known gaps do not fail the test; they are put into the test report so that they stay
    // visible.
    RecordProperty("KnownGaps", gaps.join(QStringLiteral(", ")).toStdString());
}
