// The generic edit dialog: TForm_ViewGenericEdit.
#pragma once

#include "FormViewGeneric.h"

class QFrame;
class QPushButton;

// The generic dialog that applies the values of its field frames only when "Apply" is pressed: into the
// edited object (build mode 0) or as a new item of its list (build mode 2), then closes with the OK result
// (1). "Apply" is enabled exactly while every shown field frame is valid. "Cancel" closes with the Cancel
// result (2) and writes nothing. An error while applying is shown and the dialog stays open.
//
// Made like every form view from its definition, for a new item of a list with no objects and the list as
// container, to edit with the objects (one: build mode 0) and the list:
//   TForm_View::BuildOfClassForObjectsAndDefinition(classRef, owner, objects, list, definition)
// (or BuildForObjectsAndDefinition<TForm_ViewGenericEdit>), then ShowModal: 1 applied, 2 cancelled.
class TForm_ViewGenericEdit : public TForm_ViewGeneric {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewGenericEdit)
public:
    TForm_ViewGenericEdit();

    // ---- overrides ----
    void BuildFromDefinition() override;
    void ReLayout() override;
    // Also enables "Apply" exactly when every shown field frame is valid.
    bool AllFieldsValid() override;

    // ---- event handlers ----
    // Applies the values and closes with the OK result; with nothing to apply to it does nothing.
    void BitBtn_OKClick();
    // AutoScroll, margin 8, the focus on the first editor, the definition's OnCreatePost, the check.
    void FormShow();
    // Places the buttons below the last control and sizes the client area to the widest control.
    void PlaceButtons(const QWidget* lastControl, const QWidget* widestControl);

    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Cancel;
    QFrame* Panel_ForceScrollBars;

protected:
    void showEvent(QShowEvent* event) override;
    // A field frame that grows (a longer message) moves the controls below it and the buttons, and the
    // dialog grows with it, never narrower than the user made it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowControls();

    bool FFollowQueued = false;
};
