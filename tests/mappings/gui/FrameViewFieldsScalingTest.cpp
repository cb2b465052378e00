// The scaling field frames, built from fixture definitions over a unit's DNP3 analogue points.
#include "DNP3ViewsTestSupport.h"

#include "definitions/XMLReferenceObjectManagerObject.h"
#include "foundation/FixedFormats.h"
#include "foundation/gui/SpinEdit.h"
#include "mappings/gui/FrameViewFieldsScaling.h"
#include "mappings/gui/ScalingChart.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/ErrorListObject.h"
#include "platform/FormatSettings.h"
#include "platform/XmlDom.h"
#include "shell/support/MainWindowSteps.h"
#include "views/FormViewGenericEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Each inner FieldView ties a role of the scaling frame (ID) to a field of the point
// (StructRefID), so RegLow reads RegisterPt1 and EngHigh reads EngPt2. The output form has no
// PolCls and no DeadBand view. WorkingCopy means that edits reach the point when the form is
// accepted.
constexpr char kScalingFrameForms[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<TessoraDef>
  <FormView ID="Input" Type="TForm_ViewGenericEdit" EditMode="WorkingCopy">
    <FieldView Type="TFrame_ViewFieldsScalingInput" StructRefID="RegisterPt1">
      <FieldView ID="RegAddr" StructRefID="Register"/>
      <FieldView ID="PolCls" StructRefID="PollingClass"/>
      <FieldView ID="RegLow" StructRefID="RegisterPt1"/>
      <FieldView ID="RegHigh" StructRefID="RegisterPt2"/>
      <FieldView ID="EngLow" StructRefID="EngPt1"/>
      <FieldView ID="EngHigh" StructRefID="EngPt2"/>
      <FieldView ID="DeadBand" StructRefID="DeadBand"/>
    </FieldView>
  </FormView>
  <FormView ID="Output" Type="TForm_ViewGenericEdit" EditMode="WorkingCopy">
    <FieldView Type="TFrame_ViewFieldsScalingOutput" StructRefID="RegisterPt1">
      <FieldView ID="RegAddr" StructRefID="Register"/>
      <FieldView ID="RegLow" StructRefID="RegisterPt1"/>
      <FieldView ID="RegHigh" StructRefID="RegisterPt2"/>
      <FieldView ID="EngLow" StructRefID="EngPt1"/>
      <FieldView ID="EngHigh" StructRefID="EngPt2"/>
    </FieldView>
  </FormView>
</TessoraDef>
)";

class ScalingFieldFrames : public Dnp3Views {
protected:
    // Adds a point with the scaling to the list.
    static TObject* AddPoint(TObjectListBase& list, std::int32_t reg, bool withDeadBand) {
        // The scaling maps registers 16384 to 49152 (hex 4000 to C000) onto 4000.0 to 20000.0, and
        // the tests below rely on these numbers.
        TFieldValueArray values;
        AddFieldValue(values, QStringLiteral("Register"), Variant(reg), {});
        // The dead band is passed for the input point only; the output test adds its point without
        // one.
        if (withDeadBand)
            AddFieldValue(values, QStringLiteral("DeadBand"), Variant(7), {});
        AddFieldValue(values, QStringLiteral("RegisterPt1"), Variant(16384), {});
        AddFieldValue(values, QStringLiteral("RegisterPt2"), Variant(49152), {});
        AddFieldValue(values, QStringLiteral("EngPt1"), Variant(4000.0), {});
        AddFieldValue(values, QStringLiteral("EngPt2"), Variant(20000.0), {});
        list.AddItemWithValues(nullptr, values, true);
        // The new point is fetched as the last item of the list, which relies on the add having
        // appended it.
        return list.GetItem(list.Count() - 1);
    }
    std::unique_ptr<TForm_ViewGenericEdit> Form(const QString& id, TObjectListBase& list, TObject* point) {
        // The definitions are parsed on first use and kept for later calls. FRoot is declared
        // after FDocument, so it is destroyed first, while the document it was created from still
        // exists.
        if (!FRoot) {
            FDocument.LoadFromText(QString::fromUtf8(kScalingFrameForms));
            FRoot = TXMLReferenceObjectManager::Create(&FDocument, &FDocument);
        }
        auto* definition =
            FRoot->FindOrCreateByPath<TXMLReferenceFormView>("FormView[@ID=\"" + id + "\"]", true);
        EXPECT_NE(definition, nullptr);
        std::unique_ptr<TForm_ViewGenericEdit> form(
            qobject_cast<TForm_ViewGenericEdit*>(TForm_View::BuildOfClassForObjectsAndDefinition(
                TForm_ViewGenericEdit::ClassRef(), nullptr, {point}, &list, definition)));
        EXPECT_NE(form, nullptr);
        // The checks above do not return, so a null form is passed back and callers have to test
        // for it before use.
        if (form)
            form->show();
        RunMainWindowEvents();
        return form;
    }

    TXmlDocument FDocument;
    std::unique_ptr<TXMLReferenceObjectManager> FRoot;
};

