/*
 * Assembles the D8 units from fields, interfaces, serial ports, tables and mappings, and moves
 * their data between the objects, the project file and the module configuration file.
 * CreateForType of the base prepares formats and fields, after which the concrete class runs
 * Initialise and AfterInitialise; its CreateChildObjects passes the fitting mappings to
 * CreateParts. Resets, loading, saving and configuration access then walk lists of these parts,
 * each in its own order and without the absent ones. TUnitD8M and TUnitD8 add what differs, such
 * as mappings, frames and the place of the sensitivity table.
 */
#include "UnitClassD8.h"

#include "ConfigVersionHold.h"
#include "ConnectionHistoryObject.h"
#include "DeviceInfoRec.h"
#include "IPAddressInformationObject.h"
#include "InterfaceRouteObject.h"
#include "NetworkDeviceObject.h"
#include "ProjectNavigator.h"
#include "SensitivityBlockObject.h"
#include "ThermoCoupleObject.h"
#include "UnitClassD8IOs.h"
#include "UnitClassD8Parts.h"
#include "UnitViewInterfaces.h"
#include "UnitsObject.h"
#include "UpdateFailureObject.h"
#include "VTQDeviceDescriptionObject.h"
#include "XMLProject.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "foundation/Exceptions.h"
#include "foundation/FixedFormats.h"
#include "foundation/IniUnit.h"
#include "mappings/ModbusTCPD8Object.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/ProgrammingController.h"
#include "objectmodel/TextFields.h"
#include "platform/SysUtils.h"

T_DEFINE_CLASS(TUnitD8Class, TUnit)
T_DEFINE_UNIT_CLASS(TUnitD8BroadcastGroup, TUnitD8Class)
T_DEFINE_CLASS(TUnitD8Base, TUnitD8Class)
T_DEFINE_UNIT_CLASS(TUnitD8M, TUnitD8Base)
T_DEFINE_UNIT_CLASS(TUnitD8, TUnitD8Base)

namespace {

const QString Identification = QStringLiteral("identification");
const QString RadioSelector = QStringLiteral("SelD8RadioDirect");
const QString RadioID = QStringLiteral("IPRadio0");
const QString ZigbeeProduct = QStringLiteral("Z8UZ");
constexpr std::int32_t ResetBootSeconds = 90;
constexpr std::int32_t DefaultSystemAddress = 11930;
constexpr std::int32_t IdentificationMaxLength = 50;
// Format numbers hold the major version in the second byte and the minor in the lowest, as
// SetConfigTypeForFormat splits them: 256 is 1.0, 257 is 1.1 and 259 is 1.3.
constexpr std::int32_t D8DefaultConfigVersion = 256;
constexpr std::int32_t D8ConfigFormatVersion = 257;
constexpr std::int32_t FirstZ8UZFormat = 259;

// Replaces the text of the field's value in the configuration file under the root, where the file holds it.
void ReplaceCfgText(TFieldDynamic* field, TXMLBase* document, const TXmlNode& root, const QString& text) {
    if (!field || !document)
        return;
    TXmlNode node = field->FindCfgNode(document, field->FollowCfgParentPath(document, root));
    // A field with a value element keeps its text one level deeper. If that child is missing, node
    // becomes null and the file stays as it is.
    if (node && field->HasValueElement())
        node = TXMLBase::FindChildByTagDescription(node, field->CfgValueDescription(), true, true, 0);
    if (!node)
        return;
    // CDATA and plain text are both removed, so the element ends up with the new text alone.
    TXMLBase::RemoveCDataChildren(node);
    TXMLBase::RemoveTextChildren(node);
    // The text comes from the caller and not from the field, so the file can carry a value that
    // the field does not have.
    field->WriteCfgText(document, node, false, text);
}

void PlaceItem(TFieldDynamic& field, const QString& item, const QStringList& groups) {
    field.SetCfgItem(ItemTag, NameAttribute, item);
    for (const QString& group : groups)
        field.AddCfgParentItem(GroupTag, NameAttribute, group);
}

// The project element of an identification field: below the unit element's "group" "identification".
void PlaceInIdentificationGroup(TFieldDynamic& field, const QString& tag) {
    field.SetXMLDBTag(tag);
    field.AddXMLDBParentItem(GroupTag, NameAttribute, Identification);
}

bool IsD8ConfigRoot(const TXmlNode& node) {
    // A result of 0 means that the node matches.
    return TXMLBase::MatchesNamedTag(node, GroupTag, D8ConfigRootName, true, true, true) == 0;
}

template <class T>
void ForEachPresent(std::initializer_list<T*> parts, const std::function<void(T&)>& action) {
    // The parts come from members that are null until CreateParts has run, so a null entry is
    // normal and is passed over. Callers name T themselves because their lists mix pointers to
    // different part classes.
    for (T* part : parts)
        if (part)
            action(*part);
}

} // namespace

// ---- TUnitD8BroadcastGroup ----

void TUnitD8BroadcastGroup::CreateForType(TObject* owner, const QString& typeText) {
    TUnitD8Class::CreateForType(owner, typeText);
    // Initialise waits until the base has finished, and AfterInitialise follows it; the other
    // concrete units here keep the same order.
    Initialise();
    AfterInitialise();
}

// ---- TUnitD8Base: construction ----

TUnitD8Base::TUnitD8Base() = default;

