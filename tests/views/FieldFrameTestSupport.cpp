/*
 * Builds a small model from inline XML and offers field frames over it to the tests of frames and
 * of the view builder. The fixture registers the test classes, loads the definitions, then builds
 * a project holding a list and a station, the latter from its definition. A test picks a field
 * view by ID, and the frame built from it shows the field's text in a line edit. Typing goes
 * through textEdited to ValueChanged, and WriteValue puts the text back into the field. The
 * control probe merely records what it is bound to.
 */
#include "FieldFrameTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "foundation/ExceptionGuard.h"
#include "objectmodel/FieldDynamic.h"
#include "views/ViewBuilder.h"

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldTestEdit, TFrame_ViewFieldDynamic)
T_DEFINE_CLASS_WITH_MAKER(TFieldControlProbe, TObject, TWinControlMaker,
                          [](QWidget* owner) -> QWidget* { return new TFieldControlProbe(owner); })

namespace {

// Mode starts as "full", so the selector "Off" does not match and group "Second" is left out.
// "Edits" pairs each edit mode with a twin whose OnChangeAllow script refuses the change. In that
// script "changed || 0" keeps the count if the code is run again, since redeclaring a var does not
// clear it. "Built" holds the builder's edge cases: an empty group box, two views with the control
// name Frame_Value besides the one in the box, a view without a class, PageControls in lower case
// and a StructRefID that names no group.
const char* const kFieldFrameDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<TessoraDef>
  <Object ID="Station">
    <Fields>
      <Item ID="Mode" Type="TFieldString"><FieldRange><dflt>full</dflt></FieldRange></Item>
      <Item ID="Value" Type="TFieldInteger"><FieldRange><min>0</min><max>1000</max><dflt>5</dflt></FieldRange></Item>
      <Item ID="Flag" Type="TFieldBoolean"/>
      <Item ID="Lock" Type="TFieldBoolean"/>
    </Fields>
    <SelectorDefs><Selector ID="Off"><Sel FieldRef="../Mode" FieldVal="off"/></Selector></SelectorDefs>
    <Group ID="First"><Fields><Item ID="Level" Type="TFieldInteger"/></Fields></Group>
    <Group ID="Second"><SelectorID>Off</SelectorID><Fields><Item ID="Level" Type="TFieldInteger"/></Fields></Group>
    <Group ID="Third"><Fields><Item ID="Level" Type="TFieldInteger"/></Fields></Group>
  </Object>

  <FrameView ID="Edits">
    <Script><Code><![CDATA[
var changed;
changed = changed || 0;
function Refuse(Owner, Frame, Var) { Var.Allow = false; }
function Changed(Owner, Frame) { changed = changed + 1; }
function Count() { return changed; }
]]></Code></Script>
    <FieldView ID="ReadOnly" Type="TFrame_ViewFieldTestEdit" StructRefID="Value" EditMode="ReadOnly" OnChanged="Changed"/>
    <FieldView ID="ReadOnlyRefuse" Type="TFrame_ViewFieldTestEdit" StructRefID="Value" EditMode="ReadOnly" OnChanged="Changed" OnChangeAllow="Refuse"/>
    <FieldView ID="ImmediateEdit" Type="TFrame_ViewFieldTestEdit" StructRefID="Value" EditMode="ImmediateEdit" OnChanged="Changed"/>
    <FieldView ID="ImmediateEditRefuse" Type="TFrame_ViewFieldTestEdit" StructRefID="Value" EditMode="ImmediateEdit" OnChanged="Changed" OnChangeAllow="Refuse"/>
    <FieldView ID="WorkingCopy" Type="TFrame_ViewFieldTestEdit" StructRefID="Value" EditMode="WorkingCopy" OnChanged="Changed"/>
    <FieldView ID="WorkingCopyRefuse" Type="TFrame_ViewFieldTestEdit" StructRefID="Value" EditMode="WorkingCopy" OnChanged="Changed" OnChangeAllow="Refuse"/>
  </FrameView>

