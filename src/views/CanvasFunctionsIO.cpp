/*
 * Lets a user choose a unit's register by name or number, and draws registers as text or icons in
 * grid cells. TIORegisterSelection keeps the rules and the state, while the combo box and the edit
 * supply the widget side through its virtual methods. Typed text or a picked item becomes a stored
 * register, then the range state is refreshed, and only then are the events fired. Item positions
 * must match the positions in the description list, because a selected index is used directly to
 * look up its register. The grid drop-down follows the same idea without ranges or counts, and the
 * cell functions at the end ask the object's owner unit for the description.
 */
#include "CanvasFunctionsIO.h"

#include "GridsOverride.h"
#include "ProgramResources.h"
#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/gui/SpinEdit.h"
#include "project/UnitObject.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Keeps the order and length of the descriptions, nameless ones included, so that item i always
// stands for description i.
QStringList DescriptionNames(const TIORegisterDescriptionArray& descriptions) {
    QStringList names;
    names.reserve(descriptions.size());
    for (const TIORegisterDescription& description : descriptions)
        names.append(description.Name);
    return names;
}

// A negative result means the register is not listed; callers pass it on as "no selection".
int IndexOfDescription(const TIORegisterDescriptionArray& descriptions, std::int32_t registerNumber) {
    return FindIORegisterDescription(descriptions, registerNumber, 0);
}

// The separator goes in only between lines, so a first message gets no blank line before it.
void AppendLine(QString& text, const QString& line) {
    if (!text.isEmpty())
        text += QStringLiteral("\r\n");
    text += line;
}

// Items of a fixed height.
class TFixedHeightDelegate : public QStyledItemDelegate {
public:
    TFixedHeightDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), FHeight(height) {}
    // The width still comes from the style, so long names are measured as usual; only the height
    // is replaced.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), FHeight};
    }

private:
    int FHeight;
};

// Draws nothing when the widget is not a draw grid, when it has no canvas, or when the index lies
// outside the image list, so callers need not check these themselves.
void DrawProgramIOImage(int imageIndex, QWidget* grid, const QRect& rect) {
    const TDrawGrid* drawGrid = AsDrawGrid(grid);
    QPainter* canvas = drawGrid ? drawGrid->Canvas() : nullptr;
    const QList<QIcon>& images = ProgramResources().ImageList_IOType;
    if (!canvas || imageIndex < 0 || imageIndex >= images.size())
        return;
    // Uses the icon's first available size to avoid scaling, and 16 by 16 when the icon reports
    // none.
    const QSize size = images[imageIndex].availableSizes().value(0, QSize(16, 16));
    canvas->drawPixmap(rect.topLeft(), images[imageIndex].pixmap(size));
}

} // namespace

// ---- TIORegisterSelection ----

std::int32_t TIORegisterSelection::GetRegister() const {
    // A selected item wins over the stored number, so code that stores a register without an item
    // must also clear the selection.
    const int index = SelectedIndex();
    return index >= 0 && index < FDescriptions.size() ? FDescriptions[index].Register : FRegister;
}

void TIORegisterSelection::SetRegister(std::int32_t registerNumber) {
    FRegister = registerNumber;
    RefreshSelection();
}

void TIORegisterSelection::SetRegisterList(const TIORegisterDescriptionArray& descriptions) {
    // Read before the list is replaced, because the selected index only has meaning against the
    // old descriptions. If item 2 was register 40, then 40 is kept and looked up again, wherever
    // it stands in the new list.
    const std::int32_t kept = GetRegister();
    FDescriptions = descriptions;
    ReplaceItems(DescriptionNames(descriptions));
    FRegister = kept;
    RefreshSelection();
}

void TIORegisterSelection::SetRestrictionRanges(const TIOAddressRestrictionRangeArray& ranges) {
    // The array holds plain pointers and nothing here deletes them, so the ranges must outlive
    // their use by this selection. The offered items do not change until RebuildRegisterList is
    // called.
    FRanges = ranges;
    RefreshRangeState();
}

void TIORegisterSelection::RebuildRegisterList() {
    // Filters the list as it stands now, so it can only get shorter. After the ranges widen, set
    // the full list again before calling this.
    SetRegisterList(FilterIORegisterDescriptionsByRanges(FDescriptions, FRanges));
}

