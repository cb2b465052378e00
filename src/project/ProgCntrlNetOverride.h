// The programming controllers of the units: the checks before a transfer, the network override of the fields
// a unit shares with its radio network, the object references, and the radio network association of a
// loaded unit.
#pragma once

#include "DeviceInfoRec.h"
#include "ProgCntrlOverrideList.h"
#include "objectmodel/ProgrammingController.h"
#include "platform/DateTime.h"

#include <QList>

#include <functional>
#include <memory>

class TConfigObjListQuery;
class TFieldDynamic;
class TFieldEnum;
class TFieldInteger;
class TFieldString;
class TNetworkDevice;
namespace ObjectRefs {
class TObjectRef;
}
class TUnitBase;
class TUnitD8M;
class TXMLRefProgCntrlNetOverride;
struct TMappingCounts;

T_DECLARE_EXCEPTION(EProgCntrlNetOverride, Exception)

// The controller of a unit; adds nothing to the base.
class TProgCntrlUnit : public TProgrammingController {
    T_DECLARE_CLASS(TProgCntrlUnit)
};

class TProgCntrlNetOverride : public TProgCntrlUnit {
    T_DECLARE_CLASS(TProgCntrlNetOverride)
public:
    // The time of the system address note; the local time unless a test sets it.
    static inline std::function<TDateTime()> NoteClock;

    TProgCntrlNetOverride();
    ~TProgCntrlNetOverride() override;

    // ---- overrides, in slot order ----
    // The existing unit's name; empty without one.
    QString GetDescription() const override;
    void AfterCreate() override;
    // No warning: 1; else the warning in a box with OK and Cancel, its answer.
    int ConfirmWarnings() override;
    // Shows a non-empty error text in an error box; true when it did.
    bool ReportErrors() override;
    bool HasErrors() override;
    void ResetWriteCheck() override;
    void AnalyseForWrite(const TXMLConfigFormat& format, const TDeviceInfoRec& info) override;
    void ResetReadCheck() override;
    void AnalyseForRead(const TDeviceInfoRec& info) override;
    bool HandlesReadItem(TObjectBasic* object) override;
    bool HandlesItem(TObjectBasic* object) override;
    void ReadItem(TObjectBasic* object, TXMLBase* document, bool recursive, const TXMLConfigFormat& format,
                  const TXmlNode& node) override;
    // Legacy adjustments, the product check, then the radio network association; false when the user
    // cancelled it.
    bool AfterRead(const TXMLConfigFormat& format) override;
    TXmlNode WriteItem(TObjectBasic* object, TXMLBase* document, bool recursive,
                       const TXMLConfigFormat& format, const TXmlNode& node) override;
    TXmlNode WriteCell(TFieldDynamic* field, TXMLBase* document, const TXmlNode& rowNode, bool recursive,
                       const TXMLConfigFormat& format) override;
    void AfterWrite(TXMLBase* document, const TXMLConfigFormat& format) override;
    // BeforeWrite, the unit's write with the controller, indentation on, AfterWrite; the root or nil.
    TXmlNode WriteDocument(TObjectBase* unit, TXMLBase* document, bool recursive,
                           const TXMLConfigFormat& format) override;
    // The unit's read with the controller, then AfterRead.
    bool ReadDocument(TObjectBase* unit, TXMLBase* document, bool recursive, const TXMLConfigFormat& format,
                      const TXmlNode& node) override;

    const QString& ErrorText() const { return FErrorText; }
    const QString& WarningText() const { return FWarningText; }
    const TDeviceInfoRec& DeviceInfo() const { return FInfo; }
    TObjectBase* Network() const { return FNetwork; }
    TObjectBase* CreatedNetwork() const { return FCreatedNetwork; }
    ObjectRefs::TObjectRef* ProductSpecific() const { return FProductSpecific.get(); }
    ObjectRefs::TObjectRef* ObjRefList() const { return FObjRefList.get(); }
    const TOverrideList& Overrides() const { return FOverrides; }
    bool RadioProgrammed() const { return FRadioProgrammed; }
    bool RadioUninitialised() const { return FRadioUninitialised; }

protected:
    // Steps the base does not take: unit, project, definition, network, fields and references.
    void Create(QObject* owner, TObjectBase* replacedUnit, std::uint8_t option, TXMLRefProgCntrl* definition,
                TObjectBase* unit) override;
    // The counts the program check limits; those of the unit's mapping container.
    virtual TMappingCounts GetMappingCounts();

private:
    TUnitBase* UnitBase() const;
    TUnitBase* ExistingUnitBase() const;
    QString UnitProduct() const;
    void FindUnitNetwork();
    void BindNetworkFields();
    void CreateReferences();
    TNetworkDevice* RadioDevice(TUnitBase* unit) const;
    TNetworkDevice* RequiredRadioDevice() const;
    void AddChange(const QString& label, const QString& oldValue, const QString& newValue);

