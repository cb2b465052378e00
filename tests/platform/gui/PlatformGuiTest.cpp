#include "platform/WindowMessage.h"
#include "platform/gui/QtUiServices.h"
#include "platform/gui/WindowBroadcast.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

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
    QStringList& FLog;
    QString FName;
};

TEST(WindowBroadcastTest, StopsAtFirstNonZeroAnswer) {
    QWidget parent;
    QStringList log;
    auto* a = new TAnswering(&parent, 0, log, "a");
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

} // namespace
