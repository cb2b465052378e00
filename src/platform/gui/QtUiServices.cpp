/*
 * Shows message, input and file dialogs through Qt and translates the program's button masks,
 * dialog kinds and filter strings into Qt's terms, then the answers back. A message goes to a
 * QMessageBox, or to a TLongMessageBox when IsLongMessage finds the text too long. Both paths add
 * their buttons from kButtons, drop the minimise and maximise buttons, run modally and turn the
 * clicked button into a modal result through ResultOfButton. The long box must have its buttons
 * before FitToScreen runs, because their row is part of the height measured there.
 */
#include "QtUiServices.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// One button in three numberings: the bit in the caller's mask, Qt's constant and the modal result
// handed back.
struct TButtonMap {
    TMsgDlgButton Button;
    QMessageBox::StandardButton Qt;
    int Result;
};

// The order here is the order in which buttons are added to a box. A button missing from this
// table can neither be shown nor be reported as a result.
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
    // Reached by Custom through its break, and by a value outside the enumeration.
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

// The name wins over the folder when it is absolute; otherwise both are joined. InitialDir "/data"
// with FileName "a.txt" gives "/data/a.txt", while FileName "/tmp/a.txt" is used as it stands.
QString StartPath(const TFileDialogRequest& request) {
    if (request.FileName.isEmpty())
        return request.InitialDir;
    if (request.InitialDir.isEmpty() || QDir::isAbsolutePath(request.FileName))
        return request.FileName;
    return QDir(request.InitialDir).filePath(request.FileName);
}