TUnitD8Base::~TUnitD8Base() {
    // The child list holds plain pointers to parts that the members of this class own. They have
    // to leave the list before those members free them, or the list would be left with dangling
    // pointers. Without a child list there is nothing to undo.
    if (!Children())
        return;
    for (TObject* part :
         {static_cast<TObject*>(FRS232.get()), static_cast<TObject*>(FRS485.get()),
          static_cast<TObject*>(FModbusTCP.get()), static_cast<TObject*>(FSensitivityBlocks.get()),
          static_cast<TObject*>(FUpdateFailures.get()), static_cast<TObject*>(FThermoCouple.get())})
        if (part)
            Children()->RemoveAll(part);
}

void TUnitD8Base::CreateForType(TObject* owner, const QString& typeText) {
    SetDefaultConfigVersions(QStringLiteral("(Default) Firmware version 1.2 (Config file version 1.1)"),
                             QStringLiteral("257"), D8DefaultConfigVersion);
    TXMLConfigFormat format;
    InitXMLConfigFormat(format);
    // Set after InitXMLConfigFormat, so that the D8 version is the one that stays in the format.
    format.Version = D8ConfigFormatVersion;
    SetConfigFormat(format);
    SetDefaultResetBootTime(ResetBootSeconds);
    SetFormClasses(FindRegisteredClass(QStringLiteral("TForm_ViewUnitProgram")),
                   FindRegisteredClass(QStringLiteral("TForm_ViewUnitLoad")));
    SetViewsPath(QStringLiteral("/TessoraDef/Views[@ID='D8M']/TVNView"));
    TUnitD8Class::CreateForType(owner, typeText);
    // This hook lets a subclass place fields ahead of the shared ones: TUnitD8M adds GatewayMode
    // here, before Username enters the list. It runs after the base call and before any field of
    // this class exists, so an override must not use those.
    CreateLeadingFields();
    const QString login = DefaultDeviceLogin();
    FUsername = AddIdentificationField(QStringLiteral("Username"), 1, login);
    // The login password reaches the project file only while its data is encrypted.
    FPassword = AddIdentificationField<TFieldModulePassword>(QStringLiteral("Password"), 1, login);
    for (const char* name : {"Owner", "Contact", "Description", "Location"})
        AddIdentificationField(QString::fromLatin1(name), 0, {});
    auto type = TFieldDynamic::BuildNamed<TFieldString>(FieldList(), QStringLiteral("ConfigType"));
    PlaceItem(*type, QStringLiteral("Type"), {QStringLiteral("Configuration")});
    // The type and the two version numbers describe the configuration format, not the unit, so
    // they are kept out of the project file.
    type->SetInXMLDB(false);
    type->SetLengthRange(0, IdentificationMaxLength);
    FieldList()->AddField(type, FConfigTypeField);
    FConfigVerMajor =
        AddConfigurationField(QStringLiteral("ConfigVerMajor"), QStringLiteral("Version_major"));
    FConfigVerMinor =
        AddConfigurationField(QStringLiteral("ConfigVerMinor"), QStringLiteral("Version_minor"));
    // This only adjusts fields that exist already and adds none, so it has to come after the base
    // class has created them.
    PlaceInheritedFields();
    SetExpansionModules(BuildWithParent<TVTQDeviceDescriptionList>(this));
    // Built here and not in CreateParts. The reset methods and AttachPartsToProject use this
    // member without a null test, so they need CreateForType to have come this far.
    FThermoCouple = BuildWithParent<TThermoCoupleDevice>(this);
    EnsureChildObjects().Add(FThermoCouple.get());
}

void TUnitD8Base::CreateLeadingFields() {}

template <class T>
TFieldString* TUnitD8Base::AddIdentificationField(const QString& name, std::int32_t minimum,
                                                  const QString& defaultText) {
    auto field = TFieldDynamic::BuildNamed<T>(FieldList(), name);
    PlaceItem(*field, name, {Identification});
    PlaceInIdentificationGroup(*field, name);
    field->SetLengthRange(minimum, IdentificationMaxLength);
    field->SetDefault(defaultText);
    field->ResetToDefault();
    // Taken before AddField, so the returned pointer does not depend on what the hand-over leaves
    // in the local variable.
    TFieldString* added = field.get();
    FieldList()->AddField(field);
    return added;
}

TFieldInteger* TUnitD8Base::AddConfigurationField(const QString& name, const QString& item) {
    auto field = TFieldDynamic::BuildNamed<TFieldInteger>(FieldList(), name);
    PlaceItem(*field, item, {QStringLiteral("Configuration")});
    field->SetInXMLDB(false);
    // The default of -1 keeps a version that was not set apart from a real version 0.
    field->SetRange(-1, 2147483647, -1);
    field->ResetToDefault();
    TFieldInteger* added = field.get();
    FieldList()->AddField(field);
    return added;
}

