// "Program Unit": the load dialog fixed to writing the unit's configuration.
#pragma once

#include "comms/gui/FormViewUnitLoad.h"

// Always in program mode; each transfer that starts or is done stores the unit's programmed addresses,
// and the USB check never takes an adapter of another unit type.
class TForm_ViewUnitProgram : public TForm_ViewUnitLoad {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewUnitProgram)
public:
    TForm_ViewUnitProgram();

    void LoadFromObject() override;
    bool TransferEthernet() override;
    bool TransferUsbExternal() override;
    bool TransferUsbBoot() override;
    bool TransferConfigFile() override;
    bool TransferRadio() override;
    bool AnyAdapterAllowed() override { return false; }

protected:
    void CreateForObject(QObject* parent, TObject* object) override;

private:
    bool Stored(bool transferred);
};
