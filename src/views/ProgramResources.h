// What the main window publishes program-wide at start: image lists, the shared label popup and the
// file dialogs.
#pragma once

#include "platform/UiServices.h"

#include <QIcon>
#include <QList>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;

// The program-wide resources; empty until the main window publishes them, cleared when it goes.
struct TProgramResources {
    QList<QIcon> ImageList_IOType;
    // Traffic level images, 32 x 32, by level.
    QList<QIcon> ImageList_RadioMessages;
    // The shared label popup with its "Copy" item.
    QPointer<QMenu> PopupMenu_ControlPopup;
    QPointer<QAction> MenuItem_Copy;
    // The label the popup was last opened on; the copy takes its text.
    QPointer<QLabel> PopupSource;
    // Project files and module configuration files.
    TFileDialogRequest OpenDialog_Project;
    TFileDialogRequest SaveDialog_Project;
    TFileDialogRequest OpenDialog_Cfg;
    TFileDialogRequest SaveDialog_Cfg;
};

TProgramResources& ProgramResources();
// Back to the empty state.
void ClearProgramResources();

// Opens the shared label popup at the global point with the label as the source of its copy; nothing
// while no popup is published.
void PopupSharedLabelMenu(QLabel* label, const QPoint& globalPoint);
// Copies the source label's text to the clipboard (cleared first); any other source is ignored.
void CopySharedPopupSource();
