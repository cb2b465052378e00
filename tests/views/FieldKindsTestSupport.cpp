/*
 * Supplies the tests of the single field kinds with a site, a list of units and a host widget for
 * the frames. The XML text gives each unit fields of many types and, in the frame view "Kinds",
 * the field views to be tried on them. Frame looks up such a view by ID, builds the frame class it
 * names and connects it either to a unit's field or, in other modes, to the list alone. Tests then
 * read or change the model through Field, Value and SetValue, and Seen asks the definitions'
 * script which working copy was last reported.
 */
#include "FieldKindsTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "definitions/XMLReferenceFieldView.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldDynamic.h"
#include "views/FieldFrameControls.h"

T_DEFINE_OBJECT_CLASS(TFKSite, TObjectBase)

namespace {

// Several views set limits that pull against the field or the data. "ByteNarrow" has a default of
// 30 above its maximum of 20, "Replace" reaches from -5 to 300 over a byte field, and "BadInit"
// gives an integer the default "many". "Draw" allows 5 to 10 while the units hold 5, 7 and 9,
// which leaves 6, 8 and 10; "DrawFull" allows 5 and 6, so 6 is the only one free. Changing a
// unit's address or one of these ranges moves those results. In the script, the "seen ||"
// assignment keeps an ID already stored if the code is run again.
const char* const kFieldKindsDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<TessoraDef>
  <Object ID="Site" Type="TFKSite">
    <Fields><Item ID="Flag" Type="TFieldBoolean"/></Fields>
    <ObjectList ID="Units" MaxItems="20">
      <ClassDef ID="Unit">
        <Fields>
          <Item ID="Name" Type="TFieldString"><FieldRange><min>0</min><max>32</max></FieldRange></Item>
          <Item ID="Code" Type="TFieldString"><DisplayName>Code</DisplayName><FieldRange><min>3</min><max>8</max></FieldRange></Item>
          <Item ID="Note" Type="TFieldString"><FieldRange><min>0</min><max>0</max></FieldRange></Item>
          <Item ID="Address" Type="TFieldInteger"><FieldRange><min>0</min><max>70000</max></FieldRange></Item>
          <Item ID="Level" Type="TFieldByte"/>
          <Item ID="Kind" Type="TFieldEnum"><FieldRange><min>0</min><max>9</max></FieldRange></Item>
          <Item ID="Ratio" Type="TFieldDouble"><FieldRange><min>0</min><max>10</max></FieldRange></Item>
          <Item ID="Mode" Type="TFieldInteger"/>
          <Item ID="On" Type="TFieldBoolean"/>
          <Item ID="Fixed" Type="TFieldBoolean" ReadOnly="yes"/>
          <Item ID="Own" Type="TFieldBoolean"/>
          <Item ID="Hardware" Type="TFieldMACAddress"/>
          <Item ID="IP" Type="TFieldIPAddress"><FieldRange><dflt>10.0.0.1</dflt></FieldRange></Item>
          <Item ID="Key" Type="TFieldIDReference"/>
        </Fields>
      </ClassDef>
    </ObjectList>
  </Object>

