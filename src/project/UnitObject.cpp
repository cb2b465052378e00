/*
 * Holds what the units of a project have in common: fields, settings, configuration versions,
 * storage, mappings, register questions and dialogs. CreateForType builds the fields and parts and
 * reads the settings; AfterInitialise then binds further fields by name, and AfterInitialiseLate
 * hooks the system address to the radio network. Project data needs AttachProjectNode before
 * LoadFromProject or SaveToProject can reach the element. Module files pass through ReadCfgContent
 * and WriteCfgContent, unless the format carries a programming controller that takes over.
 * Mappings and I/O list may be absent, and the methods that use them then give a neutral result.
 */
#include "UnitObject.h"

#include "ConnectionHistoryObject.h"
#include "DeviceInfoRec.h"
#include "IPAddressInformationObject.h"
#include "NetworkDeviceObject.h"
#include "ProjectNavigator.h"
#include "UnitClassD8.h"
#include "UnitViewInterfaces.h"
#include "UnitsObject.h"
#include "UserIOsInfo.h"
#include "VTQDeviceDescriptionObject.h"
#include "XMLConfig.h"
#include "XMLProject.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/IOTypeTables.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceTranslation.h"
#include "definitions/XMLReferenceValueObject.h"
#include "foundation/AppStrings.h"
#include "foundation/Exceptions.h"
#include "foundation/IniUnit.h"
#include "foundation/Utilities.h"
#include "foundation/VersionObj.h"
#include "mappings/Mappings2Object.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/ProgrammingController.h"
#include "objectmodel/TextFields.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <functional>

T_DEFINE_CLASS(TUnitBase, TObjectBase)
T_DEFINE_CLASS(TUnit, TUnitBase)

namespace {

// Bounds the climb in FindOwnerUnit, so a ring of parents ends the search instead of looping
// forever.
constexpr int OwnerSearchLimit = 1000;
// The I/O list's ranges that the unit's register operations use.
constexpr int UnitRangesSelector = 2;
// Now() counts in days, so seconds are divided by 86400. The constant is a double, which keeps the
// division from being cut to whole days.
constexpr double SecondsPerDay = 24.0 * 60 * 60;
// Starts at 1 because 0 means that no address is set.
constexpr std::int32_t LowestBroadcastAddress = 1;
constexpr std::int32_t HighestBroadcastAddress = 65535;
// The unit's addresses within its unit list, kept as attributes of its project element while set.
const QString UnitAddressAttribute = QStringLiteral("UnitAddress");
const QString BroadcastAddressAttribute = QStringLiteral("BroadcastAddress");

// Not owned here. While it is null, EditUnitAddress does nothing.
IUnitAddressDialog* GUnitAddressDialog = nullptr;

// An address attribute of the unit element: written while set, taken away when 0.
void WriteAddressAttribute(TXMLBase& document, const TXmlNode& element, const QString& name,
                           std::int32_t address) {
    if (address != 0) {
        document.WriteInteger(TXMLBase::FindOrAddAttribute(element, name, true), address);
        return;
    }
    // An address that went back to 0 has to lose its attribute, or the next load would bring the
    // old number back.
    if (const TXmlNode attribute = element.AttributeNode(name))
        element.RemoveAttribute(attribute);
}

// 0 when the attribute is missing (older files) or holds no address.
std::int32_t ReadAddressAttribute(const TXmlNode& element, const QString& name) {
    const TXmlNode attribute = element.AttributeNode(name);
    // The upper limit of the broadcast address bounds the unit address as well.
    return attribute ? TXMLBase::ReadInteger(attribute, 0, HighestBroadcastAddress, 0) : 0;
}

// The field is built but not yet in the list. Callers set its tags and defaults first and then
// hand it over with AddField.
template <class T> std::unique_ptr<T> CodeField(TFieldListDynamic* list, const QString& name, bool inCfg) {
    auto field = TFieldDynamic::BuildNamed<T>(list, name);
    field->SetInCfg(inCfg);
    return field;
}

// Raises the INI error of a unit type's version settings around the cause's message.
[[noreturn]] void RaiseIniError(const TTessoraINI& ini, const QString& section, const QString& cause) {
    throw ETessoraGeneral("Application INI file error!\r\n\r\n  File: '" + ini.GetPath() + "'" + "\r\n" +
                          "    [" + section + "]  " + "ConfigVersion..." + "\r\n" + "      " + cause);
}

// Opens the settings INI for the duration of a read when it is not open; closes it again at the end.
class TIniReadScope {
public:
    explicit TIniReadScope(TTessoraINI* ini) : FIni(ini) {
        // A file that is already open leaves FOpened false, so an inner scope does not close it
        // under an outer one.
        if (!FIni || FIni->IniFile())
            return;
        try {
            FOpened = FIni->OpenIniFile();
        } catch (const Exception&) {
            // The failure is shown and not passed on; callers learn of it from Readable().
            TUiServices::Instance().ShowError(QStringLiteral("Error opening ") + FIni->GetPath());
        }
    }
    ~TIniReadScope() {
        if (FOpened)
            FIni->CloseIniFile();
    }
    // A copy would close the file a second time, so copying is ruled out.
    TIniReadScope(const TIniReadScope&) = delete;
    TIniReadScope& operator=(const TIniReadScope&) = delete;

    // The settings are readable: they were open already or opened here.
    bool Readable() const { return FIni && (FOpened || FIni->IniFile()); }

private:
    TTessoraINI* FIni;
    bool FOpened = false;
};

// The default text goes through the same split as a value from the file, so defaults are given as
// comma-separated text too.
TStringArray ReadCommaList(TTessoraINI& ini, const QString& section, const QString& key,
                           const QString& defaultText) {
    QString text;
    ini.ReadValue(section, key, defaultText, text);
    return SplitCommaSeparated(text);
}

// ---- what the unit's page shows ----

// The tree-view definition at the unit's views path; nil without one.
TXMLReferenceTreeView* UnitViewsDefinition(const TUnitBase& unit) {
    TXMLReferenceBase* root =
        unit.ViewDefinitions() ? AsReferenceBase(unit.ViewDefinitions()->ReferenceManager()) : nullptr;
    return root && !unit.ViewsPath().isEmpty()
               ? root->FindOrCreateByPath<TXMLReferenceTreeView>(unit.ViewsPath(), true)
               : nullptr;
}

// The network list entry whose "NetworkID" is the unit's "RadioNetworkID"; nil when none.
TObjectBasic* RadioNetworkEntry(TUnitBase& unit) {
    TObjectListBase* networks =
        AsObjectListBase(unit.FindObject(QStringLiteral("/SystemNetworks/NetworkList")));
    if (!networks)
        return nullptr;
    const QString id = unit.RadioNetworkID();
    for (int i = 0; i < networks->Count(); ++i) {
        // Entries that are no basic object or lack the field are passed over, and the first match
        // wins.
        TObjectBasic* network = AsObjectBasic(networks->GetItem(i));
        TFieldDynamic* key = network ? network->FindField(QStringLiteral("NetworkID")) : nullptr;
        if (key && key->GetValueStr() == id)
            return network;
    }
    return nullptr;
}

// The type's name; for a D8M unit, whose page is built from the unit frame view that [D8]
// UnitFrameViewRef names, followed by that view's translation of its field (the product) in brackets.
QString ShownTypeText(TUnitBase& unit) {
    QString text = unit.GetTypeDisplayName();
    TXMLReferenceTreeView* views = AsUnitD8M(&unit) ? UnitViewsDefinition(unit) : nullptr;
    if (!views)
        return text;
    const TTessoraINI* ini = TessoraINI();
    // Without the setting the view with the ID "Default" is used.
    const QString path = ini && !ini->GetUnitFrameViewRef().isEmpty()
                             ? ini->GetUnitFrameViewRef()
                             : QStringLiteral(R"(UnitFrameView[@ID="Default"])");
    const auto* view = views->FindOrCreateByPath<TXMLReferenceUnitFrameView>(path, true);
    const TXMLReferenceTranslationList* list = view ? view->SubClassTrans() : nullptr;
    TFieldDynamic* field =
        list && view->HasSubClassFieldRef() ? unit.FindField(view->SubClassFieldRef()) : nullptr;
    if (!field)
        return text;
    // The same variable is the input and the output of the translation. An empty result adds no
    // brackets; otherwise type "T" with suffix "S" reads "T (S)".
    QString suffix = field->GetValueStr();
    list->Translate(suffix, suffix);
    return suffix.isEmpty() ? text : text + " (" + suffix + ")";
}

// The unit's first interface of the kind when it passes its selection test (the page shows it); else nil.
TNetworkDevice* ShownDevice(const TUnitBase& unit, std::uint8_t kind) {
    TNetworkDevice* device = unit.Interfaces() ? unit.Interfaces()->FindDeviceByKind(kind, 0) : nullptr;
    return device && device->IsSelected() ? device : nullptr;
}

QString ShownRadioAddress(const TUnitBase& unit) {
    const TNetworkDevice* radio = ShownDevice(unit, NetworkDeviceRadio);
    return radio ? radio->GetIPAddressStr() : QString();
}

// The address while the interface is enabled with a fixed address.
QString ShownEthernetAddress(const TUnitBase& unit) {
    const TNetworkDevice* ethernet = ShownDevice(unit, NetworkDeviceEthernet);
    return ethernet && ethernet->GetIPEnabled() && !ethernet->GetDHCPServiceUse()
               ? ethernet->GetIPAddressStr()
               : QString();
}

// With the radio shown, the name of its network.
QString ShownRadioNetworkName(TUnitBase& unit) {
    TObjectBasic* network = ShownDevice(unit, NetworkDeviceRadio) ? RadioNetworkEntry(unit) : nullptr;
    TFieldDynamic* name = network ? network->FindField(QStringLiteral("NetworkName")) : nullptr;
    return name ? name->GetValueStr() : QString();
}

// The texts the unit's page shows, as fields that are computed on every read and never stored, for the
// definitions' queries (the units report): "UnitTypeText", "EthernetAddressText", "RadioAddressText" and
// "RadioNetworkName", each empty where the page shows nothing.
void AddShownTextFields(TUnitBase& unit) {
    // The closures keep a reference to the unit, which holds because the fields sit in that unit's
    // own list.
    const std::pair<const char*, std::function<QString()>> texts[] = {
        {"UnitTypeText", [&unit] { return ShownTypeText(unit); }},
        {"EthernetAddressText", [&unit] { return ShownEthernetAddress(unit); }},
        {"RadioAddressText", [&unit] { return ShownRadioAddress(unit); }},
        {"RadioNetworkName", [&unit] { return ShownRadioNetworkName(unit); }},
    };
    for (const auto& text : texts) {
        auto field =
            CodeField<TFieldComputedString>(unit.FieldList(), QString::fromLatin1(text.first), false);
        field->SetInXMLDB(false);
        // The function is copied into the handler, since the local table is gone when this routine
        // returns.
        field->Handlers().OnGetValue = [compute = text.second](TFieldDynamic* self) {
            static_cast<TFieldComputedString*>(self)->StoreComputed(compute());
        };
        unit.FieldList()->AddField(field);
    }
}

} // namespace

