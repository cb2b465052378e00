/*
 * Turns one inline XML text into definitions, builds a site object with its network list from
 * them, and attaches a listening view to the project root. The constructor works in dependency
 * order: the definitions must be loaded before the site can be built from one of them, and the
 * networks are added before the listener is attached. FieldDefinition supplies the definitions
 * from which the Build template makes frames, while Network, AddNetwork and Value reach the
 * objects behind those frames. TakeDocumentModified empties the listener's record, so its result
 * depends on when it was last called.
 */
#include "IPFieldFramesTestSupport.h"

#include "objectmodel/DataBaseCommon.h"
#include "views/FrameViewFieldIPAddress.h"
#include "views/FrameViewFieldIPAddressAndSubnet.h"
#include "views/FrameViewFieldIPNetworkAndSubnet.h"

namespace {

const char* const kIPFieldFramesDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<TessoraDef>
  <Object ID="Site">
    <Fields>
      <Item ID="Gateway" Type="TFieldIPAddress"><Nullable>true</Nullable><FieldRange><dflt>10.0.0.1</dflt></FieldRange></Item>
      <Item ID="GatewayMask" Type="TFieldIPAddressMask"><FieldRange><dflt>255.255.255.0</dflt></FieldRange></Item>
      <Item ID="Host" Type="TFieldIPAddress"><FieldRange><dflt>192.168.1.10</dflt></FieldRange></Item>
      <Item ID="HostMask" Type="TFieldIPAddressMask"><FieldRange><dflt>255.255.255.0</dflt></FieldRange></Item>
      <Item ID="FromNetwork" Type="TFieldBoolean"/>
    </Fields>
    <ObjectList ID="Networks" MaxItems="50">
      <ClassDef ID="Network">
        <Fields>
          <Item ID="NetworkName" Type="TFieldString"/>
          <Item ID="NetworkAddress" Type="TFieldIPAddress"><FieldRange><dflt>192.168.0.0</dflt></FieldRange></Item>
          <Item ID="NetworkAddressMask" Type="TFieldIPAddressMask"><FieldRange><dflt>255.255.255.0</dflt></FieldRange></Item>
        </Fields>
      </ClassDef>
    </ObjectList>
  </Object>

  <FrameView ID="Fields">
    <Script><Code><![CDATA[
function MustBeSet(Frame) { GetTFrame_ViewFieldIPAddress(Frame).SetStateMustBeSet(); }
function MustBeNull(Frame) { GetTFrame_ViewFieldIPAddress(Frame).SetStateNotSetable(); }
]]></Code><Includes><Module Name="FieldViews"/></Includes></Script>
    <FieldView ID="Gateway" Type="TFrame_ViewFieldIPAddress" StructRefID="Gateway" UseCheckBox="yes" EditMode="ImmediateEdit"><Caption>Gateway</Caption></FieldView>
    <FieldView ID="GatewayCopy" Type="TFrame_ViewFieldIPAddress" StructRefID="Gateway" UseCheckBox="yes" EditMode="WorkingCopy"><Caption>Gateway</Caption></FieldView>
    <FieldView ID="Mask" Type="TFrame_ViewFieldIPAddress" StructRefID="Host" IPAddrMask="yes" EditMode="ImmediateEdit"><Caption>Mask</Caption></FieldView>
    <FieldView ID="Plain" Type="TFrame_ViewFieldIPAddress" StructRefID="Host" EditMode="ImmediateEdit"><Caption>Host</Caption></FieldView>
    <FieldView ID="Followed" Type="TFrame_ViewFieldIPAddress" StructRefID="Host" EditMode="ImmediateEdit">
      <Caption>Host</Caption>
      <ViewOverride SelectionFieldID="NetworkAddress" OverrideOnFieldID="FromNetwork">
        <ObjQueries><ObjQuery ID="Src" Type="TConfigObjListQuery" StructRefID="/Site/Networks"><ListFields>NetworkName</ListFields></ObjQuery></ObjQueries>
      </ViewOverride>
    </FieldView>
    <FieldView ID="HostPair" Type="TFrame_ViewFieldIPAddressAndSubnet" StructRefID="Host" StructRefID2="HostMask" EditMode="WorkingCopy"/>
  </FrameView>