int TIORegisterSelection::IndexOfRegister(std::int32_t registerNumber) const {
    return IndexOfDescription(FDescriptions, registerNumber);
}

void TIORegisterSelection::RefreshRangeState() {
    const std::int32_t start = GetRegister();
    FStartInRange = FindRestrictionRange(FRanges, start, FStartRangeIndex, 0);
    // The last register is start + count - 1: start 100 with count 4 ends at 103. The start is
    // looked up first because its range index is passed to this second search.
    FEndInRange = FindRestrictionRange(FRanges, start + GetCount() - 1, FEndRangeIndex, FStartRangeIndex);
}

const TIOAddressRestrictionRange* TIORegisterSelection::StartRange() const {
    // The index is also checked against the array, so the result is null instead of a read past
    // the end.
    return FStartInRange && FStartRangeIndex < FRanges.size() ? FRanges[FStartRangeIndex] : nullptr;
}

void TIORegisterSelection::RefreshSelection() {
    const int index = IndexOfRegister(FRegister);
    // The item has to be selected before the range state is refreshed, since GetRegister reads the
    // selection. The number is shown after that, because selecting -1 empties the text.
    SelectIndex(index);
    RefreshRangeState();
    if (index < 0 && FStartInRange)
        ShowText(QString::number(FRegister));
    FitCountToBlock();
    if (GetRegister() < 1)
        ShowText({});
}

void TIORegisterSelection::FitCountToBlock() {
    const TIOAddressRestrictionRange* range = StartRange();
    if (!range || !range->EvenCountReq() || !FCountEditor)
        return;
    const int held = FCountEditor->Value();
    // Lowers the editor's value, for example 5 to 4, and leaves FCount alone; FCount changes only
    // through SetCount.
    if (held > 0 && held % 2 == 1)
        FCountEditor->SetValue(held - 1);
}

void TIORegisterSelection::SetCount(int n) {
    RefreshRangeState();
    const TIOAddressRestrictionRange* range = StartRange();
    if (!FCountTyping && FCountEditor && range && range->EvenCountReq() && n > 0 && n % 2 == 1) {
        const int current = FCount;
        // Continues in the direction the user stepped. With FCount 4, a step down to 3 gives 2 and
        // a step up to 5 gives 6; a step from 2 down to 1 goes back to 2, because below 3 it only
        // rounds up. An odd count equal to the current one stays.
        const int stepped = n >= 3 && n < current ? n - 1 : n == current ? n : n + 1;
        if (FCountEditor->Value() != stepped)
            FCountEditor->SetValue(stepped);
        // FCount is not changed on this path; the stepped value has to arrive through another
        // SetCount call.
        return;
    }
    FCount = n < 1 ? 1 : n;
}

void TIORegisterSelection::SetCountEditor(TSpinEdit* editor) {
    FCountEditor = editor;
}

bool TIORegisterSelection::Validate() {
    RefreshRangeState();
    if (!FStartInRange) {
        FMessage = QStringLiteral("Invalid selection");
        return false;
    }
    // Both ends being in some range is not enough: a block that starts in one range and ends in
    // the next is refused as well.
    if (!FEndInRange || FEndRangeIndex != FStartRangeIndex) {
        FMessage = QStringLiteral("Past end of block");
        return false;
    }
    FMessage.clear();
    const TIOAddressRestrictionRange& range = *FRanges[FStartRangeIndex];
    const std::int32_t start = GetRegister();
    if (range.EvenReq() && start > 0 && start % 2 == 1)
        FMessage = QStringLiteral("Even Start Address Required");
    if (range.OddReq() && start > 0 && start % 2 == 0)
        FMessage = QStringLiteral("Odd Start Address Required");
    // Checked only when a count editor is linked. Start 7 with count 3, in a range that wants both
    // even, yields two lines: the start message, then this one.
    if (FCountEditor && start > 0 && range.EvenCountReq() && GetCount() % 2 == 1)
        AppendLine(FMessage, QStringLiteral("Even Count Required"));
    return FMessage.isEmpty();
}