// Keeps the settings file open across the creation of several units. Their own read scopes then
// find it open and neither open nor close it.
TUnitSettingsReadScope::TUnitSettingsReadScope() {
    TTessoraINI* ini = TessoraINI();
    // An unreadable path is passed over here, which leaves the reporting to the units themselves.
    if (!ini || ini->IniFile() || !QFileInfo(ini->GetPath()).isReadable())
        return;
    try {
        FOpened = ini->OpenIniFile();
    } catch (const Exception&) {
        // Each unit opens it again and reports the failure, as without the scope.
    }
}

TUnitSettingsReadScope::~TUnitSettingsReadScope() {
    // The settings object is fetched again and not remembered, so one that has gone in the
    // meantime is not touched.
    if (TTessoraINI* ini = FOpened ? TessoraINI() : nullptr)
        ini->CloseIniFile();
}

// ---- construction ----

TUnitBase::TUnitBase() = default;

TUnitBase::~TUnitBase() {
    // Parts that code added are only listed among the children; they go before the child list does.
    if (!Children())
        return;
    // Either part may be null, as SetMappings and SetIOs need not have been called.
    for (TObject* part : {static_cast<TObject*>(FMappings.get()), static_cast<TObject*>(FIOs.get()),
                          static_cast<TObject*>(FInterfaces.get())})
        if (part)
            Children()->RemoveAll(part);
}

std::unique_ptr<TUnitBase> TUnitBase::BuildOfClassForType(const TClassRef& unitClass, TObject* owner,
                                                          const QString& typeText) {
    // The maker may come from an ancestor class. A missing and an empty maker are both refused by
    // exception, so the caller learns the class name instead of getting a null unit.
    const auto* maker = unitClass.InheritedFactory<TUnitMaker>();
    if (!maker || !*maker)
        throw Exception("Class '" + unitClass.ClassName() + "' cannot be created");
    return (*maker)(owner, typeText);
}

void TUnitBase::CreateForType(TObject* owner, const QString& typeText) {
    // The type name comes first because it is the section name for the settings read at the end,
    // and the hook for child objects may ask for it.
    FTypeName = typeText;
    CreateWithParent(owner);
    TFieldListDynamic* list = FieldList();

    auto unitName = CodeField<TFieldString>(list, QStringLiteral("UnitName"), false);
    unitName->SetXMLDBAttrib(QStringLiteral("name"));
    unitName->SetXMLDBAttribD(QStringLiteral("nd"));
    // The list takes the field, and FUnitName keeps direct access to it. The other fields added
    // here work the same way.
    list->AddField(unitName, FUnitName);

    // Built here but added further down, so the list order is name, ID, this field, system
    // address, version and note.
    auto deviceNameProg = CodeField<TFieldBoolean>(list, QStringLiteral("DeviceNameProg"), false);
    deviceNameProg->SetXMLDBTag(QStringLiteral("DeviceNameProg"));
    deviceNameProg->SetDefault(true);
    // Setting the default does not by itself promise a current value, so the field is also reset
    // to it.
    deviceNameProg->ResetToDefault();
    auto unitID = CodeField<TFieldIDReference>(list, QStringLiteral("UnitID"), false);
    unitID->SetXMLDBAttrib(QStringLiteral("ID"));
    list->AddField(unitID, FUnitID);

    FInterfaces = BuildWithParent<TIPAddressInformation>(this);
    // The unit owns the interfaces, and the child list holds a plain pointer. That is why the
    // destructor takes the entry out again.
    EnsureChildObjects().Add(FInterfaces.get());

    // The system address belongs to the module file and stays out of the project, while the
    // version below has a place in both.
    auto systemAddress = CodeField<TFieldInteger>(list, QStringLiteral("SystemAddress"), true);
    systemAddress->SetInXMLDB(false);
    auto configVersion = CodeField<TFieldString>(list, QStringLiteral("Config Version"), true);
    configVersion->SetXMLDBTag(QStringLiteral("CfgVersion"));
    auto note = CodeField<TFieldString>(list, QStringLiteral("Unit Note"), false);
    note->SetXMLDBTag(QStringLiteral("Note"));
    note->SetMultiLine(true);
    // Not entered among the children, so attaching, loading and saving each call the history
    // explicitly.
    FConnectionHistory = BuildWithParent<TConnectionHistory>(this);
    list->AddField(deviceNameProg, FDeviceNameProg);
    list->AddField(systemAddress, FSystemAddress);
    list->AddField(configVersion, FConfigVersion);
    list->AddField(note, FNote);

    // Called from here and not from the constructor, so the override of a descendant is reached.
    // The fields above already exist for it.
    CreateChildObjects();
    SetListViewDataItemClass(FindRegisteredClass(QStringLiteral("TListViewUnit")));
    // Comes last, so default versions that a descendant sets in its hook are in place when the
    // settings fall back on them.
    ReadINISettings();
}

void TUnitBase::CreateFromDefinition(TObject* parent, TXMLReferenceObject* definition,
                                     TXMLApp* viewDefinitions, TXMLApp* objectDefinitions) {
    // Stored before the base class builds from the definition, so the steps it runs can already
    // use it.
    FUnitDefinition = AsXMLReferenceUnitObject(definition);
    TObjectBase::CreateFromDefinition(parent, definition, viewDefinitions, objectDefinitions);
}

void TUnitBase::SetMappings(std::unique_ptr<TMappings2> mappings) {
    // The old container leaves the child list before the assignment destroys it, else the list
    // would keep a dangling pointer. The new one is not entered here.
    if (Children() && FMappings)
        Children()->RemoveAll(FMappings.get());
    FMappings = std::move(mappings);
}

void TUnitBase::SetIOs(std::unique_ptr<TIOs> ios) {
    // Same order as in SetMappings, for the same reason.
    if (Children() && FIOs)
        Children()->RemoveAll(FIOs.get());
    FIOs = std::move(ios);
}

void TUnitBase::SetExpansionModules(std::unique_ptr<TVTQDeviceDescriptionList> modules) {
    FExpansionModules = std::move(modules);
}

