/*
 * Holds an IPv4 address as a number next to a null flag and moves it between text, XML nodes,
 * table cells and report rows. Setting and reading go through SetAsAddress when viewers must hear
 * of a change, and straight to the stored value when they must not. The mask kind differs in its
 * built-in default alone. The ID kind adds a reference text: while one is set and no lookup
 * manager exists, printed values come from the OnIPAddressIDLookup handler, and the stored address
 * is the fallback.
 */
#include "AddressFields.h"

#include "FieldLookupManager.h"

#include "definitions/RawDataObject.h"
#include "definitions/XMLReferenceField.h"
#include "foundation/CanvasFunctions.h"
#include "foundation/Exceptions.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/XMLBase.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

T_DEFINE_OBJECT_CLASS(TFieldIPAddress, TFieldDynamic)
T_DEFINE_OBJECT_CLASS(TFieldIPAddressMask, TFieldIPAddress)
T_DEFINE_OBJECT_CLASS(TFieldIPAddressID, TFieldIPAddress)

namespace {

constexpr std::uint32_t DefaultAddress = 0xC0A8017B; // 192.168.1.123
constexpr std::uint32_t DefaultMask = 0xFFFFFF00;    // 255.255.255.0
const char* const LookupNotSet = "TFieldIPAddressID: OnIPAddressIDLookup not set";

} // namespace

// ---- TFieldIPAddress ----

std::uint32_t TFieldIPAddress::GetAsAddress() {
    // UpdateValue runs before the null test, so the test and the returned value both reflect the
    // state it leaves behind.
    UpdateValue();
    if (IsNullable() && NullFlag())
        throw ExceptionFieldIsNull::Create(" '" + GetDisplayName() + "'");
    return FValue;
}

void TFieldIPAddress::SetAsAddress(std::uint32_t address) {
    if (address == FValue && !NullFlag())
        return;
    FValue = address;
    SetNullFlag(false);
    Changed(true);
}

void TFieldIPAddress::SetDefault(std::uint32_t address) {
    // Both the default and the value for ResetForCfgRead are set here; SetDefaultText leaves the
    // latter alone.
    FDefault = address;
    FCfgReadValue = address;
}

void TFieldIPAddress::SetDefaultText(const QString& text) {
    SetDefaultIsNull(text.isEmpty());
    if (!text.isEmpty())
        FDefault = ParseIPAddress(text);
}

QString TFieldIPAddress::GetValueStr() {
    UpdateValue();
    return IsNull() ? QString() : IPAddressToStr(FValue);
}

QString TFieldIPAddress::GetValueUsrStr() {
    return GetValueStr();
}

void TFieldIPAddress::SetValueStr(const QString& text) {
    if (IsNullable() && text.isEmpty())
        SetIsNull(true);
    else
        SetAsAddress(ParseIPAddress(text));
}

void TFieldIPAddress::ReadAddressText(const QString& text, bool notify) {
    // A text of blanks counts as empty here, while SetValueStr tests the text untrimmed.
    if (IsNullable() && Trim(text).isEmpty()) {
        if (notify)
            SetIsNull(true);
        else
            SetNullFlag(true);
        return;
    }
    // Parsing comes before the null flag is touched, so a text that raises leaves the field as it
    // was.
    const std::uint32_t address = ParseIPAddress(text);
    SetNullFlag(false);
    if (notify)
        SetAsAddress(address);
    else
        FValue = address;
}

void TFieldIPAddress::WriteCfgValue(TXMLBase* document, const TXmlNode& node, const TXMLConfigFormat&) {
    if (document && node)
        document->WriteText(node, GetValueStr());
}

void TFieldIPAddress::ReadCfgValue(TXMLBase*, const TXmlNode& node, const TXMLConfigFormat&) {
    const QString text = TXMLBase::ReadCDataText(node);
    try {
        // A text that is no address puts the default in place first, with a change reported if
        // that altered the field, and then hands the trimmed text to RefuseConfigText.
        ReadAddressText(text, true);
    } catch (const EIPAddress&) {
        if (ResetToDefault())
            Changed(true);
        RefuseConfigText(Trim(text));
    }
}

void TFieldIPAddress::WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) {
    if (document && node)
        document->WriteText(node, GetValueStr());
}

void TFieldIPAddress::ReadXMLDBValue(TXMLBase*, const TXmlNode& node) {
    // Loading from the project is silent: no change is reported for a value that merely comes back
    // from storage.
    ReadAddressText(TXMLBase::ReadText(node), false);
}