// Adds the default extension to a chosen name without one.
QString WithDefaultExt(const QString& fileName, const QString& defaultExt) {
    // Only the part after the last dot counts as an extension, so "report.v2" stays unchanged. The
    // default may come with or without its dot: "txt" and ".txt" both turn "report" into
    // "report.txt".
    if (defaultExt.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') +
           (defaultExt.startsWith(QLatin1Char('.')) ? defaultExt.mid(1) : defaultExt);
}

QStyle::StandardPixmap StandardPixmapOf(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Warning:
        return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Critical:
        return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Question:
        return QStyle::SP_MessageBoxQuestion;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

// Texts longer than these go into a box whose list scrolls.
constexpr qsizetype kLongMessageLines = 20;
constexpr qsizetype kLongMessageChars = 2000;
// The opening paragraph stays above the list while it is no longer than these.
constexpr qsizetype kMessageLeadLines = 8;
constexpr qsizetype kMessageLeadChars = 800;
constexpr qsizetype kMessageTailLines = 2;
constexpr qsizetype kMessageTailChars = 200;

// Line breaks are counted, not lines: 20 lines hold 19 breaks and still fit a plain message box,
// while 21 lines hold 20 and do not. Exactly 2000 characters still count as short.
bool IsLongMessage(const QString& text) {
    return text.size() > kLongMessageChars || text.count(QLatin1Char('\n')) >= kLongMessageLines;
}

// A long text in three parts: its opening paragraph, the list, and a closing question.
struct TLongMessageParts {
    QString Lead;
    QString List;
    QString Tail;
};

// A text of n lines has n - 1 breaks, hence the strict comparison: with a limit of 8, eight lines
// pass and nine do not.
bool IsShortParagraph(QStringView text, qsizetype lines, qsizetype chars) {
    return text.size() <= chars && text.count(QLatin1Char('\n')) < lines;
}

// The opening paragraphs (as many as together stay short, so that a count before the list stays with the
// opening) and the closing paragraph stay outside the list.
TLongMessageParts SplitLongMessage(QString text) {
    // Done first, because the searches below recognise a blank line only as two adjacent \n
    // characters.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TLongMessageParts parts;
    const QString paragraphBreak = QStringLiteral("\n\n");
    qsizetype leadEnd = -1;
    // Each round measures from the start of the text, so the limits apply to the opening
    // paragraphs together. In "Delete these?", blank line, "3 files:", blank line, long list, the
    // breaks lie at 13 and 23; both fit, and leadEnd ends at 23. The first break beyond the limits
    // ends the search.
    for (qsizetype next = text.indexOf(paragraphBreak);
         next >= 0 && IsShortParagraph(QStringView(text).left(next), kMessageLeadLines, kMessageLeadChars);
         next = text.indexOf(paragraphBreak, next + 2))
        leadEnd = next;
    if (leadEnd >= 0) {
        parts.Lead = text.left(leadEnd);
        // Removes the two break characters along with the lead, so the list does not begin with an
        // empty line.
        text.remove(0, leadEnd + 2);
    }
    // Searched only after the lead is gone, so no paragraph can land in both Lead and Tail.
    // Without a break left, or with a long last paragraph, the rest is the list and Tail stays
    // empty.
    const qsizetype last = text.lastIndexOf(QStringLiteral("\n\n"));
    if (last >= 0 &&
        IsShortParagraph(QStringView(text).mid(last + 2), kMessageTailLines, kMessageTailChars)) {
        parts.Tail = text.mid(last + 2);
        text.truncate(last);
    }
    parts.List = text;
    return parts;
}

// The screen area a box may take: the active window's screen, else the primary one.
QRect MessageScreenArea(const QWidget* parent) {
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a fixed area keeps the size calculations in FitToScreen meaningful.
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// A message box for a text taller than a screen: its opening paragraph, the rest in a list of bounded
// height that scrolls, and the buttons below, all of it within the screen.
class TLongMessageBox : public QDialog {
public:
    // Builds a grid: the icon in column 0 beside rows 0 and 1, then lead, list and tail in rows 0,
    // 1 and 2 of column 1, and the buttons in row 3 across both columns. An empty lead or tail
    // adds no widget. The widgets are children of the dialog, which deletes them.
    TLongMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent)
        : QDialog(parent) {
        setObjectName(QStringLiteral("LongMessageBox"));
        setWindowTitle(title);
        auto* layout = new QGridLayout(this);
        const TLongMessageParts parts = SplitLongMessage(text);
        if (icon != QMessageBox::NoIcon) {
            auto* iconLabel = new QLabel(this);
            const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            iconLabel->setPixmap(style()->standardIcon(StandardPixmapOf(icon), nullptr, this).pixmap(size));
            layout->addWidget(iconLabel, 0, 0, 2, 1, Qt::AlignTop);
        }
        if (!parts.Lead.isEmpty())
            layout->addWidget(MessageLabel(parts.Lead, QStringLiteral("MessageLead")), 0, 1);
        if (!parts.Tail.isEmpty())
            layout->addWidget(MessageLabel(parts.Tail, QStringLiteral("MessageTail")), 2, 1);
        List = new QPlainTextEdit(parts.List, this);
        List->setObjectName(QStringLiteral("MessageList"));
        List->setReadOnly(true);
        List->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(List, 1, 1);
        Buttons = new QDialogButtonBox(this);
        Buttons->setObjectName(QStringLiteral("MessageButtons"));
        layout->addWidget(Buttons, 3, 0, 1, 2);
        // Only the list's row and column stretch, so spare space goes to the list and not to the
        // labels or buttons.
        layout->setRowStretch(1, 1);
        layout->setColumnStretch(1, 1);
        // The dialog ends with the number of the clicked standard button, which ResultOfButton
        // looks up. Escape and the close button end it through reject with 0, which matches no
        // button there.
        connect(Buttons, &QDialogButtonBox::clicked, this,
                [this](QAbstractButton* button) { done(Buttons->standardButton(button)); });
    }

    QLabel* MessageLabel(const QString& text, const QString& name) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setWordWrap(true);
        // Shows the text literally; with automatic detection, a message containing something like
        // a tag could be rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    }

    QPushButton* AddButton(QMessageBox::StandardButton button) {
        // The cast relies on QMessageBox and QDialogButtonBox giving their standard buttons the
        // same numbers. ResultOfButton relies on it again when it compares the box's result with
        // kButtons.
        return Buttons->addButton(QDialogButtonBox::StandardButton(int(button)));
    }

    // Sized to the text and moved within the screen: the list takes what the screen leaves.
    void FitToScreen(const QRect& area) {
        // Works in two passes: the list is first pinned to three lines so that the height of
        // everything else can be measured, then it gets the height its lines want, limited by what
        // is left of the screen.
        const QFontMetrics metrics(List->font());
        const QStringList lines = List->toPlainText().split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const int frame = 2 * List->frameWidth() + 2 * int(List->document()->documentMargin()) +
                          List->verticalScrollBar()->sizeHint().width();
        // At least 360 pixels and at most three quarters of the area: 1440 on a width of 1920. On
        // a width of 400 that share is 300, so the inner max raises it to 360; std::clamp needs an
        // upper bound not below the lower one.
        const int width = std::clamp(widest + frame, 360, std::max(360, area.width() * 3 / 4));
        const int least = 3 * metrics.lineSpacing();
        List->setMinimumSize(width, least);
        List->setMaximumHeight(least);
        layout()->activate();
        adjustSize();
        // The title bar is not part of the dialog's own height.
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        // The wrapped paragraphs' height at the box's width, which the list keeps.
        const int nonList = HeightAtOwnWidth() - least;
        // With an area 1000 high, a title bar of 30 and 170 for the other parts, 900 - 30 - 170
        // leaves 700 for the list.
        const int room = area.height() * 9 / 10 - titleBar - nonList;
        // Counts the text's own lines, not the rows that wrapping makes of them; what wrapping
        // adds is reached by scrolling.
        const int wanted = int(lines.size()) * metrics.lineSpacing() + frame;
        List->setMinimumHeight(std::clamp(wanted, least, std::max(room, least)));
        // Lifts the pin from the first pass, so the list can grow when the user enlarges the box.
        List->setMaximumHeight(QWIDGETSIZE_MAX);
        adjustSize();
        resize(this->width(), std::max(height(), HeightAtOwnWidth()));
        const QSize whole = size().boundedTo(area.size());
        resize(whole);
        move(area.center() - QPoint(whole.width() / 2, (whole.height() + titleBar) / 2) +
             QPoint(0, titleBar));
    }

    // The height the layout needs at the box's width, its paragraphs wrapped.
    int HeightAtOwnWidth() {
        // The list's size limits have just changed, so the layout must be recalculated before it
        // is asked for a height.
        layout()->activate();
        return layout()->hasHeightForWidth() ? std::max(height(), layout()->totalHeightForWidth(width()))
                                             : height();
    }

    QPlainTextEdit* List = nullptr;
    QDialogButtonBox* Buttons = nullptr;
};

// The modal result of the Qt button a box ended with; escapeResult for any other end.
int ResultOfButton(int clicked, int escapeResult) {
    for (const TButtonMap& b : kButtons)
        if (b.Qt == clicked)
            return b.Result;
    return escapeResult;
}

// The result that Escape or the close button gives: the only button's, else cancel.
int EscapeResultOf(unsigned buttons) {
    // Only a mask with a single bit can equal an entry: mbOK alone gives mrOk, while mbYes
    // together with mbNo gives mrCancel although no such button is shown.
    for (const TButtonMap& b : kButtons)
        if (buttons == b.Button)
            return b.Result;
    return mrCancel;
}

int ShowLongMessage(TMsgDlgType type, const QString& text, unsigned buttons, int defaultResult) {
    // Taken once, so that the box's parent and the screen it is fitted to belong together.
    QWidget* parent = QApplication::activeWindow();
    TLongMessageBox box(IconOf(type), TitleOf(type), text, parent);
    for (const TButtonMap& b : kButtons) {
        if (!(buttons & b.Button))
            continue;
        QPushButton* button = box.AddButton(b.Qt);
        if (b.Result == defaultResult) {
            button->setDefault(true);
            // The list can take the keyboard focus too, so being the default is not enough to
            // place the focus on the button.
            button->setFocus();
        }
    }
    OfferNoMinMaxButtons(box);
    box.FitToScreen(MessageScreenArea(parent));
    return ResultOfButton(box.exec(), EscapeResultOf(buttons));
}

} // namespace

void OfferNoMinMaxButtons(QWidget& dialog) {
    // CustomizeWindowHint turns off the default title bar hints, so the title and the close button
    // have to be requested by name. Changing the flags hides a window that is already visible,
    // hence the call before exec.
    dialog.setWindowFlags(
        (dialog.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
        ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
}

int TQtUiServices::MessageBox(TMsgDlgType type, const QString& text, unsigned buttons, int defaultResult) {
    if (IsLongMessage(text))
        return ShowLongMessage(type, text, buttons, defaultResult);
    // Created without buttons; the loop adds them so that the default can be found by its modal
    // result.
    QMessageBox box(IconOf(type), TitleOf(type), text, QMessageBox::NoButton, QApplication::activeWindow());
    for (const TButtonMap& b : kButtons) {
        if (!(buttons & b.Button))
            continue;
        QAbstractButton* button = box.addButton(b.Qt);
        if (b.Result == defaultResult)
            box.setDefaultButton(static_cast<QPushButton*>(button));
    }
    OfferNoMinMaxButtons(box);
    return ResultOfButton(box.exec(), EscapeResultOf(buttons));
}

bool TQtUiServices::InputQuery(const QString& caption, const QString& prompt, QString& value, bool password) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                              password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
    // Cancel leaves the caller's value untouched. OK on an empty field counts as an answer and
    // stores an empty string.
    if (ok)
        value = text;
    return ok;
}

bool TQtUiServices::OpenFileDialog(const TFileDialogRequest& request, QString& fileName) {
    const QString filter = ToQtFileFilter(request.Filter);
    // FilterIndex counts from 1, so 2 picks the second entry. An index outside the list yields an
    // empty string from value(), which preselects nothing.
    QString selected = filter.split(QStringLiteral(";;")).value(request.FilterIndex - 1);
    const QString chosen =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), request.Title, StartPath(request), filter,
                                     &selected, OptionsOf(request));
    // An empty name means the dialog was cancelled. In both failing cases fileName keeps its old
    // content.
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
    // Takes caption and patterns in pairs. A last caption without patterns is dropped, and an
    // empty filter, which splits into a single part, gives an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns =
            parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        QString caption = parts[i].trimmed();
        // A caption that already shows its patterns keeps them once.
        const qsizetype paren = caption.lastIndexOf(QLatin1Char('('));
        // "Text (*.txt)|*.txt" becomes "Text (*.txt)" and not "Text (*.txt) (*.txt)". A caption
        // that consists only of the bracketed part is kept, since cutting it would leave nothing.
        if (paren > 0 && caption.endsWith(QLatin1Char(')')))
            caption = caption.left(paren).trimmed();
        entries.append(caption + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}