void TUnitBase::SetFormClasses(const TClassRef* programForm, const TClassRef* loadForm) {
    FProgramFormClass = programForm;
    FLoadFormClass = loadForm;
}

// The two lists stand in for missing INI entries, so they have to be set before ReadINISettings.
// The single version is what the file reader is given as its default.
void TUnitBase::SetDefaultConfigVersions(const QString& options, const QString& values,
                                         std::int32_t version) {
    FDefaultConfigVersionOptions = options;
    FDefaultConfigVersionValues = values;
    FDefaultConfigVersion = version;
}

// Hooks for descendants; the base unit has no further parts.
void TUnitBase::CreateChildObjects() {}
void TUnitBase::ReleaseChildObjects() {}

void TUnitBase::AfterInitialise() {
    TObjectBase::AfterInitialise();
    // A unit whose definition lacks one of these fields gets a null pointer here. The accessors
    // allow for that, either with a neutral value or with an exception.
    FProductName = AsFieldString(BoundField(QStringLiteral("ID_ProductName")));
    FRadioType = AsFieldString(BoundField(QStringLiteral("IDRadioType")));
    FLocale = AsFieldString(BoundField(QStringLiteral("ID_Locale")));
    FRadioNetworkType = dynamic_cast<TFieldInteger*>(BoundField(QStringLiteral("RadioNetworkType")));
    FRadioNetworkID = AsFieldIDReference(BoundField(QStringLiteral("RadioNetworkID")));
    FRadioTxAckCount = dynamic_cast<TFieldInteger*>(BoundField(QStringLiteral("RadioTxAckCount")));
    FRadioTxAckTimeout = dynamic_cast<TFieldInteger*>(BoundField(QStringLiteral("RadioTxAckTimeout")));
    FRadioTxUnAckCount = dynamic_cast<TFieldInteger*>(BoundField(QStringLiteral("RadioTxUnAckCount")));
    AddShownTextFields(*this);
}

void TUnitBase::AfterInitialiseLate() {
    TObjectBase::AfterInitialiseLate();
    // With both fields present, reading the system address looks it up in the chosen network.
    // Without a network ID field the address keeps the value stored in it.
    if (FRadioNetworkID && FSystemAddress)
        FSystemAddress->Handlers().OnGetValue = [this](TFieldDynamic*) { LookUpSystemAddress(); };
}

TFieldDynamic* TUnitBase::BoundField(const QString& name) const {
    return FieldList() ? FieldList()->FieldByName(name) : nullptr;
}

// When no entry matches or the entry has no such field, the previous address stays.
void TUnitBase::LookUpSystemAddress() {
    TObjectBasic* network = RadioNetworkEntry(*this);
    if (TFieldDynamic* value = network ? network->FindField(QStringLiteral("SystemAddress")) : nullptr)
        FSystemAddress->Recalculate(value->GetAsVariant());
}

// ---- settings ----

QString TUnitBase::GetCommonINISection() const {
    return FTypeName;
}

void TUnitBase::ReadINISettings() {
    TTessoraINI* ini = TessoraINI();
    const TIniReadScope scope(ini);
    // The values from an earlier read, or the initial ones, stay in force when the file cannot be
    // read.
    if (!scope.Readable())
        return;
    FUsbVendorID = ini->GetUsbDevVid(FTypeName);
    FUsbProductID = ini->GetUsbDevPid(FTypeName);
    FUsbProductIDs[0] = ReadCommaList(*ini, FTypeName, QStringLiteral("USB_DEV_PIDs"), QString());
    // Slot 0 holds the IDs of the type's own section and slot 1 those of the common section. The
    // two are equal unless a descendant overrides GetCommonINISection.
    FUsbProductIDs[1] = ReadCommaList(*ini, GetCommonINISection(), QStringLiteral("USB_DEV_PIDs"), QString());
    FDeviceInfoProductName = ini->GetDeviceInfoProductName(FTypeName);
    ReadConfigVersionSettings(FTypeName);
}

void TUnitBase::ReadConfigVersionSettings(const QString& section) {
    // The caller must have made sure that the settings exist and are open; this is not checked
    // again.
    TTessoraINI& ini = *TessoraINI();
    try {
        TStringArray options =
            ReadCommaList(ini, section, QStringLiteral("ConfigVersionOptions"), FDefaultConfigVersionOptions);
        TrimStrings(options);
        const TIntegerArray values = StringsToIntegers(
            ReadCommaList(ini, section, QStringLiteral("ConfigVersionValues"), FDefaultConfigVersionValues));
        // Starts at the last entry, so three versions give index 2 and an empty list gives -1. The
        // INI may name another.
        int defaultIndex = int(values.size()) - 1;
        ini.ReadInteger(section, QStringLiteral("ConfigVersionDefaultIndex"), defaultIndex);
        FConfigVersionOptions = options;
        FConfigVersionValues = values;
        FConfigVersionDefaultIndex = defaultIndex;
        // Entry i of one list describes entry i of the other. The exception is caught just below
        // and raised again with the file and the section in its text.
        if (options.size() != values.size())
            throw ETessoraGeneral(QStringLiteral("lists are different lengths"));
    } catch (const std::exception& e) {
        RaiseIniError(ini, section, ExceptionMessage(e));
    }
}

// ---- configuration versions ----

std::int32_t TUnitBase::GetMaxConfigVersionValue() const {
    // Not below 0, even for a unit without a list of versions.
    return std::max(0, MaxIntegerOfArray(FConfigVersionValues));
}

int TUnitBase::IndexOfConfigVersionValue(std::int32_t version) const {
    return IndexOfInteger(FConfigVersionValues, version);
}

bool TUnitBase::IsConfigVersionSupported(std::int32_t version) const {
    return IndexOfConfigVersionValue(version) >= 0;
}

QString TUnitBase::UnsupportedVersionMessage(std::int32_t version) {
    // The cast keeps the low 16 bits, so 65537 would be shown like 1.
    return "This configuration file version (" + VersionWordToStr(std::uint16_t(version)) +
           ") is not supported!" + "\r\n\r\n" +
           "There may be another version of this software which will support it.";
}

bool TUnitBase::CheckConfigVersion(std::int32_t version, QString& message) const {
    const bool supported = IsConfigVersionSupported(version);
    // The text is cleared on success, so LoadConfigurationFile can take an empty message as
    // acceptance.
    message = supported ? QString() : UnsupportedVersionMessage(version);
    return supported;
}

// Reads the list of the given section afresh instead of using the unit's own. Settings that cannot
// be opened raise an exception, because false would wrongly say that the version is unsupported.
bool TUnitBase::IsConfigVersionInSection(const QString& section, std::int32_t version) const {
    TTessoraINI* ini = TessoraINI();
    const TIniReadScope scope(ini);
    if (!scope.Readable())
        throw ETessoraGeneral(QStringLiteral("Unable to open applications INI file!"));
    // A section without the entry falls back on the defaults of this unit.
    const TIntegerArray values = StringsToIntegers(
        ReadCommaList(*ini, section, QStringLiteral("ConfigVersionValues"), FDefaultConfigVersionValues));
    return IndexOfInteger(values, version) >= 0;
}

bool TUnitBase::CheckConfigVersionForSection(const QString& section, std::int32_t version,
                                             QString& message) const {
    const bool supported = IsConfigVersionInSection(section, version);
    message = supported ? QString() : UnsupportedVersionMessage(version);
    return supported;
}

void TUnitBase::SetConfigVersionText(TObject* control, const QString& text) {
    if (FConfigVersion)
        FConfigVersion->SetAsString(text);
    // Writes the project file at once, before the views are told.
    SaveToProject(false, true);
    Notify(this, vnValueChanged, control);
}

// ---- type and display ----

void TUnitBase::SetTypeName(const QString& typeName) {
    // The settings belong to the type, so a real change reads them again and an equal name costs
    // nothing.
    if (typeName == FTypeName)
        return;
    FTypeName = typeName;
    ReadINISettings();
}

QString TUnitBase::GetTypeDisplayName() const {
    return ModuleTypeDisplayName(FTypeName);
}

QString TUnitBase::GetDeviceName() {
    return GetUnitName();
}

TXMLConfigFormat TUnitBase::GetConfigFormat() const {
    return FConfigFormat;
}

bool TUnitBase::GetGatewayMode() {
    return false;
}

void TUnitBase::SetGatewayMode(bool) {}

// The getters return a function and not the ranges, so a descendant changes a set by overriding
// the choice and the ranges are built when they are needed.
TRangeGetter TUnitBase::LocalRangeGetter() const {
    return &GetBlockRestrictions0Ranges;
}

TRangeGetter TUnitBase::ModbusTCPWriteRangeGetter() const {
    return &GetBlockRestrictionsModbusRanges;
}

