/*
 * Models blocks of registers, each with a time-out and start-up and fail states, and the list that
 * holds them. A block keeps its values in tagged fields, which the list's table rows and the
 * project elements are read into and written from. New or edited values go through SetValues,
 * which asks the parent list whether the range is free before it changes anything. AddFailure runs
 * that check on a block that already has the list as parent but is not yet an entry, then stores
 * it, enters it and notifies.
 */
#include "UpdateFailureObject.h"

#include "IOCommon.h"
#include "ProjectNavigator.h"
#include "definitions/ClassListRegisterer.h"
#include "foundation/AppStrings.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/IntegerFields.h"

#include <memory>

T_DEFINE_OBJECT_CLASS(TUpdateFailure, TObjectBase)
T_DEFINE_OBJECT_CLASS(TUpdateFailures, TObjectListBase)

namespace {

// What a new block's TimeOut holds until SetTimeOut changes it, so it has to stay between
// MinTimeOut and MaxTimeOut.
constexpr std::int32_t DefaultTimeOut = 600;

} // namespace

// ---- TUpdateFailure ----

void TUpdateFailure::CreateWithParent(TObject* parent) {
    // The view classes below are looked up by their registered names, so the model needs no view
    // headers; renaming a view class means changing its string here too.
    TObjectBase::CreateWithParent(parent);
    SetFormViewClass(FindRegisteredClass(QStringLiteral("TForm_ViewUpdateFailure")));
    SetListViewItemClass(FindRegisteredClass(QStringLiteral("TListViewUpdateFailure")));
    SetListViewDataItemClass(FindRegisteredClass(QStringLiteral("TListViewUpdateFailureData")));
    CreateFields();
}

// Each AddTaggedField call also fills the member pointer passed to it. The getters and setters use
// those pointers without a null check, so this has to run before any of them is called.
void TUpdateFailure::CreateFields() {
    TFieldListDynamic& fields = *FieldList();
    fields.AddTaggedField(QStringLiteral("Address"), QStringLiteral("FirstRegister"), FAddress)
        ->SetRange(1, MaxRegisterNumber, 1);
    fields.AddTaggedField(QStringLiteral("Count"), QStringLiteral("Count"), FCount)
        ->SetRange(1, MaxRegisterNumber, 1);
    fields.AddTaggedField(QStringLiteral("TimeOut"), QStringLiteral("TimeOut"), FTimeOut)
        ->SetRange(MinTimeOut, MaxTimeOut, DefaultTimeOut);
    fields
        .AddTaggedField(QStringLiteral("InitialiseAtStartup"), QStringLiteral("InitialiseAtStart"),
                        FInitialiseAtStartup)
        ->SetDefault(false);
    fields.AddTaggedField(QStringLiteral("StateStartup"), QStringLiteral("StateStartup"), FStateStartup)
        ->SetRange(MinState, MaxState, 0);
    fields.AddTaggedField(QStringLiteral("Invalidate"), QStringLiteral("InvalidateOnFail"), FInvalidate)
        ->SetDefault(false);
    fields.AddTaggedField(QStringLiteral("StateFail"), QStringLiteral("StateFail"), FStateFail)
        ->SetRange(MinState, MaxState, 0);
    // Comes last because it can only reset fields that have been added and given their defaults; a
    // fresh block then starts with address 1, count 1 and both flags off.
    FieldList()->ResetFieldsToDefaults();
}

std::int32_t TUpdateFailure::GetAddress() const {
    return FAddress->GetAsInteger();
}

std::int32_t TUpdateFailure::GetCount() const {
    return FCount->GetAsInteger();
}

std::int32_t TUpdateFailure::GetTimeOut() const {
    return FTimeOut->GetAsInteger();
}

double TUpdateFailure::GetStateFail() const {
    return FStateFail->GetAsFloat();
}

double TUpdateFailure::GetStateStartup() const {
    return FStateStartup->GetAsFloat();
}

