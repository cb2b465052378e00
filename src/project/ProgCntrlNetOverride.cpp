/*
 * Controls the loading of a module's configuration into a unit and the writing of a unit's
 * configuration for a module, with radio network values taking part through override items.
 * AnalyseForRead or AnalyseForWrite comes first and fills the module information, the error and
 * warning texts and the radio flags that later steps read. ReadDocument and WriteDocument then
 * pass this controller along in the format, so that objects are offered to HandlesReadItem or
 * HandlesItem before ReadItem or WriteItem processes them. A load ends by associating the unit
 * with a radio network, a write by reading back what the module's own configuration supplied.
 */
#include "ProgCntrlNetOverride.h"

#include "IPAddressInformationObject.h"
#include "NetworkDeviceObject.h"
#include "ProgCntrlObjectRef.h"
#include "ProjectObject.h"
#include "UnitClassD8.h"
#include "UnitsObject.h"
#include "definitions/QueryConfigObjList.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/QueryUnit.h"
#include "definitions/XMLReferenceProg.h"
#include "definitions/XMLReferenceQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/FixedFormats.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/XMLBase.h"
#include "mappings/Mappings2Object.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/SerialObject.h"
#include "objectmodel/EnumFields.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/TextFields.h"
#include "platform/UiServices.h"

using TReference = ObjectRefs::TObjectRef;

T_DEFINE_CLASS(EProgCntrlNetOverride, Exception)
T_DEFINE_CONTROLLER_CLASS(TProgCntrlUnit, TProgrammingController)
T_DEFINE_CONTROLLER_CLASS(TProgCntrlNetOverride, TProgCntrlUnit)
T_DEFINE_CONTROLLER_CLASS(TProgCntrlD8M, TProgCntrlNetOverride)

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Paragraph = QStringLiteral("\r\n\r\n");
const QString RadioDeviceID = QStringLiteral("IPRadio0");
constexpr std::int32_t LimitedMappings = 100;
constexpr std::int32_t RtuSlaveMode = 3;

QString FieldText(TFieldDynamic* field) {
    return field ? field->GetValueStr() : QString();
}

// Callers here pass 0 as fallback, so a network without a NetworkType field is treated neither as
// type 1 nor as a type above 1.
std::int32_t FieldInteger(TFieldInteger* field, std::int32_t fallback) {
    return field ? field->GetAsInteger() : fallback;
}

QString SystemAddressDiffers(const QString& unitAddress, const QString& networkAddress) {
    return "Note: This modules system address (" + unitAddress +
           ") is different to the system address for this radio network (" + networkAddress + ")." +
           Paragraph + "          The orginal system address information will be added to the units notes.";
}

QString RadioSerialWarning(const char* port) {
    return QString::fromLatin1(port) +
           " Opperating Mode can not be set to 'Modbus RTU Slave' in this version of firmware!" + CrLf +
           "  It will be set to None" + Paragraph;
}

} // namespace

QString FormatChangeLine(const QString& label, const QString& oldValue, const QString& newValue) {
    // The label is right-aligned and the old value left-aligned, each in 20 columns; longer texts
    // are not cut. "Name: " has 6 characters and gets 14 spaces in front, and an old value "A"
    // gets 19 behind it, followed by " => " and the new value.
    return QStringLiteral("%1 %2 => %3").arg(label, 20).arg(oldValue, -20).arg(newValue);
}

TProgCntrlNetOverride* AsProgCntrlNetOverride(TObject* object) {
    return dynamic_cast<TProgCntrlNetOverride*>(object);
}

TProgCntrlNetOverride::TProgCntrlNetOverride() {
    FInfo = DefaultDeviceInfo();
    InitXMLConfigFormat(FFormat);
}

TProgCntrlNetOverride::~TProgCntrlNetOverride() = default;

// ---- construction ----

void TProgCntrlNetOverride::Create(QObject* owner, TObjectBase* replacedUnit, std::uint8_t option,
                                   TXMLRefProgCntrl* definition, TObjectBase* unit) {
    // Unit and project are checked before the base class sets anything up; the project also
    // supplies the default network further down.
    TUnitBase* unitBase = AsUnitBase(unit);
    if (!unitBase)
        throw EProgCntrlNetOverride(QStringLiteral("TProgCntrlNetOverride: Create without unit"));
    TProject* project = AsProject(unitBase->GetProject());
    if (!project)
        throw EProgCntrlNetOverride(QStringLiteral("TProgCntrlNetOverride: Create without parent Project"));
    TProgCntrlUnit::Create(owner, replacedUnit, option, definition, unit);
    // Null for a unit of another class; SplitLegacyRTUMappings and AdjustLegacySerialPorts then do
    // nothing.
    FUnitD8M = AsUnitD8M(unit);
    FExistingUnitD8M = AsUnitD8M(replacedUnit);
    FDefaultNetworkQuery = project->GetDefaultRadioNetworkQuery();
    FDefaultNetwork = project->GetDefaultRadioNetwork();
    FMaxConfigVersion = unitBase->GetMaxConfigVersionValue();
    if (!definition || !definition->ViewOverride())
        throw EProgrammingController(QStringLiteral("Programming control definition error"));
    // The order counts: BindNetworkFields reads from the network found here, and the override
    // items are built with it.
    FindUnitNetwork();
    BindNetworkFields();
    if (FNetOverrideDefinition)
        for (TXMLReferenceObject* item : FNetOverrideDefinition->FieldProgs())
            if (auto* fieldProg = dynamic_cast<TXMLRefFieldProg*>(item))
                FOverrides.Add(std::make_unique<TOverrideItem>(fieldProg, unit, replacedUnit, FNetwork));
    CreateReferences();
}

void TProgCntrlNetOverride::AfterCreate() {
    // Create tests this pointer after its base call, so the hook has to run within that call for
    // override items to exist. A null result means that none are made.
    FNetOverrideDefinition = AsXMLRefProgCntrlNetOverride(Definition());
}

