// One unit of a project: the model of one I/O module, and the lookup registration that finds the fields
// of other units referring to it.
#pragma once

#include "IOAddressingRestrictions.h"
#include "IOCommon.h"
#include "IOsObject.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/FieldLookupManager.h"
#include "platform/DateTime.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class TConnectionHistory;
class TFieldBoolean;
class TFieldDynamic;
class TFieldIDReference;
class TFieldInteger;
class TFieldString;
class TIPAddressInformation;
class TMappings2;
class TNetworkDeviceList;
class TProjectNavigator;
class TUnitBase;
class TUnits;
class TVTQDeviceDescriptionList;
class TXMLProject;
class TXMLReferenceUnitObject;
class IIOSelectorDialog;
class QObject;

// The factory every unit class registers on its metaclass: a unit for its owner and type text.
using TUnitMaker = std::unique_ptr<TUnitBase>(TObject* owner, const QString& typeText);
// One of the shared register range lists' getters; callers take it from the unit, then call it.
using TRangeGetter = TIOAddressRestrictionRangeArray (*)();

// Keeps the settings INI open while it lives when it was not open and its file is readable, so that the
// units made meanwhile (a project's load) read their settings from one opening instead of one each.
class TUnitSettingsReadScope {
public:
    TUnitSettingsReadScope();
    ~TUnitSettingsReadScope();
    TUnitSettingsReadScope(const TUnitSettingsReadScope&) = delete;
    TUnitSettingsReadScope& operator=(const TUnitSettingsReadScope&) = delete;

private:
    bool FOpened = false;
};

// One unit (module) of a project: a configuration object made from its type's definition plus the
// identity fields declared here, bound to its "Unit" element of the project file. The family classes add
// the parts of a real module (interfaces, I/O list, mappings, ports and tables).
class TUnitBase : public TObjectBase, public IIOListUnit {
    T_DECLARE_CLASS(TUnitBase)
public:
    TUnitBase();
    // Releases the parts, then the object.
    ~TUnitBase() override;

    // The unit of the class for the owner and type text.
    template <class T> static std::unique_ptr<T> BuildForType(TObject* owner, const QString& typeText) {
        auto unit = std::make_unique<T>();
        static_cast<TUnitBase*>(unit.get())->CreateForType(owner, typeText);
        return unit;
    }
    // Through the factory registered on the class; raises for a class without one.
    static std::unique_ptr<TUnitBase> BuildOfClassForType(const TClassRef& unitClass, TObject* owner,
                                                          const QString& typeText);

