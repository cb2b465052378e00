/*
 * Brings an opened project from its stored version up to the running one. Create records the
 * object and runs the hooks; the project controller's Prepare then reads the stored version, which
 * Execute compares with a threshold before each group of steps. Radio networks are rebuilt and
 * given to the units before the acknowledge step reads a unit's network. The networks made on the
 * way are collected in FCreatedNetworks for the locale step. The steps change the document, and
 * StampAndWrite, which must come last, decides whether the file is written.
 */
#include "UpgradeController.h"

#include "NetworkDeviceObject.h"
#include "NetworkObject.h"
#include "ProjectObject.h"
#include "UnitClassD8.h"
#include "UnitObject.h"
#include "UnitsObject.h"
#include "XMLProject.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/QueryUnit.h"
#include "foundation/FixedFormats.h"
#include "foundation/IPAddressUtils.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/SerialObject.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldDynamic.h"
#include "platform/UiServices.h"

#include <array>

T_DEFINE_CLASS(TUpgradeController, TObject)
T_DEFINE_CLASS(TUpgradeProjectCntrlr, TUpgradeController)

namespace {

// A function-local static is constructed on first use, so the question can be installed during
// static initialisation too. It starts empty, and AskProjectLocation raises while it is.
TUpgradeProjectCntrlr::TLocationQuestion& InstalledLocationQuestion() {
    static TUpgradeProjectCntrlr::TLocationQuestion question;
    return question;
}

constexpr int RS232Port = 503;
constexpr int RS485Port = 504;

// The units of the project in list order.
QList<TUnitBase*> ProjectUnits(const TProject& project) {
    // Positions without a unit are left out, so callers can dereference the elements without a
    // null check.
    QList<TUnitBase*> units;
    for (int i = 0; i < project.Units()->Count(); ++i)
        if (TUnitBase* unit = project.Units()->GetUnit(i))
            units.append(unit);
    return units;
}

QList<TUnitD8M*> D8MUnits(const TProject& project) {
    QList<TUnitD8M*> units;
    for (TUnitBase* unit : ProjectUnits(project))
        if (TUnitD8M* d8m = AsUnitD8M(unit))
            units.append(d8m);
    return units;
}

// The mask built from a number of leading one bits, 0..32.
std::uint32_t MaskOfLength(int length) {
    // Zero is handled apart because shifting a 32-bit value by 32 is undefined. A length of 28
    // shifts by 4 and leaves 240 in the last octet; 32 shifts by 0 and keeps all ones. Above 32
    // the shift count would be negative, so callers must stay in range.
    return length <= 0 ? 0 : ~std::uint32_t(0) << (32 - length);
}

// A network name of the list that no network has yet: "RadioNetwork", then "RadioNetwork1", ...
QString FreeNetworkName(const TNetworkList& list) {
    // With "RadioNetwork" and "RadioNetwork1" taken, the loop below tests both and stops at
    // "RadioNetwork2". The comparison is case-sensitive.
    QStringList taken;
    for (int i = 0; i < list.Count(); ++i)
        if (auto* network = AsObjectBasic(list.GetItem(i)))
            if (TFieldDynamic* name = network->FindField(QStringLiteral("NetworkName")))
                taken.append(name->GetValueStr());
    const QString base = QStringLiteral("RadioNetwork");
    QString name = base;
    for (int number = 1; taken.contains(name); ++number)
        name = base + QString::number(number);
    return name;
}

// The port's mappings of the unit-level list into the port's own, its time-out raised to theirs.
void MoveToPort(TModbusRTUMappings& unitLevel, TSerial* port, bool isRS232) {
    // Without a port, or a list of its own on that port, the mappings stay at unit level.
    TModbusRTUMappings2* list = port ? port->RTUMappings() : nullptr;
    if (!list)
        return;
    // The largest time-out has to be read before MoveToPortList takes this port's mappings out of
    // the unit-level list.
    const std::int32_t largest =
        isRS232 ? unitLevel.GetMaxResponseTimeoutRS232() : unitLevel.GetMaxResponseTimeoutRS485();
    if (TSerialModbus* settings = port->RTUMasterSettings())
        settings->RaiseResponseTimeout(largest);
    unitLevel.MoveToPortList(*list, isRS232);
}

TFieldBoolean* RequiredFlag(TUnitBase& unit, const QString& name) {
    // A missing field and one that is not boolean end in the same exception, so callers get a
    // pointer they can use unchecked.
    TFieldBoolean* flag = AsFieldBoolean(unit.FindField(name));
    if (!flag)
        throw Exception("Field '" + name + "' not found");
    return flag;
}

// The network's value into the unit's field when they differ.
void CopyNetworkValue(TObjectBase& network, const QString& networkField, TUnitBase& unit,
                      const QString& unitField) {
    TFieldDynamic* source = network.FindField(networkField);
    TFieldDynamic* target = unit.FindField(unitField);
    // The message names the unit's field when the network's was found; otherwise, also when both
    // are missing, it names the network's.
    if (!source || !target)
        throw Exception("Field '" + (source ? unitField : networkField) + "' not found");
    if (target->GetValueStr() == source->GetValueStr())
        return;
    target->SetAsVariant(source->GetAsVariant());
    target->SaveToProject(false, false);
}

void SetOverrideFlag(TFieldBoolean& flag) {
    if (flag.GetAsBoolean())
        return;
    flag.SetAsBoolean(true);
    flag.SaveToProject(false, false);
}

} // namespace