void TProgCntrlNetOverride::FindUnitNetwork() {
    // Create has refused a definition without a ViewOverride, so it is used untested. The query
    // starts from the replaced unit if there is one, else from the new unit, and its first row
    // becomes the network. Without a query or a row FNetwork stays null, which later code allows
    // for.
    const TXMLReferenceQueryList* queries = Definition()->ViewOverride()->ObjQueries();
    TXMLReferenceQuery* main = queries ? queries->MainQuery() : nullptr;
    TObjectBase* base = ReplacedUnit() ? ReplacedUnit() : Unit();
    const std::unique_ptr<TQueryViewBase> query = main ? CreateQueryForComponent(this, base, main) : nullptr;
    if (!query)
        return;
    query->Execute(this, Unit(), nullptr);
    if (query->Count() > 0)
        FNetwork = AsObjectBase(query->Item(0));
}

void TProgCntrlNetOverride::BindNetworkFields() {
    if (!FNetwork)
        return;
    FNetworkType = dynamic_cast<TFieldInteger*>(FNetwork->FindField(QStringLiteral("NetworkType")));
    // The four radio fields are bound for types above 1. For other networks their pointers stay
    // null, and ListRadioSettingChanges skips the comparisons that need them.
    if (FieldInteger(FNetworkType, 0) > 1) {
        FBand = dynamic_cast<TFieldEnum*>(FNetwork->FindField(QStringLiteral("ZEPMRFBand")));
        FPreamble = dynamic_cast<TFieldInteger*>(FNetwork->FindField(QStringLiteral("ZEPPreamble")));
        FEncMode = dynamic_cast<TFieldEnum*>(FNetwork->FindField(QStringLiteral("ZEPMEncMode")));
        FEncKey = AsFieldString(FNetwork->FindField(QStringLiteral("ZEPMEncKey")));
    }
    FSystemAddress = dynamic_cast<TFieldInteger*>(FNetwork->FindField(QStringLiteral("SystemAddress")));
}

void TProgCntrlNetOverride::CreateReferences() {
    // Both references are optional: a definition that lacks one leaves its pointer null, and the
    // code that uses it tests for that.
    TXMLRefProgCntrl* definition = Definition();
    if (TXMLRefObject* specific = definition->ProductSpecific())
        FProductSpecific =
            TReference::BuildOfClass(TReference::ClassRef(), this, specific, ReplacedUnit(), Unit());
    if (TXMLRefObject* list = definition->ProgObjRefList()) {
        FObjRefList = TReference::BuildOfClass(TReference::ClassRef(), this, list, ReplacedUnit(), Unit());
        FObjRefList->PrepareRef();
    }
}

// ---- helpers ----

TUnitBase* TProgCntrlNetOverride::UnitBase() const {
    return AsUnitBase(Unit());
}

TUnitBase* TProgCntrlNetOverride::ExistingUnitBase() const {
    return AsUnitBase(ReplacedUnit());
}

QString TProgCntrlNetOverride::UnitProduct() const {
    return UnitBase()->ProductNameID();
}

TNetworkDevice* TProgCntrlNetOverride::RadioDevice(TUnitBase* unit) const {
    return unit && unit->Interfaces() ? unit->Interfaces()->FindDeviceByID(RadioDeviceID) : nullptr;
}

TNetworkDevice* TProgCntrlNetOverride::RequiredRadioDevice() const {
    // Meant for steps that cannot go on without the radio interface: it raises where RadioDevice
    // gives null, so the result can be used untested. AfterRead and AfterWrite call it for that
    // check alone and drop the result.
    TNetworkDevice* device = RadioDevice(UnitBase());
    if (!device)
        throw ETessoraGeneral(
            QStringLiteral("Programming Controller : failed to find Unit Radio Network device information"));
    return device;
}

void TProgCntrlNetOverride::AddChange(const QString& label, const QString& oldValue,
                                      const QString& newValue) {
    FChangeList += FormatChangeLine(label, oldValue, newValue) + CrLf;
}

QString TProgCntrlNetOverride::GetDescription() const {
    const TUnitBase* existing = ExistingUnitBase();
    return existing ? existing->GetUnitName() : QString();
}

// ---- reporting ----

int TProgCntrlNetOverride::ConfirmWarnings() {
    // No warnings count as consent, so no box appears. An answer other than OK, closing the box
    // included, becomes mrCancel.
    if (FWarningText.isEmpty())
        return mrOk;
    return TUiServices::Instance().MessageBox(TMsgDlgType::Warning, FWarningText, mbOK | mbCancel, mrOk) ==
                   mrOk
               ? mrOk
               : mrCancel;
}

bool TProgCntrlNetOverride::ReportErrors() {
    if (FErrorText.isEmpty())
        return false;
    TUiServices::Instance().ShowError(FErrorText);
    return true;
}

bool TProgCntrlNetOverride::HasErrors() {
    return !FErrorText.isEmpty();
}

void TProgCntrlNetOverride::ResetWriteCheck() {
    FInfo = DefaultDeviceInfo();
    FErrorText.clear();
}

void TProgCntrlNetOverride::ResetReadCheck() {
    ResetWriteCheck();
}

// ---- checks ----

void TProgCntrlNetOverride::CheckDeviceType(const TDeviceInfoRec& info) {
    const QString product = UnitProduct();
    const QString& device = info.ProductName;
    // The caller sets the flag beforehand: AnalyseForRead to true when no unit is being replaced,
    // AnalyseForWrite to false.
    const bool newUnit = GetStatusFlag();
    bool matches = false;
    // Take type "D8", a unit without a product and a module named "Z8UZ": a load into a new unit
    // accepts it, while a write refuses it because the flag is false. Once the unit has a product,
    // the names must be equal.
    if (info.ConfigTypeText == u"D8") {
        if (!product.isEmpty())
            matches = device == product;
        else
            matches = device == u"D8M" || (newUnit && device == u"Z8UZ");
    } else if (info.ConfigTypeText == u"Z8UZ") {
        matches = device == u"Z8UZ" && (product == u"Z8UZ" || (newUnit && product.isEmpty()));
    } else {
        FErrorText = QStringLiteral("This is not a recognised configuration file type.");
        return;
    }
    if (!matches)
        FErrorText = WrongDeviceTypeMessage(device);
    // AnalyseForRead and AnalyseForWrite clear FErrorText first; otherwise an older message would
    // get these closing words as well. The unrecognised type has returned above and goes without
    // them.
    if (!FErrorText.isEmpty())
        FErrorText += Paragraph + "Opperation Aborted.";
}

