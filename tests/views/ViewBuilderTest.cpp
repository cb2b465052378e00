/*
 * Checks two things: how a control gets its object name from a view definition, and how the pieces
 * of one frame view are built into a host view. The naming tests work on bare boxes and frames.
 * The building tests call BuildViewControls piece by piece through Build, which hands the same
 * page control and arrays to each call, so what one piece creates is there for the next. The tests
 * then compare those shared arrays, the field values and the view registers of the objects, and
 * finally delete the host to see that nothing stays registered.
 */
#include "FieldFrameTestSupport.h"

#include "views/FrameViewGeneric.h"
#include "views/ObjectViewGroupBox.h"
#include "views/ScreenScale.h"
#include "views/ViewBuilder.h"

#include <QTabWidget>

namespace {

// A control with a class name of its own.
class TNamedBox : public QWidget, public TObject {
    T_DECLARE_CLASS(TNamedBox)
public:
    // A name that stays "Designed" shows that naming left the control alone; any other name came
    // from the definition.
    explicit TNamedBox(QWidget* parent = nullptr, const QString& name = QStringLiteral("Designed"))
        : QWidget(parent) {
        setObjectName(name);
    }
};
// The class name without its T supplies the "NamedBox" part of the names expected below, as in
// "NamedBoxExt".
T_DEFINE_CLASS(TNamedBox, TObject)

class ViewNaming : public ViewBasesTest {};

} // namespace

TEST(ViewBuilder, StripClassPrefix) {
    EXPECT_EQ(StripClassPrefix("TFrame_View"), "Frame_View");
    EXPECT_EQ(StripClassPrefix("Frame"), "Frame");
    // A lone T strips to an empty string, and the empty string must pass through without a first
    // character being read.
    EXPECT_EQ(StripClassPrefix("T"), "");
    EXPECT_EQ(StripClassPrefix(""), "");
}

TEST_F(ViewNaming, NameSourcesInTheirOrder) {
    // value(0) gives null instead of failing when "Holder" has no pieces, so the assertion after
    // it is what stops the test.
    auto* unnamed = dynamic_cast<TXMLReferenceControlObject*>(Frame("Holder")->Views().value(0));
    ASSERT_NE(unnamed, nullptr);
    const struct {
        TXMLReferenceControlObject* definition;
        const char* name;
    } cases[] = {
        {Frame("Named"), "X"},
        {Frame("AsIs"), "Designed"},
        {Frame("ByExt"), "NamedBoxExt"},
        {Frame("ByPath"), "NamedBoxKind"},
        {Frame("Plain"), "NamedBoxPlain"},
        {unnamed, "Designed"},
        {Frame("BadName"), "Designed"},
        {nullptr, "Designed"},
    };
    for (const auto& c : cases) {
        // A fresh box without a parent for each case: no name carries over from the case before,
        // and no clash can add a number.
        TNamedBox box;
        NameControlFromDefinition(&box, c.definition);
        EXPECT_EQ(box.objectName(), c.name) << c.name;
    }
    // There is nothing to compare here; the call just has to return when it gets no control.
    NameControlFromDefinition(nullptr, Frame("Named"));
}

TEST_F(ViewNaming, NamesAreUniqueAmongTheParentsComponents) {
    QWidget host;
    // Both frames have the same host as parent and the same definition, so the second finds "X"
    // taken and becomes "X1".
    auto* first = TFrame_View::BuildForDefinition<TFrame_View>(&host, nullptr, FSite, Frame("Named"));
    auto* second = TFrame_View::BuildForDefinition<TFrame_View>(&host, nullptr, FSite, Frame("Named"));
    EXPECT_EQ(first->objectName(), "X");
    EXPECT_EQ(second->objectName(), "X1");
    // A control keeps its own name when it is named again.
    NameControlFromDefinition(first, Frame("Named"));
    EXPECT_EQ(first->objectName(), "X");
    auto* kept = TFrame_View::BuildForDefinition<TFrame_View>(&host, nullptr, FSite, Frame("AsIs"));
    // This definition leaves the control's own name, which for a frame starts with its class name
    // without the T. Comparing the start leaves room for a number behind it.
    EXPECT_TRUE(kept->objectName().startsWith("Frame_View")) << kept->objectName().toStdString();

    // Without a parent no clash is looked for.
    TNamedBox lonely;
    SetUniqueComponentName(&lonely, "X");
    EXPECT_EQ(lonely.objectName(), "X");
}

