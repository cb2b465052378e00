// The scaling dialogs of the DNP3 analogue points, opened from their tables below a D8M unit's "DNP3" node.
#include "DNP3ViewsTestSupport.h"

#include "foundation/FixedFormats.h"
#include "foundation/gui/SpinEdit.h"
#include "mappings/gui/FormViewDNP3Scaling.h"
#include "mappings/gui/ScalingChart.h"
#include "objectmodel/DataBaseCommon.h"
#include "platform/FormatSettings.h"
#include "platform/WindowMessage.h"
#include "shell/support/MainWindowSteps.h"
#include "views/CanvasFunctionsIO.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewFieldIOSelector.h"
#include "views/FrameViewFieldSpinEdit.h"
#include "views/FrameViewFieldString.h"
#include "views/FrameViewTableManager.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// The user's decimal separator in a number text written with ".".
QString ScalingLocalNumber(const QString& text) {
    // A copy is needed because replace works in place on the string; with a comma as separator,
    // "48.83" becomes "48,83".
    QString local = text;
    return local.replace(QLatin1Char('.'), LocalFormatSettings().DecimalSeparator);
}

// Runs the scaling dialogs as a user would and compares what they leave behind. Points are put
// straight into the outstation, a table button opens the dialog, and an action given by the test
// works on the form while it is open. Results are then read from the point's fields or from the
// module file. An action that does not close its dialog has it cancelled, so each test must press
// Apply itself to keep changes.
class ScalingDialogs : public Dnp3Views {
protected:
    TFrame_ViewTableManager* Table(const QString& node) {
        return Show<TFrame_ViewTableManager>({QStringLiteral("DNP3"), node});
    }
    // The dead band is given in register counts, not engineering units. The polling class is fixed
    // at 1 and turns up as the second value of the point's row in the module file.
    void AddAnalogueInput(std::int32_t reg, std::int32_t regLow, std::int32_t regHigh, double engLow,
                          double engHigh, std::int32_t deadBand) const {
        TFieldValueArray values;
        AddFieldValue(values, QStringLiteral("Register"), Variant(reg), {});
        AddFieldValue(values, QStringLiteral("PollingClass"), Variant(1), {});
        AddFieldValue(values, QStringLiteral("DeadBand"), Variant(deadBand), {});
        AddFieldValue(values, QStringLiteral("RegisterPt1"), Variant(regLow), {});
        AddFieldValue(values, QStringLiteral("RegisterPt2"), Variant(regHigh), {});
        AddFieldValue(values, QStringLiteral("EngPt1"), Variant(engLow), {});
        AddFieldValue(values, QStringLiteral("EngPt2"), Variant(engHigh), {});
        Outstation().AnalogInputs()->AddItemWithValues(nullptr, values, true);
    }
    // Edit on the first analogue input with the dialog acted on; whether the dialog showed.
    bool EditInputWith(const std::function<void(TForm_ViewDNP3AINScaling&)>& action) {
        TFrame_ViewTableManager* table = Table(QStringLiteral("Analogue Inputs"));
        // ASSERT cannot be used in a function that returns a value, so the check and the early
        // return are separate.
        EXPECT_NE(table, nullptr);
        if (!table)
            return false;
        // Edit works on the selected row, so the test must have added an analogue input
        // beforehand.
        table->FrameTable()->SelectObjectRow(Outstation().AnalogInputs()->GetItem(0));
        return RunDialog<TForm_ViewDNP3AINScaling>(*table, QStringLiteral("BitBtn_Edit"), action);
    }
    template <class T>
    bool RunDialog(TFrame_ViewTableManager& table, const QString& button,
                   const std::function<void(T&)>& action) {
        // The window is looked up by its class name without the leading T, as in
        // Form_ViewDNP3AINScaling. The handler has to be in place before the click below, since
        // that click opens the dialog.
        const TNextModal dialog(T::ClassRef().ClassName().mid(1), [&](TModalWindow& window) {
            auto* form = qobject_cast<T*>(&window.Widget());
            EXPECT_NE(form, nullptr);
            if (form)
                action(*form);
            // Closes a dialog the action left open, including one whose action ended early on a
            // failed ASSERT. Without this the dialog would stay up and the test could not go on.
            if (window.Widget().isVisible())
                window.Click(QStringLiteral("BitBtn_Cancel"));
        });
        ButtonOf(table, button)->click();
        RunMainWindowEvents();
        return dialog.Acted();
    }
    static void ChooseScaleType(TForm_ViewScaling& form, int index) {
        // Qt signals an index change only when the index differs, so choosing the type already
        // selected triggers nothing.
        form.ComboBox_ScaleType->setCurrentIndex(index);
    }
    // Types the text into the engineering dead band as a user does.
    static void TypeDeadband(TForm_ViewDNP3AINScaling& form, const QString& text) {
        form.activateWindow();
        form.Edit_DeadbandEng->setFocus();
        QApplication::processEvents();
        // Selecting everything makes the first key replace the old text. The keys arrive one at a
        // time, so typing 50 passes through 5 on the way.
        form.Edit_DeadbandEng->selectAll();
        QTest::keyClicks(form.Edit_DeadbandEng, text);
    }
    static QString EngText(const TFrame_ViewFieldString* frame) { return frame->Edit_FieldValue->text(); }
    QString ModuleTable(const QString& name) const {
        const QString text = ModuleFile();
        const int start = text.indexOf("<table name=\"" + name + "\"");
        // When the table is missing, start is -1 and this search has no useful result; the check
        // on start below then returns an empty string.
        const int end = text.indexOf(QStringLiteral("</table>"), start);
        // The 8 is the length of the closing tag, which is kept in the result.
        return start < 0 || end < 0 ? QString() : text.mid(start, end + 8 - start);
    }
};

