/*
 * Holds one program-wide resource record and runs the label popup on it: opening the menu stores
 * the label as the source, and the copy reads that label's text later.
 */
#include "ProgramResources.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>

TProgramResources& ProgramResources() {
    static TProgramResources resources;
    return resources;
}

void ClearProgramResources() {
    // Assigning a fresh record empties the fields together, the popup source included.
    ProgramResources() = TProgramResources();
}

void PopupSharedLabelMenu(QLabel* label, const QPoint& globalPoint) {
    TProgramResources& resources = ProgramResources();
    if (!resources.PopupMenu_ControlPopup)
        return;
    resources.PopupSource = label;
    resources.PopupMenu_ControlPopup->popup(globalPoint);
}

void CopySharedPopupSource() {
    const QLabel* label = ProgramResources().PopupSource;
    if (!label)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(label->text());
}