void TProgCntrlNetOverride::AnalyseForRead(const TDeviceInfoRec& info) {
    SetStatusFlag(!ReplacedUnit());
    FErrorText.clear();
    FInfo = info;
    // The type is checked before the version because CheckLoadVersion picks its test by the
    // product name. The first error ends the analysis, so the user sees one message and no
    // warnings are collected for a file that cannot be loaded.
    CheckDeviceType(FInfo);
    if (!FErrorText.isEmpty())
        return;
    CheckLoadVersion();
    if (!FErrorText.isEmpty())
        return;
    // FWarningText may already hold text from before. Comparing lengths shows whether this
    // analysis added something, and the closing question is put just in that case.
    const qsizetype confirmed = FWarningText.size();
    FWarningText += FileRemarks();
    if (ReplacedUnit())
        ListLoadChanges();
    if (FWarningText.size() > confirmed)
        FWarningText += QStringLiteral("Continue with configuration load?");
}

void TProgCntrlNetOverride::CheckLoadVersion() {
    if (!FInfo.ConfigVersionValid) {
        FErrorText = QStringLiteral("There is an error in the configuration/format version information. "
                                    "\r\n\r\nThis configuration can not be loaded");
        return;
    }
    TUnitBase* unit = UnitBase();
    QString message;
    // A file for the unit's own type goes through the unit's version check; for another product
    // name the check is made for that product's section. Either one fills message, which becomes
    // the error text.
    const bool supported =
        FInfo.ProductName == unit->TypeName()
            ? unit->CheckConfigVersion(FInfo.ConfigVersion, message)
            : unit->CheckConfigVersionForSection(FInfo.ProductName, FInfo.ConfigVersion, message);
    if (!supported)
        FErrorText = message;
}

void TProgCntrlNetOverride::ListLoadChanges() {
    // AnalyseForRead calls this just when a unit is being replaced, so the existing unit is used
    // untested.
    TUnitBase* existing = ExistingUnitBase();
    FChangeList.clear();
    // Comparison and report use the name that GetUniqueName returns and not the raw one from the
    // module, so the user sees the name after an adjustment.
    FLoadedName = existing->GetUniqueName(FInfo.DeviceName);
    if (!FInfo.DeviceName.isEmpty() && FLoadedName != existing->GetUnitName())
        AddChange(QStringLiteral("Name: "), existing->GetUnitName(), FLoadedName);
    if (TNetworkDevice* radio = RadioDevice(existing)) {
        const QString address = radio->GetIPAddressStr();
        if (!FInfo.IPAddress.isEmpty() && FInfo.IPAddress != address)
            AddChange(QStringLiteral("Radio IP Address: "), address, FInfo.IPAddress);
    }
    if (FChangeList.isEmpty())
        return;
    FWarningText += "The configuration being loaded will change the following configuration value(s)." +
                    Paragraph + FChangeList + Paragraph;
    if (!FInfo.CfgVersion.isEmpty())
        FWarningText += "Configuration version: " + FInfo.CfgVersion + Paragraph;
}

TMappingCounts TProgCntrlNetOverride::GetMappingCounts() {
    TMappings2* mappings = UnitBase()->Mappings();
    // A unit without a mappings object counts as having no mappings, and the limit checks then
    // pass.
    return mappings ? mappings->GetCounts() : TMappingCounts();
}

void TProgCntrlNetOverride::AnalyseForWrite(const TXMLConfigFormat& format, const TDeviceInfoRec& info) {
    SetStatusFlag(false);
    FChangeList.clear();
    FInfo = info;
    FFormat = format;
    FErrorText.clear();
    const QString product = UnitProduct();
    SetProductMismatch(!product.isEmpty() && info.ProductName != product);
    if (FNetwork) {
        // DecideRadioType and AfterWrite both read FNetworkLocale, so this analysis has to come
        // before WriteDocument.
        FNetworkLocale = AsFieldString(FNetwork->FindField(QStringLiteral("Locale")));
        FNetworkType = dynamic_cast<TFieldInteger*>(FNetwork->FindField(QStringLiteral("NetworkType")));
    }
    CheckDeviceType(FInfo);
    if (!FErrorText.isEmpty())
        return;
    const std::int32_t version = format.Version;
    QString message;
    if (!UnitBase()->CheckConfigVersion(version, message)) {
        FErrorText = message;
        return;
    }
    // CheckMappingLimits adds errors without ending the analysis, so HasErrors or ReportErrors has
    // to be asked afterwards even if warnings were collected too.
    const TMappingCounts counts = GetMappingCounts();
    CheckMappingLimits(version, counts);
    CheckSerialModes(version);
    CheckMappings(version, counts);
    // For a new file the comparison with the module's present values is left out, and with it the
    // decision on the radio items.
    if (NewFile())
        return;
    if (!FInfo.DeviceName.isEmpty() && FInfo.DeviceName != UnitBase()->GetUnitName())
        AddChange(QStringLiteral("Name: "), FInfo.DeviceName, UnitBase()->GetUnitName());
    TNetworkDevice* radio = RadioDevice(UnitBase());
    if (!radio || !radio->IsSelected())
        return;
    // The radio counts as programmed until a mismatch or a missing product says otherwise. The
    // product-specific reference is enabled again because an earlier analysis may have disabled
    // it.
    FRadioProgrammed = true;
    FRadioUninitialised = false;
    if (FProductSpecific)
        FProductSpecific->SetEnabled(true);
    DecideRadioType(message);
    if (FRadioProgrammed)
        ListRadioAddressChanges();
    if (!message.isEmpty())
        FWarningText += message + Paragraph;
    if (FRadioProgrammed && product.isEmpty()) {
        // The radio values come from the module after the write: its product-specific items stay as they are.
        FRadioProgrammed = false;
        // This flag keeps the setting changes below in the list although FRadioProgrammed is off,
        // and it lets AfterWrite write the radio fields once the product is known.
        FRadioUninitialised = true;
        if (FProductSpecific)
            FProductSpecific->SetEnabled(false);
    }
    if (FRadioProgrammed || FRadioUninitialised)
        ListRadioSettingChanges();
    FinishProgramCheck();
}

