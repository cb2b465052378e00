/*
 * Holds mappings between local and remote registers as a single pair, a block of consecutive
 * registers or a list of free pairs, and shows them as an editable grid. An association creates
 * its grid item with CreateGridItem, and BindAssociation hooks the item to its changes and loads
 * FRows from it. Edits change FRows and pass them back through StoreRows; the association then
 * reports the change, and AssociationChanged reloads the rows. Each side of a row caches its
 * register's description and address range until the number or the unit changes. Grid row 0 is the
 * header, so grid row n shows FRows[n - 1].
 */
#include "GridViewIOAssociation.h"

#include "project/UnitObject.h"
#include "views/CanvasFunctionsIO.h"
#include "views/CellEditors.h"
#include "views/GridsOverride.h"

#include <QColor>

#include <algorithm>

T_DEFINE_CLASS(TIOAssociationBaseView, TGridViewItem)
T_DEFINE_LIST_ITEM_CLASS(TIOAssociationSingleView, TIOAssociationBaseView)
T_DEFINE_LIST_ITEM_CLASS(TIOAssociationBlockView, TIOAssociationBaseView)
T_DEFINE_LIST_ITEM_CLASS(TIOAssociationRandomView, TIOAssociationBaseView)

namespace {

const QString kAssocLocalNotSet = QStringLiteral("Local Register Not set");
const QString kAssocRemoteNotSet = QStringLiteral("Remote Register Not set");
constexpr int kAssocBlockMaxBitRows = 1024;
constexpr int kAssocBlockMaxRows = 64;
constexpr int kAssocColumnCount = 6;

QColor AssocFollowerColour() {
    return QColor(128, 128, 128);
}

QColor AssocFollowerErrorColour() {
    return QColor(255, 160, 160);
}

// When one value spans two registers, RegsPerValue is 2 and PartIndex tells its halves apart: 0
// for the first, 1 for the second.
bool AssocIsTwoRegisterValue(const TIORegisterDescription& description) {
    return description.RegsPerValue == 2;
}

bool AssocIsFirstOfTwo(const TIORegisterDescription& description) {
    return AssocIsTwoRegisterValue(description) && description.PartIndex == 0;
}

bool AssocIsSecondOfTwo(const TIORegisterDescription& description) {
    return AssocIsTwoRegisterValue(description) && description.PartIndex == 1;
}

// Keeps the first of equal pairs and the order of the rest: (5,1), (6,2), (5,1) becomes (5,1),
// (6,2). Pairs that share only one side both stay.
TRegisterPairs AssocWithoutLaterDuplicates(const TRegisterPairs& pairs) {
    TRegisterPairs kept;
    for (const TRegisterPair& pair : pairs)
        if (!kept.contains(pair))
            kept.append(pair);
    return kept;
}

} // namespace

// ---- records ----

bool TErrorStatus::HasError() const {
    // Only kind 2 is an error. Kinds 0 and 1 are shown as a warning and a hint and leave the
    // mapping valid.
    return std::any_of(Errors.begin(), Errors.end(),
                       [](const TErrorRecord& record) { return record.Kind == 2; });
}

void TErrorStatus::Clear() {
    // Clearing also takes back the validated mark, so a validator has to set it again after this
    // call, even when it finds nothing.
    Validated = false;
    Errors.clear();
}

QString TErrorStatus::HintText() const {
    QStringList lines;
    for (const TErrorRecord& record : Errors) {
        // The prefixes are padded to the same length, nine characters, so the texts start at the
        // same position.
        const QString prefix = record.Kind == 0   ? QStringLiteral("Warning: ")
                               : record.Kind == 1 ? QStringLiteral("Hint:    ")
                                                  : QStringLiteral("Error:   ");
        lines.append(prefix + record.Text);
    }
    return lines.join(QStringLiteral("\r\n"));
}

void TRegView::SetRegister(std::int32_t registerNumber) {
    // An unchanged number keeps its cached lookups, so reloading the same rows does not ask the
    // unit again.
    if (Register != registerNumber)
        Forget();
    Register = registerNumber;
}

// Drops what was found out about the register but keeps its number; the next LookUp fetches the
// rest anew.
void TRegView::Forget() {
    Status.Clear();
    DescriptionLooked = false;
    RangeLooked = false;
    InRange = false;
    Range = nullptr;
}

// Gives 0 for the side the values come from and 2 for the side they go to. When writing, the local
// side is the source and gets 0 and the remote side 2; when reading, it is the other way round.
int AssociationDirection(bool writing, bool local) {
    return writing == local ? 0 : 2;
}

// ---- associations ----

bool TIOAssociationBase::IsValid(QString*) const {
    return true;
}

bool TIOAssociationBase::IsWriting() const {
    const int kind = GetMappingKind();
    // Kinds 3 and 6 read from the remote unit; any other kind counts as writing.
    return kind != 3 && kind != 6;
}

void TIOAssociationBase::Changed() {
    if (OnChange)
        OnChange(this, ChangeKind);
}

std::unique_ptr<TIOAssociationBaseView> TIOAssociationSingle::CreateGridItem(QObject* frame) {
    auto item = TListViewItem::BuildForObject<TIOAssociationSingleView>(frame, nullptr, nullptr);
    // Binding also loads the rows, so the item is returned already filled.
    item->BindAssociation(this);
    return item;
}

void TIOAssociationSingle::Reset() {
    // Register number -1 stands for "not set" on both sides.
    FLocal = -1;
    FRemote = -1;
    Changed();
}

