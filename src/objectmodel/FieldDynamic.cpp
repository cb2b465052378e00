/*
 * Implements the common base of dynamic fields: a value that moves between the field, the project
 * file and the module configuration file. Definitions supply the names, tags and ranges; derived
 * classes supply the value by overriding hooks that do little or nothing here. UpdateValue brings
 * a value up to date from a lookup, a handler or a calculation before it is relied on. Project
 * reads and writes choose between element, attribute and reference forms, and keep the text of a
 * stored value that could not be read. Handlers, lookups and similar parts are allocated on first
 * use and shared by these paths.
 */
#include "FieldDynamic.h"

#include "CalculatedFields.h"
#include "FieldInfo.h"
#include "FieldListDynamic.h"
#include "FieldLookupManager.h"
#include "definitions/RawDataObject.h"
#include "definitions/XMLReferenceField.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/CanvasFunctions.h"
#include "foundation/Exceptions.h"
#include "foundation/MessageObject.h"
#include "foundation/Utilities.h"
#include "foundation/XMLBase.h"
#include "platform/SysUtils.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScopeGuard>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

T_DEFINE_OBJECT_CLASS(TFieldDynamic, TObjectBasic)

namespace {

// The project forms a reference-capable field may find below its parent path.
struct TStoredForms {
    TXmlNode Reference;
    TXmlNode Element;
    TXmlNode Attribute;
};

// An empty tag means the field has no such form, so it gives a null node instead of a search by an
// empty name.
TXmlNode FindElement(const TXmlNode& container, const QString& tag) {
    return tag.isEmpty() ? TXmlNode() : TXMLBase::FindChildByName(container, tag, false, 0);
}

// Removes a superseded node; a failure leaves it in place.
void RemoveQuietly(TXmlNode node) {
    if (!node)
        return;
    try {
        TXMLBase::RemoveNode(node);
    } catch (const std::exception&) {
    }
}

void RemoveAttributeQuietly(const TXmlNode& element, const QString& name) {
    if (name.isEmpty())
        return;
    try {
        TXMLBase::DeleteAttribute(element, name);
    } catch (const std::exception&) {
    }
}

// A number's hash from the bytes that hold its value. The x87 extended format keeps its value in the first
// 10 bytes of its storage; the rest is padding the compiler leaves as it happens to be.
std::size_t HashNumber(std::size_t seed, long double value) {
    // A 64-digit mantissa identifies the x87 format. Any other format, such as a 53-digit long
    // double, is hashed over its full size.
    constexpr std::size_t valueBytes =
        std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);
    std::array<unsigned char, valueBytes> bytes;
    std::memcpy(bytes.data(), &value, valueBytes);
    return qHashBits(bytes.data(), valueBytes, seed);
}

} // namespace

// Covers the same members as SameAs, and the two must stay in step: descriptions that SameAs calls
// equal have to hash equally, so a new member belongs in both. Hashing the numbers by their bytes
// agrees with SameAs in keeping -0 apart from 0.
std::size_t TFieldDescription::Hash() const {
    std::size_t seed =
        qHashMulti(0, FieldDefinition, FieldName, DisplayName, RangeUnits, DisplayWidth, ReferenceTag,
                   XMLDBAttrib, XMLDBAttribD, IntLimits.Min, IntLimits.Max, IntLimits.Default);
    for (const long double number : {FloatMinimum, FloatMaximum, FloatDefault})
        seed = HashNumber(seed, number);
    return qHashMulti(seed, Units, TextDefault, TextLength.Min, TextLength.Max, MultiLine, EmptyBelowMinimum);
}

bool TFieldDescription::SameAs(const TFieldDescription& other) const {
    // Qt's == treats a null and an empty string as equal; comparing isNull as well keeps the two
    // apart.
    const auto same = [](const QString& a, const QString& b) { return a.isNull() == b.isNull() && a == b; };
    // Equal and of the same sign, so that -0 stays apart from 0.
    const auto sameNumber = [](long double a, long double b) {
        return a == b && std::signbit(a) == std::signbit(b);
    };
    return FieldDefinition == other.FieldDefinition && same(FieldName, other.FieldName) &&
           same(DisplayName, other.DisplayName) && same(RangeUnits, other.RangeUnits) &&
           DisplayWidth == other.DisplayWidth && same(ReferenceTag, other.ReferenceTag) &&
           same(XMLDBAttrib, other.XMLDBAttrib) && same(XMLDBAttribD, other.XMLDBAttribD) &&
           IntLimits == other.IntLimits && sameNumber(FloatMinimum, other.FloatMinimum) &&
           sameNumber(FloatMaximum, other.FloatMaximum) && sameNumber(FloatDefault, other.FloatDefault) &&
           same(Units, other.Units) && same(TextDefault, other.TextDefault) &&
           TextLength == other.TextLength && MultiLine == other.MultiLine &&
           EmptyBelowMinimum == other.EmptyBelowMinimum;
}

TFieldDynamic::TFieldDynamic() = default;

TFieldDynamic::TFieldLinks::TFieldLinks() = default;
TFieldDynamic::TFieldLinks::~TFieldLinks() = default;

// Handlers and links sit behind a pointer that is filled on the first write, so a plain field does
// not pay for them. Code that only reads goes through GivenHandlers or GivenLinks, which allocate
// nothing.
TFieldDynamic::TRareFieldParts& TFieldDynamic::RareFieldParts() {
    if (!FRare)
        FRare = std::make_unique<TRareFieldParts>();
    return *FRare;
}

TFieldDynamic::TFieldLinks& TFieldDynamic::Links() {
    TRareFieldParts& parts = RareFieldParts();
    if (!parts.Links)
        parts.Links = std::make_unique<TFieldLinks>();
    return *parts.Links;
}

TFieldDynamic::THandlers& TFieldDynamic::Handlers() {
    return RareFieldParts().Handlers;
}

// A field without rare parts answers with one shared, empty set, so callers can test a handler
// without a null check on FRare.
const TFieldDynamic::THandlers& TFieldDynamic::GivenHandlers() const {
    static const THandlers none;
    return FRare ? FRare->Handlers : none;
}

const QString& TFieldDynamic::ReferenceText() const {
    static const QString none;
    return GivenLinks() ? GivenLinks()->ReferenceText : none;
}

