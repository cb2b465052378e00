// The DNP3 point tables below a D8M unit's "DNP3" node, with the register field frame of their dialogs.
#include "DNP3ViewsTestSupport.h"

#include "definitions/XMLReferenceObjectManagerObject.h"
#include "foundation/gui/SpinEdit.h"
#include "objectmodel/DataBaseCommon.h"
#include "platform/XmlDom.h"
#include "shell/support/MainWindowSteps.h"
#include "views/CanvasFunctionsIO.h"
#include "views/FormViewGenericEdit.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewFieldIOSelector.h"
#include "views/FrameViewTableManager.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Register field frames over a binary input point: with a count, without, and warning of a duplicate.
constexpr char kDnp3SelectorForms[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<TessoraDef>
  <FormView ID="WithCount" Type="TForm_ViewGenericEdit" EditMode="WorkingCopy">
    <FieldView Type="TFrame_ViewFieldIOSelector" StructRefID="Register" StructRefID2="PollingClass">
      <Caption>Input</Caption>
    </FieldView>
  </FormView>
  <FormView ID="Warn" Type="TForm_ViewGenericEdit" EditMode="WorkingCopy">
    <FieldView Type="TFrame_ViewFieldIOSelector" StructRefID="Register">
      <FieldParams UniqueWarn="yes" InitNew="yes"><dflt>10005</dflt><init>10007</init></FieldParams>
      <IOAddrRestrictionList><tr><First>10001</First><Last>19999</Last><Type>Bit</Type><Direction>In</Direction></tr></IOAddrRestrictionList>
    </FieldView>
  </FormView>
</TessoraDef>
)";

// The first combo-box field frame below the window (the class has no meta-object of its own).
TFrame_ViewFieldComboBox* FirstComboFrame(QWidget& window) {
    // A dynamic_cast over all child widgets takes the place of findChild, which needs a
    // meta-object to search by type. The first match wins, so this suits dialogs with one such
    // frame.
    for (QWidget* child : window.findChildren<QWidget*>())
        if (auto* frame = dynamic_cast<TFrame_ViewFieldComboBox*>(child))
            return frame;
    return nullptr;
}

// The register frame of a dialog.
struct TDnp3PointForm {
    // Collects the widgets the tests act on. Polling is null in a dialog without a combo-box
    // field, and Register has to be checked before any of the methods is used, since they follow
    // it without a test of their own.
    explicit TDnp3PointForm(QWidget& window)
        : Register(window.findChild<TFrame_ViewFieldIOSelector*>()), Polling(FirstComboFrame(window)),
          Apply(window.findChild<QPushButton*>(QStringLiteral("BitBtn_OK"))) {}
    // The text goes in as key strokes ended by Return, so the selector takes it the way it takes a
    // user's entry. Clearing first keeps the register already shown from mixing with the new
    // digits.
    void Type(const QString& text) const {
        TComboBox_IOSelector* selector = Register->Selector();
        selector->setFocus();
        selector->lineEdit()->clear();
        QTest::keyClicks(selector, text);
        QTest::keyClick(selector, Qt::Key_Return);
    }
    // A hidden label counts as no description, even if it still holds an old text. This works only
    // in a dialog that is shown.
    QString Description() const {
        return Register->Label_AddressDescription->isVisible() ? Register->Label_AddressDescription->text()
                                                               : QString();
    }
    // The colour of the register caption carries the verdict: blue for an accepted register, red
    // for a refused one, orange for one accepted with a warning.
    QColor LabelColour() const {
        return Register->Label_FirstRegister->palette().color(QPalette::WindowText);
    }

    // The window owns these widgets, so the struct must not be used after the dialog is gone.
    TFrame_ViewFieldIOSelector* Register;
    TFrame_ViewFieldComboBox* Polling;
    QPushButton* Apply;
};

