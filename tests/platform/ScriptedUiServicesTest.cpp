#include "platform/ScriptedUiServices.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptedUiServicesTest, AnswersFromQueuesAndRecordsEveryText) {
    TScriptedUiServices ui;
    TUiServicesScope scope(ui);
    ui.QueueResult(mrNo);
    ui.QueueInput(true, "pw");
    ui.QueueFileName(true, "/tmp/a.tpr");
    TUiServices& services = TUiServices::Instance();
    EXPECT_FALSE(services.AskYesNo("Sure?"));
    EXPECT_TRUE(services.AskOkCancel("Again?")); // empty queue: the default result
    QString value;
    EXPECT_TRUE(services.InputQuery("Password", "Enter", value, true));
    EXPECT_EQ(value, "pw");
    EXPECT_FALSE(services.InputQuery("Name", "Enter", value, false));
    QString fileName;
    TFileDialogRequest request;
    request.Title = "Open";
    request.Filter = "P|*.tpr";
    EXPECT_TRUE(services.OpenFileDialog(request, fileName));
    EXPECT_EQ(fileName, "/tmp/a.tpr");
    services.ShowError("bad");
    services.ShowInformation("info");
    // Queued only after the two Show calls, so neither of them can be the one that takes it. The
    // first question gets mrCancel and the second finds the queue empty again.
    ui.QueueResult(mrCancel);
    EXPECT_FALSE(services.AskYesCancel("Keep?"));
    EXPECT_TRUE(services.AskYesCancel("Keep again?"));
    EXPECT_EQ(ui.Texts(TMsgDlgType::Confirmation), QStringList({"Sure?", "Again?", "Keep?", "Keep again?"}));
    EXPECT_EQ(ui.Texts(TMsgDlgType::Error), QStringList{"bad"});
    // The requests stand in call order: two questions at 0 and 1, two inputs at 2 and 3, the file
    // dialog at 4, the error and the information at 5 and 6, and two more questions at 7 and 8.
    ASSERT_EQ(ui.Requests().size(), 9);
    EXPECT_EQ(ui.Requests()[0].Buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(ui.Requests()[1].Buttons, unsigned(mbOK | mbCancel));
    EXPECT_EQ(ui.Requests()[7].Buttons, unsigned(mbYes | mbCancel));
    EXPECT_TRUE(ui.Requests()[2].Password);
    EXPECT_EQ(ui.Requests()[2].Caption, "Password");
    EXPECT_EQ(ui.Requests()[4].FileRequest.Filter, "P|*.tpr");
}

TEST(ScriptedUiServicesTest, ScopeRestoresThePreviousImplementation) {
    TScriptedUiServices outer, inner;
    TUiServicesScope a(outer);
    {
        TUiServicesScope b(inner);
        EXPECT_EQ(&TUiServices::Instance(), &inner);
    }
    EXPECT_EQ(&TUiServices::Instance(), &outer);
}

} // namespace

TEST(ScriptedUiServicesTest, PasswordPromptRecordsTheCallAndCutsTheAnswer) {
    TScriptedUiServices ui;
    // The queued answer has 45 characters and the prompt allows 40, so 40 come back.
    ui.QueuePassword(true, QString(45, QLatin1Char('x')));
    ui.QueuePassword(false);
    QString password;
    EXPECT_EQ(ui.PasswordPrompt("Enter Configuration Password", 8, 40, false, password), mrOk);
    EXPECT_EQ(password, QString(40, QLatin1Char('x')));
    // A cancelled prompt must leave the caller's variable alone, so it is given a value that would
    // show a change.
    password = "kept";
    EXPECT_EQ(ui.PasswordPrompt("Enter Configuration Password", 8, 40, true, password), mrCancel);
    EXPECT_EQ(password, "kept");
    // An empty queue cancels.
    EXPECT_EQ(ui.PasswordPrompt("Again", 0, 10, false, password), mrCancel);
    ASSERT_EQ(ui.Requests().size(), 3);
    const auto& first = ui.Requests()[0];
    EXPECT_EQ(first.Kind, TScriptedUiServices::TRequestKind::Password);
    EXPECT_EQ(first.Caption, "Enter Configuration Password");
    EXPECT_EQ(first.MinLength, 8);
    EXPECT_EQ(first.MaxLength, 40);
    EXPECT_FALSE(first.NewPassword);
    EXPECT_TRUE(ui.Requests()[1].NewPassword);
}

TEST(ScriptedUiServicesTest, TextBoxRecordsCaptionAndTextAndCancelsWhenNothingIsQueued) {
    TScriptedUiServices ui;
    ui.QueueResult(mrOk);
    EXPECT_EQ(ui.TextBox("Title", "long\r\ntext"), mrOk);
    EXPECT_EQ(ui.TextBox("Title", "again"), mrCancel);
    ASSERT_EQ(ui.Requests().size(), 2);
    EXPECT_EQ(ui.Requests()[0].Kind, TScriptedUiServices::TRequestKind::TextBox);
    EXPECT_EQ(ui.Requests()[0].Caption, "Title");
    EXPECT_EQ(ui.Requests()[0].Text, "long\r\ntext");
}