TRangeGetter TUnitBase::ModbusTCPReadRangeGetter() const {
    return &GetBlockRestrictionsModbusRanges;
}

TRangeGetter TUnitBase::SensitivityRangeGetter() const {
    return &GetBlockRestrictions0Ranges;
}

TRangeGetter TUnitBase::FailSafeRangeGetter() const {
    return &GetBlockRestrictions0Ranges;
}

TRangeGetter TUnitBase::WordRangeGetter() const {
    return &GetBlockRestrictions0Ranges;
}

// The choice of getter is virtual, and the second pair of brackets calls the function it returned.
TIOAddressRestrictionRangeArray TUnitBase::GetModbusTCPWriteRanges() {
    return ModbusTCPWriteRangeGetter()();
}

TIOAddressRestrictionRangeArray TUnitBase::GetModbusTCPReadRanges() {
    return ModbusTCPReadRangeGetter()();
}

// ---- registers through the I/O list ----

TIOAddressRestrictionRangeArray TUnitBase::GetModbusTCPFailRegisterRanges() {
    // Limited to bit types that are outputs; GetForceMappingRanges below takes inputs as well.
    return FIOs ? FilterRestrictionRanges(FIOs->GetUnitRanges(UnitRangesSelector), BitDataTypes(), IODirOut)
                : TIOAddressRestrictionRangeArray();
}

TIOAddressRestrictionRangeArray TUnitBase::GetMappingFailRegisterRanges() {
    return GetModbusTCPFailRegisterRanges();
}

TIOAddressRestrictionRangeArray TUnitBase::GetForceMappingRanges() {
    return FIOs ? FilterRestrictionRanges(FIOs->GetUnitRanges(UnitRangesSelector), BitDataTypes(), IODirInOut)
                : TIOAddressRestrictionRangeArray();
}

// Without an I/O list the caller's record stays as it was. FindRegisterDescription also tells
// whether the register is defined.
void TUnitBase::GetRegisterDescription(std::int32_t registerNumber, TIORegisterDescription& description) {
    if (FIOs)
        description = FIOs->GetRegisterDescription(registerNumber);
}

TIORegisterDescriptionArray TUnitBase::GetRegisterDescriptions(const TIOTypeBroadArray& kinds,
                                                               bool addUserRegisters) {
    return FIOs ? FIOs->GetRegisterDescriptions(kinds, true, addUserRegisters)
                : TIORegisterDescriptionArray();
}

// Uses are counted, so an addition has to be matched by a removal with the same register and
// count.
void TUnitBase::AddRegisterUse(std::int32_t registerNumber, std::int32_t count) {
    if (FIOs)
        FIOs->AddRegisterUse(registerNumber, count);
}

void TUnitBase::RemoveRegisterUse(std::int32_t registerNumber, std::int32_t count) {
    if (FIOs)
        FIOs->RemoveRegisterUse(registerNumber, count);
}

int TUnitBase::GetRegisterImageIndex(std::int32_t registerNumber) {
    // -1 stands for no image.
    return FIOs ? FIOs->GetRegisterIcon(registerNumber) : -1;
}

bool TUnitBase::FindRegisterDescription(std::int32_t registerNumber, TIORegisterDescription& description) {
    if (!FIOs)
        return false;
    // The record is overwritten even when the register turns out to be undefined and the answer is
    // false.
    description = FIOs->GetRegisterDescription(registerNumber);
    return description.RegType != IORegTypeNotDefined;
}

QString TUnitBase::GetDefaultRegisterName(std::int32_t registerNumber) {
    return FIOs ? FIOs->GetDefaultRegisterName(registerNumber) : QString();
}

QString TUnitBase::GetRegisterName(std::int32_t registerNumber) {
    return FIOs ? FIOs->GetRegisterName(registerNumber) : QString();
}

// A register without a name is shown by number: 30001 becomes "Reg 30001".
QString TUnitBase::GetRegisterDisplayName(std::int32_t registerNumber) {
    const QString name = GetRegisterName(registerNumber);
    return name.isEmpty() ? "Reg " + QString::number(registerNumber) : name;
}
void TUnitBase::ShowIODiagnostics(QObject*) {}

int TUnitBase::ShowTerminal(QObject*) {
    return 1;
}

QObject* TUnitBase::CreateUnitFrame(QObject*, QObject*, TXMLReferenceObject*) {
    return nullptr;
}

bool TUnitBase::IsRadioUnit() {
    return false;
}

// ---- names and text ----

QString TUnitBase::GetUnitName() const {
    return FUnitName ? FUnitName->GetAsString() : QString();
}

// Needs the name field, which exists from CreateForType on; GetUnitName, in contrast, copes
// without it.
void TUnitBase::StoreUnitName(const QString& name) {
    FUnitName->SetAsString(name);
}

// A unit outside a unit list has nothing to clash with and keeps the text.
QString TUnitBase::GetUniqueName(const QString& text) const {
    const TUnits* units = OwnerUnits();
    return units ? units->MakeUniqueUnitName(text, this) : text;
}

void TUnitBase::SetUnitName(TObject* control, const QString& text) {
    // Compared before trimming, so " A " for a unit named "A" still goes through and stores "A"
    // again.
    if (text == GetUnitName())
        return;
    const QString name = Trim(text);
    if (name.isEmpty())
        throw EUnit_Name::CreateTooShort();
    // The unit itself is left out of the search, else its own name would count as taken.
    if (const TUnits* units = OwnerUnits(); units && units->IsNameTaken(name, this))
        throw EUnit_Name::CreateDuplicate();
    StoreUnitName(name);
    // Both checks have passed by now, so a refused name leaves the unit and the project untouched.
    // The document is updated in memory, and writing the file is left to a later save.
    SaveToProject(false, false);
    MarkModified();
    // Two messages go out: one for those who show the field, one for those who show the unit under
    // its name.
    FUnitName->NotifyChange(FUnitName, vnValueChanged, control, true);
    NotifyChange(this, vnNameChanged, control, true);
}

QString TUnitBase::GetNote() const {
    return FNote ? FNote->GetAsString() : QString();
}

void TUnitBase::SetNote(const QString& text) {
    FNote->SetAsString(text);
    FNote->CommitChange(nullptr);
}

bool TUnitBase::GetDeviceNameProg() const {
    return FDeviceNameProg && FDeviceNameProg->GetAsBoolean();
}

void TUnitBase::SetDeviceNameProg(bool value) {
    FDeviceNameProg->SetAsBoolean(value);
    // Saves this one field and not the whole unit.
    FDeviceNameProg->SaveToProject(false, false);
}

void TUnitBase::SetCaption(const QString& caption) {
    // The caption and the ID field are kept equal. Loading goes the other way and takes the
    // caption from the field.
    FCaption = caption;
    if (FUnitID)
        FUnitID->SetAsString(caption);
}

// ---- identity ----

std::int32_t TUnitBase::GetSystemAddress() const {
    // May run LookUpSystemAddress through the field's handler, so the result can change with the
    // network although nothing was set here.
    return FSystemAddress ? FSystemAddress->GetAsInteger() : 0;
}

void TUnitBase::SetSystemAddress(std::int32_t value) {
    FSystemAddress->SetAsInteger(value);
}

TObjectBase* TUnitBase::GetRadioNetwork() {
    return FindRadioNetworkByID(GetMainForm(), this, RadioNetworkID());
}

// Setting 0 takes the attribute out of the project again. The range is not checked here, so
// callers pass addresses they have already limited.
void TUnitBase::SetUnitAddress(TObject* control, std::int32_t address) {
    FUnitAddress = address;
    SaveToProject(false, true);
    Notify(this, vnUnitSetting1, control);
}

void TUnitBase::SetBroadcastAddress(TObject* control, std::int32_t address) {
    FBroadcastAddress = address;
    SaveToProject(false, true);
    Notify(this, vnUnitSetting2, control);
}

TUnits* TUnitBase::OwnerUnits() const {
    // Null when the parent is no unit list; callers test for that.
    return AsUnits(Parent());
}

TXMLProject* TUnitBase::ProjectDocument() const {
    // Null until a project document is attached, and then loading and saving do nothing.
    return AsXMLProject(GetXMLDatabase());
}

// ---- published to scripts ----

QString TUnitBase::BoundText(TFieldString* field) const {
    return field ? field->GetAsString() : QString();
}

void TUnitBase::SetBoundText(TFieldString* field, const QString& text) {
    if (field)
        field->SetAsString(text);
}