int TFieldIPAddress::CompareTo(TFieldDynamic* other) {
    auto* address = AsFieldIPAddress(other);
    // A field of another kind counts as equal, since there is no address to compare with.
    if (!address)
        return 0;
    if (IsNull())
        return address->IsNull() ? 0 : 1;
    if (address->IsNull())
        return -1;
    return CompareFieldValues(GetAsAddress(), address->GetAsAddress());
}

int TFieldIPAddress::ValueDiffers(const Variant& value) {
    // The signs follow CompareTo: 1 when the field is null and the text is not empty, -1 for the
    // opposite case. A text that is no address raises from the parser.
    const QString text = VarToStr(value);
    if (IsNull())
        return text.isEmpty() ? 0 : 1;
    if (text.isEmpty())
        return -1;
    return CompareFieldValues(GetAsAddress(), ParseIPAddress(text));
}

// The result says whether anything changed. No viewer is told here; a caller such as ReadCfgValue
// calls Changed on a true result.
bool TFieldIPAddress::ResetToDefault() {
    if (IsNullable() && DefaultIsNull()) {
        const bool wasNull = NullFlag();
        SetNullFlag(true);
        return !wasNull;
    }
    // A null field counts as changed even if its leftover number equals the default.
    if ((IsNullable() && NullFlag()) || FValue != FDefault) {
        FValue = FDefault;
        SetNullFlag(false);
        return true;
    }
    return false;
}

bool TFieldIPAddress::ResetForCfgRead() {
    // Goes through SetAsAddress, so viewers hear of it when the value differs; the result is true
    // either way.
    SetAsAddress(FCfgReadValue);
    return true;
}

void TFieldIPAddress::InitDefault() {
    SetDefault(BuiltInDefault());
}

void TFieldIPAddress::StoreAddress(std::uint32_t address) {
    FValue = address;
    SetNullFlag(false);
}

std::uint32_t TFieldIPAddress::BuiltInDefault() const {
    return DefaultAddress;
}

void TFieldIPAddress::PaintCell(QPainter& painter, const QRect& rect, TObject* column,
                                const TDisplayProperties& properties, bool) {
    if (!IsNull())
        DrawCanvasText(GetCellText(column), painter, CellTextRect(rect), properties);
}

QString TFieldIPAddress::GetCellText(TObject*) {
    return GetValueStr();
}

std::unique_ptr<TRawDataField> TFieldIPAddress::CreateRawDataField(TRawDataTableRow* row) {
    if (IsNull())
        return std::make_unique<TRawDataFieldIPAddress>(row, FieldName(), GetDisplayName());
    return std::make_unique<TRawDataFieldIPAddress>(row, FieldName(), GetDisplayName(), FValue);
}

void TFieldIPAddress::Initialise() {
    // The built-in default is set ahead of the inherited steps so that a default given by the
    // definition can replace it. BuiltInDefault is virtual, which is how a mask starts from
    // 255.255.255.0.
    if (FieldDefinition())
        InitDefault();
    TFieldDynamic::Initialise();
}

void TFieldIPAddress::ApplyDefinition() {
    TFieldDynamic::ApplyDefinition();
    const TXMLReferenceFieldRange* range = FieldDefinition() ? FieldDefinition()->Range() : nullptr;
    if (!range)
        return;
    const QString text = VarToStr(range->GetRangeValues().Dflt);
    // An empty default in the definition makes a nullable field start as null. The stored number
    // and FDefault are not touched, so a field that cannot be null goes on with the built-in
    // default.
    if (text.isEmpty()) {
        SetDefaultIsNull(true);
        SetNullFlag(IsNullable());
        return;
    }
    // The definition's default becomes the current value as well, while FCfgReadValue stays as
    // InitDefault set it.
    FDefault = ParseIPAddress(text);
    FValue = FDefault;
}

TFieldIPAddress* AsFieldIPAddress(TObject* object) {
    return dynamic_cast<TFieldIPAddress*>(object);
}

TFieldIPAddressMask* AsFieldIPAddressMask(TObject* object) {
    return dynamic_cast<TFieldIPAddressMask*>(object);
}

// ---- TFieldIPAddressMask ----

std::uint32_t TFieldIPAddressMask::BuiltInDefault() const {
    return DefaultMask;
}

// ---- TFieldIPAddressID ----

void TFieldIPAddressID::StoreDisplayText(const QString& text, bool tagFlag) {
    // An equal text stops here, so setting the same reference again neither reports a change nor
    // refreshes the lookup. SetDisplayText and LoadDisplayText differ in the flag handed to
    // Changed.
    if (text == ReferenceText())
        return;
    SetReferenceText(text);
    Changed(tagFlag);
    if (Modified() && LegacyLookup())
        LegacyLookup()->Refresh();
}