// ---- TUpgradeController ----

void TUpgradeController::Create(QObject* owner, TObject* object) {
    // Prepare and the hooks run after the members are set, because overrides read Object() and may
    // replace the running version.
    FRunningVersion = GetAppVersionFull();
    FObject = object;
    FObjectBase = AsObjectBase(object);
    FObjectList = AsObjectListBase(object);
    FField = dynamic_cast<TFieldDynamic*>(object);
    FOwner = owner;
    Prepare();
    AfterPrepare();
    AfterCreate();
}

void TUpgradeController::Prepare() {}
void TUpgradeController::AfterPrepare() {}
void TUpgradeController::AfterCreate() {}

bool TUpgradeController::Execute() {
    return true;
}

// ---- TUpgradeProjectCntrlr ----

void TUpgradeProjectCntrlr::SetLocationQuestion(TLocationQuestion question) {
    InstalledLocationQuestion() = std::move(question);
}

void TUpgradeProjectCntrlr::Prepare() {
    TUpgradeController::Prepare();
    // Another kind of object gives a null project, which ends in the same exception as a project
    // without a document.
    FProject = AsProject(Object());
    TXMLProject* document = FProject ? FProject->GetXMLProject() : nullptr;
    if (!document)
        throw Exception(QStringLiteral("No Project to Upgrade"));
    // Replaces the application version stored by Create, so the comparisons, the history line and
    // the write decision work with the document's own program version.
    SetRunningVersion(document->ProgramVersion);
    FStoredVersion = document->ReadAppVersionAttribute();
    // A text that does not parse counts as no version: older than every step.
    TIntegerDotObj stored;
    if (stored.Parse(FStoredVersion))
        FStored = stored;
}

bool TUpgradeProjectCntrlr::StoredBefore(const char* threshold) const {
    return FStored.CompareWithText(QString::fromLatin1(threshold)) < 0;
}

bool TUpgradeProjectCntrlr::StoredIsRunningVersion() const {
    TIntegerDotObj running;
    // The empty text is tested separately because FStored then still holds its initial value,
    // which says nothing about the file. A running version that does not parse gives false.
    return !FStoredVersion.isEmpty() && running.Parse(RunningVersion()) && FStored.Compare(running) == 0;
}

bool TUpgradeProjectCntrlr::WritesFile() const {
    return !StoredIsRunningVersion() || FProject->GetXMLProject()->VersionChangeAgreed();
}

