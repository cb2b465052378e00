// The project file entry points of the main window: new, open and save-as, with the definitions'
// persistent queries and texts.
#pragma once

#include "platform/UiServices.h"

#include <QString>

#include <memory>

class QWidget;
class TProject;
class TXMLApp;

// The text of the string constant with that name in the object definitions' first constant list; empty
// when there is none or it is no string constant.
QString GetDefinitionConstText(const QString& name);

// Asks for the country (location dialog) and the file (save dialog, then a replace question for an existing
// file) and creates the project file there. Nil when anything was cancelled. Without a file name the
// dialog offers the next "Project" name.
std::unique_ptr<TProject> CreateNewProject(TXMLApp* objectDefinitions, TXMLApp* viewDefinitions,
                                           const TFileDialogRequest& saveDialog, QWidget* mainForm,
                                           const QString& fileName);

// Loads the project file (asking for its password when encrypted) and upgrades it. Nil for a cancelled
// prompt or a declined upgrade, which leave the file alone; any other failure with a message is raised.
std::unique_ptr<TProject> OpenProject(TXMLApp* objectDefinitions, TXMLApp* viewDefinitions,
                                      const QString& fileName, QWidget* mainForm);

// The project's file under a name chosen with the dialog; true when it was saved under a new name.
bool SaveProjectAs(QWidget* mainForm, const TFileDialogRequest& saveDialog, TProject* project);

// Creates the queries of the "Persistent" query list at the project's definition path; the project keeps
// them, and those that watch their source are views of the project.
void AttachPersistentQueries(TProject* project, TXMLApp* viewDefinitions);