TEST_F(ScalingFieldFrames, TheInputFrameShowsThePointWithHexRegistersAndReportsItsEdits) {
    TObject* point = AddPoint(*Outstation().AnalogInputs(), 30001, true);
    auto form = Form(QStringLiteral("Input"), *Outstation().AnalogInputs(), point);
    ASSERT_NE(form, nullptr);
    auto* frame = form->findChild<TFrame_ViewFieldsScalingInput*>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->SpinEdit_RegLow->Value(), 16384);
    // 16384 is 4000 in hex and 49152 is C000; the label shows the register value, not the
    // engineering value that also reads 4000.
    EXPECT_EQ(frame->Label_RegLowHex->text(), "4000 Hex");
    EXPECT_EQ(frame->Label_RegHighHex->text(), "C000 Hex");
    EXPECT_EQ(frame->Edit_EngLow->text(), "4000");
    EXPECT_EQ(frame->SpinEdit_DeadBand->Value(), 7);
    EXPECT_TRUE(frame->Label_DeadBandHex->text().isEmpty());
    EXPECT_EQ(frame->ComboBox_ScaleType->count(), 6);
    EXPECT_EQ(frame->Chart_Scale->BottomAxisTitle(), "Engineering Value");
    EXPECT_TRUE(frame->IsValid());

    // 255 is FF in hex and is padded to four digits. The label has to follow the edit at once,
    // before anything is accepted.
    frame->SpinEdit_RegHigh->SetValue(255);
    EXPECT_EQ(frame->Label_RegHighHex->text(), "00FF Hex");
    frame->Edit_EngHigh->selectAll();
    // A letter is no number, so the frame turns invalid and the form must pass that on by
    // disabling OK.
    QTest::keyClicks(frame->Edit_EngHigh, QStringLiteral("x"));
    EXPECT_FALSE(frame->IsValid());
    EXPECT_FALSE(form->BitBtn_OK->isEnabled());
    frame->Edit_EngHigh->selectAll();
    // Typed with the decimal separator of the running locale, so the entry parses everywhere; the
    // stored text checked at the end uses a point, "12.5".
    QTest::keyClicks(frame->Edit_EngHigh,
                     QStringLiteral("12") + LocalFormatSettings().DecimalSeparator + "5");
    frame->SpinEdit_RegLow->SetValue(16385);
    EXPECT_TRUE(form->BitBtn_OK->isEnabled());
    // A screenshot in one flat colour would mean that the form had painted nothing.
    EXPECT_FALSE(IsOneFlatColour(SaveScreenshot(*form, QStringLiteral("dnp3-scaling-input-frame"))));
    form->BitBtn_OK->click();
    // Read from the original point after the OK click, which proves that the working copy was
    // written back, including the 16385 and the 255.
    TObjectBase* edited = AsObjectBase(point);
    EXPECT_EQ(edited->FindField(QStringLiteral("RegisterPt1"))->GetValueStr(), "16385");
    EXPECT_EQ(edited->FindField(QStringLiteral("RegisterPt2"))->GetValueStr(), "255");
    EXPECT_EQ(edited->FindField(QStringLiteral("EngPt2"))->GetValueStr(), "12.5");
}

TEST_F(ScalingFieldFrames, TheOutputFrameSwapsTheAxesAndAMissingFieldViewIsReported) {
    TObject* point = AddPoint(*Outstation().AnalogOutputs(), 40001, false);
    auto form = Form(QStringLiteral("Output"), *Outstation().AnalogOutputs(), point);
    ASSERT_NE(form, nullptr);
    auto* frame = form->findChild<TFrame_ViewFieldsScalingOutput*>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Label_RegLowHex->text(), "4000 Hex");
    // The input frame has the engineering value on the bottom axis; here the register is on the
    // bottom and the engineering value on the left.
    EXPECT_EQ(frame->Chart_Scale->BottomAxisTitle(), "Register Value");
    EXPECT_EQ(frame->Chart_Scale->LeftAxisTitle(), "Engineering Value");
    // Series 1 holds the scaling line as two points, (16384, 4000) and (49152, 20000). Checking X
    // of the first and Y of the second confirms which quantity lies on which axis.
    const QList<TScalingPoint> scaling = frame->Chart_Scale->SeriesPoints(1);
    ASSERT_EQ(scaling.size(), 2);
    EXPECT_FLOAT_EQ(scaling.at(0).X, 16384.0F);
    EXPECT_FLOAT_EQ(scaling.at(1).Y, 20000.0F);
    const auto* definition =
        dynamic_cast<const TXMLRefFrameViewFieldsScalingOutput*>(frame->FieldViewDefinition());
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->FieldViewOf(QStringLiteral("PolCls")), nullptr);
    ASSERT_NE(definition->ErrorList(), nullptr);
    QStringList keys;
    for (int i = 0; i < definition->ErrorList()->Count(); ++i)
        keys.append(definition->ErrorList()->GetErrorMessage(i)->Key());
    // The output form also lacks a DeadBand view, yet PolCls is the sole key expected, so the
    // output definition does not require a dead band.
    EXPECT_EQ(keys, QStringList({"FieldMissing:PolCls"}));
}

} // namespace