bool TUpdateFailure::GetInvalidate() const {
    return FInvalidate->GetAsBoolean();
}

bool TUpdateFailure::GetInitialiseAtStartup() const {
    return FInitialiseAtStartup->GetAsBoolean();
}

void TUpdateFailure::SetAddress(std::int32_t value) {
    FAddress->SetAsInteger(value);
}

void TUpdateFailure::SetCount(std::int32_t value) {
    FCount->SetAsInteger(value);
}

void TUpdateFailure::SetTimeOut(std::int32_t value) {
    FTimeOut->SetAsInteger(value);
}

void TUpdateFailure::SetStateFail(double value) {
    FStateFail->SetAsFloat(value);
}

void TUpdateFailure::SetStateStartup(double value) {
    FStateStartup->SetAsFloat(value);
}

void TUpdateFailure::SetInvalidate(bool value) {
    FInvalidate->SetAsBoolean(value);
}

void TUpdateFailure::SetInitialiseAtStartup(bool value) {
    FInitialiseAtStartup->SetAsBoolean(value);
}

// Null when the parent is no TUpdateFailures, in which case SetValues does no overlap check.
TUpdateFailures* TUpdateFailure::GetOwnerList() const {
    return AsUpdateFailures(Parent());
}

// Worked out from the current address at each call, so it follows an address change by itself.
bool TUpdateFailure::IsBitBlock() const {
    return IsModbusBitAddress(GetAddress());
}

bool TUpdateFailure::NoOverlap(std::int32_t first, std::int32_t count) const {
    return !RegisterBlocksOverlap(GetAddress(), GetCount(), first, count);
}

// Replaces all seven values or none if the range is taken: the overlap check comes before the
// first assignment, so EUFOverlap leaves the block as it was. SetAddress and SetCount alone do no
// such check.
void TUpdateFailure::SetValues(std::int32_t address, std::int32_t count, std::int32_t timeOut,
                               double failValue, double startupValue, bool invalidate, bool initialise) {
    const TUpdateFailures* list = GetOwnerList();
    // The block itself is skipped, so it may keep or shift its own range. FindOverlap counts from
    // 0 and the exception from 1: a clash with the first entry gives hit 0 and reports block 1.
    if (const int hit = list ? list->FindOverlap(this, address, count) : -1; hit >= 0)
        throw EUFOverlap::Create(hit + 1);
    SetAddress(address);
    SetCount(count);
    SetTimeOut(timeOut);
    SetStateFail(failValue);
    SetStateStartup(startupValue);
    SetInvalidate(invalidate);
    SetInitialiseAtStartup(initialise);
}

void TUpdateFailure::SetValuesAndSave(TObject* sender, std::int32_t address, std::int32_t count,
                                      std::int32_t timeOut, double failValue, double startupValue,
                                      bool invalidate, bool initialise) {
    // A refused range throws here, before anything is saved or any view is told.
    SetValues(address, count, timeOut, failValue, startupValue, invalidate, initialise);
    SaveToProject(false, true);
    Notify(this, vnValueChanged, sender);
}

// ---- TUpdateFailures ----

void TUpdateFailures::CreateWithParent(TObject* parent) {
    TObjectListBase::CreateWithParent(parent);
    SetItemClass(&TUpdateFailure::ClassRef());
    SetMaxCount(MaxBlocks);
    SetDefinitionColumns(ColumnCount);
    SetRewriteItemsOnSave(true);
    SetXMLDBTag(QStringLiteral("UpdateFailures"));
    SetCfgItem(QStringLiteral("group"), QStringLiteral("name"), QStringLiteral("FailSafe"));
    SetCfgTableDescription(QStringLiteral("table"), QStringLiteral("name"), QStringLiteral("ConfigTable"));
    SetAddFormClass(FindRegisteredClass(QStringLiteral("TForm_ViewUpdateFailure")));
    SetListViewItemClass(FindRegisteredClass(QStringLiteral("TListViewUpdateFailure")));
    SetListFrameViewClass(FindRegisteredClass(QStringLiteral("TFrame_ViewUpdateFailures")));
    SetTreeItemClass(FindRegisteredClass(QStringLiteral("TTreeViewUnitUpdateFailures")));
}

