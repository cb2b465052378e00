/*
 * Keeps the names users give to registers and finds them by register or by name. Lookups walk two
 * sorted lists of table positions, built on demand, so a change that shifts positions or renames
 * an entry has to mark them stale first. A value that spans two registers has its name set and
 * deleted on both. The synchronising methods compare the table with the points of the owning IO
 * list and add or drop entries to match. Without an owning list, entries have no linked point and
 * an empty default name.
 */
#include "UserIOsInfo.h"

#include "IOObject.h"
#include "IOsObject.h"
#include "VTQDeviceDescriptionObject.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "platform/SysUtils.h"

#include <limits>

T_DEFINE_OBJECT_CLASS(TFieldComputedString, TFieldString)
T_DEFINE_OBJECT_CLASS(TUserIOInfo, TObjectBase)
T_DEFINE_CLASS(TUserIOInfoCompare, TCallBackCompareObject)
T_DEFINE_OBJECT_CLASS(TUserIOsInfo, TObjectListBase)

namespace {

// Sort keys handed as an int through BuildIndex to the comparer, which treats an unknown mode as
// all equal.
enum TIndexMode { imAddress = 0, imName = 1 };

// Letters a..z compared as A..Z.
int CompareText(const QString& a, const QString& b) {
    // Sorting the name index and searching it must use this same comparison, or a search could
    // stop before reaching its match.
    return UpperCase(a).compare(UpperCase(b));
}

template <class T>
T* AddEntryField(TFieldListDynamic& fields, const QString& name, const QString& projectTag, T*& reference) {
    // AddField fills the caller's member, which is returned so that further settings can be
    // chained.
    auto field = TFieldDynamic::BuildNamed<T>(&fields, name);
    field->SetXMLDBTag(projectTag);
    field->SetModTagsLocked(true);
    fields.AddField(field, reference);
    return reference;
}

} // namespace

// ---- TFieldComputedString ----

QString TFieldComputedString::GetAsString() {
    // Updating comes first so that a handler such as RefreshDefaultName can store the text that is
    // then returned.
    UpdateValue();
    return FComputed;
}

// ---- TUserIOInfo ----

void TUserIOInfo::CreateWithParent(TObject* parent) {
    TObjectBase::CreateWithParent(parent);
    SetModTagsLocked(true);
    CreateFields();
}

void TUserIOInfo::CreateFields() {
    TFieldListDynamic& fields = *FieldList();
    // The range starts at -1, which is also the default and stands for an entry without a
    // register; GetAddress returns the same value when the field is missing.
    AddEntryField(fields, QStringLiteral("Addr"), QStringLiteral("Addr"), FAddr)
        ->SetRange(-1, std::numeric_limits<std::int32_t>::max(), -1);
    FAddr->ResetToDefault();
    AddEntryField(fields, QStringLiteral("Name"), QStringLiteral("Name"), FName);
    // The default name is derived from the register, so it is kept out of both the project and the
    // configuration.
    AddEntryField(fields, QStringLiteral("IONameDefault"), QString(), FIONameDefault);
    FIONameDefault->SetInXMLDB(false);
    FIONameDefault->SetInCfg(false);
    // The handler captures this entry, so the field must not outlive it.
    FIONameDefault->Handlers().OnGetValue = [this](TFieldDynamic*) { RefreshDefaultName(); };
}

std::unique_ptr<TUserIOInfo> TUserIOInfo::CreateForIO(TUserIOsInfo* table, TIO* point) {
    // The table becomes the parent at once, which lets SetAddress find the linked point, but the
    // entry joins the table only when the caller adds it.
    auto entry = BuildWithParent<TUserIOInfo>(table);
    entry->SetAddress(point->GetRegister());
    entry->SetName(point->GetName());
    return entry;
}

TUserIOsInfo* TUserIOInfo::Owner() const {
    return AsUserIOsInfo(Parent());
}

std::int32_t TUserIOInfo::GetAddress() const {
    return FAddr ? FAddr->GetAsInteger() : -1;
}

QString TUserIOInfo::GetName() const {
    return FName ? FName->GetAsString() : QString();
}