void TFieldDynamic::SetReferenceText(const QString& text) {
    // Clearing a text that was never set would otherwise allocate the links just to store an empty
    // string.
    if (GivenLinks() || !text.isEmpty())
        Links().ReferenceText = text;
}

TFieldDynamic::~TFieldDynamic() {
    // Listeners are told first, while the lookup managers and calculation parameters still exist.
    // These are then freed here, ahead of the remaining members.
    NotifyDestroying(nullptr);
    if (FRare && FRare->Links) {
        FreeQuietly(FRare->Links->LookupManager);
        FreeQuietly(FRare->Links->LegacyLookup);
        FreeQuietly(FRare->Links->CalcParams);
    }
}

// ---- construction ----

void TFieldDynamic::Create() {
    TObjectBasic::Create();
    SetTracksProjectCopy(true);
}

// Builds a field without a definition, so what ApplyFieldDefinition would set is given by hand:
// the name and a "val" value element in the configuration. InitDefault runs before ResetToDefault
// so that the reset finds a default prepared by the derived class.
void TFieldDynamic::CreateNamed(TObject* parent, const QString& name) {
    CreateWithParent(parent);
    SetFieldName(name);
    SetName(name);
    FHasValueElement = true;
    SetCfgValueDescription({QStringLiteral("val"), {}, {}});
    InitDefault();
    ResetToDefault();
}

void TFieldDynamic::CreateFromDefinition(TObject* parent, TXMLReferenceObject* definition,
                                         TXMLApp* viewDefinitions, TXMLApp* objectDefinitions) {
    // Edit is called only when the definition really changes, so a description that already names
    // it is left alone.
    if (TXMLReferenceObjectField* fieldDefinition = AsXMLReferenceObjectField(definition);
        fieldDefinition != FieldDefinition())
        FFieldDescription.Edit().FieldDefinition = fieldDefinition;
    if (TXMLReferenceObjectField* fieldDefinition = FieldDefinition()) {
        FNullable = fieldDefinition->Nullable();
        FVariantSelector = fieldDefinition->VariantSelector();
        FCalculated = fieldDefinition->IsCalculated();
    }
    // Needs FieldDefinition() from above to decide whether there is a lookup, and therefore cannot
    // move ahead of it. The manager then exists before the base class goes on with creation.
    EnsureLookupManager();
    TObjectBasic::CreateFromDefinition(parent, definition, viewDefinitions, objectDefinitions);
}

void TFieldDynamic::ApplyDefinition() {
    if (!FieldDefinition())
        return;
    // Whatever goes wrong while the definition is applied is rethrown as an EField naming the
    // parent and the field, since the cause's own message need not say which field it was.
    try {
        ApplyFieldDefinition(*FieldDefinition());
    } catch (const std::exception& e) {
        RaiseInitialisingError(e);
    }
}

void TFieldDynamic::ApplyFieldDefinition(const TXMLReferenceObjectField& definition) {
    SetName(definition.ID());
    TFieldDescription& description = FFieldDescription.Edit();
    description.FieldName = definition.ID();
    SetCfgValueDescription(definition.ValueDescription());
    FHasValueElement = !definition.ValueDescription().Tag.isEmpty();
    SetCfgDescription(definition.CfgDescription());
    SetCfgParentPath(definition.CfgParentPath());
    SetDBParentPath(definition.DBParentPath());
    SetXMLDBTag(definition.XMLDBTag());
    description.XMLDBAttrib = definition.XMLDBAttrib();
    description.XMLDBAttribD = definition.XMLDBAttribD();
    SetMarkChanges(definition.CfgChngDirt());
    FReadOnly = definition.ReadOnly();
    description.DisplayName = definition.DisplayName();
    SetCfgVersions(definition.CfgVerInit(), definition.CfgVerFinal());
    if (const TXMLReferenceFieldRange* range = definition.Range()) {
        if (range->HasUnits())
            description.RangeUnits = range->Units();
        if (range->HasWidth())
            description.DisplayWidth = range->Width();
    }
    // Both flags are derived from the descriptions set above and so must come after them. A tag or
    // an attribute name alone is enough to count as stored in the project; a configuration
    // description or a value element is enough for the configuration.
    SetInXMLDBFlag(!XMLDBTag().isEmpty() || !XMLDBAttrib().isEmpty());
    SetInCfgFlag(HasCfgDescription() || FHasValueElement);
    // An override without a table or without a record ID field sets up no lookup.
    if (const TXMLReferenceObjectOverride* override = definition.ObjOverride();
        override && !override->TableRef().isEmpty() && !override->RecordIDField().isEmpty())
        SetLookupEx(override->TableRef(), override->RecordIDField(), override->OverrideInvert(),
                    override->OverrideOnFieldID(), override->SelectorIDField(), override->SelectionID());
}

void TFieldDynamic::RaiseInitialisingError(const std::exception& cause) const {
    throw EField("Error initialising " + GetParentName() + " " + Name() + ". " + ExceptionMessage(cause));
}

// ---- values ----

QString TFieldDynamic::GetValueUsrStr() {
    return GetValueStr();
}

void TFieldDynamic::SetValueUsrStr(const QString& text) {
    SetValueStr(text);
}

bool TFieldDynamic::RequiresUniqueValue() const {
    const TXMLReferenceFieldRange* range = FieldDefinition() ? FieldDefinition()->Range() : nullptr;
    return range && range->AutoUnique();
}

QString TFieldDynamic::GetDisplayText() {
    return ReferenceText();
}

void TFieldDynamic::SetDisplayText(const QString&) {}
void TFieldDynamic::LoadDisplayText(const QString&) {}

Variant TFieldDynamic::GetAsVariant() {
    return Variant(GetValueStr());
}

void TFieldDynamic::SetAsVariant(const Variant& value) {
    SetValueStr(VarToStr(value));
}

// The base class holds no value: reading gives an empty string and writing does nothing. The
// variant and user-text accessors all go through GetValueStr and SetValueStr, so a class that
// overrides this pair gets them along with it.
QString TFieldDynamic::GetValueStr() {
    return {};
}

void TFieldDynamic::SetValueStr(const QString&) {}

