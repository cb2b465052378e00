/*
 * Drives the main window as a user would, by triggering actions, clicking buttons and selecting
 * navigator nodes, then running the event loop before any result is read. Steps that open a dialog
 * first arm a TNextModal, which answers the dialog from a timer while events run. Frames are found
 * by class and visibility below ScrollBox_View, so the main window must be shown for those steps
 * to find anything. Several lookups record a test failure and still return null, false or empty,
 * so callers must check the result before going on.
 */
#include "MainWindowSteps.h"

#include "ModalWindow.h"
#include "ProgramSandbox.h"
#include "foundation/ViewRegisterObject.h"
#include "foundation/gui/SpinEdit.h"
#include "platform/ScriptedUiServices.h"
#include "project/UnitObject.h"
#include "project/XMLProject.h"

#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewIOsBase.h"
#include "shell/gui/FrameViewUnitThermocouple.h"
#include "shell/gui/FrameViewUnits.h"
#include "shell/gui/FrameViewUserIOsConfig.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameViewTableManager.h"
#include "views/GridsOverride.h"
#include "views/ListViewItemObject.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

TSaveCounter::TSaveCounter(TXMLProject& document) : FDocument(document) {
    FDocument.ViewRegister().ViewRegister(this);
}

// The counter keeps a reference to the document and uses it here, so the document must outlive the
// counter.
TSaveCounter::~TSaveCounter() {
    FDocument.ViewRegister().ViewUnRegister(this);
}

// The routine captures this, so it is valid only while the counter lives. A value change that
// arrives while the document still counts as modified is an edit and adds nothing.
TViewNotifyRoutine TSaveCounter::GetNotifyRoutine() {
    return [this](TObject*, const TViewNotification& record) {
        if (record.Kind == vnValueChanged && !FDocument.Modified())
            ++Saves;
    };
}

void RunMainWindowEvents() {
    // Handling one event can post further ones, so the queue is worked through several times. Each
    // pass ends when nothing is pending or after about 50 ms.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::sendPostedEvents();
    // A plain processEvents call can leave deleteLater objects alive, so their deletion is
    // requested explicitly. Otherwise a later findChildren could still return a replaced widget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Comes last so that saves started by the events above are waited for too.
    WaitForProjectSaves();
}