    // ---- virtual operations introduced here, in slot order ----
    // The settings INI section shared by the types of a family; the type's own here.
    virtual QString GetCommonINISection() const;
    virtual TXMLConfigFormat GetConfigFormat() const;
    virtual bool GetGatewayMode();
    virtual void SetGatewayMode(bool value);
    // The register ranges for each purpose; the general range here, the generic Modbus space for Modbus TCP.
    virtual TRangeGetter LocalRangeGetter() const;
    virtual TRangeGetter ModbusTCPWriteRangeGetter() const;
    virtual TRangeGetter ModbusTCPReadRangeGetter() const;
    virtual TRangeGetter SensitivityRangeGetter() const;
    virtual TRangeGetter FailSafeRangeGetter() const;
    virtual TRangeGetter WordRangeGetter() const;
    // The type's name from [MODULE_TYPES].
    virtual QString GetTypeDisplayName() const;
    // The name written to the module as its device name.
    virtual QString GetDeviceName();
    // Finds (any case) or adds the attributes "Type", "name", "ID" and the child element "Note".
    virtual void AttachUnitAttributeNodes(TXMLBase* document, const TXmlNode& element);
    virtual void ReadUnitAttributes(TXMLBase* document, const TXmlNode& element);
    // The type text, the unit name and the ID into the three attributes.
    virtual void WriteUnitAttributes(TXMLBase* document, const TXmlNode& element);
    // Through the I/O list: its bit ranges of direction out, the same for failed mapping updates, and its
    // bit ranges of any direction for forced mappings; empty without an I/O list.
    virtual TIOAddressRestrictionRangeArray GetModbusTCPFailRegisterRanges();
    virtual TIOAddressRestrictionRangeArray GetMappingFailRegisterRanges();
    virtual TIOAddressRestrictionRangeArray GetForceMappingRanges();
    // The I/O list's description of the register; unchanged without an I/O list.
    virtual void GetRegisterDescription(std::int32_t registerNumber, TIORegisterDescription& description);
    // The I/O list's descriptions of the kinds with the expansion modules' registers; empty without one.
    virtual TIORegisterDescriptionArray GetRegisterDescriptions(const TIOTypeBroadArray& kinds,
                                                                bool addUserRegisters);
    virtual void ShowIODiagnostics(QObject* ownerView);
    // The modal result of the terminal window; 1 without one.
    virtual int ShowTerminal(QObject* owner);
    // Refuses a name that is blank or another unit's; stores it and tells 1101 (the field) and 1103.
    virtual void SetUnitName(TObject* control, const QString& text);
    virtual void AddMappingNavigatorNodes(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode);
    virtual QObject* CreateUnitFrame(QObject* parent, QObject* owner, TXMLReferenceObject* definition);
    // Binds the unit, its fields and definition-made children to its "Unit" element.
    virtual void AttachProjectNode(TXMLBase* document, const TXmlNode& element);
    // The root of the unit's module configuration document; false when the unit has none.
    virtual bool GetConfigRootNode(TXMLBase* document, TXmlNode& root);
    // With recursive: the mapping container, the I/O list, then the children made from the definition
    // (those the format's controller claims through it). The family classes write their part first.
    virtual void WriteUnitConfigBody(TXMLBase* document, const TXmlNode& root, bool recursive,
                                     const TXMLConfigFormat& format);
    // Resolves the mapping destinations again and tells the parent 1130.
    virtual void RefreshMappings();
    virtual void CreateChildObjects();
    virtual void ReleaseChildObjects();
    // The per-type settings of the settings INI (section TypeName).
    virtual void ReadINISettings();
    virtual bool IsRadioUnit();

    // ---- overrides ----
    QString GetCaption() const override { return FCaption; }
    // Keeps the caption and writes it into "UnitID".
    void SetCaption(const QString& caption) override;
    // Binds the definition's fields by name.
    void AfterInitialise() override;
    // Makes "SystemAddress" follow the radio network named by "RadioNetworkID".
    void AfterInitialiseLate() override;
    void HandleNotification(const TViewNotification& record, TObject* except) override;
    // What the I/O list asks of its unit.
    TVTQDeviceDescriptionList* GetExpansionModuleList() override { return FExpansionModules.get(); }
    TIOAddressRestrictionRangeArray GetModbusTCPWriteRanges() override;
    TIOAddressRestrictionRangeArray GetModbusTCPReadRanges() override;
    // Only in a project document: tags, attributes, fields, caption, with recursive the defined children.
    void LoadFromProject(bool recursive) override;
    // Only in a project document; the second flag writes the project file at once.
    void SaveToProject(bool recursive, bool saveFile) override;
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;
    TXmlNode LocateCfgNode(TXMLBase* document, const TXMLConfigFormat& format) override;
    TXMLTagDescriptionArray GetCfgParentPath() const override;

    // ---- names and text ----
    QString GetUnitName() const;
    // Sets "UnitName" without checks.
    void StoreUnitName(const QString& name);
    // The collection's unique name for the text; the text itself outside a collection.
    QString GetUniqueName(const QString& text) const;
    QString GetNote() const;
    void SetNote(const QString& text);
    bool GetDeviceNameProg() const;
    void SetDeviceNameProg(bool value);

    // ---- identity ----
    std::int32_t GetSystemAddress() const;
    void SetSystemAddress(std::int32_t value);
    // The radio network named by "RadioNetworkID"; nil when none.
    TObjectBase* GetRadioNetwork();
    std::int32_t UnitAddress() const { return FUnitAddress; }
    // Sets it, stores the unit, writes the project file and tells 1150 but to the control.
    void SetUnitAddress(TObject* control, std::int32_t address);
    std::int32_t BroadcastAddress() const { return FBroadcastAddress; }
    void SetBroadcastAddress(TObject* control, std::int32_t address);

