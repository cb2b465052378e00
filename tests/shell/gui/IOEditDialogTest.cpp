// The "IO Edit" dialog over the points of a D8M unit of a project from the shipped definitions, opened
// through the point's own edit; its scaling pane, set-point pane and number entry.
#include "common/Fixtures.h"
#include "shell/support/ShellTestSupport.h"

#include "project/ProjectFixtures.h"
#include "project/UnitTestSupport.h"

#include "foundation/FixedFormats.h"
#include "foundation/gui/GuiUtilities.h"
#include "foundation/gui/SpinEdit.h"
#include "project/IOAnalogueObject.h"
#include "project/IOsObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormViewIOEdit.h"
#include "shell/gui/FrameViewIOScalingEdit3.h"
#include "shell/gui/FrameViewIOSetpointParamEdit.h"
#include "views/FieldFrameControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// A fixed-format number as the user types it (the PC's decimal separator).
QString IOEditUserNumber(const char* fixed) {
    // Each dot becomes the local separator and the rest of the text stays as it is: "1.5" turns
    // into "1,5" on a PC with a decimal comma, while "20", "abc" and the blanks in " 60 " pass
    // through unchanged.
    return QString::fromLatin1(fixed).replace(QLatin1Char('.'), LocalFormatSettings().DecimalSeparator);
}

// A program folder of the test's own: the settings with DisplayAOTScaling and, when asked, the shipped
// set-point pictures in "IMG".
class TIOEditProgramFolder {
public:
    // The settings come first, because their path gives the folder in which "IMG" is made.
    // InitImageFolder runs last, once the settings and any pictures are in place; run earlier, it
    // would look before the pictures had been copied.
    TIOEditProgramFolder(bool displayScaling, bool pictures) {
        FSettings.emplace(QByteArray("[D8]\r\nDisplayAOTScaling=") + (displayScaling ? "yes" : "no") +
                          "\r\n");
        EXPECT_TRUE(FSettings->Loaded);
        if (pictures) {
            const QDir folder = QFileInfo(FSettings->Path()).dir();
            folder.mkpath(QStringLiteral("IMG"));
            for (const QString& name : QDir(QStringLiteral(TESSORA_DATA "/IMG")).entryList(QDir::Files))
                CopyTestFile(QStringLiteral(TESSORA_DATA "/IMG/") + name, folder.filePath("IMG/" + name));
        }
        InitImageFolder();
    }
    // The settings end before InitImageFolder runs again, so the image folder is worked out
    // without them. Two of these objects must not overlap in time, since InitImageFolder works on
    // state kept outside the object.
    ~TIOEditProgramFolder() {
        FSettings.reset();
        InitImageFolder();
    }

private:
    // Optional, so that the destructor can end the settings before its last call; a plain member
    // would live on until the destructor body had finished.
    std::optional<TSettingsFile> FSettings;
};

// A view of a point that fails on its next value change when armed (a write that raises mid-apply).
class TIOEditFailingView : public TObject, public IConfigObjView {
public:
    // The view holds the object by reference and unregisters from it in the destructor, so it must
    // be destroyed before the object is.
    explicit TIOEditFailingView(TObjectBasic& object) : FObject(object) { FObject.RegisterView(this); }
    ~TIOEditFailingView() override { FObject.UnregisterView(this); }
    TViewNotifyRoutine GetNotifyRoutine() override {
        // The routine reads Armed when a notification arrives, so a view that is already
        // registered can be switched on and off. Other kinds of notification pass without effect
        // even while it is armed.
        return [this](TObject*, const TViewNotification& record) {
            if (Armed && record.Kind == vnValueChanged)
                throw std::runtime_error("The view failed");
        };
    }
    QString GetViewName() const override { return QStringLiteral("FailingView"); }
    bool Armed = false;

private:
    TObjectBasic& FObject;
};

