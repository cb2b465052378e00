/*
 * Turns the XML of field editors and grids into objects that answer index and name lookups. Every
 * Create runs the inherited one first and then reads its own texts, flags and children from FNode.
 * The list types name their item element and class in SetItemElementName and fill FItems through
 * LoadNamedItems; their accessors share one bounds-checked cast, so a bad index gives a neutral
 * result. A grid description leads to field sets, these to column definitions, and each of those
 * is itself a field view with parameters. Column hiding leaves the definitions alone and works on
 * the caller's index arrays: build, mark, then compact.
 */
#include "XMLReferenceFieldView.h"

#include "XMLReferenceScriptInterface.h"

T_DEFINE_CLASS(EXMLRefGridView, EXMLRefView)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceEnumView, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceEnumTypeView, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldViewParams, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldViewParamsList, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldView, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldsView, TXMLReferenceFieldView)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldDef, TXMLReferenceFieldView)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldSetData, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceFieldSets, TXMLReferenceGUIViewBaseWithOverride)
T_DEFINE_REFERENCE_CLASS(TXMLRefGridViewDesc, TXMLReferenceGUIViewBaseWithOverride)

namespace {

// The item of that index as T; nullptr for a bad index.
template <class T> T* ItemAt(const TXMLReferenceObjectArray& items, int index) {
    // The range test must come before the subscript. The checked cast adds a second cause for
    // nullptr: an item that exists but is of another class.
    return index >= 0 && index < items.size() ? dynamic_cast<T*>(items[index]) : nullptr;
}

// Null means that the node itself is missing; a node that exists always goes through
// NodeValueText.
Variant NodeTextOrNull(const TXmlNode& node) {
    return node ? Variant(TXMLReferenceBase::NodeValueText(node)) : Variant::Null();
}

} // namespace

void TXMLReferenceEnumView::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceGUIViewBaseWithOverride::Create(document, node, xpath);
    FHasC = ReadTextPathFound(FNode, QStringLiteral("C"), FCText);
    FHasID = ReadTextPathFound(FNode, QStringLiteral("ID"), FIDText);
    FValue = ReadIntegerPath(FNode, QStringLiteral("V"), true, 0);
}

// The presence flags decide, not the texts: with FHasC set and FCText empty the result is empty,
// even if FIDText holds "A".
QString TXMLReferenceEnumView::DisplayText() const {
    if (FHasC)
        return FCText;
    return FHasID ? FIDText : QString();
}

void TXMLReferenceEnumTypeView::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceGUIViewBaseWithOverride::Create(document, node, xpath);
    FItems = LoadNamedItems();
}

// GetEntry casts the items to the class chosen here, so the two must change together; otherwise
// every lookup gives nullptr.
void TXMLReferenceEnumTypeView::SetItemElementName() {
    FItemElementName = QStringLiteral("EnumV");
    FItemClass = &TXMLReferenceEnumView::ClassRef();
}

TXMLReferenceEnumView* TXMLReferenceEnumTypeView::GetEntry(int index) const {
    return ItemAt<TXMLReferenceEnumView>(FItems, index);
}

// The result -1 is ambiguous when an entry's own value is -1; use GetEntry to tell the cases
// apart.
std::int32_t TXMLReferenceEnumTypeView::GetValue(int index) const {
    const TXMLReferenceEnumView* entry = GetEntry(index);
    return entry ? entry->Value() : -1;
}

// Values need not be unique: with entries 5, 7, 7 a search for 7 gives index 1, and the last entry
// is never found this way.
int TXMLReferenceEnumTypeView::IndexOfValue(std::int32_t value) const {
    for (int i = 0; i < GetCount(); ++i)
        if (const TXMLReferenceEnumView* entry = GetEntry(i); entry && entry->Value() == value)
            return i;
    return -1;
}

// HasID is not consulted, so an empty id matches the first entry whose ID text is empty.
int TXMLReferenceEnumTypeView::IndexOfID(const QString& id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (const TXMLReferenceEnumView* entry = GetEntry(i); entry && entry->IDText() == id)
            return i;
    return -1;
}