// Null for an index out of range as well as for an entry of another class, so callers test the
// result and not the index.
TUpdateFailure* TUpdateFailures::BlockAt(int index) const {
    return index >= 0 && index < Count() ? AsUpdateFailure(GetItem(index)) : nullptr;
}

// Index of the first block in list order that shares registers with the range, or -1. A null skip
// compares against every block.
int TUpdateFailures::FindOverlap(const TUpdateFailure* skip, std::int32_t first, std::int32_t count) const {
    for (int i = 0; i < Count(); ++i)
        if (const TUpdateFailure* block = BlockAt(i);
            block && block != skip && !block->NoOverlap(first, count))
            return i;
    return -1;
}

TUpdateFailure* TUpdateFailures::AddFailure(TObject* sender, std::int32_t address, std::int32_t count,
                                            std::int32_t timeOut, double failValue, double startupValue,
                                            bool invalidate, bool initialise) {
    auto block = BuildWithParent<TUpdateFailure>(this);
    try {
        // The block is not in the list yet, so the check runs against the existing entries only.
        block->SetValues(address, count, timeOut, failValue, startupValue, invalidate, initialise);
        if (HasProjectNode()) {
            // The element has to be attached before the save, which writes into it. Without a
            // project node the block is added in memory only.
            block->AttachXML(GetXMLDatabase(),
                             GetXMLDatabase()->AddChild(XMLNode(), QStringLiteral("tr"), -1));
            block->SaveToProject(false, true);
        }
    } catch (...) {
        // Takes out the "tr" element that may already have been added, so a failed save leaves no
        // row without a block; the block itself is freed as the exception leaves.
        block->DeleteXMLNode();
        throw;
    }
    // Ownership passes to the list here, so the returned pointer is only borrowed.
    TUpdateFailure* added = AsUpdateFailure(AddItem(std::move(block)));
    NotifyItem(added, sender, Count() - 1, vnListItemAdded);
    return added;
}

// Uses the same tree item class name as CreateWithParent; change both together.
TTreeNode* TUpdateFailures::AddNavigatorNode(QObject*, TProjectNavigator& tree, TTreeNode* parentNode) {
    return tree.AddChildItem(parentNode, QStringLiteral("Fail Safe Blocks"), this,
                             QStringLiteral("TTreeViewUnitUpdateFailures"));
}

void TUpdateFailures::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool,
                                     const TXMLConfigFormat& format) {
    // A configuration without the table leaves the present blocks untouched. With the table they
    // are cleared first, so the rows read replace them instead of adding to them.
    if (!FindCfgTableNode(document, node))
        return;
    ClearItems(false, true, nullptr);
    TObjectListBase::ReadCfgContent(document, node, true, format);
}

void TUpdateFailures::ReadCfgRow(TXMLBase* document, const TXmlNode& row, bool recursive,
                                 const TXMLConfigFormat& format) {
    // Only a row with exactly ColumnCount "val" elements becomes a block; shorter or longer rows
    // are passed over without an error.
    if (TXMLBase::GetChildElementsByName(row, QStringLiteral("val"), true, 0).size() != ColumnCount)
        return;
    TObjectListBase::ReadCfgRow(document, row, recursive, format);
}

int TUpdateFailures::GetColumnCount(const TXMLConfigFormat&) {
    return DefinitionColumns();
}

TUpdateFailure* AsUpdateFailure(TObject* object) {
    return AsClassOrNull<TUpdateFailure>(object);
}

TUpdateFailures* AsUpdateFailures(TObject* object) {
    return AsClassOrNull<TUpdateFailures>(object);
}
