// The stand-alone window of a project object's view frame: TForm_ViewProjectObject.
#pragma once

#include "FormViewProjectBase.h"

#include <QPointer>

class QFrame;
class QLabel;
class QScrollArea;
class TFrame_Base;
class TObjectBase;
class TUnitBase;

// A window beside the main window that hosts the view frame of a project object, headed by the names of
// its project, its unit and the item. Its caption follows the names; it hands the idle tick to the hosted
// frame, commits the edit in progress when it is deactivated, and frees itself when it is closed, when
// its project is destroyed, or when its unit is discarded or replaced.
class TForm_ViewProjectObject : public TForm_ViewProjectBase {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewProjectObject)
public:
    TForm_ViewProjectObject();
    // Unregisters first.
    ~TForm_ViewProjectObject() override;

    // ---- overrides ----
    // The item, and going up from it the project, the units and the unit.
    void ObjectAssigned() override;
    // The heading panels for the item, the names, then the registrations.
    void LoadFromObject() override;
    void RefreshForm() override;
    void RegisterViewedObjects() override;
    void UnregisterViewedObjects() override;
    void ViewNotify(const TViewNotification& record) override;
    void AfterConstruction() override;

    // ---- what the creator sets ----
    // The frame goes into Panel_Item and gets the idle tick.
    void SetHostedFrame(TFrame_Base* frame);
    // The item text of the heading and the caption.
    void SetItemText(const QString& text);

    // ---- event handlers ----
    // Frees the window once control has returned to the event loop.
    void FormClose();
    // The focused control's exit, so that a value being typed is committed.
    void FormDeactivate();

    TUnitBase* Unit() const { return FUnit; }
    TObjectBase* ItemObject() const { return FItem; }
    TFrame_Base* HostedFrame() const;
    const QString& ItemText() const { return FItemText; }

    QFrame* Panel_Project;
    QLabel* Label_ProjectLabel;
    QLabel* Label_Project;
    QFrame* Panel_Unit;
    QLabel* Label_UnitLabel;
    QLabel* Label_Unit;
    QFrame* Panel_ItemHeading;
    QLabel* Label_ItemLabel;
    QLabel* Label_Item;
    QScrollArea* Panel_Item;

protected:
    // Also styles the panels.
    void CreateForObject(QObject* parent, TObject* object) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowHeadingPanels();
    QString UnitName() const;

    TUnitBase* FUnit = nullptr;
    TObjectBase* FItem = nullptr;
    QPointer<TFrame_Base> FHostedFrame;
    QString FItemText;
    bool FFreeing = false;
};