    // ---- published to scripts ----
    // The family's "ConfigType" text; empty without it.
    QString ConfigurationType() const;
    QString ProductNameID() const;
    void SetProductNameID(const QString& text);
    QString RadioType() const;
    void SetRadioType(const QString& text);
    QString Locale() const;
    void SetLocale(const QString& text);
    QString RadioNetworkID() const;
    void SetRadioNetworkID(const QString& text);
    // -1 without the field.
    std::int32_t RadioNetworkType() const;
    // The field's calculation over the two texts; -1 without the field.
    std::int32_t RadioNetworkTypeCalculate(const QString& productName, const QString& radioType) const;

    // ---- radio mapping parameters: the getters raise without their field, the setters ignore ----
    std::int32_t GetRadioTxAckCount() const;
    std::int32_t GetRadioTxAckTimeout() const;
    std::int32_t GetRadioTxUnAckCount() const;
    void SetRadioTxAckCount(std::int32_t value);
    void SetRadioTxAckTimeout(std::int32_t value);
    void SetRadioTxUnAckCount(std::int32_t value);

    // ---- configuration versions ----
    // The largest version word, 0 when none is above 0.
    std::int32_t GetMaxConfigVersionValue() const;
    int IndexOfConfigVersionValue(std::int32_t version) const;
    bool IsConfigVersionSupported(std::int32_t version) const;
    bool CheckConfigVersion(std::int32_t version, QString& message) const;
    // Raises "Unable to open applications INI file!" when the settings cannot be opened.
    bool IsConfigVersionInSection(const QString& section, std::int32_t version) const;
    bool CheckConfigVersionForSection(const QString& section, std::int32_t version, QString& message) const;
    static QString UnsupportedVersionMessage(std::int32_t version);
    // Sets "Config Version", stores the unit, writes the project file and tells 1101 but to the control.
    void SetConfigVersionText(TObject* control, const QString& text);

    // ---- configuration transfer: each operation works on a module configuration document of its own ----
    // Loads a file into the unit, from the open dialog (the chosen name comes back) or the named file.
    // With a controller the controller reads it; without one the version must be supported. False when
    // the dialog is cancelled or the controller refuses; read failures raise EUnitXMLConfigReadError.
    bool LoadConfigurationFile(TObject* owner, QString& fileName, TProgrammingController* controller,
                               bool useDialog);
    // LoadConfigurationFile starting at the last configuration folder for an empty name; keeps the folder.
    bool OpenConfigurationFile(TObject* owner, const QString& fileName, TProgrammingController* controller,
                               bool useDialog);
    // Merges the unit into the file from the save dialog (no overwrite question) or the named file; a
    // missing file starts empty. False when the dialog is cancelled or nothing was written.
    bool WriteToConfigurationFile(TObject* owner, QString& fileName, bool useDialog,
                                  const TXMLConfigFormat& format);
    // WriteToConfigurationFile starting at the last configuration folder for an empty name; keeps the folder.
    bool SaveToConfigurationFile(TObject* owner, const QString& fileName, bool useDialog,
                                 const TXMLConfigFormat& format);
    // Reads a configuration text downloaded from a module; no type or version check.
    bool ParseDownloadedConfiguration(TObject* owner, const QByteArray& text, const TXMLConfigFormat& format);
    // Merges the unit into a text downloaded from a module (fewer than 3 bytes start a new document) and
    // replaces the text by the result; the text stays as it was when false.
    bool MergeIntoDownloadedConfiguration(TObject* owner, QByteArray& text, const TXMLConfigFormat& format);
    // The unit's folder, else the unit list's, which the unit then keeps.
    QString GetLastConfigFolder();
    // Also the unit list's folder while that is empty.
    void SetLastConfigFolder(const QString& folder);