  <FrameView ID="Kinds">
    <Script>
      <Code><![CDATA[
var seen;
seen = seen || "";
function Changed(Owner, Frame) { seen = GetTFrame_ViewFieldDynamic(Frame).WorkingCopyID(); }
function Seen() { return seen; }
]]></Code>
      <Includes><Module Name="FieldViews"/></Includes>
    </Script>
    <FieldView ID="ByteNarrow" Type="TFrame_ViewFieldSpinEdit" StructRefID="Level"><FieldParams><min>10</min><max>20</max><dflt>30</dflt></FieldParams></FieldView>
    <FieldView ID="Replace" Type="TFrame_ViewFieldSpinEdit" StructRefID="Level"><FieldParams><min>-5</min><max>300</max><dflt>7</dflt></FieldParams></FieldView>
    <FieldView ID="Hex" Type="TFrame_ViewFieldSpinEdit" StructRefID="Address" ShowHex="yes"/>
    <FieldView ID="Unique" Type="TFrame_ViewFieldSpinEdit" StructRefID="Address" Hint="Station address"><FieldParams Unique="yes"/></FieldView>
    <FieldView ID="UniqueWarn" Type="TFrame_ViewFieldSpinEdit" StructRefID="Address" Hint="Station address"><FieldParams UniqueWarn="yes"/></FieldView>
    <FieldView ID="Draw" Type="TFrame_ViewFieldSpinEdit" StructRefID="Address"><FieldParams InitNew="yes" Unique="yes"><min>5</min><max>10</max></FieldParams></FieldView>
    <FieldView ID="DrawFull" Type="TFrame_ViewFieldSpinEdit" StructRefID="Address"><FieldParams InitNew="yes" Unique="yes"><min>5</min><max>6</max></FieldParams></FieldView>
    <FieldView ID="InitOnly" Type="TFrame_ViewFieldSpinEdit" StructRefID="Address"><FieldParams InitNew="yes"><init>42</init></FieldParams></FieldView>
    <FieldView ID="BadInit" Type="TFrame_ViewFieldSpinEdit" StructRefID="Address"><FieldParams><dflt>many</dflt></FieldParams></FieldView>
    <FieldView ID="Abstract" Type="TFrame_ViewFieldDynamicInt" StructRefID="Address"><FieldParams Unique="yes"/></FieldView>
    <FieldView ID="SpinImmediate" Type="TFrame_ViewFieldSpinEdit" StructRefID="Address" EditMode="ImmediateEdit"/>
    <FieldView ID="SpinWorking" Type="TFrame_ViewFieldSpinEdit" StructRefID="Address" EditMode="WorkingCopy"/>

    <FieldView ID="Combo" Type="TFrame_ViewFieldComboBox" StructRefID="Kind" EditMode="ImmediateEdit">
      <FieldParams><EnumTV><EnumV><ID>NONE</ID><V>0</V></EnumV><EnumV><ID>FIVE</ID><C>Five</C><V>5</V></EnumV><EnumV><ID>NINE</ID><C>Nine</C><V>9</V></EnumV></EnumTV></FieldParams>
    </FieldView>
    <FieldView ID="ComboWorking" Type="TFrame_ViewFieldComboBox" StructRefID="Kind" EditMode="WorkingCopy">
      <FieldParams><EnumTV><EnumV><ID>NONE</ID><V>0</V></EnumV><EnumV><ID>FIVE</ID><C>Five</C><V>5</V></EnumV><EnumV><ID>NINE</ID><C>Nine</C><V>9</V></EnumV></EnumTV></FieldParams>
    </FieldView>
    <FieldView ID="ComboPlain" Type="TFrame_ViewFieldComboBox" StructRefID="Level" EditMode="ImmediateEdit"/>
    <FieldView ID="ComboRef" Type="TFrame_ViewFieldComboBox" StructRefID="Key" EditMode="ImmediateEdit">
      <ObjQueries><ObjQuery ID="Names" Type="TConfigObjListQuery" StructRefID="/Units"><ListFields>Name</ListFields><SelectFields>Name</SelectFields></ObjQuery></ObjQueries>
    </FieldView>

    <FieldView ID="Name" Type="TFrame_ViewFieldString" StructRefID="Name" EditMode="WorkingCopy" OnChanged="Changed">
      <Caption>Unit name</Caption>
      <FieldParams NoBlanks="yes" Unique="yes" InitNew="yes"><init>Unit</init></FieldParams>
    </FieldView>
    <FieldView ID="NameImmediate" Type="TFrame_ViewFieldString" StructRefID="Name" EditMode="ImmediateEdit"/>
    <FieldView ID="NameLimited" Type="TFrame_ViewFieldString" StructRefID="Name"><FieldParams><max>10</max></FieldParams></FieldView>
    <FieldView ID="Code" Type="TFrame_ViewFieldString" StructRefID="Code" EditMode="ImmediateEdit"/>
    <FieldView ID="Note" Type="TFrame_ViewFieldString" StructRefID="Note" EditMode="ImmediateEdit"/>
    <FieldView ID="Ratio" Type="TFrame_ViewFieldString" StructRefID="Ratio"/>