QString TUnitBase::ConfigurationType() const {
    // Looked up on each call and not bound in AfterInitialise.
    TFieldDynamic* field = BoundField(QStringLiteral("ConfigType"));
    return field ? field->GetValueStr() : QString();
}

QString TUnitBase::ProductNameID() const {
    return BoundText(FProductName);
}

void TUnitBase::SetProductNameID(const QString& text) {
    SetBoundText(FProductName, text);
}

QString TUnitBase::RadioType() const {
    return BoundText(FRadioType);
}

void TUnitBase::SetRadioType(const QString& text) {
    SetBoundText(FRadioType, text);
}

QString TUnitBase::Locale() const {
    return BoundText(FLocale);
}

void TUnitBase::SetLocale(const QString& text) {
    SetBoundText(FLocale, text);
}

QString TUnitBase::RadioNetworkID() const {
    return BoundText(FRadioNetworkID);
}

void TUnitBase::SetRadioNetworkID(const QString& text) {
    SetBoundText(FRadioNetworkID, text);
}

std::int32_t TUnitBase::RadioNetworkType() const {
    // -1 tells a unit without the field apart from one whose type is 0.
    return FRadioNetworkType ? FRadioNetworkType->GetAsInteger() : -1;
}

std::int32_t TUnitBase::RadioNetworkTypeCalculate(const QString& productName,
                                                  const QString& radioType) const {
    if (!FRadioNetworkType)
        return -1;
    // The order of the array is the order of the calculation's arguments: product first, then
    // radio type.
    return FRadioNetworkType->EvaluateCalculation(Variant::Array({Variant(productName), Variant(radioType)}))
        .ToInteger();
}

// ---- radio mapping parameters ----

std::int32_t TUnitBase::RequiredRadioParameter(TFieldInteger* field, const char* what) const {
    if (!field)
        throw ETessoraGeneral("Unit '" + GetUnitName() + QString::fromLatin1(what));
    return field->GetAsInteger();
}

void TUnitBase::SetRadioParameter(TFieldInteger* field, std::int32_t value) {
    // Setting a parameter the unit lacks is ignored, whereas reading it raises an exception.
    if (!field)
        return;
    field->SetAsInteger(value);
    field->SaveToProject(false, false);
}

std::int32_t TUnitBase::GetRadioTxAckCount() const {
    return RequiredRadioParameter(FRadioTxAckCount,
                                  "' - Mappings Tx Acknowledge message Count not defined for this unit!");
}

std::int32_t TUnitBase::GetRadioTxAckTimeout() const {
    return RequiredRadioParameter(FRadioTxAckTimeout,
                                  "' - Mappings Tx Acknowledge message Timeout not defined for this unit!");
}

std::int32_t TUnitBase::GetRadioTxUnAckCount() const {
    return RequiredRadioParameter(FRadioTxUnAckCount,
                                  "' - Mappings Tx Unacknowledge message Count not defined for this unit!");
}

void TUnitBase::SetRadioTxAckCount(std::int32_t value) {
    SetRadioParameter(FRadioTxAckCount, value);
}

void TUnitBase::SetRadioTxAckTimeout(std::int32_t value) {
    SetRadioParameter(FRadioTxAckTimeout, value);
}

void TUnitBase::SetRadioTxUnAckCount(std::int32_t value) {
    SetRadioParameter(FRadioTxUnAckCount, value);
}

// ---- program state ----

bool TUnitBase::IsProgrammed() {
    // A unit counts as programmed while no modification tag is left on it.
    return CollectModTags().isEmpty();
}

void TUnitBase::SetProgrammed(TObject* control, bool programmed) {
    // Clearing the tags makes IsProgrammed true, and the tag "U" makes it false. Both reach the
    // child objects.
    if (programmed)
        ClearModTags(true, true);
    else
        AddModTagRecursive(QStringLiteral("U"), true, false);
    Notify(this, vnValueChanged, control);
}

void TUnitBase::MarkUnchanged() {
    ClearModTags(true, true);
    NotifyChange(this, vnObjectChanged, nullptr, true);
}

std::int32_t TUnitBase::GetResetBootTime() const {
    const TXMLReferenceBase* root = ObjectDefinitions() ? ObjectDefinitions()->Definitions() : nullptr;
    // The constants are listed under the type name. A missing list, a missing entry and an invalid
    // value all lead to the unit's default.
    const TXMLReferenceConstantList* list =
        root && !FTypeName.isEmpty() ? root->GetConstList(FTypeName) : nullptr;
    const TXMLReferenceConstantInteger* constant =
        AsConstantInteger(TXMLReferenceBase::FindValueInList(list, QStringLiteral("ResetBootTime")));
    return constant && constant->IsValid() ? constant->Value() : FDefaultResetBootTime;
}

void TUnitBase::StartResetWait() {
    const std::int32_t bootTime = GetResetBootTime();
    // A type without a boot time has no wait: both times are cleared and nobody is notified.
    if (bootTime <= 0) {
        FResetTime = 0;
        FReadyTime = 0;
        return;
    }
    FResetTime = Now();
    // With 54 seconds the end lies 54 / 86400 = 0.000625 days after the start.
    FReadyTime = FResetTime + bootTime / SecondsPerDay;
    // The unit's own views show the countdown; its ancestors learn it too.
    Notify(this, vnUnitTimedPeriod, nullptr);
    NotifyParents(this, vnUnitTimedPeriod);
}

// ---- sorting ----

int TUnitBase::CompareUnitAddress(TObject* a, TObject* b) {
    // Objects that are no TUnit compare as equal, so sorting does not fail on them.
    const TUnit* first = AsUnit(a);
    const TUnit* second = AsUnit(b);
    // The sign decides the order: addresses 3 and 7 give -4, so 3 comes first.
    return first && second ? first->UnitAddress() - second->UnitAddress() : 0;
}

int TUnitBase::CompareUnitName(TObject* a, TObject* b) {
    const TUnit* first = AsUnit(a);
    const TUnit* second = AsUnit(b);
    // This comparison is case-sensitive, so "b" sorts after "C".
    return first && second ? QString::compare(first->GetUnitName(), second->GetUnitName()) : 0;
}

// ---- mappings ----

void TUnitBase::AddMappingRegisterUses() {
    if (FMappings)
        FMappings->AddRegisterUses();
}

void TUnitBase::RemoveMappingRegisterUses() {
    if (FMappings)
        FMappings->RemoveRegisterUses();
}

void TUnitBase::ResolveMappingDevices() {
    if (!FMappings)
        return;
    // Both results are stored before they are combined; joining the calls with || would skip the
    // second one once the first reports a change.
    const bool ownChanged = FMappings->ResolveFromUnitDevices(false);
    const bool projectChanged = FMappings->ResolveFromProjectDevices(false);
    if (ownChanged || projectChanged)
        MarkModified();
    // Runs whether or not something changed, but after both resolving steps.
    FMappings->TranslateAfterResolve();
}

int TUnitBase::CheckMappingDevices(TObject* view, bool check) {
    if (!FMappings)
        return 1;
    // Here the results are not used, and the unit is not marked as modified.
    FMappings->ResolveFromUnitDevices(true);
    FMappings->ResolveFromProjectDevices(true);
    // 1 is also the answer without mappings and when no check was asked for, so it lets the caller
    // go on.
    return check ? FMappings->CheckDestinations(view) : 1;
}

void TUnitBase::NotifyInterfacesChanged() {
    // The unit names itself as the source. HandleNotification drops such a message, so it cannot
    // go round in circles.
    PassNotificationToParent(MakeViewNotification(vnUnitAddressChanged, this, 0), this);
}

// The list belongs to the caller; positions without a device are left out.
std::unique_ptr<TNetworkDeviceList> TUnitBase::GetNetworkDevices() const {
    auto devices = std::make_unique<TNetworkDeviceList>();
    for (int i = 0; i < FInterfaces->GetDeviceCount(); ++i)
        if (TNetworkDevice* device = FInterfaces->GetDevice(i))
            devices->Add(device);
    return devices;
}

void TUnitBase::RefreshMappings() {
    // The mappings are resolved first, so those who hear of the change find them up to date.
    ResolveMappingDevices();
    NotifyInterfacesChanged();
}

void TUnitBase::AddMappingNavigatorNodes(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode) {
    if (FMappings)
        FMappings->AddNavigatorNodes(owner, tree, parentNode);
}

// ---- notifications ----

