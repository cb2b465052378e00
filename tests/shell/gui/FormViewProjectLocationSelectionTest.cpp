/*
 * Drives the country selection dialog and the about box of a started main window, mostly by
 * reading and setting their controls directly. The dialog tests build a form with Dialog and check
 * it unshown, or let a modal run be answered by a callback registered beforehand. Project and
 * registry both hold a default country code, so the tests set the two to different values to see
 * which one the dialog takes. Start has to come first in each test, because the helpers need the
 * main window.
 */
#include "MainWindowTestSupport.h"
#include "common/Fixtures.h"

#include "foundation/TessoraRegistryUnit.h"
#include "shell/gui/FormAbout.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/ProjectFiles.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>

namespace {

using TDialogPtr = std::unique_ptr<TForm_ViewProjectLocationSelection>;

class LocationDialogTest : public MainWindowTest {
protected:
    // The caller owns the form. In an expression such as Dialog(nullptr)->ComboBox_CountryLocation
    // the form lives only to the end of that statement, so a test that needs several checks has to
    // keep the pointer.
    TDialogPtr Dialog(TProject* project, const QString& textId = QStringLiteral("CountryNewProjectText")) {
        return TDialogPtr(TForm_ViewProjectLocationSelection::BuildFor(&Main(), project, textId));
    }
    TProject* OpenNewProject(const QString& name, int countryRow) {
        NewProject(PathOf(name), countryRow);
        return Main().Navigator()->GetSelectedProject();
    }
};

// The first pixel row below the control, in its parent's coordinates: y 10 with height 20 gives
// 30, where QRect::bottom() would give 29.
int Bottom(const QWidget* control) {
    return control->y() + control->height();
}

} // namespace

TEST_F(LocationDialogTest, TheInitialSelectionIsTheProjectsThenTheRegistrysThenNone) {
    Start();
    TDialogPtr dialog = Dialog(nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Default Project Location Selection");
    EXPECT_EQ(dialog->ComboBox_CountryLocation->count(), 6);
    EXPECT_EQ(dialog->ComboBox_CountryLocation->itemText(0), "Australia");
    EXPECT_EQ(dialog->ComboBox_CountryLocation->itemText(5), "Uninitialised");
    EXPECT_EQ(dialog->ComboBox_CountryLocation->currentIndex(), -1);
    EXPECT_FALSE(dialog->BitBtn_OK->isEnabled()) << "nothing chosen yet";
    EXPECT_EQ(dialog->CheckBox_Skip->toolTip(), "Don't bother me now.");
    EXPECT_EQ(dialog->Label_Explanation->text(), GetDefinitionConstText("CountryNewProjectText").trimmed());
    EXPECT_FALSE(dialog->Label_Explanation->text().isEmpty());

    // The selection is worked out when the form is built, so each change of a code below is
    // followed by a new dialog.
    TessoraRegistry()->SetCountryCodeDefault("NZ");
    EXPECT_EQ(Dialog(nullptr)->ComboBox_CountryLocation->currentIndex(), 1);
    TProject* project = OpenNewProject("Site.cdb", 2);
    EXPECT_EQ(TessoraRegistry()->GetCountryCodeDefault(), "US") << "OK stored the new project's country";
    // Creating the project has just put "US" in the registry too. Setting it back to "NZ" makes
    // the sources differ, so row 2 can only come from the project and row 1 only from the
    // registry.
    TessoraRegistry()->SetCountryCodeDefault("NZ");
    TDialogPtr forProject = Dialog(project);
    EXPECT_EQ(forProject->ComboBox_CountryLocation->currentIndex(), 2);
    EXPECT_TRUE(forProject->BitBtn_OK->isEnabled());
    project->SetCountryCodeDefault("XX");
    EXPECT_EQ(Dialog(project)->ComboBox_CountryLocation->currentIndex(), 1)
        << "an unknown code: the registry's";
}

TEST_F(LocationDialogTest, SkipSelectsUninitialisedAndGivesTheSelectionBack) {
    Start();
    // Gives the dialog a selection to lose: ticking Skip replaces "Europe" and unticking has to
    // bring it back.
    TessoraRegistry()->SetCountryCodeDefault("EU");
    TDialogPtr dialog = Dialog(nullptr);
    dialog->CheckBox_Skip->setChecked(true);
    EXPECT_EQ(dialog->ComboBox_CountryLocation->currentText(), "Uninitialised");
    EXPECT_FALSE(dialog->ComboBox_CountryLocation->isEnabled());
    EXPECT_FALSE(dialog->Label_Explanation->isEnabled());
    EXPECT_TRUE(dialog->BitBtn_OK->isEnabled());
    // "Uninitialised" is a valid choice with an empty code, so OK is enabled here, unlike in a
    // dialog where nothing is chosen.
    EXPECT_EQ(dialog->SelectedCode(), "");
    dialog->CheckBox_Skip->setChecked(false);
    EXPECT_EQ(dialog->ComboBox_CountryLocation->currentText(), "Europe");
    EXPECT_TRUE(dialog->ComboBox_CountryLocation->isEnabled());
}

TEST_F(LocationDialogTest, UninitialisedStoresAnEmptyCodeInTheProjectAndTheRegistry) {
    TForm_Main& main = Start();
    TProject* project = OpenNewProject("Site.cdb", 0);
    ASSERT_EQ(project->GetCountryCodeDefault(), "AU");
    // The answer is set up before the trigger, because the results are checked as soon as the
    // trigger returns.
    AnswerLocation(true, -1);
    main.MenuItem_SelectCountryCode->trigger();
    EXPECT_EQ(project->GetCountryCodeDefault(), "");
    EXPECT_EQ(TessoraRegistry()->GetCountryCodeDefault(), "");
    RunPosted();
    EXPECT_FALSE(project->SavePending()) << "the commit is written";
    // Registered before the dialog is run below, since that call returns only when the dialog has
    // closed. The click on Cancel ends it and becomes the mrCancel result.
    OnModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TForm_ViewProjectLocationSelection*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->CheckBox_Skip->isHidden());
        EXPECT_EQ(dialog->Label_Explanation->text(),
                  GetDefinitionConstText("CountryChangeDefaultText").trimmed());
        dialog->BitBtn_Cancel->click();
    });
    EXPECT_EQ(ShowProjectLocationDialog(&main, project, "CountryChangeDefaultText", true), mrCancel);
}

