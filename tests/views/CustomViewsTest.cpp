/*
 * Checks custom frames and forms whose child frames are placed in code and then bound to the field
 * views of an XML definition. The number of objects handed to the form decides its build mode:
 * none makes a new item, one edits that object, and two give a mode in which applying is refused.
 * Values are typed into the placed frame, and the model's fields are then read to see what was
 * written.
 */
#include "GenericViewsTestSupport.h"

#include "objectmodel/FieldInfo.h"

#include <memory>

namespace {

class CustomViews : public GenericViewTest {
protected:
    std::unique_ptr<TForm_ViewCustomProbe> OpenForm(const TObjectArray& objects) {
        return std::unique_ptr<TForm_ViewCustomProbe>(
            dynamic_cast<TForm_ViewCustomProbe*>(TForm_View::BuildOfClassForObjectsAndDefinition(
                TForm_ViewCustomProbe::ClassRef(), nullptr, objects, FPumps, FormDefinition("CustomForm"))));
    }
};

} // namespace

TEST_F(CustomViews, AFramePlacedInCodeIsBoundToItsFieldViewAndNeverRescales) {
    auto* definition = dynamic_cast<TXMLReferenceFrameCustomView*>(FrameDefinition("Custom"));
    ASSERT_NE(definition, nullptr) << "the registered definition class reads the element";
    EXPECT_EQ(definition->FieldViews().size(), 1) << "only the field views";

    QWidget host;
    auto* frame = dynamic_cast<TFrame_ViewCustomProbe*>(TFrame_View::BuildOfClassForDefinition(
        *definition->TypeClass(), &host, nullptr, FPlant.get(), definition));
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->Frame_Placed->RescaleAllowed())
        << "frames inside a custom frame never rescale themselves";
    EXPECT_EQ(frame->BoundMode, bmOneObject);
    EXPECT_EQ(frame->Frame_Placed->FieldDynamic(), FPlant->FindField("Title"));
    EXPECT_EQ(frame->Frame_Placed->objectName(), "Frame_Title");
    EXPECT_EQ(frame->Frame_Placed->GetEditMode(), emImmediateEdit);
    frame->Frame_Placed->RefreshAllUpdating();
    EXPECT_EQ(frame->Frame_Placed->Edit_Value->text(), "North");
    // In immediate edit mode typing alone writes the field, with no apply step.
    frame->Frame_Placed->Type("South");
    EXPECT_EQ(Value(FPlant.get(), "Title"), "South");
}

TEST_F(CustomViews, ACustomFormPresetsAndAppliesANewItem) {
    auto form = OpenForm({});
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->BuildMode(), bmNewObject);
    EXPECT_EQ(form->List(), FPumps);
    EXPECT_EQ(form->CustomObject(), nullptr);
    EXPECT_TRUE(form->AllowChildRescale(form->Frame_Placed));

    TRecordInfo* info = form->GetRecordInfo();
    ASSERT_NE(info, nullptr) << "the list's row info";
    EXPECT_EQ(form->GetRecordInfo(), info) << "made once";
    EXPECT_EQ(info->List(), FPumps);

    TFrame_ViewFieldTestEdit* placed = form->Frame_Placed;
    EXPECT_EQ(placed->FieldDynamic(), nullptr);
    // No field is bound for a new item, so the starting text 42 comes from the custom value and
    // not from the model.
    QString preset;
    EXPECT_TRUE(placed->GetCustomValue(preset));
    EXPECT_EQ(preset, "42");

    placed->Type("77");
    EXPECT_TRUE(form->ApplyValues());
    // The fixture's list starts with two pumps, so the applied item is the third, at index 2.
    ASSERT_EQ(FPumps->Count(), 3);
    EXPECT_EQ(Value(Pump(2), "Speed"), "77");
}

TEST_F(CustomViews, ACustomFormWritesOneObjectAndNotSeveral) {
    auto one = OpenForm({Pump(0)});
    EXPECT_EQ(one->BuildMode(), bmOneObject);
    EXPECT_EQ(one->CustomObject(), Pump(0));
    ASSERT_NE(one->GetRecordInfo(), nullptr);
    EXPECT_EQ(one->GetRecordInfo()->Object(), Pump(0));
    one->Frame_Placed->Type("33");
    EXPECT_TRUE(one->ApplyValues());
    EXPECT_EQ(Value(Pump(0), "Speed"), "33");

    auto several = OpenForm({Pump(0), Pump(1)});
    EXPECT_EQ(several->BuildMode(), bmSeveralObjects);
    several->Frame_Placed->Type("44");
    EXPECT_FALSE(several->ApplyValues());
    // 33 is left from the first form; 44 reached neither pump, and 20 is the second one's starting
    // speed.
    EXPECT_EQ(Value(Pump(0), "Speed"), "33");
    EXPECT_EQ(Value(Pump(1), "Speed"), "20");
    EXPECT_EQ(FPumps->Count(), 2);
}
