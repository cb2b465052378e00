// Steps a test takes in the main window as a user would.
#pragma once

#include <QString>

class QPushButton;
class QTreeWidgetItem;
class QWidget;
class TForm_Main;
class TFrame_ViewTableManager;
class TScriptedUiServices;
class TUnitBase;

// Runs the posted events and deferred deletions a user's step leaves behind.
void RunMainWindowEvents();

// File/New: the first country of the location dialog, then the file (answered through the scripted
// user interface); whether the location dialog showed.
bool NewProjectWithFirstCountry(TForm_Main& main, TScriptedUiServices& ui, const QString& path);

// The first project's child node with that text; nil (and a test failure) when there is none.
QTreeWidgetItem* ProjectChildNode(const TForm_Main& main, const QString& text);

// Selects the first project's child node with that text as a click would; the table manager it shows, nil
// (and a test failure) when none shows.
TFrame_ViewTableManager* ShowTableOfNode(TForm_Main& main, const QString& text);

// The push button of that name below the widget; nil and a test failure when missing.
QPushButton* ButtonOf(QWidget& widget, const QString& name);

// The unit's module configuration file as the unit writes it into an empty file of that format version.
QString UnitModuleFile(TUnitBase& unit, int formatVersion);