    // ---- program state ----
    // True while neither the unit nor any part carries a modification tag.
    bool IsProgrammed();
    // True clears every tag; false tags the unit and every part "U"; then 1101 but to the control.
    void SetProgrammed(TObject* control, bool programmed);
    void MarkUnchanged();
    // "ResetBootTime" of the definitions' constant list named TypeName, else DefaultResetBootTime.
    std::int32_t GetResetBootTime() const;
    // Records when the module is expected back and tells the ancestors 1154.
    void StartResetWait();
    TDateTime ResetTime() const { return FResetTime; }
    TDateTime ReadyTime() const { return FReadyTime; }

    // ---- type ----
    const QString& TypeName() const { return FTypeName; }
    // A different text becomes the type and the settings are read again.
    void SetTypeName(const QString& typeName);

    // ---- registers through the I/O list: empty, false or -1 without one ----
    // A count above 1 counts a block.
    void AddRegisterUse(std::int32_t registerNumber, std::int32_t count);
    void RemoveRegisterUse(std::int32_t registerNumber, std::int32_t count);
    int GetRegisterImageIndex(std::int32_t registerNumber);
    // Whether the I/O list knows the register: its catalogue or its ranges give it a type.
    bool FindRegisterDescription(std::int32_t registerNumber, TIORegisterDescription& description);
    QString GetDefaultRegisterName(std::int32_t registerNumber);
    QString GetRegisterName(std::int32_t registerNumber);
    // The register's name, else "Reg " and its number.
    QString GetRegisterDisplayName(std::int32_t registerNumber);

    // ---- sorting: 0 when either object is no unit ----
    static int CompareUnitAddress(TObject* a, TObject* b);
    static int CompareUnitName(TObject* a, TObject* b);

    // ---- mappings ----
    void AddMappingRegisterUses();
    void RemoveMappingRegisterUses();
    void ResolveMappingDevices();
    // 1 without a mapping container.
    int CheckMappingDevices(TObject* view, bool check);
    // 1130 to the parent.
    void NotifyInterfacesChanged();
    // The interfaces of the unit's interface list; the list does not own them.
    std::unique_ptr<TNetworkDeviceList> GetNetworkDevices() const;

    // ---- user operations ----
    // Within a unit list: asks (naming the units that refer to this one) and, when confirmed, takes the
    // unit out of the project and frees it; their references fall back to addresses.
    void DeleteFromProject();
    // The warning before a module's configuration replaces the unit's; mrYes or mrNo.
    int ConfirmOverwriteUnitConfig() const;
    // Within a unit list: the unit address dialog over the free addresses; OK sets the chosen one.
    void EditUnitAddress(QObject* ownerView);
    // Within a unit list: the number prompt, 1 to 65535; OK with a value in range sets it.
    void EditBroadcastAddress(QObject* ownerView);
    // The unit's node inserted before the node (none: appended under the parent), its item set up from
    // the unit's tree-view definition, its parts' nodes, then the definition's child nodes; the item.
    QObject* AddNavigatorNode(QObject* owner, TProjectNavigator& tree, TTreeNode* before, TTreeNode* parent);
    // A form view of LoadFormClass or ProgramFormClass, not shown; nil without the class.
    QObject* CreateLoadForm(QObject* ownerView);
    QObject* CreateProgramForm(QObject* ownerView);
    // The register selection dialog with the I/O list's pages of the types and direction, not shown;
    // nil when none can be made.
    std::unique_ptr<QObject> CreateIOSelectorForm(QObject* owner, int count, bool inputsFirst, bool sort,
                                                  std::uint8_t direction, const TDataTypeArray& types,
                                                  bool usedRegisters, std::int32_t start);
    // The dialog shown modally; on OK the selected start register; mrCancel when none can be made.
    int SelectIORegister(QObject* owner, int count, bool inputsFirst, bool sort, std::uint8_t direction,
                         const TDataTypeArray& types, bool usedRegisters, std::int32_t start,
                         std::int32_t& selected);
    // One page per range; 0 when no dialog can be made.
    int SelectIORegisterInRanges(QObject* owner, int count, const TIOAddressRestrictionRangeArray& ranges,
                                 std::int32_t& selected, std::int32_t start);
    // The dialog over the unit's local ranges, for editing register names.
    void ShowIONamesEditor(QObject* ownerFrame);

