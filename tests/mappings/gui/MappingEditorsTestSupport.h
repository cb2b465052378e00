// The program in a sandbox with a new project of two D8M units "A" and "B", whose "Mappings" nodes the
// tests select as a user does; a stand-in for the register selection dialog.
#pragma once

#include "shell/support/ShellTestSupport.h"

#include "IOSelectorStandIn.h"

#include "project/UnitClassD8.h"
#include "project/UnitViewInterfaces.h"
#include "views/FrameViewTableManager.h"

#include <QStringList>

#include <gtest/gtest.h>

class TFrame_ViewMappingsEdit;

class MappingEditors : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TForm_Main& Main() const;
    // Selects the "Mappings" node of the unit as a click does; the table it shows.
    TFrame_ViewMappingsEdit* ShowMappings(const QString& unitName);
    static void Press(TFrame_ViewTableManager& table, const QString& button);
    // The cell texts of the table's column, data rows only.
    static QStringList Column(TFrame_ViewTableManager& table, int column);
    // The unit's module configuration file, format 257, as written into an empty file.
    static QString ModuleFile(TUnitD8M& unit);
    QStringList Errors() const;
    // The texts of the project file's nodes that the path selects below the unit's element.
    QStringList ProjectFileTexts(const QString& unitName, const QString& path) const;
    // How many mappings count the register as used in the unit.
    static int UseCount(TUnitBase& unit, std::int32_t registerNumber);

    TProgramSandbox Sandbox;
    QString ProjectPath;
    TUnitD8M* UnitA = nullptr;
    TUnitD8M* UnitB = nullptr;
};