QString TUserIOInfo::GetDefaultName() const {
    return FIONameDefault ? FIONameDefault->GetAsString() : QString();
}

void TUserIOInfo::SetAddress(std::int32_t registerNumber) {
    // The table's indexes are not touched here. The table calls this on new entries before adding
    // them, and ItemAdded marks the indexes afterwards.
    FAddr->SetAsInteger(registerNumber);
    FAddr->SaveToProject(false, false);
    FAddr->Notify(FAddr, vnValueChanged, nullptr);
    Notify(this, vnValueChanged, nullptr);
    RefreshLinkedIO();
}

void TUserIOInfo::SetName(const QString& name) {
    // The name index is not touched here either; SetEntry invalidates it before renaming an entry
    // of the table.
    FName->SetAsString(name);
    FName->SaveToProject(false, false);
    FName->Notify(FName, vnValueChanged, nullptr);
    Notify(this, vnValueChanged, nullptr);
}

void TUserIOInfo::RefreshLinkedIO() {
    const TUserIOsInfo* table = Owner();
    const TIOs* list = table ? table->Owner() : nullptr;
    // The link is looked up once and kept, so it shows the list as it was at the last refresh. It
    // is null without a table, a list or a matching point.
    FLinkedIO = list ? list->FindIOByRegister(GetAddress()) : nullptr;
}

void TUserIOInfo::RefreshDefaultName() {
    const std::int32_t registerNumber = GetAddress();
    // The description is looked up again only when the register differs from that of the last
    // lookup, so repeated reads of the default name stay cheap.
    if (FDefaultNameRegister == registerNumber)
        return;
    const TUserIOsInfo* table = Owner();
    TIOs* list = table ? table->Owner() : nullptr;
    FIONameDefault->StoreComputed(list ? list->GetRegisterDescription(registerNumber).DefaultName
                                       : QString());
    FDefaultNameRegister = registerNumber;
}

void TUserIOInfo::LoadFromProject(bool recursive) {
    TObjectBase::LoadFromProject(recursive);
    // The base class has to load the fields first, because the link is found through the address.
    RefreshLinkedIO();
}

void TUserIOInfo::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                 const TXMLConfigFormat& format) {
    TObjectBase::ReadCfgContent(document, node, recursive, format);
    // As after a project load, the address must have been read before the link can be found.
    RefreshLinkedIO();
}

// ---- TUserIOInfoCompare ----

int TUserIOInfoCompare::Compare(void* A, void* B) {
    const auto* a = static_cast<const TUserIOInfo*>(A);
    const auto* b = static_cast<const TUserIOInfo*>(B);
    // A missing entry sorts before an existing one, and two missing ones are equal.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    switch (FMode) {
    case imAddress: {
        // Subtracting in 64 bits keeps two 32-bit registers from overflowing and turning the order
        // round.
        const std::int64_t difference = std::int64_t(a->GetAddress()) - b->GetAddress();
        return difference < 0 ? -1 : difference > 0 ? 1 : 0;
    }
    case imName:
        return CompareText(a->GetName(), b->GetName());
    default:
        return 0;
    }
}

// ---- TUserIOsInfo ----

void TUserIOsInfo::CreateWithParent(TObject* parent) {
    TObjectListBase::CreateWithParent(parent);
    SetItemClass(&TUserIOInfo::ClassRef());
    SetMaxCount(MaxEntries);
    // The two columns match Addr and Name, the entry fields that stay in the configuration.
    SetDefinitionColumns(2);
    SetRewriteItemsOnSave(true);
    SetModTagsLocked(true);
}

TIOs* TUserIOsInfo::Owner() const {
    return AsIOs(Parent());
}

TUserIOInfo* TUserIOsInfo::GetEntry(int index) const {
    // An index out of range gives null, so the -1 of a failed search can be passed in directly.
    return index >= 0 && index < Count() ? AsUserIOInfo(GetItem(index)) : nullptr;
}

QList<TIO*> TUserIOsInfo::Points() const {
    const TIOs* list = Owner();
    return list ? list->Points() : QList<TIO*>();
}