void TProgCntrlNetOverride::CheckMappingLimits(std::int32_t version, const TMappingCounts& counts) {
    const QString limit = QString::number(LimitedMappings);
    // Below version 257 serial and TCP mappings count together, for 257 and 258 the serial ones
    // alone, and from 259 on nothing is tested here. With 40 RS232, 30 RS485 and 50 TCP mappings,
    // version 256 gives 120 and an error, while version 258 gives 70 and none. Exactly 100 passes.
    if (version < 257) {
        if (counts.RS232 + counts.RS485 + counts.ModbusTCP > LimitedMappings)
            FErrorText += "Maximum number of " + limit +
                          " Modbus TCP and RTU mappings exceeded for this firmware version." + Paragraph;
    } else if (version <= 258) {
        if (counts.RS232 + counts.RS485 > LimitedMappings)
            FErrorText += "Maximum number of " + limit +
                          " Modbus RTU mappings exceeded for this firmware version." + Paragraph;
    }
}

void TProgCntrlNetOverride::CheckSerialModes(std::int32_t version) {
    auto* unit = AsUnitD8Base(Unit());
    // The warning concerns versions up to 256 and units with the D8 base class. The ports are
    // tested separately, so both warnings can appear in one text.
    if (version > 256 || !unit)
        return;
    if (unit->RS232() && unit->RS232()->GetOperatingMode() == RtuSlaveMode)
        FWarningText += RadioSerialWarning("RS232");
    if (unit->RS485() && unit->RS485()->GetOperatingMode() == RtuSlaveMode)
        FWarningText += RadioSerialWarning("RS485");
}

void TProgCntrlNetOverride::CheckMappings(std::int32_t version, const TMappingCounts& counts) {
    // The two cases exclude each other. Above 256, names counted as too long raise an exception,
    // which ends the analysis at once instead of adding to FErrorText; up to 256 the names are not
    // looked at, and disabled mappings give a warning.
    if (version > 256) {
        if (counts.LongNames > 0)
            throw EMappingsNames::Create(counts.LongNames);
    } else if (counts.Disabled > 0) {
        FWarningText +=
            "Mappings that are marked as disabled will not be disabled in this module!" + Paragraph;
    }
}

void TProgCntrlNetOverride::DecideRadioType(QString& message) {
    const std::int32_t networkType = FieldInteger(FNetworkType, 0);
    const QString networkLocale = FieldText(FNetworkLocale);
    TUnitBase* unit = UnitBase();
    bool mismatch = false;
    // A network of type 1 is not compared and just takes its warning from the definition. A module
    // that reports a product must agree with the network in locale and calculated type; one
    // without a product must agree in locale and calculate to 1. So with a network of type 3, a
    // product that calculates to 2 is a mismatch even where the locales are equal.
    if (networkType == 1) {
        message = FProductSpecific ? FProductSpecific->Definition()->ProgUninitWarning() : QString();
    } else if (!FInfo.ProductName.isEmpty()) {
        mismatch = FInfo.Locale != networkLocale ||
                   unit->RadioNetworkTypeCalculate(FInfo.ProductName, FInfo.Radio) != networkType;
        if (mismatch)
            message = QStringLiteral("The radio type is not identical to that in this Radio Network so radio "
                                     "configuration items will not be programmed!");
    } else {
        mismatch =
            unit->RadioNetworkTypeCalculate(QString(), FInfo.Radio) != 1 || FInfo.Locale != networkLocale;
        if (mismatch)
            message = QStringLiteral("This modules radio type is different to that in the configured network."
                                     "\r\n\r\nThe radio configuration paramaters will not be programmed");
    }
    // A mismatch does not stop the write, it keeps the radio items out of it: HandlesItem searches
    // FProductSpecific while it is disabled, and WriteItem then holds back what was found.
    if (mismatch) {
        FRadioProgrammed = false;
        if (FProductSpecific)
            FProductSpecific->SetEnabled(false);
    }
}

void TProgCntrlNetOverride::ListRadioAddressChanges() {
    // AnalyseForWrite has already found this interface, so it is used untested. On a write the
    // module's value is the old one and the project's the new one, the reverse of ListLoadChanges.
    const QString address = RadioDevice(UnitBase())->GetIPAddressStr();
    if (!FInfo.IPAddress.isEmpty() && FInfo.IPAddress != address)
        AddChange(QStringLiteral("Radio IP Address: "), FInfo.IPAddress, address);
    if (FSystemAddress && FSystemAddress->GetValueStr() != FInfo.SystemAddressText)
        AddChange(QStringLiteral("System Address: "), FInfo.SystemAddressText, FSystemAddress->GetValueStr());
}