  <FieldView ID="Network" Type="TFrame_ViewFieldIPNetworkAndSubnet" StructRefID="NetworkAddress" StructRefID2="NetworkAddressMask" EditMode="WorkingCopy"/>
  <FieldView ID="NetworkMin24" Type="TFrame_ViewFieldIPNetworkAndSubnet" StructRefID="NetworkAddress" StructRefID2="NetworkAddressMask" SubNetMaskMin="24" EditMode="WorkingCopy"/>
  <FieldView ID="NetworkUnique" Type="TFrame_ViewFieldIPNetworkAndSubnet" StructRefID="NetworkAddress" StructRefID2="NetworkAddressMask" EditMode="WorkingCopy"><FieldParams Unique="yes"/></FieldView>
  <FieldView ID="NetworkWarn" Type="TFrame_ViewFieldIPNetworkAndSubnet" StructRefID="NetworkAddress" StructRefID2="NetworkAddressMask" EditMode="WorkingCopy"><FieldParams UniqueWarn="yes"/></FieldView>
  <FieldView ID="NetworkImmediate" Type="TFrame_ViewFieldIPNetworkAndSubnet" StructRefID="NetworkAddress" StructRefID2="NetworkAddressMask" EditMode="ImmediateEdit"><FieldParams Unique="yes"/></FieldView>
  <FieldView ID="NewRadio" Type="TFrame_ViewFieldIPNetworkAndSubnet" StructRefID="NetworkAddress" StructRefID2="NetworkAddressMask" SubNetMaskMin="16" EditMode="WorkingCopy"><FieldParams Unique="yes" InitNew="yes"><init>192.168.50.0</init><init2>24</init2></FieldParams></FieldView>
  <FieldView ID="NewTen" Type="TFrame_ViewFieldIPNetworkAndSubnet" StructRefID="NetworkAddress" StructRefID2="NetworkAddressMask" EditMode="WorkingCopy"><FieldParams Unique="yes" InitNew="yes"><init>10.0.0.0</init></FieldParams></FieldView>
  <FieldView ID="NewDefault" Type="TFrame_ViewFieldIPNetworkAndSubnet" StructRefID="NetworkAddress" StructRefID2="NetworkAddressMask" EditMode="WorkingCopy"><FieldParams Unique="yes" InitNew="yes"/></FieldView>
  <FieldView ID="NewSmall" Type="TFrame_ViewFieldIPNetworkAndSubnet" StructRefID="NetworkAddress" StructRefID2="NetworkAddressMask" EditMode="WorkingCopy"><FieldParams InitNew="yes"><init>192.168.1.128</init></FieldParams></FieldView>
  <FieldView ID="NewTop" Type="TFrame_ViewFieldIPNetworkAndSubnet" StructRefID="NetworkAddress" StructRefID2="NetworkAddressMask" EditMode="WorkingCopy"><FieldParams Unique="yes" InitNew="yes"><init>255.255.255.0</init><init2>24</init2></FieldParams></FieldView>
</TessoraDef>
)";

} // namespace

// FApp and FRoot exist before the body runs, because building the site takes both. FSite and
// FNetworks are plain pointers into the result and are not deleted by the fixture.
IPFieldFrameTest::IPFieldFrameTest()
    : FApp(std::make_unique<TXMLApp>(nullptr)), FRoot(TObjectBasic::Build<TVTProject>()) {
    // The project class is set through a static call and so outlives this fixture unless the
    // destructor resets it.
    TObjectBasic::SetProjectClass(&TVTProject::ClassRef());
    FApp->LoadFromText(QString::fromUtf8(kIPFieldFramesDefinitions));
    FApp->CreateReferenceManager();
    FRoot->SetName("Root");
    // The path names the ID "Site" from the XML above; renaming the Object there means changing it
    // here too.
    auto* definition = FApp->Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(
        QStringLiteral("Object[@ID=\"Site\"]"), true);
    FSite = FRoot->AddChild("Site", TObjectBasic::BuildFromDefinition<TObjectBase>(FRoot.get(), definition,
                                                                                   FApp.get(), FApp.get()));
    FSite->SetName("Site");
    FNetworks = AsObjectListBase(FSite->FindObjectBase("Networks"));
    AddNetwork("RadioNetwork1", "192.168.50.0", "255.255.255.0");
    AddNetwork("RadioNetwork2", "192.168.51.0", "255.255.255.0");
    FHost.resize(600, 400);
    // Members are destroyed in reverse order of declaration, so FHost goes before FRoot and FApp,
    // and the widgets parented to it disappear while the objects they show still exist.
    FListener = TFrame_View::BuildForObject<TFrame_ViewProbe>(&FHost, FRoot.get());
    FListener->RegistrationManager().Watch(FRoot.get());
}

// The body runs before the members are destroyed, so the project class is already null when FRoot
// and FApp go.
IPFieldFrameTest::~IPFieldFrameTest() {
    TObjectBasic::SetProjectClass(nullptr);
}

// Searches the pieces of "Fields" first and then the standalone views, so an ID present in both
// places resolves to the one in "Fields". "Gateway" is found by the loop; "NetworkMin24" is not
// and is looked up by path.
TXMLReferenceFieldView* IPFieldFrameTest::FieldDefinition(const QString& id) {
    auto* fields = FApp->Definitions()->FindOrCreateByPath<TXMLReferenceFrameView>(
        QStringLiteral("FrameView[@ID=\"Fields\"]"), true);
    for (TXMLReferenceObject* piece : fields->Views())
        if (piece->ID() == id)
            return AsXMLReferenceFieldView(piece);
    return FApp->Definitions()->FindOrCreateByPath<TXMLReferenceFieldView>(
        QStringLiteral("FieldView[@ID=\"%1\"]").arg(id), true);
}

TObjectBase* IPFieldFrameTest::Network(int index) const {
    return AsObjectBase(FNetworks->GetItem(index));
}

TObjectBase* IPFieldFrameTest::AddNetwork(const QString& name, const QString& address, const QString& mask) {
    TFieldValueArray values;
    AddFieldValue(values, "NetworkName", Variant(name), {});
    AddFieldValue(values, "NetworkAddress", Variant(address), {});
    AddFieldValue(values, "NetworkAddressMask", Variant(mask), {});
    return FNetworks->AddItemWithValues(nullptr, values, false);
}

// The field must exist in the object's definition, since the lookup result is used at once.
QString IPFieldFrameTest::Value(TObjectBase* object, const QString& field) const {
    return object->FindField(field)->GetValueStr();
}

// Counts one kind of record but clears all of them. With two vnDocumentModified records and one of
// another kind, the first call returns 2 and an immediate second call 0. A test that needs the
// other records must read Heard first, and one that wants only the effect of its next step calls
// this once beforehand.
int IPFieldFrameTest::TakeDocumentModified() {
    const int count =
        int(std::count_if(FListener->Heard.begin(), FListener->Heard.end(),
                          [](const TViewNotification& r) { return r.Kind == vnDocumentModified; }));
    FListener->Heard.clear();
    return count;
}