// ---- indexes ----

void TUserIOsInfo::MarkIndexesStale() {
    // Both lists hold table positions, so adding, removing or moving an entry invalidates them
    // together.
    FAddressIndexValid = false;
    FNameIndexValid = false;
}

QList<std::int32_t> TUserIOsInfo::BuildIndex(int mode) const {
    // The result lists table positions in sorted order: entries with the addresses 30, 10 and 20
    // give 1, 2, 0.
    TPointerArray entries;
    for (int i = 0; i < Count(); ++i)
        entries.append(GetEntry(i));
    TUserIOInfoCompare compare(mode);
    return SortIndexByCompareObject(entries, true, compare);
}

const QList<std::int32_t>& TUserIOsInfo::AddressIndex() {
    // The size test notices a changed count, but a reordering or a changed value leaves the count
    // alone and needs the flag.
    if (!FAddressIndexValid || FAddressIndex.size() != Count()) {
        FAddressIndex = BuildIndex(imAddress);
        FAddressIndexValid = true;
    }
    return FAddressIndex;
}

const QList<std::int32_t>& TUserIOsInfo::NameIndex() {
    if (!FNameIndexValid || FNameIndex.size() != Count()) {
        FNameIndex = BuildIndex(imName);
        FNameIndexValid = true;
    }
    return FNameIndex;
}

int TUserIOsInfo::IndexOfAddress(std::int32_t registerNumber) {
    // Addresses ascend along the index, so the walk can end at the first larger one.
    for (const std::int32_t index : AddressIndex()) {
        const TUserIOInfo* entry = GetEntry(index);
        const std::int32_t address = entry ? entry->GetAddress() : -1;
        if (address > registerNumber)
            break;
        if (address == registerNumber)
            return index;
    }
    return -1;
}

int TUserIOsInfo::IndexOfNameFrom(const QString& name, int start) {
    // The start and the result are positions in the name index, not in the table. Equal names lie
    // next to each other there, so a caller finds further matches by continuing at the result plus
    // one.
    const QList<std::int32_t>& index = NameIndex();
    for (int position = std::max(start, 0); position < index.size(); ++position) {
        const TUserIOInfo* entry = GetEntry(index.at(position));
        const int order = entry ? CompareText(entry->GetName(), name) : -1;
        if (order == 0)
            return position;
        if (order > 0)
            break;
    }
    return -1;
}

int TUserIOsInfo::IndexOfName(const QString& name) {
    const int position = IndexOfNameFrom(name, 0);
    // Translates the position in the name index into the table index that GetEntry expects.
    return position >= 0 ? NameIndex().at(position) : -1;
}

std::int32_t TUserIOsInfo::PairPartner(std::int32_t registerNumber) {
    TIOs* list = Owner();
    if (!list)
        return registerNumber;
    const TIORegisterDescription description = list->GetRegisterDescription(registerNumber);
    // Callers read the register itself as "no partner". That is the answer for values that do not
    // take exactly two registers, and without an owning list.
    if (description.RegsPerValue != 2)
        return registerNumber;
    // The first part pairs upwards and the second downwards: part 0 at 41 gives 42, and part 1 at
    // 42 gives 41.
    return description.PartIndex == 0 ? registerNumber + 1 : registerNumber - 1;
}

bool TUserIOsInfo::IsNameUnique(const QString& name, std::int32_t registerNumber) {
    // Both registers of a pair carry the same name, so the partner's entry is no conflict. With 41
    // and 42 named "Flow", the name is unique for 41 until, say, register 50 is named "flow",
    // since case is ignored.
    const std::int32_t partner = PairPartner(registerNumber);
    for (int position = IndexOfNameFrom(name, 0); position >= 0;
         position = IndexOfNameFrom(name, position + 1)) {
        const std::int32_t address = GetEntry(NameIndex().at(position))->GetAddress();
        if (address != registerNumber && address != partner)
            return false;
    }
    return true;
}

// ---- changes ----