void TUnitD8Base::PlaceInheritedFields() {
    // Each field is looked up by name, and one that is missing or of another type is passed over
    // without an error.
    if (auto* version = AsFieldString(FieldList()->FieldByName(QStringLiteral("Config Version")))) {
        PlaceItem(*version, QStringLiteral("CfgVersion"), {Identification});
        PlaceInIdentificationGroup(*version, QStringLiteral("CfgVersion"));
        version->SetLengthRange(0, IdentificationMaxLength);
    }
    if (auto* address = AsFieldInteger(FieldList()->FieldByName(QStringLiteral("SystemAddress")))) {
        PlaceItem(*address, QStringLiteral("SystemAddress"),
                  {QStringLiteral("networking"), QStringLiteral("er0")});
        // The new default takes effect only through the reset that follows; without it the field
        // would keep the value it had from the base class.
        address->SetRange(0, 65535, DefaultSystemAddress);
        address->ResetToDefault();
        // TUnitD8M gives the same selector name to GatewayMode and to the radio interface, so the
        // three hang on one selector and a new name must be changed for all of them.
        address->SetSelectorName(RadioSelector);
    }
    if (TFieldDynamic* name = FieldList()->FieldByName(QStringLiteral("UnitName")))
        name->SetMarkChanges(true);
}

void TUnitD8Base::SetSerialPorts(std::unique_ptr<TSerial> rs232, std::unique_ptr<TSerial> rs485) {
    FRS232 = std::move(rs232);
    FRS485 = std::move(rs485);
}

void TUnitD8Base::SetModbusTCP(std::unique_ptr<TModbusTCP> modbus) {
    // The loop below has to use the member, because the argument is empty after the move. The
    // serial ports must be set already, as they receive the pointer here; this is why CreateParts
    // calls SetSerialPorts first. They get a plain pointer, and ownership stays with this unit.
    FModbusTCP = std::move(modbus);
    for (TSerial* port : {FRS232.get(), FRS485.get()})
        if (port)
            port->SetModbusTCP(FModbusTCP.get());
}

void TUnitD8Base::CreateParts(std::unique_ptr<TMappings2> mappings) {
    // Parts enter the child list as plain pointers while the local variable still owns them; after
    // the moves further down get() would return null. This first call also provides the child
    // list, so Children() can be used without a test from here on. A part added here and owned by
    // a member of this class also belongs in the destructor's list.
    EnsureChildObjects().Add(mappings.get());
    auto rs232 = TSerial::BuildForUnit<TRS232D8>(this);
    auto rs485 = TSerial::BuildForUnit<TRS485D8>(this);
    Children()->Add(rs232.get());
    Children()->Add(rs485.get());
    auto ios = BuildWithParent<TIOsD8>(this);
    ios->SetFrameViewClass(FindRegisteredClass(QStringLiteral("TFrame_ViewIOsD8")));
    Children()->Add(ios.get());
    auto sensitivity = BuildWithParent<TSensitivityBlocks>(this);
    auto failures = BuildWithParent<TUpdateFailures>(this);
    Children()->Add(sensitivity.get());
    Children()->Add(failures.get());
    auto modbus = TModbusTCP::BuildForUnit<TModbusTCPD8>(this);
    Children()->Add(modbus.get());
    SetMappings(std::move(mappings));
    SetIOs(std::move(ios));
    SetSerialPorts(std::move(rs232), std::move(rs485));
    SetTables(std::move(sensitivity), std::move(failures));
    SetModbusTCP(std::move(modbus));
    // The two interfaces do not go into the child list of the unit; SetInterfaces adds them to the
    // interface list instead.
    auto ethernet = TNetworkDevice::BuildForList(Interfaces(), QStringLiteral("eth0"));
    SetInterfaces(TNetworkDevice::BuildForList<TNetworkRadio>(Interfaces(), RadioID), std::move(ethernet));
}

void TUnitD8Base::SetTables(std::unique_ptr<TSensitivityBlocks> sensitivity,
                            std::unique_ptr<TUpdateFailures> failures) {
    FSensitivityBlocks = std::move(sensitivity);
    FUpdateFailures = std::move(failures);
}

void TUnitD8Base::SetInterfaces(std::unique_ptr<TNetworkRadio> radio,
                                std::unique_ptr<TNetworkDevice> ethernet) {
    FRadio = std::move(radio);
    FEthernet = std::move(ethernet);
    // The members must be filled before these calls, since the arguments are empty after the
    // moves. The radio is added ahead of the Ethernet interface, although it is built after it.
    Interfaces()->AddDevice(FRadio.get());
    Interfaces()->AddDevice(FEthernet.get());
}

void TUnitD8Base::AfterInitialise() {
    TUnitD8Class::AfterInitialise();
    // This class does not build the routing table, so it is looked up by path once the base has
    // done its part.
    FRouteTable = AsInterfaceRouteTable(FindObjectBase(QStringLiteral("Networking/Routing")));
}

// ---- TUnitD8Base: fields ----

void TUnitD8Base::SetConfigTypeForFormat(const TXMLConfigFormat&) {}

void TUnitD8Base::SetConfigTypeFields(const QString& type, std::int32_t major, std::int32_t minor) {
    FConfigTypeField->SetAsString(type);
    FConfigVerMajor->SetAsInteger(major);
    FConfigVerMinor->SetAsInteger(minor);
}

QString TUnitD8Base::ConfigType() const {
    return FConfigTypeField->GetAsString();
}

std::int32_t TUnitD8Base::ConfigVerMajor() const {
    return FConfigVerMajor->GetAsInteger();
}

std::int32_t TUnitD8Base::ConfigVerMinor() const {
    return FConfigVerMinor->GetAsInteger();
}

// ---- TUnitD8Base: resets ----

