// The program in a sandbox with a new project holding one D8M unit "U", whose "Modbus", "RS232" and "RS485"
// nodes the tests select as a user does; a stand-in for the register selection dialog.
#pragma once

#include "shell/support/MappingSteps.h"
#include "shell/support/ShellTestSupport.h"

#include "IOSelectorStandIn.h"

#include "mappings/gui/FormViewModbusTCPMapping.h"
#include "project/UnitClassD8.h"
#include "project/UnitViewInterfaces.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

class TFrame_ViewModbusTCP;
class TFrame_ViewModbusTCPMappings;
class TFrame_ViewSerial;
class TModbusTCP;
class TSerial;

class ModbusFrames : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TForm_Main& Main() const;
    // Selects the unit's node of that text as a click does; the frame it shows.
    QWidget* ShowNode(const QString& nodeText);
    TFrame_ViewModbusTCP* ShowModbus();
    TFrame_ViewSerial* ShowPort(const QString& nodeText);
    TModbusTCP& Modbus() const;
    TSerial& RS232() const;
    TSerial& RS485() const;
    // The unit's module configuration file of that format, as written into an empty file.
    QString ModuleFile(int version) const;
    QStringList Errors() const;
    // Presses the table's button; the dialog that opens is acted on; whether it showed.
    static bool PressWithDialog(TFrame_ViewModbusTCPMappings& table, const QString& button,
                                const std::function<void(TModbusMappingForm&)>& action);
    // The cell texts of the table's column, data rows only.
    static QStringList Column(TFrame_ViewModbusTCPMappings& table, int column);

    TProgramSandbox Sandbox;
    QString ProjectPath;
    TUnitD8M* Unit = nullptr;
};