void TUserIOsInfo::SetNameOfRegister(std::int32_t registerNumber, const QString& name, bool create) {
    const std::int32_t partner = PairPartner(registerNumber);
    if (partner == registerNumber) {
        SetEntry(registerNumber, name, create, true);
        return;
    }
    // A pair is written odd register first, and the request to mark the document goes with the
    // second call only. For 42 with partner 41 that means 41 without the mark, then 42 with it.
    const bool odd = registerNumber % 2 != 0;
    SetEntry(odd ? registerNumber : partner, name, create, false);
    SetEntry(odd ? partner : registerNumber, name, create, true);
}

void TUserIOsInfo::SetEntry(std::int32_t registerNumber, const QString& name, bool create,
                            bool markModified) {
    if (TUserIOInfo* entry = GetEntry(IndexOfAddress(registerNumber))) {
        // This comparison is case-sensitive, so changing "flow" to "Flow" does count as a rename.
        if (entry->GetName() == name)
            return;
        // A rename keeps the count, so the size test in NameIndex would not notice it. Clearing
        // the flag before SetName sends its notifications makes a lookup from within one of them
        // rebuild the index.
        FNameIndexValid = false;
        try {
            entry->SetName(name);
            if (markModified)
                MarkModified();
        } catch (...) {
            // A failure may come after the name was changed or an index was rebuilt, so both are
            // dropped before the exception goes on.
            MarkIndexesStale();
            throw;
        }
        return;
    }
    if (!create)
        return;
    // A full table is refused before an entry is built.
    CheckNotFull();
    auto entry = BuildWithParent<TUserIOInfo>(this);
    // Address and name are set before the entry joins the table, so it is complete when ItemAdded
    // runs.
    entry->SetAddress(registerNumber);
    entry->SetName(name);
    AddNewItem(std::move(entry), QStringLiteral("tr"), markModified, nullptr, true);
}

void TUserIOsInfo::DeleteNamesOfRegister(std::int32_t registerNumber) {
    // The partner is worked out before either entry goes. A register without an entry is passed
    // over, so half a pair can be deleted too.
    const std::int32_t partner = PairPartner(registerNumber);
    DeleteEntryOfRegister(registerNumber);
    if (partner != registerNumber)
        DeleteEntryOfRegister(partner);
}

void TUserIOsInfo::DeleteEntryOfRegister(std::int32_t registerNumber) {
    const int index = IndexOfAddress(registerNumber);
    if (index < 0)
        return;
    MarkIndexesStale();
    try {
        // The base version is called by name because this class's own DeleteAt hands the deletion
        // to the owning list when there is one.
        TObjectListBase::DeleteAt(nullptr, index, true);
    } catch (...) {
        MarkIndexesStale();
        throw;
    }
}

// ---- synchronisation ----

bool TUserIOsInfo::RemoveEntriesOfUnnamedIOs() {
    const TIOs* list = Owner();
    TIntegerArray unnamed;
    // Positions are only collected here, from a fresh lookup of each register. An entry whose
    // register has no point is kept.
    for (int i = 0; list && i < Count(); ++i)
        if (TIO* point = list->FindIOByRegister(GetEntry(i)->GetAddress()); point && point->HasDefaultName())
            unnamed.append(i);
    if (unnamed.isEmpty())
        return false;
    MarkIndexesStale();
    // Removing from the end keeps the remaining positions valid: with 2 and 5 collected, removing
    // 2 first would move the other entry to 4.
    for (auto index = unnamed.crbegin(); index != unnamed.crend(); ++index)
        DetachAt(*index).reset();
    return true;
}

bool TUserIOsInfo::RemoveEntriesOfUnnamedLinkedIOs() {
    bool removed = false;
    // Relies on the link stored in each entry rather than a new lookup. Going downwards, a removal
    // does not shift the entries still to be visited.
    for (int i = Count() - 1; i >= 0; --i)
        if (TIO* point = GetEntry(i)->LinkedIO(); point && point->HasDefaultName()) {
            MarkIndexesStale();
            FreeItemAt(i, false, nullptr, true);
            removed = true;
        }
    return removed;
}

