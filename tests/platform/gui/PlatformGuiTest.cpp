/*
 * Tests the Qt side of the UI services: filter string conversion, window message broadcasting to
 * child widgets, and modal dialogs. The dialog tests share one order of work. A zero-delay timer
 * is queued first, then the call under test blocks in the dialog's own event loop, where the timer
 * callback finds the active modal widget, checks it and closes it. Only then does the call return,
 * and its result is compared with the button pressed or the text entered.
 */
#include "common/OnScreen.h"
#include "platform/WindowMessage.h"
#include "platform/gui/QtUiServices.h"
#include "platform/gui/WindowBroadcast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Descriptions and patterns alternate between bars. Semicolons become spaces and pairs are joined
// with ";;", so two pairs give "XML (*.xml *.XML);;All files (*.*)". A description that already
// ends in its pattern does not get it a second time.
TEST(QtFileFilterTest, ConvertsProgramFilters) {
    const struct {
        const char* Program;
        const char* Qt;
    } cases[] = {
        {"Project Files|*.tpr", "Project Files (*.tpr)"},
        {"XML|*.xml;*.XML|All files|*.*", "XML (*.xml *.XML);;All files (*.*)"},
        {"Config (*.conf)|*.conf", "Config (*.conf)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToQtFileFilter(QString::fromUtf8(c.Program)), QString::fromUtf8(c.Qt)) << c.Program;
}

// A control that logs the message and answers a fixed result.
class TAnswering : public QWidget {
public:
    TAnswering(QWidget* parent, std::intptr_t answer, QStringList& log, QString name)
        : QWidget(parent), FAnswer(answer), FLog(log), FName(std::move(name)) {}

protected:
    // The answer travels in Result, while the return value only marks the event as handled. A zero
    // answer is therefore still handled, yet leaves the broadcast free to go on.
    bool event(QEvent* event) override {
        if (TWindowMessageEvent* msg = AsWindowMessage(event)) {
            FLog.append(FName);
            msg->Result = FAnswer;
            return true;
        }
        return QWidget::event(event);
    }

private:
    std::intptr_t FAnswer;
    // Shared by the controls of one test, so it records the order across them. It must be alive
    // whenever a window message arrives.
    QStringList& FLog;
    QString FName;
};

TEST(WindowBroadcastTest, StopsAtFirstNonZeroAnswer) {
    QWidget parent;
    QStringList log;
    auto* a = new TAnswering(&parent, 0, log, "a");
    // Its answer of 9 would surface in the result or the log if the broadcast went below direct
    // children. Instead a and b answer 0, c answers 5 and ends the round, and d is not asked.
    new TAnswering(a, 9, log, "grandchild");
    new TAnswering(&parent, 0, log, "b");
    new TAnswering(&parent, 5, log, "c");
    new TAnswering(&parent, 7, log, "d");
    EXPECT_EQ(BroadcastWindowMessage(&parent, WM_IDLE_TICK), 5);
    EXPECT_EQ(log, QStringList({"a", "b", "c"}));
    EXPECT_EQ(BroadcastWindowMessage(nullptr, WM_IDLE_TICK), 0);
}

// Presses a button of the next modal message box.
void PressLater(QMessageBox::StandardButton button, QString* seenText = nullptr) {
    // Call this before opening the box, as the timer fires once the box's event loop runs. The
    // captures are copies because this function has returned by then; seenText must still point to
    // a live string.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // A message box offers no minimise or maximise button.
        EXPECT_FALSE(box->windowFlags() & Qt::WindowMinMaxButtonsHint);
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        if (seenText)
            *seenText = box->text();
        box->button(button)->click();
    });
}

TEST(QtUiServicesTest, MessageBoxAnswersWithModalResult) {
    TQtUiServices ui;
    QString text;
    PressLater(QMessageBox::No, &text);
    EXPECT_FALSE(ui.AskYesNo("Delete?"));
    EXPECT_EQ(text, "Delete?");
    PressLater(QMessageBox::Cancel);
    // Cancel is pressed while the last argument is mrOk, so merely handing that argument back
    // would fail here.
    EXPECT_EQ(ui.MessageBox(TMsgDlgType::Warning, "x", mbOK | mbCancel, mrOk), mrCancel);
    PressLater(QMessageBox::Yes);
    EXPECT_TRUE(ui.AskYesCancel("Go?"));
}

TEST(QtUiServicesTest, PasswordPromptHidesText) {
    TQtUiServices ui;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->textEchoMode(), QLineEdit::Password);
        dialog->setTextValue("secret");
        dialog->accept();
    });
    QString value;
    EXPECT_TRUE(ui.InputQuery("Password", "Enter password", value, true));
    EXPECT_EQ(value, "secret");
}