void TProgCntrlNetOverride::ListRadioSettingChanges() {
    // Negative module values are passed over, and so are fields that BindNetworkFields left null;
    // without that test a missing value would be listed as a change.
    if (FBand && FInfo.Hopset >= 0 && FInfo.Hopset != FBand->GetAsInteger())
        AddChange(QStringLiteral("Radio Hopset: "), FBand->CaptionOf(FInfo.Hopset), FBand->GetCaptionText());
    if (FPreamble && FInfo.PreamblePeriod >= 0 && FInfo.PreamblePeriod != FPreamble->GetAsInteger())
        AddChange(QStringLiteral("Radio Message Signature: "), QString::number(FInfo.PreamblePeriod),
                  FPreamble->GetValueStr());
    if (!FEncMode || !FEncKey)
        return;
    const std::int32_t mode = FEncMode->GetAsInteger();
    const QString key = FEncKey->GetValueStr();
    // Both flags are set before the texts are chosen, so they are up to date even when mode is 0
    // and the method returns without looking at the key.
    FEncModeChanges = mode != FInfo.Encryption;
    FEncKeyChanges = key != FInfo.EncryptionKey;
    if (FEncModeChanges) {
        // Mode 0 means off. A module at 2 and a network at 0 gives "turned off", 0 and 2 gives
        // "turned on", and 1 and 2 gives a line with both captions.
        if (mode == 0)
            FChangeList += "Radio Encryption is being turned off!" + CrLf;
        else if (FInfo.Encryption == 0)
            FChangeList += "Radio Encryption is being turned on! (" + FEncMode->GetCaptionText() + ")" + CrLf;
        else
            AddChange(QStringLiteral("Radio Encryption mode is changing: "),
                      FEncMode->CaptionOf(FInfo.Encryption), FEncMode->GetCaptionText());
    }
    if (mode == 0)
        return;
    // A blank key is reported even when nothing has changed. A different key is announced without
    // showing either text, and not at all when the module gave no key.
    if (key.isEmpty())
        FChangeList += CrLf + "WARNING!!!: Radio Encryption Key is BLANK!" + Paragraph;
    else if (FEncKeyChanges && !FInfo.EncryptionKey.isEmpty())
        FChangeList += "Radio Encryption Key is changing!" + CrLf;
}

void TProgCntrlNetOverride::FinishProgramCheck() {
    // The change list is wrapped into the warning text here, behind warnings that earlier checks
    // put there, and the question closes the whole. With no text at all no question is added, and
    // ConfirmWarnings then asks nothing.
    if (!FChangeList.isEmpty()) {
        if (!FInfo.CfgVersion.isEmpty())
            FChangeList += CrLf + "Current configuration version: " + FInfo.CfgVersion + Paragraph;
        FWarningText += "This device configuration update will change the following configuration value(s)." +
                        Paragraph + FChangeList + CrLf;
    }
    if (!FWarningText.isEmpty())
        FWarningText += QStringLiteral("Continue with device configuration update?");
}

// ---- reading ----

bool TProgCntrlNetOverride::HandlesReadItem(TObjectBasic* object) {
    return FOverrides.HandlesRead(object);
}

void TProgCntrlNetOverride::ReadItem(TObjectBasic* object, TXMLBase* document, bool recursive,
                                     const TXMLConfigFormat& format, const TXmlNode& node) {
    TFieldDynamic* field = AsFieldDynamic(object);
    // HandlesReadItem for the same object has to come directly before: FOverrides keeps the item
    // it found, and if that belongs to another field, this call does nothing.
    TOverrideItem* item = FOverrides.ReadItem();
    if (!field || !item || item->Field() != field)
        return;
    // A field that is kept out of the module file has nothing to read there, so its item preserves
    // the present value instead.
    if (!field->IsInCfg())
        item->PreserveValue();
    else if (field->InCfgFormat(format))
        field->ReadFromCfg(document, node, recursive, format);
}

bool TProgCntrlNetOverride::ReadDocument(TObjectBase* unit, TXMLBase* document, bool recursive,
                                         const TXMLConfigFormat& format, const TXmlNode& node) {
    // A copy carries the controller, which leaves the caller's format unchanged. AfterRead has to
    // follow the complete read because it judges the product, the version-dependent parts and the
    // radio values just loaded; its false means that the user cancelled or that no network could
    // be created.
    TXMLConfigFormat own = format;
    own.Controller = this;
    unit->ReadCfgContent(document, node, recursive, own);
    return AfterRead(own);
}

bool TProgCntrlNetOverride::AfterRead(const TXMLConfigFormat& format) {
    TUnitBase* unit = UnitBase();
    const bool hadProduct = !UnitProduct().isEmpty();
    // The module's own system address: the unit's field follows its network once it has one.
    FLoadedSystemAddress = FInfo.SystemAddressText.isEmpty() ? QString::number(unit->GetSystemAddress())
                                                             : FInfo.SystemAddressText;
    SplitLegacyRTUMappings(format.Version);
    AdjustLegacySerialPorts(format.Version);
    // The unit's product now reflects the document. If it differs from the one the module
    // reported, the load ends with an exception before a radio network is touched.
    if (FInfo.ProductName != UnitProduct())
        throw Exception(QStringLiteral("The connected module has a configuration error which requires a "
                                       "Factory Default Reset"));
    if (!unit->IsRadioUnit())
        return true;
    RequiredRadioDevice();
    if (unit->RadioNetworkType() <= 1)
        throw Exception("Error decoding module type: " + UnitProduct() + ", " + unit->RadioType());
    return AssociateRadioNetwork(hadProduct);
}

void TProgCntrlNetOverride::SplitLegacyRTUMappings(std::int32_t version) {
    // For versions below 259 the RTU mappings of both serial ports are taken from one list under
    // ModbusTCP and dealt out to the ports' own lists. Later versions, and units without that
    // list, are left alone.
    TModbusTCP* modbus = FUnitD8M && version < 259 ? FUnitD8M->ModbusTCP() : nullptr;
    TModbusRTUMappings* legacy = modbus ? modbus->RTUMappings() : nullptr;
    if (!legacy)
        return;
    const auto split = [legacy](TSerial* port, bool isRS232) {
        TModbusRTUMappings2* target = port ? port->RTUMappings() : nullptr;
        TSerialModbus* settings = port ? port->RTUMasterSettings() : nullptr;
        if (!target)
            return;
        // Read before the move: MoveToPortList takes this port's entries out of the old list, and
        // their longest timeout could not be found there afterwards.
        const std::int32_t timeout =
            isRS232 ? legacy->GetMaxResponseTimeoutRS232() : legacy->GetMaxResponseTimeoutRS485();
        if (settings)
            settings->RaiseResponseTimeout(timeout);
        legacy->MoveToPortList(*target, isRS232);
    };
    split(FUnitD8M->RS232(), true);
    split(FUnitD8M->RS485(), false);
}

