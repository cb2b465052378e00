// The frame of a unit's "IO" node: the table of its user register names.
#pragma once

#include "views/FrameView.h"

#include <QPointer>

class QPushButton;
class TFrame_ViewUserIOsConfig;
class TIOs;
class TUnitBase;

// Over an I/O list with a unit: the embedded names table fills the frame. "Edit IO Names" is hidden (its
// selector's choice is not used, so no page shows it); its handler opens the unit's register selector.
class TFrame_ViewIOsGeneric : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewIOsGeneric)
public:
    TFrame_ViewIOsGeneric();
    ~TFrame_ViewIOsGeneric() override;

    void ObjectAssigned() override;
    void BitBtn_EditIONamesClick();

    TIOs* IOs() const { return FIOs; }
    TUnitBase* Unit() const { return FUnit; }
    TFrame_ViewUserIOsConfig* UserIOsConfig() const;

    QPushButton* BitBtn_EditIONames = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    TIOs* FIOs = nullptr;
    TUnitBase* FUnit = nullptr;
    QPointer<TFrame_ViewUserIOsConfig> FUserIOsConfig;
};
