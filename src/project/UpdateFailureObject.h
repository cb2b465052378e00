// A unit's fail-safe table: what a module does with runs of registers whose updates stop arriving.
#pragma once

#include "objectmodel/BaseObject.h"

#include <QString>

#include <cstdint>
#include <limits>

class TFieldBoolean;
class TFieldDouble;
class TFieldInteger;
class TProjectNavigator;
class TUpdateFailures;

// One block; its module configuration row holds Address, Count, TimeOut, InitialiseAtStartup,
// StateStartup, Invalidate and StateFail in that order.
class TUpdateFailure : public TObjectBase {
    T_DECLARE_CLASS(TUpdateFailure)
public:
    // The limits of the time-out (seconds) and of the startup and fail values.
    static constexpr std::int32_t MinTimeOut = 0;
    static constexpr std::int32_t MaxTimeOut = 172800;
    static constexpr double MinState = std::numeric_limits<std::int32_t>::min();
    static constexpr double MaxState = std::numeric_limits<std::int32_t>::max();

    std::int32_t GetAddress() const;
    std::int32_t GetCount() const;
    std::int32_t GetTimeOut() const;
    double GetStateFail() const;
    double GetStateStartup() const;
    bool GetInvalidate() const;
    bool GetInitialiseAtStartup() const;
    void SetAddress(std::int32_t value);
    void SetCount(std::int32_t value);
    void SetTimeOut(std::int32_t value);
    void SetStateFail(double value);
    void SetStateStartup(double value);
    void SetInvalidate(bool value);
    void SetInitialiseAtStartup(bool value);
    // The parent when it is a fail-safe list.
    TUpdateFailures* GetOwnerList() const;
    // The address is a Modbus coil or input bit.
    bool IsBitBlock() const;

    bool NoOverlap(std::int32_t first, std::int32_t count) const;
    // Raises EUFOverlap (1-based) when another block of the list overlaps, before anything changes; then
    // sets the seven values.
    void SetValues(std::int32_t address, std::int32_t count, std::int32_t timeOut, double failValue,
                   double startupValue, bool invalidate, bool initialise);
    // SetValues, the block saved with the document marked modified, then 1101 to its views but the sender.
    void SetValuesAndSave(TObject* sender, std::int32_t address, std::int32_t count, std::int32_t timeOut,
                          double failValue, double startupValue, bool invalidate, bool initialise);

    TFieldInteger* AddressField() const { return FAddress; }
    TFieldInteger* CountField() const { return FCount; }
    TFieldInteger* TimeOutField() const { return FTimeOut; }
    TFieldDouble* StateFailField() const { return FStateFail; }
    TFieldDouble* StateStartupField() const { return FStateStartup; }
    TFieldBoolean* InvalidateField() const { return FInvalidate; }
    TFieldBoolean* InitialiseAtStartupField() const { return FInitialiseAtStartup; }

protected:
    void CreateWithParent(TObject* parent) override;
    void CreateFields() override;

private:
    TFieldInteger* FAddress = nullptr;
    TFieldInteger* FCount = nullptr;
    TFieldInteger* FTimeOut = nullptr;
    TFieldBoolean* FInitialiseAtStartup = nullptr;
    TFieldDouble* FStateStartup = nullptr;
    TFieldBoolean* FInvalidate = nullptr;
    TFieldDouble* FStateFail = nullptr;
};

// The unit's list of at most 50 blocks: project element "UpdateFailures", module group "FailSafe" with
// the table "ConfigTable".
class TUpdateFailures : public TObjectListBase {
    T_DECLARE_CLASS(TUpdateFailures)
public:
    static constexpr int MaxBlocks = 50;
    static constexpr int ColumnCount = 7;

    TUpdateFailure* BlockAt(int index) const;
    // The index of the first block but the skipped one that overlaps (first, count); -1 when none.
    int FindOverlap(const TUpdateFailure* skip, std::int32_t first, std::int32_t count) const;
    // A new block with the values, saved under a new "tr" element (document marked modified), appended,
    // then 1501 with its index to the list's views but the sender; a refused block is freed.
    TUpdateFailure* AddFailure(TObject* sender, std::int32_t address, std::int32_t count,
                               std::int32_t timeOut, double failValue, double startupValue, bool invalidate,
                               bool initialise);
    // "Fail Safe Blocks" below the unit's node.
    TTreeNode* AddNavigatorNode(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode);

    // A found table's rows replace the blocks; a missing group or table leaves them.
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    // A row without exactly seven cells is skipped.
    void ReadCfgRow(TXMLBase* document, const TXmlNode& row, bool recursive,
                    const TXMLConfigFormat& format) override;
    int GetColumnCount(const TXMLConfigFormat& format) override;

protected:
    void CreateWithParent(TObject* parent) override;
};

TUpdateFailure* AsUpdateFailure(TObject* object);
TUpdateFailures* AsUpdateFailures(TObject* object);