bool TUpgradeProjectCntrlr::Execute() {
    AppendUpgradeHistory();
    if (StoredBefore(NetworksBefore)) {
        // A refusal returns before networks or units are touched. The history line is then already
        // in the document, but StampAndWrite is not reached.
        if (!AskProjectLocation())
            return false;
        CreateRadioNetworksFromUnits();
        // Must follow the network creation, which fills FCreatedNetworks.
        UpgradeNetworksLocale(TObjectBasic::GetMainForm(), this, FProject, FCreatedNetworks);
    }
    if (StoredBefore(SerialMappingsBefore)) {
        MoveModbusRTUMappings();
        ApplyRadioAckOverrides();
    }
    // Sent whatever the stored version is, after the network and serial steps have finished with
    // the units.
    NotifyUnitsChanged();
    if (StoredBefore(DeviceNamesBefore)) {
        SetDeviceNameProg();
        ClearUnitModTags();
    }
    if (StoredBefore(IOListsBefore))
        UpgradeIOLists();
    StampAndWrite();
    return true;
}

void TUpgradeProjectCntrlr::AppendUpgradeHistory() {
    TIntegerDotObj running;
    running.Parse(RunningVersion());
    // An empty stored version still gets a history line, with nothing in front of the arrow.
    if (FStored.Compare(running) == 0 && !FStoredVersion.isEmpty())
        return;
    TFieldDynamic* history = FProject->FindField(QStringLiteral("ProjectUpgradeHist"));
    if (!history)
        return;
    const TDateTime now = FProject->GetXMLProject()->Clock();
    history->SetValueStr(history->GetValueStr() + QStringLiteral("\r\n") + FixedDateTimeToStr(now) + " : " +
                         FStoredVersion + " --> " + RunningVersion());
    history->SaveToProject(false, false);
}

bool TUpgradeProjectCntrlr::AskProjectLocation() {
    const TLocationQuestion& question = InstalledLocationQuestion();
    // Raised rather than returned as false, because false means that the user did not confirm.
    if (!question)
        throw Exception(QStringLiteral("Internal Error - Project location dialog not available"));
    return question(Owner(), FProject, CountryUpgradeTextID, false) == mrOk;
}

// ---- radio networks ----

void TUpgradeProjectCntrlr::CreateRadioNetworksFromUnits() {
    // Rebuilds the networks from the units: the list is reset, the units' radio identity is
    // cleared, and then each unit, in query order, joins a matching network or causes a new one.
    FNetworkList = FProject->GetNetworkList();
    if (!FNetworkList)
        throw Exception(QStringLiteral("Upgrade Failed - Network List not Found"));
    FNetworkList->ResetToDefaults(false, nullptr);
    ClearAllUnitsRadioIdentity();
    TObject* mainForm = TObjectBasic::GetMainForm();
    const std::unique_ptr<TConfigObjListQuery> query =
        CreateUnitsByRadioAddressQuery(mainForm, FProject->Units());
    query->Execute(mainForm, FProject->Units(), nullptr);
    // The units are copied out of the query first, so the loop below no longer depends on its rows
    // while units and networks change.
    QList<TUnitBase*> ordered;
    for (int row = 0; row < query->Count(); ++row)
        if (TUnitBase* unit = AsUnitBase(query->Item(row)))
            ordered.append(unit);
    for (TUnitBase* unit : ordered)
        AssignUnitToNetwork(unit);
}

void TUpgradeProjectCntrlr::ClearAllUnitsRadioIdentity() {
    // Runs over the D8M units before the first assignment. If each were cleared only at its turn,
    // later units would still carry old values while earlier ones are being matched.
    for (TUnitD8M* unit : D8MUnits(*FProject)) {
        unit->SetProductNameID({});
        unit->SetRadioType({});
        unit->SetLocale({});
        unit->SetRadioNetworkID({});
    }
}