TEST_F(ViewNaming, TheNumbersEndAt201) {
    QWidget host;
    new TNamedBox(&host, "X");
    // With the plain "X" above, this takes 201 names, X and X1 to X200, so the next free one is
    // X201.
    for (int i = 1; i <= 200; ++i)
        new TNamedBox(&host, "X" + QString::number(i));
    auto* last = new TNamedBox(&host);
    SetUniqueComponentName(last, "X");
    EXPECT_EQ(last->objectName(), "X201");
    auto* none = new TNamedBox(&host);
    // X201 is now taken as well and no higher number is tried, so the control keeps the name it
    // had.
    SetUniqueComponentName(none, "X");
    EXPECT_EQ(none->objectName(), "Designed");
}

namespace {

// The pieces of the frame view "Built" built into a host view over the station.
class ViewBuilding : public FieldFrameTest {
protected:
    // Builds the host as a child of FWindow and then each piece into it. It appends to the arrays
    // without emptying them, so a test that builds twice must delete the host and clear them in
    // between.
    void Build(std::uint8_t mode) {
        FHost = TFrame_View::BuildForObject<TFrame_ViewProbe>(&FWindow, FStation);
        FHost->resize(600, 400);
        for (TXMLReferenceObject* piece : FrameDefinition("Built")->Views())
            FMade.append(BuildViewControls(
                mode, AsXMLReferenceFrameView(piece) && AsXMLReferenceFrameView(piece)->UsesPageControls(),
                FPageControl, FSubFrames, FTopLevel, FFieldControls, FHost, FHost, FHost, piece, FStation,
                FUnits));
    }
    // A missing control is reported but does not end the test, because a function that returns a
    // value cannot use ASSERT. Callers check the result before they use it.
    template <class T> T* Find(QObject* parent, const QString& name) {
        auto* found = parent->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    TObjectBasic* Group(const QString& name) const { return FStation->FindObjectBase(name); }

    // Parent of the host view, so a host that a test does not delete itself goes with the window.
    QWidget FWindow;
    TFrame_ViewProbe* FHost = nullptr;
    // Turns null by itself when the tab widget is deleted with the host, so a second Build starts
    // without a page control.
    QPointer<QTabWidget> FPageControl;
    TWinControlArray FSubFrames;
    TWinControlArray FTopLevel;
    TWinControlArray FFieldControls;
    // One entry for each piece in definition order, null where the piece returned no control.
    // These are plain pointers and dangle once the host is deleted.
    QList<QWidget*> FMade;
};

} // namespace

TEST_F(ViewBuilding, ADefinitionBuildsNamedLaidOutControlsWhoseEditsFollowTheEditMode) {
    Build(bmOneObject);
    auto* box = Find<TObjectViewGroupBox>(FHost, "GroupBox_Values");
    auto* empty = Find<TObjectViewGroupBox>(FHost, "GroupBox_Empty");
    auto* value = Find<TFrame_ViewFieldTestEdit>(box, "Frame_Value");
    auto* mode = Find<TFrame_ViewFieldTestEdit>(box, "Frame_Mode");
    auto* probe = Find<TFieldControlProbe>(box, "Probe_Flag");
    // The box holds a "Frame_Value" too, so the search is kept to the host's direct children. The
    // two may share the name because they have different parents, while the second one on the host
    // becomes "Frame_Value1".
    auto* outer = FHost->findChild<TFrame_ViewFieldTestEdit*>("Frame_Value", Qt::FindDirectChildrenOnly);
    auto* outer1 = Find<TFrame_ViewFieldTestEdit>(FHost, "Frame_Value1");
    ASSERT_TRUE(box && empty && value && mode && probe && outer && outer1);

    // Fields and boxes are top-level, sub-frames and the other pieces give nothing.
    EXPECT_EQ(FTopLevel, TWinControlArray({box, empty, outer, outer1}));
    // Controls inside a box count as field controls but not as top-level ones; the box comes
    // before the host's own fields, as in the definition.
    EXPECT_EQ(FFieldControls, TWinControlArray({value, mode, probe, outer, outer1}));
    EXPECT_EQ(FMade, QList<QWidget*>({box, empty, outer, outer1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr}));
    EXPECT_EQ(box->title(), "Values");
    EXPECT_EQ(box->ChildControls(), TWinControlArray({value, mode, probe}));
    EXPECT_EQ(value->FieldDynamic(), Field("Value"));
    EXPECT_EQ(value->Container(), FUnits);
    EXPECT_EQ(value->ConfigurationObject(), FStation);
    EXPECT_EQ(value->OwnerComponent(), FHost);
    EXPECT_EQ(value->Edit_Value->text(), "5");
    EXPECT_EQ(probe->OwnerView, FHost);
    EXPECT_EQ(probe->Field, Field("Flag"));
    EXPECT_EQ(probe->List, FUnits);
    EXPECT_EQ(probe->Mode, bmOneObject);
    // Building refreshes the probe exactly once.
    EXPECT_EQ(probe->Refreshes, 1);

    // The box stacks its children at its gaps and gives its frames one label column.
    EXPECT_EQ(value->pos(), QPoint(ScaleValue(8), ScaleValue(4)));
    EXPECT_EQ(mode->y(), value->y() + value->height() + ScaleValue(2));
    EXPECT_EQ(probe->y(), mode->y() + mode->height() + ScaleValue(2));
    EXPECT_EQ(value->Panel_FieldName->width(), mode->Panel_FieldName->width());
    // The mode frame needs the wider label, so its required width becomes the column width of both
    // frames.
    EXPECT_EQ(mode->Panel_FieldName->width(), mode->GetRequiredLabelWidth());
    EXPECT_EQ(box->width(), ScaleValue(16) + value->width());
    // An empty box still has its top gap of 4 and bottom gap of 6 around no content, plus the
    // caption.
    EXPECT_EQ(empty->height(), ScaleValue(4) + ScaleValue(6) + empty->CaptionHeight());

    // "On": one page control, a tab per object, hidden for the object not selected; "on": no tab.
    ASSERT_NE(FPageControl, nullptr);
    EXPECT_EQ(FPageControl->parentWidget(), FHost);
    ASSERT_EQ(FPageControl->count(), 3);
    EXPECT_EQ(FPageControl->tabText(0), "One");
    EXPECT_EQ(FPageControl->tabText(1), "Two");
    EXPECT_EQ(FPageControl->tabText(2), "");
    EXPECT_TRUE(FPageControl->isTabVisible(0));
    EXPECT_FALSE(FPageControl->isTabVisible(1));
    EXPECT_TRUE(FPageControl->isTabVisible(2));
    // Three sub-frames sit in tabs and the fourth directly on the host, so for the first three the
    // index here is also the tab index.
    ASSERT_EQ(FSubFrames.size(), 4);
    for (int i = 0; i < 3; ++i) {
        auto* frame = qobject_cast<TFrame_View*>(FSubFrames[i]);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->parentWidget(), FPageControl->widget(i));
        // The window is never shown, so isVisible would be false for all of them; isHidden tells
        // whether the frame itself was hidden.
        EXPECT_EQ(frame->isHidden(), i == 1);
    }
    auto* lower = qobject_cast<TFrame_View*>(FSubFrames[3]);
    EXPECT_EQ(lower->parentWidget(), FHost);
    EXPECT_EQ(lower->Obj(), Group("Third"));
    EXPECT_FALSE(lower->isHidden());