// Accepts any value. The message is cleared so that the caller does not show a text left from an
// earlier check.
bool TFieldDynamic::Validate(const Variant&, const QString&, QString& message) {
    message.clear();
    return true;
}

QString TFieldDynamic::GetUnits() const {
    return {};
}

void TFieldDynamic::SetUnits(const QString&) {}

void TFieldDynamic::WriteCfgText(TXMLBase* document, const TXmlNode& node, bool asCData,
                                 const QString& text) {
    if (!document || !node)
        return;
    if (asCData)
        document->WriteCDataText(node, text);
    else
        document->WriteText(node, text);
}

void TFieldDynamic::WriteCfgValue(TXMLBase*, const TXmlNode&, const TXMLConfigFormat&) {}
void TFieldDynamic::ReadCfgValue(TXMLBase*, const TXmlNode&, const TXMLConfigFormat&) {}
void TFieldDynamic::WriteXMLDBValue(TXMLBase*, const TXmlNode&) {}
void TFieldDynamic::ReadXMLDBValue(TXMLBase*, const TXmlNode&) {}

void TFieldDynamic::Recalculate() {
    if (CalcParams())
        SetAsVariant(CalcParams()->Result());
}

void TFieldDynamic::CalculateValue(TCalcFieldParamList& list) {
    // Null goes in first, so a field that is not calculated, or a calculation that throws, does
    // not leave the previous result standing.
    list.SetResult(Variant::Null());
    if (FCalculated)
        list.SetResult(EvaluateCalculation(list.BuildParamArray()));
}

// Runs the definition's script function with the elements of the argument array, passed in their
// order. A missing calculation, function name, script or engine gives Null, and so does a result
// that is not a variant; callers cannot tell these cases apart.
Variant TFieldDynamic::EvaluateCalculation(const Variant& arguments) {
    const TXMLRefCalcFieldParamList* calc = FieldDefinition() ? FieldDefinition()->Calc() : nullptr;
    if (!calc || calc->OnCalculate().isEmpty())
        return Variant::Null();
    const TXMLRefScriptConfigObject* script = FieldDefinition()->GetScript();
    TScriptInterface* engine = script ? script->ScriptInterface() : nullptr;
    if (!engine)
        return Variant::Null();
    TScriptArgs args;
    for (int i = 0; i < arguments.ArrayCount(); ++i)
        args.append(arguments.Element(i));
    TScriptValue result;
    engine->CallCalculate(GetMainForm(), calc->OnCalculate(), result, args);
    return result.IsVariant() ? result.AsVariant() : Variant::Null();
}

int TFieldDynamic::CompareTo(TFieldDynamic*) {
    return 0;
}

int TFieldDynamic::ValueDiffers(const Variant&) {
    return 0;
}

bool TFieldDynamic::ResetToDefault() {
    return false;
}

bool TFieldDynamic::ResetForCfgRead() {
    return ResetToDefault();
}

void TFieldDynamic::InitDefault() {}

void TFieldDynamic::PaintCell(QPainter&, const QRect&, TObject*, const TDisplayProperties&, bool) {}

int TFieldDynamic::GetCellTextWidth(QPainter& painter) {
    return painter.fontMetrics().horizontalAdvance(GetCellText(nullptr));
}

QString TFieldDynamic::GetCellText(TObject*) {
    return {};
}