QString TXMLReferenceEnumTypeView::GetCaptionByID(const QString& id) const {
    // A failed search passes -1 on to GetEntry, whose range test turns it into nullptr.
    const TXMLReferenceEnumView* entry = GetEntry(IndexOfID(id));
    return entry ? entry->DisplayText() : QString();
}

QString TXMLReferenceEnumTypeView::GetCaptions() const {
    QStringList captions;
    for (int i = 0; i < GetCount(); ++i) {
        const TXMLReferenceEnumView* entry = GetEntry(i);
        // An item that is not an enumeration view still adds an empty text, so that line n belongs
        // to entry n. For "Low", "" and "High" the result is "Low\r\n\r\nHigh".
        captions.append(entry ? entry->DisplayText() : QString());
    }
    return captions.join(QStringLiteral("\r\n"));
}

void TXMLReferenceFieldViewParams::Create(TXmlDocument* document, const TXmlNode& node,
                                          const QString& xpath) {
    TXMLReferenceGUIViewBaseWithOverride::Create(document, node, xpath);
    // The nodes are kept instead of their texts, so GetLimits can tell an absent element from an
    // empty one and converts the text at each call.
    FMinNode = FirstChildElementNamed(QStringLiteral("min"));
    FMaxNode = FirstChildElementNamed(QStringLiteral("max"));
    FDefaultNode = FirstChildElementNamed(QStringLiteral("dflt"));
    FInitNode = FirstChildElementNamed(QStringLiteral("init"));
    FInit2Node = FirstChildElementNamed(QStringLiteral("init2"));
    // One helper gives all six flags the same trailing arguments, so a missing attribute is
    // treated alike for each.
    const auto flag = [this](const char* name) {
        return ReadBoolAttribute(FNode, QString::fromLatin1(name), true, false);
    };
    FNoChange = flag("NoChange");
    FUnique = flag("Unique");
    FUniqueWarn = flag("UniqueWarn");
    FInitNew = flag("InitNew");
    FReadOnly = flag("ReadOnly");
    FNoBlanks = flag("NoBlanks");
    FEnumTypeView = CreateChildByPath<TXMLReferenceEnumTypeView>(QStringLiteral("EnumTV"));
}

// Overwrites all three arguments, whatever they held. The limits arrive as text, so convert them
// before a numeric comparison: as texts, "10" sorts before "9".
void TXMLReferenceFieldViewParams::GetLimits(Variant& minValue, Variant& maxValue,
                                             Variant& defaultValue) const {
    minValue = NodeTextOrNull(FMinNode);
    maxValue = NodeTextOrNull(FMaxNode);
    defaultValue = NodeTextOrNull(FDefaultNode);
}

void TXMLReferenceFieldViewParamsList::Create(TXmlDocument* document, const TXmlNode& node,
                                              const QString& xpath) {
    TXMLReferenceGUIViewBaseWithOverride::Create(document, node, xpath);
    FItems = LoadNamedItems();
}

void TXMLReferenceFieldViewParamsList::SetItemElementName() {
    FItemElementName = QStringLiteral("FieldParams");
    FItemClass = &TXMLReferenceFieldViewParams::ClassRef();
}

// Depends on FItems, so it gives nullptr until Create has loaded the list.
TXMLReferenceFieldViewParams* TXMLReferenceFieldViewParamsList::Current() const {
    return ItemAt<TXMLReferenceFieldViewParams>(FItems, 0);
}

void TXMLReferenceFieldView::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceGUIViewBaseWithOverride::Create(document, node, xpath);
    ReadFieldViewType();
    // FFieldWidth starts at -1 and keeps that value when the attribute is absent.
    ReadIntegerAttribute(FNode, QStringLiteral("FieldWidth"), FFieldWidth);
    ReadAttribute(FNode, QStringLiteral("Units"), FUnits);
    ReadParams();
}