void TUpgradeProjectCntrlr::AssignUnitToNetwork(TUnitBase* unit) {
    // Set first because CreateNetworkForUnit copies the unit's system address into the new
    // network.
    unit->SetSystemAddress(FProject->SystemAddress());
    TObject* mainForm = TObjectBasic::GetMainForm();
    const std::unique_ptr<TConfigObjListQuery> query = CreateRadioNetworkOfUnitQuery(mainForm, unit);
    query->Execute(mainForm, unit, nullptr);
    QString networkID;
    if (query->Count() > 0) {
        // The first row is the match, and its first field is taken as the network's ID.
        TFieldDynamic* id = query->ItemFieldByIndex(0, 0);
        networkID = id ? id->GetValueStr() : QString();
    } else if (TObjectBase* network = CreateNetworkForUnit(unit)) {
        // Only networks made here are recorded. A later unit for which the query finds this
        // network takes its ID instead of creating another.
        FCreatedNetworks.append(network);
        TFieldDynamic* id = network->FindField(QStringLiteral("NetworkID"));
        networkID = id ? id->GetValueStr() : QString();
    } else {
        // No network was found or could be made, so the unit's network ID is neither set nor
        // saved.
        return;
    }
    unit->SetRadioNetworkID(networkID);
    if (TFieldDynamic* field = unit->FindField(QStringLiteral("RadioNetworkID")))
        field->SaveToProject(false, false);
}

TObjectBase* TUpgradeProjectCntrlr::CreateNetworkForUnit(TUnitBase* unit) {
    TUnitD8M* d8m = AsUnitD8M(unit);
    // A D8M unit without a radio part gets no network either.
    if (!d8m || !FNetworkList || !d8m->Radio())
        return nullptr;
    const std::uint32_t mask = d8m->Radio()->GetIPNetworkMask();
    const int length = PrefixLengthFromMask(mask);
    // A length of zero or less describes no usable subnet. The exception names the unit and ends
    // the whole upgrade before the file is written.
    if (length <= 0)
        throw Exception("Upgrader Error : Error in modules ('" + unit->GetUnitName() + "') Subnet Mask");
    // Clears the host bits: a last octet of 77 with a length of 28 gives 77 & 240 = 64, so units
    // of the same subnet arrive at the same network address.
    const std::uint32_t network = d8m->Radio()->GetIPAddress() & MaskOfLength(length);
    // Read before the insertion, so only a network added to an empty list is marked as the
    // default.
    const bool first = FNetworkList->Count() == 0;
    TFieldValueList values;
    values.AddValue(QStringLiteral("NetworkName"), Variant(FreeNetworkName(*FNetworkList)));
    values.AddValue(QStringLiteral("NetworkType"), Variant(1));
    values.AddValue(QStringLiteral("SystemAddress"), Variant(unit->GetSystemAddress()));
    values.AddValue(QStringLiteral("NetworkAddress"), Variant(IPAddressToStr(network)));
    values.AddValue(QStringLiteral("NetworkAddressMask"), Variant(IPAddressToStr(MaskOfLength(length))));
    if (first)
        values.AddValue(QStringLiteral("default"), Variant(1));
    return FNetworkList->AddItemWithValueList(nullptr, values, true);
}

// ---- serial mappings ----

void TUpgradeProjectCntrlr::MoveModbusRTUMappings() {
    for (TUnitD8M* unit : D8MUnits(*FProject)) {
        // A unit without this list is skipped altogether, its port numbers included.
        TModbusRTUMappings* unitLevel = unit->ModbusTCP() ? unit->ModbusTCP()->RTUMappings() : nullptr;
        if (!unitLevel)
            continue;
        MoveToPort(*unitLevel, unit->RS232(), true);
        MoveToPort(*unitLevel, unit->RS485(), false);
        // This older threshold lies below the one guarding the whole step, so the port numbers
        // change in a subset of the projects whose mappings are moved.
        if (StoredBefore(PortNumbersBefore))
            SetLegacyPortNumbers(unit);
    }
}

void TUpgradeProjectCntrlr::SetLegacyPortNumbers(TUnitD8Base* unit) {
    const std::array<std::pair<TSerial*, int>, 2> ports{
        {{unit->RS232(), RS232Port}, {unit->RS485(), RS485Port}}};
    for (const auto& [port, number] : ports) {
        // A missing port and settings of another type both give null here and are passed over.
        TSerialModbusTCP* settings = port ? AsSerialModbusTCP(port->RTUMasterSettings()) : nullptr;
        if (settings && settings->GetPortNumber() != number)
            settings->SetPortNumber(number);
    }
}

