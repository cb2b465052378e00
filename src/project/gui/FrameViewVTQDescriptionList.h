// The table of a unit's expansion modules with its serial-port tip, the DNP3 points that follow the
// modules, and the table's row items.
#pragma once

#include "objectmodel/DataBaseCommon.h"
#include "project/IOCommon.h"
#include "views/FrameView.h"
#include "views/FrameViewTableManager.h"
#include "views/ListViewItemObject.h"

#include <QPointer>

class QLabel;
class TDNP3Outstation;
class TSerial;
class TUnitD8Base;
class TVTQDeviceDescription;
class TVTQDeviceDescriptionList;

// The values of a new DNP3 point for an expansion module's register: "Register" and "PollingClass" 1; the
// analogue kinds add the two-point scaling (and, for inputs, the dead band) by the module register.
void VTQBinaryPointDefaults(const TIORegisterDescription& description, TFieldValueArray& values);
void VTQAnalogInputPointDefaults(const TIORegisterDescription& description, TFieldValueArray& values);
void VTQAnalogInputPointDefaultsAIN(const TIORegisterDescription& description, TFieldValueArray& values);
void VTQAnalogOutputPointDefaults(const TIORegisterDescription& description, TFieldValueArray& values);

// The heading: "#", "Name", "Device ID", "Device Type"; the grid shows the last three.
class TListViewVTQDescriptionHeading : public TListViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewVTQDescriptionHeading)
public:
    void BuildFieldIDs() override;
    QString GetColumnTitle(int fieldId, int column) override;
};

// One module's row; a device ID outside 1..24 is drawn in red.
class TListViewVTQDescription : public TListViewVTQDescriptionHeading {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewVTQDescription)
public:
    void InitItem() override;
    QString GetCellText(int gridRow, int fieldId) override;
    void DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, TGridDrawState state,
                      const QRect& rect, int column, int fieldId) override;

    TVTQDeviceDescription* Description() const;
    bool IsHighlighted() const;
};

// The table: Add opens "Serial Expansion Unit" for a new module, Edit for the selected one. It watches
// the list and both serial ports: the red tip shows while modules exist and neither port runs the
// expansion I/O protocol; an added module gets DNP3 points for its registers, a deleted one loses them.
class TFrame_ViewVTQDescriptionList : public TFrame_ViewTableManager {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewVTQDescriptionList)
public:
    TVTQDeviceDescriptionList* List() const { return FList; }
    TUnitD8Base* Unit() const { return FUnit; }
    TDNP3Outstation* Outstation() const { return FOutstation; }
    QLabel* TipLabel() const { return Label_Tip; }

    void ObjectAssigned() override;
    void LoadFromObject() override;
    void BuildRows() override;
    void ViewNotify(const TViewNotification& record) override;
    void RegisterViewedObject() override;

    void UpdateSerialTip();
    void AddDNP3Points(const TVTQDeviceDescription& description);
    void RemoveDNP3Points(const TVTQDeviceDescription& description);

protected:
    void Create(QObject* owner) override;
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    bool IsSerialPort(const TObject* object) const;

    QLabel* Label_Tip = nullptr;
    TVTQDeviceDescriptionList* FList = nullptr;
    TUnitD8Base* FUnit = nullptr;
    TSerial* FRS232 = nullptr;
    TSerial* FRS485 = nullptr;
    TDNP3Outstation* FOutstation = nullptr;
};

// The list's frame: the table fills it.
class TFrame_ViewVTQDescriptionManager : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewVTQDescriptionManager)
public:
    TFrame_ViewVTQDescriptionList* Table() const { return FTable; }

    void LoadFromObject() override;
    void RegisterViewedObject() override;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    QPointer<TFrame_ViewVTQDescriptionList> FTable;
};
