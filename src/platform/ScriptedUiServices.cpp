/*
 * Stands in for a user at the dialogs: a call appends a TRequest describing itself to FRequests,
 * takes an answer from the front of a queue and returns at once. Answers must be queued before the
 * call that uses them, and their order matters within one queue: message and text boxes share
 * FResults, open and save dialogs share FFiles. An empty queue is no error but yields the caller's
 * default or a cancel. Output parameters change only when the answer is an accepted one.
 */
#include "ScriptedUiServices.h"

namespace {

// Leaves value untouched on an empty queue, so callers preset it with their fallback answer and
// can ignore the returned bool.
template <class T> bool TakeFront(std::deque<T>& queue, T& value) {
    if (queue.empty())
        return false;
    value = queue.front();
    queue.pop_front();
    return true;
}

} // namespace

int TScriptedUiServices::MessageBox(TMsgDlgType type, const QString& text, unsigned buttons,
                                    int defaultResult) {
    TRequest request;
    request.Type = type;
    request.Text = text;
    request.Buttons = buttons;
    // Kind keeps its MessageBox default here, which is what Texts() selects on.
    FRequests.append(request);
    int result = defaultResult;
    TakeFront(FResults, result);
    return result;
}

bool TScriptedUiServices::InputQuery(const QString& caption, const QString& prompt, QString& value,
                                     bool password) {
    TRequest request;
    request.Kind = TRequestKind::InputQuery;
    request.Caption = caption;
    request.Text = prompt;
    request.Password = password;
    FRequests.append(request);
    TAnswer answer{false, QString()};
    TakeFront(FInputs, answer);
    if (answer.Ok)
        value = answer.Text;
    return answer.Ok;
}

bool TScriptedUiServices::OpenFileDialog(const TFileDialogRequest& request, QString& fileName) {
    return FileDialog(TRequestKind::OpenFile, request, fileName);
}

bool TScriptedUiServices::SaveFileDialog(const TFileDialogRequest& request, QString& fileName) {
    return FileDialog(TRequestKind::SaveFile, request, fileName);
}

int TScriptedUiServices::PasswordPrompt(const QString& caption, int minLength, int maxLength,
                                        bool newPassword, QString& password) {
    TRequest request;
    request.Kind = TRequestKind::Password;
    request.Caption = caption;
    request.Password = true;
    request.MinLength = minLength;
    request.MaxLength = maxLength;
    request.NewPassword = newPassword;
    FRequests.append(request);
    TAnswer answer{false, QString()};
    TakeFront(FPasswords, answer);
    if (!answer.Ok)
        return mrCancel;
    // Cut as the QueuePassword contract says: with maxLength 8, a queued text of 10 characters
    // comes back as its first 8.
    password = answer.Text.left(maxLength);
    return mrOk;
}

int TScriptedUiServices::TextBox(const QString& caption, const QString& text) {
    TRequest request;
    request.Kind = TRequestKind::TextBox;
    request.Caption = caption;
    request.Text = text;
    request.Buttons = mbOK | mbCancel;
    FRequests.append(request);
    int result = mrCancel;
    TakeFront(FResults, result);
    return result;
}

bool TScriptedUiServices::InputNumber(const QString& caption, const QString& label, std::int32_t& value,
                                      std::int32_t minimum, std::int32_t maximum) {
    TRequest request;
    request.Kind = TRequestKind::Number;
    request.Caption = caption;
    request.Text = label;
    // Records the number offered, before an accepted answer overwrites value below.
    request.Value = value;
    request.Minimum = minimum;
    request.Maximum = maximum;
    FRequests.append(request);
    std::pair<bool, std::int32_t> answer{false, 0};
    TakeFront(FNumbers, answer);
    if (answer.first)
        value = answer.second;
    return answer.first;
}

bool TScriptedUiServices::FileDialog(TRequestKind kind, const TFileDialogRequest& fileRequest,
                                     QString& fileName) {
    TRequest request;
    request.Kind = kind;
    request.Caption = fileRequest.Title;
    request.FileRequest = fileRequest;
    FRequests.append(request);
    TAnswer answer{false, QString()};
    TakeFront(FFiles, answer);
    if (answer.Ok)
        fileName = answer.Text;
    return answer.Ok;
}

QStringList TScriptedUiServices::Texts(TMsgDlgType type) const {
    QStringList texts;
    for (const TRequest& r : FRequests)
        if (r.Kind == TRequestKind::MessageBox && r.Type == type)
            texts.append(r.Text);
    return texts;
}

// Drops unused answers along with the record, so nothing left over from one script answers a later
// dialog.
void TScriptedUiServices::Clear() {
    FResults.clear();
    FInputs.clear();
    FFiles.clear();
    FPasswords.clear();
    FNumbers.clear();
    FRequests.clear();
}
