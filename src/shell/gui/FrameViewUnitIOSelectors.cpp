#include "FrameViewUnitIOSelectors.h"

#include "FrameViewUnitIOSelector.h"
#include "foundation/ExceptionGuard.h"
#include "project/IOsObject.h"
#include "project/UnitObject.h"
#include "views/AlignControls.h"
#include "views/ScreenScale.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUnitIOSelectors, TFrame_ViewUnitGeneric)

namespace {

constexpr int kPageTabHeight = 24;
constexpr int kPageTabPadding = 16;
// The range filter that picks the I/O list's own ranges.
constexpr int kIOListRanges = 1;

} // namespace

// ---- TButtonPageControl ----

TButtonPageControl::TButtonPageControl(QWidget* parent)
    : QWidget(parent), FGroup(new QButtonGroup(this)), FStack(new QStackedWidget(this)) {
    FGroup->setExclusive(true);
    connect(FGroup, &QButtonGroup::idClicked, this, Guarded([this](int id) {
                FStack->setCurrentIndex(id);
                if (OnChange)
                    OnChange();
            }));
}

QWidget* TButtonPageControl::AddPage(const QString& caption) {
    auto* tab = new QPushButton(caption, this);
    tab->setObjectName(QStringLiteral("Tab_%1").arg(FTabs.size()));
    tab->setCheckable(true);
    tab->setFocusPolicy(Qt::TabFocus);
    FGroup->addButton(tab, int(FTabs.size()));
    FTabs.append(tab);
    auto* sheet = new QWidget(FStack);
    sheet->setObjectName(QStringLiteral("TabSheet_%1").arg(FStack->count()));
    FStack->addWidget(sheet);
    if (FTabs.size() == 1)
        tab->setChecked(true);
    tab->show();
    Arrange();
    return sheet;
}

int TButtonPageControl::ActivePageIndex() const {
    return FTabs.isEmpty() ? -1 : FStack->currentIndex();
}

void TButtonPageControl::SetActivePageIndex(int index) {
    if (index < 0 || index >= FTabs.size() || index == ActivePageIndex())
        return;
    FTabs[index]->setChecked(true);
    FStack->setCurrentIndex(index);
    if (OnChange)
        OnChange();
}

QWidget* TButtonPageControl::Sheet(int index) const {
    return FStack->widget(index);
}

void TButtonPageControl::Arrange() {
    int left = 0;
    int top = 0;
    const int height = ScaleValue(kPageTabHeight);
    for (QPushButton* tab : FTabs) {
        const int tabWidth = tab->fontMetrics().horizontalAdvance(tab->text()) + ScaleValue(kPageTabPadding);
        if (left > 0 && left + tabWidth > width()) {
            top += height;
            left = 0;
        }
        tab->setGeometry(left, top, tabWidth, height);
        left += tabWidth;
    }
    const int tabs = FTabs.isEmpty() ? 0 : top + height;
    FStack->setGeometry(0, tabs, width(), std::max(0, QWidget::height() - tabs));
}

void TButtonPageControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

// ---- TFrame_ViewUnitIOSelectors ----

