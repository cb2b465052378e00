/*
 * Supplies the definitions, probe views and fixture that the generic view tests share. The fixture
 * registers the probe classes, loads the XML text and builds a plant with two pumps from it. The
 * custom probes show how a view that creates its own field frame binds it: BindDesignFrames takes
 * the first field view of the definition and attaches the placed frame to it. The number field
 * adds a validation that tests can make fail through the object's data.
 */
#include "GenericViewsTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "objectmodel/DataBaseCommon.h"

// The second argument of each macro names the base class. The classes defined here are the ones
// that the XML below refers to by Type and that the fixture registers.
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldTestNumber, TFrame_ViewFieldTestEdit)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewCustomProbe, TFrame_ViewCustom)
T_DEFINE_FORM_VIEW_CLASS(TForm_ViewCustomProbe, TForm_ViewCustom)

namespace {

// Several oddities here are what the tests rely on. Mode defaults to "full", so the selector on
// Frame_Title matches at first. Frame_Check shows Title in a number field, so a name there is
// invalid. "Nowhere" in NotifyOnObj matches nothing, and "on" in LowerTabs differs from "On" in
// Tabs only by its case. Plant names both an object and a frame view.
const char* const kGenericViewsDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<TessoraDef>
  <Object ID="Plant">
    <Fields>
      <Item ID="Mode" Type="TFieldString"><FieldRange><dflt>full</dflt></FieldRange></Item>
      <Item ID="Title" Type="TFieldString"/>
    </Fields>
    <ObjectList ID="Pumps" MaxItems="10">
      <ClassDef ID="Pump">
        <Fields>
          <Item ID="Name" Type="TFieldString"/>
          <Item ID="Speed" Type="TFieldInteger"><FieldRange><min>0</min><max>100</max><dflt>10</dflt></FieldRange></Item>
        </Fields>
      </ClassDef>
    </ObjectList>
  </Object>

  <FormView ID="Edit" EditMode="WorkingCopy" OnCreatePost="Created">
    <Caption>Pump</Caption>
    <Script>
      <Code><![CDATA[
var created;
created = created || 0;
function Created(Owner, Form) { created = created + 1; }
function Count() { return created; }
function Find(Form, Name) { var found = GetTForm_ViewGeneric(Form).FindFieldComponent(Name); return found; }
function FindInFrame(Frame, Name, Field) {
  var frame = GetTFrame_ViewGeneric(Frame);
  return Field ? frame.FindFieldComponent(Name) : frame.FindComponent(Name);
}
]]></Code>
      <Includes><Module Name="ConfigViews"/></Includes>
    </Script>
    <FieldView Type="TFrame_ViewFieldTestEdit" StructRefID="Name" ControlName="Frame_Name"><Caption>Name</Caption></FieldView>
    <FieldView Type="TFrame_ViewFieldTestNumber" StructRefID="Speed" ControlName="Frame_Speed"><Caption>Speed</Caption></FieldView>
  </FormView>

  <FrameView ID="PumpTable" Type="TFrame_ViewTableManager" RefClass="TXMLReferenceFrameViewTableManager">
    <Caption>Pumps</Caption>
    <GridView>
      <FieldSets>
        <FieldSet>
          <FDef><FN>RowNumber</FN><FC>#</FC></FDef>
          <FDef><FN>Name</FN><FC>Name</FC></FDef>
          <FDef><FN>Speed</FN><FC>Speed</FC></FDef>
        </FieldSet>
      </FieldSets>
    </GridView>
    <FormView ID="Edit" Type="TForm_ViewGenericEdit" EditMode="WorkingCopy">
      <Caption>Pump</Caption>
      <FieldView Type="TFrame_ViewFieldTestEdit" StructRefID="Name" ControlName="Frame_Name"><Caption>Name</Caption></FieldView>
      <FieldView Type="TFrame_ViewFieldTestNumber" StructRefID="Speed" ControlName="Frame_Speed"><Caption>Speed</Caption></FieldView>
    </FormView>
  </FrameView>
  <FrameView ID="Plant" Type="TFrame_ViewGeneric" NotifyOnObj="Pumps, Nowhere">
    <Caption>Plant</Caption>
    <InfoText>Settings of the plant</InfoText>
    <FieldView Type="TFrame_ViewFieldTestEdit" StructRefID="Title" ControlName="Frame_Title">
      <Selector><Sel FieldRef="Mode" FieldVal="full"/></Selector>
    </FieldView>
    <FieldView Type="TFrame_ViewFieldTestEdit" StructRefID="Mode" ControlName="Frame_Mode"/>
    <FieldView Type="TFrame_ViewFieldTestNumber" StructRefID="Title" ControlName="Frame_Check"/>
  </FrameView>
  <FrameView ID="Bare" Type="TFrame_ViewGeneric"/>
  <FrameView ID="Custom" Type="TFrame_ViewCustomProbe">
    <FrameView ID="NoField"/>
    <FieldView Type="TFrame_ViewFieldTestEdit" StructRefID="Title" ControlName="Frame_Title"/>
  </FrameView>
  <FormView ID="CustomForm" Type="TForm_ViewCustomProbe" EditMode="WorkingCopy">
    <FieldView Type="TFrame_ViewFieldTestEdit" StructRefID="Speed" ControlName="Frame_Speed"/>
  </FormView>
  <FrameView ID="LowerTabs" Type="TFrame_ViewGeneric" PageControls="on">
    <FieldView Type="TFrame_ViewFieldTestEdit" StructRefID="Mode" ControlName="Frame_Mode"/>
    <FrameView ID="Sub" Type="TFrame_ViewProbe" StructRefID="Pumps"><Caption>Pumps</Caption></FrameView>
  </FrameView>
  <FrameView ID="Tabs" Type="TFrame_ViewGeneric" PageControls="On">
    <FrameView ID="Sub" Type="TFrame_ViewProbe" StructRefID="Pumps"><Caption>Pumps</Caption></FrameView>
  </FrameView>
</TessoraDef>
)";

} // namespace

