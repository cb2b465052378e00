// The injectable message boxes, prompts and file dialogs.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Modal results, with the values the program has always used.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };

// Button set of a message box; a combination of these flags.
enum TMsgDlgButton : unsigned {
    mbOK = 1u << 0,
    mbCancel = 1u << 1,
    mbAbort = 1u << 2,
    mbRetry = 1u << 3,
    mbIgnore = 1u << 4,
    mbYes = 1u << 5,
    mbNo = 1u << 6,
};

// What a file dialog is asked for. The filter is in the program's "Caption|*.ext|..." form.
struct TFileDialogRequest {
    QString Title;
    QString Filter;
    // The filter entry chosen at the start, from 1.
    int FilterIndex = 1;
    QString InitialDir;
    QString FileName;
    QString DefaultExt;
    bool MustExist = true;
    bool ConfirmOverwrite = true;
};

// The one seam through which code below the view layer shows message boxes, asks questions and opens
// prompts and file dialogs. The GUI installs a Qt implementation; tests and headless modes install a
// scripted one.
class TUiServices {
public:
    virtual ~TUiServices() = default;

    // Shows a message box and returns the modal result of the button pressed.
    virtual int MessageBox(TMsgDlgType type, const QString& text, unsigned buttons, int defaultResult) = 0;
    // Asks for a text; false when cancelled. With password set the text is not echoed.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value, bool password) = 0;
    // File dialogs; false when cancelled, else fileName holds the chosen path.
    virtual bool OpenFileDialog(const TFileDialogRequest& request, QString& fileName) = 0;
    virtual bool SaveFileDialog(const TFileDialogRequest& request, QString& fileName) = 0;
    // Asks for a password under the caption: mrOk with the password (at most maxLength characters) or
    // mrCancel. A new password is entered twice and must have at least minLength characters, which the
    // prompt shows; for an existing password the minimum is not shown. Without a password dialog of its
    // own an implementation asks through InputQuery.
    virtual int PasswordPrompt(const QString& caption, int minLength, int maxLength, bool newPassword,
                               QString& password);
    // Shows a long text under the caption with OK and Cancel; the modal result. Without a text box of its
    // own an implementation shows an information box with OK and Cancel.
    virtual int TextBox(const QString& caption, const QString& text);
    // Asks for a whole number from minimum to maximum under the caption and the label, starting at value;
    // true on OK with the answer in value (the caller checks the range). Without a number prompt of its
    // own an implementation answers cancel.
    virtual bool InputNumber(const QString& caption, const QString& label, std::int32_t& value,
                             std::int32_t minimum, std::int32_t maximum);

    void ShowError(const QString& text) { MessageBox(TMsgDlgType::Error, text, mbOK, mrOk); }
    void ShowWarning(const QString& text) { MessageBox(TMsgDlgType::Warning, text, mbOK, mrOk); }
    void ShowInformation(const QString& text) { MessageBox(TMsgDlgType::Information, text, mbOK, mrOk); }
    bool AskOkCancel(const QString& text) {
        return MessageBox(TMsgDlgType::Confirmation, text, mbOK | mbCancel, mrOk) == mrOk;
    }
    bool AskYesNo(const QString& text) {
        return MessageBox(TMsgDlgType::Confirmation, text, mbYes | mbNo, mrYes) == mrYes;
    }
    bool AskYesCancel(const QString& text) {
        return MessageBox(TMsgDlgType::Confirmation, text, mbYes | mbCancel, mrYes) == mrYes;
    }

    // The installed implementation. Until one is installed, a headless one answers every question with
    // its default result and writes every text to stderr.
    static TUiServices& Instance();
    // Installs an implementation owned by the caller; nullptr restores the headless one.
    static void Install(TUiServices* services);
};

// Installs an implementation for as long as it lives, then restores the one installed before.
class TUiServicesScope {
public:
    explicit TUiServicesScope(TUiServices& services);
    ~TUiServicesScope();
    TUiServicesScope(const TUiServicesScope&) = delete;
    TUiServicesScope& operator=(const TUiServicesScope&) = delete;

private:
    TUiServices* FPrevious;
};
