// TUiServices on Qt's dialogs.
#pragma once

#include "platform/UiServices.h"

#include <QString>

class QWidget;

// TUiServices on Qt's dialogs: QMessageBox, QInputDialog and QFileDialog, parented to the active window.
class TQtUiServices : public TUiServices {
public:
    int MessageBox(TMsgDlgType type, const QString& text, unsigned buttons, int defaultResult) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value, bool password) override;
    bool OpenFileDialog(const TFileDialogRequest& request, QString& fileName) override;
    bool SaveFileDialog(const TFileDialogRequest& request, QString& fileName) override;
};

// Before a dialog shows: a title bar with its close button and without minimise and maximise buttons.
void OfferNoMinMaxButtons(QWidget& dialog);

// The program's filter "Caption|*.a;*.b|Caption 2|*.c" in Qt's form "Caption (*.a *.b);;Caption 2 (*.c)".
QString ToQtFileFilter(const QString& filter);
