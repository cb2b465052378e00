// Steps a test takes in the main window as a user would.
#pragma once

#include "foundation/ViewInterface.h"
#include "objectmodel/BaseObject.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include <gtest/gtest.h>

class QLabel;
class QPushButton;
class TForm_Main;
class TFrame_ViewIOsBase;
class TFrame_ViewTableManager;
class TFrame_ViewUnitThermocouple;
class TFrame_ViewUserIOsConfig;
class TProgramSandbox;
class TScriptedUiServices;
class TUnitBase;
class TXMLProject;

// Counts the saves of one project file: the document's change records that leave it unmodified.
class TSaveCounter : public TObject, public IConfigObjView {
public:
    explicit TSaveCounter(TXMLProject& document);
    ~TSaveCounter() override;
    TViewNotifyRoutine GetNotifyRoutine() override;
    QString GetViewName() const override { return QStringLiteral("SaveCounter"); }
    int Saves = 0;

private:
    TXMLProject& FDocument;
};

// Runs the posted events and deferred deletions a user's step leaves behind, until the saves it started
// are on disk.
void RunMainWindowEvents();

// File/New: the first country of the location dialog, then the file (answered through the scripted
// user interface); whether the location dialog showed.
bool NewProjectWithFirstCountry(TForm_Main& main, TScriptedUiServices& ui, const QString& path);

// "Add a New Unit" on the first project's units page with the type of that name from the unit type
// selection; whether the selection showed.
bool AddUnitThroughTypeSelection(TForm_Main& main, const QString& typeName);

// Closes the project (Project/Close) and opens the first file of the File menu's recent list; whether there
// was one.
bool ReopenFromRecentList(TForm_Main& main);

// The first project's child node with that text; nil (and a test failure) when there is none.
QTreeWidgetItem* ProjectChildNode(const TForm_Main& main, const QString& text);

// Selects the first project's child node with that text as a click would; the table manager it shows, nil
// (and a test failure) when none shows.
TFrame_ViewTableManager* ShowTableOfNode(TForm_Main& main, const QString& text);

// The push button of that name below the widget; nil and a test failure when missing.
QPushButton* ButtonOf(QWidget& widget, const QString& name);

// The row's cell under the heading on the I/O table's shown line; empty and a test failure when no column
// has that heading.
QString IOTableCell(TFrame_ViewIOsBase& frame, int row, const QString& heading);

// The data rows' cells of the column of that kind (TGridViewUnitIOUserConfig::colName ...) of the user I/O
// names table.
QStringList UserIONameCells(TFrame_ViewUserIOsConfig& table, int kind);

// Chooses the thermocouple type by its text and types the error value into the shown frame, then waits
// until the pause after typing has written it.
void TypeThermocoupleSettings(TForm_Main& main, TFrame_ViewUnitThermocouple& frame, const QString& type,
                              const QString& errorValue);

// The unit's module configuration file as the unit writes it into an empty file of that format version.
QString UnitModuleFile(TUnitBase& unit, int formatVersion);

// The file's bytes once the projects' saves are on disk; empty when it cannot be read.
QByteArray FileBytesOf(const QString& path);

// Starts the program at 1024 x 700, shown, and makes a new project of the first country saved as the file;
// the main window, nil (and a test failure) when the program did not start.
TForm_Main* StartWithNewProject(TProgramSandbox& sandbox, const QString& path);

// Every node of the tree, each before its children, the top-level nodes and then their children by level.
QList<QTreeWidgetItem*> AllNavigatorNodes(QTreeWidget& tree);

// The texts of the node's children.
QStringList ChildTexts(QTreeWidgetItem* node);
// The child of the node with that text; nil when none.
QTreeWidgetItem* ChildNamed(QTreeWidgetItem* node, const QString& text);

// Selects the navigator node as a click would; the widgets of the view area that show afterwards.
QList<QWidget*> SelectNodeAndShownViews(TForm_Main& main, QTreeWidgetItem* node);

// Selects the node as a click would; the visible frame of that class it shows, nil (and a test failure)
// when none shows.
template <class T> T* ShowNodeFrame(TForm_Main& main, QTreeWidgetItem* node) {
    EXPECT_NE(node, nullptr);
    if (!node)
        return nullptr;
    for (QWidget* widget : SelectNodeAndShownViews(main, node))
        if (auto* frame = qobject_cast<T*>(widget))
            return frame;
    ADD_FAILURE() << "no such frame shows for " << node->text(0).toStdString();
    return nullptr;
}

// Whether the label shows its whole text: on one line within its width, or wrapped within its size.
bool LabelShowsWholeText(const QLabel& label);