// The first "FieldParams" or "FieldParamsL" child in document order wins and ends the walk; any
// later one is not loaded.
void TXMLReferenceFieldView::ReadParams() {
    for (TXmlNode child = FNode.FirstChild(); child; child = child.NextSibling()) {
        if (child.NodeType() != ntElement)
            continue;
        const QString name = child.NodeName();
        if (name == u"FieldParams") {
            // The cast is unchecked, so the class passed to CreateOfClass must stay the one named
            // in the cast.
            FParams = static_cast<TXMLReferenceFieldViewParams*>(
                AddChild(CreateOfClass(TXMLReferenceFieldViewParams::ClassRef(), child)));
            return;
        }
        if (name == u"FieldParamsL") {
            FParamsList = static_cast<TXMLReferenceFieldViewParamsList*>(
                AddChild(CreateOfClass(TXMLReferenceFieldViewParamsList::ClassRef(), child)));
            // FParams points to an item of the list, not to a copy. With an empty list it is
            // nullptr, and the return still keeps a later "FieldParams" from being used.
            FParams = FParamsList->Current();
            return;
        }
    }
}

// The base Create does not call this, so FFieldViews stays empty in a plain field view until a
// caller asks for the nested views.
void TXMLReferenceFieldView::LoadFieldViews() {
    CreateChildren(QStringLiteral("FieldView"), TXMLReferenceFieldView::ClassRef(), FFieldViews);
}

void TXMLReferenceFieldsView::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceFieldView::Create(document, node, xpath);
    // The call is virtual and runs from Create, not from a constructor, so an override in a
    // derived class takes effect.
    LoadFieldViews();
}

void TXMLReferenceFieldDef::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceFieldView::Create(document, node, xpath);
    FFieldName = ReadTextOrDefault(FNode, QStringLiteral("FN"), QString());
    FColumnCaption = ReadTextOrDefault(FNode, QStringLiteral("FC"), QString());
    // This enumeration is a direct child of the column and separate from the one in its Params();
    // nothing here merges the two.
    FEnumTypeView = CreateChildByPath<TXMLReferenceEnumTypeView>(QStringLiteral("EnumTV"));
}

void TXMLReferenceFieldSetData::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceGUIViewBaseWithOverride::Create(document, node, xpath);
    FItems = LoadNamedItems();
}

void TXMLReferenceFieldSetData::SetItemElementName() {
    FItemElementName = QStringLiteral("FDef");
    FItemClass = &TXMLReferenceFieldDef::ClassRef();
}

TXMLReferenceFieldDef* TXMLReferenceFieldSetData::GetFieldDef(int column) const {
    return ItemAt<TXMLReferenceFieldDef>(FItems, column);
}

QString TXMLReferenceFieldSetData::GetColumnFieldName(int column) const {
    const TXMLReferenceFieldDef* def = GetFieldDef(column);
    return def ? def->FieldName() : QString();
}

QString TXMLReferenceFieldSetData::GetColumnCaption(int column) const {
    const TXMLReferenceFieldDef* def = GetFieldDef(column);
    return def ? def->ColumnCaption() : QString();
}

// The first column with the name ends the search even if its caption is empty, so an empty result
// does not prove that the field has no column.
QString TXMLReferenceFieldSetData::GetFieldCaption(const QString& fieldName) const {
    for (int column = 0; column < GetColumnCount(); ++column)
        if (const TXMLReferenceFieldDef* def = GetFieldDef(column); def && def->FieldName() == fieldName)
            return def->ColumnCaption();
    return {};
}

void TXMLReferenceFieldSets::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceGUIViewBaseWithOverride::Create(document, node, xpath);
    FItems = LoadNamedItems();
}

void TXMLReferenceFieldSets::SetItemElementName() {
    FItemElementName = QStringLiteral("FieldSet");
    FItemClass = &TXMLReferenceFieldSetData::ClassRef();
}

TXMLReferenceFieldSetData* TXMLReferenceFieldSets::GetFieldSet(int set) const {
    return ItemAt<TXMLReferenceFieldSetData>(FItems, set);
}

// The 0 for a bad set lets loops over its columns end at once without a check of their own.
int TXMLReferenceFieldSets::GetColumnCount(int set) const {
    const TXMLReferenceFieldSetData* fieldSet = GetFieldSet(set);
    return fieldSet ? fieldSet->GetColumnCount() : 0;
}