// Opens the table of a point list, drives its dialogs and reads the result back from the
// outstation's list or the module file. Points needed beforehand are put straight into the list,
// so only the step under test goes through the user interface.
class Dnp3Points : public Dnp3Views {
protected:
    TFrame_ViewTableManager* Table(const QString& node) {
        return Show<TFrame_ViewTableManager>({QStringLiteral("DNP3"), node});
    }
    // Add on the table with the dialog acted on.
    bool AddWith(TFrame_ViewTableManager& table, const std::function<void(TDnp3PointForm&)>& action) {
        // The handler is set up before the click, because it has to be waiting when the modal
        // dialog opens. The returned value tells whether it ran at all, so a dialog that never
        // came fails the test instead of passing unnoticed.
        const TNextModal dialog(QStringLiteral("Form_ViewGenericEdit"), [&](TModalWindow& window) {
            TDnp3PointForm form(window.Widget());
            EXPECT_NE(form.Register, nullptr);
            if (form.Register)
                action(form);
            // An action that applied its entry has closed the dialog already. In the other cases
            // Cancel closes it, leaves the list unchanged and lets the click return.
            if (window.Widget().isVisible())
                window.Click(QStringLiteral("BitBtn_Cancel"));
        });
        ButtonOf(table, QStringLiteral("BitBtn_Add"))->click();
        RunMainWindowEvents();
        return dialog.Acted();
    }
    // Goes past the dialog and its checks, with polling class 1, to give a test a point that
    // already exists.
    void AddBinaryInput(std::int32_t registerNumber) const {
        TFieldValueArray values;
        AddFieldValue(values, QStringLiteral("Register"), Variant(registerNumber), {});
        AddFieldValue(values, QStringLiteral("PollingClass"), Variant(1), {});
        Outstation().BinaryInputs()->AddItemWithValues(nullptr, values, true);
    }
    // A dialog of the fixture definitions over the binary inputs, shown.
    std::unique_ptr<TForm_ViewGenericEdit> FixtureForm(const QString& id, const TObjectArray& objects) {
        // The definitions are parsed on first use and kept, so a test may ask for several forms
        // from the same tree.
        if (!FRoot) {
            FDocument.LoadFromText(QString::fromUtf8(kDnp3SelectorForms));
            FRoot = TXMLReferenceObjectManager::Create(&FDocument, &FDocument);
        }
        auto* definition =
            FRoot->FindOrCreateByPath<TXMLReferenceFormView>("FormView[@ID=\"" + id + "\"]", true);
        EXPECT_NE(definition, nullptr);
        // The cast yields null if the built form is of another class; this is reported and an
        // empty pointer returned, so callers check the form before they use it.
        std::unique_ptr<TForm_ViewGenericEdit> form(qobject_cast<TForm_ViewGenericEdit*>(
            TForm_View::BuildOfClassForObjectsAndDefinition(TForm_ViewGenericEdit::ClassRef(), nullptr,
                                                            objects, Outstation().BinaryInputs(),
                                                            definition)));
        EXPECT_NE(form, nullptr);
        // The form has to be shown, since the description is read only from a visible label and
        // the layout checks compare positions.
        if (form)
            form->show();
        RunMainWindowEvents();
        return form;
    }
    // The module file's table element of the list, as written.
    QString ModuleTable(const QString& name) const {
        const QString text = ModuleFile();
        const int start = text.indexOf("<table name=\"" + name + "\"");
        const int end = text.indexOf(QStringLiteral("</table>"), start);
        // The closing tag "</table>" has 8 characters, so end + 8 takes it into the result. A
        // missing table or closing tag gives an empty string, which fails the comparison in the
        // test.
        return start < 0 || end < 0 ? QString() : text.mid(start, end + 8 - start);
    }

    // Declared before the object tree that was created from it and therefore destroyed after it;
    // the order of these two members matters.
    TXmlDocument FDocument;
    std::unique_ptr<TXMLReferenceObjectManager> FRoot;
};

