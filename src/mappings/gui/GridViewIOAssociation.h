// The register associations that the mapping dialog edits (which local registers go to which remote
// registers) and the grid row items that lay them out one row per value.
#pragma once

#include "project/IOAddressingRestrictions.h"
#include "project/IOCommon.h"
#include "views/GridViewItemObject.h"

#include <QList>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class TIOAssociationBaseView;
class TUnitBase;

// ---- validation records ----

// Kind 0 warning, 1 hint, 2 error.
struct TErrorRecord {
    int Kind = 2;
    QString Text;
};
using TErrorRecordArray = QList<TErrorRecord>;

struct TErrorStatus {
    bool Validated = false;
    TErrorRecordArray Errors;

    bool HasError() const;
    void Clear();
    void Add(int kind, const QString& text) { Errors.append({kind, text}); }
    // Each message as "Warning: ", "Hint:    " or "Error:   " and its text, "\r\n" between them.
    QString HintText() const;
};

// One register cell: its number, the looked-up description and catalogue range, and its status.
struct TRegView {
    TErrorStatus Status;
    std::int32_t Register = -1;
    bool DescriptionLooked = false;
    TIORegisterDescription Description;
    bool RangeLooked = false;
    bool InRange = false;
    const TIOAddressRestrictionRange* Range = nullptr;

    void SetRegister(std::int32_t registerNumber);
    // Drops the look-ups and the status.
    void Forget();
};

struct TRegAssociation {
    TRegView Local;
    TRegView Remote;
    TErrorStatus Status;
};
using TRegAssociationArray = QList<TRegAssociation>;

// A local and a remote register number.
struct TRegisterPair {
    std::int32_t Local = -1;
    std::int32_t Remote = -1;
    bool operator==(const TRegisterPair&) const = default;
};
using TRegisterPairs = QList<TRegisterPair>;

// ---- associations: working copies, never saved; every change notifies 1101 ----

class TIOAssociationBase {
public:
    using TChangeEvent = std::function<void(TIOAssociationBase* sender, int kind)>;
    static constexpr int ChangeKind = 1101;

    virtual ~TIOAssociationBase() = default;

    // ---- virtual operations, in slot order ----
    virtual int GetMappingKind() const { return 0; }
    virtual void SetMappingKind(int) {}
    virtual void SetCount(int) {}
    virtual int GetCount() const { return 1; }
    virtual void SetLocalUnit(TUnitBase* unit) { FLocalUnit = unit; }
    virtual void SetRemoteUnit(TUnitBase* unit) { FRemoteUnit = unit; }
    virtual int GetMaxCount() const { return FMaxCount; }
    virtual void SetMaxCount(int count) { FMaxCount = count; }
    // A new grid item of the association's kind, bound to it.
    virtual std::unique_ptr<TIOAssociationBaseView> CreateGridItem(QObject* frame) = 0;
    virtual void AddEntry() {}
    virtual void DeleteEntry(int) {}
    virtual void Reset() {}
    // With the message of the first failure.
    virtual bool IsValid(QString* message = nullptr) const;

    TUnitBase* LocalUnit() const { return FLocalUnit; }
    TUnitBase* RemoteUnit() const { return FRemoteUnit; }
    // Writing mappings are every kind but 3 and 6.
    bool IsWriting() const;
    TChangeEvent OnChange;

protected:
    void Changed();

    int FMaxCount = 32;

private:
    TUnitBase* FLocalUnit = nullptr;
    TUnitBase* FRemoteUnit = nullptr;
};

// One local and one remote register (-1 = not set).
class TIOAssociationSingle : public TIOAssociationBase {
public:
    std::unique_ptr<TIOAssociationBaseView> CreateGridItem(QObject* frame) override;
    void Reset() override;
    bool IsValid(QString* message = nullptr) const override;

    std::int32_t LocalRegister() const { return FLocal; }
    std::int32_t RemoteRegister() const { return FRemote; }
    void SetLocalRegister(std::int32_t value);
    void SetRemoteRegister(std::int32_t value);

protected:
    std::int32_t FLocal = -1;
    std::int32_t FRemote = -1;
};