// The four stored values alone decide which type is preselected. A standard type fills the fields
// and locks them, while Custom unlocks them and keeps the values that were there.
TEST_F(ScalingDialogs, AStandardScalingIsSelectedAndAppliedAndCustomFreesTheFields) {
    AddAnalogueInput(30001, 16384, 49152, 0, 5000, 0);
    EXPECT_TRUE(EditInputWith([](TForm_ViewDNP3AINScaling& form) {
        // The six standard records take indexes 0 to 5, and Custom follows at 6.
        EXPECT_EQ(form.ComboBox_ScaleType->count(), 7);
        EXPECT_EQ(form.ComboBox_ScaleType->itemText(6), "Custom");
        EXPECT_EQ(form.ComboBox_ScaleType->currentText(), "0 - 5V");
        EXPECT_FALSE(form.Frame_ViewFieldRegLow->SpinEdit->isEnabled());
        EXPECT_FALSE(form.Frame_ViewFieldEngHigh->Edit_FieldValue->isEnabled());
        EXPECT_TRUE(form.BitBtn_OK->isEnabled());

        // Type 2 maps registers 8192..49152 to 0..20000, replacing the point's own values in the
        // form only.
        ChooseScaleType(form, 2);
        EXPECT_EQ(form.Frame_ViewFieldRegLow->SpinEdit->Value(), 8192);
        EXPECT_EQ(form.Frame_ViewFieldRegHigh->SpinEdit->Value(), 49152);
        EXPECT_EQ(EngText(form.Frame_ViewFieldEngLow), "0");
        EXPECT_EQ(EngText(form.Frame_ViewFieldEngHigh), "20000");
        EXPECT_FALSE(form.Frame_ViewFieldRegHigh->SpinEdit->isEnabled());

        ChooseScaleType(form, 6);
        EXPECT_TRUE(form.Frame_ViewFieldRegLow->SpinEdit->isEnabled());
        EXPECT_TRUE(form.Frame_ViewFieldEngLow->Edit_FieldValue->isEnabled());
        // Still the values of type 2, which shows that switching to Custom gives a starting point
        // for editing and does not reset anything.
        EXPECT_EQ(form.Frame_ViewFieldRegLow->SpinEdit->Value(), 8192);
        EXPECT_EQ(EngText(form.Frame_ViewFieldEngHigh), "20000");
        EXPECT_EQ(form.Chart_Scale->BottomAxisTitle(), "Engineering Value");
        EXPECT_EQ(form.Chart_Scale->LeftAxisTitle(), "Register Value");
    }));
    // Cancelled: nothing reached the point.
    TObjectBase* point = AsObjectBase(Outstation().AnalogInputs()->GetItem(0));
    // RunDialog pressed Cancel, so the point must still hold the values it was added with, not
    // those of type 2.
    EXPECT_EQ(point->FindField(QStringLiteral("RegisterPt1"))->GetValueStr(), "16384");
    EXPECT_EQ(point->FindField(QStringLiteral("EngPt2"))->GetValueStr(), "5000");
}

