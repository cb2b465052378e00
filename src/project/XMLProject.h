// The project file's document kind.
#pragma once

#include "foundation/XMLBase.h"
#include "platform/DateTime.h"

#include <QString>

#include <cstdint>
#include <functional>

// The attribute nodes of one "Unit" element, in this order.
struct TXMLProjUnitBaseNodes {
    IXMLNode Type;
    IXMLNode Name;
    IXMLNode ID;
};

// The fixed elements of a data section.
struct TXMLProjectNodes {
    IXMLNode DB;
    IXMLNode Details;
    IXMLNode Name;
    IXMLNode SystemAddress;
    IXMLNode Units;
    IXMLNode IDNumb;
};

// A project file: root "Tessora" with the header attributes and exactly one data section, the plain "DB"
// or the password-encrypted "DBE" (whose "DB" lives only in memory while the project is open). Opening
// checks the brand and versions with the user and asks for the password of an encrypted file.
class TXMLProject : public TXMLBase {
    T_DECLARE_CLASS(TXMLProject)
public:
    static inline const QString RootTag = QStringLiteral("Tessora");
    static inline const QString FileFormatVersion = QStringLiteral("1.0");
    static constexpr int PasswordMaxLength = 40;
    static constexpr int PasswordMinLength = 8;

    explicit TXMLProject(TObject* owner);
    ~TXMLProject() override;

    bool StoresAppVersion() const override { return true; }
    bool StoresFileVersion() const override { return true; }
    // Builds one warning from the brand, application version and file format paragraphs and asks once
    // (Yes, Cancel); true without a paragraph or for Yes.
    bool CheckVersion() override;
    // Whether the last load asked to change the file's version and format and the user agreed.
    bool VersionChangeAgreed() const { return FVersionChangeAgreed; }
    // "SWV" the running program's version, "FV" "1.0".
    void StampVersions() override;
    void StampDate() override;

    // Takes the root and its one data section after the base has parsed the file; raises
    // EProjectLoadXML, EUserAbort (version refused, password prompt cancelled) and EProjectPassword.
    void LoadDocument();
    // Finds or appends "DBE" below the root as the encrypted data element.
    void ProvideEncryptedNode();
    // Root "Tessora" with "DB" and "DB/Units"; the root.
    IXMLNode CreateNewDocument();
    // Fills the skeleton record below the data section, finding each element by name and appending what
    // is missing; false only without a data section.
    bool BindProjectNodes(const IXMLNode& dataSection);
    // The "IDNumb" of "Units", appended with the text "0" when missing.
    IXMLNode ProvideIDNumbNode(const IXMLNode& units);
    IXMLNode AddUnitElement(const IXMLNode& units);
    // A new "Unit" element at the child index; -1 appends.
    IXMLNode InsertUnitElement(const IXMLNode& parent, int index);
    // True only when the element has "name", "ID" and "Type".
    static bool GetUnitAttributeNodes(const IXMLNode& element, TXMLProjUnitBaseNodes& nodes);
    // The decimal value into the bound "SystemAddress"; nothing while the skeleton is not bound.
    void WriteSystemAddress(std::int32_t value);

    IXMLNode Root() const { return FRoot; }
    IXMLNode DataSection() const { return FDB; }
    IXMLNode UnitsNode() const { return FUnits; }
    const TXMLProjectNodes& Nodes() const { return FNodes; }

    // Files with a blank brand pass the brand check when their "SWV" parses.
    bool BrandBlankBypass = false;
    // The running program's version as four dotted numbers.
    QString ProgramVersion;
    // The time "Date" is stamped with.
    std::function<TDateTime()> Clock;

protected:
    void AfterLoad() override { LoadDocument(); }
    void BeforeEncrypt() override { ProvideEncryptedNode(); }

private:
    // "Error loading project file '<name>'" and the reason.
    [[noreturn]] void RaiseLoadError(const QString& reason) const;
    QString VersionWarning();
    void OpenEncryptedSection(const IXMLNode& encrypted);

    IXMLNode FRoot;
    IXMLNode FDB;
    IXMLNode FDBE;
    IXMLNode FUnits;
    TXMLProjectNodes FNodes;
    bool FVersionChangeAgreed = false;
};

TXMLProject* AsXMLProject(TObject* object);