void TUnitBase::HandleNotification(const TViewNotification& record, TObject* except) {
    switch (record.Kind) {
    case vnUnitAddressChanged: {
        // Messages without a source or from the unit itself end here. Without this test the
        // relayed one could come back and be sent again.
        if (!record.Obj || record.Obj == this)
            return;
        // The copy names this unit in place of the inner part, since those above know units and
        // not their interfaces.
        TViewNotification relay = record;
        relay.Obj = this;
        PassNotificationToParent(relay, this);
        NotifyRecord(relay, except);
        return;
    }
    case vnUnitListUnitChanged:
    case vnListItemAdded:
        // Messages about other lists do not concern this unit.
        if (!record.Obj || record.Obj != OwnerUnits())
            return;
        // The mappings are updated before the views, which may show them.
        if (FMappings)
            FMappings->HandleNotification(record, except);
        NotifyRecord(record, except);
        return;
    case vnIODescriptionChanged:
        // Only changes to this unit's own expansion modules count. They go to the mappings and are
        // not passed to the views from here.
        if (record.Obj && record.Obj == FExpansionModules.get() && FMappings)
            FMappings->HandleNotification(record, except);
        return;
    default:
        return;
    }
}

// ---- project file ----

void TUnitBase::AttachUnitAttributeNodes(TXMLBase* document, const TXmlNode& element) {
    // Finds the nodes for type, name, ID and note once and keeps them; WriteUnitAttributes skips
    // those that are missing.
    FindUnitElementNodes(document, element, FTypeAttribute, FNameAttribute, FIDAttribute, FNoteElement);
}

void TUnitBase::ReadUnitAttributes(TXMLBase*, const TXmlNode& element) {
    // Without an element the addresses in memory stay as they are.
    if (!element)
        return;
    FUnitAddress = ReadAddressAttribute(element, UnitAddressAttribute);
    FBroadcastAddress = ReadAddressAttribute(element, BroadcastAddressAttribute);
}

void TUnitBase::WriteUnitAttributes(TXMLBase* document, const TXmlNode& element) {
    if (!document)
        return;
    if (element) {
        WriteAddressAttribute(*document, element, UnitAddressAttribute, FUnitAddress);
        WriteAddressAttribute(*document, element, BroadcastAddressAttribute, FBroadcastAddress);
    }
    if (FTypeAttribute)
        document->WriteText(FTypeAttribute, FTypeName);
    if (FNameAttribute)
        document->WriteText(FNameAttribute, GetUnitName());
    // The ID attribute is written from the caption, which SetCaption keeps equal to the ID field.
    if (FIDAttribute)
        document->WriteText(FIDAttribute, GetCaption());
}

void TUnitBase::AttachProjectNode(TXMLBase* document, const TXmlNode& element) {
    SetXMLDatabase(document);
    // Kept in addition to the base class's node, because the address attributes and the removal
    // from the project use it.
    FUnitElement = element;
    SetXMLNode(element);
    AttachUnitAttributeNodes(document, element);
    // The history is not among the children, so the base class call below would not reach it.
    FConnectionHistory->AttachChildXML(document, element);
    TObjectBase::AttachXML(document, element);
}

void TUnitBase::LoadFromProject(bool recursive) {
    TXMLProject* document = ProjectDocument();
    if (!document)
        return;
    // Without an attached document this point is not reached, and the unit keeps its present
    // values.
    LoadModTags();
    ReadUnitAttributes(document, FUnitElement);
    FConnectionHistory->LoadFromProject(true);
    FieldList()->LoadFromProject(true);
    // Follows the field list, since the ID field has its value from then on.
    FCaption = FUnitID->GetAsString();
    // The flag governs the children alone; history and fields are loaded either way.
    if (recursive && Children())
        Children()->LoadFromProject(true);
}

void TUnitBase::SaveToProject(bool recursive, bool saveFile) {
    TXMLProject* document = ProjectDocument();
    if (!document)
        return;
    SaveModTags();
    WriteUnitAttributes(document, FUnitElement);
    FConnectionHistory->SaveToProject(true, false);
    FieldList()->WriteToProjectNode(document, XMLNode(), false, recursive);
    if (recursive && Children())
        Children()->SaveCreatedToProject(true);
    // Without the flag the changes stay in the document in memory. Callers that make several
    // changes save the file once at the end.
    if (saveFile)
        document->Save();
}

// ---- module configuration file ----

bool TUnitBase::GetConfigRootNode(TXMLBase*, TXmlNode& root) {
    // The base unit has no root element, so WriteCfgContent returns an empty node until a
    // descendant supplies one.
    root = {};
    return false;
}

void TUnitBase::WriteUnitConfigBody(TXMLBase* document, const TXmlNode& root, bool recursive,
                                    const TXMLConfigFormat& format) {
    // A call that is not recursive leaves the root without contents.
    if (!recursive || !document || !root)
        return;
    // The order in the file is mappings, I/O list and then the created children.
    if (FMappings)
        TChildObjects::WriteChild(FMappings.get(), document, root, format, false);
    if (FIOs)
        TChildObjects::WriteChild(FIOs.get(), document, root, format, false);
    if (Children())
        Children()->WriteCreatedChildren(document, root, format);
}

void TUnitBase::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                               const TXMLConfigFormat& format) {
    // Raises an exception with an empty text, since there is no document to say anything about.
    if (!document)
        throw EUnitXMLConfigReadError::CreateMsg(QString());
    TProgrammingController* controller = format.Controller;
    if (FMappings)
        TChildObjects::ReadChild(FMappings.get(), document, node, format, false);
    // A controller that claims the I/O list reads it in its own way; otherwise the list reads
    // itself. The mappings above are read without asking the controller.
    if (FIOs && controller && controller->HandlesReadItem(FIOs.get()))
        controller->ReadItem(FIOs.get(), document, recursive, format, node);
    else if (FIOs)
        FIOs->ReadCfgContent(document, node, recursive, format);
}

// The node passed in is ignored, because a unit forms the root of its file.
TXmlNode TUnitBase::WriteCfgContent(TXMLBase* document, const TXmlNode&, bool recursive,
                                    const TXMLConfigFormat& format) {
    TXmlNode root;
    if (GetConfigRootNode(document, root))
        WriteUnitConfigBody(document, root, recursive, format);
    return root;
}

TXmlNode TUnitBase::LocateCfgNode(TXMLBase* document, const TXMLConfigFormat&) {
    // The unit is the document itself in the module file, which is why the parent path below is
    // empty.
    return document ? document->DocumentElement() : TXmlNode();
}

TXMLTagDescriptionArray TUnitBase::GetCfgParentPath() const {
    return {};
}

// ---- configuration transfer ----

namespace {

// The folder part of a file name, with its closing "/".
QString FolderOf(const QString& fileName) {
    // "C:/cfg/a.xml" gives "C:/cfg/". A bare file name gives "./", since its path is ".".
    return QFileInfo(fileName).path() + u'/';
}

// A downloaded text shorter than this starts a new document.
constexpr qsizetype MinimumDownloadedText = 3;

} // namespace

bool TUnitBase::LoadConfigurationFile(TObject* owner, QString& fileName, TProgrammingController* controller,
                                      bool useDialog) {
    const auto document = std::make_unique<TXMLConfig>(owner);
    if (useDialog) {
        // Cancelling gives false, which the caller can tell from a failed read, as that raises an
        // exception. The dialog may change fileName.
        if (!document->LoadWithDialog(ConfigFileOpenDialog(), fileName))
            return false;
        document->SetFileName(fileName);
    } else {
        try {
            // Set before loading, so the file is neither locked nor changed by a read without a
            // dialog.
            document->SetReadOnly(true);
            document->SetKeepFileOpen(false);
            document->SetFileName(fileName);
            // Whatever goes wrong in loading is reported as a file of the wrong type, with the
            // file and the unit type named.
            document->Load();
        } catch (const Exception&) {
            throw EUnitXMLConfigReadError::CreateWrongType(fileName, GetTypeDisplayName());
        }
    }
    const TXmlNode root = document->DocumentElement();
    if (!root)
        throw EUnitXMLConfigReadError::CreateWrongType(fileName, GetTypeDisplayName());

    TDeviceInfoRec info;
    ReadDeviceInfo(*document, info, FDefaultConfigVersion);
    TXMLConfigFormat format;
    InitXMLConfigFormat(format);
    format.Valid = info.ConfigVersionValid;
    format.Version = info.ConfigVersion;
    format.Controller = controller;
    // The controller takes over the reading completely, so the version checks below do not run for
    // it.
    if (controller)
        return controller->ReadDocument(this, document.get(), true, format, root);

    // An empty message means the file is accepted. A file of the unit's own type is checked
    // against the versions already read, and one of another product against that product's section
    // in the settings.
    QString message;
    if (!info.ConfigVersionValid)
        message = QStringLiteral("There is an error in the configuration/format version information. "
                                 "\r\n\r\nThis configuration can not be loaded");
    else if (info.ProductName == FTypeName)
        CheckConfigVersion(info.ConfigVersion, message);
    else
        CheckConfigVersionForSection(info.ProductName, info.ConfigVersion, message);
    if (!message.isEmpty())
        throw EUnitXMLConfigReadError::CreateMsg(message);
    ReadCfgContent(document.get(), root, true, format);
    return true;
}