    // ---- members ----
    TXMLReferenceUnitObject* UnitDefinition() const { return FUnitDefinition; }
    // The network interfaces ("EthDevs"), a child of the unit.
    TIPAddressInformation* Interfaces() const { return FInterfaces.get(); }
    TConnectionHistory* ConnectionHistory() const { return FConnectionHistory.get(); }
    TMappings2* Mappings() const { return FMappings.get(); }
    TIOs* IOs() const { return FIOs.get(); }
    TVTQDeviceDescriptionList* ExpansionModules() const { return FExpansionModules.get(); }
    TUnits* OwnerUnits() const;
    TXMLProject* ProjectDocument() const;
    const TXmlNode& UnitElement() const { return FUnitElement; }
    std::int32_t DefaultResetBootTime() const { return FDefaultResetBootTime; }
    const TClassRef* ProgramFormClass() const { return FProgramFormClass; }
    const TClassRef* LoadFormClass() const { return FLoadFormClass; }
    const QString& UsbVendorID() const { return FUsbVendorID; }
    const QString& UsbProductID() const { return FUsbProductID; }
    // The type section's list first, then the common section's.
    const std::array<TStringArray, 2>& UsbProductIDs() const { return FUsbProductIDs; }
    const QString& DeviceInfoProductName() const { return FDeviceInfoProductName; }
    int ConfigVersionDefaultIndex() const { return FConfigVersionDefaultIndex; }
    const TStringArray& ConfigVersionOptions() const { return FConfigVersionOptions; }
    const TIntegerArray& ConfigVersionValues() const { return FConfigVersionValues; }
    std::int32_t DefaultConfigVersion() const { return FDefaultConfigVersion; }

protected:
    // The constructor step of every unit class: fields, parts and settings for the type.
    virtual void CreateForType(TObject* owner, const QString& typeText);
    // Sets UnitDefinition, then the inherited step.
    void CreateFromDefinition(TObject* parent, TXMLReferenceObject* definition, TXMLApp* viewDefinitions,
                              TXMLApp* objectDefinitions) override;

    void SetUnitDefinition(TXMLReferenceUnitObject* definition) { FUnitDefinition = definition; }
    void SetMappings(std::unique_ptr<TMappings2> mappings);
    void SetIOs(std::unique_ptr<TIOs> ios);
    void SetExpansionModules(std::unique_ptr<TVTQDeviceDescriptionList> modules);
    void SetConfigFormat(const TXMLConfigFormat& format) { FConfigFormat = format; }
    void SetDefaultResetBootTime(std::int32_t seconds) { FDefaultResetBootTime = seconds; }
    void SetFormClasses(const TClassRef* programForm, const TClassRef* loadForm);
    void SetDefaultConfigVersions(const QString& options, const QString& values, std::int32_t version);

private:
    TFieldDynamic* BoundField(const QString& name) const;
    QString BoundText(TFieldString* field) const;
    void SetBoundText(TFieldString* field, const QString& text);
    std::int32_t RequiredRadioParameter(TFieldInteger* field, const char* what) const;
    void SetRadioParameter(TFieldInteger* field, std::int32_t value);
    void ReadConfigVersionSettings(const QString& section);
    // The "SystemAddress" of the network list entry whose "NetworkID" is the unit's "RadioNetworkID".
    void LookUpSystemAddress();
    // The unit into the document through the format's controller or its own writer; the root or none.
    TXmlNode WriteConfigDocument(TXMLBase* document, const TXMLConfigFormat& format);
    // The unit list the unit is listed in; nil outside one.
    TUnits* ListingUnits() const;
    // The dialog of the class "TForm_ViewUnitIOSelector" for the unit; nil when none is made.
    std::unique_ptr<QObject> MakeIOSelector(QObject* owner, IIOSelectorDialog*& dialog);
    // The warning naming the referring units; true on OK, after which their references are resolved to
    // addresses.
    bool ConfirmDeleteReferenced(TUnits& units);
    void RemoveFromProject(TUnits& units);