    // The host hears the sub-frames' objects, also the one whose piece names no class, until it lets go.
    for (const char* name : {"First", "Second", "Third"})
        EXPECT_TRUE(FHost->RegistrationManager().IsWatching(Group(name))) << name;
    Group("First")->Notify(Group("First"), vnObjectChanged, nullptr);
    ASSERT_EQ(FHost->Heard.size(), 1);
    EXPECT_EQ(FHost->Heard[0].Obj, Group("First"));
    // The sub-frames have not been registered in this test, so the host's registrations are the
    // ones counted, and letting go of them brings each register to 0.
    FHost->UnregisterViewedObjects();
    for (const char* name : {"First", "Second", "Third"})
        EXPECT_EQ(Group(name)->ViewRegister().Count(), 0) << name;

    // Edits follow each frame's edit mode.
    value->Type("9");
    EXPECT_EQ(Field("Value")->GetValueStr(), "9");
    mode->Type("off");
    EXPECT_EQ(Field("Mode")->GetValueStr(), "full");
    // Four of the five field controls, which is the number of edit frames among them.
    EXPECT_EQ(CollectFieldFrameValues(FFieldControls).size(), 4);
}

TEST_F(ViewBuilding, FieldViewsOfSeveralObjectsOrANewOneGetNoField) {
    for (const std::uint8_t mode : {bmSeveralObjects, bmNewObject}) {
        Build(mode);
        auto* value = Find<TFrame_ViewFieldTestEdit>(FHost, "Frame_Value");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->FieldDynamic(), nullptr) << int(mode);
        EXPECT_EQ(value->Obj(), nullptr);
        EXPECT_EQ(value->ConfigurationObject(), FUnits);
        EXPECT_EQ(value->ObjectList(), FUnits);
        EXPECT_EQ(value->BuildMode(), mode);
        EXPECT_EQ(Find<TFieldControlProbe>(FHost, "Probe_Flag")->Field, nullptr);
        // Deletes the built controls along with the host. The arrays are then cleared, as the next
        // Build would otherwise append to the entries of this round.
        delete FHost;
        FTopLevel.clear();
        FFieldControls.clear();
        FSubFrames.clear();
        FMade.clear();
    }
}