// A contiguous block: first local, first remote, count (1 at creation) and the mapping kind.
class TIOAssociationBlock : public TIOAssociationSingle {
public:
    TIOAssociationBlock() { FMaxCount = 32; }
    std::unique_ptr<TIOAssociationBaseView> CreateGridItem(QObject* frame) override;
    int GetMappingKind() const override { return FKind; }
    void SetMappingKind(int kind) override { FKind = kind; }
    void SetCount(int count) override;
    int GetCount() const override { return FCount; }
    // The three values at once, one notification.
    void SetBlock(std::int32_t local, std::int32_t remote, int count);

private:
    int FCount = 1;
    int FKind = 0;
};

// Up to 32 (local, remote) pairs, at least one; an empty pair is -1 / -1.
class TIOAssociationRandom : public TIOAssociationBase {
public:
    TIOAssociationRandom();
    std::unique_ptr<TIOAssociationBaseView> CreateGridItem(QObject* frame) override;
    int GetMappingKind() const override { return 7; }
    int GetCount() const override { return int(FPairs.size()); }
    void AddEntry() override;
    void DeleteEntry(int index) override;
    bool IsValid(QString* message = nullptr) const override;

    const TRegisterPairs& Pairs() const { return FPairs; }
    // Keeps at most the maximum and at least one pair.
    void SetPairs(const TRegisterPairs& pairs);

private:
    TRegisterPairs FPairs;
};

// ---- grid row items ----

// Columns by field id: 0 local type, 1 "Local Address", 2 "Local Internal Name", 3 "Local Name", 4 remote
// type, 5 "Remote Address", 6 "Remote Internal Name", 7 "Remote Name". Line 0 shows 0, 1, 3, 4, 5, 7, line 1
// 0, 3, 1, 4, 7, 5. Grid row 0 is the heading, data row r shows row r - 1.
class TIOAssociationBaseView : public TGridViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TIOAssociationBaseView)
public:
    enum : int {
        fidLocalType,
        fidLocalAddress,
        fidLocalInternalName,
        fidLocalName,
        fidRemoteType,
        fidRemoteAddress,
        fidRemoteInternalName,
        fidRemoteName
    };
    static constexpr int DropDownLines = 30;

    // ---- virtual operations, in slot order ----
    virtual int RowCount() const { return int(FRows.size()); }
    virtual void SetRemoteUnit(TUnitBase* unit);
    virtual void InvalidateRemoteLookups();
    virtual int MaxRows() const { return 1; }
    virtual std::int32_t LocalRegisterAt(int row) const;
    virtual std::int32_t RemoteRegisterAt(int row) const;
    virtual void SetLocalRegister(int row, std::int32_t registerNumber);
    virtual void SetRemoteRegister(int row, std::int32_t registerNumber);
    virtual void BindAssociation(TIOAssociationBase* association);
    void SetRowCount(int count) override;
    virtual int RegistersInRow(int row);
    virtual void ValidateLocal(int row);
    virtual void ValidateRemote(int row);
    virtual void ValidatePair(int row);
    virtual void LoadRows() = 0;
    virtual void StoreRows() = 0;
    virtual int LocalDirection() const;
    virtual int RemoteDirection() const;
    virtual int LocalSelectorMode() const;
    virtual int RemoteSelectorMode() const;
    virtual QString GetCellHint(int gridRow, int fieldId);
    virtual void AddRow() {}
    virtual void DeleteRow(int) {}
    virtual bool IsValid();
    virtual void Cleanup() {}

    // ---- overrides ----
    int GetRowCount() const override { return RowCount() + 1; }
    // The item answers for its rows itself, without a result table.
    bool HasRecordRow(int gridRow) const override { return gridRow >= 1 && gridRow < GetRowCount(); }
    void BuildFieldIDs() override;
    QString GetColumnTitle(int fieldId, int column) override;
    QString GetCellText(int gridRow, int fieldId) override;
    QString GetFieldPrompt(int gridRow, int fieldId) override;
    void DrawTextCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, TGridDrawState state,
                      const QRect& rect, int column, int fieldId) override;
    void EditCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, int column,
                  int fieldId) override;
    void CellEdited(QObject* editor, int gridRow, int column, int line) override;
    void LoadFromObject() override;

    TIOAssociationBase* Association() const { return FAssociation; }
    TUnitBase* LocalUnit() const;
    TUnitBase* RemoteUnit() const;
    const TRegAssociationArray& Rows() const { return FRows; }
    // Rows of values: block and random. First row only: only the first row is edited (block).
    bool RowsOfValues() const { return FRowsOfValues; }
    bool FirstRowOnly() const { return FFirstRowOnly; }
    // Whether the grid row offers an edit of the field (the popup's "Edit - F2", the prompt).
    bool CanEditField(int gridRow, int fieldId) const;
    // The look-ups of a row side, made on demand.
    const TRegView& LocalView(int row);
    const TRegView& RemoteView(int row);
    // Every row side validated; whether any has an error.
    bool ValidateAll();
    // Told after every change of the item (the dialog's Apply check and redraw).
    std::function<void(TIOAssociationBaseView* sender)> OnItemChanged;

