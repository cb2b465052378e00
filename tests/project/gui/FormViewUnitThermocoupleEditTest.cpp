#include "project/gui/FormViewUnitThermocoupleEdit.h"

#include "definitions/ClassListRegisterer.h"
#include "foundation/gui/SpinEdit.h"
#include "project/ThermoCoupleObject.h"
#include "project/UnitClassD8.h"
#include "project/gui/ProjectGuiRegistrations.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The parent of the option, acting as the project: counts the 1901 it gets.
class TCountingProject : public TObjectBase {
    T_DECLARE_CLASS(TCountingProject)
public:
    void HandleNotification(const TViewNotification& record, TObject*) override {
        Modifications += record.Kind == vnDocumentModified ? 1 : 0;
    }
    int Modifications = 0;
};
T_DEFINE_OBJECT_CLASS(TCountingProject, TObjectBase)

class ThermocoupleDialog : public testing::Test {
protected:
    // The option is built with the project as its parent, so its change notices can reach the
    // counter.
    ThermocoupleDialog()
        : FProject(TObjectBasic::Build<TCountingProject>()),
          FDevice(TObjectBasic::BuildWithParent<TThermoCoupleDevice>(FProject.get())) {
        TObjectBasic::SetProjectClass(&TCountingProject::ClassRef());
    }
    // The project class is static and would otherwise stay set for tests that run afterwards.
    ~ThermocoupleDialog() override { TObjectBasic::SetProjectClass(nullptr); }

    // Accepts any object: the form works out for itself whether it was given an option, a unit or
    // neither. The caller owns the returned form.
    std::unique_ptr<TForm_ViewUnitThermocoupleEdit> Open(TObject* object) {
        return std::unique_ptr<TForm_ViewUnitThermocoupleEdit>(
            TForm_View::BuildForObject<TForm_ViewUnitThermocoupleEdit>(nullptr, object));
    }
    // Looks a control up by type and object name. A miss is recorded as a failure with the name,
    // and null is returned.
    template <class T> static T* Control(QWidget& form, const char* name) {
        T* control = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // Runs the dialog modally and presses the button once it shows.
    static int RunAndPress(TForm_ViewUnitThermocoupleEdit& form, const char* button) {
        QPushButton* pressed = Control<QPushButton>(form, button);
        // The zero timer cannot fire until an event loop runs, which happens inside ShowModal.
        // Clicking before that call would come too early, and clicking after it would never be
        // reached.
        QTimer::singleShot(0, pressed, [pressed] { pressed->click(); });
        return form.ShowModal();
    }

    // Declared before the option so that it is built first and destroyed last; the option's parent
    // therefore outlives it.
    std::unique_ptr<TCountingProject> FProject;
    std::unique_ptr<TThermoCoupleDevice> FDevice;
};

} // namespace

TEST_F(ThermocoupleDialog, OpeningShowsTheStoredValues) {
    // The arguments after the first are type, error value and polarity: 3 shows as Type J, 77 as
    // the error value and 0 as Normal.
    FDevice->SetAll(nullptr, 3, 77, 0);
    auto form = Open(FDevice.get());
    EXPECT_EQ(form->windowTitle(), "Thermocouple Properties");
    EXPECT_EQ(form->Device(), FDevice.get());
    auto* type = Control<QComboBox>(*form, "ComboBox_Type");
    auto* polarity = Control<QComboBox>(*form, "ComboBox_Polarity");
    auto* errorValue = Control<TSpinEdit>(*form, "SpinEdit_ErrorValue");
    QStringList types;
    for (int i = 0; i < type->count(); ++i)
        types.append(type->itemText(i));
    // The position in the list is the stored type number, so the order of these entries must not
    // change.
    EXPECT_EQ(types, QStringList({"None", "Type T", "Type K", "Type J"}));
    EXPECT_EQ(polarity->count(), 2);
    EXPECT_EQ(polarity->itemText(1), "Reverse");
    EXPECT_EQ(type->currentText(), "Type J");
    EXPECT_EQ(polarity->currentText(), "Normal");
    EXPECT_EQ(errorValue->Value(), 77);
    EXPECT_EQ(errorValue->maximum(), 65535);
    EXPECT_EQ(errorValue->minimum(), 0);
    QPushButton* apply = Control<QPushButton>(*form, "BitBtn_OK");
    EXPECT_EQ(apply->text(), "Apply");
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(Control<QPushButton>(*form, "BitBtn_Cancel")->text(), "Cancel");
}