QList<TObjectBasic*> TUnitD8Base::ResetParts() const {
    QList<TObjectBasic*> parts;
    // The thermocouple is left out here, and both reset methods reset it themselves. The expansion
    // modules are missing too, because only the full reset touches them.
    for (TObjectBasic* part :
         {static_cast<TObjectBasic*>(Mappings()), static_cast<TObjectBasic*>(FModbusTCP.get()),
          static_cast<TObjectBasic*>(FRS232.get()), static_cast<TObjectBasic*>(FRS485.get()),
          static_cast<TObjectBasic*>(FEthernet.get()), static_cast<TObjectBasic*>(FRadio.get()),
          static_cast<TObjectBasic*>(IOs()), static_cast<TObjectBasic*>(FSensitivityBlocks.get()),
          static_cast<TObjectBasic*>(FUpdateFailures.get())})
        if (part)
            parts.append(part);
    return parts;
}

void TUnitD8Base::DoResetToDefaults(bool markModified, TObject* view) {
    // Fields and parts are reset with false, so none of them is asked to mark the document; that
    // happens once at the end, and only if the caller wants it.
    FieldList()->DoResetToDefaults(false, view);
    ConnectionHistory()->DoResetToDefaults(false, view);
    for (TObjectBasic* part : ResetParts())
        part->DoResetToDefaults(false, view);
    if (ExpansionModules())
        ExpansionModules()->DoResetToDefaults(false, view);
    FThermoCouple->DoResetToDefaults(false, view);
    // Puts the new values of the unit and its parts into the project document, without writing the
    // file.
    SaveToProject(true, false);
    if (markModified && ProjectDocument())
        ProjectDocument()->SetModified();
}

void TUnitD8Base::DoResetCfgToDefaults(bool markModified, TObject* view) {
    // Narrower than DoResetToDefaults: the connection history and the expansion modules keep their
    // contents.
    FieldList()->DoResetCfgToDefaults(false, view);
    for (TObjectBasic* part : ResetParts())
        part->DoResetCfgToDefaults(false, view);
    FThermoCouple->DoResetCfgToDefaults(false, view);
    SaveToProject(true, false);
    if (markModified && ProjectDocument())
        ProjectDocument()->SetModified();
}

// ---- TUnitD8Base: project file ----

void TUnitD8Base::AttachProjectNode(TXMLBase* document, const TXmlNode& element) {
    TUnitD8Class::AttachProjectNode(document, element);
    if (ExpansionModules())
        ExpansionModules()->AttachChildXML(document, element);
    AttachPartsToProject(document, element);
}

void TUnitD8Base::AttachPartsToProject(TXMLBase* document, const TXmlNode& element) {
    if (!document || !element)
        return;
    // Only the interfaces live in the networking element, which is created when the project has
    // none. The other parts start from the unit's element and follow their own parent paths.
    const TXmlNode networking = document->FindOrAddChild(element, QStringLiteral("networking"), false, 0);
    for (TNetworkDevice* device : {static_cast<TNetworkDevice*>(FRadio.get()), FEthernet.get()})
        if (device)
            device->AttachXML(document, networking);
    // The I/O list is attached in this step because the thermocouple needs its element next. With
    // the order reversed, the fallback below would be used even when an I/O list is present.
    ForEachPresent<TObjectBasic>({FRS232.get(), FRS485.get(), FModbusTCP.get(), IOs()},
                                 [&](TObjectBasic& part) { part.AttachChildXML(document, element); });
    // The option's own parent path "IOs" lies below the I/O list's element.
    FThermoCouple->AttachChildXML(document,
                                  IOs() && IOs()->XMLNode()
                                      ? IOs()->XMLNode()
                                      : document->FindOrAddChild(element, QStringLiteral("IOs"), false, 0));
    ForEachPresent<TObjectBasic>({FUpdateFailures.get(), Mappings(), FSensitivityBlocks.get()},
                                 [&](TObjectBasic& part) { part.AttachChildXML(document, element); });
}

void TUnitD8Base::LoadFromProject(bool recursive) {
    TUnitD8Class::LoadFromProject(recursive);
    // A plain project file holds no password: the unit keeps the default login word.
    if (FPassword->GetAsString().isEmpty())
        FPassword->ResetToDefault();
    // The expansion modules are loaded even when recursive is false; the other parts wait for a
    // recursive call. SaveToProject makes the same distinction.
    if (ProjectDocument() && ExpansionModules())
        ExpansionModules()->LoadFromProject(true);
    if (recursive && ProjectDocument())
        LoadPartsFromProject();
}

void TUnitD8Base::SaveToProject(bool recursive, bool saveFile) {
    // The base is told not to write the file. It is written once at the end, after the modules and
    // parts have put their values into the document.
    TUnitD8Class::SaveToProject(recursive, false);
    if (ProjectDocument() && ExpansionModules())
        ExpansionModules()->SaveToProject(true, false);
    if (recursive && ProjectDocument())
        SavePartsToProject();
    if (saveFile && ProjectDocument())
        ProjectDocument()->Save();
}