TIORegisterDescription TIORegisterSelection::GetRegisterDescription(int offset) const {
    const int index = SelectedIndex();
    // Here the offset counts list items, while the fallback below adds it to the register number.
    // The fallback also serves offsets that run past either end of the list.
    if (index >= 0 && index + offset >= 0 && index + offset < FDescriptions.size())
        return FDescriptions[index + offset];
    return IORegisterDescriptionFromRanges(FRanges, GetRegister() + offset);
}

bool TIORegisterSelection::StartsInBitRange(bool refresh) {
    // With refresh false the answer rests on the last refreshed state, so it is only current if
    // neither the register nor the ranges have changed since.
    if (refresh)
        RefreshRangeState();
    const TIOAddressRestrictionRange* range = StartRange();
    return range && range->Type() == DT_Bit;
}

// ---- TComboBox_IOSelector ----

TComboBox_IOSelector::TComboBox_IOSelector(QWidget* owner) : QComboBox(owner) {
    setEditable(true);
    // Without NoInsert, Enter could add the typed text as a new item, and the items would no
    // longer match the descriptions by position. The completer is removed so that typed text is
    // not completed to an item name before it is committed.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    FCommitTimer = new QTimer(this);
    FCommitTimer->setSingleShot(true);
    FCommitTimer->setInterval(CommitDelayMs);
    connect(FCommitTimer, &QTimer::timeout, this, Guarded([this] { TimerCommit(); }));
    // Qt emits activated only for choices made by the user, so selecting an item from code never
    // reaches SelectionChanged.
    connect(this, &QComboBox::activated, this, Guarded([this] { SelectionChanged(); }));
    connect(this, &QComboBox::editTextChanged, this, Guarded([this] {
                // editTextChanged also fires when code sets the text; FSetting lets only the
                // user's edits through to OnChange.
                if (!FSetting)
                    Fire(OnChange, this);
            }));
}

void TComboBox_IOSelector::Fire(const TSelectorEvent& event, QObject* sender) {
    if (event)
        event(sender);
}

void TComboBox_IOSelector::AlignToLabel(const QLabel* label, int gap) {
    move(label->x() + label->width() + ScaleValue(gap), label->y());
}

void TComboBox_IOSelector::SelectIndex(int index) {
    // The flag is simply cleared afterwards, not restored, so these setters must not be nested
    // inside one another.
    FSetting = true;
    setCurrentIndex(index);
    FSetting = false;
}

void TComboBox_IOSelector::ReplaceItems(const QStringList& names) {
    FSetting = true;
    clear();
    addItems(names);
    // Adding items to an empty combo box makes the first one current; this undoes it, so that no
    // register appears chosen.
    setCurrentIndex(-1);
    FSetting = false;
}

void TComboBox_IOSelector::ShowText(const QString& text) {
    if (!isEditable())
        return;
    FSetting = true;
    setEditText(text);
    FSetting = false;
}

void TComboBox_IOSelector::CommitText() {
    // Stops a pending timer from committing the same text a second time.
    FCommitTimer->stop();
    const QString text = currentText();
    // Names are tried before numbers and must match in case, so an item whose name is "5" is
    // selected as that item, whatever its register.
    if (const int item = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive); item >= 0) {
        SelectIndex(item);
        StoreRegister(RegisterList()[item].Register);
    } else {
        bool isNumber = false;
        const int number = text.trimmed().toInt(&isNumber, 10);
        if (isNumber && number >= 0)
            SetRegister(number);
        else {
            // Both steps are needed: a still selected item would hide the -1 in GetRegister.
            StoreRegister(-1);
            SelectIndex(-1);
        }
        // Clearing the selection wiped the edit line, so the text goes back as typed and the user
        // can correct it, even where the number lies in no range.
        if (currentIndex() < 0)
            ShowText(text);
    }
    // Refreshed before the event, so that handlers see the state of the new block. Remembering the
    // text keeps focusOutEvent from committing it again.
    RefreshRangeState();
    FLastCommitted = text;
    Fire(OnRegisterCommitted, this);
}

void TComboBox_IOSelector::TimerCommit() {
    // OnRegisterCommitted fires inside CommitText and therefore comes before OnTimerCommitted.
    CommitText();
    Fire(OnTimerCommitted, this);
}

