/*
 * Keeps a list of register runs, each with its sensitivity, and refuses a run that overlaps
 * another when it is set through SetBlock. That method asks the parent list through FindOverlap,
 * which in turn asks the other blocks through NoOverlap; the single setters skip this test. The
 * list is filled by code, from the default table or from the configuration file, and reading a
 * table clears it first. Views are named only by registered class names, so nothing here needs the
 * view classes themselves.
 */
#include "SensitivityBlockObject.h"

#include "IOCommon.h"
#include "ProjectNavigator.h"
#include "definitions/ClassListRegisterer.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/IntegerFields.h"

#include <memory>

T_DEFINE_OBJECT_CLASS(TSensitivityBlock, TObjectBase)
T_DEFINE_OBJECT_CLASS(TSensitivityBlocks, TObjectListBase)

namespace {

struct TDefaultBlock {
    std::int32_t First;
    std::int32_t Count;
    double Sensitivity;
};
// The runs cover 30001 to 30012 and 38001 to 38024, so the overlap test in AddBlock accepts both.
constexpr TDefaultBlock DefaultBlocks[] = {{30001, 12, 1000}, {38001, 24, 0.5}};

} // namespace

// ---- TSensitivityBlock ----

void TSensitivityBlock::CreateWithParent(TObject* parent) {
    TObjectBase::CreateWithParent(parent);
    SetFormViewClass(FindRegisteredClass(QStringLiteral("TForm_ViewSensitivityBlock")));
    SetListViewItemClass(FindRegisteredClass(QStringLiteral("TListViewSensitivity")));
    SetListViewDataItemClass(FindRegisteredClass(QStringLiteral("TListViewSensitivityBlock")));
    // The field pointers are null until this call, and the getters and setters use them without a
    // test.
    CreateFields();
}

void TSensitivityBlock::CreateFields() {
    // The order of the three fields is also the column order of the configuration row, whose width
    // the list sets to 3.
    TFieldListDynamic& fields = *FieldList();
    fields.AddTaggedField(QStringLiteral("RegLocal"), QStringLiteral("FirstRegister"), FFirstRegister)
        ->SetRange(0, MaxRegisterNumber, 0);
    fields.AddTaggedField(QStringLiteral("Count"), QStringLiteral("Count"), FCount)
        ->SetRange(0, MaxRegisterNumber, 0);
    fields.AddTaggedField(QStringLiteral("Sensitivity"), QStringLiteral("Sensitivity"), FSensitivity)
        ->SetRange(MinSensitivity, MaxSensitivity, 0);
}

std::int32_t TSensitivityBlock::GetFirstRegister() const {
    return FFirstRegister->GetAsInteger();
}

std::int32_t TSensitivityBlock::GetCount() const {
    return FCount->GetAsInteger();
}

double TSensitivityBlock::GetSensitivity() const {
    return FSensitivity->GetAsFloat();
}

void TSensitivityBlock::SetFirstRegister(std::int32_t value) {
    FFirstRegister->SetAsInteger(value);
}

void TSensitivityBlock::SetCount(std::int32_t value) {
    FCount->SetAsInteger(value);
}

void TSensitivityBlock::SetSensitivity(double value) {
    FSensitivity->SetAsFloat(value);
}

TSensitivityBlocks* TSensitivityBlock::GetOwnerList() const {
    return AsSensitivityBlocks(Parent());
}

bool TSensitivityBlock::NoOverlap(std::int32_t first, std::int32_t count) const {
    return !RegisterBlocksOverlap(GetFirstRegister(), GetCount(), first, count);
}

void TSensitivityBlock::SetBlock(TObject* sender, std::int32_t first, std::int32_t count,
                                 double sensitivity) {
    TSensitivityBlocks* list = GetOwnerList();
    // The list is asked before a setter runs, so a refusal leaves the old values in place. This
    // block is skipped, as otherwise a change of its sensitivity alone would collide with its own
    // registers. Without a list as parent nothing is tested.
    if (const int hit = list ? list->FindOverlap(this, first, count) : -1; hit >= 0)
        throw ESensOverlap::Create(hit + 1);
    SetFirstRegister(first);
    SetCount(count);
    SetSensitivity(sensitivity);
    SaveToProject(false, true);
    NotifyRecord(MakeViewNotificationEx(vnValueChanged, list, -1, this, GetIndexInList(), nullptr), sender);
}

int TSensitivityBlock::Edit(QObject* owner) {
    return ShowFormViewModal(owner);
}

QObject* TSensitivityBlock::CreateListItem(QObject* owner) {
    return CreateListViewDataItem(owner, GetIndexInList());
}

// ---- TSensitivityBlocks ----

void TSensitivityBlocks::CreateWithParent(TObject* parent) {
    TObjectListBase::CreateWithParent(parent);
    SetItemClass(&TSensitivityBlock::ClassRef());
    SetMaxCount(MaxBlocks);
    SetDefinitionColumns(3);
    SetRewriteItemsOnSave(true);
    SetCfgItem(QStringLiteral("table"), QStringLiteral("name"), QStringLiteral("Sensitivity"));
    // This is only the starting placement: TUnitD8 calls SetPlacement again after building the
    // list to use another group and tag.
    SetPlacement(QStringLiteral("KAVROMesh"), QStringLiteral("Sensitivity"));
    SetAddFormClass(FindRegisteredClass(QStringLiteral("TForm_ViewSensitivityBlock")));
    SetListViewItemClass(FindRegisteredClass(QStringLiteral("TListViewSensitivity")));
    SetListFrameViewClass(FindRegisteredClass(QStringLiteral("TFrame_ViewSensitivityBlocks")));
    SetTreeItemClass(FindRegisteredClass(QStringLiteral("TTreeViewUnitSensitivityBlocks")));
}