QList<TObjectBasic*> TUnitD8Base::ProjectParts() const {
    QList<TObjectBasic*> parts;
    // Loading and saving both follow this order. The thermocouple comes after the I/O list, whose
    // element it lies under, and the mappings come last. Unlike ResetParts, this list includes the
    // thermocouple, so a new part has to be entered in both lists if it is to be stored and reset.
    for (TObjectBasic* part :
         {static_cast<TObjectBasic*>(FEthernet.get()), static_cast<TObjectBasic*>(FRadio.get()),
          static_cast<TObjectBasic*>(FRS232.get()), static_cast<TObjectBasic*>(FRS485.get()),
          static_cast<TObjectBasic*>(FModbusTCP.get()), static_cast<TObjectBasic*>(FSensitivityBlocks.get()),
          static_cast<TObjectBasic*>(IOs()), static_cast<TObjectBasic*>(FThermoCouple.get()),
          static_cast<TObjectBasic*>(FUpdateFailures.get()), static_cast<TObjectBasic*>(Mappings())})
        if (part)
            parts.append(part);
    return parts;
}

void TUnitD8Base::LoadPartsFromProject() {
    for (TObjectBasic* part : ProjectParts())
        part->LoadFromProject(true);
}

void TUnitD8Base::SavePartsToProject() {
    for (TObjectBasic* part : ProjectParts())
        part->SaveToProject(true, false);
}

void TUnitD8Base::AddPartNavigatorNodes(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode) {
    if (Mappings())
        Mappings()->AddNavigatorNodes(owner, tree, parentNode);
    for (TSerial* port : {FRS232.get(), FRS485.get()})
        if (port)
            port->AddNavigatorNode(tree, parentNode);
    if (FModbusTCP)
        FModbusTCP->AddNavigatorNode(tree, parentNode);
    // The expansion modules hang below the I/O node, so that node is made first. Without an I/O
    // list they get no node, even if the unit has modules.
    TTreeNode* ioNode = IOs() ? IOs()->AddIOTreeNodes(tree, parentNode) : nullptr;
    if (ioNode && ExpansionModules())
        ExpansionModules()->AddTreeNode(owner, tree, ioNode);
    if (FUpdateFailures)
        FUpdateFailures->AddNavigatorNode(owner, tree, parentNode);
    if (FSensitivityBlocks)
        FSensitivityBlocks->AddNavigatorNode(owner, tree, parentNode);
}

// ---- TUnitD8Base: module configuration file ----

bool TUnitD8Base::GetConfigRootNode(TXMLBase* document, TXmlNode& root) {
    // Cleared first, so that a failing exit, including the exception below, leaves the caller with
    // a null node and not with an old one.
    root = {};
    if (!document)
        return false;
    if (const TXmlNode element = document->DocumentElement()) {
        // A document with a foreign root is refused and left unchanged; only one without any root
        // gets a new D8 root further down.
        if (!IsD8ConfigRoot(element))
            throw EUnitXMLConfigReadError::CreateWrongType(document->FileName(), GetTypeDisplayName());
        root = element;
        return true;
    }
    root = document->SetDocumentElement(document->CreateNamedElement(GroupTag, D8ConfigRootName));
    return bool(root);
}

void TUnitD8Base::ReadDeviceName(const TXmlNode& root, const TXMLConfigFormat& format) {
    const TXmlNode group = TXMLBase::FindNamedChild(root, GroupTag, true, true, 0, Identification);
    const TXmlNode item =
        TXMLBase::FindNamedChild(group, ItemTag, true, true, 0, QStringLiteral("DeviceName"));
    const TXmlNode value = TXMLBase::FindChildByName(item, QStringLiteral("val"), true, 0);
    QString name;
    if (value) {
        name = Trim(TXMLBase::ReadCDataText(value));
        StoreUnitName(name);
    }
    // The flag tells whether the module has a name of its own, and WriteUnitConfigBody writes a
    // name only when it is set. The fallback name below does not set it. A value of two blanks is
    // trimmed to nothing, so the flag becomes false and the unit is named after the controller's
    // description, or Device when that is empty.
    SetDeviceNameProg(!name.isEmpty());
    if (!name.isEmpty())
        return;
    const QString controllerName = format.Controller ? format.Controller->GetDescription() : QString();
    StoreUnitName(controllerName.isEmpty() ? QStringLiteral("Device") : controllerName);
}

void TUnitD8Base::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                 const TXMLConfigFormat& format) {
    if (!document)
        throw EUnitXMLConfigReadError::CreateFileLoad();
    // The root is checked before anything is read, so a file of the wrong type leaves the unit's
    // name and fields as they were.
    if (!node || !IsD8ConfigRoot(node))
        throw EUnitXMLConfigReadError::CreateWrongType(document->FileName(), GetTypeDisplayName());
    ReadDeviceName(node, format);
    TUnitD8Class::ReadCfgContent(document, node, recursive, format);
    // Without this reset, a file that lacks the version item would leave the version of an earlier
    // read in the field.
    if (TFieldDynamic* version = FieldList()->FieldByName(QStringLiteral("Config Version")))
        version->ResetToDefault();
    FieldList()->ReadCfgContent(document, node, recursive, format);
    SetTypeName(ProductNameID());
    if (recursive)
        ForEachPresent<TObjectBasic>(
            {FThermoCouple.get(), FRS232.get(), FRS485.get(), FSensitivityBlocks.get(), FUpdateFailures.get(),
             FEthernet.get(), FRadio.get(), FModbusTCP.get()},
            [&](TObjectBasic& part) { TChildObjects::ReadChild(&part, document, node, format, false); });
    // Comes after the fields and interfaces have been read, so that the selectors work on the
    // values from the file.
    ApplySelectors(false);
    if (recursive && Children())
        Children()->ReadCreatedChildren(document, node, format);
}

