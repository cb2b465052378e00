/*
 * Checks searches over ordered and unordered list queries, then a generic frame built from the XML
 * definitions of the support fixture. Build takes the frame class from the definition, places the
 * frame in FHost and binds it to an object, usually the plant. The tests then change or notify the
 * plant and its pump list and look at the panels, field controls and registrations that follow.
 * Building already lays the frame out and registers it, but the field values only appear with a
 * refresh.
 */
#include "GenericViewsTestSupport.h"

#include "definitions/XMLReferenceScriptInterface.h"
#include "views/FrameViewGeneric.h"
#include "views/ScreenScale.h"

#include <QLabel>
#include <QTabWidget>

namespace {

class ListQueries : public ViewBasesTest {};

} // namespace

TEST_F(ListQueries, OrderedQueriesAndTheRowSearchThatStopsAtTheFirstGreaterRow) {
    auto ordered = CreateOrderedListQuery(nullptr, FUnits, "A");
    ordered->Execute(nullptr, nullptr, nullptr);
    ASSERT_EQ(ordered->GetCount(), 3);
    EXPECT_EQ(ordered->Item(0), FUnits->Item(2));
    EXPECT_EQ(ordered->ItemFieldByIndex(0, 0)->GetValueStr(), "1");

    // Each case gives the value, the row to start from and the row expected; the ordered rows hold
    // 1, 2 and 3. {2, 1, 1} shows that the start row itself is examined, {2, 2, -1} that earlier
    // rows are not revisited. A negative start counts as the first row, so {3, -5, 2} still finds
    // row 2, while a start past the last row, as in {1, 3, -1}, finds nothing.
    const struct {
        int value;
        int first;
        int row;
    } cases[] = {{1, 0, 0}, {3, 0, 2}, {2, 1, 1}, {2, 2, -1}, {0, 0, -1}, {4, 0, -1}, {3, -5, 2}, {1, 3, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(FindRowByText(ordered.get(), QString::number(c.value), c.first), c.row) << c.value;
        EXPECT_EQ(FindRowByInteger(ordered.get(), c.value, c.first), c.row) << c.value;
    }
    // Rows ascend, so a value between two rows is not looked for further.
    FUnits->Item(0)->FindField("A")->SetValueStr("2");
    ordered->Execute(nullptr, nullptr, nullptr);
    EXPECT_EQ(FindRowByInteger(ordered.get(), 2, 0), 1);
    // A null query counts as having no match and is not an error.
    EXPECT_EQ(FindRowByText(nullptr, "1", 0), -1);

    auto listed = CreateListQuery(nullptr, FUnits, {"A"});
    listed->Execute(nullptr, nullptr, nullptr);
    ASSERT_EQ(listed->GetCount(), 3);
    EXPECT_EQ(listed->Item(0), FUnits->Item(0));
    // Unordered, the search ends at the first row above the value.
    EXPECT_EQ(FindRowByInteger(listed.get(), 1, 0), -1);
}

namespace {

// A generic frame of an inline definition over the plant, in a host control.
class GenericFrame : public GenericViewTest {
protected:
    TFrame_ViewGeneric* Build(const QString& id, TObject* object) {
        TXMLReferenceFrameView* definition = FrameDefinition(id);
        const TClassRef* frameClass = definition->TypeClass();
        // The checks here are EXPECT because a gtest ASSERT returns without a value and cannot
        // stand in a function that returns a pointer.
        EXPECT_NE(frameClass, nullptr);
        auto* frame = qobject_cast<TFrame_ViewGeneric*>(
            TFrame_View::BuildOfClassForDefinition(*frameClass, &FHost, nullptr, object, definition));
        EXPECT_NE(frame, nullptr);
        return frame;
    }

    // A member of the derived fixture, so it is destroyed before the plant and the definitions
    // held by the base. Frames inside it thus go while what they are bound to still exists.
    QWidget FHost;
};

} // namespace

TEST_F(GenericFrame, ADefinitionBuildsTheHeadingTheFieldsAndTheirLayout) {
    EXPECT_NE(dynamic_cast<TXMLReferenceFrameViewGeneric*>(FrameDefinition("Plant")), nullptr)
        << "the registered definition class reads the element";
    TFrame_ViewGeneric* frame = Build("Plant", FPlant.get());
    EXPECT_EQ(frame->BuildMode(), bmOneObject);
    EXPECT_FALSE(frame->Panel_Top->isHidden());
    EXPECT_EQ(frame->Label_Caption->text(), "Plant");
    EXPECT_TRUE(frame->Label_Caption->font().bold());
    EXPECT_FALSE(frame->Panel_Information->isHidden());
    EXPECT_EQ(frame->Label_Information->text(), "Settings of the plant");
    EXPECT_FALSE(frame->Panel_Fields->isHidden());
    EXPECT_TRUE(frame->Panel_Body->isHidden());
    ASSERT_EQ(frame->FieldControls().size(), 3);
    QWidget* title = frame->FieldControls()[0];
    QWidget* mode = frame->FieldControls()[1];
    // Controls stack downwards with a scaled gap of 10. At a scale of 1 and with controls 24 high,
    // the title would start at 10 and end at 34, the mode would start at 44, and the panel would
    // end 20 below the last control.
    EXPECT_EQ(title->pos(), QPoint(ScaleValue(20), ScaleValue(10)));
    EXPECT_EQ(mode->y(), title->y() + title->height() + ScaleValue(10));
    QWidget* last = frame->FieldControls()[2];
    EXPECT_EQ(frame->Panel_Fields->height(), ScaleValue(20) + last->y() + last->height());
    // The definition spells the name Frame_Mode, so field components are found whatever the case.
    EXPECT_EQ(frame->FindFieldComponent("FRAME_MODE"), mode);

    // The first refresh shows the values; the frames edit the object at once.
    frame->RefreshAllUpdating();
    EXPECT_EQ(EditFrame(frame, "Frame_Title")->Edit_Value->text(), "North");
    EditFrame(frame, "Frame_Title")->Type("South");
    EXPECT_EQ(Value(FPlant.get(), "Title"), "South");
}

TEST_F(GenericFrame, WithoutObjectOrCaptionThereIsNoHeading) {
    TFrame_ViewGeneric* bare = Build("Bare", FPlant.get());
    EXPECT_TRUE(bare->Panel_Top->isHidden()) << "no caption";
    EXPECT_TRUE(bare->Panel_Information->isHidden());
    EXPECT_TRUE(bare->Panel_Fields->isHidden());
    // The same definition showed its heading with an object, so here only the missing object hides
    // it. It also turns the build mode into the one for a new object.
    TFrame_ViewGeneric* lonely = Build("Plant", nullptr);
    EXPECT_TRUE(lonely->Panel_Top->isHidden()) << "no object";
    EXPECT_EQ(lonely->BuildMode(), bmNewObject);
}

TEST_F(GenericFrame, OnlyOnExactlyGivesTabs) {
    // The definition says "on" where the other says "On", and the comparison respects case.
    // Without tabs the sub frame is a direct child of the frame.
    TFrame_ViewGeneric* lower = Build("LowerTabs", FPlant.get());
    EXPECT_FALSE(lower->PageControlsOn());
    EXPECT_EQ(lower->PageControl(), nullptr);
    EXPECT_EQ(lower->findChild<QTabWidget*>(), nullptr);
    ASSERT_EQ(lower->SubFrames().size(), 1);
    EXPECT_EQ(lower->SubFrames()[0]->parentWidget(), lower);

    TFrame_ViewGeneric* tabs = Build("Tabs", FPlant.get());
    EXPECT_TRUE(tabs->PageControlsOn());
    ASSERT_NE(tabs->PageControl(), nullptr);
    EXPECT_EQ(tabs->PageControl()->count(), 1);
    // The tab takes its text from the caption of the sub view, not from its ID.
    EXPECT_EQ(tabs->PageControl()->tabText(0), "Pumps");
    EXPECT_FALSE(tabs->Panel_Body->isHidden());
}

TEST_F(GenericFrame, A1108RedoesTheLayoutSoTheOthersCloseUp) {
    TFrame_ViewGeneric* frame = Build("Plant", FPlant.get());
    frame->RefreshAllUpdating();
    QWidget* title = frame->FieldControls()[0];
    QWidget* mode = frame->FieldControls()[1];
    const int titleTop = title->y();
    EXPECT_FALSE(title->isHidden());

    // The title's selector asks for Mode "full", so "off" deselects it. The control stays where it
    // is until the structure notification arrives, and then the mode control moves up to the
    // title's old position.
    FPlant->FindField("Mode")->SetValueStr("off");
    FPlant->Notify(FPlant.get(), vnValueChanged, nullptr);
    EXPECT_FALSE(title->isHidden()) << "only a 1108 redoes the layout";
    FPlant->Notify(FPlant.get(), vnChildStructureChanged, nullptr);
    EXPECT_TRUE(title->isHidden());
    EXPECT_EQ(mode->y(), titleTop);
    EXPECT_TRUE(frame->RefreshedOnce());
}

TEST_F(GenericFrame, FieldFramesAreValidOnlyWhenEachIs) {
    TFrame_ViewGeneric* frame = Build("Plant", FPlant.get());
    frame->RefreshAllUpdating();
    // Frame_Check shows the Title field but accepts only integers, so one invalid field frame
    // makes the whole answer false. With "12" in the same field every frame passes, once a refresh
    // has carried the value into the controls.
    EXPECT_FALSE(frame->AllFieldFramesValid()) << "the check frame shows \"North\"";
    FPlant->FindField("Title")->SetValueStr("12");
    frame->RefreshAllUpdating();
    EXPECT_TRUE(frame->AllFieldFramesValid());
}

TEST_F(GenericFrame, NotifyOnObjRegistrationsEndWithTheFrame) {
    QPointer<TFrame_ViewGeneric> frame = Build("Plant", FPlant.get());
    // The definition lists "Pumps, Nowhere". Building the frame registers it with the pump list
    // and with the plant, without a separate call.
    EXPECT_EQ(frame->NotifyObjects(), TObjectBasicArray({FPumps})) << "a path that finds nothing is dropped";
    EXPECT_TRUE(FPumps->GetViews(QString()).contains(frame.data()));
    EXPECT_TRUE(FPlant->GetViews(QString()).contains(frame.data()));

    // A change of a watched list refreshes the frame.
    FPlant->FindField("Title")->SetValueStr("West");
    FPumps->Notify(FPumps, vnListItemChanged, nullptr);
    EXPECT_EQ(EditFrame(frame, "Frame_Title")->Edit_Value->text(), "West");

    frame->UnregisterViewedObjects();
    EXPECT_TRUE(frame->NotifyObjects().isEmpty());
    EXPECT_FALSE(FPumps->GetViews(QString()).contains(frame.data()));
    frame->RegisterViewedObject();
    // Registering twice must not double the entries: the list still holds the pumps once, and
    // deleting the frame leaves both registers empty.
    frame->RegisterViewedObject();
    EXPECT_EQ(frame->NotifyObjects(), TObjectBasicArray({FPumps}));
    EXPECT_TRUE(FPumps->GetViews(QString()).contains(frame.data()));
    delete frame.data();
    EXPECT_TRUE(FPumps->GetViews(QString()).isEmpty());
    EXPECT_TRUE(FPlant->GetViews(QString()).isEmpty());
}

TEST_F(GenericFrame, ScriptsFindItsComponents) {
    TFrame_ViewGeneric* frame = Build("Plant", FPlant.get());
    TScriptInterface* script = FormDefinition("Edit")->Script()->ScriptInterface();
    // The flag picks the lookup inside the script: true searches the field components ignoring
    // case, false searches the components by exact name.
    const auto find = [&](const char* name, bool field) {
        return script
            ->RunFunction(frame, "FindInFrame",
                          {TScriptValue::Object(frame), TScriptValue(name), TScriptValue(field)})
            .AsObject();
    };
    // Scripts hand back a TObject, so the widget is cast across to that base before the pointers
    // are compared.
    auto* mode = dynamic_cast<TObject*>(frame->FindFieldComponent("Frame_Mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(find("frame_MODE", true), mode);
    EXPECT_EQ(find("Frame_Mode", false), mode);
    EXPECT_EQ(find("frame_mode", false), nullptr) << "components by their exact name";
    EXPECT_EQ(find("Panel_Top", false), nullptr) << "no program object";
    EXPECT_EQ(find("Nothing", true), nullptr);
}
