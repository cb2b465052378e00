// The I/O points of a unit: the base TIO with naming, catalogue link, edit flags, icons and both file
// forms, and the digital output, pulsed output and digital input kinds.
#pragma once

#include "IOCommon.h"
#include "foundation/Globals.h"
#include "objectmodel/FieldDynamic.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class TFieldBoolean;
class TFieldDouble;
class TFieldInteger;
class TFieldString;
class TIO;

// The editor panels of the I/O edit form, one bit or bit group each.
namespace IOEditFlags {
constexpr std::uint32_t Description = 0x1; // kept hidden by the form
constexpr std::uint32_t Name = 0x2;
constexpr std::uint32_t Scaling = 0xC;
constexpr std::uint32_t FailSafeTime = 0x400;
constexpr std::uint32_t FailSafeValue = 0x800;
constexpr std::uint32_t FailSafeState = 0x1000;
constexpr std::uint32_t FilterTime = 0x2000;
constexpr std::uint32_t SetPoints = 0x3C000;
constexpr std::uint32_t DebounceTime = 0x40000;
constexpr std::uint32_t UpdateTime = 0x80000;
} // namespace IOEditFlags

// A range of real values with its default.
struct TDoubleRange {
    double Min = 0;
    double Max = 0;
    double Default = 0;

    bool operator==(const TDoubleRange&) const = default;
};

// What a point asks of the I/O list that owns it; the I/O list implements it.
class IIOList {
public:
    // No other point or register of the list has the name, ignoring case.
    virtual bool IsNameUnique(const QString& name, const TIO* point) = 0;

protected:
    ~IIOList() = default;
};

using TIOArray = QList<TIO*>;

// One physical input or output of a unit at a fixed register, with the user's name for it. The unit
// type creates it once and binds the register catalogue afterwards.
class TIO : public TObjectBase {
    T_DECLARE_CLASS(TIO)
public:
    // A point of class T of the list, built in the order of its constructor steps.
    template <class T>
    static std::unique_ptr<T> BuildPoint(TObject* owner, const QString& defaultName, const QString& caption,
                                         std::int32_t registerNumber) {
        auto point = std::make_unique<T>();
        static_cast<TIO*>(point.get())->CreatePoint(owner, defaultName, caption, registerNumber);
        return point;
    }

    // ---- virtual operations added here, in slot order ----
    virtual std::uint32_t GetEditFlags();
    virtual void InitEditFlags();
    virtual void InitIcons();
    // The kind's row item of the I/O list frames for the row; nil in the base and while the view layer
    // builds no item of the kind's class.
    virtual QObject* CreateIOListItem(QObject* owner, int index);
    // The view layer's I/O edit form "TForm_ViewIOEdit" over the point, shown modally and freed; the form
    // shows the panels of the point's GetEditFlags. Its modal result, 0 when the form is not created.
    virtual int EditModal(QObject* owner);
    virtual bool IsDigital() const = 0;
    virtual bool IsAnalogue() const = 0;
    virtual bool IsInput() const = 0;
    virtual bool IsOutput() const = 0;
    virtual void InitLimits();
    // Resets the kind's own fields at creation.
    virtual void ResetFieldDefaults();

    // ---- overrides ----
    // "IO": the point's project element and its type key in object paths.
    QString GetItemID() override;
    QString GetCaption() const override;
    void SetCaption(const QString& caption) override;
    void CreateFields() override;
    void DoResetToDefaults(bool markModified, TObject* view) override;
    void DoResetCfgToDefaults(bool markModified, TObject* view) override;
    bool LoadInitialData() override;
    // Keeps the element's "ID" attribute and "Name" child, found or added.
    void AttachXML(TXMLBase* document, const TXmlNode& node) override;
    void DetachXMLNode() override;
    // The caption as "ID", the fields under their tags when recursive.
    void SaveToProject(bool recursive, bool markModified) override;
    // One "tr" row of "val" cells, one per configuration field in field order.
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;

    // ---- naming ----
    std::int32_t GetRegister() const { return FRegister; }
    // The name given at creation.
    const QString& CreationName() const { return FDefaultName; }
    // The catalogue's name of the register, else the name given at creation.
    QString GetDefaultName();
    // The user name trimmed when it is not blank, else the default name.
    QString GetName();
    // The user name is blank, or equals the name given at creation exactly.
    bool HasDefaultName();
    QString GetUserName();
    // Stores the text; the default name (exact case) stores an empty text.
    void SetUserName(const QString& text);
    // SetUserName, the point saved with the document marked modified, then 1101 to the views but the
    // control.
    void SetUserNameAndCommit(TObject* control, const QString& text);
    // A blank text is valid. Owned by an I/O list, a name that is not unique sets the message "IO Name is
    // not Unique" and a text over 30 characters raises EStringFieldLength "Name: Maximum length is 30".
    bool ValidateName(const QString& text, QString& message);