TEST_F(LocationDialogTest, TheLayoutKeepsSkipsPlaceWhenSkipIsHidden) {
    Start();
    // Both rounds expect the same positions: a hidden Skip still takes up its height and margin.
    for (const bool hidden : {false, true}) {
        TDialogPtr dialog = Dialog(nullptr);
        dialog->CheckBox_Skip->setHidden(hidden);
        dialog->ArrangeControls();
        // The explanation's top serves as the margin for the whole form. With a margin of 8 and a
        // label 40 high, Skip starts at 8 + 40 + 8 = 56.
        const int margin = dialog->Label_Explanation->y();
        const int skipTop = Bottom(dialog->Label_Explanation) + margin;
        EXPECT_EQ(dialog->CheckBox_Skip->y(), skipTop);
        EXPECT_EQ(dialog->Label_CountryLocation->y(), skipTop + dialog->CheckBox_Skip->height() + margin);
        EXPECT_EQ(dialog->ComboBox_CountryLocation->y(), Bottom(dialog->Label_CountryLocation) + margin / 2);
        EXPECT_EQ(dialog->BitBtn_OK->y(), Bottom(dialog->ComboBox_CountryLocation) + margin);
        EXPECT_EQ(dialog->BitBtn_Cancel->y(), dialog->BitBtn_OK->y());
        // Cancel ends as far from the right edge as the explanation starts from the left.
        EXPECT_EQ(dialog->BitBtn_Cancel->x() + dialog->BitBtn_Cancel->width(),
                  dialog->width() - dialog->Label_Explanation->x());
        EXPECT_EQ(dialog->height(), std::max(dialog->minimumHeight(), Bottom(dialog->BitBtn_Cancel) + margin))
            << "down to the minimum size";
    }
}

namespace {

class AboutTest : public MainWindowTest {
protected:
    // Switches the brand setting on in the sandbox's settings file. The test calls it before
    // Start, so the program starts with the changed file.
    void ShowBrand() {
        QFile ini(PathOf("Tessora.INI"));
        ASSERT_TRUE(ini.open(QIODevice::ReadWrite));
        const QByteArray text = ini.readAll().replace("SHOWBRANDE=no", "SHOWBRANDE=yes");
        // Reading has moved to the end of the file, so it is emptied before the changed text goes
        // in; otherwise the old setting would remain.
        ini.resize(0);
        WriteAll(ini, text);
    }
};

} // namespace

TEST_F(AboutTest, TheBoxShowsTitleVersionNoticeAndOpensTheLink) {
    Start();
    TForm_About& about = *Program->About();
    about.FormShow();
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.Label_ProductName->text(), "Tessora");
    EXPECT_TRUE(about.Label_Version->text().startsWith("Version "));
    EXPECT_TRUE(about.Label_Version->text().endsWith(" "));
    EXPECT_EQ(about.Label_Copyright->text(), QStringLiteral("Copyright \u00A9 ") + year);
    EXPECT_EQ(about.Label_Link->text(), "https://www.kavrotech.example/tessora");
    EXPECT_TRUE(about.Label_Comments->text().isEmpty());
    QList<QUrl> opened;
    // The opener is shared by the whole class and this one refers to the local list, so it is
    // reset before the list goes out of scope.
    TForm_About::SetLinkOpener([&](const QUrl& url) { opened.append(url); });
    about.Label_LinkClick();
    // With an empty label a click opens nothing, which is why two clicks leave one address in the
    // list.
    about.Label_Link->clear();
    about.Label_LinkClick();
    TForm_About::SetLinkOpener(nullptr);
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://www.kavrotech.example/tessora")});
}

TEST_F(AboutTest, TheNoticeNamesTheBrandWhenTheSettingsSaySo) {
    ShowBrand();
    Start();
    TForm_About& about = *Program->About();
    about.FormShow();
    EXPECT_TRUE(about.Label_Copyright->text().contains("KavroTech"));
}
