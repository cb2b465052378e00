// The register selection dialog as a stand-in for the mapping and Modbus editors: logs the direction and
// count it is asked for and answers as told. It takes the place of the program's dialog by class name.
#pragma once

#include "platform/ClassRef.h"
#include "project/UnitViewInterfaces.h"

#include <QObject>
#include <QStringList>

class TMappingsIOSelector : public QObject, public TObject, public IIOSelectorDialog {
    T_DECLARE_CLASS(TMappingsIOSelector)
public:
    void SetAllowUsedRegisters(bool) override {}
    void SetIgnoreUsedRegisters(bool) override {}
    void SetSelectionCount(int count) override { Calls.append(QStringLiteral("count %1").arg(count)); }
    void SetCurrentRegister(std::int32_t) override {}
    void AddTypePages(const TDataTypeArray&, std::uint8_t direction, bool, bool, bool) override {
        Calls.append(QStringLiteral("direction %1").arg(direction));
    }
    void AddRangePages(const TIOAddressRestrictionRangeArray&) override {}
    void SelectRange(int, std::int32_t) override {}
    int ShowModal() override { return Result; }
    std::int32_t GetSelectedRegister() const override { return Selected; }

    // Registers the stand-in in the program's place and forgets earlier calls and answers.
    static void Install();
    // Takes the stand-in's maker back.
    static void Uninstall();

    static inline QStringList Calls;
    static inline int Result = 2;
    static inline std::int32_t Selected = -1;
};