static bool AssocCheckRegisters(std::int32_t local, std::int32_t remote, int count, QString* message) {
    // Checks count registers from both starts on and reports the local side first: local -1 with
    // remote 10 gives the local message. The message may be null.
    for (int k = 0; k < count; ++k) {
        const QString failure = local + k < 0    ? kAssocLocalNotSet
                                : remote + k < 0 ? kAssocRemoteNotSet
                                                 : QString();
        if (!failure.isEmpty()) {
            if (message)
                *message = failure;
            return false;
        }
    }
    // A count of 0 or less is invalid too, but leaves the message untouched.
    return count > 0;
}

bool TIOAssociationSingle::IsValid(QString* message) const {
    return AssocCheckRegisters(FLocal, FRemote, GetCount(), message);
}

void TIOAssociationSingle::SetLocalRegister(std::int32_t value) {
    FLocal = value;
    Changed();
}

void TIOAssociationSingle::SetRemoteRegister(std::int32_t value) {
    FRemote = value;
    Changed();
}

std::unique_ptr<TIOAssociationBaseView> TIOAssociationBlock::CreateGridItem(QObject* frame) {
    auto item = TListViewItem::BuildForObject<TIOAssociationBlockView>(frame, nullptr, nullptr);
    item->BindAssociation(this);
    return item;
}

void TIOAssociationBlock::SetCount(int count) {
    FCount = count;
    Changed();
}

// Sets all three values before the one notification, so a listener never reloads from a block that
// is half old and half new.
void TIOAssociationBlock::SetBlock(std::int32_t local, std::int32_t remote, int count) {
    FLocal = local;
    FRemote = remote;
    FCount = count;
    Changed();
}

TIOAssociationRandom::TIOAssociationRandom() {
    // The list holds at least one pair, set or not, so that the grid has a row to edit.
    // DeleteEntry and SetPairs keep to this rule.
    FPairs.append(TRegisterPair{});
}

std::unique_ptr<TIOAssociationBaseView> TIOAssociationRandom::CreateGridItem(QObject* frame) {
    auto item = TListViewItem::BuildForObject<TIOAssociationRandomView>(frame, nullptr, nullptr);
    item->BindAssociation(this);
    return item;
}

void TIOAssociationRandom::AddEntry() {
    // A full list ignores the request without a notification.
    if (FPairs.size() >= FMaxCount)
        return;
    FPairs.append(TRegisterPair{});
    Changed();
}

void TIOAssociationRandom::DeleteEntry(int index) {
    if (FPairs.size() <= 1 || index < 0 || index >= FPairs.size())
        return;
    FPairs.removeAt(index);
    Changed();
}

bool TIOAssociationRandom::IsValid(QString* message) const {
    bool anySet = false;
    for (const TRegisterPair& pair : FPairs) {
        // Pairs with both sides unset are passed over as empty rows, while a pair with one side
        // set fails: (-1,-1), (5,2) is valid, but (5,-1) gives the remote message.
        if (pair.Local < 0 && pair.Remote < 0)
            continue;
        if (!AssocCheckRegisters(pair.Local, pair.Remote, 1, message))
            return false;
        anySet = true;
    }
    // A list with nothing but empty rows is invalid, without a message.
    return anySet;
}

void TIOAssociationRandom::SetPairs(const TRegisterPairs& pairs) {
    // Pairs beyond FMaxCount are cut off silently, and an empty list becomes one unset pair.
    FPairs = pairs.mid(0, FMaxCount);
    if (FPairs.isEmpty())
        FPairs.append(TRegisterPair{});
    Changed();
}

// ---- the base grid item ----

void TIOAssociationBaseView::CreateForObject(QObject* owner, TObject* description, TObject* object) {
    TGridViewItem::CreateForObject(owner, description, object);
    SetFixedRowCount(1);
    SetColumnCount(kAssocColumnCount);
}

void TIOAssociationBaseView::BindAssociation(TIOAssociationBase* association) {
    FAssociation = association;
    // OnChange holds one handler, so binding a second view to the same association takes the
    // notifications away from the first.
    if (FAssociation)
        FAssociation->OnChange = [this](TIOAssociationBase*, int kind) { AssociationChanged(kind); };
    LoadRows();
}

void TIOAssociationBaseView::AssociationChanged(int) {
    // While SetRemoteUnit passes on a new unit, the rows stay as they are; that method does the
    // rest itself.
    if (FStoring)
        return;
    LoadRows();
    ItemChanged();
}

void TIOAssociationBaseView::ItemChanged() {
    if (OnItemChanged)
        OnItemChanged(this);
}

TUnitBase* TIOAssociationBaseView::LocalUnit() const {
    return FAssociation ? FAssociation->LocalUnit() : nullptr;
}

TUnitBase* TIOAssociationBaseView::RemoteUnit() const {
    return FAssociation ? FAssociation->RemoteUnit() : nullptr;
}

void TIOAssociationBaseView::SetRemoteUnit(TUnitBase* unit) {
    if (!FAssociation)
        return;
    // The flag holds back the reload that the association's notification would cause. The register
    // numbers stay, but the same number means something else in another unit, so the remote
    // lookups are forgotten and ItemChanged is called once here.
    FStoring = true;
    FAssociation->SetRemoteUnit(unit);
    FStoring = false;
    InvalidateRemoteLookups();
    ItemChanged();
}

void TIOAssociationBaseView::InvalidateRemoteLookups() {
    // The pair's status depends on the remote side and goes too; the lookups of the local side
    // remain valid.
    for (TRegAssociation& row : FRows) {
        row.Remote.Forget();
        row.Status.Clear();
    }
}