bool TFieldIPAddressID::ResetToDefault() {
    return LookupManager() ? true : TFieldIPAddress::ResetToDefault();
}

bool TFieldIPAddressID::ResolveReference(const QString& name, const QString& text) {
    if (LookupManager())
        return TFieldIPAddress::ResolveReference(name, text);
    // Without a manager the reference belongs to the caller when both parts agree: the reference
    // text equals the given text, and the lookup's key field path equals the given name.
    return HasReferenceText() && ReferenceText() == text && LegacyLookup() &&
           LegacyLookup()->KeyFieldPath() == name;
}

void TFieldIPAddressID::RefreshLookups() {
    if (LookupManager())
        TFieldIPAddress::RefreshLookups();
    else if (LegacyLookup())
        LegacyLookup()->Refresh();
}

std::optional<std::uint32_t> TFieldIPAddressID::ReferredAddress() const {
    // With a lookup manager the handler is not asked and the inherited value is shown.
    if (!HasReferenceText() || !GivenHandlers().OnIPAddressIDLookup || LookupManager())
        return std::nullopt;
    try {
        return GivenHandlers().OnIPAddressIDLookup(ReferenceText());
    } catch (const std::exception&) {
        // A reference that no longer resolves shows the stored address.
        return std::nullopt;
    }
}

QString TFieldIPAddressID::GetValueStr() {
    // Base methods that print through GetValueStr, such as GetCellText, thereby show the looked-up
    // address. GetAsAddress and CompareTo go on using the stored one.
    const std::optional<std::uint32_t> address = ReferredAddress();
    return address ? IPAddressToStr(*address) : TFieldIPAddress::GetValueStr();
}

std::unique_ptr<TRawDataField> TFieldIPAddressID::CreateRawDataField(TRawDataTableRow* row) {
    const std::optional<std::uint32_t> address = ReferredAddress();
    if (!address)
        return TFieldIPAddress::CreateRawDataField(row);
    return std::make_unique<TRawDataFieldIPAddress>(row, FieldName(), GetDisplayName(), *address);
}

void TFieldIPAddressID::SetDisplayText(const QString& text) {
    StoreDisplayText(text, true);
}

void TFieldIPAddressID::LoadDisplayText(const QString& text) {
    StoreDisplayText(text, false);
}

void TFieldIPAddressID::WriteCfgValue(TXMLBase* document, const TXmlNode& node,
                                      const TXMLConfigFormat& format) {
    if (!HasReferenceText()) {
        TFieldIPAddress::WriteCfgValue(document, node, format);
        return;
    }
    // The handler is called directly rather than through ReferredAddress, so a failing lookup
    // stops the write with its exception instead of putting the stored address into the
    // configuration file.
    if (!GivenHandlers().OnIPAddressIDLookup)
        throw Exception(QString::fromLatin1(LookupNotSet));
    if (document && node)
        document->WriteText(node, IPAddressToStr(GivenHandlers().OnIPAddressIDLookup(ReferenceText())));
}

void TFieldIPAddressID::ReadFromProjectNode(TXMLBase* document, const TXmlNode& parentNode, bool) {
    LoadXMLDBValue(document, parentNode);
}

void TFieldIPAddressID::WriteToProjectNode(TXMLBase* document, const TXmlNode& parentNode, bool markModified,
                                           bool) {
    SaveXMLDBValue(document, parentNode);
    if (markModified)
        MarkModified();
}

void TFieldIPAddressID::RefreshReference(bool markModified) {
    if (LookupManager()) {
        LookupManager()->Resolve(true);
        return;
    }
    if (!LegacyLookup() || !HasReferenceText())
        return;
    // The address must be fetched while the reference text is still there, since that text is the
    // key handed to the handler; it is cleared just below.
    if (GivenHandlers().OnIPAddressIDLookup)
        StoreAddress(GivenHandlers().OnIPAddressIDLookup(ReferenceText()));
    else
        TUiServices::Instance().ShowError(QString::fromLatin1(LookupNotSet));
    SetReferenceText(QString());
    // Saving precedes the notification, so viewers that react to it find the project node already
    // written. The save is told not to mark the project, because that follows separately.
    SaveToProject(true, false);
    if (markModified)
        MarkModified();
    NotifyChange(this, vnValueChanged, nullptr, true);
    RefreshLookups();
}