void TComboBox_IOSelector::SelectionChanged() {
    FCommitTimer->stop();
    if (const int index = currentIndex(); index >= 0 && index < RegisterList().size())
        StoreRegister(RegisterList()[index].Register);
    RefreshRangeState();
    FitCountToBlock();
    FLastCommitted = currentText();
    Fire(OnSelect, this);
}

void TComboBox_IOSelector::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        GuardedCall([this] { CommitText(); });
        // Accepting the event and skipping the base class keeps Enter from reaching the dialog,
        // where it would press the default button.
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TComboBox_IOSelector::keyReleaseEvent(QKeyEvent* event) {
    QComboBox::keyReleaseEvent(event);
    switch (event->key()) {
    // The Tab that moved focus here is released in this control, and Enter has already committed
    // on its press; neither may start the timer.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break;
    default:
        // Starting a running timer restarts it, so typing 123 quickly gives one commit, 200 ms
        // after the last key is released.
        FCommitTimer->start();
        break;
    }
}

void TComboBox_IOSelector::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // Sets the baseline for focusOutEvent: leaving with the same text commits nothing.
    FLastCommitted = currentText();
}

void TComboBox_IOSelector::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening the drop-down list also takes the focus away, but the user has not left the control
    // then.
    if (event->reason() != Qt::PopupFocusReason && currentText() != FLastCommitted)
        GuardedCall([this] { CommitText(); });
}

// ---- TEdit_IOSelector ----

TEdit_IOSelector::TEdit_IOSelector(QWidget* owner) : QLineEdit(owner) {}

void TEdit_IOSelector::SelectIndex(int index) {
    // An index outside the list counts as -1, which also empties the text.
    FSelected = index >= 0 && index < RegisterList().size() ? index : -1;
    setText(FSelected >= 0 ? RegisterList()[FSelected].Name : QString());
}

void TEdit_IOSelector::SetSelectedIndex(int index) {
    SelectIndex(index);
    // Clearing the selection leaves the stored register in place, and GetRegister then returns it.
    if (FSelected >= 0)
        StoreRegister(RegisterList()[FSelected].Register);
    RefreshRangeState();
}

// ---- TComboBoxIODropDown ----

TComboBoxIODropDown::TComboBoxIODropDown(QWidget* owner) : TComboBoxTemp(owner) {}

std::int32_t TComboBoxIODropDown::GetRegister() const {
    const int index = currentIndex();
    return index >= 0 && index < FDescriptions.size() ? FDescriptions[index].Register : FRegister;
}

void TComboBoxIODropDown::SetRegister(std::int32_t registerNumber) {
    // Stored even when no item matches, so an unlisted register is still returned by GetRegister
    // after the selection becomes -1.
    FRegister = registerNumber;
    const int index = IndexOfDescription(FDescriptions, registerNumber);
    setCurrentIndex(index);
    if (index < 0 && isEditable())
        setEditText(QString::number(registerNumber));
}

void TComboBoxIODropDown::SetRegisterList(const TIORegisterDescriptionArray& descriptions) {
    // Taken before the list changes, as the current index belongs to the old one. SetRegister then
    // also replaces the first item, which addItems makes current.
    const std::int32_t kept = GetRegister();
    FDescriptions = descriptions;
    clear();
    addItems(DescriptionNames(descriptions));
    SetRegister(kept);
}

void TComboBoxIODropDown::SetItemHeight(int height) {
    FItemHeight = height;
    // The drop-down is the delegate's parent, so the delegate cannot outlive it.
    setItemDelegate(new TFixedHeightDelegate(this, height));
}

TComboBoxIODropDown* CreateIODropDownEditor(TDrawGrid* grid, TListViewItem* rowItem, int row,
                                            const TDisplayProperties& properties, int column) {
    const QRect rect = properties.HasRect ? properties.Rect : grid->CellRect(grid->Col(), grid->Row());
    // Made a sibling of the grid where the grid has a parent, and owned by whichever widget is
    // passed here.
    auto* editor = new TComboBoxIODropDown(grid->parentWidget() ? grid->parentWidget() : grid);
    editor->SetGrid(grid);
    editor->SetCol(column);
    editor->SetRowItem(rowItem);
    editor->SetLine(0);
    editor->SetRow(row);
    editor->setEditable(false);
    // Makes the items a little lower than the cell: with a 24 pixel cell and ScaleValue(6) giving
    // 6, the height is 19.
    editor->SetItemHeight(rect.height() - ScaleValue(6) + 1);
    return editor;
}