TXmlNode TUnitD8Base::ProvideDeviceNameValue(TXMLBase* document, const TXmlNode& root) {
    // Each level is created when absent, so a new document works like an existing one. The caller
    // removes the value element again when the unit has no name of its own.
    const TXmlNode group = document->FindOrAddNamedChild(root, GroupTag, true, true, 0, Identification);
    const TXmlNode item =
        document->FindOrAddNamedChild(group, ItemTag, true, true, 0, QStringLiteral("DeviceName"));
    return document->FindOrAddChild(item, QStringLiteral("val"), true, 0);
}

void TUnitD8Base::WriteUnitConfigBody(TXMLBase* document, const TXmlNode& root, bool recursive,
                                      const TXMLConfigFormat& format) {
    if (!document || !root)
        return;
    document->SetEncoding(TXmlEncoding::Utf8);
    // Must come before the fields are written, since the type and version that it sets are
    // themselves fields in the file.
    SetConfigTypeForFormat(format);
    TXmlNode value = ProvideDeviceNameValue(document, root);
    // A name that is not programmed leaves the item without a val element, which ReadDeviceName
    // takes as no name. Writing the fallback name here would make it count as programmed at the
    // next read.
    if (GetDeviceNameProg()) {
        TXMLBase::RemoveCDataChildren(value);
        document->WriteText(value, GetUnitName());
    } else {
        TXMLBase::RemoveNode(value);
    }
    TUnitD8Class::WriteUnitConfigBody(document, root, recursive, format);
    // ConfigClock replaces the system time when it is set, which makes the stamp predictable.
    const TDateTime now = ConfigClock ? ConfigClock() : Now();
    const QString stamp = DateTimeToStr(now, GetDateFormatSettings());
    // With a hold the stamp goes there and the version field keeps its text; without one the field
    // itself takes the stamp and writes it with the others.
    TConfigVersionHold* hold = TConfigVersionHold::Of(*this);
    if (hold)
        hold->Stamp = stamp;
    else
        SetConfigVersionText(nullptr, stamp);
    FieldList()->WriteCfgContent(document, root, recursive, format);
    // Has to follow WriteCfgContent, which has just written the field's held text. The stamp then
    // replaces that text in the file only.
    if (hold)
        ReplaceCfgText(FieldList()->FieldByName(QStringLiteral("Config Version")), document, root, stamp);
    if (!recursive)
        return;
    for (TObjectBasic* part :
         {static_cast<TObjectBasic*>(FThermoCouple.get()), static_cast<TObjectBasic*>(FModbusTCP.get()),
          static_cast<TObjectBasic*>(FRS232.get()), static_cast<TObjectBasic*>(FRS485.get()),
          static_cast<TObjectBasic*>(FSensitivityBlocks.get()),
          static_cast<TObjectBasic*>(FUpdateFailures.get()), static_cast<TObjectBasic*>(FEthernet.get()),
          static_cast<TObjectBasic*>(FRadio.get())})
        if (part)
            TChildObjects::WriteChild(part, document, root, format, true);
}

// ---- TUnitD8Base: registers ----

TIOAddressRestrictionRangeArray TUnitD8Base::GetModbusTCPFailRegisterRanges() {
    return GetD8ModbusTCPFailRegisterRanges();
}

TIOAddressRestrictionRangeArray TUnitD8Base::GetForceMappingRanges() {
    return GetD8ForceMappingMeshRanges();
}

bool TUnitD8Base::GetOutputChannel(std::int32_t registerNumber, QString& kind, std::int32_t& channel) const {
    // The first call picks the range function of the unit type and the second runs it. The first
    // range that contains the register decides: if it is not an output range or has another data
    // type, the answer is false and later ranges are not tried.
    for (const TIOAddressRestrictionRange* range : LocalRangeGetter()()) {
        if (registerNumber < range->First() || registerNumber > range->Last())
            continue;
        if (range->Direction() != IODirOut)
            return false;
        switch (range->Type()) {
        case DT_Bit:
            kind = QStringLiteral("dot");
            break;
        case DT_Word:
            kind = QStringLiteral("aot");
            break;
        case DT_DWord:
            kind = QStringLiteral("pot");
            break;
        case DT_DFloat:
            kind = QStringLiteral("real_aot");
            break;
        default:
            return false;
        }
        // Channels count from 0 within their range, so the first register of a range is channel 0
        // and the fifth is channel 4. The argument is written only on this path.
        channel = registerNumber - range->First();
        return channel >= 0;
    }
    return false;
}

// ---- TUnitD8M ----

void TUnitD8M::CreateForType(TObject* owner, const QString& typeText) {
    TUnitD8Base::CreateForType(owner, typeText);
    Initialise();
    AfterInitialise();
    // TUnitD8 has no such late step; here it follows the two common ones.
    AfterInitialiseLate();
    // Done after all the initialising steps, so these values are the last ones set.
    // SetConfigTypeForFormat later compares the product ID set here to choose the type text.
    if (typeText == ZigbeeProduct) {
        SetProductNameID(ZigbeeProduct);
        SetRadioType(QStringLiteral("NR"));
    }
}