std::unique_ptr<TRawDataField> TFieldDynamic::CreateRawDataField(TRawDataTableRow*) {
    // There is no general raw data field to build, so a class whose fields are asked for one has
    // to override this.
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

TXmlNode TFieldDynamic::WriteCfgCell(TXMLBase* document, const TXmlNode& rowNode,
                                     const TXMLConfigFormat& format) {
    if (!document || !rowNode)
        return {};
    const TXmlNode cell = document->AddChild(rowNode, GetCfgTag(), -1);
    WriteCfgValue(document, cell, format);
    return cell;
}

// The cell takes its tag from this field but its text from the other one, written as plain text
// and not through WriteCfgValue, so the format plays no part.
TXmlNode TFieldDynamic::WriteCfgCellFrom(TXMLBase* document, const TXmlNode& rowNode, TFieldDynamic* other,
                                         const TXMLConfigFormat&) {
    if (!document || !rowNode || !other)
        return {};
    const TXmlNode cell = document->AddChild(rowNode, GetCfgTag(), -1);
    WriteCfgText(document, cell, false, other->GetValueStr());
    return cell;
}

bool TFieldDynamic::MatchesEnumID(const QString&) {
    return false;
}

bool TFieldDynamic::MatchesEnumValue(std::int32_t) {
    return false;
}

bool TFieldDynamic::MatchesValueText(const QString&) {
    return false;
}

void TFieldDynamic::CheckValueText(const QString& text) {
    if (GivenHandlers().OnCheckText)
        GivenHandlers().OnCheckText(this, text);
}

void TFieldDynamic::SetValueUsrStrChecked(TObject*, const QString& text) {
    // The check runs before the value is touched; a handler that throws leaves the field as it
    // was.
    CheckValueText(text);
    SetValueUsrStr(text);
}

// ---- overrides of TObjectBasic ----

TStringArray TFieldDynamic::GetModTags() {
    // A pending lookup or calculation is settled first, because it can still change the field and
    // its tags.
    UpdateValue();
    return TObjectBasic::GetModTags();
}

TObjectBase* TFieldDynamic::GetParentConfigObject() const {
    // A field inside a field list belongs to the object that holds the list, so the list itself is
    // skipped.
    if (const auto* list = dynamic_cast<const TFieldListDynamic*>(Parent()))
        return AsObjectBase(list->Parent());
    return AsObjectBase(Parent());
}

TXMLBase* TFieldDynamic::GetXMLDatabase() const {
    // A field without a document of its own uses its parent's.
    if (TXMLBase* own = TObjectBasic::GetXMLDatabase())
        return own;
    const TObjectBasic* parent = ParentObject();
    return parent ? parent->GetXMLDatabase() : nullptr;
}

TXMLTagDescription TFieldDynamic::GetXMLConfigParentNodeDescAtIndex(int index) const {
    // Valid indexes run from 0 to CfgParentCount() - 1; with two parents, 0 and 1 pass and 2
    // throws.
    if (index < 0 || index >= CfgParentCount())
        throw Exception(ClassName() +
                        ": GetXMLConfigParentNodeDescAtIndex index out of range\r\nField Name = '" +
                        FieldName() + "'");
    return CfgParentPath().at(index);
}

QString TFieldDynamic::GetDebugText() const {
    // Shows the low 32 bits of the address as eight hex digits. toUpper comes before the names are
    // filled in, so it changes the digits and leaves the names' case alone: 0x7f0012ab starts the
    // text with "7F0012AB".
    return QStringLiteral("%1, %2, %3")
        .arg(quintptr(this) & 0xFFFFFFFFu, 8, 16, QLatin1Char('0'))
        .toUpper()
        .arg(ClassName(), FieldName());
}

void TFieldDynamic::InitFromDBData(TXMLBase*, const TXmlNode& node) {
    if (node)
        SetAsVariant(Variant(node.NodeValue()));
}

void TFieldDynamic::InitFromCfgData(TXMLBase*, const TXmlNode& node, const TXMLConfigFormat&) {
    if (node)
        SetAsVariant(Variant(node.NodeValue()));
}

TObjectBasic* TFieldDynamic::FindObject(const QString& path) {
    TObjectBasic* parent = ParentObject();
    return parent ? parent->FindObject(path) : nullptr;
}

// Paths are resolved relative to the owning record, not the field. When FollowPathStep recognises
// the first step its outcome is final, even if it found no target. Otherwise a single name is
// looked up in the parent, while a longer path gives null.
TFieldDynamic* TFieldDynamic::FindField(const QString& path) {
    QString first;
    QString rest;
    SplitObjectPath(path, first, rest);
    TObjectBasic* target = nullptr;
    QString remainder;
    if (FollowPathStep(first, rest, GetParentConfigObject(), target, remainder))
        return target ? target->FindField(remainder) : nullptr;
    if (!rest.isEmpty())
        return nullptr;
    TObjectBasic* parent = ParentObject();
    return parent ? parent->FindField(path) : nullptr;
}

void TFieldDynamic::ApplySelectors(bool markModified) {
    // A field whose selectors do not hold goes back to its defaults, so no value from an earlier
    // selection lingers.
    if (!IsSelected())
        ResetToDefaults(false, nullptr);
    if (markModified)
        MarkModified();
}

// ---- non-virtual operations ----

QString TFieldDynamic::GetDisplayName() const {
    // The field name stands in for a missing display name: a deprecated field "Speed" without one
    // reads "Speed (Deprecated)".
    const QString name = DisplayName().isEmpty() ? FieldName() : DisplayName();
    return Deprecated() ? name + QStringLiteral(" (Deprecated)") : name;
}

bool TFieldDynamic::IsNull() {
    if (!FNullable)
        return false;
    // The flag may depend on a lookup or calculation that has not run yet, so the value is updated
    // before it is read. A field that is not nullable answers above without that work.
    UpdateValue();
    return FIsNullFlag;
}

void TFieldDynamic::SetIsNull(bool value) {
    // A field that is not nullable keeps the flag off whatever is asked, and reports no change.
    if (!FNullable) {
        FIsNullFlag = false;
        return;
    }
    if (FIsNullFlag == value)
        return;
    FIsNullFlag = value;
    Changed(true);
}

void TFieldDynamic::SetCalculation(TFieldEvent handler) {
    // An empty handler is stored only if rare parts exist already, as there is nothing to clear
    // otherwise. FCalculated then follows the handler, so passing an empty one also ends a
    // calculation that the definition had switched on.
    if (handler || FRare)
        Handlers().OnCalcValue = std::move(handler);
    FCalculated = bool(GivenHandlers().OnCalcValue);
}

void TFieldDynamic::CommitChange(TObject* control) {
    // The project copy is brought up to date before anyone is notified, so views that react by
    // reading the project find the new value.
    if (!ProjectCopyUpToDate()) {
        SaveToProject(false, false);
        MarkModified();
    }
    NotifyChange(this, vnValueChanged, control, true);
    // The value of a variant selector decides which other parts apply, so views must also rebuild
    // the structure and not just repaint the value.
    if (FVariantSelector)
        NotifyChange(this, vnChildStructureChanged, nullptr, true);
}

// The sources have a fixed precedence: lookup manager, OnGetValue, OnCalcValue, then the
// definition's calculation. A field with a lookup manager does not reach the others, even when the
// lookup is busy or already resolved. The Busy test keeps a lookup that reads this field while
// resolving from starting itself again.
void TFieldDynamic::UpdateValue() {
    if (LookupManager()) {
        if (!LookupManager()->Busy() && !LookupManager()->Resolved())
            LookupManager()->Resolve(false);
    } else if (GivenHandlers().OnGetValue)
        GivenHandlers().OnGetValue(this);
    else if (FCalculated && GivenHandlers().OnCalcValue)
        GivenHandlers().OnCalcValue(this);
    else if (FCalculated)
        RefreshCalculation();
}

void TFieldDynamic::RefreshCalculation() {
    // Storing the result or saving it can lead back to UpdateValue, and from there to here; the
    // flag ends that recursion. The scope guard resets it on an exception too, as the field would
    // otherwise stay uncalculated from then on.
    if (FRefreshingCalculation)
        return;
    FRefreshingCalculation = true;
    const auto done = qScopeGuard([this] { FRefreshingCalculation = false; });
    // The parameter list is built on first use and kept. Its handler leads back to CalculateValue,
    // which puts the result into the list, and Recalculate then copies it into the field.
    if (!CalcParams()) {
        auto params = std::make_unique<TCalcFieldParamList>(
            this, FieldDefinition() ? FieldDefinition()->Calc() : nullptr);
        params->SetHandler([this](TCalcFieldParamList& list) { CalculateValue(list); });
        Links().CalcParams = std::move(params);
    }
    if (CalcParams()->Refresh(false))
        Recalculate();
    // A recalculated value that left the project copy behind is written at once, without marking
    // the field modified again.
    if (Modified() && !ProjectCopyUpToDate() && IsInXMLDB())
        SaveToProject(false, false);
}

int TFieldDynamic::IndexInFieldList() const {
    const auto* list = dynamic_cast<const TFieldListDynamic*>(Parent());
    // A field that is not in a field list gives -1.
    return list ? list->IndexOf(this) : -1;
}

TXMLReferenceFieldRange* TFieldDynamic::SelectedRange() {
    const TXMLReferenceFieldRangeList* list = FieldDefinition() ? FieldDefinition()->RangeList() : nullptr;
    if (!list)
        return nullptr;
    // The first range whose selector holds wins, so the order in the definition matters where
    // selectors overlap.
    for (TXMLReferenceObject* item : list->Ranges())
        if (auto* range = dynamic_cast<TXMLReferenceFieldRange*>(item);
            range && EvaluateSelectors(range->Selector()))
            return range;
    return nullptr;
}

QRect TFieldDynamic::CellTextRect(const QRect& rect) {
    // Leaves 5 pixels free on each side: a cell of 100 by 20 at (0, 0) gives a text area of 90 by
    // 10 at (5, 5).
    return rect.adjusted(5, 5, -5, -5);
}

// ---- project file ----

TXmlNode TFieldDynamic::ParentProjectNode() const {
    const TObjectBasic* parent = ParentObject();
    return parent ? parent->XMLNode() : TXmlNode();
}

TXmlNode TFieldDynamic::GetProjectElement(bool create) {
    TXMLBase* document = GetXMLDatabase();
    const TXmlNode parentNode = ParentProjectNode();
    return create ? ProvideProjectNode(document, parentNode) : FindProjectNode(document, parentNode);
}

void TFieldDynamic::ReadAttribModTags(const TXmlNode& parentNode) {
    // An attribute cannot carry tags of its own, so they are kept in a second attribute beside it
    // as a comma-separated list. Empty entries are dropped: "A,,B" gives A and B. If that
    // attribute is missing an empty list is loaded, which clears the tags held before.
    const TXmlNode attribute = parentNode && !XMLDBAttribD().isEmpty()
                                   ? TXMLBase::FindAttribute(parentNode, XMLDBAttribD(), true)
                                   : TXmlNode();
    TStringArray tags;
    if (attribute)
        for (const QString& tag : SplitAtChar(attribute.NodeValue(), QLatin1Char(',')))
            if (!tag.isEmpty())
                tags.append(tag);
    LoadModTagList(tags);
}

void TFieldDynamic::WriteAttribModTags(const TXmlNode& parentNode) {
    if (!parentNode || XMLDBAttribD().isEmpty())
        return;
    const TStringArray& tags = ModTags();
    // Without tags the attribute is deleted and not left behind empty.
    if (tags.isEmpty())
        TXMLBase::DeleteAttribute(parentNode, XMLDBAttribD());
    else
        TXMLBase::SetAttribute(parentNode, XMLDBAttribD(), true, JoinStrings(tags, QStringLiteral(",")));
}

// Reads a node found by ReadFromProjectNode. If the field does not exist in this database version,
// the node is removed and false tells the caller not to read tags from it. A failed read throws
// past this method, so the copy is not marked up to date here.
bool TFieldDynamic::ReadProjectValue(TXMLBase* document, TXmlNode node) {
    if (!IsDatabaseVersionSupported()) {
        TXMLBase::RemoveNode(node);
        document->SetModified();
        SetXMLNode({});
        return false;
    }
    ReadRefusingBadText(document, node);
    SetXMLNode(node);
    SetProjectCopyUpToDate(true);
    return true;
}

void TFieldDynamic::ShareDescriptions() {
    ShareDescription();
    FFieldDescription.Share();
}

void TFieldDynamic::ReadFromProjectNode(TXMLBase* document, const TXmlNode& parentNode, bool) {
    ShareDescriptions();
    if (!document || !parentNode)
        return;
    // The element form has precedence: once the field has a tag the attribute is not tried, even
    // when the element is missing. In both cases a missing node leaves the value alone.
    if (!XMLDBTag().isEmpty()) {
        const TXmlNode element = FindProjectNode(document, parentNode);
        if (element && ReadProjectValue(document, element))
            ReadModTags(element);
        return;
    }
    if (XMLDBAttrib().isEmpty())
        return;
    const TXmlNode container = FollowDBParentPath(document, parentNode);
    const TXmlNode attribute =
        container ? TXMLBase::FindAttribute(container, XMLDBAttrib(), true) : TXmlNode();
    if (attribute && ReadProjectValue(document, attribute))
        ReadAttribModTags(container);
}

void TFieldDynamic::LoadFromProject(bool recursive) {
    ShareDescriptions();
    TXMLBase* document = GetXMLDatabase();
    if (const TXmlNode parentNode = ParentProjectNode()) {
        ReadFromProjectNode(document, parentNode, recursive);
        return;
    }
    // Without a parent node the field can still work from the node it already holds; with neither,
    // nothing is loaded.
    if (!HasProjectNode())
        return;
    ReadXMLDBValue(document, XMLNode());
    // Attribute nodes have no tags of their own to read.
    if (XMLNode().NodeType() != ntAttribute)
        ReadModTags(XMLNode());
    SetProjectCopyUpToDate(true);
}

void TFieldDynamic::FinishProjectWrite(const TXmlNode& node, bool markModified) {
    SetXMLNode(node);
    SetProjectCopyUpToDate(true);
    if (markModified)
        MarkModified();
}

void TFieldDynamic::WriteToProjectNode(TXMLBase* document, const TXmlNode& parentNode, bool markModified,
                                       bool) {
    ShareDescriptions();
    if (!document || !parentNode)
        return;
    // A field whose selectors do not hold must not remain in the project, so its element goes. If
    // it is the node this field refers to, the reference is dropped first so that it does not
    // outlive the node.
    if (!IsSelected()) {
        TXmlNode element = FindProjectNode(document, parentNode);
        if (!element)
            return;
        if (element == XMLNode())
            SetXMLNode({});
        TXMLBase::RemoveNode(element);
        document->SetModified();
        return;
    }
    if (!XMLDBTag().isEmpty()) {
        const TXmlNode element = ProvideProjectNode(document, parentNode);
        WriteProjectValue(document, element);
        WriteModTags(element);
        FinishProjectWrite(element, markModified);
        return;
    }
    if (XMLDBAttrib().isEmpty())
        return;
    const TXmlNode container = ProvideDBParentPath(document, parentNode);
    const TXmlNode attribute = TXMLBase::FindOrAddAttribute(container, XMLDBAttrib(), true);
    WriteProjectValue(document, attribute);
    WriteAttribModTags(container);
    FinishProjectWrite(attribute, markModified);
}

void TFieldDynamic::SaveToProject(bool recursive, bool markModified) {
    ShareDescriptions();
    TXMLBase* document = GetXMLDatabase();
    if (const TXmlNode parentNode = ParentProjectNode()) {
        WriteToProjectNode(document, parentNode, markModified, recursive);
        return;
    }
    if (!HasProjectNode())
        return;
    WriteProjectValue(document, XMLNode());
    SaveModTags();
    FinishProjectWrite(XMLNode(), markModified);
}

void TFieldDynamic::SaveModTags() {
    if (InAttributeForm()) {
        WriteAttribModTags(FollowDBParentPath(GetXMLDatabase(), ParentProjectNode()));
        return;
    }
    // Falls back to a search when no node is held yet, without creating one.
    WriteModTags(XMLNode() ? XMLNode() : GetProjectElement(false));
}

void TFieldDynamic::ReadValueOrReset(TXMLBase* document, const TXmlNode& node) {
    // The refusal has been recorded by the time the exception arrives, so loading can go on with
    // the default value.
    try {
        ReadRefusingBadText(document, node);
    } catch (const std::exception&) {
        ResetToDefault();
    }
}

// Reads a stored value and, if it cannot be read, keeps its text so that a later save does not
// overwrite it with a default. The exception is passed on; callers that want to continue must
// catch it.
void TFieldDynamic::ReadRefusingBadText(TXMLBase* document, const TXmlNode& node) {
    // A refusal from an earlier read no longer describes this node.
    if (GivenLinks())
        FRare->Links->Refused.reset();
    try {
        ReadXMLDBValue(document, node);
    } catch (const std::exception&) {
        // The reset must come before RefuseStoredText, which remembers the field's current value
        // text to recognise later whether the field has been changed since.
        ResetToDefault();
        SetXMLNode(node);
        RefuseStoredText(TXMLBase::ReadText(node));
        throw;
    }
}

// Keeps two texts: the value now shown and the text found in the project. If "abc" was stored for
// a number whose default reads "0", the pair is "0" and "abc", and WriteProjectValue preserves
// "abc" for as long as the field reads "0".
void TFieldDynamic::RefuseStoredText(const QString& text) {
    Links().Refused =
        std::make_unique<TFieldLinks::TRefusedText>(TFieldLinks::TRefusedText{GetValueStr(), text});
    TRefusedStoredValues::Note({RefusalName(), text});
}

// Configuration text is only reported. It is not kept for writing back, unlike a refused project
// value.
void TFieldDynamic::RefuseConfigText(const QString& text) {
    TRefusedStoredValues::Note({RefusalName(), text});
}

// Builds the name shown for a refusal from the record, its name field and this field. A record
// captioned "Network" whose name field holds "Main" gives "Network 'Main' Speed" for the field
// Speed.
QString TFieldDynamic::RefusalName() const {
    QString name;
    if (auto* record = const_cast<TObjectBase*>(GetParentConfigObject())) {
        name = record->GetCaption().isEmpty() ? record->Name() : record->GetCaption();
        // The record's own name: a "Name" field, else one named after the record ("NetworkName").
        TFieldDynamic* nameField = record->FindField(QStringLiteral("Name"));
        if (!nameField)
            nameField = record->FindField(record->Name() + QStringLiteral("Name"));
        // When the name field itself was refused its value is only the default, so it is not used
        // to name the record.
        if (nameField && nameField != this && !nameField->GetValueStr().isEmpty())
            name += QStringLiteral(" '") + nameField->GetValueStr() + u'\'';
        name += u' ';
    }
    return name + GetDisplayName();
}

void TFieldDynamic::WriteProjectValue(TXMLBase* document, const TXmlNode& node) {
    const TFieldLinks::TRefusedText* refused = GivenLinks() ? GivenLinks()->Refused.get() : nullptr;
    // An unchanged value text means the refused value has not been edited. The node the field
    // already refers to still holds the stored text and needs no write; a different node receives
    // that text. After an edit the refusal is dropped and the new value is written normally.
    if (refused && node && GetValueStr() == refused->ValueText) {
        if (node != XMLNode())
            document->WriteText(node, refused->StoredText);
        return;
    }
    if (GivenLinks())
        FRare->Links->Refused.reset();
    WriteXMLDBValue(document, node);
}

// ---- refused stored values ----

namespace {

// Points to the collector created last on this thread, so reads on different threads do not mix
// their refusals.
TRefusedStoredValues*& InnermostRefusedValues() {
    static thread_local TRefusedStoredValues* innermost = nullptr;
    return innermost;
}

} // namespace

// Collectors nest: each remembers the one that was active before it and puts it back when
// destroyed. They must therefore end in the reverse order of their creation, as local objects do.
TRefusedStoredValues::TRefusedStoredValues() : FOuter(InnermostRefusedValues()) {
    InnermostRefusedValues() = this;
}

TRefusedStoredValues::~TRefusedStoredValues() {
    InnermostRefusedValues() = FOuter;
}

void TRefusedStoredValues::Note(const TRefusedStoredValue& value) {
    // Just the innermost collector receives the value; outer ones do not see it unless it is noted
    // again later. With no collector active the value is dropped.
    if (TRefusedStoredValues* values = InnermostRefusedValues())
        values->FValues.append(value);
}

void TFieldDynamic::LoadXMLDBValue(TXMLBase* document, const TXmlNode& parentNode) {
    if (!document || !parentNode || !InDatabaseVersion())
        return;
    const TXmlNode container = ProvideDBParentPath(document, parentNode);
    if (!container)
        return;
    TXmlNode node;
    // The reference element is tried first, then the value element, then the attribute. A
    // reference supplies text and not a value, so the value itself is not read then. The other two
    // forms clear the reference text, or the next save would write the old reference again.
    if ((node = FindElement(container, ReferenceTag()))) {
        SetReferenceText(TXMLBase::ReadText(node));
        ReadModTags(node);
    } else if ((node = FindElement(container, XMLDBTag()))) {
        ReadModTags(node);
        SetReferenceText({});
        ReadValueOrReset(document, node);
    } else if (InAttributeForm() && (node = TXMLBase::FindAttribute(container, XMLDBAttrib(), true))) {
        ReadAttribModTags(container);
        SetReferenceText({});
        ReadValueOrReset(document, node);
    } else {
        // With no form stored, the tags and the value go back to their initial state, and the null
        // node recorded below keeps the field from referring to a former one.
        LoadModTagList({});
        ResetToDefault();
    }
    SetXMLNode(node);
    SetProjectCopyUpToDate(true);
}

void TFieldDynamic::SaveXMLDBValue(TXMLBase* document, const TXmlNode& parentNode) {
    if (!document || !parentNode)
        return;
    // Outside the database version the field must not be stored, so its node is deleted and the
    // reference to it dropped.
    if (!InDatabaseVersion()) {
        DeleteXMLNode();
        SetXMLNode({});
        return;
    }
    const TXmlNode container = ProvideDBParentPath(document, parentNode);
    if (!container)
        return;
    TXmlNode node;
    // One form is written and the forms it supersedes are removed afterwards, since LoadXMLDBValue
    // would prefer a leftover reference to a newer value. A reference text of spaces counts as
    // none. The removals come last and fail quietly, so the new form is already in place if one
    // does not succeed.
    if (!ReferenceTag().isEmpty() && !Trim(ReferenceText()).isEmpty()) {
        node = document->FindOrAddChild(container, ReferenceTag(), false, 0);
        WriteModTags(node);
        document->WriteText(node, ReferenceText());
        RemoveQuietly(FindElement(container, XMLDBTag()));
        RemoveAttributeQuietly(container, XMLDBAttrib());
        RemoveAttributeQuietly(container, XMLDBAttribD());
    } else if (InAttributeForm()) {
        node = TXMLBase::FindOrAddAttribute(container, XMLDBAttrib(), true);
        WriteAttribModTags(container);
        WriteXMLDBValue(document, node);
        RemoveQuietly(FindElement(container, ReferenceTag()));
    } else if (!XMLDBTag().isEmpty()) {
        node = document->FindOrAddChild(container, XMLDBTag(), false, 0);
        WriteModTags(node);
        WriteXMLDBValue(document, node);
        RemoveQuietly(FindElement(container, ReferenceTag()));
        RemoveAttributeQuietly(container, XMLDBAttrib());
        RemoveAttributeQuietly(container, XMLDBAttribD());
    }
    SetXMLNode(node);
    SetProjectCopyUpToDate(true);
}

void TFieldDynamic::DeleteProjectNodes(TXMLBase* document, const TXmlNode& parentNode) {
    if (!document || !parentNode)
        return;
    const TXmlNode container = ProvideDBParentPath(document, parentNode);
    for (TXmlNode node : {FindElement(container, ReferenceTag()), FindElement(container, XMLDBTag())})
        if (node) {
            // The field gives up its reference before the node goes, so it is not left pointing at
            // a removed node.
            if (node == XMLNode())
                SetXMLNode({});
            TXMLBase::RemoveNode(node);
        }
}

// Tests whether the stored text of a field outside the version can be read, without adopting what
// it says. A readable text changes nothing; a refused one is reported and its node kept as the
// field's own, so that its text can be preserved.
void TFieldDynamic::CheckProjectNodeOutsideVersion(TXMLBase* document, const TXmlNode& parentNode) {
    if (!document || !parentNode || XMLDBTag().isEmpty())
        return;
    const TXmlNode element = FindProjectNode(document, parentNode);
    if (!element)
        return;
    const Variant before = GetAsVariant();
    QList<TRefusedStoredValue> refusals;
    {
        // This inner collector catches the refusals of the trial read. It has to end with this
        // block: the notes repeated below would otherwise go back to it and not to the caller's
        // collector.
        const TRefusedStoredValues check;
        try {
            ReadRefusingBadText(document, element);
        } catch (const std::exception&) {
        }
        refusals = check.Values();
    }
    if (refusals.isEmpty()) {
        // Not taken: the field keeps its value.
        ResetToDefault();
        // After the reset, the former value is set again only if it differs from the default,
        // which spares a needless assignment.
        if (ValueDiffers(before) != 0)
            SetAsVariant(before);
        return;
    }
    for (const TRefusedStoredValue& refusal : refusals)
        TRefusedStoredValues::Note(refusal);
    SetXMLNode(element);
    SetProjectCopyUpToDate(true);
}

// ---- module configuration file ----

TXmlNode TFieldDynamic::ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool,
                                    const TXMLConfigFormat& format) {
    // The reset comes first, so a value missing from the file leaves the default and not the value
    // of an earlier read. The null node returned tells the caller that nothing was found.
    ResetForCfgRead();
    TXmlNode node = FindCfgNode(document, FollowCfgParentPath(document, parentNode));
    if (node && FHasValueElement)
        node = TXMLBase::FindChildByTagDescription(node, CfgValueDescription(), true, true, 0);
    if (node)
        ReadCfgValue(document, node, format);
    return node;
}