// A row outside the list reads as -1, the same as an unset register.
std::int32_t TIOAssociationBaseView::LocalRegisterAt(int row) const {
    return row >= 0 && row < FRows.size() ? FRows[row].Local.Register : -1;
}

std::int32_t TIOAssociationBaseView::RemoteRegisterAt(int row) const {
    return row >= 0 && row < FRows.size() ? FRows[row].Remote.Register : -1;
}

void TIOAssociationBaseView::SetLocalRegister(int row, std::int32_t registerNumber) {
    if (row < 0 || row >= FRows.size())
        return;
    FRows[row].Local.SetRegister(registerNumber);
    StoreRows();
}

void TIOAssociationBaseView::SetRemoteRegister(int row, std::int32_t registerNumber) {
    if (row < 0 || row >= FRows.size())
        return;
    FRows[row].Remote.SetRegister(registerNumber);
    StoreRows();
}

// The number of rows is fixed unless a view overrides this, as the block and random views do.
void TIOAssociationBaseView::SetRowCount(int) {}

int TIOAssociationBaseView::RegistersInRow(int) {
    return 1;
}

TIORegisterDescription TIOAssociationBaseView::DescriptionIn(TUnitBase* unit, std::int32_t registerNumber) {
    TIORegisterDescription description;
    InitIORegisterDescription(description);
    // Without a unit or with an unset register the description stays as initialised, so callers
    // need no null test.
    if (unit && registerNumber >= 0)
        unit->GetRegisterDescription(registerNumber, description);
    return description;
}

// Fetches the description and the range at most once each, until Forget clears the flags. The unit
// must be the one the view's side belongs to, since the cache does not remember which unit it came
// from.
void TIOAssociationBaseView::LookUp(TRegView& view, TUnitBase* unit) {
    if (!view.DescriptionLooked) {
        view.Description = DescriptionIn(unit, view.Register);
        view.DescriptionLooked = true;
    }
    if (!view.RangeLooked) {
        view.Range = nullptr;
        view.InRange = false;
        // A unit without a range getter leaves InRange false, which the validators report as an
        // error for a register that is set.
        if (unit && unit->LocalRangeGetter()) {
            const TIOAddressRestrictionRangeArray ranges = unit->LocalRangeGetter()();
            int index = -1;
            if (FindRestrictionRange(ranges, view.Register, index, 0)) {
                view.InRange = true;
                // Kept so that a block can compare each row's range with that of its first row.
                view.Range = ranges[index];
            }
        }
        view.RangeLooked = true;
    }
}

// Fills the cache before it returns. The row must exist, and the reference points into FRows, so
// it does not outlive a reload or a resize of the rows.
const TRegView& TIOAssociationBaseView::LocalView(int row) {
    LookUp(FRows[row].Local, LocalUnit());
    return FRows[row].Local;
}

const TRegView& TIOAssociationBaseView::RemoteView(int row) {
    LookUp(FRows[row].Remote, RemoteUnit());
    return FRows[row].Remote;
}

void TIOAssociationBaseView::ValidateLocal(int row) {
    // By default a side has no findings; the block and random views replace this with real checks.
    FRows[row].Local.Status.Clear();
    FRows[row].Local.Status.Validated = true;
}

void TIOAssociationBaseView::ValidateRemote(int row) {
    FRows[row].Remote.Status.Clear();
    FRows[row].Remote.Status.Validated = true;
}

void TIOAssociationBaseView::ValidatePair(int row) {
    FRows[row].Status.Clear();
    FRows[row].Status.Validated = true;
}

void TIOAssociationBaseView::ValidateRandomSide(TRegView& view, TUnitBase* unit, bool local) {
    view.Status.Clear();
    view.Status.Validated = true;
    // Without a unit there are no ranges to check against, so any register passes.
    if (!unit)
        return;
    // Local register 0 counts as unset, whereas remote register 0 is a real address.
    const bool set = local ? view.Register > 0 : view.Register >= 0;
    if (!set)
        return;
    LookUp(view, unit);
    if (!view.InRange)
        view.Status.Add(2, QStringLiteral("Invalid address"));
}

bool TIOAssociationBaseView::ValidateAll() {
    bool error = false;
    for (int row = 0; row < FRows.size(); ++row) {
        // The checks run before the results are combined, so each row gets its status even after
        // an error has been found.
        ValidateLocal(row);
        ValidateRemote(row);
        ValidatePair(row);
        error = error || FRows[row].Local.Status.HasError() || FRows[row].Remote.Status.HasError();
    }
    // True means that there is an error; IsValid turns the answer round.
    return error;
}

bool TIOAssociationBaseView::IsValid() {
    if (!FAssociation || !FAssociation->IsValid())
        return false;
    // Views that do not set FRowsOfValues are judged by the association's own test alone.
    return !FRowsOfValues || !ValidateAll();
}

int TIOAssociationBaseView::LocalDirection() const {
    return AssociationDirection(FAssociation && FAssociation->IsWriting(), true);
}

int TIOAssociationBaseView::RemoteDirection() const {
    return AssociationDirection(FAssociation && FAssociation->IsWriting(), false);
}

// The side that the mapping writes into gets mode 2, the side it reads from mode 1.
// RemoteSelectorMode is the mirror image, and the two have to change together.
int TIOAssociationBaseView::LocalSelectorMode() const {
    return FAssociation && FAssociation->IsWriting() ? 1 : 2;
}

int TIOAssociationBaseView::RemoteSelectorMode() const {
    return FAssociation && FAssociation->IsWriting() ? 2 : 1;
}