bool TUnitBase::OpenConfigurationFile(TObject* owner, const QString& fileName,
                                      TProgrammingController* controller, bool useDialog) {
    // Without a file name the last folder is the starting point. The local copy receives the name
    // chosen in the dialog.
    QString name = fileName.isEmpty() ? GetLastConfigFolder() : fileName;
    if (!LoadConfigurationFile(owner, name, controller, useDialog))
        return false;
    // The folder is remembered after success alone, so a cancelled dialog leaves the old one.
    SetLastConfigFolder(FolderOf(name));
    return true;
}

TXmlNode TUnitBase::WriteConfigDocument(TXMLBase* document, const TXMLConfigFormat& format) {
    // With a controller the whole document is its business. In both cases an empty node tells the
    // callers that nothing was written.
    if (format.Controller)
        return format.Controller->WriteDocument(this, document, true, format);
    const TXmlNode root = WriteCfgContent(document, {}, true, format);
    if (root) {
        document->SetDocumentElement(root);
        document->EnableAutoIndent();
    }
    return root;
}

bool TUnitBase::WriteToConfigurationFile(TObject* owner, QString& fileName, bool useDialog,
                                         const TXMLConfigFormat& format) {
    const auto document = std::make_unique<TXMLConfig>(owner);
    bool isNew = false;
    if (!document->OpenWithDialog(ConfigFileSaveDialog(), false, useDialog, isNew, fileName))
        return false;
    document->EnableAutoIndent();
    // Leaves before Save, so a unit without a root element does not overwrite the file with an
    // empty document.
    if (!WriteConfigDocument(document.get(), format))
        return false;
    document->Save();
    return true;
}

bool TUnitBase::SaveToConfigurationFile(TObject* owner, const QString& fileName, bool useDialog,
                                        const TXMLConfigFormat& format) {
    // The copy starts as the folder when no name is given and ends as the file that was written.
    QString name = fileName.isEmpty() ? GetLastConfigFolder() : fileName;
    if (!WriteToConfigurationFile(owner, name, useDialog, format))
        return false;
    SetLastConfigFolder(FolderOf(name));
    return true;
}

bool TUnitBase::ParseDownloadedConfiguration(TObject* owner, const QByteArray& text,
                                             const TXMLConfigFormat& format) {
    const auto document = std::make_unique<TXMLConfig>(owner);
    // There is no version check on this path; the format comes from the caller, who has to have
    // settled it.
    document->LoadFromBytes(text);
    const TXmlNode root = document->DocumentElement();
    if (format.Controller)
        return format.Controller->ReadDocument(this, document.get(), true, format, root);
    ReadCfgContent(document.get(), root, true, format);
    return true;
}

bool TUnitBase::MergeIntoDownloadedConfiguration(TObject* owner, QByteArray& text,
                                                 const TXMLConfigFormat& format) {
    const auto document = std::make_unique<TXMLConfig>(owner);
    // With fewer than 3 bytes the document stays new and is filled from the unit alone. Otherwise
    // the unit writes into the document that was downloaded.
    if (text.size() >= MinimumDownloadedText)
        document->LoadFromBytes(text);
    document->EnableAutoIndent();
    if (!WriteConfigDocument(document.get(), format))
        return false;
    // The caller's text is replaced at the very end, so it is unchanged after a failed write.
    text = document->SaveToBytes();
    return true;
}

QString TUnitBase::GetLastConfigFolder() {
    // The unit's own folder comes first, then that of the unit list, which is taken over and kept.
    // The result is empty while neither is known.
    if (FLastConfigFolder.isEmpty())
        if (const TUnits* units = OwnerUnits())
            FLastConfigFolder = units->LastConfigFolder();
    return FLastConfigFolder;
}

void TUnitBase::SetLastConfigFolder(const QString& folder) {
    FLastConfigFolder = folder;
    // The list takes the first folder it is given and keeps it, so it serves as the start for
    // units without one of their own.
    if (TUnits* units = OwnerUnits(); units && units->LastConfigFolder().isEmpty())
        units->SetLastConfigFolder(folder);
}

// ---- user operations ----

TUnits* TUnitBase::ListingUnits() const {
    TUnits* units = OwnerUnits();
    // Having the list as parent is not enough; the unit must also be entered in it. A unit still
    // being built can fail this test.
    return units && units->IndexOf(this) >= 0 ? units : nullptr;
}

void TUnitBase::DeleteFromProject() {
    TUnits* units = ListingUnits();
    if (!units)
        return;
    if (!ConfirmDeleteReferenced(*units))
        return;
    // The unit is destroyed when this call returns, so nothing may follow that touches it.
    RemoveFromProject(*units);
}

bool TUnitBase::ConfirmDeleteReferenced(TUnits& units) {
    const std::unique_ptr<TUnitFieldLookupRegistrationList> referring = units.FindReferringUnits(this);
    // Without references a plain question is enough, and its default answer is No.
    if (referring->Count() == 0)
        return TUiServices::Instance().MessageBox(TMsgDlgType::Confirmation,
                                                  "Are you sure you want to delete unit '" + GetUnitName() +
                                                      "' from this project?",
                                                  mbYes | mbNo, mrNo) == mrYes;
    // The referring units in the order of the unit list.
    TUnitList owners;
    // Going through the unit list and not the registrations also names a unit once, however many
    // of its fields refer to this one.
    for (int i = 0; i < units.Count(); ++i)
        if (TUnitBase* each = units.GetUnit(i); referring->Owners().IndexOf(each) >= 0)
            owners.Add(each);
    const QString text = "You may delete this unit (" + GetUnitName() +
                         ")! however any references to this unit from " +
                         (owners.Count() == 1 ? QStringLiteral("unit ") : QStringLiteral("units ")) +
                         owners.UnitNamesString() + " will be replaced with relevant IP Addresses.";
    if (TUiServices::Instance().MessageBox(TMsgDlgType::Warning, text, mbOK | mbCancel, mrCancel) != mrOk)
        return false;
    // Runs after the user agreed and while the unit still exists, so the referring fields can be
    // updated before it goes.
    referring->RefreshAll(true);
    return true;
}

void TUnitBase::RemoveFromProject(TUnits& units) {
    // Sent while the unit is still in the list, so receivers can look it up.
    units.NotifyUnitDeleted(this);
    try {
        RemoveMappingRegisterUses();
    } catch (const std::exception&) {
        // The unit goes whatever its mappings leave counted.
    }
    // From here on this local pointer keeps the unit alive. It is released at the end of the
    // method, and members may be used until then.
    std::unique_ptr<TUnitBase> self = units.RemoveUnit(this);
    // The element is removed in the document; the list is marked as modified afterwards and the
    // file is not written here.
    if (FUnitElement)
        TXMLBase::RemoveNode(FUnitElement);
    units.MarkModified();
    // The last use of the unit: its views must let go before it is destroyed.
    NotifyRecord(MakeViewNotification(vnObjectDiscarding, this, 0), nullptr);
}

int TUnitBase::ConfirmOverwriteUnitConfig() const {
    return TUiServices::Instance().MessageBox(
        TMsgDlgType::Warning, Format(AppStrings().Confirmation.ReplaceConfiguration, {GetUnitName()}),
        mbYes | mbNo, mrNo);
}

void TUnitBase::EditUnitAddress(QObject*) {
    TUnits* units = ListingUnits();
    IUnitAddressDialog* dialog = UnitAddressDialog();
    std::int32_t address = 0;
    // The dialog offers the free addresses, so the choice cannot collide with another unit. A
    // cancelled choice changes nothing.
    if (units && dialog && dialog->ChooseUnitAddress(GetUnitName(), units->FreeUnitAddresses(), address))
        SetUnitAddress(nullptr, address);
}

void TUnitBase::EditBroadcastAddress(QObject*) {
    if (!ListingUnits())
        return;
    // Starts at the current address, which is 0 while none is set.
    std::int32_t value = FBroadcastAddress;
    if (!TUiServices::Instance().InputNumber(QStringLiteral("Change Broadcast Address"),
                                             QStringLiteral("Broadcast Address"), value,
                                             LowestBroadcastAddress, HighestBroadcastAddress))
        return;
    // Checked once more, so a number outside 1 to 65535 does not get into the project whatever the
    // prompt hands back.
    if (value >= LowestBroadcastAddress && value <= HighestBroadcastAddress)
        SetBroadcastAddress(nullptr, value);
}