    // ---- checks ----
    void CheckDeviceType(const TDeviceInfoRec& info);
    void CheckLoadVersion();
    // The changes a load makes to the existing unit, for the confirmation.
    void ListLoadChanges();
    void CheckMappingLimits(std::int32_t version, const TMappingCounts& counts);
    void CheckSerialModes(std::int32_t version);
    void CheckMappings(std::int32_t version, const TMappingCounts& counts);
    // The radio type message; a mismatch stops the radio items and the product-specific objects.
    void DecideRadioType(QString& message);
    void ListRadioAddressChanges();
    void ListRadioSettingChanges();
    void FinishProgramCheck();

    // ---- writing ----
    bool ProductSpecificHolds(const TObject* object) const;
    TXmlNode WriteOverride(TObjectBasic* object, TXMLBase* document, bool recursive,
                           const TXMLConfigFormat& format, const TXmlNode& node);
    void ReadBackProductSpecific(TXMLBase* document, const TXMLConfigFormat& format);
    void WriteRadioFields(TXMLBase* document, const TXMLConfigFormat& format);

    // ---- after a read ----
    void SplitLegacyRTUMappings(std::int32_t version);
    void AdjustLegacySerialPorts(std::int32_t version);
    bool AssociateRadioNetwork(bool hadProduct);
    QList<TObjectBase*> RunNetworkQuery(std::unique_ptr<TConfigObjListQuery> query);
    bool Ask(const QString& text) const;
    QString NetworkText(TObjectBase* network, const QString& name) const;
    QString SystemAddressNote(TObjectBase* network) const;
    void AddSystemAddressNote(TObjectBase* network);
    bool AssociateMatching(TObjectBase* network, bool bind);
    bool AssociateLegacy(TObjectBase* network);
    bool AssociateNewNetwork(bool hadProduct);

    // ---- network override ----
    void BindNetwork(TObjectBase* network, bool reset, bool copy);
    void AssignUnitToNetwork(TObjectBase* network);
    void PropagateNetworkLocale(TObjectBase* network);
    TObjectBase* CreateRadioNetworkForUnit();

    TDeviceInfoRec FInfo;
    TXMLConfigFormat FFormat;
    TXMLRefProgCntrlNetOverride* FNetOverrideDefinition = nullptr;
    std::unique_ptr<ObjectRefs::TObjectRef> FProductSpecific;
    std::unique_ptr<ObjectRefs::TObjectRef> FObjRefList;
    ObjectRefs::TObjectRef* FActiveRef = nullptr;
    TOverrideList FOverrides;
    std::int32_t FMaxConfigVersion = 0;
    TConfigObjListQuery* FDefaultNetworkQuery = nullptr;
    TObjectBase* FDefaultNetwork = nullptr;
    TObjectBase* FNetwork = nullptr;
    TFieldInteger* FNetworkType = nullptr;
    TFieldString* FNetworkLocale = nullptr;
    TFieldInteger* FSystemAddress = nullptr;
    TFieldInteger* FPreamble = nullptr;
    TFieldEnum* FBand = nullptr;
    TFieldEnum* FEncMode = nullptr;
    TFieldString* FEncKey = nullptr;
    TObjectBase* FCreatedNetwork = nullptr;
    QString FLoadedSystemAddress;
    QString FErrorText;
    QString FWarningText;
    QString FChangeList;
    QString FLoadedName;
    bool FRadioProgrammed = false;
    bool FRadioUninitialised = false;
    bool FEncModeChanges = false;
    bool FEncKeyChanges = false;
    TUnitD8M* FUnitD8M = nullptr;
    TUnitD8M* FExistingUnitD8M = nullptr;
};

// The controller of the D8M units; adds nothing.
class TProgCntrlD8M : public TProgCntrlNetOverride {
    T_DECLARE_CLASS(TProgCntrlD8M)
};

TProgCntrlNetOverride* AsProgCntrlNetOverride(TObject* object);

// One line of a change list: the label right-aligned in 20 characters, the old value left-aligned in 20,
// " => " and the new value.
QString FormatChangeLine(const QString& label, const QString& oldValue, const QString& newValue);