TXmlNode TFieldDynamic::ProvideCfgValueNode(TXMLBase* document, const TXmlNode& parentNode) const {
    const TXmlNode item = ProvideCfgNode(document, parentNode);
    // With a value element the item is just the container and the value goes into a child; without
    // one the item holds the value itself.
    if (!item || !FHasValueElement)
        return item;
    return document->FindOrAddChildByTagDescription(item, CfgValueDescription(), true, true, 0);
}

TXmlNode TFieldDynamic::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool,
                                        const TXMLConfigFormat& format) {
    const TXmlNode node = ProvideCfgValueNode(document, parentNode);
    if (!node)
        return {};
    // Earlier text and CDATA are removed first, so the new value replaces them and is not added
    // beside them.
    TXMLBase::RemoveCDataChildren(node);
    TXMLBase::RemoveTextChildren(node);
    WriteCfgValue(document, node, format);
    return node;
}

TXmlNode TFieldDynamic::WriteCfgItemFrom(TXMLBase* document, const TXmlNode& parentNode,
                                         TFieldDynamic* other) {
    if (!other)
        return {};
    const TXmlNode node = ProvideCfgValueNode(document, parentNode);
    WriteCfgText(document, node, false, other->GetValueStr());
    return node;
}

// ---- lookups ----