QObject* TUnitBase::AddNavigatorNode(QObject* owner, TProjectNavigator& tree, TTreeNode* before,
                                     TTreeNode* parent) {
    // Without a node to go before, the position is -1.
    TTreeNode* node = tree.InsertChildItem(parent, before ? tree.ChildIndex(parent, before) : -1,
                                           GetUnitName(), this, QStringLiteral("TTreeViewUnitNode"));
    if (!node)
        return nullptr;
    // The definition is attached to the node before the nodes below it are built from the same
    // path.
    if (TXMLReferenceTreeView* definition = UnitViewsDefinition(*this))
        tree.SetNodeDefinition(node, definition);
    // The mapping nodes are added first, so they stand above those that come from the definition.
    AddMappingNavigatorNodes(owner, tree, node);
    TTreeNodeArray nodes;
    BuildTreeFromDefinition(owner, tree, nodes, ViewsPath(), nullptr, node);
    return tree.NodeItem(node);
}

// The class comes from SetFormClasses, as it does for the program form.
QObject* TUnitBase::CreateLoadForm(QObject* ownerView) {
    return CreateFormViewOfClass(ownerView, FLoadFormClass);
}

QObject* TUnitBase::CreateProgramForm(QObject* ownerView) {
    return CreateFormViewOfClass(ownerView, FProgramFormClass);
}

std::unique_ptr<QObject> TUnitBase::MakeIOSelector(QObject* owner, IIOSelectorDialog*& dialog) {
    std::unique_ptr<QObject> form(
        CreateFormViewOfClass(owner, FindRegisteredClass(QStringLiteral("TForm_ViewUnitIOSelector"))));
    // The dialog points into the form and is valid as long as the form lives. If the form is of
    // another kind it is destroyed, and both results are null.
    dialog = dynamic_cast<IIOSelectorDialog*>(form.get());
    if (!dialog)
        form.reset();
    return form;
}

std::unique_ptr<QObject> TUnitBase::CreateIOSelectorForm(QObject* owner, int count, bool inputsFirst,
                                                         bool sort, std::uint8_t direction,
                                                         const TDataTypeArray& types, bool usedRegisters,
                                                         std::int32_t start) {
    IIOSelectorDialog* dialog = nullptr;
    std::unique_ptr<QObject> form = MakeIOSelector(owner, dialog);
    if (!dialog)
        return nullptr;
    dialog->SetAllowUsedRegisters(true);
    // The flag is turned round: asking for used registers means not ignoring them.
    dialog->SetIgnoreUsedRegisters(!usedRegisters);
    // The pages come before the selection, as the register to select has to be on one of them.
    dialog->AddTypePages(types, direction, inputsFirst, sort, usedRegisters);
    dialog->SetSelectionCount(count);
    dialog->SetCurrentRegister(start);
    dialog->SelectRange(count, start);
    return form;
}

int TUnitBase::SelectIORegister(QObject* owner, int count, bool inputsFirst, bool sort,
                                std::uint8_t direction, const TDataTypeArray& types, bool usedRegisters,
                                std::int32_t start, std::int32_t& selected) {
    // The form is held until the end of the method, since the dialog pointer refers to it.
    const std::unique_ptr<QObject> form =
        CreateIOSelectorForm(owner, count, inputsFirst, sort, direction, types, usedRegisters, start);
    auto* dialog = dynamic_cast<IIOSelectorDialog*>(form.get());
    if (!dialog)
        return mrCancel;
    const int result = dialog->ShowModal();
    // The caller's value changes on OK alone; after Cancel or without a form it keeps what it had.
    if (result == mrOk)
        selected = dialog->GetSelectedRegister();
    return result;
}

// Works like SelectIORegister, but with pages by range. The selected register stands before the
// start here, and a missing form gives 0 instead of mrCancel.
int TUnitBase::SelectIORegisterInRanges(QObject* owner, int count,
                                        const TIOAddressRestrictionRangeArray& ranges, std::int32_t& selected,
                                        std::int32_t start) {
    IIOSelectorDialog* dialog = nullptr;
    const std::unique_ptr<QObject> form = MakeIOSelector(owner, dialog);
    if (!dialog)
        return 0;
    dialog->SetAllowUsedRegisters(true);
    dialog->SetIgnoreUsedRegisters(false);
    dialog->AddRangePages(ranges);
    dialog->SetSelectionCount(count);
    dialog->SetCurrentRegister(start);
    dialog->SelectRange(count, start);
    const int result = dialog->ShowModal();
    if (result == mrOk)
        selected = dialog->GetSelectedRegister();
    return result;
}

void TUnitBase::ShowIONamesEditor(QObject* ownerFrame) {
    IIOSelectorDialog* dialog = nullptr;
    const std::unique_ptr<QObject> form = MakeIOSelector(ownerFrame, dialog);
    if (!dialog)
        return;
    dialog->SetAllowUsedRegisters(true);
    dialog->SetIgnoreUsedRegisters(false);
    const TRangeGetter ranges = LocalRangeGetter();
    // A descendant may return no getter, and the editor then opens without ranges.
    dialog->AddRangePages(ranges ? ranges() : TIOAddressRestrictionRangeArray());
    dialog->SetSelectionCount(1);
    dialog->SetCurrentRegister(1);
    dialog->SelectRange(1, 1);
    // The result is not used, because nothing is selected for the caller.
    dialog->ShowModal();
}

// ---- routines ----

TUnitBase* AsUnitBase(TObject* object) {
    // Null for a null pointer and for an object of another class, as dynamic_cast gives it.
    return dynamic_cast<TUnitBase*>(object);
}

TUnit* AsUnit(TObject* object) {
    return dynamic_cast<TUnit*>(object);
}

TUnit* FindOwnerUnit(TObject* object) {
    // The object itself is tested first, so a unit is its own owner. The climb ends at an object
    // that has no parent to offer.
    for (int step = 0; object && step < OwnerSearchLimit; ++step) {
        if (TUnit* unit = AsUnit(object))
            return unit;
        const TObjectBasic* basic = AsObjectBasic(object);
        object = basic ? basic->Parent() : nullptr;
    }
    return nullptr;
}

IUnitAddressDialog* UnitAddressDialog() {
    return GUnitAddressDialog;
}

// The caller keeps the dialog and has to pass null before it goes away, as the pointer is not
// owned here.
void SetUnitAddressDialog(IUnitAddressDialog* dialog) {
    GUnitAddressDialog = dialog;
}

// ---- TUnitFieldLookupRegistration ----

T_DEFINE_CLASS_WITH_MAKER(TUnitFieldLookupRegistration, TFieldLookupRegistration,
                          TFieldLookupRegistration::TMaker,
                          [](TFieldLookupManager* manager, const QString& key, TObjectListBase* list,
                             TFieldDynamic* field) {
                              return std::unique_ptr<TFieldLookupRegistration>(
                                  std::make_unique<TUnitFieldLookupRegistration>(manager, key, list, field));
                          })

TUnit* TUnitFieldLookupRegistration::GetOwningUnit() const {
    // The flag is separate from the pointer, so a search that found no unit is not repeated. The
    // answer stays the same even if the field moves later.
    if (!FOwningUnitFound) {
        FOwningUnit = FindOwnerUnit(Field());
        FOwningUnitFound = true;
    }
    return FOwningUnit;
}

QString TUnitFieldLookupRegistration::GetDebugText() const {
    QString text;
    // Each piece is built under its own guard, so one that fails adds "ERROR; " and the rest still
    // appear.
    const auto part = [&text](const std::function<QString()>& build) {
        try {
            text += build();
        } catch (const std::exception&) {
            text += QStringLiteral("ERROR; ");
        }
    };
    part([this] {
        // Shows the low 32 bits of the address as eight upper-case hex digits with leading zeros,
        // such as 0012ABCD.
        const QString address =
            QStringLiteral("%1").arg(quintptr(this) & 0xFFFFFFFFu, 8, 16, QLatin1Char('0')).toUpper();
        return " Addr = '" + address + "'; ";
    });
    part([this] { return " ID = '" + Key() + "'; "; });
    part([this] {
        const TUnit* unit = GetOwningUnit();
        // Thrown for the guard above, which turns it into the error mark.
        if (!unit)
            throw Exception(QStringLiteral("No unit"));
        return " Unit = '" + unit->GetUnitName() + "'(" + unit->GetCaption() + "); ";
    });
    part([this] {
        if (!Field())
            throw Exception(QStringLiteral("No field"));
        return " Field = '" + Field()->GetDisplayName() + "'; ";
    });
    return text;
}