QString TIOAssociationBaseView::GetCellHint(int gridRow, int fieldId) {
    const int row = gridRow - 1;
    if (!FRowsOfValues || row < 0 || row >= FRows.size())
        return {};
    const bool local = IsLocalField(fieldId);
    TRegView& view = local ? FRows[row].Local : FRows[row].Remote;
    // A hint may be asked for before the row has been validated, so a missing check is made up for
    // here.
    if (!view.Status.Validated) {
        if (local)
            ValidateLocal(row);
        else
            ValidateRemote(row);
    }
    return view.Status.HintText();
}

void TIOAssociationBaseView::BuildFieldIDs() {
    TGridViewItem::BuildFieldIDs();
    // Field list 0 puts the address before the name, list 1 the name before the address. Both have
    // the six fields that kAssocColumnCount stands for.
    for (int field :
         {fidLocalType, fidLocalAddress, fidLocalName, fidRemoteType, fidRemoteAddress, fidRemoteName})
        AddFieldID(0, field, {});
    for (int field :
         {fidLocalType, fidLocalName, fidLocalAddress, fidRemoteType, fidRemoteName, fidRemoteAddress})
        AddFieldID(1, field, {});
}

QString TIOAssociationBaseView::GetColumnTitle(int fieldId, int) {
    switch (fieldId) {
    case fidLocalAddress:
        return QStringLiteral("Local Address");
    case fidLocalInternalName:
        return QStringLiteral("Local Internal Name");
    case fidLocalName:
        return QStringLiteral("Local Name");
    case fidRemoteAddress:
        return QStringLiteral("Remote Address");
    case fidRemoteInternalName:
        return QStringLiteral("Remote Internal Name");
    case fidRemoteName:
        return QStringLiteral("Remote Name");
    // The type columns show an icon and have no title.
    default:
        return {};
    }
}

QString TIOAssociationBaseView::GetCellText(int gridRow, int fieldId) {
    const int row = gridRow - 1;
    if (row < 0 || row >= FRows.size())
        return {};
    const bool local = IsLocalField(fieldId);
    const TRegView& view = local ? LocalView(row) : RemoteView(row);
    // The limits differ by side as in the validation: local 0 shows as "...", remote 0 shows as
    // "0".
    const bool unset = local ? view.Register < 1 : view.Register < 0;
    switch (fieldId) {
    case fidLocalAddress:
    case fidRemoteAddress:
        return unset ? QStringLiteral("...") : QString::number(view.Register);
    case fidLocalName:
    case fidRemoteName:
        return unset ? QString() : view.Description.Name;
    case fidLocalInternalName:
    case fidRemoteInternalName:
        return unset ? QString() : view.Description.DefaultName;
    default:
        return {};
    }
}

bool TIOAssociationBaseView::CanEditField(int gridRow, int fieldId) const {
    const int row = gridRow - 1;
    // In a block the rows after the first are derived from it, so editing them directly has no
    // meaning.
    if (row < 0 || row >= FRows.size() || (FFirstRowOnly && row != 0))
        return false;
    switch (fieldId) {
    case fidLocalAddress:
    case fidLocalName:
    case fidRemoteAddress:
        return true;
    case fidRemoteName:
        // The name is picked from the unit's registers and needs a unit. The remote address stays
        // editable without one, because EditCell falls back to a plain number.
        return RemoteUnit() != nullptr;
    default:
        return false;
    }
}

QString TIOAssociationBaseView::GetFieldPrompt(int gridRow, int fieldId) {
    // No prompt while an editor is open or where a click would open none.
    if (!FRowsOfValues || ActiveEditor() || !CanEditField(gridRow, fieldId))
        return {};
    return QStringLiteral("Press F2 to edit ...");
}

void TIOAssociationBaseView::DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                          TGridDrawState state, const QRect& rect, int column, int fieldId) {
    const int row = gridRow - 1;
    if (!FRowsOfValues || row < 0 || row >= FRows.size()) {
        TGridViewItem::DrawTextCell(grid, gridRow, properties, state, rect, column, fieldId);
        return;
    }
    const bool local = IsLocalField(fieldId);
    // Validated on every draw, so that the colours follow the present registers and ranges rather
    // than an earlier check.
    if (local)
        ValidateLocal(row);
    else
        ValidateRemote(row);
    const TRegView& view = local ? LocalView(row) : RemoteView(row);
    const bool unset = local ? view.Register < 1 : view.Register < 0;
    // The type columns draw an icon and nothing else, and stay blank while the register is unset.
    if (fieldId == fidLocalType || fieldId == fidRemoteType) {
        if (!unset)
            DrawIORegisterTypeIcon(view.Description.RegType, false, grid, properties, state,
                                   GetTextRect(rect));
        return;
    }
    TDisplayProperties shown = properties;
    const bool error = view.Status.HasError();
    // The order sets the priority: an unset address is blue even in a follower row, followers of a
    // block are grey or, with an error, pale red, and the normal error display is left for rows
    // that can be edited. The colours go into a copy, so the caller's properties stay as they
    // were.
    if (unset && (fieldId == fidLocalAddress || fieldId == fidRemoteAddress))
        shown = CopyCellPropertiesBlue(properties, true);
    else if (FFirstRowOnly && row > 0) {
        shown.UseTextColour = true;
        shown.TextColour = error ? AssocFollowerErrorColour() : AssocFollowerColour();
    } else if (error)
        shown = CopyCellProperties(properties, true);
    DrawCellText(GetCellText(gridRow, fieldId), grid, GetTextRect(rect), shown);
}

int TIOAssociationBaseView::SelectorCount(int row) {
    // A block selects one start for all its registers, so the dialog is given the whole count;
    // elsewhere it gets only the registers of this row.
    if (FFirstRowOnly)
        return FAssociation ? FAssociation->GetCount() : 1;
    return RegistersInRow(row);
}