void TUnitD8M::CreateLeadingFields() {
    auto gateway = TFieldDynamic::BuildNamed<TFieldBoolean>(FieldList(), QStringLiteral("GatewayMode"));
    PlaceItem(*gateway, QStringLiteral("GatewayMode"), {QStringLiteral("networking"), QStringLiteral("er0")});
    // The module file nests this item in groups named networking and er0, while the project file
    // uses elements with those tags. Both paths must be given, as neither is derived from the
    // other.
    gateway->SetXMLDBTag(QStringLiteral("GatewayMode"));
    gateway->AddXMLDBParentItem(QStringLiteral("networking"), {}, {});
    gateway->AddXMLDBParentItem(QStringLiteral("er0"), {}, {});
    gateway->SetSelectorName(RadioSelector);
    FieldList()->AddField(gateway, FGatewayMode);
}

void TUnitD8M::CreateChildObjects() {
    CreateParts(TMappings2::Build<TMappingsD8M>(this));
    // The radio interface exists only once CreateParts has run.
    Radio()->SetSelectorName(RadioSelector);
}

void TUnitD8M::Initialise() {
    TXMLReferenceObjectManager* root = GetObjectDefinitions();
    auto* definition = root ? root->FindOrCreateByPath<TXMLReferenceUnitObject>(
                                  QStringLiteral(R"(ConfigTypes/ConfigType[@ID="D8M"])"), true)
                            : nullptr;
    // The definition is assigned before the base initialises, so that it is in place for that
    // step. Without object definitions it is null, and the unit is initialised all the same.
    AssignDefinition(definition);
    SetUnitDefinition(definition);
    TUnitD8Base::Initialise();
    // Set after the base call, so these names stand whatever that call sets.
    SetTypeKey(QStringLiteral("Unit"));
    SetName(QStringLiteral("Unit"));
}

void TUnitD8M::InitNew() {
    AssignUnitToDefaultRadioNetwork(GetMainForm(), this);
    LoadInitialData();
}

QString TUnitD8M::GetCommonINISection() const {
    return QStringLiteral("D8MCommon");
}

bool TUnitD8M::GetGatewayMode() {
    return FGatewayMode && FGatewayMode->GetAsBoolean();
}

void TUnitD8M::SetGatewayMode(bool value) {
    if (FGatewayMode && FGatewayMode->GetAsBoolean() != value)
        FGatewayMode->SetAsBoolean(value);
}

void TUnitD8M::SetGatewayModeFromView(TObject* control, bool value) {
    // An unchanged value ends here, so a view that writes back what it shows causes no commit.
    // SetGatewayMode has the same test but does not commit at all, which leaves saving to its
    // caller.
    if (!FGatewayMode || FGatewayMode->GetAsBoolean() == value)
        return;
    FGatewayMode->SetAsBoolean(value);
    FGatewayMode->CommitChange(control);
}

TRangeGetter TUnitD8M::LocalRangeGetter() const {
    return &GetD8BlockRestrictions1Ranges;
}

TRangeGetter TUnitD8M::ModbusTCPWriteRangeGetter() const {
    return &GetD8ModbusTCPWriteRanges;
}

TRangeGetter TUnitD8M::ModbusTCPReadRangeGetter() const {
    return &GetD8ModbusTCPReadRanges;
}

TRangeGetter TUnitD8M::SensitivityRangeGetter() const {
    return &GetD8BlockRestrictions3Ranges;
}

TRangeGetter TUnitD8M::FailSafeRangeGetter() const {
    return &GetD8FailSafeRanges;
}

TRangeGetter TUnitD8M::WordRangeGetter() const {
    // Words share their ranges with the sensitivity blocks, so a change to that table affects
    // both.
    return &GetD8BlockRestrictions3Ranges;
}

QString TUnitD8M::GetDeviceName() {
    // The fallback name from ReadDeviceName is not reported here, although GetUnitName returns it.
    return GetDeviceNameProg() ? GetUnitName() : QString();
}

void TUnitD8M::SetUnitName(TObject* control, const QString& text) {
    // The unit's own name typed again into an emptied device name programs it again.
    if (text == GetUnitName() && GetDeviceNameProg())
        return;
    // Blank text does not rename the unit. It keeps its name and loses only the programmed flag,
    // so the next configuration is written without a device name.
    const QString name = Trim(text);
    const bool renamed = !name.isEmpty();
    if (renamed) {
        // The duplicate test comes before the first change, so a refused name leaves the unit and
        // its flag untouched. The unit itself is passed along so that it does not count as its own
        // duplicate.
        if (const TUnits* units = OwnerUnits(); units && units->IsNameTaken(name, this))
            throw EUnit_Name::CreateDuplicate();
        StoreUnitName(name);
    }
    SetDeviceNameProg(renamed);
    // Saves only the unit's own data, without its parts and without writing the file.
    SaveToProject(false, false);
    MarkModified();
    NotifyChange(this, vnValueChanged, control, true);
    // Clearing the device name changes a value but not the unit's name, so views get the name
    // notice only after a real rename.
    if (renamed)
        NotifyChange(this, vnNameChanged, control, true);
}

void TUnitD8M::AddMappingNavigatorNodes(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode) {
    AddPartNavigatorNodes(owner, tree, parentNode);
}

