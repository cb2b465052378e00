// A scripted TUiServices for tests and headless modes.
#pragma once

#include "UiServices.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <utility>

// A TUiServices for tests and headless modes: answers from queues filled beforehand (the default result,
// or cancel, when a queue is empty) and records every request with its texts.
class TScriptedUiServices : public TUiServices {
public:
    enum class TRequestKind { MessageBox, InputQuery, OpenFile, SaveFile, Password, TextBox, Number };
    struct TRequest {
        TRequestKind Kind = TRequestKind::MessageBox;
        TMsgDlgType Type = TMsgDlgType::Information;
        QString Text;    // message text or prompt
        QString Caption; // prompt or dialog caption
        unsigned Buttons = 0;
        bool Password = false;
        TFileDialogRequest FileRequest;
        // Password prompts: the limits and whether a new password was asked for.
        int MinLength = 0;
        int MaxLength = 0;
        bool NewPassword = false;
        // Number prompts: the value offered and the limits.
        std::int32_t Value = 0;
        std::int32_t Minimum = 0;
        std::int32_t Maximum = 0;
    };

    int MessageBox(TMsgDlgType type, const QString& text, unsigned buttons, int defaultResult) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value, bool password) override;
    bool OpenFileDialog(const TFileDialogRequest& request, QString& fileName) override;
    bool SaveFileDialog(const TFileDialogRequest& request, QString& fileName) override;
    int PasswordPrompt(const QString& caption, int minLength, int maxLength, bool newPassword,
                       QString& password) override;
    // Answers the next queued result, cancel when none is queued.
    int TextBox(const QString& caption, const QString& text) override;
    // Answers the next queued number, cancel when none is queued.
    bool InputNumber(const QString& caption, const QString& label, std::int32_t& value, std::int32_t minimum,
                     std::int32_t maximum) override;

    // The next message box or text box returns this modal result.
    void QueueResult(int modalResult) { FResults.push_back(modalResult); }
    // The next prompt returns ok and, when ok, this text.
    void QueueInput(bool ok, const QString& value = QString()) { FInputs.push_back({ok, value}); }
    // The next password prompt answers mrOk with this text cut to its maximum length, or mrCancel.
    void QueuePassword(bool ok, const QString& password = QString()) { FPasswords.push_back({ok, password}); }
    // The next file dialog returns ok and, when ok, this path.
    void QueueFileName(bool ok, const QString& fileName = QString()) { FFiles.push_back({ok, fileName}); }
    // The next number prompt returns ok and, when ok, this value.
    void QueueNumber(bool ok, std::int32_t value = 0) { FNumbers.push_back({ok, value}); }

    const QList<TRequest>& Requests() const { return FRequests; }
    // The texts of the message boxes of one type, in order.
    QStringList Texts(TMsgDlgType type) const;
    void Clear();

private:
    struct TAnswer {
        bool Ok;
        QString Text;
    };
    std::deque<int> FResults;
    std::deque<TAnswer> FInputs;
    std::deque<TAnswer> FFiles;
    std::deque<TAnswer> FPasswords;
    std::deque<std::pair<bool, std::int32_t>> FNumbers;
    QList<TRequest> FRequests;

    bool FileDialog(TRequestKind kind, const TFileDialogRequest& request, QString& fileName);
};