  <FieldView ID="Fixed" Type="TFrame_ViewFieldTestEdit" StructRefID="Value"><FieldParams NoChange="yes"/></FieldView>
  <FieldView ID="Chosen" Type="TFrame_ViewFieldTestEdit" StructRefID="Value">
    <FieldParamsL>
      <FieldParams ReadOnly="yes"><Selector><Sel FieldRef="Mode" FieldVal="off"/></Selector></FieldParams>
      <FieldParams NoChange="yes"/>
    </FieldParamsL>
  </FieldView>
  <FieldView ID="Locked" Type="TFrame_ViewFieldTestEdit" StructRefID="Value" LockFieldRef="Lock"/>
  <FieldView ID="Hinted" Type="TFrame_ViewFieldTestEdit" StructRefID="Value" Units="ms" ControlName="Frame_Value" Hint="Between 0 and 1000">
    <Caption>Set Value</Caption>
  </FieldView>
  <FieldView ID="Overridden" Type="TFrame_ViewFieldTestEdit" StructRefID="Value">
    <Caption>Value</Caption>
    <ViewOverride SelectionFieldID="A" OverrideOnFieldID="Flag">
      <ObjQueries><ObjQuery ID="Src" Type="TConfigObjListQuery" StructRefID="/Units"><ListFields>A</ListFields></ObjQuery></ObjQueries>
    </ViewOverride>
  </FieldView>
  <FieldView ID="Inverted" Type="TFrame_ViewFieldTestEdit" StructRefID="Value">
    <Caption>Value</Caption>
    <ViewOverride SelectionFieldID="A" OverrideOnFieldID="Flag" OverrideInvert="yes">
      <ObjQueries><ObjQuery ID="Src" Type="TConfigObjListQuery" StructRefID="/Units"><ListFields>A</ListFields></ObjQuery></ObjQueries>
    </ViewOverride>
  </FieldView>
  <FieldView ID="Refusing" Type="TFrame_ViewFieldTestEdit" StructRefID="Value">
    <ViewOverride OverrideOnFieldID="Refusing">
      <ObjQueries><ObjQuery ID="Src" Type="TConfigObjListQuery" StructRefID="/Units"><ListFields>A</ListFields></ObjQuery></ObjQueries>
    </ViewOverride>
  </FieldView>

  <FrameView ID="Built">
    <FieldViewGroupBox ID="Box" ControlName="GroupBox_Values" TopGap="4" BottomGap="6" VerticalGap="2" LeftGap="8" RightGap="8">
      <Caption>Values</Caption>
      <FieldView Type="TFrame_ViewFieldTestEdit" StructRefID="Value" ControlName="Frame_Value" EditMode="ImmediateEdit"><Caption>Value</Caption></FieldView>
      <FieldView Type="TFrame_ViewFieldTestEdit" StructRefID="Mode" ControlName="Frame_Mode" EditMode="WorkingCopy"><Caption>Operating Mode</Caption></FieldView>
      <FieldView Type="TFieldControlProbe" StructRefID="Flag" ControlName="Probe_Flag"/>
    </FieldViewGroupBox>
    <FieldViewGroupBox ID="Empty" ControlName="GroupBox_Empty" TopGap="4" BottomGap="6"/>
    <FieldView Type="TFrame_ViewFieldTestEdit" StructRefID="Value" ControlName="Frame_Value"/>
    <FieldView Type="TFrame_ViewFieldTestEdit" StructRefID="Mode" ControlName="Frame_Value"/>
    <FieldView StructRefID="Value" ControlName="Frame_NoClass"/>
    <FrameView ID="Tab1" Type="TFrame_ViewProbe" StructRefID="First" PageControls="On"><TabCaption>One</TabCaption></FrameView>
    <FrameView ID="Tab2" Type="TFrame_ViewProbe" StructRefID="Second" PageControls="On"><Caption>Two</Caption></FrameView>
    <FrameView ID="Tab3" Type="TFrame_ViewProbe" StructRefID="Third" PageControls="On"/>
    <FrameView ID="Lower" Type="TFrame_ViewProbe" StructRefID="Third" PageControls="on"/>
    <FrameView ID="Nowhere" Type="TFrame_ViewProbe" StructRefID="Missing" PageControls="On"/>
    <FrameView ID="Classless" StructRefID="First"/>
    <Control ID="Other"/>
  </FrameView>
</TessoraDef>
)";

} // namespace