// A box with a long list fits the screen: its whole frame on it, every button visible on it, the opening
// paragraph above a list that scrolls, and a button press answers as in a short box.
TEST(QtUiServicesTest, ALongListFitsTheScreenWithItsButtonsVisible) {
    QStringList lines;
    // Gives 300 distinct lines: i = 1 yields 0 and RReg3, i = 31 yields 1 and RReg2, i = 300
    // yields 9 and RReg23.
    for (int i = 1; i <= 300; ++i)
        lines.append(QStringLiteral("'Gather/Scatter %1' RReg%2: '-1'").arg(i / 31).arg(i % 31 + 2));
    const QString lead = QStringLiteral("The project file holds 300 values that are not valid:");
    struct TCase {
        const char* Name;
        QString Text;
        QString Lead;
        QString Tail;
        unsigned Buttons;
        QMessageBox::StandardButton Press;
        int Result;
    };
    // Without spaces there is no word boundary to break at, and the whole text is expected in the
    // list with no lead or tail.
    const QString longLine = QString(3000, QLatin1Char('x'));
    const TCase cases[] = {
        {"a list under its opening", lead + "\r\n\r\n" + lines.join("\r\n"), lead, QString(), mbOK,
         QMessageBox::Ok, mrOk},
        {"a list and a question", lead + "\r\n\r\n" + lines.join("\r\n") + "\r\n\r\nContinue?", lead,
         "Continue?", mbOK | mbCancel, QMessageBox::Cancel, mrCancel},
        {"one long paragraph", longLine, QString(), QString(), mbYes | mbNo, QMessageBox::Yes, mrYes},
    };
    TQtUiServices ui;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool seen = false;
        // Capturing by reference works because the callback runs inside the MessageBox call below,
        // while seen and c still exist.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            seen = true;
            const QRect screen = ExpectWithinItsScreen(*box);
            const QList<QAbstractButton*> buttons = box->findChildren<QAbstractButton*>();
            ASSERT_FALSE(buttons.isEmpty());
            for (QAbstractButton* button : buttons) {
                EXPECT_TRUE(button->isVisible());
                // A button's own position is relative to its parent, so it is mapped to global
                // coordinates before the comparison with the screen.
                const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                EXPECT_TRUE(screen.contains(onScreen)) << button->text().toStdString();
            }
            auto* list = box->findChild<QPlainTextEdit*>(QStringLiteral("MessageList"));
            ASSERT_NE(list, nullptr);
            // A scroll bar with nothing to scroll has a maximum of 0, so a positive sum means at
            // least one direction scrolls.
            EXPECT_GT(list->verticalScrollBar()->maximum() + list->horizontalScrollBar()->maximum(), 0)
                << "the list scrolls";
            EXPECT_TRUE(list->isReadOnly());
            // The opening and the closing question stay visible outside the list.
            auto* shownLead = box->findChild<QLabel*>(QStringLiteral("MessageLead"));
            auto* shownTail = box->findChild<QLabel*>(QStringLiteral("MessageTail"));
            // A missing label counts as an empty one.
            EXPECT_EQ(shownLead ? shownLead->text() : QString(), c.Lead);
            EXPECT_EQ(shownTail ? shownTail->text() : QString(), c.Tail);
            for (QLabel* label : {shownLead, shownTail}) {
                if (label) {
                    EXPECT_TRUE(label->isVisible() &&
                                screen.contains(QRect(label->mapToGlobal(QPoint(0, 0)), label->size())));
                }
            }
            // Puts the parts back together with the blank lines that separated them, using "\n" as
            // toPlainText does; the source text is normalised to match.
            const QString whole = (c.Lead.isEmpty() ? QString() : c.Lead + "\n\n") + list->toPlainText() +
                                  (c.Tail.isEmpty() ? QString() : "\n\n" + c.Tail);
            EXPECT_TRUE(whole == QString(c.Text).replace("\r\n", "\n")) << "the whole text is shown";
            auto* buttonBox = box->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttonBox, nullptr);
            // The cast works because both Qt enums give the same standard button the same value.
            QPushButton* press = buttonBox->button(QDialogButtonBox::StandardButton(int(c.Press)));
            ASSERT_NE(press, nullptr);
            // Clicking ends the modal loop, so the checks on the box's widgets come before it.
            press->click();
        });
        EXPECT_EQ(ui.MessageBox(TMsgDlgType::Warning, c.Text, c.Buttons, mrOk), c.Result);
        // Fails if the call returned without a modal widget having been inspected.
        EXPECT_TRUE(seen);
    }
}

} // namespace
