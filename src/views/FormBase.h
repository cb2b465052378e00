// The base of every window: rescaling, initial bounds, updating flag, idle tick and window list.
#pragma once

#include "Form.h"
#include "UpdatingFlag.h"
#include "foundation/ListBaseObject.h"
#include "foundation/gui/ControlDetails.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QMenu;

// The forms that a form lists in its window menu; it does not own them.
class TWindowList : public TListBase {
    T_DECLARE_CLASS(TWindowList)
public:
    using TListBase::TListBase;
};

using TNotifyEvent = std::function<void(QObject* sender)>;
using TMenuClickEvent = std::function<void(QAction* item)>;

// The base of every window of the program. It rescales itself once when asked through IRescaleControl,
// remembers its bounds on the first Loaded, runs its idle-message event on the idle tick and hands the tick
// to its direct children until one answers, and keeps a window list cross-registered with its owning form.
class TForm_Base : public TForm, public TUpdatingFlag, public IRescaleControl {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_Base)
public:
    explicit TForm_Base(QObject* owner);
    ~TForm_Base() override;

    // Called once by the main window: factor = its screen's logical pixels per inch / 96.
    void InitScreenScale();
    static bool IsScreenScaleSet();

    // Runs the procedure with the cursor shown; the previous cursor comes back also when it raises.
    static void RunWithCursor(Qt::CursorShape cursor, const std::function<void()>& procedure);

    // One menu item per TForm_Base of the list, reusing the items of the menu from the index of the first
    // marker minus one (0 without a marker) up to the index of the last marker minus one (the last item
    // without one, or when it is not in the menu); items are added when the range runs out and surplus
    // items of the range are hidden. Each item's data (Tag) is its form's index in the list; entries that
    // are no TForm_Base are skipped but keep their index.
    static void BuildWindowMenu(QMenu* menu, QAction* firstMarker, QAction* lastMarker,
                                const TMenuClickEvent& onClick, const TWindowList& list);
    // Shows the form of the window list at the item's Tag, bringing it to front when it is showing.
    void ShowWindowFromMenu(QObject* sender);

    void PlacePanelAtControl(QFrame* panel, const QWidget* control, bool makePlain);
    void FitClientHeight(const QWidget* control, int gap);
    void FitClientWidth(const QWidget* control, int gap);
    void FitClientToControls(const QWidget* control, const QWidget* button, int gap);

    // Rescaling when asked through IRescaleControl.
    virtual bool NeedsRescaleOnShow();
    virtual bool NeedsClientRescaleOnShow();
    virtual void RescaleOnShow();
    // Whether a child created with this form as owner may rescale itself; true at base.
    bool AllowChildRescale(QObject* child) override;
    // Commits the edit of the focused frame before a command changes the view; true at base.
    virtual bool CommitFocusedFrame();

    // IRescaleControl: the form itself is the size control.
    bool NeedsRescale() override { return NeedsRescaleOnShow(); }
    void Rescale(TControlDetails* details) override;
    bool IsCreatedForView() override { return FCreatedForView; }
    bool SizeControlWidthChanged() override;
    bool SizeControlHeightChanged() override;
    bool SizeControlTopChanged() override;
    bool IsLoaded() override { return FLoaded; }
    TControlBoundsRec GetInitialBounds() override { return FInitialBounds; }

    // On the first call: the design size constraints are corrected and the initial bounds recorded. A
    // form calls it once its controls are built; showing runs it when that has not happened.
    void Loaded();
    // Undoes a second scaling of the size constraints: each one above design value x factor^2 becomes
    // design value x factor, rounded up (design values from the form resources of the class chain).
    void RescaleConstraintsFromDFM();

    bool IsRescaled() const { return FRescaled; }
    void SetCreatedForView(bool value) { FCreatedForView = value; }
    int Margin() const { return FMargin; }
    void SetMargin(int margin) { FMargin = margin; }
    TWindowList& WindowList() { return *FWindowList; }
    void SetOnIdleMessage(TNotifyEvent handler) { FOnIdleMessage = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The owner set after the C++ constructor, with the window list registration the constructor does.
    void SetOwner(QObject* owner);

private:
    void RegisterWithOwnerForm();
    void HandleIdleTick();

    int FMargin = 0;
    std::unique_ptr<TWindowList> FWindowList;
    bool FCreatedForView = false;
    bool FRescaled = false;
    bool FLoaded = false;
    TControlBoundsRec FInitialBounds;
    // Held by the main window only.
    double FPixelsPerInch = 96;
    double FDesignPixelsPerInch = 96;
    double FScaleFactor = 1.0;
    TNotifyEvent FOnIdleMessage;
};

// Sends the message synchronously to every form on the screen, front-most first, except the one left out.
void SendMessageToForms(int msg, std::intptr_t wParam, std::intptr_t lParam, const TForm* except);
