// Acting on modal windows from a test while they run their real modal loop.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// One shown window seen by a test: its controls found by objectName (a missing control, or one of
// another class, fails the test), values set and buttons clicked as a user would.
class TModalWindow {
public:
    explicit TModalWindow(QWidget& window) : FWindow(window) {}

    QWidget& Widget() const { return FWindow; }
    QString Caption() const { return FWindow.windowTitle(); }

    // The control of that name and class below the window; nil (and a test failure) when missing.
    template <class T = QWidget> T* Find(const QString& name) const {
        T* found = FWindow.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << "no control '" << name.toStdString() << "' in '"
                                  << FWindow.objectName().toStdString() << "'";
        return found;
    }
    // Clicks the button (an abstract button of that name).
    void Click(const QString& button) const;
    // Chooses the entry of the combo box; -1 chooses its last entry.
    void Choose(const QString& comboBox, int index) const;
    // Replaces the text of the line edit and ends the edit as leaving the control would.
    void Enter(const QString& lineEdit, const QString& text) const;
    // Sets the check box or radio button.
    void Check(const QString& button, bool checked) const;

private:
    QWidget& FWindow;
};

// Acts once on the next modal window whose objectName is name, as soon as it shows, from inside its
// modal loop (checked every few milliseconds while any event loop runs). Keep the object alive until the
// window is done; its destructor stops watching. When the action records a test failure and the window
// still shows, the window is rejected, so that a failing test never hangs in a dialog.
//
//   TNextModal dialog("Form_ViewGenericEdit", [](TModalWindow& w) { w.Click("BitBtn_OK"); });
//   table->BitBtn_Add->click();
//   EXPECT_EQ(dialog.Caption(), "Radio Network (New)");
//
// An action that waits must not start inside the window's own wait (a read that processes events): the
// window's work would stay beneath the action until it returns. Give such an action the condition under
// which the window is between two pieces of work; it then starts only when that holds.
class TNextModal {
public:
    using TAction = std::function<void(TModalWindow&)>;
    using TReady = std::function<bool(QWidget&)>;
    static constexpr int DefaultTimeoutMs = 20000;

    TNextModal(const QString& name, TAction action, int timeoutMs = DefaultTimeoutMs, TReady ready = {});
    ~TNextModal();
    TNextModal(const TNextModal&) = delete;
    TNextModal& operator=(const TNextModal&) = delete;

    // Whether the window showed and the action ran.
    bool Acted() const { return FActed; }
    // The window's caption when the action began.
    const QString& Caption() const { return FCaption; }

private:
    void Poll();

    QString FName;
    TAction FAction;
    TReady FReady;
    QTimer FTimer;
    int FTimeoutMs;
    QElapsedTimer FClock;
    bool FActed = false;
    QString FCaption;
};

// Rejects a modal window that still shows when the time-out has passed since it showed, with a test
// failure naming it, so that a window the test does not answer never hangs the test. Keep the object
// alive for as long as such a window may show.
class TModalWatchdog {
public:
    explicit TModalWatchdog(int timeoutMs = TNextModal::DefaultTimeoutMs);
    ~TModalWatchdog();
    TModalWatchdog(const TModalWatchdog&) = delete;
    TModalWatchdog& operator=(const TModalWatchdog&) = delete;

private:
    void Poll();

    QTimer FTimer;
    int FTimeoutMs;
    QPointer<QWidget> FWatched;
    QElapsedTimer FShown;
};

// The modal window that has this objectName and shows, else nil.
QWidget* ShownModalWindow(const QString& name);
