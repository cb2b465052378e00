// The user I/O names table of an I/O list: one entry per register the user named.
#pragma once

#include "UserIONames.h"
#include "foundation/CommonTypesAndConstants.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/TextFields.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class TFieldInteger;
class TIO;
class TIOs;
class TUserIOsInfo;

// A text that its value handler (OnGetValue) computes whenever it is read; storing the result changes no
// state of the object and tells nobody.
class TFieldComputedString : public TFieldString {
    T_DECLARE_CLASS(TFieldComputedString)
public:
    QString GetAsString() override;
    void StoreComputed(const QString& text) { FComputed = text; }

private:
    QString FComputed;
};

// One named register: "Addr" and "Name" in both files, and the register's default name computed on read.
class TUserIOInfo : public TObjectBase {
    T_DECLARE_CLASS(TUserIOInfo)
public:
    // A new entry of the table for the point's register and current name.
    static std::unique_ptr<TUserIOInfo> CreateForIO(TUserIOsInfo* table, TIO* point);

    // -1 without the field.
    std::int32_t GetAddress() const;
    QString GetName() const;
    // The default name of the entry's register, as the I/O list describes it.
    QString GetDefaultName() const;
    // Set the field, save it to the project file and send 1101 from the field and from the entry.
    void SetAddress(std::int32_t registerNumber);
    void SetName(const QString& name);
    // The point whose register is the entry's; nil when none.
    TIO* LinkedIO() const { return FLinkedIO; }
    TUserIOsInfo* Owner() const;

    // The fields, then the linked point.
    void LoadFromProject(bool recursive) override;
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;

protected:
    void CreateWithParent(TObject* parent) override;
    void CreateFields() override;

private:
    void RefreshLinkedIO();
    void RefreshDefaultName();

    TFieldInteger* FAddr = nullptr;
    TFieldString* FName = nullptr;
    TFieldComputedString* FIONameDefault = nullptr;
    std::optional<std::int32_t> FDefaultNameRegister;
    TIO* FLinkedIO = nullptr;
};

// Orders entries for the index builds: nil first; mode 0 by register, mode 1 by name ignoring case.
class TUserIOInfoCompare : public TCallBackCompareObject {
    T_DECLARE_CLASS(TUserIOInfoCompare)
public:
    explicit TUserIOInfoCompare(int mode) : FMode(mode) {}
    int Compare(void* A, void* B) override;

private:
    int FMode;
};

// The user names of an I/O list's registers, at most 5000, without modification tags. It keeps the two
// registers of a two-register value under one name, follows the points' names, and answers the
// expansion-module descriptions as their name source.
class TUserIOsInfo : public TObjectListBase, public IUserIONames {
    T_DECLARE_CLASS(TUserIOsInfo)
public:
    static constexpr int MaxEntries = 5000;

    TIOs* Owner() const;
    TUserIOInfo* GetEntry(int index) const;

    // ---- lookups (the index in use is rebuilt first when stale or of another length) ----
    // The item index of the register's entry; -1 when none.
    int IndexOfAddress(std::int32_t registerNumber);
    // The first position in the name index from start whose name is the text ignoring case; the walk stops
    // at the first name that sorts after it; -1 when none.
    int IndexOfNameFrom(const QString& name, int start);
    // The item index of the first entry with the name; -1 when none.
    int IndexOfName(const QString& name);
    // The register + 1 (first part) or - 1 (second part) of a two-register value; else the register.
    std::int32_t PairPartner(std::int32_t registerNumber);
    // No entry but those of the register and its pair partner has the name.
    bool IsNameUnique(const QString& name, std::int32_t registerNumber);

    // ---- changes ----
    // Names the register, for a two-register value both, odd register first; without create only existing
    // entries change.
    void SetNameOfRegister(std::int32_t registerNumber, const QString& name, bool create);
    // The entries of the register and of its pair partner.
    void DeleteNamesOfRegister(std::int32_t registerNumber);
    void DeleteEntryOfRegister(std::int32_t registerNumber);

    // ---- synchronisation with the points, in this order; each says whether it changed anything ----
    bool RemoveEntriesOfUnnamedIOs();
    bool RemoveEntriesOfUnnamedLinkedIOs();
    bool AddEntriesForNamedIOs();

    // False when a name made of the module name, "." and a register name of the module type exists.
    bool CheckModuleNamePrefix(const QString& moduleName, std::int32_t moduleType);

    // ---- IUserIONames ----
    QString GetRegisterUserName(std::int32_t registerNumber) override;
    TIORegisterUserDescriptionArray GetUserDescriptionsInRange(std::int32_t first,
                                                               std::int32_t last) override;

    // ---- overrides ----
    void ItemAdded(TObject* item) override;
    void ItemsReordered() override;
    // A row deleted in a view: the I/O list clears the register's name everywhere.
    void DeleteAt(TObject* view, int index, bool markModified) override;
    void LoadFromProject(bool recursive) override;
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;

protected:
    void CreateWithParent(TObject* parent) override;

private:
    void MarkIndexesStale();
    const QList<std::int32_t>& AddressIndex();
    const QList<std::int32_t>& NameIndex();
    QList<std::int32_t> BuildIndex(int mode) const;
    // Names one register: an existing entry takes a different name; else with create a new entry is added.
    void SetEntry(std::int32_t registerNumber, const QString& name, bool create, bool markModified);
    QList<TIO*> Points() const;

    QList<std::int32_t> FAddressIndex;
    QList<std::int32_t> FNameIndex;
    bool FAddressIndexValid = false;
    bool FNameIndexValid = false;
};

TUserIOInfo* AsUserIOInfo(TObject* object);
TUserIOsInfo* AsUserIOsInfo(TObject* object);