    QString FTypeName;
    QString FCaption;
    TXMLReferenceUnitObject* FUnitDefinition = nullptr;
    TDateTime FResetTime = 0;
    TDateTime FReadyTime = 0;
    std::int32_t FDefaultResetBootTime = 0;
    const TClassRef* FProgramFormClass = nullptr;
    const TClassRef* FLoadFormClass = nullptr;
    std::int32_t FUnitAddress = 0;
    std::unique_ptr<TIPAddressInformation> FInterfaces;
    QString FLastConfigFolder;
    std::unique_ptr<TConnectionHistory> FConnectionHistory;
    QString FUsbVendorID;
    QString FUsbProductID;
    std::array<TStringArray, 2> FUsbProductIDs;
    QString FDeviceInfoProductName;
    TXMLConfigFormat FConfigFormat;
    int FConfigVersionDefaultIndex = -1;
    TStringArray FConfigVersionOptions;
    TIntegerArray FConfigVersionValues;
    QString FDefaultConfigVersionOptions;
    QString FDefaultConfigVersionValues;
    std::int32_t FDefaultConfigVersion = 0;
    std::unique_ptr<TMappings2> FMappings;
    std::unique_ptr<TVTQDeviceDescriptionList> FExpansionModules;
    std::unique_ptr<TIOs> FIOs;
    std::int32_t FBroadcastAddress = 0;
    TXmlNode FUnitElement;
    TXmlNode FTypeAttribute;
    TXmlNode FNameAttribute;
    TXmlNode FIDAttribute;
    TXmlNode FNoteElement;

    TFieldString* FUnitName = nullptr;
    TFieldBoolean* FDeviceNameProg = nullptr;
    TFieldIDReference* FUnitID = nullptr;
    TFieldInteger* FSystemAddress = nullptr;
    TFieldString* FConfigVersion = nullptr;
    TFieldString* FNote = nullptr;

    TFieldString* FProductName = nullptr;
    TFieldString* FRadioType = nullptr;
    TFieldString* FLocale = nullptr;
    TFieldInteger* FRadioNetworkType = nullptr;
    TFieldIDReference* FRadioNetworkID = nullptr;
    TFieldInteger* FRadioTxAckCount = nullptr;
    TFieldInteger* FRadioTxAckTimeout = nullptr;
    TFieldInteger* FRadioTxUnAckCount = nullptr;
};

// Every concrete unit class derives from TUnit; code that needs a unit tests for it.
class TUnit : public TUnitBase {
    T_DECLARE_CLASS(TUnit)
};

TUnitBase* AsUnitBase(TObject* object);
TUnit* AsUnit(TObject* object);
// The object itself or its nearest ancestor that is a TUnit, at most 1000 steps up; nil when none.
TUnit* FindOwnerUnit(TObject* object);

// The program-wide lookup registration class: a registration that knows the unit owning its field.
class TUnitFieldLookupRegistration : public TFieldLookupRegistration {
    T_DECLARE_CLASS(TUnitFieldLookupRegistration)
public:
    using TFieldLookupRegistration::TFieldLookupRegistration;

    // The nearest unit above the field, found once.
    TUnit* GetOwningUnit() const;
    // Address, ID, unit and field; a part that cannot be told gives "ERROR; ".
    QString GetDebugText() const override;

private:
    mutable TUnit* FOwningUnit = nullptr;
    mutable bool FOwningUnitFound = false;
};

// Defines the metaclass of a unit class with its TUnitMaker (pair with T_DECLARE_CLASS).
#define T_DEFINE_UNIT_CLASS(Class, Parent)                                                                   \
    T_DEFINE_CLASS_WITH_MAKER(Class, Parent, TUnitMaker, [](TObject* owner, const QString& typeText) {       \
        return std::unique_ptr<TUnitBase>(TUnitBase::BuildForType<Class>(owner, typeText));                  \
    })