bool NewProjectWithFirstCountry(TForm_Main& main, TScriptedUiServices& ui, const QString& path) {
    // Must exist before the action is triggered, since the dialog may hold that call in its own
    // event loop until it is answered.
    const TNextModal location(QStringLiteral("Form_ViewProjectLocationSelection"), [](TModalWindow& window) {
        window.Choose(QStringLiteral("ComboBox_CountryLocation"), 0);
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    // Queued ahead of the trigger so that the answer is ready when the file name is asked for.
    ui.QueueFileName(true, path);
    main.M_New->trigger();
    RunMainWindowEvents();
    return location.Acted();
}

bool AddUnitThroughTypeSelection(TForm_Main& main, const QString& typeName) {
    auto* page = ShowNodeFrame<TFrame_ViewUnits>(main, ProjectChildNode(main, QStringLiteral("Units")));
    if (!page)
        return false;
    // An ASSERT in here leaves only the lambda. TNextModal then rejects the dialog, and the
    // function still returns true because the selection did show.
    const TNextModal dialog(QStringLiteral("Form_UnitTypeSelection"), [&typeName](TModalWindow& window) {
        auto* combo = window.Find<QComboBox>(QStringLiteral("ComboBox_UnitType"));
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(typeName);
        ASSERT_GE(index, 0) << typeName.toStdString();
        window.Choose(QStringLiteral("ComboBox_UnitType"), index);
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    page->BitBtn_AddUnit->click();
    RunMainWindowEvents();
    return dialog.Acted();
}

bool ReopenFromRecentList(TForm_Main& main) {
    main.M_ProjectClose->trigger();
    RunMainWindowEvents();
    // The menu is never popped up here, so its click handler is called by hand before the actions
    // are read.
    main.M_FileClick();
    // The isValid check matters because an action without data also converts to 0 and would pass
    // for the first recent file.
    for (QAction* action : main.M_File->actions())
        if (action->data().isValid() && action->data().toInt() == 0 &&
            action != main.MenuItem_BeforeRecentFiles) {
            // Returning straight after this step means no action is touched again once the
            // reopening may have changed the menu.
            action->trigger();
            RunMainWindowEvents();
            return true;
        }
    ADD_FAILURE() << "no recent file in the File menu";
    return false;
}

QTreeWidgetItem* ProjectChildNode(const TForm_Main& main, const QString& text) {
    // Null for an empty tree; the loop condition then skips the search and the failure below is
    // recorded.
    QTreeWidgetItem* root = main.Navigator()->TreeView->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == text)
            return root->child(i);
    ADD_FAILURE() << "no node '" << text.toStdString() << "'";
    return nullptr;
}

TFrame_ViewTableManager* ShowTableOfNode(TForm_Main& main, const QString& text) {
    QTreeWidgetItem* node = ProjectChildNode(main, text);
    if (!node)
        return nullptr;
    main.Navigator()->TreeView->setCurrentItem(node);
    RunMainWindowEvents();
    // Tables of other nodes may still exist as hidden children, so visibility decides which one
    // belongs to the selected node.
    for (auto* table : main.ScrollBox_View->findChildren<TFrame_ViewTableManager*>())
        if (table->isVisible())
            return table;
    ADD_FAILURE() << "no table manager shows in ScrollBox_View";
    return nullptr;
}

QPushButton* ButtonOf(QWidget& widget, const QString& name) {
    auto* button = widget.findChild<QPushButton*>(name);
    EXPECT_NE(button, nullptr) << name.toStdString();
    return button;
}

// Row 0 is the heading row: its item turns the shown line and each column into a field and that
// field into a title. The matching column is then read from the data row on the same line, since
// another line can hold other fields in that column.
QString IOTableCell(TFrame_ViewIOsBase& frame, int row, const QString& heading) {
    TFrame_DrawGrid& grid = *frame.FrameTable();
    const int line = grid.FieldSetIndex();
    TListViewItem* headingRow = grid.GetRowItem(0);
    for (int column = 0; column < grid.DrawGrid()->ColCount(); ++column)
        if (headingRow->GetColumnTitle(headingRow->GetFieldID(line, column), column) == heading)
            return grid.GetRowItem(row)->GetLineCellText(row, line, column);
    ADD_FAILURE() << "no column " << heading.toStdString();
    return {};
}

QStringList UserIONameCells(TFrame_ViewUserIOsConfig& table, int kind) {
    QStringList texts;
    TGridViewUnitIOUserConfig* item = table.RowItem();
    int column = 0;
    while (item && column < item->GetColumnCount() && item->GetFieldID(0, column) != kind)
        ++column;
    // Row 0 holds the headings, so a row count of 4 gives the cells of rows 1 to 3. Without a row
    // item the list stays empty.
    for (int row = 1; item && row < item->GetRowCount(); ++row)
        texts.append(item->GetLineCellText(row, 0, column));
    return texts;
}

void TypeThermocoupleSettings(TForm_Main& main, TFrame_ViewUnitThermocouple& frame, const QString& type,
                              const QString& errorValue) {
    frame.ComboBox_Type->setCurrentIndex(frame.ComboBox_Type->findText(type));
    main.activateWindow();
    frame.SpinEdit_ErrorValue->setFocus();
    // With the old value selected, the first key replaces it; otherwise the typed digits would be
    // mixed into the old number.
    frame.SpinEdit_ErrorValue->selectAll();
    QTest::keyClicks(frame.SpinEdit_ErrorValue, errorValue);
    // Written once the typing pauses.
    EXPECT_TRUE(QTest::qWaitFor([&frame] { return !frame.Timer_ErrorValueSet->isActive(); }, 10000));
    RunMainWindowEvents();
}

// The unit merges into an empty byte array, so the text holds just what the unit itself wrote. The
// format is initialised first and then marked valid with the wanted version, as the reverse order
// could overwrite both settings.
QString UnitModuleFile(TUnitBase& unit, int formatVersion) {
    TXMLConfigFormat format;
    InitXMLConfigFormat(format);
    format.Valid = true;
    format.Version = formatVersion;
    QByteArray text;
    EXPECT_TRUE(unit.MergeIntoDownloadedConfiguration(nullptr, text, format));
    return QString::fromUtf8(text);
}

QByteArray FileBytesOf(const QString& path) {
    // Without this wait the read could return the contents from before a pending save.
    WaitForProjectSaves();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TForm_Main* StartWithNewProject(TProgramSandbox& sandbox, const QString& path) {
    EXPECT_TRUE(sandbox.Ready());
    // The expectation above only records the failure, so readiness is tested again to avoid
    // starting a sandbox that is not ready.
    TForm_Main* main = sandbox.Ready() ? sandbox.Start() : nullptr;
    if (!main)
        return nullptr;
    main->resize(1024, 700);
    main->show();
    RunMainWindowEvents();
    // A failure here is recorded but the window is still returned, so a caller that needs the
    // project should check for failures.
    EXPECT_TRUE(NewProjectWithFirstCountry(*main, sandbox.Ui, path));
    return main;
}

QList<QTreeWidgetItem*> AllNavigatorNodes(QTreeWidget& tree) {
    QList<QTreeWidgetItem*> nodes;
    QList<QTreeWidgetItem*> open;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        open.append(tree.topLevelItem(i));
    // Nodes are taken from the front and their children added at the back, which gives the order
    // by level: A with children a1 and a2, followed by B, yields A, B, a1, a2.
    while (!open.isEmpty()) {
        QTreeWidgetItem* node = open.takeFirst();
        nodes.append(node);
        for (int i = 0; i < node->childCount(); ++i)
            open.append(node->child(i));
    }
    return nodes;
}

QStringList ChildTexts(QTreeWidgetItem* node) {
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts.append(node->child(i)->text(0));
    return texts;
}

// Unlike ProjectChildNode this records no failure, so it also suits tests that expect a node to be
// absent. A null node gives null, which lets calls be chained.
QTreeWidgetItem* ChildNamed(QTreeWidgetItem* node, const QString& text) {
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return node->child(i);
    return nullptr;
}

// The search is recursive, so the list holds nested controls as well as the frames; ShowNodeFrame
// picks its frame from it by class.
QList<QWidget*> SelectNodeAndShownViews(TForm_Main& main, QTreeWidgetItem* node) {
    main.Navigator()->TreeView->setCurrentItem(node);
    RunMainWindowEvents();
    QList<QWidget*> shown;
    for (QWidget* widget : main.ScrollBox_View->findChildren<QWidget*>())
        if (widget->isVisible())
            shown.append(widget);
    return shown;
}

bool LabelShowsWholeText(const QLabel& label) {
    const QRect room = label.contentsRect();
    const int flags = int(label.alignment()) | (label.wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect needed = label.fontMetrics().boundingRect(QRect(room.topLeft(), QSize(room.width(), 100000)),
                                                          flags, label.text());
    return needed.width() <= room.width() && needed.height() <= room.height();
}