bool TUserIOsInfo::AddEntriesForNamedIOs() {
    bool added = false;
    for (TIO* point : Points()) {
        if (point->HasDefaultName() || IndexOfAddress(point->GetRegister()) >= 0)
            continue;
        // Marked before the first addition; later searches in this loop rebuild the address index,
        // because the table has grown.
        if (!added)
            MarkIndexesStale();
        // The document is not marked modified here; the result tells the caller whether entries
        // were added.
        AddNewItem(TUserIOInfo::CreateForIO(this, point), QStringLiteral("tr"), false, nullptr, true);
        added = true;
    }
    return added;
}

bool TUserIOsInfo::CheckModuleNamePrefix(const QString& moduleName, std::int32_t moduleType) {
    const QString prefix = moduleName + QLatin1Char('.');
    for (const std::int32_t index : NameIndex()) {
        const QString name = GetEntry(index)->GetName();
        // Only the shorter of the two lengths is compared. For the prefix "AB.", the name "AA"
        // sorts below and is skipped, "AB" matches but has no rest to check, "AB.X" has its "X"
        // looked up, and "AC" sorts above and ends the walk.
        const qsizetype length = std::min(prefix.length(), name.length());
        const int order = CompareText(name.left(length), prefix.left(length));
        if (order > 0)
            break;
        if (order < 0 || name.length() <= prefix.length())
            continue;
        // A register number of zero or more means the rest is a name the module type itself uses,
        // so the prefix would clash with this entry.
        if (TVTQDeviceDescriptionList::ModuleRegisterOfTypeName(name.mid(prefix.length()), moduleType) >= 0)
            return false;
    }
    return true;
}

// ---- IUserIONames ----

QString TUserIOsInfo::GetRegisterUserName(std::int32_t registerNumber) {
    const TUserIOInfo* entry = GetEntry(IndexOfAddress(registerNumber));
    return entry ? entry->GetName() : QString();
}

TIORegisterUserDescriptionArray TUserIOsInfo::GetUserDescriptionsInRange(std::int32_t first,
                                                                         std::int32_t last) {
    TIORegisterUserDescriptionArray descriptions;
    // Walking the address index gives the ascending order and allows the stop after the last
    // register. A range with first above last gives an empty result.
    for (const std::int32_t index : AddressIndex()) {
        const TUserIOInfo* entry = GetEntry(index);
        if (entry->GetAddress() > last)
            break;
        if (entry->GetAddress() >= first)
            descriptions.append({entry->GetAddress(), entry->GetName()});
    }
    return descriptions;
}

// ---- overrides ----

void TUserIOsInfo::ItemAdded(TObject* item) {
    TObjectListBase::ItemAdded(item);
    MarkIndexesStale();
}

void TUserIOsInfo::ItemsReordered() {
    TObjectListBase::ItemsReordered();
    // A reordering leaves the count unchanged, so this mark is the only sign that the stored
    // positions are out of date.
    MarkIndexesStale();
}

void TUserIOsInfo::DeleteAt(TObject* view, int index, bool markModified) {
    const TUserIOInfo* entry = GetEntry(index);
    if (!entry)
        return;
    // With an owning list, the deletion is passed on as clearing the register's name there, and
    // the view and the modified flag are not used. The entry is removed directly only without such
    // a list.
    if (TIOs* list = Owner())
        list->ClearRegisterName(entry->GetAddress());
    else
        TObjectListBase::DeleteAt(view, index, markModified);
}

void TUserIOsInfo::LoadFromProject(bool recursive) {
    TObjectListBase::LoadFromProject(recursive);
    // Loading can replace the entries and leave the same count, which the size tests would not
    // notice.
    MarkIndexesStale();
}

void TUserIOsInfo::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                  const TXMLConfigFormat& format) {
    TObjectListBase::ReadCfgContent(document, node, recursive, format);
    // The rows read may hold other names and registers in the same number, so the indexes are
    // dropped here as well.
    MarkIndexesStale();
}

TUserIOInfo* AsUserIOInfo(TObject* object) {
    return AsClassOrNull<TUserIOInfo>(object);
}

TUserIOsInfo* AsUserIOsInfo(TObject* object) {
    return AsClassOrNull<TUserIOsInfo>(object);
}