void TIOAssociationBaseView::OpenSelectorDialog(int row, bool local) {
    TUnitBase* unit = local ? LocalUnit() : RemoteUnit();
    if (!unit)
        return;
    const int direction = local ? LocalDirection() : RemoteDirection();
    const int mode = local ? LocalSelectorMode() : RemoteSelectorMode();
    // The filters are on for the side the values come from and off for the side written into.
    const bool filters = direction != 2;
    // Modes 2 and 8 choose registers the mapping writes into: the registers in use are offered as such.
    const bool usedRegisters = (mode & (2 | 8)) != 0;
    std::int32_t selected = -1;
    const std::int32_t current = local ? LocalRegisterAt(row) : RemoteRegisterAt(row);
    // Any result other than 1 leaves the row as it was.
    if (unit->SelectIORegister(Owner(), SelectorCount(row), filters, filters, std::uint8_t(direction),
                               {DT_Bit, DT_Word, DT_DWord, DT_DFloat}, usedRegisters, current, selected) != 1)
        return;
    if (local)
        SetLocalRegister(row, selected);
    else
        SetRemoteRegister(row, selected);
}

void TIOAssociationBaseView::OpenDropDown(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                          int column, bool local) {
    TDrawGrid* drawGrid = AsDrawGrid(grid);
    TUnitBase* unit = local ? LocalUnit() : RemoteUnit();
    if (!drawGrid || !unit)
        return;
    // The association is used untested, because a unit was found and both unit getters give null
    // without one.
    const bool writing = FAssociation->IsWriting();
    // True for the side the values come from, which may be any input or output. The side written
    // into offers only outputs.
    const bool allKinds = local == writing;
    const TIOTypeBroadArray kinds =
        allKinds ? TIOTypeBroadArray{tIOB_DigIn, tIOB_AnalogueIn, tIOB_DigOut, tIOB_AnalogueOut}
                 : TIOTypeBroadArray{tIOB_DigOut, tIOB_AnalogueOut};
    TComboBoxIODropDown* combo = CreateIODropDownEditor(drawGrid, this, gridRow, properties, column);
    // CellEdited tells the two sides apart by this name alone, so both places must use the same
    // text.
    combo->setObjectName(local ? QStringLiteral("ComboBox_LocalRegister")
                               : QStringLiteral("ComboBox_RemoteRegister"));
    combo->setMaxVisibleItems(DropDownLines);
    // A float is offered once, by its first register; its second half cannot be picked by itself.
    combo->SetRegisterList(RemoveFloatSecondHalves(unit->GetRegisterDescriptions(kinds, true)));
    const std::int32_t current = local ? LocalRegisterAt(gridRow - 1) : RemoteRegisterAt(gridRow - 1);
    combo->SetRegister(current);
    const int shown = combo->currentIndex();
    combo->SetOnClosed([this](QObject*) { EditorClosed(); });
    SetActiveEditor(combo);
    ShowComboEditor(shown, drawGrid, combo, properties);
}

void TIOAssociationBaseView::OpenRemoteSpinEdit(QWidget* grid, int gridRow,
                                                const TDisplayProperties& properties, int column) {
    TDrawGrid* drawGrid = AsDrawGrid(grid);
    if (!drawGrid)
        return;
    // Without a remote unit there is no list to choose from, so the address is typed as a number
    // from 0 to 49999. An unset register, -1, starts at 0.
    TSpinEditTemp* editor = CreateSpinEditorWithRange(
        {}, this, std::max(0, RemoteRegisterAt(gridRow - 1)), drawGrid, gridRow, column, CurrentLine(),
        properties, [this](QObject*) { EditorClosed(); }, 0, 49999);
    editor->setObjectName(QStringLiteral("SpinEdit_RemoteRegister"));
    SetActiveEditor(editor);
}

void TIOAssociationBaseView::EditCell(QWidget* grid, int gridRow, const TDisplayProperties& properties,
                                      int column, int fieldId) {
    if (!FAssociation || !CanEditField(gridRow, fieldId))
        return;
    const int row = gridRow - 1;
    switch (fieldId) {
    case fidLocalAddress:
        OpenSelectorDialog(row, true);
        break;
    case fidLocalName:
        OpenDropDown(grid, gridRow, properties, column, true);
        break;
    case fidRemoteAddress:
        // The dialog needs a unit to list the registers of; a bare remote address can still be
        // entered as a number.
        if (RemoteUnit())
            OpenSelectorDialog(row, false);
        else
            OpenRemoteSpinEdit(grid, gridRow, properties, column);
        break;
    case fidRemoteName:
        OpenDropDown(grid, gridRow, properties, column, false);
        break;
    default:
        break;
    }
}

void TIOAssociationBaseView::CellEdited(QObject* editor, int gridRow, int, int) {
    const int row = gridRow - 1;
    // A spin edit is opened for the remote address only, so its value needs no test of the side.
    if (TSpinEditTemp* spin = AsSpinEditTemp(editor)) {
        SetRemoteRegister(row, spin->value());
        return;
    }
    TComboBoxIODropDown* combo = AsComboBoxIODropDown(editor);
    // A list closed without a choice changes nothing.
    if (!combo || combo->currentIndex() < 0)
        return;
    if (combo->objectName() == QStringLiteral("ComboBox_LocalRegister"))
        SetLocalRegister(row, combo->GetRegister());
    else
        SetRemoteRegister(row, combo->GetRegister());
}