// Only the success flag matters and the converted number is dropped. "12" passes, while "North",
// an empty text and a number too large for an int all fail.
bool TFrame_ViewFieldTestNumber::ValidateValue() {
    bool number = false;
    Edit_Value->text().toInt(&number);
    return number;
}

TFrame_ViewCustomProbe::TFrame_ViewCustomProbe()
    : Frame_Placed(TFrame_View::Build<TFrame_ViewFieldTestEdit>(this)) {
    // As its Qt parent the probe deletes the placed frame, so the plain pointer needs no delete.
    Frame_Placed->setParent(this);
}

void TFrame_ViewCustomProbe::BindDesignFrames() {
    auto* definition = dynamic_cast<TXMLReferenceFrameCustomView*>(EffectiveDefinition());
    // With a definition of another class, or none, the cast gives null and the placed frame stays
    // unbound. Otherwise the first field view is used; value(0) gives null, not an assertion, if
    // the list is empty. The resulting mode is kept in BoundMode for tests to read.
    if (definition)
        BoundMode = BindFieldFrame(Frame_Placed, definition->FieldViews().value(0), emInherit);
}

TForm_ViewCustomProbe::TForm_ViewCustomProbe()
    : Frame_Placed(TFrame_View::Build<TFrame_ViewFieldTestEdit>(this)) {
    Frame_Placed->setParent(this);
}

void TForm_ViewCustomProbe::BindDesignFrames() {
    auto* definition = dynamic_cast<TXMLReferenceFormCustomView*>(EffectiveDefinition());
    // Same binding as in the frame probe, but the form asks for a working copy explicitly instead
    // of inheriting the mode.
    if (definition)
        BindFieldFrame(Frame_Placed, definition->FieldViews().value(0), emWorkingCopy);
}

bool TForm_ViewCustomProbe::GetPresetValue(const QString& name, QString& text) {
    // Only Speed has a preset. For other names false is returned and the caller's text stays
    // untouched.
    if (name != u"Speed")
        return false;
    text = QStringLiteral("42");
    return true;
}

void TForm_ViewCustomProbe::GetFieldValues(TFieldValueArray& values) {
    // Replaces whatever the caller's array held with the values of the placed frame; nothing is
    // appended.
    values = Frame_Placed->GetFieldValues();
}

GenericViewTest::GenericViewTest() : FApp(std::make_unique<TXMLApp>(nullptr)) {
    // The classes are registered before the text is loaded, because the definitions name them by
    // Type. The two custom probes are registered together with their definition classes, which are
    // the ones that BindDesignFrames casts to.
    RegisterFieldViewClass(TFrame_ViewFieldTestEdit::ClassRef());
    RegisterFieldViewClass(TFrame_ViewFieldTestNumber::ClassRef());
    RegisterViewClass(TFrame_ViewProbe::ClassRef());
    RegisterViewClass(TFrame_ViewCustomProbe::ClassRef(), &TXMLReferenceFrameCustomView::ClassRef());
    RegisterViewClass(TForm_ViewCustomProbe::ClassRef(), &TXMLReferenceFormCustomView::ClassRef());
    FApp->LoadFromText(QString::fromUtf8(kGenericViewsDefinitions));
    FApp->CreateReferenceManager();
    // The element name in the path is needed because a FrameView carries the ID "Plant" as well.
    auto* definition = FApp->Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(
        QStringLiteral("Object[@ID=\"Plant\"]"), true);
    FPlant = TObjectBasic::BuildFromDefinition<TObjectBase>(nullptr, definition, FApp.get(), FApp.get());
    FPlant->SetName("Plant");
    FPlant->FindField("Title")->SetValueStr("North");
    // Points into the plant, which owns the list, so it is valid only as long as FPlant lives.
    FPumps = AsObjectListBase(FPlant->FindObjectBase("Pumps"));
    // Gives the tests two known pumps, P1 with speed 10 and P2 with speed 20, both within the
    // range of 0 to 100 that the definition allows.
    for (const auto& [name, speed] : {std::pair{"P1", 10}, std::pair{"P2", 20}}) {
        TFieldValueArray values;
        AddFieldValue(values, "Name", Variant(QString::fromLatin1(name)), {});
        AddFieldValue(values, "Speed", Variant(speed), {});
        FPumps->AddItemWithValues(nullptr, values, false);
    }
}

GenericViewTest::~GenericViewTest() = default;

TFrame_ViewFieldTestEdit* GenericViewTest::EditFrame(QWidget* parent, const QString& name) {
    // Searches all levels below the parent, since field frames may sit inside panels. A wrong name
    // is recorded as a failure but does not end the test, and the caller still receives null.
    auto* frame = parent->findChild<TFrame_ViewFieldTestEdit*>(name);
    EXPECT_NE(frame, nullptr) << name.toStdString();
    return frame;
}