    <FieldView ID="MacImmediate" Type="TFrame_ViewFieldMACAddress" StructRefID="Hardware" EditMode="ImmediateEdit"/>
    <FieldView ID="MacWorking" Type="TFrame_ViewFieldMACAddress" StructRefID="Hardware" EditMode="WorkingCopy"/>

    <FieldView ID="ModeBox" Type="TFrame_ViewFieldCheckBox" StructRefID="Mode" EditMode="ImmediateEdit"><Caption>Mode</Caption></FieldView>
    <FieldView ID="OnImmediate" Type="TFrame_ViewFieldCheckBox" StructRefID="On" EditMode="ImmediateEdit"><Caption>On</Caption></FieldView>
    <FieldView ID="OnWorking" Type="TFrame_ViewFieldCheckBox" StructRefID="On" EditMode="WorkingCopy"><Caption>On</Caption></FieldView>
    <FieldView ID="FixedBox" Type="TFrame_ViewFieldCheckBox" StructRefID="Fixed" EditMode="ImmediateEdit"/>

    <FieldView ID="SpinOverride" Type="TFrame_ViewFieldSpinEdit" StructRefID="Address">
      <ViewOverride SelectionFieldID="Address" OverrideOnFieldID="Own">
        <ObjQueries><ObjQuery ID="Src" Type="TConfigObjListQuery" StructRefID="/Units"><ListFields>Name</ListFields></ObjQuery></ObjQueries>
      </ViewOverride>
    </FieldView>
    <FieldView ID="SpinOverrideInverted" Type="TFrame_ViewFieldSpinEdit" StructRefID="Address">
      <ViewOverride SelectionFieldID="Address" OverrideOnFieldID="Own" OverrideInvert="yes">
        <ObjQueries><ObjQuery ID="Src" Type="TConfigObjListQuery" StructRefID="/Units"><ListFields>Name</ListFields></ObjQuery></ObjQueries>
      </ViewOverride>
    </FieldView>
    <FieldView ID="ComboOverride" Type="TFrame_ViewFieldComboBox" StructRefID="Kind">
      <FieldParams><EnumTV><EnumV><ID>NONE</ID><V>0</V></EnumV><EnumV><ID>FIVE</ID><V>5</V></EnumV><EnumV><ID>NINE</ID><V>9</V></EnumV></EnumTV></FieldParams>
      <ViewOverride SelectionFieldID="Kind" OverrideOnFieldID="Own">
        <ObjQueries><ObjQuery ID="Src" Type="TConfigObjListQuery" StructRefID="/Units"><ListFields>Name</ListFields></ObjQuery></ObjQueries>
      </ViewOverride>
    </FieldView>
    <FieldView ID="ComboOverrideInverted" Type="TFrame_ViewFieldComboBox" StructRefID="Kind">
      <FieldParams><EnumTV><EnumV><ID>NONE</ID><V>0</V></EnumV><EnumV><ID>FIVE</ID><V>5</V></EnumV><EnumV><ID>NINE</ID><V>9</V></EnumV></EnumTV></FieldParams>
      <ViewOverride SelectionFieldID="Kind" OverrideOnFieldID="Own" OverrideInvert="yes">
        <ObjQueries><ObjQuery ID="Src" Type="TConfigObjListQuery" StructRefID="/Units"><ListFields>Name</ListFields></ObjQuery></ObjQueries>
      </ViewOverride>
    </FieldView>
    <FieldView ID="BoxOverride" Type="TFrame_ViewFieldCheckBox" StructRefID="On">
      <ViewOverride SelectionFieldID="On" OverrideOnFieldID="Own">
        <ObjQueries><ObjQuery ID="Src" Type="TConfigObjListQuery" StructRefID="/Units"><ListFields>Name</ListFields></ObjQuery></ObjQueries>
      </ViewOverride>
    </FieldView>
    <FieldView ID="BoxOverrideInverted" Type="TFrame_ViewFieldCheckBox" StructRefID="On">
      <ViewOverride SelectionFieldID="On" OverrideOnFieldID="Own" OverrideInvert="yes">
        <ObjQueries><ObjQuery ID="Src" Type="TConfigObjListQuery" StructRefID="/Units"><ListFields>Name</ListFields></ObjQuery></ObjQueries>
      </ViewOverride>
    </FieldView>