void TFieldDynamic::EnsureLookupManager() {
    // A manager is created once, and only for a definition with an ID reference lookup; repeated
    // calls change nothing.
    if (!LookupManager() && FieldDefinition() && FieldDefinition()->IDRefLookup())
        Links().LookupManager = TFieldLookupManager::Create(LookupQueryContext(), true, this);
}

void TFieldDynamic::SetLookup(const QString& listPath, const QString& keyFieldName) {
    // The first lookup stays. A later SetLookup or SetLookupEx is ignored, whatever paths it
    // names.
    if (!LegacyLookup())
        Links().LegacyLookup = std::make_unique<TFieldLookupManagerLegacy>(
            this, listPath, keyFieldName, QString(), QString(), QString(), false, false);
}

void TFieldDynamic::SetLookupEx(const QString& listPath, const QString& keyFieldName, bool invert,
                                const QString& overridePath, const QString& selectorPath,
                                const QString& selectionID) {
    if (LegacyLookup())
        return;
    Links().LegacyLookup = std::make_unique<TFieldLookupManagerLegacy>(
        this, listPath, keyFieldName, overridePath, selectorPath, selectionID, invert, true);
    // This handler makes HandleLookupChange judge by key and override flag. A lookup made by
    // SetLookup installs none and is judged by caption instead.
    Handlers().OnLookupChanged = [](TFieldDynamic* field, const TViewNotification& record) {
        return field->DefaultLookupChanged(record);
    };
}