void TIOAssociationBaseView::LoadFromObject() {
    LoadRows();
}

// ---- single ----

void TIOAssociationSingleView::LoadRows() {
    auto* single = dynamic_cast<TIOAssociationSingle*>(Association());
    FRows.resize(1);
    // Without an association of this type the one row stays, with both sides unset.
    FRows[0].Local.SetRegister(single ? single->LocalRegister() : -1);
    FRows[0].Remote.SetRegister(single ? single->RemoteRegister() : -1);
}

void TIOAssociationSingleView::StoreRows() {
    auto* single = dynamic_cast<TIOAssociationSingle*>(Association());
    if (!single || FRows.isEmpty())
        return;
    single->SetLocalRegister(FRows[0].Local.Register);
    single->SetRemoteRegister(FRows[0].Remote.Register);
}

// ---- block ----

void TIOAssociationBlockView::CreateForObject(QObject* owner, TObject* description, TObject* object) {
    TIOAssociationBaseView::CreateForObject(owner, description, object);
    // Set after the base class has created the item: the rows are checked against the units, and
    // only the first can be edited.
    FRowsOfValues = true;
    FFirstRowOnly = true;
}

TIOAssociationBlock* TIOAssociationBlockView::Block() const {
    return dynamic_cast<TIOAssociationBlock*>(Association());
}

// Gives the step from row to row in registers, judged by the first local register: 2 for a
// two-register value, 1 for others, and 0 when its type is not known, which makes the following
// rows repeat the first. FRows[0] must hold the right local register before the call.
int TIOAssociationBlockView::ValueSize() {
    if (FRows.isEmpty())
        return 0;
    const TRegView& first = LocalView(0);
    if (first.Description.RegType == IORegTypeNotDefined)
        return 0;
    return AssocIsTwoRegisterValue(first.Description) ? 2 : 1;
}

int TIOAssociationBlockView::MaxRows() const {
    if (FRows.isEmpty())
        return kAssocBlockMaxBitRows;
    // Asks the unit directly, because this method is const and cannot fill the row's cache. Bit
    // registers allow 1024 rows, others 64.
    const TIORegisterDescription first = DescriptionIn(LocalUnit(), FRows[0].Local.Register);
    return IsBitRegisterType(first.RegType) ? kAssocBlockMaxBitRows : kAssocBlockMaxRows;
}

int TIOAssociationBlockView::GetRowCount() const {
    // Until both starts are set the grid shows the header and one row. After that it is the rows
    // plus the header: eight rows give 9.
    if (FRows.isEmpty() || FRows[0].Local.Register <= 0 || FRows[0].Remote.Register < 0)
        return 2;
    return int(FRows.size()) + 1;
}

void TIOAssociationBlockView::BuildRows(std::int32_t local, std::int32_t remote, int count) {
    FRows.resize(std::max(1, count));
    // The first row is set before ValueSize, which looks at its local register. The local step
    // serves both sides: local 100, remote 200, size 2 and three rows give 100, 102, 104 and 200,
    // 202, 204.
    FRows[0].Local.SetRegister(local);
    FRows[0].Remote.SetRegister(remote);
    const int size = ValueSize();
    for (int i = 1; i < FRows.size(); ++i) {
        FRows[i].Local.SetRegister(local + i * size);
        FRows[i].Remote.SetRegister(remote + i * size);
    }
}

void TIOAssociationBlockView::LoadRows() {
    TIOAssociationBlock* block = Block();
    if (!block) {
        FRows.clear();
        return;
    }
    // The local start has to be in place before the size is asked for, since the number of rows
    // depends on it.
    FRows.resize(1);
    FRows[0].Local.SetRegister(block->LocalRegister());
    const int size = ValueSize();
    // The block counts registers and the grid counts values. An odd count is rounded up, so that 5
    // registers of two-register values still give 3 rows.
    const int rows = size == 2 ? (block->GetCount() + 1) / 2 : block->GetCount();
    BuildRows(block->LocalRegister(), block->RemoteRegister(), rows);
}

int TIOAssociationBlockView::RegistersInRow(int) {
    if (FRows.isEmpty())
        return 1;
    const TIORegisterDescription& first = LocalView(0).Description;
    if (!AssocIsTwoRegisterValue(first))
        return 1;
    // A single row that starts on the second half of a value maps just that register.
    if (FRows.size() == 1 && AssocIsSecondOfTwo(first))
        return 1;
    return 2;
}

void TIOAssociationBlockView::StoreRows() {
    TIOAssociationBlock* block = Block();
    if (!block || FRows.isEmpty())
        return;
    const TIORegisterDescription local = LocalView(0).Description;
    std::int32_t firstLocal = FRows[0].Local.Register;
    // A start on a second half is moved back to the value's first register when the value is a
    // float or the block has more rows: three rows from 101, a second half, are stored from 100.
    if (AssocIsSecondOfTwo(local) && (IsFloatRegisterType(local.RegType) || FRows.size() > 1))
        --firstLocal;
    std::int32_t firstRemote = FRows[0].Remote.Register;
    if (RemoteUnit() && firstRemote >= 0) {
        const TIORegisterDescription remote = RemoteView(0).Description;
        if (AssocIsFirstOfTwo(local) && AssocIsSecondOfTwo(remote))
            --firstRemote;
        else if (AssocIsSecondOfTwo(local) && AssocIsFirstOfTwo(remote))
            ++firstRemote;
    }
    // Back from rows to registers: three rows of two-register values store a count of 6. The
    // notification from SetBlock rebuilds FRows, so everything needed from the rows is read before
    // it.
    const int count = int(FRows.size()) * RegistersInRow(0);
    block->SetBlock(firstLocal, firstRemote, count);
}