TEST_F(ScalingDialogs, ValuesMatchingNoTypeSelectCustomAndARangeErrorKeepsApplyDisabled) {
    AddAnalogueInput(30002, 100, 20000, 0, 100, 0);
    // Taken before the dialog opens, so that the comparison at the end covers all the error states
    // in between.
    const auto requests = Sandbox.Ui.Requests().size();
    EXPECT_TRUE(EditInputWith([](TForm_ViewDNP3AINScaling& form) {
        EXPECT_EQ(form.ComboBox_ScaleType->currentIndex(), 6);
        EXPECT_TRUE(form.Frame_ViewFieldRegLow->SpinEdit->isEnabled());
        EXPECT_TRUE(form.Label_Errors->isHidden());
        EXPECT_TRUE(form.BitBtn_OK->isEnabled());

        // Equal to the high value of 20000: the low register has to be strictly smaller, so this
        // is already an error.
        form.Frame_ViewFieldRegLow->SpinEdit->SetValue(20000);
        EXPECT_FALSE(form.Label_Errors->isHidden());
        EXPECT_EQ(form.Label_Errors->text(), "Low register value must be smaller than high register value.");
        EXPECT_FALSE(form.BitBtn_OK->isEnabled());
        const QList<TScalingPoint> full = form.Chart_Scale->SeriesPoints(TForm_ViewScaling::FullRangeSeries);
        const QList<TScalingPoint> scaling = form.Chart_Scale->SeriesPoints(TForm_ViewScaling::ScalingSeries);
        // An ASSERT inside the action leaves only the action; it protects the indexed reads in the
        // loop below.
        ASSERT_EQ(full.size(), 2);
        ASSERT_EQ(scaling.size(), 2);
        // With both registers at 20000 the line has no slope to extend, so the full range falls
        // back to the two scaling points.
        for (int i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(full.at(i).X, scaling.at(i).X);
            EXPECT_FLOAT_EQ(full.at(i).Y, scaling.at(i).Y);
        }

        // Back to the original value: the message goes away and Apply is enabled again without
        // reopening the dialog.
        form.Frame_ViewFieldRegLow->SpinEdit->SetValue(100);
        EXPECT_TRUE(form.Label_Errors->isHidden());
        EXPECT_TRUE(form.BitBtn_OK->isEnabled());
        EXPECT_FALSE(form.Chart_Scale->isHidden());
        // Engineering Low = High: Apply disabled with the reason.
        form.Frame_ViewFieldEngHigh->Edit_FieldValue->setFocus();
        form.Frame_ViewFieldEngHigh->Edit_FieldValue->selectAll();
        // Engineering low is 0, so typing 0 makes both ends equal. Unlike the registers,
        // engineering values may descend; they only have to differ.
        QTest::keyClicks(form.Frame_ViewFieldEngHigh->Edit_FieldValue, QStringLiteral("0"));
        EXPECT_FALSE(form.BitBtn_OK->isEnabled());
        EXPECT_FALSE(form.Label_Errors->isHidden());
        EXPECT_EQ(form.Label_Errors->text(),
                  "Low engineering value must differ from high engineering value.");
        SaveScreenshot(form, QStringLiteral("dnp3-scaling-equal-engineering"));
        form.Frame_ViewFieldEngHigh->Edit_FieldValue->selectAll();
        QTest::keyClicks(form.Frame_ViewFieldEngHigh->Edit_FieldValue, QStringLiteral("100"));
        EXPECT_TRUE(form.Label_Errors->isHidden());
        EXPECT_TRUE(form.BitBtn_OK->isEnabled());
        form.Frame_ViewFieldEngHigh->Edit_FieldValue->setFocus();
        form.Frame_ViewFieldEngHigh->Edit_FieldValue->selectAll();
        // Text that is not a number leaves nothing to draw, so the chart is hidden along with
        // Apply being disabled.
        QTest::keyClicks(form.Frame_ViewFieldEngHigh->Edit_FieldValue, QStringLiteral("abc"));
        EXPECT_TRUE(form.Chart_Scale->isHidden());
        EXPECT_FALSE(form.BitBtn_OK->isEnabled());
    }));
    // Errors are reported in the form's own label, so the number of requests must not have grown.
    EXPECT_EQ(Sandbox.Ui.Requests().size(), requests) << "no message box";
}

