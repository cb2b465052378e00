// The program in a sandbox with a new project holding one D8M unit "U", whose table nodes the tests
// select as a user does; a stand-in for the register selection dialog.
#pragma once

#include "shell/support/ShellTestSupport.h"

#include "objectmodel/BaseObject.h"
#include "project/IOAddressingRestrictions.h"
#include "project/UnitClassD8.h"
#include "project/UnitViewInterfaces.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameViewTableManager.h"

#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

// The register selection dialog as a stand-in: logs its set-up and answers as told. It takes the place of
// the program's dialog of the same class name.
namespace BlockTableStandIns {
class TForm_ViewUnitIOSelector : public QObject, public TObject, public IIOSelectorDialog {
    T_DECLARE_CLASS(TForm_ViewUnitIOSelector)
public:
    void SetAllowUsedRegisters(bool) override {}
    void SetIgnoreUsedRegisters(bool) override {}
    void SetSelectionCount(int count) override { Calls.append(QStringLiteral("count %1").arg(count)); }
    void SetCurrentRegister(std::int32_t) override {}
    void AddTypePages(const TDataTypeArray&, std::uint8_t, bool, bool, bool) override {}
    void AddRangePages(const TIOAddressRestrictionRangeArray& ranges) override {
        Calls.append(QStringLiteral("%1 ranges").arg(ranges.size()));
    }
    void SelectRange(int count, std::int32_t start) override {
        Calls.append(QStringLiteral("select %1 from %2").arg(count).arg(start));
    }
    int ShowModal() override { return Result; }
    std::int32_t GetSelectedRegister() const override { return Selected; }

    static inline QStringList Calls;
    static inline int Result = 2;
    static inline std::int32_t Selected = -1;
};
} // namespace BlockTableStandIns
using BlockTableStandIns::TForm_ViewUnitIOSelector;

class UnitBlockTables : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TForm_Main& Main() const;
    // Selects the unit's node of that text as a click does; the table it shows.
    TFrame_ViewTableManager* ShowTable(const QString& nodeText);
    static void Press(TFrame_ViewTableManager& table, const QString& button);
    // The cell texts of the table's column, data rows only.
    static QStringList Column(TFrame_ViewTableManager& table, int column);
    // The unit's module configuration file, format 257, as written into an empty file.
    QString ModuleFile() const;
    QStringList Errors() const;
    // The texts of the project file's nodes that the path selects below the unit's element.
    QStringList ProjectFileTexts(const QString& path) const;

    TProgramSandbox Sandbox;
    QString ProjectPath;
    TUnitD8M* Unit = nullptr;
};