QObject* TUnitD8M::CreateUnitFrame(QObject* parent, QObject*, TXMLReferenceObject* definition) {
    const TClassRef* frameClass = FindRegisteredClass(QStringLiteral("TFrame_ViewUnitD8M"));
    const auto* maker = frameClass ? frameClass->InheritedFactory<TFrameViewObjectsMaker>() : nullptr;
    // The frame class may be unregistered, or its factory absent or empty; the caller then gets
    // null.
    if (!maker || !*maker)
        return nullptr;
    TXMLReferenceObject* view = nullptr;
    // Without a definition the view stays null and the frame is still made. Otherwise a path from
    // the INI settings takes precedence over the default view.
    if (definition) {
        const TTessoraINI* ini = TessoraINI();
        const QString path = ini && !ini->GetUnitFrameViewRef().isEmpty()
                                 ? ini->GetUnitFrameViewRef()
                                 : QStringLiteral(R"(UnitFrameView[@ID="Default"])");
        view = definition->FindOrCreateByPath<TXMLReferenceUnitFrameView>(path, true);
    }
    return (*maker)(TFrameViewObjectsRequest{{*frameClass, parent, {this}, this, view}});
}

bool TUnitD8M::IsRadioUnit() {
    TNetworkRadio* radio = AsNetworkRadio(Interfaces()->FindDeviceByID(RadioID));
    // The answer follows the current selection of the radio interface, so it can change during the
    // life of the unit.
    return radio && radio->IsSelected();
}

void TUnitD8M::SetConfigTypeForFormat(const TXMLConfigFormat& format) {
    // Both conditions are needed: a Z8UZ unit written in format 258 is still labelled D8. Format
    // 259 is 0x103, which gives major 1 and minor 3.
    const bool z8uz = ProductNameID() == ZigbeeProduct && format.Version >= FirstZ8UZFormat;
    SetConfigTypeFields(z8uz ? ZigbeeProduct : QStringLiteral("D8"), (format.Version >> 8) & 0xFF,
                        format.Version & 0xFF);
}

// ---- TUnitD8 ----

void TUnitD8::CreateForType(TObject* owner, const QString& typeText) {
    TUnitD8Base::CreateForType(owner, typeText);
    Initialise();
    AfterInitialise();
}

void TUnitD8::CreateChildObjects() {
    CreateParts(TMappings2::Build<TMappingsD8>(this));
    // Moves the table away from the group and tag that the list chose for itself. This has to
    // follow CreateParts, which builds the list, and come before the list is attached to a
    // project.
    SensitivityBlocks()->SetPlacement(QStringLiteral("KAVROProtocol"), QStringLiteral("SensitivityBlocks"));
}

void TUnitD8::AddMappingNavigatorNodes(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode) {
    AddPartNavigatorNodes(owner, tree, parentNode);
}

QObject* TUnitD8::CreateUnitFrame(QObject* parent, QObject*, TXMLReferenceObject*) {
    return CreateFrameViewOfClass(parent, FindRegisteredClass(QStringLiteral("TFrame_ViewUnitD8")));
}

QObject* TUnitD8BroadcastGroup::CreateUnitFrame(QObject* parent, QObject*, TXMLReferenceObject*) {
    return CreateFrameViewOfClass(parent, FindRegisteredClass(QStringLiteral("TFrame_ViewUnit")));
}

// ---- casts ----

TUnitD8Class* AsUnitD8Class(TObject* object) {
    // As with the casts below, null or an object of another class gives null. A TUnitD8M or
    // TUnitD8 also passes as TUnitD8Base and TUnitD8Class.
    return dynamic_cast<TUnitD8Class*>(object);
}

TUnitD8BroadcastGroup* AsUnitD8BroadcastGroup(TObject* object) {
    return dynamic_cast<TUnitD8BroadcastGroup*>(object);
}

TUnitD8Base* AsUnitD8Base(TObject* object) {
    return dynamic_cast<TUnitD8Base*>(object);
}

TUnitD8M* AsUnitD8M(TObject* object) {
    return dynamic_cast<TUnitD8M*>(object);
}

TUnitD8* AsUnitD8(TObject* object) {
    return dynamic_cast<TUnitD8*>(object);
}

void TUnitD8Base::ShowIODiagnostics(QObject* ownerView) {
    const TClassRef* windowClass = FindRegisteredClass(QStringLiteral("TForm_ViewUnitZ8UZDiagnostics"));
    const auto* run = windowClass ? windowClass->InheritedFactory<TUnitIODiagnosticsRunner>() : nullptr;
    // Nothing happens when the window class or its runner is not registered.
    if (run && *run)
        (*run)(*this, ownerView);
}

int TUnitD8Base::ShowTerminal(QObject* owner) {
    // The pointer deletes the form on every exit, although the form also gets an owner; Qt allows
    // a child to be deleted before its parent.
    const std::unique_ptr<QObject> form(
        CreateFormViewOfClass(owner, FindRegisteredClass(QStringLiteral("TForm_ViewUnitTerminal"))));
    auto* window = dynamic_cast<IUnitTerminalWindow*>(form.get());
    // Covers both a form that could not be made and one without the terminal interface.
    if (!window)
        return mrNone;
    window->PrepareTerminal();
    // PrepareTerminal reports through the modal result: the window opens only on mrOk, and any
    // other result goes straight back to the caller. The result is read again afterwards, because
    // showing the window can change it.
    if (window->ModalResult() == mrOk)
        window->ShowModal();
    return window->ModalResult();
}