// The dead band is kept in counts and converted by the slope of 40960 / 20000 = 2.048 counts per
// unit.
TEST_F(ScalingDialogs, TheDeadBandIsShownAndTypedInEngineeringUnits) {
    AddAnalogueInput(30003, 8192, 49152, 0, 20000, 100);
    EXPECT_TRUE(EditInputWith([](TForm_ViewDNP3AINScaling& form) {
        EXPECT_EQ(form.ComboBox_ScaleType->currentText(), "0 - 20V");
        // 100 counts / 2.048 = 48.828, shown with two decimals and the user's separator.
        EXPECT_EQ(form.Edit_DeadbandEng->text(), ScalingLocalNumber(QStringLiteral("48.83")));
        EXPECT_TRUE(form.Chart_Scale->IsSeriesActive(TForm_ViewDNP3AINScaling::DeadbandTopSeries));
        EXPECT_TRUE(form.Chart_Scale->IsSeriesActive(TForm_ViewDNP3AINScaling::DeadbandRightSeries));

        TypeDeadband(form, QStringLiteral("50"));
        // 50 * 2.048 = 102.4, and the register dead band takes the whole number 102. The typed
        // text stays a valid entry even though 102 counts are not exactly 50 units.
        EXPECT_EQ(form.Frame_ViewFieldDeadBand->SpinEdit->Value(), 102);
        EXPECT_FALSE(form.DeadbandError());
        EXPECT_TRUE(form.BitBtn_OK->isEnabled());
        EXPECT_EQ(form.Edit_DeadbandEng->palette().color(QPalette::Text),
                  form.palette().color(QPalette::Text));
        EXPECT_FALSE(IsOneFlatColour(SaveScreenshot(form, QStringLiteral("dnp3-analogue-input-scaling"))));

        // A register dead band typed in its own frame is shown in engineering units on the idle tick.
        form.Frame_ViewFieldDeadBand->SpinEdit->setFocus();
        // The engineering text is not rewritten at once; the form only marks it as stale until the
        // idle tick.
        form.Frame_ViewFieldDeadBand->SpinEdit->SetValue(200);
        EXPECT_TRUE(form.DeadbandStale());
        // Sent directly so that the test does not depend on when the program is idle. The tick
        // then converts 200 / 2.048 = 97.656 to 97.66.
        SendWindowMessage(&form, WM_IDLE_TICK);
        EXPECT_FALSE(form.DeadbandStale());
        EXPECT_EQ(form.Edit_DeadbandEng->text(), ScalingLocalNumber(QStringLiteral("97.66")));

        // 40000 units would be 81920 counts. The entry is refused: the label turns red, Apply is
        // disabled and the dead band lines leave the chart.
        TypeDeadband(form, QStringLiteral("40000"));
        EXPECT_TRUE(form.DeadbandError());
        EXPECT_FALSE(form.BitBtn_OK->isEnabled());
        EXPECT_EQ(form.Label_DeadbandEng->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_FALSE(form.Chart_Scale->IsSeriesActive(TForm_ViewDNP3AINScaling::DeadbandTopSeries));

        // Text that is not a number counts as the same kind of error as a value out of range.
        TypeDeadband(form, QStringLiteral("x"));
        EXPECT_TRUE(form.DeadbandError());
        EXPECT_FALSE(form.BitBtn_OK->isEnabled());
    }));
}

// Follows one edit from the form into the point's fields and on to the row written for the module.
TEST_F(ScalingDialogs, ApplyWritesThePointIntoTheProjectAndTheModuleFile) {
    AddAnalogueInput(30004, 16384, 49152, 0, 5000, 0);
    EXPECT_TRUE(EditInputWith([](TForm_ViewDNP3AINScaling& form) {
        // Custom comes first because a standard type keeps the scaling fields locked.
        ChooseScaleType(form, 6);
        form.Frame_ViewFieldRegLow->SpinEdit->SetValue(1000);
        auto* engHigh = form.Frame_ViewFieldEngHigh->Edit_FieldValue;
        engHigh->setFocus();
        engHigh->selectAll();
        // Typed with the user's separator, but expected below with a point, both in the field and
        // in the module file.
        QTest::keyClicks(engHigh, ScalingLocalNumber(QStringLiteral("12.5")));
        form.Frame_ViewFieldDeadBand->SpinEdit->SetValue(7);
        // If Apply were disabled, the action would end here and RunDialog would cancel the dialog.
        ASSERT_TRUE(form.BitBtn_OK->isEnabled());
        form.BitBtn_OK->click();
    }));
    TObjectBase* point = AsObjectBase(Outstation().AnalogInputs()->GetItem(0));
    EXPECT_EQ(point->FindField(QStringLiteral("RegisterPt1"))->GetValueStr(), "1000");
    EXPECT_EQ(point->FindField(QStringLiteral("EngPt2"))->GetValueStr(), "12.5");
    // The row holds register, polling class, dead band, the two register values and the two
    // engineering values. 49152 and 0 were never edited and come from the point as it was added.
    EXPECT_EQ(ModuleTable(QStringLiteral("AnalogInput")),
              "<table name=\"AnalogInput\" lock=\"replace\" ncols=\"7\" maxrows=\"1000\">\n"
              "        <tr>\n"
              "          <val>30004</val>\n"
              "          <val>1</val>\n"
              "          <val>7</val>\n"
              "          <val>1000</val>\n"
              "          <val>49152</val>\n"
              "          <val>0</val>\n"
              "          <val>12.5</val>\n"
              "        </tr>\n"
              "      </table>");
}

// Here the point does not exist beforehand: Add opens an empty dialog, and Apply has to create the
// point. Registers are on the bottom axis, the other way round from the input dialog.
TEST_F(ScalingDialogs, TheOutputDialogAddsAPointWithItsAxesSwapped) {
    TFrame_ViewTableManager* table = Table(QStringLiteral("Analogue Outputs"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(RunDialog<TForm_ViewDNP3AOTScaling>(
        *table, QStringLiteral("BitBtn_Add"), [](TForm_ViewDNP3AOTScaling& form) {
            EXPECT_EQ(form.Chart_Scale->BottomAxisTitle(), "Register Value");
            EXPECT_EQ(form.Chart_Scale->LeftAxisTitle(), "Engineering Value");
            EXPECT_FALSE(form.BitBtn_OK->isEnabled()) << "no register chosen yet";
            // The request for a register stands in the message line, clear of every field.
            EXPECT_FALSE(form.Label_Errors->isHidden());
            EXPECT_EQ(form.Label_Errors->text(), "Choose a register");
            // The selector's own label would repeat the request, so it has to stay hidden while
            // the message line shows it.
            EXPECT_FALSE(form.Frame_ViewFieldIOSelector->Label_AddressDescription->isVisibleTo(&form));
            // Only visible direct children of the form are compared, because their geometry shares
            // the form's coordinates with the label; nested widgets use those of their parent.
            for (const QWidget* control : form.findChildren<QWidget*>()) {
                if (control != form.Label_Errors && control->isVisibleTo(&form) &&
                    control->parentWidget() == &form) {
                    EXPECT_FALSE(control->geometry().intersects(form.Label_Errors->geometry()))
                        << control->objectName().toStdString();
                }
            }
            EXPECT_FALSE(IsOneFlatColour(SaveScreenshot(form, QStringLiteral("dnp3-analogue-output-new"))));
            TComboBox_IOSelector* selector = form.Frame_ViewFieldIOSelector->Selector();
            selector->setFocus();
            selector->lineEdit()->clear();
            QTest::keyClicks(selector, QStringLiteral("40003"));
            // Return completes the entry, as it does for a user typing a register instead of
            // picking one.
            QTest::keyClick(selector, Qt::Key_Return);
            // Type 3 maps registers 8192..49152 to 0..40000, which supplies the values expected in
            // the point and the module file.
            ChooseScaleType(form, 3);
            const QList<TScalingPoint> full =
                form.Chart_Scale->SeriesPoints(TForm_ViewScaling::FullRangeSeries);
            ASSERT_EQ(full.size(), 2);
            // The axis limits for 8192..49152 appear on X here, since the register runs along the
            // bottom.
            EXPECT_FLOAT_EQ(full.at(0).X, 6142.0F);
            EXPECT_FLOAT_EQ(full.at(1).X, 51198.0F);
            ASSERT_TRUE(form.BitBtn_OK->isEnabled());
            EXPECT_TRUE(form.Label_Errors->isHidden());
            EXPECT_FALSE(
                IsOneFlatColour(SaveScreenshot(form, QStringLiteral("dnp3-analogue-output-scaling"))));
            form.BitBtn_OK->click();
        }));
    // Stops the test when no point was added, because the first item is read next.
    ASSERT_EQ(Outstation().AnalogOutputs()->Count(), 1);
    TObjectBase* point = AsObjectBase(Outstation().AnalogOutputs()->GetItem(0));
    EXPECT_EQ(point->FindField(QStringLiteral("Register"))->GetValueStr(), "40003");
    EXPECT_EQ(point->FindField(QStringLiteral("RegisterPt1"))->GetValueStr(), "8192");
    EXPECT_EQ(point->FindField(QStringLiteral("EngPt2"))->GetValueStr(), "40000");
    // An output row has six columns, as there is no dead band. The polling class of 1 was not
    // chosen in the dialog, so it is the value a new point starts with.
    EXPECT_EQ(ModuleTable(QStringLiteral("AnalogOutput")),
              "<table name=\"AnalogOutput\" lock=\"replace\" ncols=\"6\" maxrows=\"1000\">\n"
              "        <tr>\n"
              "          <val>40003</val>\n"
              "          <val>1</val>\n"
              "          <val>8192</val>\n"
              "          <val>49152</val>\n"
              "          <val>0</val>\n"
              "          <val>40000</val>\n"
              "        </tr>\n"
              "      </table>");
}

} // namespace