    // ---- catalogue ----
    // Binds the unit type's catalogue; the cached index is looked up again.
    void SetCatalogue(const TIODescListsRecord* catalogue);
    const TIODescListsRecord* Catalogue() const { return FCatalogue; }
    // The register's index in the catalogue's AllRegisters, found again when its Version changed; -1
    // without catalogue or entry.
    int GetCatalogueIndex();

    // ---- state ----
    TObject* Owner() const { return FOwner; }
    int Icon() const { return FIcon; }
    int SelectedIcon() const { return FSelectedIcon; }
    TFieldString* IONameUser() const { return FIONameUser; }
    const TXmlNode& IDAttribute() const { return FIDAttribute; }
    const TXmlNode& NameElement() const { return FNameElement; }

protected:
    // The constructor: the list as parent, the fields, owner, default name and register, then
    // InitEditFlags, InitIcons, InitLimits, ResetFieldDefaults and the caption.
    virtual void CreatePoint(TObject* owner, const QString& defaultName, const QString& caption,
                             std::int32_t registerNumber);
    void SetEditFlags(std::uint32_t flags) { FEditFlags = flags; }
    // A row item of the view layer's class of that name for the point; nil when it builds none.
    QObject* CreateListItemNamed(QObject* owner, int index, const QString& itemClassName);
    void SetIcons(int icon, int selectedIcon);
    // Builds a field of the list's, adds it in field order and returns it.
    template <class T> T* AddPointField(const QString& name, const QString& projectTag) {
        auto field = TFieldDynamic::BuildNamed<T>(FieldParent(), name);
        field->SetXMLDBTag(projectTag);
        T* added = field.get();
        AddFieldToList(std::move(field));
        return added;
    }

private:
    // The field list, the parent of the point's fields.
    TObject* FieldParent() const;
    void AddFieldToList(std::unique_ptr<TFieldDynamic> field);

    std::int32_t FRegister = 0;
    QString FDefaultName;
    QString FCaption;
    TObject* FOwner = nullptr;
    TFieldString* FIONameUser = nullptr;
    const TIODescListsRecord* FCatalogue = nullptr;
    int FCachedIndex = -1;
    std::optional<std::int32_t> FCachedVersion;
    std::uint32_t FEditFlags = 0;
    int FIcon = 0;
    int FSelectedIcon = 0;
    TXmlNode FIDAttribute;
    TXmlNode FNameElement;
};

// A digital output with its fail-safe time and state.
class TIODot : public TIO {
    T_DECLARE_CLASS(TIODot)
public:
    QObject* CreateIOListItem(QObject* owner, int index) override;
    bool IsDigital() const override { return true; }
    bool IsAnalogue() const override { return false; }
    bool IsInput() const override { return false; }
    bool IsOutput() const override { return true; }
    void InitEditFlags() override;
    void InitIcons() override;
    void CreateFields() override;
    void ResetFieldDefaults() override;

    bool GetFailSafeState();
    std::int32_t GetFailSafeTime();
    void SetFailSafeState(bool value);
    void SetFailSafeTime(std::int32_t value);
    QString GetFailSafeTimeUnits() const;
    TIntRange GetFailSafeLimits() const;

private:
    TFieldInteger* FFailSafeTime = nullptr;
    TFieldBoolean* FFailSafeState = nullptr;
};

// A pulsed output with its update time.
class TIOPot : public TIO {
    T_DECLARE_CLASS(TIOPot)
public:
    QObject* CreateIOListItem(QObject* owner, int index) override;
    bool IsDigital() const override { return false; }
    bool IsAnalogue() const override { return true; }
    bool IsInput() const override { return false; }
    bool IsOutput() const override { return true; }
    void InitEditFlags() override;
    void InitIcons() override;
    void CreateFields() override;
    void ResetFieldDefaults() override;

    std::int32_t GetUpdateTime();
    void SetUpdateTime(std::int32_t value);
    TIntRange GetUpdateTimeLimits() const;

private:
    TFieldInteger* FUpdateTime = nullptr;
};

// A digital input with its debounce time.
class TIODin : public TIO {
    T_DECLARE_CLASS(TIODin)
public:
    QObject* CreateIOListItem(QObject* owner, int index) override;
    bool IsDigital() const override { return true; }
    bool IsAnalogue() const override { return false; }
    bool IsInput() const override { return true; }
    bool IsOutput() const override { return false; }
    void InitEditFlags() override;
    void InitIcons() override;
    void CreateFields() override;
    void ResetFieldDefaults() override;

    double GetDebounceTime();
    void SetDebounceTime(double value);
    TDoubleRange GetDebounceLimits() const;

private:
    TFieldDouble* FDebounceTime = nullptr;
};

TIO* AsIO(TObject* object);
TIODot* AsIODot(TObject* object);
TIOPot* AsIOPot(TObject* object);
TIODin* AsIODin(TObject* object);