TFrame_ViewUnitIOSelectors::TFrame_ViewUnitIOSelectors() {
    resize(ScaleValue(340), ScaleValue(360));
    PageControl = new TButtonPageControl(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(rect());
    SetAlign(PageControl, TAlign::alClient);
    PageControl->OnChange = [this] { PageChanged(CurrentPage()); };
}

TFrame_ViewUnitIOSelectors::~TFrame_ViewUnitIOSelectors() {
    for (const QPointer<TFrame_ViewUnitIOSelector>& page : FPages)
        delete page.data();
}

TFrame_ViewUnitIOSelector* TFrame_ViewUnitIOSelectors::AddRangePage(const QString& caption,
                                                                    std::int32_t first, std::int32_t last) {
    QWidget* sheet = PageControl->AddPage(caption);
    auto* page = TFrame_View::BuildForObject<TFrame_ViewUnitIOSelector>(sheet, Unit());
    page->SetIgnoreUsed(FIgnoreUsed);
    page->SetAllowUsed(FAllowUsed);
    page->SetCount(FCount);
    page->SetRange(first, last);
    page->setGeometry(sheet->rect());
    SetAlign(page, TAlign::alClient);
    page->SetPages(this);
    FPages.append(page);
    return page;
}

void TFrame_ViewUnitIOSelectors::AddRangePages(const TIOAddressRestrictionRangeArray& ranges) {
    for (const TIOAddressRestrictionRange* range : ranges)
        if (range)
            AddRangePage(range->Description(), range->First(), range->Last());
}

void TFrame_ViewUnitIOSelectors::AddPagesForRegisterTypes(const TDataTypeArray& types, std::uint8_t direction,
                                                          bool inputsFirst, bool sort, int rangeFilter) {
    const TIOs* ios = Unit() ? Unit()->IOs() : nullptr;
    if (!ios)
        return;
    TIOAddressRestrictionRangeArray ranges = ios->GetUnitRanges(rangeFilter);
    // The catalogue holds only the I/O list's own range list: a filter that picks another list (the
    // source side of a mapping) is offered that one, not nothing.
    if (ranges.isEmpty())
        ranges = ios->GetUnitRanges(kIOListRanges);
    TIOAddressRestrictionRangeArray kept;
    for (const TIOAddressRestrictionRange* range : ranges)
        if (range && DataTypeInSet(range->Type(), types) && DirectionsMatch(range->Direction(), direction))
            kept.append(range);
    AddRangePages(sort ? SortRestrictionRangesByDirection(kept, inputsFirst) : kept);
}

void TFrame_ViewUnitIOSelectors::ShowRegister(std::int32_t registerNumber) {
    for (int i = 0; i < FPages.size(); ++i) {
        TFrame_ViewUnitIOSelector* page = FPages[i];
        page->ShowRegister(registerNumber);
        if (page->GridItem()->RangeHolds(registerNumber))
            PageControl->SetActivePageIndex(i);
    }
}

void TFrame_ViewUnitIOSelectors::SelectRange(std::int32_t registerNumber, int count) {
    FCount = count < 1 ? 1 : count;
    for (int i = 0; i < FPages.size(); ++i) {
        TFrame_ViewUnitIOSelector* page = FPages[i];
        page->SetCount(FCount);
        if (!page->GridItem()->RangeHolds(registerNumber))
            continue;
        PageControl->SetActivePageIndex(i);
        page->ShowRegister(registerNumber);
    }
}

void TFrame_ViewUnitIOSelectors::SetCount(int count) {
    FCount = count < 1 ? 1 : count;
    for (TFrame_ViewUnitIOSelector* page : FPages)
        page->SetCount(FCount);
}

void TFrame_ViewUnitIOSelectors::SetCurrentRegister(std::int32_t registerNumber) {
    for (TFrame_ViewUnitIOSelector* page : FPages)
        page->SetCurrentRegister(registerNumber);
    PageChanged(CurrentPage());
}

TFrame_ViewUnitIOSelector* TFrame_ViewUnitIOSelectors::CurrentPage() const {
    return FPages.value(PageControl->ActivePageIndex());
}

TFrame_ViewUnitIOSelector* TFrame_ViewUnitIOSelectors::Page(int index) const {
    return FPages.value(index);
}

std::int32_t TFrame_ViewUnitIOSelectors::GetSelectedRegister() const {
    const TFrame_ViewUnitIOSelector* page = CurrentPage();
    return page ? page->GetSelectedRegister() : -1;
}

bool TFrame_ViewUnitIOSelectors::IsSelectionValid() const {
    const TFrame_ViewUnitIOSelector* page = CurrentPage();
    return page && page->IsSelectionValid();
}

void TFrame_ViewUnitIOSelectors::PageChanged(TFrame_ViewUnitIOSelector* page) {
    if (page)
        page->ShowMessage();
    if (OnPagesChanged)
        OnPagesChanged();
}