    <FieldView ID="ConfigBox" Type="TCheckBoxConfigField" StructRefID="On" EditMode="ImmediateEdit"><Caption>Enabled</Caption><FieldParams><dflt>1</dflt></FieldParams></FieldView>
    <FieldView ID="ConfigBoxReadOnly" Type="TCheckBoxConfigField" StructRefID="On" EditMode="ReadOnly"><Caption>Enabled</Caption></FieldView>
    <FieldView ID="IPView" Type="TViewFieldIPAddress" StructRefID="IP">
      <ViewOverride SelectionFieldID="IP" OverrideOnFieldID="Own">
        <ObjQueries><ObjQuery ID="Src" Type="TConfigObjListQuery" StructRefID="/Units"><ListFields>Name</ListFields></ObjQuery></ObjQueries>
      </ViewOverride>
    </FieldView>
    <FieldView ID="IPPlain" Type="TViewFieldIPAddress" StructRefID="IP"/>
  </FrameView>

  <FDef ID="IPColumn"><FN>IP</FN>
    <ViewOverride SelectionFieldID="IP" OverrideOnFieldID="Own">
      <ObjQueries><ObjQuery ID="Src" Type="TConfigObjListQuery" StructRefID="/Units"><ListFields>Name</ListFields></ObjQuery></ObjQueries>
    </ViewOverride>
  </FDef>
  <FDef ID="IPPlainColumn"><FN>IP</FN></FDef>
</TessoraDef>
)";

} // namespace

QColor TextColourOf(const QWidget* control) {
    return TextColour(control);
}

// The order matters: the class is registered and set as the project class before the text that
// names it is loaded, and the reference manager is created before the site is built. The units
// come last, because they need the site's list.
FieldKindsTest::FieldKindsTest()
    : FApp(std::make_unique<TXMLApp>(nullptr)), FHost(std::make_unique<QWidget>()) {
    RegisterObjectClass(TFKSite::ClassRef());
    TObjectBasic::SetProjectClass(&TFKSite::ClassRef());
    FApp->LoadFromText(QString::fromUtf8(kFieldKindsDefinitions));
    FApp->CreateReferenceManager();
    auto* definition = FApp->Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(
        QStringLiteral("Object[@ID=\"Site\"]"), true);
    // The site has no parent, so it is the root itself, and its list "Units" is what the "/Units"
    // paths of the queries name.
    FSite = TObjectBasic::BuildFromDefinition<TObjectBase>(nullptr, definition, FApp.get(), FApp.get());
    FSite->SetName("Site");
    // Borrowed from the site, which owns the list; it is no longer usable once FSite is reset.
    FUnits = AsObjectListBase(FSite->FindObjectBase("Units"));
    // The order fixes the indexes used by Unit and Field: 0 is Unit1, 1 is Unit2 and 2 is Other.
    // Two names begin with "Unit", the starting text of the view "Name", which also asks for
    // uniqueness.
    for (const auto& [name, address] :
         {std::pair{"Unit1", 5}, std::pair{"Unit2", 7}, std::pair{"Other", 9}}) {
        // A fresh array for each unit, so that the values of the unit before do not go along.
        TFieldValueArray values;
        AddFieldValue(values, "Name", Variant(QString::fromLatin1(name)), {});
        AddFieldValue(values, "Address", Variant(address), {});
        FUnits->AddItemWithValues(nullptr, values, false);
    }
    FHost->resize(600, 400);
}