void TFieldDynamic::RefreshLookups() {
    if (LookupManager())
        UpdateValue();
    else if (LegacyLookup())
        LegacyLookup()->Refresh();
}

bool TFieldDynamic::LookupsResolved() {
    // A field without a lookup manager has nothing pending and counts as resolved.
    return !LookupManager() || LookupManager()->Resolved();
}

bool TFieldDynamic::ResolvePendingLookups() {
    if (!LookupManager() || LookupManager()->Resolved())
        return false;
    // True means that an attempt was made, not that it succeeded; LookupsResolved tells the
    // outcome.
    UpdateValue();
    return true;
}

void TFieldDynamic::HandleNotification(const TViewNotification& record, TObject* except) {
    TObjectBasic::HandleNotification(record, except);
    if (LookupManager())
        LookupManager()->HandleNotification(record, except);
}

bool TFieldDynamic::HandleLookupChange(const TViewNotification& record, bool) {
    if (!LegacyLookup())
        return false;
    // Decides whether the change concerns this field. Without a handler it does when the changed
    // object's caption equals the display text and the field has a reference text. The tag and the
    // notice to the parents follow only then.
    bool follows = false;
    if (GivenHandlers().OnLookupChanged) {
        follows = GivenHandlers().OnLookupChanged(this, record);
    } else {
        const TObjectBase* object = AsObjectBase(record.Obj);
        follows = object && object->GetCaption() == GetDisplayText() && HasReferenceText();
    }
    if (follows) {
        AddModTag(QStringLiteral("L"), false, false);
        NotifyParents(this, vnObjectChanged);
    }
    return follows;
}

