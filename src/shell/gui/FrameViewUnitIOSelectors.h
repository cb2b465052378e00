// The pages of the "I/O Selector": one page per allowed register range.
#pragma once

#include "FrameViewUnitGeneric.h"
#include "project/IOAddressingRestrictions.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QPushButton;
class QStackedWidget;
class TFrame_ViewUnitIOSelector;

// Pages behind button-style tabs that wrap into as many rows as the width needs, so every tab stays in
// sight however many ranges a unit has.
class TButtonPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TButtonPageControl(QWidget* parent);

    // A new page (the sheet to place a frame on) with its tab.
    QWidget* AddPage(const QString& caption);
    int PageCount() const { return int(FTabs.size()); }
    int ActivePageIndex() const;
    // Nothing for an index out of range.
    void SetActivePageIndex(int index);
    QPushButton* Tab(int index) const { return FTabs.value(index); }
    QWidget* Sheet(int index) const;

    // After the user or the code changed the page.
    std::function<void()> OnChange;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    QList<QPushButton*> FTabs;
    QButtonGroup* FGroup;
    QStackedWidget* FStack;
};

// The page control of the selector; the options and the count it hands to the pages it creates.
class TFrame_ViewUnitIOSelectors : public TFrame_ViewUnitGeneric {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewUnitIOSelectors)
public:
    TFrame_ViewUnitIOSelectors();
    ~TFrame_ViewUnitIOSelectors() override;

    TFrame_ViewUnitIOSelector* AddRangePage(const QString& caption, std::int32_t first, std::int32_t last);
    void AddRangePages(const TIOAddressRestrictionRangeArray& ranges);
    // The unit's ranges (the filter picks the catalogue's range list) of the data types and direction,
    // sorted by direction when asked.
    void AddPagesForRegisterTypes(const TDataTypeArray& types, std::uint8_t direction, bool inputsFirst,
                                  bool sort, int rangeFilter);
    // Selects the register on every page; the page that holds it becomes the current one.
    void ShowRegister(std::int32_t registerNumber);
    // Pages that do not hold the register only take the count; the one that does becomes current, takes
    // the count and selects the register.
    void SelectRange(std::int32_t registerNumber, int count);
    void SetCount(int count);
    void SetCurrentRegister(std::int32_t registerNumber);
    // The current page's; -1 and false without pages.
    std::int32_t GetSelectedRegister() const;
    bool IsSelectionValid() const;
    TFrame_ViewUnitIOSelector* CurrentPage() const;
    TFrame_ViewUnitIOSelector* Page(int index) const;
    int PageCount() const { return int(FPages.size()); }

    // A page's selection changed, or the tab did.
    void PageChanged(TFrame_ViewUnitIOSelector* page);

    bool IgnoreUsed() const { return FIgnoreUsed; }
    void SetIgnoreUsed(bool ignore) { FIgnoreUsed = ignore; }
    bool AllowUsed() const { return FAllowUsed; }
    void SetAllowUsed(bool allow) { FAllowUsed = allow; }

    // The dialog's handler of the pages' changes.
    std::function<void()> OnPagesChanged;

    TButtonPageControl* PageControl = nullptr;

private:
    QList<QPointer<TFrame_ViewUnitIOSelector>> FPages;
    bool FIgnoreUsed = false;
    bool FAllowUsed = false;
    int FCount = 1;
};
