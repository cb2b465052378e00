// A scripted TUiServices for tests and headless modes.
#pragma once

#include "UiServices.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>

// A TUiServices for tests and headless modes: answers from queues filled beforehand (the default result,
// or cancel, when a queue is empty) and records every request with its texts.
class TScriptedUiServices : public TUiServices {
public:
    enum class TRequestKind { MessageBox, InputQuery, OpenFile, SaveFile };
    struct TRequest {
        TRequestKind Kind = TRequestKind::MessageBox;
        TMsgDlgType Type = TMsgDlgType::Information;
        QString Text;    // message text or prompt
        QString Caption; // prompt or dialog caption
        unsigned Buttons = 0;
        bool Password = false;
        TFileDialogRequest FileRequest;
    };

    int MessageBox(TMsgDlgType type, const QString& text, unsigned buttons, int defaultResult) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value, bool password) override;
    bool OpenFileDialog(const TFileDialogRequest& request, QString& fileName) override;
    bool SaveFileDialog(const TFileDialogRequest& request, QString& fileName) override;

    // The next message box returns this modal result.
    void QueueResult(int modalResult) { FResults.push_back(modalResult); }
    // The next prompt returns ok and, when ok, this text.
    void QueueInput(bool ok, const QString& value = QString()) { FInputs.push_back({ok, value}); }
    // The next file dialog returns ok and, when ok, this path.
    void QueueFileName(bool ok, const QString& fileName = QString()) { FFiles.push_back({ok, fileName}); }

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
    QList<TRequest> FRequests;

    bool FileDialog(TRequestKind kind, const TFileDialogRequest& request, QString& fileName);
};