void TProgCntrlNetOverride::AdjustLegacySerialPorts(std::int32_t version) {
    if (!FUnitD8M || version > 256)
        return;
    // Up to version 256 the gateway behind RS232 gets port 503 and the one behind RS485 port 504.
    // A number that is right already is not set again, and master settings of another class are
    // passed over.
    const std::pair<TSerial*, std::int32_t> ports[] = {{FUnitD8M->RS232(), 503}, {FUnitD8M->RS485(), 504}};
    for (const auto& [port, number] : ports) {
        auto* gateway = port ? dynamic_cast<TSerialModbusTCP*>(port->RTUMasterSettings()) : nullptr;
        if (gateway && gateway->GetPortNumber() != number)
            gateway->SetPortNumber(number);
    }
}

// ---- radio network association ----

QList<TObjectBase*> TProgCntrlNetOverride::RunNetworkQuery(std::unique_ptr<TConfigObjListQuery> query) {
    QList<TObjectBase*> networks;
    if (!query)
        return networks;
    // The query is owned by this call and destroyed on return. The result holds plain pointers in
    // row order, so its first entry is the first row.
    query->Execute(this, Unit(), nullptr);
    for (int row = 0; row < query->Count(); ++row)
        if (TObjectBase* network = AsObjectBase(query->Item(row)))
            networks.append(network);
    return networks;
}

bool TProgCntrlNetOverride::Ask(const QString& text) const {
    return TUiServices::Instance().AskOkCancel(text);
}

QString TProgCntrlNetOverride::NetworkText(TObjectBase* network, const QString& name) const {
    return network ? FieldText(network->FindField(name)) : QString();
}

QString TProgCntrlNetOverride::SystemAddressNote(TObjectBase* network) const {
    const QString networkAddress = NetworkText(network, QStringLiteral("SystemAddress"));
    // Equal addresses give an empty text, so callers can append the result to their question
    // without a test of their own.
    return networkAddress == FLoadedSystemAddress
               ? QString()
               : Paragraph + SystemAddressDiffers(FLoadedSystemAddress, networkAddress);
}

void TProgCntrlNetOverride::AddSystemAddressNote(TObjectBase* network) {
    if (NetworkText(network, QStringLiteral("SystemAddress")) == FLoadedSystemAddress)
        return;
    TUnitBase* unit = UnitBase();
    // NoteClock, when set, supplies the time instead of the system clock, which makes the text of
    // the note predictable.
    const TDateTime now = NoteClock ? NoteClock() : Now();
    QString note = unit->GetNote();
    // An existing note is kept, and the new text starts on a line of its own.
    if (!note.isEmpty())
        note += CrLf;
    note += "Original System Address = " + FLoadedSystemAddress + "  (" + FixedDateTimeToStr(now) + ")";
    unit->SetNote(note);
    unit->CommitChanges(false, false, nullptr);
}

bool TProgCntrlNetOverride::AssociateMatching(TObjectBase* network, bool bind) {
    // The override items were built with FNetwork in Create, so the unit's own network needs no
    // binding; for a different one they are rebound before the unit is assigned to it.
    if (bind)
        BindNetwork(network, false, false);
    AssignUnitToNetwork(network);
    FOverrides.ApplyOverrideFlags();
    AddSystemAddressNote(network);
    return true;
}

bool TProgCntrlNetOverride::AssociateLegacy(TObjectBase* network) {
    // The networks handled here come from the query for type 1. Binding with copy on gives the
    // network the unit's radio type and commits it; then its locale is passed on to its units.
    BindNetwork(network, false, true);
    AssignUnitToNetwork(network);
    FOverrides.ApplyOverrideFlags();
    PropagateNetworkLocale(network);
    return true;
}

bool TProgCntrlNetOverride::AssociateNewNetwork(bool hadProduct) {
    // Declining returns before anything is created, so a cancelled load leaves no new network
    // behind.
    if (!Ask(QStringLiteral(
            "Create a new radio network for this configuration or cancel configuration load?")))
        return false;
    FCreatedNetwork = CreateRadioNetworkForUnit();
    if (!FCreatedNetwork)
        return false;
    // Without a product the new network keeps the values that CreateRadioNetworkForUnit gave it,
    // and no override item is bound to it.
    if (hadProduct) {
        BindNetwork(FCreatedNetwork, true, true);
        PropagateNetworkLocale(FCreatedNetwork);
    }
    AssignUnitToNetwork(FCreatedNetwork);
    FOverrides.ApplyOverrideFlags();
    return true;
}

bool TProgCntrlNetOverride::AssociateRadioNetwork(bool hadProduct) {
    TUnitBase* unit = UnitBase();
    const std::uint32_t address = RequiredRadioDevice()->GetIPAddress();
    const QString defaultQuestion = "Associate this configuration with the default radio network '" +
                                    NetworkText(FDefaultNetwork, QStringLiteral("NetworkName")) +
                                    "' or cancel configuration load?";
    // The first candidate that applies decides: own network among the matching ones, default among
    // the matching ones, own and then default among the legacy ones, first matching, first legacy,
    // and at last a new network. Take a unit on the legacy network A while B matches and is not
    // the default: A is used without a question, although B fits the type.
    const QList<TObjectBase*> matching = RunNetworkQuery(
        CreateMatchingMeshNetworksQuery(this, unit, unit->RadioNetworkType(), unit->Locale(), address));
    // The unit's own network is kept without a question as long as the system addresses agree; if
    // they differ, the user must confirm, and cancelling ends the load.
    if (FNetwork && matching.contains(FNetwork)) {
        const QString networkAddress = NetworkText(FNetwork, QStringLiteral("SystemAddress"));
        if (networkAddress != FLoadedSystemAddress &&
            TUiServices::Instance().MessageBox(
                TMsgDlgType::Warning,
                "This modules system address (" + FLoadedSystemAddress +
                    ") is different to the system address for the associate network (" + networkAddress +
                    ")." + Paragraph +
                    "          The orginal system address information will be added to the units notes.",
                mbOK | mbCancel, mrOk) != mrOk)
            return false;
        return AssociateMatching(FNetwork, false);
    }
    // Declining does not lead on to the next candidate: the && stops, false is returned and the
    // load is cancelled.
    if (FDefaultNetwork && matching.contains(FDefaultNetwork))
        return Ask(defaultQuestion + SystemAddressNote(FDefaultNetwork)) &&
               AssociateMatching(FDefaultNetwork, true);
    // For an empty list value(0) gives null, where at(0) would be out of range.
    TObjectBase* matchingCandidate = matching.value(0);
    const QList<TObjectBase*> legacy =
        RunNetworkQuery(CreateMatchingRadioNetworksQuery(this, unit, 1, QString(), address));
    if (FNetwork && legacy.contains(FNetwork))
        return AssociateLegacy(FNetwork);
    if (FDefaultNetwork && legacy.contains(FDefaultNetwork))
        return Ask(defaultQuestion) && AssociateLegacy(FDefaultNetwork);
    TObjectBase* legacyCandidate = legacy.value(0);
    const auto question = [this](TObjectBase* network) {
        return "Associate this configuration with the radio network '" +
               NetworkText(network, QStringLiteral("NetworkName")) + "' or cancel configuration load?";
    };
    if (matchingCandidate)
        return Ask(question(matchingCandidate) + SystemAddressNote(matchingCandidate)) &&
               AssociateMatching(matchingCandidate, true);
    if (legacyCandidate)
        return Ask(question(legacyCandidate)) && AssociateLegacy(legacyCandidate);
    return AssociateNewNetwork(hadProduct);
}

