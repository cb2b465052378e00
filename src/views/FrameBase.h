// The base of every frame: one-time rescale, unique names, updating flag, idle tick and deferred update.
#pragma once

#include "UpdatingFlag.h"
#include "foundation/ViewInterface.h"
#include "foundation/gui/ControlDetails.h"
#include "platform/ClassRef.h"

#include <QFrame>
#include <QPointer>

#include <cstdint>
#include <functional>

class QLineEdit;
class TSpinEdit;

using TFrameNotifyEvent = std::function<void(QObject* sender)>;
using TUserMessageEvent = std::function<void(QObject* sender, std::intptr_t wParam, std::intptr_t lParam)>;

// The base of every frame. Its owner is kept apart from its Qt parent. Create frames with MakeFrame, which
// finishes the construction: BeforeCreate, Loaded, the unique name, the saved design size and, when the
// owner allows it, the one-time rescale. On the idle tick a frame runs its deferred update while it is not
// up to date, then its idle-message event, and answers -1, ending its parent's pass.
class TFrame_Base : public QFrame,
                    public TObject,
                    public TUpdatingFlag,
                    public IRescaleControl,
                    public IOwnerComponent {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_Base)
public:
    TFrame_Base(QObject* owner, QWidget* parent);

    // Creates the frame and finishes its construction.
    template <class T, class... A> static T* MakeFrame(A&&... args) {
        auto* frame = new T(std::forward<A>(args)...);
        frame->AfterConstruction();
        return frame;
    }
    // The construction steps that need the complete frame; MakeFrame runs them. They start with the base
    // constructor's steps when those have not run yet. Descendants add theirs after the inherited ones.
    virtual void AfterConstruction();

    QObject* Owner() const { return FOwner; }
    QObject* GetOwnerComponent() const override { return FOwner; }

    // The class name without a leading "T", followed by the next number of the program-wide counter.
    QString MakeUniqueName();
    virtual QString GetUniqueName() { return MakeUniqueName(); }

    virtual bool RescaleAllowed();
    virtual void RescaleNow() { Rescale(nullptr); }
    bool AllowChildRescale(QObject* child) override;
    // Descendants designate their size control here.
    virtual void BeforeCreate() {}
    virtual void FocusEditor() {}
    virtual bool CanFocusEditor() { return false; }
    virtual void SetDefaultAlign();
    // Commits a value being edited; true at base.
    virtual bool CommitPendingEdit() { return true; }
    // Key presses the main window forwards to the shown view; nothing at base.
    virtual void MainFormKeyDown(QObject* /*sender*/, int& /*key*/, Qt::KeyboardModifiers /*shift*/) {}

    // IRescaleControl.
    bool NeedsRescale() override { return CanRescale(); }
    void Rescale(TControlDetails* details) override;
    bool IsCreatedForView() override { return FCreatedForView; }
    bool SizeControlWidthChanged() override;
    bool SizeControlHeightChanged() override;
    bool SizeControlTopChanged() override;
    bool IsLoaded() override { return FLoaded; }
    TControlBoundsRec GetInitialBounds() override { return FInitialBounds; }
    bool CanRescale() const { return !FRescaleDisable && !FRescaled; }

    // On the first call the initial bounds of the frame and of its size control are recorded.
    void Loaded();

    // The nearest form up the parent chain; the form's focused control when it lies in this frame.
    QWidget* GetParentForm() const;
    bool IsParentOf(const QWidget* control) const;
    QWidget* GetActiveControlInFrame() const;
    void PlacePanelAtControl(QFrame* panel, const QWidget* control, bool makePlain);
    // Sizes the client area to the extent of the child controls plus the extra client size.
    void FitClientToChildren(bool includeAll);

    bool RescaleDisable() const { return FRescaleDisable; }
    void SetRescaleDisable(bool value) { FRescaleDisable = value; }
    bool IsRescaled() const { return FRescaled; }
    bool IsFullRescaleDone() const { return FFullRescaleDone; }
    bool KeepSizeMode() const { return FKeepSizeMode; }
    void SetKeepSizeMode(bool value) { FKeepSizeMode = value; }
    bool IsUpToDate() const { return FUpToDate; }
    void SetUpToDate(bool value) { FUpToDate = value; }
    void SetCreatedForView(bool value) { FCreatedForView = value; }
    int GetDesignHeight() const { return FDesignHeight; }
    int GetDesignWidth() const { return FDesignWidth; }
    void SetExtraClientSize(int width, int height);
    int Margin() const { return FMargin; }
    void SetMargin(int margin) { FMargin = margin; }
    // Watches the combo boxes in the frame at that moment (construction watches those it finds too).
    void SetSwallowWheelOnCombo(bool value);
    QWidget* SizeControl() const { return FSizeControl; }
    void SetSizeControl(QWidget* control) { FSizeControl = control; }
    // The stored control details are freed with the frame.
    TControlDetailsArray& StoredDetails() { return FStoredDetails; }

    void SetOnUserMessage5000(TUserMessageEvent handler) { FOnUserMessage5000 = std::move(handler); }
    void SetOnIdleMessage(TFrameNotifyEvent handler) { FOnIdleMessage = std::move(handler); }
    void SetOnDeferredUpdate(TFrameNotifyEvent handler) { FOnDeferredUpdate = std::move(handler); }

    ~TFrame_Base() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // For frames whose construction steps run after the C++ constructor: the owner, then the base
    // constructor's steps (BeforeCreate, Loaded, the unique name, the combo wheels), once.
    void SetOwner(QObject* owner) { FOwner = owner; }
    void RunBaseConstructor();

private:
    void RescaleControls(bool keepTops, bool keepHeights, TControlDetails* details);
    void HandleWindowMessage(int msg, std::intptr_t wParam, std::intptr_t lParam);
    bool SwallowsWheel() const;
    void WatchComboWheels();

    QPointer<QObject> FOwner;
    bool FBaseConstructed = false;
    bool FUpToDate = true;
    bool FCreatedForView = false;
    bool FRescaleDisable = false;
    bool FRescaled = false;
    bool FFullRescaleDone = false;
    bool FKeepSizeMode = false;
    int FDesignHeight = 0;
    int FDesignWidth = 0;
    bool FLoaded = false;
    TControlBoundsRec FInitialBounds;
    TControlBoundsRec FSizeControlBounds;
    QPointer<QWidget> FSizeControl;
    TControlDetailsArray FStoredDetails;
    int FExtraClientWidth = 0;
    int FExtraClientHeight = 0;
    int FMargin = 0;
    bool FSwallowWheelOnCombo = false;
    TUserMessageEvent FOnUserMessage5000;
    TFrameNotifyEvent FOnIdleMessage;
    TFrameNotifyEvent FOnDeferredUpdate;
};

// When the control has the focus, fires its exit (commits the value being typed) and answers true.
bool FireActiveSpinEditExit(TSpinEdit* spinEdit);
bool FireActiveEditExit(QLineEdit* edit);
// Fires the control's exit (commits the value being typed) whether or not it has the focus; nil is ignored.
void FireControlExit(QWidget* control);
// The answer of CommitPendingEdit of the nearest frame holding the focused control; true when none.
bool CommitFrameOfFocusedControl();
