// The form: a top-level window with an owner and modal results.
#pragma once

#include "foundation/DFM_Object.h"
#include "foundation/ViewInterface.h"
#include "platform/ClassRef.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QPushButton>

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// A top-level window that can also run modally and ends with a modal result (1 OK,
// 2 Cancel, 3 Abort ...). Its owner is kept apart from its Qt parent: an owner that is a widget becomes the
// parent window (and frees the form), any other owner is only recorded. Closing a modal form gives 2.
// A form shown without an object name takes its class name without the leading "T" ("Form_Main").
// A form is a dialog to the window manager (transient for its parent window) unless it is made the
// application's window with MakeApplicationWindow. In a dialog Return clicks the default button and
// Escape the cancel button, also while an edit control has the focus.
class TForm : public QDialog, public TObject, public IOwnerComponent {
    Q_OBJECT
public:
    explicit TForm(QObject* owner);
    ~TForm() override;

    static const TClassRef& ClassRef() { return TFormClass::ClassRef(); }
    const TClassRef& ClassType() const override { return ClassRef(); }

    QObject* Owner() const { return FOwner; }
    QObject* GetOwnerComponent() const override { return FOwner; }

    // Shows the form modally and returns its modal result.
    int ShowModal();
    int ModalResult() const { return result(); }
    // Ends a modal run with the result (0 does nothing).
    void SetModalResult(int modalResult);
    // Escape clicks the cancel button; without one it does nothing.
    void SetCancelButton(QPushButton* button) { FCancelButton = button; }
    // A button whose click ends the modal run with the result.
    void SetButtonModalResult(QPushButton* button, int modalResult);

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    // Makes the client area this size.
    void SetClientSize(int width, int height) { resize(width, height); }
    void SetClientHeight(int height) { resize(width(), height); }
    void SetClientWidth(int width) { resize(width, height()); }

    void reject() override;

    // Makes the form a normal top-level window of the application (minimise, maximise, task bar), not a
    // dialog: no parent window, and Return and Escape are left to its controls.
    void MakeApplicationWindow();
    bool IsApplicationWindow() const { return FApplicationWindow; }

    // Every live form, front-most first: the form most recently activated leads, new forms join at the end.
    static QList<TForm*> ScreenForms();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // For forms whose construction steps run after the C++ constructor: the owner as the constructor
    // takes it.
    void SetOwner(QObject* owner);

private:
    // Return and Escape pressed in a control of this dialog, seen before the control handles them.
    bool DialogKey(QObject* watched, const QKeyEvent* event);
    QPushButton* DefaultButton() const;
    void ShowOverApplicationWindow();

    QPointer<QObject> FOwner;
    QPointer<QPushButton> FCancelButton;
    TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
    bool FApplicationWindow = false;
};