// ---- network override ----

void TProgCntrlNetOverride::BindNetwork(TObjectBase* network, bool reset, bool copy) {
    FOverrides.BindAll(network, reset, copy);
    auto* type = dynamic_cast<TFieldInteger*>(network->FindField(QStringLiteral("NetworkType")));
    if (!type)
        throw Exception(QStringLiteral("'NetworkType' field not found!"));
    type->SetAsInteger(UnitBase()->RadioNetworkType());
    // The type is set in either case, but the commit belongs to copy: AssociateMatching binds
    // without it and does not commit the network here.
    if (copy)
        network->CommitChanges(false, true, nullptr);
}

void TProgCntrlNetOverride::AssignUnitToNetwork(TObjectBase* network) {
    // A unit refers to its network by the NetworkID text and not by a pointer, the same text by
    // which its units are found again.
    UnitBase()->SetRadioNetworkID(NetworkText(network, QStringLiteral("NetworkID")));
}

void TProgCntrlNetOverride::PropagateNetworkLocale(TObjectBase* network) {
    ApplyNetworkLocaleToUnits(this, this, network);
    network->MarkModified();
}

TObjectBase* TProgCntrlNetOverride::CreateRadioNetworkForUnit() {
    TUnitBase* unit = UnitBase();
    TObjectListBase* list = AsObjectListBase(unit->FindObject(QStringLiteral("/SystemNetworks/NetworkList")));
    if (!list || unit->RadioNetworkType() < 1)
        return nullptr;
    TNetworkDevice* radio = RequiredRadioDevice();
    const int prefix = PrefixLengthFromMask(radio->GetIPNetworkMask());
    if (prefix < 1)
        throw ETessoraGeneral(QStringLiteral("Programming Controller : Error in modules Subnet Mask"));
    QStringList names;
    for (int i = 0; i < list->Count(); ++i)
        if (TObjectBasic* network = AsObjectBasic(list->GetItem(i)))
            names.append(FieldText(network->FindField(QStringLiteral("NetworkName"))));
    QString name = QStringLiteral("RadioNetwork");
    // The plain name is tried first, then numbers from 1 upwards: with "RadioNetwork" and
    // "RadioNetwork1" taken, the result is "RadioNetwork2".
    for (int number = 1; names.contains(name); ++number)
        name = QStringLiteral("RadioNetwork") + QString::number(number);
    TFieldValueList values;
    values.AddValue(QStringLiteral("NetworkName"), Variant(name));
    values.AddValue(QStringLiteral("NetworkType"), Variant(unit->RadioNetworkType()));
    values.AddValue(QStringLiteral("NetworkAddress"),
                    Variant(IPAddressToStr(NetworkAddressFromPrefix(radio->GetIPAddress(), prefix))));
    values.AddValue(QStringLiteral("NetworkAddressMask"),
                    Variant(IPAddressToStr(MaskFromPrefixLength(prefix))));
    // The first network of an empty list is also marked as the default one.
    if (list->Count() == 0)
        values.AddValue(QStringLiteral("default"), Variant(1));
    return list->AddItemWithValueList(nullptr, values, true);
}

// ---- writing ----

bool TProgCntrlNetOverride::ProductSpecificHolds(const TObject* object) const {
    const TReference* found = FProductSpecific ? FProductSpecific->FoundChild() : nullptr;
    return found && found->Object() == object;
}

bool TProgCntrlNetOverride::HandlesItem(TObjectBasic* object) {
    // Finds out who is responsible for the object and leaves the answer in FActiveRef and in the
    // references' found children. WriteItem and WriteCell read that state, so this has to be
    // called for the same object just before them.
    FActiveRef = nullptr;
    if (FObjRefList) {
        TReference* active = FObjRefList->ActiveDescendant();
        FActiveRef = active ? active : FObjRefList.get();
    }
    bool found = FActiveRef && FActiveRef->FindChildFor(object);
    if (FProductSpecific) {
        // An enabled reference is not searched below, so without this step the child found for an
        // earlier object would remain and ProductSpecificHolds would judge by it.
        FProductSpecific->ClearFound();
        // The search stands to the left of the || so that it runs even if found is already true;
        // its side effect, the found child, is what WriteItem needs.
        if (!FProductSpecific->Enabled())
            found = FProductSpecific->FindChildFor(object) || found;
    }
    return found || FOverrides.HandlesWrite(object);
}