// Frames are children of the host and point at fields of the site, so the host goes first and the
// site second. The explicit resets keep this order whatever the order of the members is, and the
// application with its definitions outlives both.
FieldKindsTest::~FieldKindsTest() {
    FHost.reset();
    FSite.reset();
    TObjectBasic::SetProjectClass(nullptr);
}

// Searches the pieces of "Kinds" and returns the first with this ID. A miss records a failure but
// does not stop the test, so the caller receives null.
TXMLReferenceFieldView* FieldKindsTest::FieldView(const QString& id) {
    auto* frame = FApp->Definitions()->FindOrCreateByPath<TXMLReferenceFrameView>(
        QStringLiteral("FrameView[@ID=\"Kinds\"]"), true);
    for (TXMLReferenceObject* piece : frame->Views())
        if (piece->ID() == id)
            return AsXMLReferenceFieldView(piece);
    ADD_FAILURE() << id.toStdString();
    return nullptr;
}

// A field is bound only in bmOneObject with a unit given; in any other case it is null and the
// list stands in as the container. Frame("Hex", Unit(0), bmOneObject) reads the StructRefID
// "Address", finds the field holding 5 and takes the unit as container. With bmNewObject the same
// ID gives no field and FUnits. The frame belongs to FHost, so the test does not delete it and
// must not use it after the fixture is gone.
TFrame_ViewFieldDynamic* FieldKindsTest::Frame(const QString& id, TObjectBase* unit, std::uint8_t mode) {
    TXMLReferenceFieldView* definition = FieldView(id);
    // StructRefID can serve as the field name because the views in "Kinds" point straight at
    // fields of a unit, with no path in front.
    TFieldDynamic* field = mode == bmOneObject && unit ? unit->FindField(definition->StructRefID()) : nullptr;
    TObject* container = field ? static_cast<TObject*>(unit) : FUnits;
    TFrame_ViewFieldDynamic* frame = TFrame_ViewFieldDynamic::BuildOfClassForField(
        *definition->FieldViewClass(), FHost.get(), container, field, definition, FHost.get());
    // The list is set here in every mode, even when the frame was built with the unit as its
    // container. List and mode are in place before the values are loaded, and the frame is
    // registered only after that first load.
    frame->SetContainer(FUnits, mode);
    frame->LoadFromObject();
    frame->RegisterViewedObject();
    return frame;
}

TObjectBase* FieldKindsTest::Unit(int index) const {
    return AsObjectBase(FUnits->GetItem(index));
}

TFieldDynamic* FieldKindsTest::Field(int unit, const QString& name) const {
    return Unit(unit)->FindField(name);
}

QString FieldKindsTest::Value(int unit, const QString& name) const {
    return Field(unit, name)->GetValueStr();
}

// Changes the model without going through a frame: the text is set, then committed with no view
// named as the origin. The method can be const because it touches the unit and no member of the
// fixture.
void FieldKindsTest::SetValue(int unit, const QString& name, const QString& text) const {
    Field(unit, name)->SetValueStr(text);
    Field(unit, name)->CommitChange(nullptr);
}

// The script's variable holds the ID from the last run of Changed, which among the views of
// "Kinds" only "Name" gives as its OnChanged handler. A change in a frame of another ID therefore
// leaves the result as it was.
QString FieldKindsTest::Seen() {
    auto* frame = FApp->Definitions()->FindOrCreateByPath<TXMLReferenceFrameView>(
        QStringLiteral("FrameView[@ID=\"Kinds\"]"), true);
    return frame->Script()->ScriptInterface()->RunFunction(nullptr, "Seen", {}).AsVariant().ToString();
}
