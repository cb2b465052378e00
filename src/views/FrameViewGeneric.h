// The generic frame and what the generic views do over the controls the view builder made, and the list
// queries of field frames.
#pragma once

#include "FrameViewCustom.h"
#include "definitions/FieldViewInterface.h"
#include "objectmodel/BaseObject.h"

#include <QList>
#include <QPointer>

#include <memory>

class QFrame;
class QLabel;
class QTabWidget;
class TConfigObjListQuery;

// The definition class of the generic frame: a frame view definition with nothing added.
class TXMLReferenceFrameViewGeneric : public TXMLReferenceFrameView {
    T_DECLARE_CLASS(TXMLReferenceFrameViewGeneric)
public:
    using TXMLReferenceFrameView::TXMLReferenceFrameView;
};

// The frame whose whole content comes from its view definition: a heading with the definition's Caption
// (not inside a project object window), the InfoText, the field controls stacked in Panel_Fields and the
// sub-frames below them or on the pages of a page control in Panel_Body. It watches its object and the
// objects its NotifyOnObj paths find; every notification refreshes it, and the first refresh (again after
// a 1108) redoes the visibility and the layout.
class TFrame_ViewGeneric : public TFrame_ViewCustom {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewGeneric)
public:
    TFrame_ViewGeneric();
    // The field controls, the sub-frames and the page control go before the frame.
    ~TFrame_ViewGeneric() override;

    // ---- virtual operation added here ----
    // True unless a field frame is invalid.
    virtual bool AllFieldFramesValid();

    // ---- overrides ----
    void BuildFromDefinition() override;
    void BuildLayout() override;
    void RefreshAll() override;
    void ViewNotify(const TViewNotification& record) override;
    void ParentNotify(TObject* sender, const TViewNotification& record) override;
    // Obj, and every object a NotifyOnObj path finds from it.
    void RegisterViewedObject() override;
    void UnregisterViewedObjects() override;
    void SetDefinition(TXMLReferenceGUIViewBaseWithOverride* definition) override;

    // The field control of that name, compared without regard to case; nil when none.
    QWidget* FindFieldComponent(const QString& name) const;

    const TWinControlArray& FieldControls() const { return FFieldControls; }
    const TWinControlArray& TopLevelControls() const { return FTopLevelControls; }
    const TWinControlArray& SubFrames() const { return FSubFrames; }
    QTabWidget* PageControl() const;
    bool PageControlsOn() const { return FPageControlsOn; }
    // The objects found by NotifyOnObj that are still alive.
    TObjectBasicArray NotifyObjects() const;

    QFrame* Panel_Top;
    QLabel* Label_Caption;
    QFrame* Panel_Information;
    QLabel* Label_Information;
    QFrame* Panel_Fields;
    QFrame* Panel_Body;

protected:
    // Also styles the panels.
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    void ShowHeading(const TXMLReferenceFrameView& definition);
    void PlaceSubFrames();
    void FitPanelFields();
    void StackTopLevelControls();

    TWinControlArray FFieldControls;
    TWinControlArray FTopLevelControls;
    TWinControlArray FSubFrames;
    bool FPageControlsOn = false;
    QPointer<QTabWidget> FPageControl;
    QList<TObjectRef> FNotifyObjects;
};

// The control of the array whose name equals the text without regard to case; nil when none.
QWidget* FindControlByName(const TWinControlArray& controls, const QString& name);

// The values of the shown field frames and of the other visible controls that edit a field, in order.
TFieldValueArray CollectFieldFrameValues(const TWinControlArray& controls);
// Each frame refreshed with its updating flag set, each other field control refreshed.
void RefreshControls(const TWinControlArray& controls);
void LoadControls(const TWinControlArray& controls);
void RegisterControls(const TWinControlArray& controls);
void UpdateControlsVisibility(const TWinControlArray& controls);
// Each frame's visibility, carried to its tab when it sits on a tab sheet.
void UpdateSubFramesVisibility(const TWinControlArray& controls);
void SetFieldFramesOnChange(const TWinControlArray& controls, const TFieldChangeEvent& handler);

// A query over the list, ordered by the field and listing it; owned by the caller, its owner the frame.
std::unique_ptr<TConfigObjListQuery> CreateOrderedListQuery(TObject* owner, TObject* list,
                                                            const QString& fieldName);
// A query over the list that lists the fields.
std::unique_ptr<TConfigObjListQuery> CreateListQuery(TObject* owner, TObject* list,
                                                     const TStringArray& fieldNames);
// From the row on, the first row whose first field equals the text; the rows ascend, so the search ends
// with -1 at the first greater field. Rows without a field are skipped.
int FindRowByText(const TQueryViewBase* query, const QString& text, int firstRow);
// The same with the first field read as an integer.
int FindRowByInteger(const TQueryViewBase* query, int value, int firstRow);