TEST_F(ThermocoupleDialog, ApplyStoresTheThreeValuesOnce) {
    auto form = Open(FDevice.get());
    Control<QComboBox>(*form, "ComboBox_Type")->setCurrentText("Type K");
    // A new option has polarity 1, so choosing Normal, which is 0, is a real change.
    Control<QComboBox>(*form, "ComboBox_Polarity")->setCurrentText("Normal");
    Control<TSpinEdit>(*form, "SpinEdit_ErrorValue")->SetValue(500);
    EXPECT_EQ(RunAndPress(*form, "BitBtn_OK"), 1);
    EXPECT_EQ(FDevice->GetType(), 2);
    EXPECT_EQ(FDevice->GetPolarity(), 0);
    EXPECT_EQ(FDevice->GetErrorValue(), 500);
    // Three values changed but the project is told once, so they are stored together.
    EXPECT_EQ(FProject->Modifications, 1);
}

TEST_F(ThermocoupleDialog, CancelChangesNothing) {
    auto form = Open(FDevice.get());
    Control<QComboBox>(*form, "ComboBox_Type")->setCurrentIndex(3);
    Control<TSpinEdit>(*form, "SpinEdit_ErrorValue")->SetValue(9);
    // Cancel ends the dialog with 2, where Apply gives 1.
    EXPECT_EQ(RunAndPress(*form, "BitBtn_Cancel"), 2);
    // These are the values of a new option: type 0, polarity 1 and error value 0.
    EXPECT_EQ(FDevice->GetType(), 0);
    EXPECT_EQ(FDevice->GetPolarity(), 1);
    EXPECT_EQ(FDevice->GetErrorValue(), 0);
    EXPECT_EQ(FProject->Modifications, 0);
}

TEST_F(ThermocoupleDialog, WithoutAnOptionApplyStaysDisabled) {
    // The project is neither an option nor a unit, so the form finds nothing to edit.
    auto form = Open(FProject.get());
    EXPECT_EQ(form->Device(), nullptr);
    EXPECT_EQ(form->Unit(), nullptr);
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox_Type")->currentText(), "");
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox_Polarity")->currentText(), "");
    EXPECT_EQ(Control<TSpinEdit>(*form, "SpinEdit_ErrorValue")->Value(), 0);
    QPushButton* apply = Control<QPushButton>(*form, "BitBtn_OK");
    EXPECT_FALSE(apply->isEnabled());
    // Changing a control must not enable Apply while there is no option to store into.
    Control<QComboBox>(*form, "ComboBox_Type")->setCurrentIndex(2);
    EXPECT_FALSE(apply->isEnabled());
    // Calls the handler directly, since a disabled button ignores clicks. A result of 0 means the
    // dialog was not ended.
    form->BitBtn_OKClick();
    EXPECT_EQ(form->ModalResult(), 0);
    EXPECT_EQ(FProject->Modifications, 0);
}

TEST_F(ThermocoupleDialog, TheOptionOpensThisDialogOnceRegistered) {
    // Both are named locals so that they last until the dialog has been shown and closed.
    const TClassRegistries registries;
    const TProjectGuiRegistrations registrations;
    auto device = TObjectBasic::BuildWithParent<TThermoCoupleDevice>(FProject.get());
    EXPECT_EQ(device->FormViewClass(), &TForm_ViewUnitThermocoupleEdit::ClassRef());
    QString title;
    // The option creates the form itself, so the test has no pointer to it and finds it as the
    // active modal window once the dialog's event loop runs.
    QTimer::singleShot(0, [&title] {
        QWidget* form = QApplication::activeModalWidget();
        ASSERT_NE(form, nullptr);
        title = form->windowTitle();
        form->findChild<QPushButton*>("BitBtn_Cancel")->click();
    });
    EXPECT_EQ(device->ShowFormViewModal(nullptr), 2);
    EXPECT_EQ(title, "Thermocouple Properties");
}

TEST_F(ThermocoupleDialog, OpenedForAUnitItEditsTheUnitsOption) {
    auto unit = TUnitBase::BuildForType<TUnitD8>(nullptr, QStringLiteral("D8"));
    unit->ThermoCouple()->SetAll(nullptr, 1, 42, 0);
    auto form = Open(unit.get());
    EXPECT_EQ(form->Unit(), unit.get());
    // The form resolves the unit to the option it owns, so edits go to that object and not to a
    // copy.
    EXPECT_EQ(form->Device(), unit->ThermoCouple());
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox_Type")->currentText(), "Type T");
    EXPECT_EQ(Control<TSpinEdit>(*form, "SpinEdit_ErrorValue")->Value(), 42);
    EXPECT_TRUE(Control<QPushButton>(*form, "BitBtn_OK")->isEnabled());
}