TComboBoxIODropDown* AsComboBoxIODropDown(QObject* object) {
    return qobject_cast<TComboBoxIODropDown*>(object);
}

// ---- cell texts and icons ----

TIORegisterDescription GetOwnerUnitRegisterDescription(TObject* object, std::int32_t registerNumber) {
    TIORegisterDescription description;
    // Initialized first, because without an owner unit this is what the caller gets back.
    InitIORegisterDescription(description);
    if (TUnit* unit = FindOwnerUnit(object))
        unit->GetRegisterDescription(registerNumber, description);
    return description;
}

QString IORegisterCellText(TObject* object, std::int32_t registerNumber, bool showDisabled) {
    // Tested before the unit is looked up, so "Disabled" also appears for objects that belong to
    // no unit.
    if (showDisabled && registerNumber <= 0)
        return QStringLiteral("Disabled");
    if (!FindOwnerUnit(object))
        return QString::number(registerNumber);
    const TIORegisterDescription description = GetOwnerUnitRegisterDescription(object, registerNumber);
    if (description.RegType == IORegTypeNotDefined || description.Name.isEmpty())
        return QString::number(registerNumber);
    if (description.RegsPerValue < 2)
        return description.Name;
    // Part 0 is the low half and any other part the high one: a two-register value named Temp
    // reads "Temp - Low", then "Temp - High".
    return description.Name +
           (description.PartIndex == 0 ? QStringLiteral(" - Low") : QStringLiteral(" - High"));
}

void DrawIORegisterCellText(TObject* object, std::int32_t registerNumber, QWidget* grid, bool showDisabled,
                            const TDisplayProperties& properties, TGridDrawState, const QRect& rect) {
    if (showDisabled && registerNumber <= 0) {
        DrawCellText(QStringLiteral("Disabled"), grid, rect, properties);
        return;
    }
    if (!FindOwnerUnit(object)) {
        DrawCellText(QString::number(registerNumber), grid, rect, properties);
        return;
    }
    const TIORegisterDescription description = GetOwnerUnitRegisterDescription(object, registerNumber);
    // A register the unit does not describe is marked, while one that is described but has no name
    // shows its number in the normal cell style.
    if (description.RegType == IORegTypeNotDefined)
        DrawCellText(QString::number(registerNumber), grid, rect, CopyCellProperties(properties, true));
    else if (description.Name.isEmpty())
        DrawCellText(QString::number(registerNumber), grid, rect, properties);
    else
        DrawCellText(description.Name, grid, rect, properties);
}

void DrawRowRegisterCell(TListViewItem& row, std::int32_t registerNumber, QWidget* grid,
                         const TDisplayProperties& properties, TGridDrawState state, const QRect& rect) {
    // Passes false for showDisabled, so a register of 0 or less is looked up like any other and
    // does not read "Disabled".
    DrawIORegisterCellText(row.ViewedObject(), registerNumber, grid, false, properties, state,
                           row.GetTextRect(rect));
}

void DrawIORegisterIcon(TUnitBase* unit, std::int32_t registerNumber, QWidget* grid,
                        const TDisplayProperties&, TGridDrawState, const QRect& rect) {
    TIOs* ios = unit ? unit->IOs() : nullptr;
    // A null unit or a missing I/O list gives 0, which means no icon here, although 0 is a valid
    // index for DrawProgramIOImage.
    if (const int icon = ios ? ios->GetRegisterIcon(registerNumber) : 0; icon > 0)
        DrawProgramIOImage(icon, grid, rect);
}

void DrawIORegisterTypeIcon(std::uint8_t regType, bool selected, QWidget* grid, const TDisplayProperties&,
                            TGridDrawState, const QRect& rect) {
    // Unlike the register icon above, index 0 is drawn here; only indexes outside the image list
    // are skipped.
    DrawProgramIOImage(IORegisterTypeImageIndex(regType, selected), grid, rect);
}