TEST_F(Dnp3Points, ABinaryInputAddedInItsTableLandsInTheModuleFile) {
    TFrame_ViewTableManager* table = Table(QStringLiteral("Binary Inputs"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(AddWith(*table, [](TDnp3PointForm& form) {
        // A new point has no register yet, so it cannot be applied, and the description asks for
        // one instead of showing an error.
        EXPECT_FALSE(form.Apply->isEnabled());
        EXPECT_EQ(form.Description(), "Choose a register");
        form.Type(QStringLiteral("10001"));
        ASSERT_NE(form.Polling, nullptr);
        form.Polling->ComboBox->setCurrentIndex(2);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand for the frame to take over the new value.
        Q_EMIT form.Polling->ComboBox->activated(2);
        EXPECT_EQ(form.Polling->ComboBox->currentText(), "Class 2");
        EXPECT_EQ(form.Description(), "");
        EXPECT_EQ(form.LabelColour(), QColor(Qt::blue));
        ASSERT_TRUE(form.Apply->isEnabled());
        SaveScreenshot(*form.Apply->window(), QStringLiteral("dnp3-binary-input-new"));
        form.Apply->click();
    }));
    ASSERT_EQ(Outstation().BinaryInputs()->Count(), 1);
    SaveScreenshot(*table, QStringLiteral("dnp3-binary-inputs-table"));
    // The text is compared with its indentation. The row holds the register and then the polling
    // class: 10001 as typed, and 2 for the entry "Class 2".
    EXPECT_EQ(ModuleTable(QStringLiteral("BinaryInput")),
              "<table name=\"BinaryInput\" lock=\"replace\" ncols=\"2\" maxrows=\"1000\">\n"
              "        <tr>\n"
              "          <val>10001</val>\n"
              "          <val>2</val>\n"
              "        </tr>\n"
              "      </table>");
}

TEST_F(Dnp3Points, ARegisterOutsideTheListsRangeOrTakenIsRefused) {
    // The existing point makes 10003 a duplicate in the second half of the test.
    AddBinaryInput(10003);
    TFrame_ViewTableManager* table = Table(QStringLiteral("Binary Inputs"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(AddWith(*table, [](TDnp3PointForm& form) {
        EXPECT_TRUE(form.Register->IOCount_Label->isHidden());
        // Register 1 fails on the selector's own check, so the frame shows the selector's message,
        // whatever its wording, in red.
        form.Type(QStringLiteral("1"));
        EXPECT_FALSE(form.Register->IsValid());
        EXPECT_EQ(form.Description(), form.Register->Selector()->Message());
        EXPECT_FALSE(form.Description().isEmpty());
        EXPECT_EQ(form.LabelColour(), QColor(Qt::red));
        EXPECT_FALSE(form.Apply->isEnabled());
        // 10003 lies in the permitted range, so this time the selector has no objection and the
        // refusal comes from the uniqueness check of the field.
        form.Type(QStringLiteral("10003"));
        EXPECT_FALSE(form.Register->IsValid());
        EXPECT_EQ(form.Register->ErrorText, "Value must be unique");
        EXPECT_EQ(form.Register->Label_AddressDescription->text(), "Value must be unique");
        EXPECT_FALSE(form.Apply->isEnabled());
    }));
    // Neither entry could be applied and the helper cancelled the dialog, so only the point added
    // at the start remains.
    EXPECT_EQ(Outstation().BinaryInputs()->Count(), 1);
}

TEST_F(Dnp3Points, EditingAPointShowsItsRegister) {
    AddBinaryInput(10009);
    TFrame_ViewTableManager* table = Table(QStringLiteral("Binary Inputs"));
    ASSERT_NE(table, nullptr);
    // Edit works on the selected row, so the selection has to be made before the button is
    // clicked.
    table->FrameTable()->SelectObjectRow(Outstation().BinaryInputs()->GetItem(0));
    const TNextModal dialog(QStringLiteral("Form_ViewGenericEdit"), [](TModalWindow& window) {
        TDnp3PointForm form(window.Widget());
        ASSERT_NE(form.Register, nullptr);
        EXPECT_EQ(form.Register->Selector()->GetRegister(), 10009);
        // The uniqueness check must leave out the point being edited; otherwise no existing point
        // could be saved without changing its register.
        EXPECT_TRUE(form.Register->IsValid()) << "its own register is no duplicate";
        window.Click(QStringLiteral("BitBtn_Cancel"));
    });
    ButtonOf(*table, QStringLiteral("BitBtn_Edit"))->click();
    RunMainWindowEvents();
    EXPECT_TRUE(dialog.Acted());
}

TEST_F(Dnp3Points, TheCountShowsOnlyWithASecondFieldAndTheCaptionNamesTheRegister) {
    // This definition names a second field, PollingClass, in StructRefID2, and that is what makes
    // the count label and its spin box appear. Its Caption element replaces the default caption.
    auto withCount = FixtureForm(QStringLiteral("WithCount"), {});
    ASSERT_NE(withCount, nullptr);
    TDnp3PointForm counted(*withCount);
    ASSERT_NE(counted.Register, nullptr);
    EXPECT_FALSE(counted.Register->IOCount_Label->isHidden());
    EXPECT_FALSE(counted.Register->SpinEdit_Count->isHidden());
    EXPECT_EQ(counted.Register->Label_FirstRegister->text(), "Input");
    const int countTop = counted.Register->IOCount_Label->y();
    // With a count shown, the description sits below the count row. The form without one, checked
    // further down, has the description at the same height as the hidden count label, so no gap is
    // left.
    EXPECT_GT(counted.Register->Panel_AddressDescription->y(), countTop);

    auto warn = FixtureForm(QStringLiteral("Warn"), {});
    ASSERT_NE(warn, nullptr);
    TDnp3PointForm plain(*warn);
    ASSERT_NE(plain.Register, nullptr);
    EXPECT_TRUE(plain.Register->IOCount_Label->isHidden());
    EXPECT_TRUE(plain.Register->SpinEdit_Count->isHidden());
    EXPECT_EQ(plain.Register->Panel_AddressDescription->y(), plain.Register->IOCount_Label->y());
    // The second definition has no Caption element, so the built-in text "First Register" is used.
    EXPECT_EQ(plain.Register->Label_FirstRegister->text(), "First Register");
}

TEST_F(Dnp3Points, UniqueWarnAcceptsADuplicateInOrangeAndANewObjectShowsTheFieldsRegister) {
    AddBinaryInput(10001);
    // An empty object list opens the form for a new point, as opposed to editing the one just
    // added.
    auto form = FixtureForm(QStringLiteral("Warn"), {});
    ASSERT_NE(form, nullptr);
    TDnp3PointForm dialog(*form);
    ASSERT_NE(dialog.Register, nullptr);
    // The definition offers 10005 as default and 10007 as initial value. The new point shows
    // neither of them, so these parameters do not decide the register on display.
    const std::int32_t shown = dialog.Register->Selector()->GetRegister();
    EXPECT_NE(shown, 10005);
    EXPECT_NE(shown, 10007);
    // The same clash that is refused in the normal table is only a warning here, because the
    // definition sets UniqueWarn: the field stays valid and the text gets the prefix "WARNING: ".
    dialog.Type(QStringLiteral("10001"));
    EXPECT_TRUE(dialog.Register->IsValid());
    EXPECT_EQ(dialog.Register->ErrorText, "WARNING: Value must be unique");
    EXPECT_EQ(dialog.Register->Label_AddressDescription->text(), "WARNING: Value must be unique");
    EXPECT_EQ(dialog.LabelColour(), QColor(255, 128, 0));
    EXPECT_EQ(dialog.Register->Selector()->toolTip(), "WARNING: Value must be unique");
    EXPECT_TRUE(dialog.Apply->isEnabled());
    dialog.Apply->click();
    // The duplicate was really stored: the point added at the start and the new one share register
    // 10001 and make 2.
    EXPECT_EQ(Outstation().BinaryInputs()->Count(), 2);
}

} // namespace