TXmlNode TProgCntrlNetOverride::WriteItem(TObjectBasic* object, TXMLBase* document, bool recursive,
                                          const TXMLConfigFormat& format, const TXmlNode& node) {
    // Items of the disabled product-specific reference are held back from an existing
    // configuration. A new file takes them, but just as fields with a value; an empty one is left
    // out there too.
    if (ProductSpecificHolds(object)) {
        TFieldDynamic* field = AsFieldDynamic(object);
        if (!NewFile() || !field || field->GetValueStr().isEmpty())
            return {};
    }
    // A reference for this object has precedence; override items are consulted when there is none.
    TReference* child = FActiveRef ? FActiveRef->FoundChild() : nullptr;
    if (child && child->Object() == object)
        return child->WriteRef(document, node, recursive, format);
    return WriteOverride(object, document, recursive, format, node);
}

TXmlNode TProgCntrlNetOverride::WriteOverride(TObjectBasic* object, TXMLBase* document, bool recursive,
                                              const TXMLConfigFormat& format, const TXmlNode& node) {
    TFieldDynamic* field = AsFieldDynamic(object);
    // The format test and the override items concern fields alone; another object writes itself.
    if (!field)
        return object->WriteCfgContent(document, node, recursive, format);
    if (!field->InCfgFormat(format))
        return {};
    TOverrideItem* item = FOverrides.WriteItem();
    // FOverrides remembers the last item it found. When that belongs to a different field, the
    // search is repeated here, so a field does not get another field's override.
    if (!item || item->Field() != field)
        item = FOverrides.HandlesWrite(field) ? FOverrides.WriteItem() : nullptr;
    // A field without an override item is written with its own value. One with an item leaves the
    // decision to WrittenInto, which can keep it out of a new or of an existing file.
    if (!item)
        return field->WriteCfgContent(document, node, recursive, format);
    return item->WrittenInto(NewFile()) ? item->Write(document, node, recursive, format) : TXmlNode();
}

TXmlNode TProgCntrlNetOverride::WriteCell(TFieldDynamic* field, TXMLBase* document, const TXmlNode& rowNode,
                                          bool recursive, const TXMLConfigFormat& format) {
    // Cells look at the active reference alone; neither override items nor the product-specific
    // reference are asked.
    TReference* child = FActiveRef ? FActiveRef->FoundChild() : nullptr;
    if (child && child->Object() == field)
        return child->WriteCellRef(document, rowNode, recursive, format);
    return field->InCfgFormat(format) ? field->WriteCfgCell(document, rowNode, format) : TXmlNode();
}

TXmlNode TProgCntrlNetOverride::WriteDocument(TObjectBase* unit, TXMLBase* document, bool recursive,
                                              const TXMLConfigFormat& format) {
    TXMLConfigFormat own = format;
    own.Controller = this;
    // BeforeWrite can refuse, and the caller then gets an empty node with nothing written.
    if (!BeforeWrite(document, own))
        return {};
    const TXmlNode root = unit->WriteCfgContent(document, {}, recursive, own);
    if (!root)
        return {};
    document->EnableAutoIndent();
    // This step needs the finished document: it reads product-specific values back from it and may
    // write radio fields into it.
    AfterWrite(document, own);
    return root;
}

void TProgCntrlNetOverride::AfterWrite(TXMLBase* document, const TXMLConfigFormat& format) {
    TUnitBase* unit = UnitBase();
    if (!unit->IsRadioUnit())
        return;
    RequiredRadioDevice();
    const QString networkLocale = FieldText(FNetworkLocale);
    // This concerns a unit without a product that is written into the existing configuration of a
    // module that reports one. The network's locale must be empty or equal to the module's; if it
    // differs, nothing is read back.
    if (UnitProduct().isEmpty() && !NewFile() && !FInfo.ProductName.isEmpty() && FNetworkLocale &&
        (networkLocale.isEmpty() || networkLocale == FInfo.Locale)) {
        TXMLConfigFormat own = format;
        own.ProductName = FInfo.ProductName;
        ReadBackProductSpecific(document, own);
        // UnitProduct is asked again on purpose, since the read-back just before can have filled
        // it. The fields written now are those of a module whose radio counted as uninitialised
        // during the analysis.
        if (FRadioUninitialised && UnitProduct() == u"D8M")
            WriteRadioFields(document, own);
    }
    // Here too the product may have come from the read-back. A type 1 network then takes over the
    // unit's radio type and is committed, and its locale goes to its units, as in AssociateLegacy.
    if (!UnitProduct().isEmpty() && FNetwork && FieldInteger(FNetworkType, 0) == 1) {
        BindNetwork(FNetwork, false, true);
        FOverrides.ApplyOverrideFlags();
        PropagateNetworkLocale(FNetwork);
    }
}

void TProgCntrlNetOverride::ReadBackProductSpecific(TXMLBase* document, const TXMLConfigFormat& format) {
    TUnitBase* unit = UnitBase();
    // Without the controller the references read straight into their fields, and the object is not
    // offered to HandlesReadItem and ReadItem again.
    TXMLConfigFormat plain = format;
    plain.Controller = nullptr;
    if (FProductSpecific)
        FProductSpecific->ReadOrClearRefs(document, plain);
    unit->CommitChangesEx(true, false, nullptr, true);
    unit->NotifyVariantSelectors(true);
}

void TProgCntrlNetOverride::WriteRadioFields(TXMLBase* document, const TXMLConfigFormat& format) {
    // With the controller still set, these fields would come back to HandlesItem and WriteItem,
    // which hold product-specific items back; the copy without it lets them write themselves.
    TXMLConfigFormat plain = format;
    plain.Controller = nullptr;
    for (const char* path : {"MeshRadio/Encryption", "MeshRadio/EncryptionKey", "MeshRadio/Preamble",
                             "MeshRadio/Transmit/Hopset"}) {
        TFieldDynamic* field = UnitBase()->FindField(QString::fromLatin1(path));
        TObjectBase* parent = field ? field->GetParentConfigObject() : nullptr;
        // A field is passed over when the unit lacks it or when no node for its parent is found in
        // the document.
        const TXmlNode parentNode = parent ? parent->LocateCfgNode(document, plain) : TXmlNode();
        if (parentNode)
            field->WriteCfgContent(document, parentNode, false, plain);
    }
}
