#include "QtUiServices.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct TButtonMap {
    TMsgDlgButton Button;
    QMessageBox::StandardButton Qt;
    int Result;
};

constexpr TButtonMap kButtons[] = {
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
};

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    case TMsgDlgType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

QString TitleOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::Warning:
        return QStringLiteral("Warning");
    case TMsgDlgType::Error:
        return QStringLiteral("Error");
    case TMsgDlgType::Information:
        return QStringLiteral("Information");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("Confirm");
    case TMsgDlgType::Custom:
        break;
    }
    return QApplication::applicationDisplayName();
}

QFileDialog::Options OptionsOf(const TFileDialogRequest& request) {
    QFileDialog::Options options;
    if (!request.ConfirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    return options;
}

QString StartPath(const TFileDialogRequest& request) {
    if (request.FileName.isEmpty())
        return request.InitialDir;
    if (request.InitialDir.isEmpty() || QDir::isAbsolutePath(request.FileName))
        return request.FileName;
    return QDir(request.InitialDir).filePath(request.FileName);
}

// Adds the default extension to a chosen name without one.
QString WithDefaultExt(const QString& fileName, const QString& defaultExt) {
    if (defaultExt.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') +
           (defaultExt.startsWith(QLatin1Char('.')) ? defaultExt.mid(1) : defaultExt);
}

} // namespace

void OfferNoMinMaxButtons(QWidget& dialog) {
    dialog.setWindowFlags(
        (dialog.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
        ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
}

int TQtUiServices::MessageBox(TMsgDlgType type, const QString& text, unsigned buttons, int defaultResult) {
    QMessageBox box(IconOf(type), TitleOf(type), text, QMessageBox::NoButton, QApplication::activeWindow());
    int escapeResult = mrCancel;
    for (const TButtonMap& b : kButtons) {
        if (!(buttons & b.Button))
            continue;
        QAbstractButton* button = box.addButton(b.Qt);
        if (b.Result == defaultResult)
            box.setDefaultButton(static_cast<QPushButton*>(button));
        if (buttons == b.Button)
            escapeResult = b.Result;
    }
    OfferNoMinMaxButtons(box);
    const auto clicked = QMessageBox::StandardButton(box.exec());
    for (const TButtonMap& b : kButtons)
        if (b.Qt == clicked)
            return b.Result;
    return escapeResult;
}

bool TQtUiServices::InputQuery(const QString& caption, const QString& prompt, QString& value, bool password) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                              password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

bool TQtUiServices::OpenFileDialog(const TFileDialogRequest& request, QString& fileName) {
    const QString filter = ToQtFileFilter(request.Filter);
    QString selected = filter.split(QStringLiteral(";;")).value(request.FilterIndex - 1);
    const QString chosen =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), request.Title, StartPath(request), filter,
                                     &selected, OptionsOf(request));
    if (chosen.isEmpty() || (request.MustExist && !QFileInfo::exists(chosen)))
        return false;
    fileName = chosen;
    return true;
}

bool TQtUiServices::SaveFileDialog(const TFileDialogRequest& request, QString& fileName) {
    const QString chosen =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), request.Title, StartPath(request),
                                     ToQtFileFilter(request.Filter), nullptr, OptionsOf(request));
    if (chosen.isEmpty())
        return false;
    fileName = WithDefaultExt(chosen, request.DefaultExt);
    return true;
}

QString ToQtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns =
            parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        QString caption = parts[i].trimmed();
        // A caption that already shows its patterns keeps them once.
        const qsizetype paren = caption.lastIndexOf(QLatin1Char('('));
        if (paren > 0 && caption.endsWith(QLatin1Char(')')))
            caption = caption.left(paren).trimmed();
        entries.append(caption + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}