TXMLReferenceFieldDef* TXMLReferenceFieldSets::GetFieldDef(int set, int column) const {
    const TXMLReferenceFieldSetData* fieldSet = GetFieldSet(set);
    return fieldSet ? fieldSet->GetFieldDef(column) : nullptr;
}

QString TXMLReferenceFieldSets::GetColumnFieldName(int set, int column) const {
    const TXMLReferenceFieldSetData* fieldSet = GetFieldSet(set);
    return fieldSet ? fieldSet->GetColumnFieldName(column) : QString();
}

QString TXMLReferenceFieldSets::GetColumnCaption(int set, int column) const {
    const TXMLReferenceFieldSetData* fieldSet = GetFieldSet(set);
    return fieldSet ? fieldSet->GetColumnCaption(column) : QString();
}

QString TXMLReferenceFieldSets::GetFieldCaption(int set, const QString& fieldName) const {
    const TXMLReferenceFieldSetData* fieldSet = GetFieldSet(set);
    return fieldSet ? fieldSet->GetFieldCaption(fieldName) : QString();
}

// Discards the previous contents. A set without columns still gets an empty array, so the outer
// index remains the set number: sets of 3 and 0 columns give [[0,1,2],[]].
void TXMLReferenceFieldSets::BuildColumnIndexes(TIntegerArrayArray& indexes) const {
    indexes.clear();
    for (int set = 0; set < GetFieldSetCount(); ++set) {
        TIntegerArray columns;
        for (int column = 0; column < GetColumnCount(set); ++column)
            columns.append(column);
        indexes.append(columns);
    }
}

// The position is a place in the array, which equals the column number only before compaction.
// Marking instead of removing keeps the other positions valid while several columns are hidden:
// hiding 1 and 3 in [0,1,2,3] gives [0,-1,2,-1].
void TXMLReferenceFieldSets::HideColumn(TIntegerArrayArray& indexes, int set, int position) {
    if (set >= 0 && set < indexes.size() && position >= 0 && position < indexes[set].size())
        indexes[set][position] = -1;
}

// Works in place: [0,-1,2,-1] becomes [0,2], after which position 1 means column 2. A set with all
// columns hidden keeps its empty array, so set numbers do not shift.
void TXMLReferenceFieldSets::CompactColumnIndexes(TIntegerArrayArray& indexes) {
    for (TIntegerArray& columns : indexes)
        columns.removeAll(-1);
}

void TXMLRefGridViewDesc::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceGUIViewBaseWithOverride::Create(document, node, xpath);
    // Only the field sets are covered; an exception from the inherited Create passes through with
    // its own type. Here the original type is lost, but its message is kept in the new text.
    try {
        FFieldSets = CreateChildByPath<TXMLReferenceFieldSets>(QStringLiteral("FieldSets"));
    } catch (const std::exception& e) {
        throw EXMLRefGridView("Error loading Grid View Description \r\n\r\n" + ExceptionMessage(e));
    }
}

// Script() may yield a script that belongs to another object, so the owner is compared as well;
// such a script, or one of another class, gives nullptr.
TXMLRefScriptGridView* TXMLRefGridViewDesc::GridScript() const {
    TXMLRefScriptObjectView* script = Script();
    return script && script->Owner() == this ? dynamic_cast<TXMLRefScriptGridView*>(script) : nullptr;
}

// GridScript casts to this same class, so change both together.
const TClassRef& TXMLRefGridViewDesc::ScriptClass() const {
    return TXMLRefScriptGridView::ClassRef();
}

// Also accepts the derived TXMLReferenceFieldsView and TXMLReferenceFieldDef; a null pointer or an
// object of an unrelated class gives nullptr.
TXMLReferenceFieldView* AsXMLReferenceFieldView(TObject* object) {
    return dynamic_cast<TXMLReferenceFieldView*>(object);
}

TXMLReferenceFieldDef* AsXMLReferenceFieldDef(TObject* object) {
    return dynamic_cast<TXMLReferenceFieldDef*>(object);
}

TXMLRefGridViewDesc* AsXMLRefGridViewDesc(TObject* object) {
    return dynamic_cast<TXMLRefGridViewDesc*>(object);
}