void TSensitivityBlocks::SetPlacement(const QString& protocolGroup, const QString& projectTag) {
    // The same group name is an element tag in the project file, but the name attribute of a group
    // element in the module file.
    SetXMLDBTag(projectTag);
    SetDBParentPath({{protocolGroup, {}, {}}});
    SetCfgParentPath({{QStringLiteral("group"), QStringLiteral("name"), protocolGroup}});
}

TSensitivityBlock* TSensitivityBlocks::BlockAt(int index) const {
    return index >= 0 && index < Count() ? AsSensitivityBlock(GetItem(index)) : nullptr;
}

int TSensitivityBlocks::FindOverlap(const TSensitivityBlock* skip, std::int32_t first,
                                    std::int32_t count) const {
    // With blocks (30001, 12) and (38001, 24) the run (30010, 5) gives index 0, while (30013, 5)
    // only touches the first block and gives -1.
    for (int i = 0; i < Count(); ++i)
        if (const TSensitivityBlock* block = BlockAt(i);
            block && block != skip && !block->NoOverlap(first, count))
            return i;
    return -1;
}

TSensitivityBlock* TSensitivityBlocks::AddBlock(std::int32_t first, std::int32_t count, double sensitivity) {
    auto block = BuildWithParent<TSensitivityBlock>(this);
    // The block already has the list as parent but is not in it yet. SetBlock can therefore reach
    // the list and compare with the blocks present, and a refused block never becomes an item.
    block->SetBlock(nullptr, first, count, sensitivity);
    return AsSensitivityBlock(AddItem(std::move(block)));
}

TSensitivityBlock* TSensitivityBlocks::AddBlockAndSave(TObject* sender, std::int32_t first,
                                                       std::int32_t count, double sensitivity) {
    TSensitivityBlock* block = AddBlock(first, count, sensitivity);
    // The save inside AddBlock runs before the block has an element of its own, so the element is
    // attached here and the block saved once more. Without a project node this is skipped, but the
    // views are still told.
    if (HasProjectNode()) {
        block->AttachXML(GetXMLDatabase(), GetXMLDatabase()->AddChild(XMLNode(), QStringLiteral("tr"), -1));
        block->SaveToProject(false, true);
    }
    NotifyItem(block, sender, IndexOf(block), vnListItemAdded);
    return block;
}

void TSensitivityBlocks::EnsureDefaults() {
    if (Count() > 0)
        return;
    for (const TDefaultBlock& block : DefaultBlocks)
        AddBlock(block.First, block.Count, block.Sensitivity);
}

bool TSensitivityBlocks::LoadInitialData() {
    // Must be read before EnsureDefaults: after that call the list holds blocks and the answer
    // would be false every time.
    const bool empty = Count() == 0;
    EnsureDefaults();
    return empty;
}

QObject* TSensitivityBlocks::CreateTableFrame(QObject* parentView) {
    return CreateListFrameView(parentView);
}

TTreeNode* TSensitivityBlocks::AddNavigatorNode(QObject*, TProjectNavigator& tree, TTreeNode* parentNode) {
    return tree.AddChildItem(parentNode, QStringLiteral("Sensitivity Blocks"), this,
                             QStringLiteral("TTreeViewUnitSensitivityBlocks"));
}

TXmlNode TSensitivityBlocks::ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                         const TXMLConfigFormat& format) {
    const TXmlNode node = TObjectListBase::ReadFromCfg(document, parentNode, recursive, format);
    // Only a table that was not found leads to the defaults. A table that exists without rows
    // leaves the list empty, because ReadCfgContent has cleared it.
    if (!node)
        EnsureDefaults();
    return node;
}

void TSensitivityBlocks::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool,
                                        const TXMLConfigFormat& format) {
    if (!document || !node)
        return;
    // The old blocks go first, or the rows would be appended to them. The test above has to stay
    // ahead of this, so that a null document or node does not empty the list. The base is told to
    // recurse whatever the caller passed, since the rows are the content.
    ClearItems(false, true, nullptr);
    TObjectListBase::ReadCfgContent(document, node, true, format);
}

int TSensitivityBlocks::GetColumnCount(const TXMLConfigFormat&) {
    // The width is the one set in CreateWithParent and is the same for each format.
    return DefinitionColumns();
}

int TSensitivityBlocks::AddViaForm(QObject* owner, TObjectArray& objects) {
    if (IsFull())
        throw ESensBLimit::Create(MaxCount());
    return TObjectListBase::AddViaForm(owner, objects);
}

TSensitivityBlock* AsSensitivityBlock(TObject* object) {
    return AsClassOrNull<TSensitivityBlock>(object);
}

TSensitivityBlocks* AsSensitivityBlocks(TObject* object) {
    return AsClassOrNull<TSensitivityBlocks>(object);
}
