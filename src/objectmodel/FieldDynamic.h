// The field base TFieldDynamic: one value of a configuration object with its canonical text.
#pragma once

#include "BaseObject.h"
#include "FieldLookupManager.h"
#include "foundation/Globals.h"
#include "foundation/Variant.h"

#include <QRect>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPainter;
class TCalcFieldParamList;
class TFieldInfoList;
class TFieldLookupManager;
class TFieldLookupManagerLegacy;
class TFieldLookupRegistration;
class TRawDataField;
class TRecordFieldInfo;
class TRawDataTableRow;
class TXMLReferenceFieldRange;
class TXMLReferenceObjectField;
struct TDisplayProperties;

// A stored project value that a field could not take: who holds it and the text as stored.
struct TRefusedStoredValue {
    QString Field;
    QString StoredText;
};

// Collects the stored values that the fields read while it lives refuse (the innermost one collects);
// without one they go unreported.
class TRefusedStoredValues {
public:
    TRefusedStoredValues();
    ~TRefusedStoredValues();
    TRefusedStoredValues(const TRefusedStoredValues&) = delete;
    TRefusedStoredValues& operator=(const TRefusedStoredValues&) = delete;

    const QList<TRefusedStoredValue>& Values() const { return FValues; }
    static void Note(const TRefusedStoredValue& value);

private:
    TRefusedStoredValues* FOuter;
    QList<TRefusedStoredValue> FValues;
};

// A handler of a field event that most fields never set: unset it costs one pointer, the function is made
// when one is assigned.
template <class TFunction> class TFieldHandler {
public:
    TFieldHandler() = default;
    template <class F> TFieldHandler& operator=(F&& handler) {
        TFunction function(std::forward<F>(handler));
        FFunction = function ? std::make_unique<TFunction>(std::move(function)) : nullptr;
        return *this;
    }
    TFieldHandler& operator=(std::nullptr_t) {
        FFunction.reset();
        return *this;
    }
    explicit operator bool() const { return FFunction != nullptr; }
    template <class... TArgs> decltype(auto) operator()(TArgs&&... arguments) const {
        return (*FFunction)(std::forward<TArgs>(arguments)...);
    }

private:
    std::unique_ptr<TFunction> FFunction;
};

// A length range in UTF-16 code units. It checks only when Max > 0, Min >= 0 and Max >= Min.
struct TTextLengthRange {
    std::int32_t Min = 0;
    std::int32_t Max = 0;

    bool operator==(const TTextLengthRange&) const = default;
    // Raises EStringFieldLength "<name>: Minimum length is <Min>" or "... Maximum length is <Max>".
    void Check(const QString& displayName, const QString& text) const;
};

// What the fields of one definition or one declaration hold alike, shared like TObjectDescription.
struct TFieldDescription : TSharedDescriptionState {
    TXMLReferenceObjectField* FieldDefinition = nullptr;
    QString FieldName;
    QString DisplayName;
    QString RangeUnits;
    std::int32_t DisplayWidth = 0;
    QString ReferenceTag;
    QString XMLDBAttrib;
    QString XMLDBAttribD;
    // The kinds' limits, units and defaults: each kind uses its own.
    TIntRange IntLimits;
    long double FloatMinimum = 0;
    long double FloatMaximum = 0;
    long double FloatDefault = 0;
    QString Units;
    QString TextDefault;
    TTextLengthRange TextLength;
    bool MultiLine = false;
    // An integer below the minimum stands for no value: the project file reads it as the default.
    bool EmptyBelowMinimum = false;

    std::size_t Hash() const;
    bool SameAs(const TFieldDescription& other) const;
};

// Every value of a configuration object. The kinds derive from it and store the typed value; this class
// holds what they share: names, flags, descriptions in both documents, hooks, selector tests and the
// order of checking, setting and announcing a value.
class TFieldDynamic : public TObjectBasic {
    T_DECLARE_CLASS(TFieldDynamic)
public:
    using TFieldEvent = std::function<void(TFieldDynamic* field)>;
    using TFieldTextEvent = std::function<void(TFieldDynamic* field, const QString& text)>;
    using TFieldFormatTextEvent =
        std::function<void(TFieldDynamic* field, const QString& text, QString& out)>;
    using TIPAddressIDLookupEvent = std::function<std::uint32_t(const QString& referenceText)>;
    using TLookupChangedEvent = std::function<bool(TFieldDynamic* field, const TViewNotification& record)>;
    using TFormatCfgIntegerEvent = std::function<void(TFieldDynamic* field, const QString& valueText,
                                                      QString& out, const TXMLConfigFormat& format)>;