// ---- acknowledge overrides ----

void TUpgradeProjectCntrlr::ApplyRadioAckOverrides() {
    for (TUnitD8M* unit : D8MUnits(*FProject)) {
        try {
            ApplyRadioAckOverridesToUnit(unit);
        } catch (const std::exception&) {
            // Replaces the original exception with one naming the unit. It also ends the step for
            // the remaining units and keeps Execute from reaching the write.
            throw Exception("Error upgrading unit '" + unit->GetUnitName() + "' mappings parameters.");
        }
    }
}

void TUpgradeProjectCntrlr::ApplyRadioAckOverridesToUnit(TUnitBase* unit) {
    struct TPair {
        const char* Network;
        const char* Value;
        const char* Flag;
    };
    static constexpr std::array<TPair, 3> Pairs{{
        {"TxAckCount", "RadioTxAckCount", "RadioTxAckCountOverride"},
        {"TxAckTimeout", "RadioTxAckTimeout", "RadioTxAckTimeoutOverride"},
        {"TxUnAckCount", "RadioTxUnAckCount", "RadioTxUnAckCountOverride"},
    }};
    // The three flags are looked up before any value is copied, so a missing one stops the unit's
    // upgrade with its values untouched.
    std::array<TFieldBoolean*, 3> flags{};
    for (std::size_t i = 0; i < Pairs.size(); ++i)
        flags[i] = RequiredFlag(*unit, QLatin1String(Pairs[i].Flag));
    // For a unit that is not a radio unit, or whose network type is 1 or less, this stays null:
    // the copy loop does not run, but the flags are still set.
    TObjectBase* network =
        unit->IsRadioUnit() && unit->RadioNetworkType() > 1 ? unit->GetRadioNetwork() : nullptr;
    for (std::size_t i = 0; network && i < Pairs.size(); ++i)
        if (!flags[i]->GetAsBoolean())
            CopyNetworkValue(*network, QLatin1String(Pairs[i].Network), *unit, QLatin1String(Pairs[i].Value));
    // Has to follow the copying, because set flags would make the loop above skip the values. With
    // the network's number copied first, switching the override on keeps that number in force.
    for (TFieldBoolean* flag : flags)
        SetOverrideFlag(*flag);
}

// ---- units ----

void TUpgradeProjectCntrlr::NotifyUnitsChanged() {
    FProject->HandleNotification(MakeViewNotification(vnUnitsUpgraded, FProject->Units(), -1), nullptr);
}

void TUpgradeProjectCntrlr::SetDeviceNameProg() {
    for (TUnitBase* unit : ProjectUnits(*FProject))
        if (!unit->GetDeviceNameProg())
            unit->SetDeviceNameProg(true);
}

void TUpgradeProjectCntrlr::ClearUnitModTags() {
    for (TUnitBase* unit : ProjectUnits(*FProject))
        if (!unit->CollectModTags().isEmpty())
            unit->ClearModTags(true, true);
}

void TUpgradeProjectCntrlr::UpgradeIOLists() {
    for (TUnitBase* unit : ProjectUnits(*FProject))
        if (TIOs* ios = unit->IOs())
            ios->NeedsUpgrade();
}

void TUpgradeProjectCntrlr::StampAndWrite() {
    TXMLProject* document = FProject->GetXMLProject();
    if (!WritesFile()) {
        // The steps may have touched the document even though no upgrade applies, so the modified
        // state and the pending save are both dropped.
        document->MarkUnchanged();
        FProject->ClearSavePending();
        return;
    }
    // Stamped before saving so that the written file carries the new version; otherwise the next
    // opening would find the old one and run the steps again.
    document->StampVersions();
    FProject->SaveToXML(true, true);
    FProject->ClearSavePending();
}