// Accepts the first row only and derives the others from it. StoreRows may move the start to the
// beginning of its value, and the reload that follows then shows the moved start.
void TIOAssociationBlockView::SetLocalRegister(int row, std::int32_t registerNumber) {
    if (row != 0 || FRows.isEmpty())
        return;
    FRows[0].Local.SetRegister(registerNumber);
    BuildRows(registerNumber, FRows[0].Remote.Register, int(FRows.size()));
    StoreRows();
}

void TIOAssociationBlockView::SetRemoteRegister(int row, std::int32_t registerNumber) {
    if (row != 0 || FRows.isEmpty())
        return;
    BuildRows(FRows[0].Local.Register, registerNumber, int(FRows.size()));
    StoreRows();
}

void TIOAssociationBlockView::SetRowCount(int count) {
    // The starts are read from the first row, so one has to exist; a count below 1 is raised to 1.
    if (FRows.isEmpty())
        FRows.resize(1);
    BuildRows(FRows[0].Local.Register, FRows[0].Remote.Register, std::max(1, count));
    StoreRows();
}

void TIOAssociationBlockView::ValidateBlockSide(int row, bool local) {
    TRegView& view = local ? FRows[row].Local : FRows[row].Remote;
    view.Status.Clear();
    view.Status.Validated = true;
    TUnitBase* unit = local ? LocalUnit() : RemoteUnit();
    if (!unit)
        return;
    const bool tested = local ? view.Register > 0 : view.Register >= 0;
    if (!tested)
        return;
    const TRegView& first = local ? LocalView(0) : RemoteView(0);
    const TRegView& mine = local ? LocalView(row) : RemoteView(row);
    // The block must lie within one range. A later row fails when it is in no range or in another
    // one than the start; if the start itself is in none, every tested row is marked, with a text
    // of its own for the first.
    if (first.InRange) {
        if (!mine.InRange || mine.Range != first.Range)
            view.Status.Add(2, QStringLiteral("This address may not be included in this mapping"));
    } else
        view.Status.Add(2, row == 0 ? QStringLiteral("Invalid addresss")
                                    : QStringLiteral("Invalid start addresss"));
}

void TIOAssociationBlockView::ValidateLocal(int row) {
    ValidateBlockSide(row, true);
}

void TIOAssociationBlockView::ValidateRemote(int row) {
    ValidateBlockSide(row, false);
}

// Blocks use modes of their own, 8 for the side written into and 4 for the side read from;
// OpenSelectorDialog tests for 8 along with 2.
int TIOAssociationBlockView::LocalSelectorMode() const {
    return Association() && Association()->IsWriting() ? 4 : 8;
}

int TIOAssociationBlockView::RemoteSelectorMode() const {
    return Association() && Association()->IsWriting() ? 8 : 4;
}

// ---- random ----

void TIOAssociationRandomView::CreateForObject(QObject* owner, TObject* description, TObject* object) {
    TIOAssociationBaseView::CreateForObject(owner, description, object);
    FRowsOfValues = true;
}

TIOAssociationRandom* TIOAssociationRandomView::Random() const {
    return dynamic_cast<TIOAssociationRandom*>(Association());
}

// Turns one grid row into the register pairs to store. A two-register value gives two pairs, one
// for each half, and anything else gives the pair as it is, including a lone second half that is
// not part of a float.
TRegisterPairs TIOAssociationRandomView::PairsOfRow(std::int32_t local, std::int32_t remote) {
    const TIORegisterDescription description = DescriptionIn(LocalUnit(), local);
    const bool floatSecond = AssocIsSecondOfTwo(description) && IsFloatRegisterType(description.RegType);
    if (!AssocIsFirstOfTwo(description) && !floatSecond)
        return {{local, remote}};
    const std::int32_t start = floatSecond ? local - 1 : local;
    // The remote side is moved to the start of its value as well: local 40, a first half, with
    // remote 11, a second half, gives (40,10) and (41,11).
    if (remote >= 0 && RemoteUnit() && AssocIsSecondOfTwo(DescriptionIn(RemoteUnit(), remote)))
        --remote;
    // An unset remote side stays -1 in both pairs instead of counting up to 0.
    return {{start, remote}, {start + 1, remote < 0 ? -1 : remote + 1}};
}

TRegisterPairs TIOAssociationRandomView::AlignPairs(const TRegisterPairs& pairs) {
    TRegisterPairs aligned;
    for (int i = 0; i < pairs.size(); ++i) {
        const TRegisterPair& pair = pairs[i];
        const TIORegisterDescription description = DescriptionIn(LocalUnit(), pair.Local);
        const bool first = AssocIsFirstOfTwo(description);
        const bool floatSecond = AssocIsSecondOfTwo(description) && IsFloatRegisterType(description.RegType);
        if (!first && !floatSecond) {
            aligned.append(pair);
            continue;
        }
        TRegisterPair start = pair;
        // A float's second half is led back to its first register, and an even remote number goes
        // back with it: (41,10) becomes (40,9), while (41,9) becomes (40,9) with the remote number
        // kept.
        if (floatSecond) {
            start.Local = pair.Local - 1;
            if (pair.Remote >= 0 && pair.Remote % 2 == 0)
                start.Remote = pair.Remote - 1;
        }
        const bool followed = i + 1 < pairs.size() && pairs[i + 1].Local == start.Local + 1;
        // The second half follows in the list and is handled in its own turn, so only the first is
        // added here.
        if (followed && first) {
            aligned.append(start);
            continue;
        }
        // The pairs that storing the value's row gives, so that loading and storing agree.
        aligned.append(PairsOfRow(start.Local, start.Remote));
    }
    // A float's second half adds both of its pairs again: (40,9), (41,10) first grows to (40,9),
    // (40,9), (41,10) and is brought back to two pairs here.
    return AssocWithoutLaterDuplicates(aligned);
}