// Checks in turn that the change came from a list, that the item's key field holds the key this
// lookup uses, and that the change names the watched selection. The override flag then has the
// last word.
bool TFieldDynamic::DefaultLookupChanged(const TViewNotification& record) {
    const TMessageRecordChanged* change = AsMessageRecordChanged(record.Extra);
    if (!change || !LegacyLookup() || LegacyLookup()->KeyFieldPath().isEmpty() ||
        !AsObjectListBase(record.Obj))
        return false;
    TObjectBase* item = AsObjectBase(record.Data);
    TFieldDynamic* key = item ? item->FindField(LegacyLookup()->KeyFieldPath()) : nullptr;
    if (!key || key->GetValueStr() != LegacyLookup()->KeyText())
        return false;
    const QString watched = LegacyLookup()->SelectionID();
    // The text is split so that whole entries are compared: "12,15" contains "15" but not "1".
    if (!change->Values().contains(watched) && !change->Text().split(QLatin1Char(',')).contains(watched))
        return false;
    TFieldDynamic* flag = LegacyLookup()->OverrideField();
    // Without an override field there is nothing to hold the change back, so the field follows it.
    if (!flag)
        return true;
    // Just the text "1" counts as set. Normally a set flag keeps the field from following; with
    // Invert the field follows only when the flag is set.
    const bool set = flag->GetValueStr() == QLatin1String("1");
    return LegacyLookup()->Invert() ? set : !set;
}

void TFieldDynamic::LookupRegistrationNotify(TFieldLookupRegistration*, const TViewNotification& record) {
    // Other notification kinds are ignored, as are changes for a field that has no legacy lookup
    // or whose selectors do not hold.
    if (record.Kind == vnListItemOverrideChanged && LegacyLookup() && IsSelected())
        HandleLookupChange(record, true);
}

bool TFieldDynamic::ResolveReference(const QString& name, const QString& text) {
    return LookupManager() && LookupManager()->DiffersFromReference(name, text);
}

void TFieldDynamic::RefreshReference(bool markModified) {
    if (!LookupManager())
        return;
    // Detaching comes before RefreshLookups because UpdateValue resolves only a manager that does
    // not report itself resolved.
    LookupManager()->Detach();
    if (markModified)
        MarkModified();
    RefreshLookups();
}

std::unique_ptr<TRecordFieldInfo> TFieldDynamic::CreateRecordFieldInfo(TFieldInfoList* owner,
                                                                       TObject* context) {
    TObjectBase* object = GetParentConfigObject();
    // Info exists just for a field with an ID reference lookup whose owning object sits in an
    // object list and has fields that form a record. Otherwise the result is null, which callers
    // must expect.
    if (!FieldDefinition() || !FieldDefinition()->IDRefLookup() || !object ||
        !AsObjectListBase(object->Parent()) || !object->FieldsFormRecord())
        return nullptr;
    return std::make_unique<TRecordFieldInfo>(owner, context, this);
}