    TFieldDynamic();
    ~TFieldDynamic() override;

    // The builder of fields declared in code.
    template <class T> static std::unique_ptr<T> BuildNamed(TObject* parent, const QString& name) {
        auto field = std::make_unique<T>();
        static_cast<TFieldDynamic*>(field.get())->CreateNamed(parent, name);
        return field;
    }

    // ---- virtual operations introduced here, in slot order ----
    virtual QString GetValueUsrStr();
    virtual void SetValueUsrStr(const QString& text);
    virtual bool RequiresUniqueValue() const;
    virtual QString GetDisplayText();
    virtual void SetDisplayText(const QString& text);
    virtual void LoadDisplayText(const QString& text);
    virtual Variant GetAsVariant();
    virtual void SetAsVariant(const Variant& value);
    virtual QString GetValueStr();
    virtual void SetValueStr(const QString& text);
    // Checks a value before a view or a script applies it; never raises.
    virtual bool Validate(const Variant& value, const QString& referenceText, QString& message);
    virtual QString GetUnits() const;
    virtual void SetUnits(const QString& units);
    virtual void WriteCfgText(TXMLBase* document, const TXmlNode& node, bool asCData, const QString& text);
    virtual void WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format);
    virtual void ReadCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat& format);
    virtual void WriteXMLDBValue(TXMLBase* document, const TXmlNode& node);
    virtual void ReadXMLDBValue(TXMLBase* document, const TXmlNode& node);
    // Applies the last calculation result (SetAsVariant); nothing without calculation parameters.
    virtual void Recalculate();
    // Runs the definition's "OnCalculate" with the parameter texts and stores its result in the list;
    // Null when the field is not calculated or has no script function.
    virtual void CalculateValue(TCalcFieldParamList& list);
    virtual int CompareTo(TFieldDynamic* other);
    virtual int ValueDiffers(const Variant& value);
    virtual bool ResetToDefault();
    virtual bool ResetForCfgRead();
    virtual void InitDefault();
    virtual void PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                           const TDisplayProperties& properties, bool flag);
    virtual int GetCellTextWidth(QPainter& painter);
    virtual QString GetCellText(TObject* column);
    // The field's cell for a row of a raw data table, owned by the caller; the base raises.
    virtual std::unique_ptr<TRawDataField> CreateRawDataField(TRawDataTableRow* row);
    // Appends a cell element named GetCfgTag to the row and writes the value into it.
    virtual TXmlNode WriteCfgCell(TXMLBase* document, const TXmlNode& rowNode,
                                  const TXMLConfigFormat& format);
    // The same with the other field's ValueStr as plain text.
    virtual TXmlNode WriteCfgCellFrom(TXMLBase* document, const TXmlNode& rowNode, TFieldDynamic* other,
                                      const TXMLConfigFormat& format);
    virtual bool MatchesEnumID(const QString& text);
    virtual bool MatchesEnumValue(std::int32_t value);
    virtual bool MatchesValueText(const QString& text);
    // Calls OnCheckText when set, which raises to refuse the text.
    virtual void CheckValueText(const QString& text);
    virtual void SetValueUsrStrChecked(TObject* control, const QString& text);

    // Reaction to a change of a looked-up record: true when the field follows it (tag "L", 1100).
    virtual bool HandleLookupChange(const TViewNotification& record, bool markFlag);
    // Whether the field refers to the record given by a key field name and a text.
    virtual bool ResolveReference(const QString& name, const QString& text);
    virtual void RefreshReference(bool markModified);

    // ---- overrides of TObjectBasic ----
    TStringArray GetModTags() override;
    void RefreshLookups() override;
    bool LookupsResolved() override;
    bool ResolvePendingLookups() override;
    void HandleNotification(const TViewNotification& record, TObject* except) override;
    TObjectBase* GetParentConfigObject() const override;
    TXMLBase* GetXMLDatabase() const override;
    TXMLTagDescription GetXMLConfigParentNodeDescAtIndex(int index) const override;
    void ApplyDefinition() override;
    QString GetDebugText() const override;
    void InitFromDBData(TXMLBase* definitions, const TXmlNode& node) override;
    void InitFromCfgData(TXMLBase* definitions, const TXmlNode& node,
                         const TXMLConfigFormat& format) override;
    TObjectBasic* FindObject(const QString& path) override;
    TFieldDynamic* FindField(const QString& path) override;
    void ApplySelectors(bool markModified) override;
    // Project file: the element form ("d" tags), else the attribute form (XMLDBAttribD tags).
    void ReadFromProjectNode(TXMLBase* document, const TXmlNode& parentNode, bool recursive) override;
    void LoadFromProject(bool recursive) override;
    void WriteToProjectNode(TXMLBase* document, const TXmlNode& parentNode, bool markModified,
                            bool recursive) override;
    void SaveToProject(bool recursive, bool markModified) override;
    void SaveModTags() override;
    // Module configuration file: the item below the path, or its value element.
    TXmlNode ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                         const TXMLConfigFormat& format) override;
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;

    // The reference-capable project forms: a ReferenceTag element holding ReferenceText wins over the
    // element and the attribute form; a save removes the forms it superseded.
    virtual void LoadXMLDBValue(TXMLBase* document, const TXmlNode& parentNode);
    virtual void SaveXMLDBValue(TXMLBase* document, const TXmlNode& parentNode);
    // Deletes the ReferenceTag and XMLDBTag elements below the path.
    void DeleteProjectNodes(TXMLBase* document, const TXmlNode& parentNode);
    // For a field newer than the file: its element's value is not taken, but a text the field refuses is
    // reported and kept like any other refused text (the field holds its default).
    void CheckProjectNodeOutsideVersion(TXMLBase* document, const TXmlNode& parentNode);
    // The item (and value element) found or created, holding the other field's ValueStr as plain text.
    TXmlNode WriteCfgItemFrom(TXMLBase* document, const TXmlNode& parentNode, TFieldDynamic* other);
    // The field's element below the parent's project node, found only or found or created.
    TXmlNode GetProjectElement(bool create);
    // The attribute form's tags in the XMLDBAttribD attribute of the parent node.
    void ReadAttribModTags(const TXmlNode& parentNode);
    void WriteAttribModTags(const TXmlNode& parentNode);

    // ---- lookups ----
    TFieldLookupManager* LookupManager() const {
        return GivenLinks() ? GivenLinks()->LookupManager.get() : nullptr;
    }
    TFieldLookupManagerLegacy* LegacyLookup() const {
        return GivenLinks() ? GivenLinks()->LegacyLookup.get() : nullptr;
    }
    void EnsureLookupManager();
    // The legacy lookup over a list by a key field, once.
    void SetLookup(const QString& listPath, const QString& keyFieldName);
    // The longer form with the override paths; installs DefaultLookupChanged. Nothing when one exists.
    void SetLookupEx(const QString& listPath, const QString& keyFieldName, bool invert,
                     const QString& overridePath, const QString& selectorPath, const QString& selectionID);
    // Records of a lookup registration: a 1025 while the field has a legacy lookup and is selected goes to
    // HandleLookupChange.
    void LookupRegistrationNotify(TFieldLookupRegistration* registration, const TViewNotification& record);
    bool DefaultLookupChanged(const TViewNotification& record);
    // A record column descriptor when the field has a lookup and its object sits in a list and forms a
    // record; nil otherwise.
    std::unique_ptr<TRecordFieldInfo> CreateRecordFieldInfo(TFieldInfoList* owner, TObject* context);

    // ---- non-virtual operations ----
    // Raises EField "Error initialising <parent> <name>. <cause>".
    [[noreturn]] void RaiseInitialisingError(const std::exception& cause) const;
    QString GetDisplayName() const;
    bool IsInCfg() const { return InCfg(); }
    void SetInCfg(bool value) { SetInCfgFlag(value); }
    bool IsInXMLDB() const { return InXMLDB(); }
    void SetInXMLDB(bool value) { SetInXMLDBFlag(value); }
    bool IsNullable() const { return FNullable; }
    void SetNullable(bool value) { FNullable = value; }
    // False unless nullable; else the null state once the value is up to date.
    bool IsNull();
    void SetIsNull(bool value);
    bool HasValueElement() const { return FHasValueElement; }
    const QString& XMLDBAttrib() const { return FFieldDescription->XMLDBAttrib; }
    void SetXMLDBAttrib(const QString& name) { FFieldDescription.Edit().XMLDBAttrib = name; }
    const QString& XMLDBAttribD() const { return FFieldDescription->XMLDBAttribD; }
    void SetXMLDBAttribD(const QString& name) { FFieldDescription.Edit().XMLDBAttribD = name; }
    QString UnitsText() const { return GetUnits(); }
    void SetCalculation(TFieldEvent handler);
    // Runs the definition's "OnCalculate" with the elements of the array as arguments; Null without one.
    Variant EvaluateCalculation(const Variant& arguments);
    // The calculation parameters; nil before the first calculation.
    TCalcFieldParamList* CalcParams() const {
        return GivenLinks() ? GivenLinks()->CalcParams.get() : nullptr;
    }
    // Saves an out-of-date project copy and tells the project (1901), then 1101 to every view but the
    // control and the ancestors, then 1108 for a variant selector.
    void CommitChange(TObject* control);
    // Brings the value up to date; every typed getter calls it first.
    void UpdateValue();
    bool HasReferenceText() const { return GivenLinks() && !GivenLinks()->ReferenceText.isEmpty(); }
    // Both descriptions traded for equal ones other fields hold; the project file's reads and writes do it.
    void ShareDescriptions();
    // Both descriptions are the other field's objects (shared, not copies).
    bool SharesDescriptionsWith(const TFieldDynamic& other) const {
        return SharesDescriptionWith(other) && FFieldDescription.SharesWith(other.FFieldDescription);
    }
    int IndexInFieldList() const;
    // The first range of the definition's range list whose selector holds for this field; nil when none.
    TXMLReferenceFieldRange* SelectedRange();
    // The cell rectangle shrunk by 5 pixels on every side.
    static QRect CellTextRect(const QRect& rect);

    const QString& FieldName() const { return FFieldDescription->FieldName; }
    void SetFieldName(const QString& name) { FFieldDescription.Edit().FieldName = name; }
    const QString& DisplayName() const { return FFieldDescription->DisplayName; }
    void SetDisplayName(const QString& name) { FFieldDescription.Edit().DisplayName = name; }
    bool Calculated() const { return FCalculated; }
    bool VariantSelector() const { return FVariantSelector; }
    void SetVariantSelector(bool value) { FVariantSelector = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool DefaultIsNull() const { return FDefaultIsNull; }
    void SetDefaultIsNull(bool value) { FDefaultIsNull = value; }
    const QString& RangeUnits() const { return FFieldDescription->RangeUnits; }
    std::int32_t DisplayWidth() const { return FFieldDescription->DisplayWidth; }
    const QString& ReferenceText() const;
    void SetReferenceText(const QString& text);
    const QString& ReferenceTag() const { return FFieldDescription->ReferenceTag; }
    void SetReferenceTag(const QString& tag) { FFieldDescription.Edit().ReferenceTag = tag; }
    TXMLReferenceObjectField* FieldDefinition() const { return FFieldDescription->FieldDefinition; }

    // The handlers a field may be given. Few fields have any, so they live apart from the field.
    struct THandlers {
        TFieldHandler<TFieldEvent> OnGetValue;
        TFieldHandler<TFieldEvent> OnCalcValue;
        TFieldHandler<TFieldTextEvent> OnCheckText;
        TFieldHandler<TFieldTextEvent> OnSetText;
        TFieldHandler<TFieldFormatTextEvent> OnFormatCfgText;
        TFieldHandler<TFieldEvent> OnBeforeCfgWrite;
        TFieldHandler<TIPAddressIDLookupEvent> OnIPAddressIDLookup;
        TFieldHandler<TFormatCfgIntegerEvent> OnFormatCfgInteger;
        TFieldHandler<TLookupChangedEvent> OnLookupChanged;
    };
    // The handlers to assign, made on the first call.
    THandlers& Handlers();
    // The handlers given so far; all empty while none was.
    const THandlers& GivenHandlers() const;

protected:
    void Create() override;
    void CreateFromDefinition(TObject* parent, TXMLReferenceObject* definition, TXMLApp* viewDefinitions,
                              TXMLApp* objectDefinitions) override;
    const TFieldDescription& FieldDescription() const { return *FFieldDescription; }
    // Changes the field's own copy of the description; one that was shared is shared again after.
    template <class TChange> void ChangeFieldDescription(TChange&& change) {
        const bool wasShared = FFieldDescription.InTable();
        change(FFieldDescription.Edit());
        if (wasShared)
            FFieldDescription.Share();
    }
    // The constructor step of fields declared in code.
    virtual void CreateNamed(TObject* parent, const QString& name);

    bool NullFlag() const { return FIsNullFlag; }
    void SetNullFlag(bool value) { FIsNullFlag = value; }
    // The project file's text could not be taken (bad syntax or out of range) and the field holds its
    // default: the text is reported, and it stays in the file until the value is changed.
    void RefuseStoredText(const QString& text);
    // A module configuration file's text could not be taken and the field holds its default: the text is
    // reported.
    void RefuseConfigText(const QString& text);

private:
    bool InAttributeForm() const { return XMLDBTag().isEmpty() && !XMLDBAttrib().isEmpty(); }
    TXmlNode ParentProjectNode() const;
    // Reads the value from the node, or deletes the node of a file older than the field.
    bool ReadProjectValue(TXMLBase* document, TXmlNode node);
    void FinishProjectWrite(const TXmlNode& node, bool markModified);
    // ReadXMLDBValue; a value that does not read resets the field.
    void ReadValueOrReset(TXMLBase* document, const TXmlNode& node);
    // ReadXMLDBValue; a value that does not read is refused and the failure goes on.
    void ReadRefusingBadText(TXMLBase* document, const TXmlNode& node);
    // WriteXMLDBValue, except while the value is the default taken for a refused stored text: then the
    // node keeps that text (a node written anew gets it).
    void WriteProjectValue(TXMLBase* document, const TXmlNode& node);
    // "Radio Network 'North' System Address": the record's caption and name, then the field's.
    QString RefusalName() const;
    TXmlNode ProvideCfgValueNode(TXMLBase* document, const TXmlNode& parentNode) const;
    // Creates the parameters on the first call, runs a stale calculation and applies its result; a
    // calculation reached again while it runs does nothing.
    void RefreshCalculation();
    void ApplyFieldDefinition(const TXMLReferenceObjectField& definition);

    // One bit each, so a field of the many a project holds fills the word its base's flags end in.
    bool FDefaultIsNull : 1 = false;
    bool FCalculated : 1 = false;
    bool FVariantSelector : 1 = false;
    bool FNullable : 1 = false;
    bool FIsNullFlag : 1 = false;
    bool FHasValueElement : 1 = false;
    bool FReadOnly : 1 = false;
    bool FRefreshingCalculation : 1 = false;
    // What fields with a lookup, a calculation or a reference text have besides.
    struct TFieldLinks {
        TFieldLinks();
        ~TFieldLinks();
        QString ReferenceText;
        // A refused stored text and the value text that stands for it.
        struct TRefusedText {
            QString ValueText;
            QString StoredText;
        };
        std::unique_ptr<TRefusedText> Refused;
        std::unique_ptr<TFieldLookupManager> LookupManager;
        std::unique_ptr<TFieldLookupManagerLegacy> LegacyLookup;
        std::unique_ptr<TCalcFieldParamList> CalcParams;
    };
    // What few fields have, apart from the field and made on the first need: the handlers, which most of
    // them are given it for, and the links one step further.
    struct TRareFieldParts {
        THandlers Handlers;
        std::unique_ptr<TFieldLinks> Links;
    };
    TRareFieldParts& RareFieldParts();
    TFieldLinks& Links();
    const TFieldLinks* GivenLinks() const { return FRare ? FRare->Links.get() : nullptr; }

    TSharedDescription<TFieldDescription> FFieldDescription;
    std::unique_ptr<TRareFieldParts> FRare;
};

// The CompareTo result of two field values: 0 when equal, 1 when a is greater, else -1.
template <class T> int CompareFieldValues(const T& a, const T& b) {
    return a == b ? 0 : a > b ? 1 : -1;
}