void TIOAssociationRandomView::BuildRows() {
    FRows.clear();
    const TIOAssociationRandom* random = Random();
    if (!random)
        return;
    const TRegisterPairs& pairs = random->Pairs();
    for (int i = 0; i < pairs.size(); ++i) {
        TRegAssociation row;
        row.Local.SetRegister(pairs[i].Local);
        row.Remote.SetRegister(pairs[i].Remote);
        FRows.append(row);
        const TIORegisterDescription description = DescriptionIn(LocalUnit(), pairs[i].Local);
        // Folds the two halves of a value into one row, but only when the next pair is exactly the
        // one PairsOfRow would make. (40,9), (41,10) is one row; (40,9), (41,20) stays two, so
        // that the differing remote register remains visible.
        if (AssocIsFirstOfTwo(description) && i + 1 < pairs.size() &&
            pairs[i + 1] == TRegisterPair{pairs[i].Local + 1, pairs[i].Remote < 0 ? -1 : pairs[i].Remote + 1})
            ++i;
    }
}

// Compares the two register numbers alone and keeps the first row of each pair. It changes the
// rows of the grid, not the pairs of the association.
void TIOAssociationRandomView::RemoveDuplicateRows() {
    TRegAssociationArray kept;
    for (const TRegAssociation& row : FRows)
        if (std::none_of(kept.begin(), kept.end(), [&](const TRegAssociation& other) {
                return other.Local.Register == row.Local.Register &&
                       other.Remote.Register == row.Remote.Register;
            }))
            kept.append(row);
    FRows = kept;
}

void TIOAssociationRandomView::LoadRows() {
    TIOAssociationRandom* random = Random();
    if (!random) {
        FRows.clear();
        return;
    }
    // Shows the pairs as stored. They are aligned to whole values only in AlignAndLoad, since a
    // reload after a notification must not store anew.
    BuildRows();
}

void TIOAssociationRandomView::SetRemoteUnit(TUnitBase* unit) {
    // Compared before the base class sets the new unit; afterwards the two would be equal.
    const bool other = unit != RemoteUnit();
    TIOAssociationBaseView::SetRemoteUnit(unit);
    if (other)
        AlignAndLoad();
}

void TIOAssociationRandomView::AlignAndLoad() {
    // Without a local unit there are no descriptions to align by, so the pairs are shown as they
    // are.
    if (!Random() || !LocalUnit()) {
        LoadRows();
        return;
    }
    // The pairs aligned to whole values, built, stored and built again.
    const TRegisterPairs aligned = AlignPairs(Random()->Pairs());
    // Stored only when the alignment changed something, which spares listeners a notification.
    if (aligned != Random()->Pairs())
        Random()->SetPairs(aligned);
    StoreRows();
    BuildRows();
    RemoveDuplicateRows();
    ItemChanged();
}

void TIOAssociationRandomView::StoreRows() {
    TIOAssociationRandom* random = Random();
    if (!random)
        return;
    // All pairs are collected before SetPairs, because its notification rebuilds the FRows that
    // this loop reads.
    TRegisterPairs pairs;
    for (const TRegAssociation& row : FRows)
        pairs.append(PairsOfRow(row.Local.Register, row.Remote.Register));
    random->SetPairs(pairs);
}

void TIOAssociationRandomView::SetRowCount(int count) {
    const int rows = std::max(1, count);
    // Rows are dropped from the end and added unset, so the rows that remain keep their registers.
    while (FRows.size() > rows)
        FRows.removeLast();
    while (FRows.size() < rows)
        FRows.append(TRegAssociation{});
    StoreRows();
}

int TIOAssociationRandomView::RegistersInRow(int row) {
    if (row < 0 || row >= FRows.size())
        return 1;
    return AssocIsTwoRegisterValue(LocalView(row).Description) ? 2 : 1;
}

void TIOAssociationRandomView::ValidateLocal(int row) {
    ValidateRandomSide(FRows[row].Local, LocalUnit(), true);
}

void TIOAssociationRandomView::ValidateRemote(int row) {
    ValidateRandomSide(FRows[row].Remote, RemoteUnit(), false);
}

void TIOAssociationRandomView::AddRow() {
    FRows.append(TRegAssociation{});
    // Storing reloads the rows from the association, so a row whose pairs go beyond its maximum
    // disappears again.
    StoreRows();
}

void TIOAssociationRandomView::DeleteRow(int row) {
    if (row < 0 || row >= FRows.size())
        return;
    // Removing the only row stores an empty list, which SetPairs turns into one unset pair, so an
    // empty row comes back.
    FRows.removeAt(row);
    StoreRows();
}

void TIOAssociationRandomView::Cleanup() {
    TIOAssociationRandom* random = Random();
    if (!random)
        return;
    TRegisterPairs pairs = random->Pairs();
    // Runs backwards so that a removal does not shift the pairs still to be tested, and stops at
    // the last one. (-1,-1), (5,2), (-1,-1) becomes (5,2); two unset pairs leave one. A pair with
    // one side set stays.
    for (int i = int(pairs.size()) - 1; i >= 0 && pairs.size() > 1; --i)
        if (pairs[i].Local < 0 && pairs[i].Remote < 0)
            pairs.removeAt(i);
    random->SetPairs(pairs);
}
