// A unit's sensitivity blocks: runs of registers with the change that counts for them.
#pragma once

#include "objectmodel/BaseObject.h"

#include <QString>

#include <cstdint>

class TFieldDouble;
class TFieldInteger;
class TProjectNavigator;
class TSensitivityBlocks;

// One block: first register, count and sensitivity, in that order its module configuration row.
class TSensitivityBlock : public TObjectBase {
    T_DECLARE_CLASS(TSensitivityBlock)
public:
    // The limits of the stored sensitivity.
    static constexpr double MinSensitivity = 0;
    static constexpr double MaxSensitivity = 100000;

    std::int32_t GetFirstRegister() const;
    std::int32_t GetCount() const;
    double GetSensitivity() const;
    void SetFirstRegister(std::int32_t value);
    void SetCount(std::int32_t value);
    void SetSensitivity(double value);
    // The parent when it is a sensitivity block list.
    TSensitivityBlocks* GetOwnerList() const;

    // The block shares no register with the block (first, count).
    bool NoOverlap(std::int32_t first, std::int32_t count) const;
    // Raises ESensOverlap (1-based) when another block of the list overlaps, before anything changes;
    // then sets the values, saves the block marking the document modified and tells its views 1101 with
    // the list, but not the sender.
    void SetBlock(TObject* sender, std::int32_t first, std::int32_t count, double sensitivity);
    // The modal result of the block's edit dialog.
    int Edit(QObject* owner);
    // The block's grid row; nil when the view layer builds none.
    QObject* CreateListItem(QObject* owner);

    TFieldInteger* FirstRegisterField() const { return FFirstRegister; }
    TFieldInteger* CountField() const { return FCount; }
    TFieldDouble* SensitivityField() const { return FSensitivity; }

protected:
    void CreateWithParent(TObject* parent) override;
    void CreateFields() override;

private:
    TFieldInteger* FFirstRegister = nullptr;
    TFieldInteger* FCount = nullptr;
    TFieldDouble* FSensitivity = nullptr;
};

// The unit's list of at most 50 blocks, one "tr" per block in the project element and in the module
// table "Sensitivity".
class TSensitivityBlocks : public TObjectListBase {
    T_DECLARE_CLASS(TSensitivityBlocks)
public:
    static constexpr int MaxBlocks = 50;

    // Where the list lives: the protocol group holding its table in the module file and its element in
    // the project file, and the project element's name.
    void SetPlacement(const QString& protocolGroup, const QString& projectTag);

    TSensitivityBlock* BlockAt(int index) const;
    // The index of the first block but the skipped one that overlaps (first, count); -1 when none.
    int FindOverlap(const TSensitivityBlock* skip, std::int32_t first, std::int32_t count) const;
    // A new block with the values, appended; a refused block is freed and the exception passes on. The
    // maximum is not tested.
    TSensitivityBlock* AddBlock(std::int32_t first, std::int32_t count, double sensitivity);
    // AddBlock, then a new "tr" element with the block saved (document marked modified) and 1501 to the
    // list's views but the sender.
    TSensitivityBlock* AddBlockAndSave(TObject* sender, std::int32_t first, std::int32_t count,
                                       double sensitivity);
    // The two default blocks, only into an empty list.
    void EnsureDefaults();
    // The list's grid frame.
    QObject* CreateTableFrame(QObject* parentView);
    // "Sensitivity Blocks" below the unit's node.
    TTreeNode* AddNavigatorNode(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode);

    // The defaults when the list is empty; whether it added them.
    bool LoadInitialData() override;
    // A missing table leaves the blocks and adds the defaults only to an empty list.
    TXmlNode ReadFromCfg(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                         const TXMLConfigFormat& format) override;
    // The table's rows replace the blocks.
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    int GetColumnCount(const TXMLConfigFormat& format) override;
    // Raises ESensBLimit on a full list before any form is made.
    int AddViaForm(QObject* owner, TObjectArray& objects) override;

protected:
    void CreateWithParent(TObject* parent) override;
};

TSensitivityBlock* AsSensitivityBlock(TObject* object);
TSensitivityBlocks* AsSensitivityBlocks(TObject* object);
