/*
 * Stands in for the user interface while a test runs. Construction installs the object and
 * destruction installs null, not the earlier services, so two lifetimes must not nest. Input and
 * file dialogs report false and leave their output arguments untouched.
 */
#pragma once

#include "platform/UiServices.h"

#include <QList>
#include <QString>

// Records every message box and answers with a chosen result; installed for its lifetime.
class TRecordingUiServices final : public TUiServices {
public:
    struct TBox {
        TMsgDlgType Type;
        QString Text;
        unsigned Buttons;
    };

    TRecordingUiServices() { TUiServices::Install(this); }
    ~TRecordingUiServices() override { TUiServices::Install(nullptr); }
    TRecordingUiServices(const TRecordingUiServices&) = delete;
    TRecordingUiServices& operator=(const TRecordingUiServices&) = delete;

    int MessageBox(TMsgDlgType type, const QString& text, unsigned buttons, int defaultResult) override {
        Boxes.append({type, text, buttons});
        return Answer ? Answer : defaultResult;
    }
    bool InputQuery(const QString&, const QString&, QString&, bool) override { return false; }
    bool OpenFileDialog(const TFileDialogRequest&, QString&) override { return false; }
    bool SaveFileDialog(const TFileDialogRequest&, QString&) override { return false; }

    QList<TBox> Boxes;
    // Zero means no answer was chosen, so the caller's default result comes back.
    int Answer = 0;
};