protected:
    void CreateForObject(QObject* owner, TObject* description, TObject* object) override;
    void AssociationChanged(int kind);
    void ItemChanged();
    // The description and range of the side in its unit (an empty description without one).
    static void LookUp(TRegView& view, TUnitBase* unit);
    static TIORegisterDescription DescriptionIn(TUnitBase* unit, std::int32_t registerNumber);
    void ValidateRandomSide(TRegView& view, TUnitBase* unit, bool local);

    TRegAssociationArray FRows;
    bool FRowsOfValues = false;
    bool FFirstRowOnly = false;

private:
    bool IsLocalField(int fieldId) const { return fieldId <= fidLocalName; }
    void OpenSelectorDialog(int row, bool local);
    void OpenDropDown(QWidget* grid, int gridRow, const TDisplayProperties& properties, int column,
                      bool local);
    void OpenRemoteSpinEdit(QWidget* grid, int gridRow, const TDisplayProperties& properties, int column);
    int SelectorCount(int row);

    TIOAssociationBase* FAssociation = nullptr;
    bool FStoring = false;
};

class TIOAssociationSingleView : public TIOAssociationBaseView {
    Q_OBJECT
    T_DECLARE_CLASS(TIOAssociationSingleView)
public:
    void LoadRows() override;
    void StoreRows() override;
    int GetRowCount() const override { return 2; }
};

// One row per value from the first local and remote register; only the first row is edited.
class TIOAssociationBlockView : public TIOAssociationBaseView {
    Q_OBJECT
    T_DECLARE_CLASS(TIOAssociationBlockView)
public:
    // 1024 without a row or with a bit first register, else 64.
    int MaxRows() const override;
    void SetLocalRegister(int row, std::int32_t registerNumber) override;
    void SetRemoteRegister(int row, std::int32_t registerNumber) override;
    void SetRowCount(int count) override;
    int RegistersInRow(int row) override;
    void ValidateLocal(int row) override;
    void ValidateRemote(int row) override;
    void LoadRows() override;
    void StoreRows() override;
    int LocalSelectorMode() const override;
    int RemoteSelectorMode() const override;
    int GetRowCount() const override;

protected:
    void CreateForObject(QObject* owner, TObject* description, TObject* object) override;

private:
    TIOAssociationBlock* Block() const;
    // Registers per value of the first local register (1 or 2; 0 when undescribed).
    int ValueSize();
    void BuildRows(std::int32_t local, std::int32_t remote, int count);
    void ValidateBlockSide(int row, bool local);
};

// One row per value of up to 32 pairs.
class TIOAssociationRandomView : public TIOAssociationBaseView {
    Q_OBJECT
    T_DECLARE_CLASS(TIOAssociationRandomView)
public:
    int MaxRows() const override { return 32; }
    void SetRowCount(int count) override;
    int RegistersInRow(int row) override;
    void ValidateLocal(int row) override;
    void ValidateRemote(int row) override;
    // Aligns the pairs (with a local unit), builds, stores and builds again.
    void LoadRows() override;
    void StoreRows() override;
    void AddRow() override;
    void DeleteRow(int row) override;
    void Cleanup() override;
    // Another unit aligns and loads again.
    void SetRemoteUnit(TUnitBase* unit) override;
    // The association's pairs aligned (with a local unit), built, stored, built again, duplicates removed.
    void AlignAndLoad();

    // The pairs a row stores as.
    TRegisterPairs PairsOfRow(std::int32_t local, std::int32_t remote);
    // Each pair aligned to whole values, later duplicates removed.
    TRegisterPairs AlignPairs(const TRegisterPairs& pairs);

protected:
    void CreateForObject(QObject* owner, TObject* description, TObject* object) override;

private:
    TIOAssociationRandom* Random() const;
    void BuildRows();
    void RemoveDuplicateRows();
};

// The selector direction and mode of a side (the block item passes modes 4 and 8).
int AssociationDirection(bool writing, bool local);