// A fresh project with one D8M unit for each test, so a change to a point in one test cannot be
// seen in the next. A test typically acts in the dialog through Edit, then reads the point,
// Errors() and SavedFile() to learn what was written.
class IOEditDialog : public ProjectTest {
protected:
    // Unit is what AddUnit returns. It gets its name before SaveToProject, so the saved unit
    // already carries it.
    IOEditDialog() : FProject(NewProject(QStringLiteral("IOEdit"))) {
        TUnits& units = *FProject->Units();
        Unit = AsUnitD8M(units.AddUnit(units.CreateUnit(QStringLiteral("D8M"))));
        Unit->SetUnitName(nullptr, QStringLiteral("U"));
        Unit->SaveToProject(true, false);
    }
    ~IOEditDialog() override {
        // Three rounds, since handling one event can post another. The limit of 20 ms a round
        // keeps a busy queue from holding up the test.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Deferred deletes are sent explicitly, because processEvents called outside a running
        // event loop does not carry out deleteLater requests. This body runs before the members
        // are destroyed, so the project still exists while the widgets go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The unit's first point of exactly that class.
    template <class T> T* First() const {
        // Comparing the class references passes over points of a derived class, which a
        // dynamic_cast would accept. The exact match is also what makes the static_cast valid.
        for (TIO* point : Unit->IOs()->Points())
            if (&point->ClassType() == &T::ClassRef())
                return static_cast<T*>(point);
        // This marks the test as failed but does not stop it; the caller goes on with a null
        // pointer.
        ADD_FAILURE() << "no point of the class";
        return nullptr;
    }
    // Opens the point's dialog through its own edit and acts in it; the modal result.
    int Edit(TIO* point, const std::function<void(TModalWindow&, TForm_ViewIOEdit&)>& action) {
        // The action has to be registered before EditModal, which returns once the dialog has
        // closed; it runs inside that call. The tests' actions end with a click on OK or Cancel,
        // which is what lets the call return. A failed ASSERT leaves the action, not the test.
        const TNextModal dialog(QStringLiteral("Form_ViewIOEdit"), [&](TModalWindow& window) {
            auto* form = qobject_cast<TForm_ViewIOEdit*>(&window.Widget());
            ASSERT_NE(form, nullptr);
            action(window, *form);
        });
        const int result = point->EditModal(nullptr);
        // If the dialog did not open, the expectations inside the action would not run at all and
        // the test could pass for nothing; this check catches that.
        EXPECT_TRUE(dialog.Acted());
        return result;
    }
    // The project file as saved now (fixed clock: equal content, equal bytes).
    QByteArray SavedFile() const {
        // Saving before reading brings the file up to date with the project in memory, so two
        // results differ when a point was changed, even if the dialog itself saved nothing.
        FProject->GetXMLProject()->Save();
        return FileBytes(FProject->GetXMLProject()->FileName());
    }
    // The texts pile up until FUi.Clear(), so a count or an exact list covers all the dialogs a
    // test has opened since then.
    QStringList Errors() const { return FUi.Texts(TMsgDlgType::Error); }
    static QStringList ShownPanels(const TForm_ViewIOEdit& form) {
        QStringList names;
        // isHidden asks for the panel's own state, so it also works on a form that has not been
        // shown, where isVisible would be false for all of them. The names keep the order of
        // Panels(), and the expected lists depend on it.
        for (const QFrame* panel : form.Panels())
            if (!panel->isHidden())
                names << panel->objectName();
        return names;
    }

    std::unique_ptr<TProject> FProject;
    // Not owned: it points into the project and is valid as long as FProject is.
    TUnitD8M* Unit = nullptr;
};

// ---- the panels ----

TEST_F(IOEditDialog, EachKindShowsItsPanelsAndTheClientEndsAtTheButtons) {
    struct TCase {
        const char* Kind;
        TIO* Point;
        bool DisplayScaling;
        QStringList Panels;
    };
    // The analogue output appears twice, because whether it has a scaling panel depends on the
    // setting and not on the point. The analogue input shows its scaling panel with the setting
    // off.
    const std::vector<TCase> cases{
        {"digital input", First<TIODin>(), false, {"Panel_Name", "Panel_DebounceTime", "Panel_Bottom"}},
        {"digital output",
         First<TIODot>(),
         false,
         {"Panel_Name", "Panel_FailSafeTime", "Panel_FailSafeState", "Panel_Bottom"}},
        {"pulsed output", First<TIOPot>(), false, {"Panel_Name", "Panel_UpdateTime", "Panel_Bottom"}},
        {"analogue input",
         First<TIOAin>(),
         false,
         {"Panel_Name", "Panel_FilterTime", "Panel_Scaling", "Panel_SetPoint", "Panel_Bottom"}},
        {"analogue output, scaling off",
         First<TIOAot>(),
         false,
         {"Panel_Name", "Panel_FailSafeTime", "Panel_FailSafeValue", "Panel_Bottom"}},
        {"analogue output, scaling on",
         First<TIOAot>(),
         true,
         {"Panel_Name", "Panel_FailSafeTime", "Panel_FailSafeValue", "Panel_Scaling", "Panel_Bottom"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        // The setting must stand before the dialog is built, as the choice of panels depends on
        // it. The folder lives for one round, so the next case starts from its own setting.
        const TIOEditProgramFolder folder(c.DisplayScaling, false);
        EXPECT_EQ(Edit(c.Point,
                       [&](TModalWindow& window, TForm_ViewIOEdit& form) {
                           EXPECT_EQ(window.Caption(), "IO Edit");
                           EXPECT_EQ(ShownPanels(form), c.Panels);
                           // QRect::bottom() is top + height - 1. For a panel at 200 with a height
                           // of 40 it gives 239, and one more gives 240, which the form's height
                           // must equal: no gap below the buttons and nothing cut off.
                           EXPECT_EQ(form.Panel_Bottom->geometry().bottom() + 1, form.height());
                           // Without a scaling panel the editor is null, so the width is compared
                           // just for the kinds that have one.
                           EXPECT_EQ(form.ScalingEditor() != nullptr, c.Panels.contains("Panel_Scaling"));
                           if (form.ScalingEditor()) {
                               EXPECT_GE(form.width(), form.ScalingEditor()->width());
                           }
                           EXPECT_EQ(window.Find<QLineEdit>("Edit_Name")->text(), c.Point->GetName());
                           EXPECT_TRUE(form.BitBtn_OK->isEnabled());
                           window.Click("BitBtn_Cancel");
                       }),
                  mrCancel);
    }
}

TEST_F(IOEditDialog, SeveralPointsHideTheName) {
    TIODin* point = First<TIODin>();
    // The form is built directly, since a point's own edit opens it for that point alone. The same
    // point listed twice already counts as several. No modal loop runs, and the unique_ptr owns
    // the form.
    const std::unique_ptr<TForm_View> form(TForm_View::BuildOfClassForObjects(
        TForm_ViewIOEdit::ClassRef(), nullptr, TObjectArray{point, point}, point, nullptr));
    auto* dialog = qobject_cast<TForm_ViewIOEdit*>(form.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ShownPanels(*dialog), QStringList({"Panel_DebounceTime", "Panel_Bottom"}));
}

// ---- digital output: fail-safe ----

TEST_F(IOEditDialog, ADisabledFailSafeTimeEnablesAt120AndAppliesWithStateAndName) {
    TIODot* point = First<TIODot>();
    // A time of 0 is how a disabled fail-safe is stored, and the steps below start from that
    // state.
    ASSERT_EQ(point->GetFailSafeTime(), 0);
    EXPECT_EQ(Edit(point,
                   [&](TModalWindow& window, TForm_ViewIOEdit& form) {
                       auto* time = window.Find<QLineEdit>("Edit_FailSafeTime");
                       EXPECT_EQ(time->text(), "0");
                       EXPECT_FALSE(time->isEnabled());
                       EXPECT_FALSE(form.Label_FailSafeTime->isEnabled());
                       EXPECT_TRUE(window.Find<QCheckBox>("CheckBox_FailSafeDisable")->isChecked());
                       EXPECT_EQ(form.Label_FailSafeTimeUnits->text(), "Sec");
                       EXPECT_TRUE(window.Find<QRadioButton>("RadioButton_FailSafeOff")->isChecked());
                       // Clearing the box puts in 120, ticking it goes back to 0, and clearing it
                       // again leaves 120 to be applied. The time stored at the end therefore
                       // comes from the box, not from typing.
                       window.Check("CheckBox_FailSafeDisable", false);
                       EXPECT_EQ(time->text(), "120");
                       EXPECT_TRUE(time->isEnabled());
                       window.Check("CheckBox_FailSafeDisable", true);
                       EXPECT_EQ(time->text(), "0");
                       window.Check("CheckBox_FailSafeDisable", false);
                       window.Check("RadioButton_FailSafeOn", true);
                       window.Enter("Edit_Name", "Pump Run");
                       SaveScreenshot(window.Widget(), QStringLiteral("io-edit-digital-output"));
                       window.Click("BitBtn_OK");
                   }),
              mrOk);
    EXPECT_EQ(point->GetFailSafeTime(), 120);
    EXPECT_TRUE(point->GetFailSafeState());
    EXPECT_EQ(point->GetName(), "Pump Run");
    // The name is read a second way, through the register names of the unit, because both must
    // agree after a rename.
    EXPECT_EQ(Unit->IOs()->GetRegisterName(point->GetRegister()), "Pump Run");
    EXPECT_TRUE(Errors().isEmpty());
    // A stored time reopens enabled with "Disable" clear; the name is selected, so typing replaces it.
    Edit(point, [&](TModalWindow& window, TForm_ViewIOEdit&) {
        auto* name = window.Find<QLineEdit>("Edit_Name");
        EXPECT_EQ(name->selectedText(), "Pump Run");
        // With nothing selected the keys would be added to the old text, giving "Pump RunValve"
        // with the cursor at the end.
        QTest::keyClicks(name, QStringLiteral("Valve"));
        EXPECT_EQ(name->text(), "Valve");
        EXPECT_EQ(window.Find<QLineEdit>("Edit_FailSafeTime")->text(), "120");
        EXPECT_TRUE(window.Find<QLineEdit>("Edit_FailSafeTime")->isEnabled());
        EXPECT_FALSE(window.Find<QCheckBox>("CheckBox_FailSafeDisable")->isChecked());
        EXPECT_TRUE(window.Find<QRadioButton>("RadioButton_FailSafeOn")->isChecked());
        window.Click("BitBtn_Cancel");
    });
}

// ---- refusals ----

TEST_F(IOEditDialog, ARefusedValueShowsItsMessageKeepsTheDialogOpenAndWritesNothing) {
    struct TCase {
        const char* Name;
        TIO* Point;
        const char* Edit;
        QString Text;
        const char* Message;
    };
    // Its default name provides the clash for the last case. That works as long as the first
    // digital input is not itself the point at index 1.
    TIO* otherPoint = Unit->IOs()->Points().at(1);
    // Several range cases lie one past the limit: 61 for 60, 1001 for 1000, 65536 for 65535. "abc"
    // and "1.5" fail earlier, in parsing, since the update time takes whole numbers, and so they
    // get the "Invalid" message instead of the range one.
    const std::vector<TCase> cases{
        {"debounce", First<TIODin>(), "Edit_DebounceTime", "abc", "Invalid Debounce Time"},
        {"debounce range", First<TIODin>(), "Edit_DebounceTime", "61",
         "The debounce time is outside the valid range (0 to 60 Sec)"},
        {"filter range", First<TIOAin>(), "Edit_FilterTime", "1001",
         "The filter time is outside the valid range (0 to 1000 Sec)"},
        {"update time", First<TIOPot>(), "Edit_UpdateTime", IOEditUserNumber("1.5"), "Invalid Update Time"},
        {"update time range", First<TIOPot>(), "Edit_UpdateTime", "65536",
         "The update time is outside the valid range (0 to 65535 Sec)"},
        {"fail-safe time", First<TIODot>(), "Edit_FailSafeTime", "70000",
         "The fail-safe time is outside the valid range (0 to 65535 Sec)"},
        {"fail-safe value", First<TIOAot>(), "Edit_FailSafeValue", "26",
         "The Fail-Safe Value is outside the valid range (0 to 24 mA)"},
        // Within the field's limits, beyond what the 0-20 mA output drives.
        {"fail-safe value beyond the output", First<TIOAot>(), "Edit_FailSafeValue", "25",
         "The Fail-Safe Value is outside the valid range (0 to 24 mA)"},
        {"set point range", First<TIOAin>(), "Edit_Low", "1001",
         "Low setpoint value is outside the valid range (0 to 1000 mA)"},
        {"name", First<TIODin>(), "Edit_Name", otherPoint->GetDefaultName(), "IO Name is not Unique"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared for each case, because the comparison after the dialog expects exactly one
        // message.
        FUi.Clear();
        const QByteArray before = SavedFile();
        EXPECT_EQ(Edit(c.Point,
                       [&](TModalWindow& window, TForm_ViewIOEdit& form) {
                           // The time edit is disabled while "Disable" is ticked, as it is for a
                           // stored time of 0, so the box is cleared before anything is typed.
                           // Kinds without the panel skip this step.
                           if (auto* check = form.CheckBox_FailSafeDisable;
                               !form.Panel_FailSafeTime->isHidden())
                               window.Check(check->objectName(), false);
                           window.Enter(c.Edit, c.Text);
                           window.Click("BitBtn_OK");
                           // OK must have left the window up after the refusal. The Cancel that
                           // follows is what ends the dialog, hence mrCancel as the result.
                           EXPECT_TRUE(window.Widget().isVisible());
                           window.Click("BitBtn_Cancel");
                       }),
                  mrCancel);
        EXPECT_EQ(Errors(), QStringList{c.Message});
        EXPECT_EQ(SavedFile(), before);
    }
}

TEST_F(IOEditDialog, SetPointsMayBeEqualButLowMustNotExceedHigh) {
    TIOAin* point = First<TIOAin>();
    EXPECT_EQ(Edit(point,
                   [&](TModalWindow& window, TForm_ViewIOEdit&) {
                       // A low of 6 over a high of 5 is refused, and the dialog stays open for the
                       // correction. The low is then set to 5, and 5 against 5 passes, so the
                       // limit itself is allowed.
                       window.Enter("Edit_Low", "6");
                       window.Enter("Edit_High", "5");
                       window.Click("BitBtn_OK");
                       EXPECT_EQ(Errors(),
                                 QStringList{"The low setpoint must be smaller than the high setpoint"});
                       window.Enter("Edit_Low", "5");
                       window.Check("CheckBox_Window", true);
                       window.Click("BitBtn_OK");
                   }),
              mrOk);
    EXPECT_EQ(point->GetSetPointLow(), 5);
    EXPECT_EQ(point->GetSetPointHigh(), 5);
    EXPECT_TRUE(point->GetSetpointWindow());
    EXPECT_FALSE(point->GetSetPointInvert());
    // This is still the one message from the first click; the second OK added none.
    EXPECT_EQ(Errors().size(), 1);
}

TEST_F(IOEditDialog, ARefusedSetPointAfterAChangedFilterTimeLeavesThePointAndTheFileAsTheyWere) {
    TIOAin* point = First<TIOAin>();
    const double filterTime = point->GetFilterTime();
    const QByteArray before = SavedFile();
    Edit(point, [&](TModalWindow& window, TForm_ViewIOEdit&) {
        // The 7 is valid by itself; the refusal comes from the low of 6 above the high of 5. If
        // the filter time were written and left in place before the set points were checked, the
        // point would still hold 7 after Cancel.
        window.Enter("Edit_FilterTime", "7");
        window.Enter("Edit_Low", "6");
        window.Enter("Edit_High", "5");
        window.Click("BitBtn_OK");
        window.Click("BitBtn_Cancel");
    });
    EXPECT_EQ(point->GetFilterTime(), filterTime);
    EXPECT_EQ(SavedFile(), before);
}

TEST_F(IOEditDialog, AWriteThatFailsHalfwayPutsThePointBackAndKeepsTheDialogOpen) {
    TIOAin* point = First<TIOAin>();
    const double filterTime = point->GetFilterTime();
    const double high = point->GetSetPointHigh();
    const QString name = point->GetName();
    const QByteArray before = SavedFile();
    // Registered after the snapshot is taken. As a local it unregisters at the end of the test,
    // while the project and its point still exist.
    TIOEditFailingView failing(*point);
    failing.Armed = true;
    Edit(point, [&](TModalWindow& window, TForm_ViewIOEdit&) {
        // Three fields change, so it is not enough to restore the one whose write failed.
        window.Enter("Edit_FilterTime", "7");
        window.Enter("Edit_High", "9");
        window.Enter("Edit_Name", "Tank Level");
        window.Click("BitBtn_OK");
        EXPECT_TRUE(window.Widget().isVisible());
        // The text of the exception reaches the user as an error message, and the exception does
        // not leave the dialog.
        EXPECT_EQ(Errors(), QStringList{"The view failed"});
        // The values are read before Cancel and with the view still armed, so it is the failed OK
        // that must have put them back, not the closing of the dialog.
        EXPECT_EQ(point->GetFilterTime(), filterTime);
        EXPECT_EQ(point->GetSetPointHigh(), high);
        EXPECT_EQ(point->GetName(), name);
        // Disarmed first, so that a notification sent while the dialog closes cannot throw.
        failing.Armed = false;
        window.Click("BitBtn_Cancel");
    });
    EXPECT_EQ(SavedFile(), before);
}

TEST_F(IOEditDialog, NumbersAreReadInTheUsersFormat) {
    TIODin* point = First<TIODin>();
    EXPECT_EQ(Edit(point,
                   [&](TModalWindow& window, TForm_ViewIOEdit&) {
                       EXPECT_EQ(window.Find<QLineEdit>("Edit_DebounceTime")->text(),
                                 IOEditUserNumber("0.5"));
                       // The blanks around the number are dropped in parsing, so " 1.5 " is stored
                       // as 1.5.
                       window.Enter("Edit_DebounceTime", IOEditUserNumber(" 1.5 "));
                       window.Click("BitBtn_OK");
                   }),
              mrOk);
    EXPECT_EQ(point->GetDebounceTime(), 1.5);
    // The literal "1,5" is a number only where the comma is the decimal separator, so this part is
    // skipped on other PCs. The dialog part above builds its text for the local separator and runs
    // everywhere.
    if (LocalFormatSettings().DecimalSeparator == QLatin1Char(',')) {
        QString message;
        double value = 0;
        EXPECT_TRUE(StrToFloatChecked("1,5", "bad", "range", false, message, value, {0, 60, 0.5}));
        EXPECT_EQ(value, 1.5);
    }
}

TEST(IOEditNumberEntry, CheckedParsingAnswersTheValueOrTheMessage) {
    // No project is needed here, so the test brings its own UI services. The scope is declared
    // after them and therefore ends first.
    TScriptedUiServices ui;
    const TUiServicesScope scope(ui);
    struct TIntCase {
        QString Text;
        bool Valid;
        const char* Message;
    };
    // Both limits belong to the range: 0 and 100 pass, while 101 and -1 give the range message.
    // Empty text counts as invalid and is not read as zero.
    for (const TIntCase& c : std::vector<TIntCase>{{" 12 ", true, ""},
                                                   {"0", true, ""},
                                                   {"100", true, ""},
                                                   {"101", false, "range"},
                                                   {"-1", false, "range"},
                                                   {"abc", false, "invalid"},
                                                   {"", false, "invalid"}}) {
        SCOPED_TRACE(c.Text.toStdString());
        QString message;
        std::int32_t value = 0;
        // With false the message comes back through the parameter and nothing is shown, which the
        // check of ui.Requests() below confirms. For a valid text the message stays empty.
        EXPECT_EQ(StrToIntChecked(c.Text, "invalid", "range", false, message, value, {0, 100, 5}), c.Valid);
        EXPECT_EQ(message, c.Message);
    }
    struct TFloatCase {
        QString Text;
        bool Valid;
        const char* Message;
        double Value;
    };
    // A number past the limit is refused but still handed back, as with 60.001 over 60. "NAN"
    // parses as a number and then fails the range, so it gets the range message and not the
    // invalid one.
    for (const TFloatCase& c : std::vector<TFloatCase>{{IOEditUserNumber("0.25"), true, "", 0.25},
                                                       {IOEditUserNumber(" 60 "), true, "", 60},
                                                       {IOEditUserNumber("60.001"), false, "range", 60.001},
                                                       {"x1", false, "invalid", 0},
                                                       {"NAN", false, "range", 0}}) {
        SCOPED_TRACE(c.Text.toStdString());
        QString message;
        double value = 0;
        EXPECT_EQ(StrToFloatChecked(c.Text, "invalid", "range", false, message, value, {0, 60, 0.5}),
                  c.Valid);
        EXPECT_EQ(message, c.Message);
        // The value is compared where the text was read as a number, so "x1" is left out. NaN is
        // left out too, because it is unequal to every value, itself included.
        if ((c.Valid || QString(c.Message) == "range") && !std::isnan(value)) {
            EXPECT_EQ(value, c.Value);
        }
    }
    EXPECT_TRUE(ui.Requests().isEmpty());
    QString message;
    std::int32_t value = 0;
    // With true the same message is also shown as an error. "abc" fails in parsing, so the range
    // text plays no part.
    EXPECT_FALSE(StrToIntChecked("abc", "Invalid Update Time", "range", true, message, value, {0, 10, 1}));
    EXPECT_EQ(ui.Texts(TMsgDlgType::Error), QStringList{"Invalid Update Time"});
}

// ---- the scaling pane ----

class IOScalingPane : public IOEditDialog {
protected:
    // Builds the pane by itself, outside the dialog, and hands it to the caller to own.
    // RefreshAllUpdating runs before the return, so tests can read the point's values and labels
    // from the controls at once.
    std::unique_ptr<TFrame_ViewIOScalingEdit3> Pane(TIOAnalogue* point) {
        std::unique_ptr<TFrame_ViewIOScalingEdit3> pane(
            TFrame_View::BuildForObject<TFrame_ViewIOScalingEdit3>(nullptr, point));
        pane->RefreshAllUpdating();
        return pane;
    }
    static void Enter(TFrame_ViewIOScalingEdit3& pane, const QString& low, const QString& high, int regLow,
                      int regHigh) {
        // Custom is chosen before the values go in, because a fixed type brings its own range and
        // disables the fields. The four assignments pass through mixed states that may be invalid;
        // the tests look at the state after the last one.
        pane.ComboBox_ScaleType->setCurrentIndex(TFrame_ViewIOScalingEdit3::scCustom);
        pane.Edit_AnalogueLow->setText(low);
        pane.Edit_AnalogueHigh->setText(high);
        pane.SpinEdit_RegisterLow->SetValue(regLow);
        pane.SpinEdit_RegisterHigh->SetValue(regHigh);
    }
};

TEST_F(IOScalingPane, EveryEditIsCheckedInOrderWithErrorsInRedAndNotesInBlue) {
    struct TCase {
        const char* Low;
        const char* High;
        int RegLow;
        int RegHigh;
        QString Message; // the whole text, or its start for notes
        bool Valid;
        std::vector<const char*> Red;
    };
    // A wrong order of the engineering values colours no field, while equal registers or an
    // unreadable number colour the fields at fault. Two errors are joined by a line break, the
    // engineering one first. For 4 to 20 over registers 0 to 65535, a straight line drops under 0
    // below 4 mA; that earns a note, and the pane stays valid.
    const std::vector<TCase> cases{
        {"20",
         "4",
         8192,
         49152,
         "Engineering low value must be small than engineering high value.",
         false,
         {}},
        {"0",
         "20",
         8192,
         8192,
         "Register low and high values must not be the same.",
         false,
         {"SpinEdit_RegisterLow", "SpinEdit_RegisterHigh"}},
        {"0", "0.00005", 8192, 49152, "Increase the engineering range.\r\n  (Scaling is to high)", false, {}},
        {"abc",
         "20",
         8192,
         49152,
         "Invalid engineering low value",
         false,
         {"Edit_AnalogueLow", "Label_AnalogueLowUnits"}},
        {"0",
         "x",
         8192,
         49152,
         "Invalid engineering high value",
         false,
         {"Edit_AnalogueHigh", "Label_AnalogueHighUnits"}},
        {"20",
         "4",
         8192,
         8192,
         "Engineering low value must be small than engineering high value.\r\nRegister low and high values "
         "must "
         "not be the same.",
         false,
         {"SpinEdit_RegisterLow", "SpinEdit_RegisterHigh"}},
        {"4", "20", 0, 65535, "Note: Register value will go negative below ", true, {}},
        {"0", "20", 8192, 49152, "", true, {}},
    };
    TIOAin* point = First<TIOAin>();
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Low) + " " + c.High + " " + std::to_string(c.RegLow));
        // A new pane for each case, so that red left over from the previous case cannot hide a
        // missing or a stray colour.
        const auto pane = Pane(point);
        Enter(*pane, IOEditUserNumber(c.Low), IOEditUserNumber(c.High), c.RegLow, c.RegHigh);
        EXPECT_EQ(pane->IsValid(), c.Valid);
        // Only the start is compared here, since a note goes on after its fixed words. For errors
        // the whole text is compared as well, which catches a second error line that was not
        // expected.
        EXPECT_EQ(pane->Label_Message->text().left(c.Message.size()), c.Message);
        if (!c.Valid) {
            EXPECT_EQ(pane->Label_Message->text(), c.Message);
        }
        // The colour follows validity alone: a valid pane has the note colour even when the
        // expected message is empty.
        EXPECT_EQ(TextColour(pane->Label_Message), c.Valid ? NoteTextColour() : ErrorTextColour());
        EXPECT_EQ(!pane->Chart_Scale->isHidden(), c.Valid);
        // All six controls are checked, not just those expected in red, so a colour on a field
        // that is not at fault fails too.
        for (const char* name :
             {"Edit_AnalogueLow", "Edit_AnalogueHigh", "SpinEdit_RegisterLow", "SpinEdit_RegisterHigh",
              "Label_AnalogueLowUnits", "Label_AnalogueHighUnits"}) {
            // The QString makes this a comparison of text; comparing two const char* would compare
            // addresses.
            const bool red = std::find_if(c.Red.begin(), c.Red.end(),
                                          [&](const char* r) { return QString(r) == name; }) != c.Red.end();
            EXPECT_EQ(TextColour(pane->findChild<QWidget*>(name)),
                      red ? ErrorTextColour() : WindowTextColour())
                << name;
        }
    }
}

TEST_F(IOScalingPane, TheUnitAndHexLabelsFollowThePointAndTheRegisters) {
    const auto input = Pane(First<TIOAin>());
    // The arrow shows the direction of the conversion: from current to register for an input, from
    // register to current for an output.
    EXPECT_EQ(input->Label_AnalogueLowUnits->text(), "mA        ==>");
    // The default registers are 8192 and 49152, which are 2000 and C000 in hexadecimal. The label
    // is padded to four digits, so 4095 further down reads 0FFF and not FFF.
    EXPECT_EQ(input->Label_RegisterLowUnits->text(), "2000 Hex");
    EXPECT_EQ(input->Label_RegisterHighUnits->text(), "C000 Hex");
    input->SpinEdit_RegisterHigh->SetValue(4095);
    EXPECT_EQ(input->Label_RegisterHighUnits->text(), "0FFF Hex");
    EXPECT_EQ(input->ComboBox_ScaleType->currentText(), "Default");
    EXPECT_FALSE(input->Edit_AnalogueLow->isEnabled());
    const auto output = Pane(First<TIOAot>());
    EXPECT_EQ(output->Label_AnalogueHighUnits->text(), "mA        <==");
}

TEST_F(IOScalingPane, AFixedScaleTypeSetsItsRangeAndTheDialogAppliesIt) {
    TIOAin* point = First<TIOAin>();
    EXPECT_EQ(Edit(point,
                   [&](TModalWindow& window, TForm_ViewIOEdit& form) {
                       TFrame_ViewIOScalingEdit3& pane = *form.ScalingEditor();
                       EXPECT_EQ(pane.ComboBox_ScaleType->currentText(), "Default");
                       window.Choose("ComboBox_ScaleType", TFrame_ViewIOScalingEdit3::scCustom);
                       EXPECT_TRUE(pane.Edit_AnalogueLow->isEnabled());
                       // This low value makes the range invalid, and the dialog's OK button must
                       // follow the pane's state at once, without a click.
                       pane.Edit_AnalogueLow->setText(IOEditUserNumber("20"));
                       EXPECT_FALSE(form.BitBtn_OK->isEnabled());
                       // The range is now in the right order but just 0.00002 wide, narrower than
                       // the 0.00005 that the pane refuses over the default registers. The
                       // screenshot records that state.
                       pane.Edit_AnalogueHigh->setText(IOEditUserNumber("20.00002"));
                       SaveScreenshot(window.Widget(), QStringLiteral("io-edit-scaling-refused"));
                       // The fixed type replaces what was typed, 0 to 20 against 0 to 4095. That
                       // removes the error, so the chart comes back and OK is enabled again.
                       window.Choose("ComboBox_ScaleType", TFrame_ViewIOScalingEdit3::sc12Bit);
                       EXPECT_EQ(pane.SpinEdit_RegisterLow->Value(), 0);
                       EXPECT_EQ(pane.SpinEdit_RegisterHigh->Value(), 4095);
                       EXPECT_EQ(pane.Edit_AnalogueLow->text(), "0");
                       EXPECT_EQ(pane.Edit_AnalogueHigh->text(), "20");
                       EXPECT_FALSE(pane.Edit_AnalogueLow->isEnabled());
                       EXPECT_FALSE(pane.SpinEdit_RegisterHigh->isEnabled());
                       EXPECT_TRUE(form.BitBtn_OK->isEnabled());
                       EXPECT_FALSE(pane.Chart_Scale->isHidden());
                       // A second fixed type is chosen before OK, so the point must take the last
                       // choice and nothing of the 12-bit range.
                       window.Choose("ComboBox_ScaleType", TFrame_ViewIOScalingEdit3::sc16BitUnsigned);
                       window.Click("BitBtn_OK");
                   }),
              mrOk);
    EXPECT_EQ(point->GetScaleType(), 8);
    EXPECT_EQ(point->GetRegLow(), 0);
    EXPECT_EQ(point->GetRegHigh(), 65535);
    // The stored type is recognised on reopening. Going to Custom and changing one register gives
    // a range of 0 to 60000, which the next opening has to show as "Custom".
    Edit(point, [&](TModalWindow& window, TForm_ViewIOEdit& form) {
        EXPECT_EQ(form.ScalingEditor()->ComboBox_ScaleType->currentText(), "16 Bit Unsigned");
        window.Choose("ComboBox_ScaleType", TFrame_ViewIOScalingEdit3::scCustom);
        form.ScalingEditor()->SpinEdit_RegisterHigh->SetValue(60000);
        window.Click("BitBtn_OK");
    });
    EXPECT_EQ(point->GetRegHigh(), 60000);
    Edit(point, [&](TModalWindow& window, TForm_ViewIOEdit& form) {
        EXPECT_EQ(form.ScalingEditor()->ComboBox_ScaleType->currentText(), "Custom");
        EXPECT_TRUE(form.ScalingEditor()->Edit_AnalogueLow->isEnabled());
        SaveScreenshot(window.Widget(), QStringLiteral("io-edit-analogue-input"));
        window.Choose("ComboBox_ScaleType", TFrame_ViewIOScalingEdit3::scDefault);
        window.Click("BitBtn_OK");
    });
    EXPECT_EQ(point->GetScaleType(), 0);
}

TEST_F(IOScalingPane, AnInvertedRangeDrawsTheFullRangeFromTheTopDown) {
    TIOAin* point = First<TIOAin>();
    const auto pane = Pane(point);
    // The register falls from 49152 to 8192 while the current rises from 0 to 20, a slope of -2048
    // counts per mA. That falling line is what makes the pane inverted.
    Enter(*pane, IOEditUserNumber("0"), IOEditUserNumber("20"), 49152, 8192);
    ASSERT_TRUE(pane->IsValid());
    EXPECT_TRUE(pane->IsInverted());
    // Zero and span are taken from the pane, so the expected points are computed with the very
    // scale the chart uses. The span stays a float, as rounding it differently would shift the
    // points.
    const std::int32_t zero = pane->Zero();
    const float span = pane->Span();
    const double top = point->GetEngMax();
    // The full line runs between registers -32768 and 65535 but is cut at the point's own
    // engineering limits. At -2048 counts per mA from 49152 at 0, the lowest register falls at 40
    // mA and the highest just above -8 mA; whichever of limit and register end is reached first
    // becomes the end point.
    const double engAtLowest = point->RegToEngWith(zero, -32768, span);
    const double engAtHighest = point->RegToEngWith(zero, 65535, span);
    const QPointF first =
        top < engAtLowest ? QPointF(top, point->EngToRegWith(zero, top, span)) : QPointF(engAtLowest, -32768);
    const QPointF second =
        point->GetDefaultEngLow() > engAtHighest
            ? QPointF(point->GetDefaultEngLow(), point->EngToRegWith(zero, point->GetDefaultEngLow(), span))
            : QPointF(engAtHighest, 65535);
    EXPECT_EQ(pane->SeriesPoints(0), QList<QPointF>({first, second}));
    // The second series holds the entered range itself, in the order of the engineering values and
    // not of the registers.
    EXPECT_EQ(pane->SeriesPoints(1), QList<QPointF>({QPointF(0, 49152), QPointF(20, 8192)}));
    EXPECT_EQ(pane->Series1->name(), "FullRange");
    // Not inverted: from the default engineering low (or the lowest register) up.
    Enter(*pane, IOEditUserNumber("0"), IOEditUserNumber("20"), 0, 65535);
    EXPECT_FALSE(pane->IsInverted());
    EXPECT_EQ(pane->SeriesPoints(0).first(), QPointF(0, point->EngToRegWith(pane->Zero(), 0, pane->Span())));
}

TEST_F(IOScalingPane, AFactorBeyondTheFieldsRangeIsRefusedBeforeAnythingIsWritten) {
    TIOAin* point = First<TIOAin>();
    const QByteArray before = SavedFile();
    Edit(point, [&](TModalWindow& window, TForm_ViewIOEdit& form) {
        window.Enter("Edit_FilterTime", "9");
        window.Choose("ComboBox_ScaleType", TFrame_ViewIOScalingEdit3::scCustom);
        form.ScalingEditor()->Edit_AnalogueLow->setText(IOEditUserNumber("0"));
        // The pane accepts this range, as the ASSERT confirms, so OK is enabled and the refusal
        // has to come from the dialog when it applies. With the registers at their defaults, 40960
        // counts would be spread over 0.001 mA.
        form.ScalingEditor()->Edit_AnalogueHigh->setText(IOEditUserNumber("0.001"));
        ASSERT_TRUE(form.ScalingEditor()->IsValid());
        window.Click("BitBtn_OK");
        EXPECT_EQ(Errors().size(), 1);
        EXPECT_TRUE(Errors().value(0).startsWith("The scaling factor ")) << Errors().value(0).toStdString();
        window.Click("BitBtn_Cancel");
    });
    // The 5 is the value the point had before; the valid 9 typed above must not have been written
    // ahead of the refusal.
    EXPECT_EQ(point->GetFilterTime(), 5);
    EXPECT_EQ(SavedFile(), before);
}

// ---- the set-point picture ----

TEST_F(IOEditDialog, TheTwoBoxesPickThePictureAndAMissingFolderHidesIt) {
    TIOAin* point = First<TIOAin>();
    {
        // The inner block ends this folder before the one without pictures is made, so the two do
        // not overlap.
        const TIOEditProgramFolder folder(false, true);
        Edit(point, [&](TModalWindow& window, TForm_ViewIOEdit& form) {
            TFrame_ViewIOSetpointParamEdit& pane = *form.SetpointEditor();
            struct TCase {
                bool Window;
                bool Invert;
                const char* File;
            };
            for (const TCase& c :
                 {TCase{false, false, "SetpointStandard.BMP"}, TCase{false, true, "SetpointStandardInv.BMP"},
                  TCase{true, false, "SetpointWindow.BMP"}, TCase{true, true, "SetpointWindowInv.BMP"}}) {
                // Both boxes are set in each round, so the picture expected does not depend on
                // what the previous round left.
                window.Check("CheckBox_Window", c.Window);
                window.Check("CheckBox_Invert", c.Invert);
                // Only the end of the path is compared, because the folder in front of it belongs
                // to the test's own settings file.
                EXPECT_TRUE(pane.PictureFile().endsWith(QStringLiteral("/IMG/") + c.File)) << c.File;
                EXPECT_FALSE(pane.Image_Setpoint->isHidden());
            }
            SaveScreenshot(window.Widget(), QStringLiteral("io-edit-setpoint-window-inverted"));
            window.Click("BitBtn_Cancel");
        });
    }
    const TIOEditProgramFolder folder(false, false);
    Edit(point, [&](TModalWindow& window, TForm_ViewIOEdit& form) {
        // Ticking a box makes the pane look for a picture again. With none in the folder it hides
        // the image and reports an empty path, and OK stays enabled: the picture is no condition
        // for editing.
        window.Check("CheckBox_Window", true);
        EXPECT_TRUE(form.SetpointEditor()->Image_Setpoint->isHidden());
        EXPECT_TRUE(form.SetpointEditor()->PictureFile().isEmpty());
        EXPECT_TRUE(form.BitBtn_OK->isEnabled());
        window.Click("BitBtn_Cancel");
    });
}

} // namespace