TEST_F(ViewBuilding, AnUnresolvedFrameViewBuildsAndRegistersNothing) {
    QPointer<QTabWidget> pageControl;
    TWinControlArray subFrames;
    TWinControlArray topLevel;
    TWinControlArray fieldControls;
    auto* host = TFrame_View::BuildForObject<TFrame_ViewProbe>(&FWindow, FStation);
    // The position 9 depends on the order of the pieces in "Built"; the ID check below catches a
    // shift.
    auto* nowhere = dynamic_cast<TXMLReferenceFrameView*>(FrameDefinition("Built")->Views().value(9));
    ASSERT_NE(nowhere, nullptr);
    EXPECT_EQ(nowhere->ID(), "Nowhere");
    // Page controls are asked for here, yet none may be made: a frame view that does not resolve
    // must leave all the outputs untouched.
    EXPECT_EQ(BuildViewControls(bmOneObject, true, pageControl, subFrames, topLevel, fieldControls, host,
                                host, host, nowhere, FStation, FUnits),
              nullptr);
    EXPECT_EQ(pageControl, nullptr);
    EXPECT_TRUE(subFrames.isEmpty() && topLevel.isEmpty() && fieldControls.isEmpty());
    EXPECT_EQ(host->RegistrationManager().ViewedObjList().Count(), 0);
    EXPECT_TRUE(host->findChildren<TFrame_View*>().isEmpty());
}

TEST_F(ViewBuilding, DestroyingABuiltViewLeavesNoRegistration) {
    Build(bmOneObject);
    // Lets the built controls watch their objects themselves, in addition to the host's own
    // registrations.
    RegisterControls(FFieldControls);
    RegisterControls(FSubFrames);
    QList<TObjectBasic*> watched{Field("Value"), Field("Mode"), FStation};
    for (const char* name : {"First", "Second", "Third"})
        watched.append(Group(name));
    // More than one registration shows that both the host and its sub-frame watch the object, so
    // the zero after the deletion covers both.
    EXPECT_GT(Group("Third")->ViewRegister().Count(), 1);
    delete FHost;
    for (TObjectBasic* object : watched)
        EXPECT_EQ(object->ViewRegister().Count(), 0) << object->Name().toStdString();
    EXPECT_TRUE(FWindow.children().isEmpty());
}