TFrame_ViewFieldTestEdit::TFrame_ViewFieldTestEdit() : Edit_Value(new QLineEdit(this)) {
    Edit_Value->setObjectName(QStringLiteral("Edit_Value"));
    Edit_Value->setGeometry(125, 2, 100, 21);
    SetEditorControl(Edit_Value);
    // textEdited fires for the user's typing but not for setText, so a refresh does not come back
    // as a change. The IsUpdating check also drops edits that arrive while the frame is being
    // updated.
    connect(Edit_Value, &QLineEdit::textEdited, this, Guarded([this] {
                if (!IsUpdating())
                    ValueChanged();
            }));
}

// Without a field the edit is emptied, so no text of an earlier field stays behind.
void TFrame_ViewFieldTestEdit::RefreshAll() {
    Edit_Value->setText(FieldDynamic() ? FieldDynamic()->GetValueStr() : QString());
}

// The text goes into the field first and the commit follows, naming this frame as the origin of
// the change. A field must be bound, which RefreshAll does not ask for.
bool TFrame_ViewFieldTestEdit::WriteValue() {
    FieldDynamic()->SetValueStr(Edit_Value->text());
    FieldDynamic()->CommitChange(this);
    return true;
}

// setText alone does not emit textEdited, so the signal is sent by hand to start the same path as
// a key press.
void TFrame_ViewFieldTestEdit::Type(const QString& text) {
    Edit_Value->setText(text);
    Q_EMIT Edit_Value->textEdited(text);
}

void TFieldControlProbe::BindField(QObject* ownerView, TObject* field, TObject* definition) {
    OwnerView = ownerView;
    Field = field;
    Definition = definition;
}

// Mode is kept in an int that starts at -1, a value no uint8 can have, so a test can tell that
// this was never called.
void TFieldControlProbe::SetListAndMode(TObject* list, std::uint8_t mode) {
    List = list;
    Mode = mode;
}

FieldFrameTest::FieldFrameTest()
    : FApp(std::make_unique<TXMLApp>(nullptr)), FRoot(TObjectBasic::Build<TVTProject>()) {
    // The definitions name these classes as types, so they are registered before the text is
    // loaded.
    RegisterFieldViewClass(TFrame_ViewFieldTestEdit::ClassRef());
    RegisterFieldViewClass(TFieldControlProbe::ClassRef());
    RegisterViewClass(TFrame_ViewProbe::ClassRef());
    // The project class is static state shared by all tests; the destructor clears it again.
    TObjectBasic::SetProjectClass(&TVTProject::ClassRef());
    FApp->LoadFromText(QString::fromUtf8(kFieldFrameDefinitions));
    FApp->CreateReferenceManager();
    FRoot->SetName("Root");
    FUnits = FRoot->AddChild("Units", TObjectBasic::BuildWithParent<TVTList>(FRoot.get()));
    FUnits->SetName("Units");
    // Names rise while values fall: U0 gets 3, U1 gets 2 and U2 gets 1, so an order by name
    // differs from one by value.
    for (int i = 0; i < 3; ++i)
        FUnits->AddItem("U" + QString::number(i), 3 - i);
    auto* definition = FApp->Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(
        QStringLiteral("Object[@ID=\"Station\"]"), true);
    // The parent keeps the station; FStation is a borrowed pointer, as FUnits is.
    FStation = FRoot->AddChild("Station", TObjectBasic::BuildFromDefinition<TObjectBase>(
                                              FRoot.get(), definition, FApp.get(), FApp.get()));
    FStation->SetName("Station");
}

FieldFrameTest::~FieldFrameTest() {
    TObjectBasic::SetProjectClass(nullptr);
}

// Looks among the pieces of "Edits" first and takes the first match; only then does it try the top
// level. "WorkingCopy" is found in the frame view, "Locked" at the top level. An unknown ID ends
// in View, which expects to find a definition.
TXMLReferenceFieldView* FieldFrameTest::FieldDefinition(const QString& id) {
    for (TXMLReferenceObject* piece : FrameDefinition("Edits")->Views())
        if (piece->ID() == id)
            return AsXMLReferenceFieldView(piece);
    return View<TXMLReferenceFieldView>("FieldView", id);
}

TFrame_ViewFieldTestEdit* FieldFrameTest::Frame(const QString& id, TFieldDynamic* field, QWidget* parent) {
    return TFrame_ViewFieldDynamic::BuildForField<TFrame_ViewFieldTestEdit>(parent, FStation, field,
                                                                            FieldDefinition(id), parent);
}

TFieldDynamic* FieldFrameTest::Field(const QString& name) const {
    return FStation->FindField(name);
}
