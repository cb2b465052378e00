/*
 * Opens, checks and builds project documents on top of the XML base class. Loading reaches
 * LoadDocument through AfterLoad, which checks the root, finds the one data section, settles the
 * version question and, for an encrypted file, asks for the password and decrypts. Both ways end
 * with FDB and FUnits pointing into readable data. BindProjectNodes then completes the fixed
 * elements and fills FNodes, which WriteSystemAddress depends on. A new document starts from
 * CreateNewDocument instead and has no version or password step.
 */
#include "XMLProject.h"

#include "foundation/Exceptions.h"
#include "foundation/VersionObj.h"

T_DEFINE_CLASS(TXMLProject, TXMLBase)

namespace {

const QString DBTag = QStringLiteral("DB");
const QString DBETag = QStringLiteral("DBE");
const QString UnitsTag = QStringLiteral("Units");
const QString UnitTag = QStringLiteral("Unit");
const QString IDNumbTag = QStringLiteral("IDNumb");
const QString LineBreaks = QStringLiteral("\r\n\r\n");

// A null parent gives a null result instead of a lookup, so a missing section surfaces at the
// caller's own test for the element.
IXMLNode FindChild(const IXMLNode& node, const QString& tag) {
    return node ? TXMLBase::FindChildByName(node, tag, true, 0) : IXMLNode();
}

// The paragraph of a version that is older or newer than the current one; empty when equal.
QString CompareParagraph(const TIntegerDotObj& stored, const QString& current, const QString& older,
                         const QString& newer) {
    TIntegerDotObj running;
    running.Parse(current);
    // A negative order means the stored version is the lower one: a stored 0.9 against a current
    // 1.0 returns the older text, 1.0 against 1.0 returns nothing.
    const int order = stored.Compare(running);
    if (order < 0)
        return older + LineBreaks;
    if (order > 0)
        return newer + LineBreaks;
    return {};
}

} // namespace

// The program version and the clock are public members, so both can be replaced before a check or
// a stamp uses them.
TXMLProject::TXMLProject(TObject* owner) : TXMLBase(owner), ProgramVersion(GetAppVersionFull()), Clock(&Now) {
    StampDateOnSave = true;
    CreateAppVersion();
    CreateFileVersion();
}

TXMLProject::~TXMLProject() {
    FNodes = {};
    FUnits = {};
    FDB = {};
    FDBE = {};
    FRoot = {};
}

void TXMLProject::RaiseLoadError(const QString& reason) const {
    throw EProjectLoadXML("Error loading project file '" + FileName() + "'" + LineBreaks + reason);
}

void TXMLProject::LoadDocument() {
    // Reset first, so that a load that fails or asks nothing does not keep the answer given for an
    // earlier file.
    FVersionChangeAgreed = false;
    FRoot = DocumentElement();
    if (!FRoot)
        RaiseLoadError(QStringLiteral("The file holds no element."));
    if (FRoot.NodeName() != RootTag)
        RaiseLoadError("Its root element is '" + FRoot.NodeName() + "', not '" + RootTag + "'.");
    // Both sections are looked up before either is used: with two there is no telling which holds
    // the current data, and with none there is nothing to open.
    const IXMLNode plain = FindChild(FRoot, DBTag);
    const IXMLNode encrypted = FindChild(FRoot, DBETag);
    if (plain && encrypted)
        RaiseLoadError("Its root holds both a plain '" + DBTag + "' and an encrypted '" + DBETag +
                       "' data section.");
    if (!plain && !encrypted)
        RaiseLoadError("Its root holds no data section ('" + DBTag + "' or '" + DBETag + "').");
    // The question comes before the password prompt and before any decryption; a refusal ends the
    // load as a user abort, not as a load error.
    if (!CheckVersion())
        throw EUserAbort::Create();
    // The objects' project-file version tests compare with the version that wrote the file.
    if (AppVersion())
        AppVersion()->Parse(ReadAppVersionAttribute());
    if (encrypted)
        OpenEncryptedSection(encrypted);
    else
        FDB = PlainDataNode = plain;
    // FDB is set by now on either path, so the same test covers plain and freshly decrypted data.
    FUnits = FindChild(FDB, UnitsTag);
    if (!FUnits)
        RaiseLoadError("Its data section holds no '" + UnitsTag + "' element.");
}

void TXMLProject::OpenEncryptedSection(const IXMLNode& encrypted) {
    // The encrypted node and the password must both be in place before DecryptSubDocument runs;
    // its result is picked up from PlainDataNode at the end.
    FDBE = EncryptedDataNode = encrypted;
    QString password;
    if (TUiServices::Instance().PasswordPrompt(QStringLiteral("Enter Configuration Password"),
                                               PasswordMinLength, PasswordMaxLength, false, password) != mrOk)
        throw EUserAbort::Create();
    // Cut to the limit given to the prompt: of 45 characters the first 40 would be used.
    SetPassword(password.left(PasswordMaxLength));
    bool decrypted = false;
    // Two failures are kept apart: damaged data becomes a load error with its reason, while a
    // plain false is reported as a password error.
    try {
        decrypted = DecryptSubDocument();
    } catch (const EXMLBaseDamaged& e) {
        RaiseLoadError("The file is damaged: " + ExceptionMessage(e));
    }
    if (!decrypted)
        throw EProjectPassword::Create();
    FDB = PlainDataNode;
}

void TXMLProject::ProvideEncryptedNode() {
    // Runs from BeforeEncrypt. An existing element is reused, so repeated saves do not add a
    // second one, which LoadDocument could not tell from the first.
    FDBE = EncryptedDataNode = FindOrAddChild(DocumentElement(), DBETag, true, 0);
}

IXMLNode TXMLProject::CreateNewDocument() {
    FRoot = SetDocumentElement(CreateElement(RootTag));
    // Only the data section and its unit list are created here; the details and the ID counter are
    // added when BindProjectNodes runs.
    FDB = PlainDataNode = AddChild(FRoot, DBTag, -1);
    FUnits = AddChild(FDB, UnitsTag, -1);
    return FRoot;
}

bool TXMLProject::BindProjectNodes(const IXMLNode& dataSection) {
    if (!dataSection)
        return false;
    // Parents are bound before their children. Existing elements are found again, so a second call
    // adds nothing, but a first call on an incomplete file changes the document. Without a data
    // section the earlier record stays as it was.
    TXMLProjectNodes& nodes = FNodes;
    nodes.DB = dataSection;
    nodes.Details = FindOrAddChild(dataSection, QStringLiteral("Details"), true, 0);
    nodes.Name = FindOrAddChild(nodes.Details, QStringLiteral("Name"), true, 0);
    nodes.SystemAddress = FindOrAddChild(nodes.Details, QStringLiteral("SystemAddress"), true, 0);
    nodes.Units = FindOrAddChild(dataSection, UnitsTag, true, 0);
    nodes.IDNumb = ProvideIDNumbNode(nodes.Units);
    FUnits = nodes.Units;
    return true;
}

IXMLNode TXMLProject::ProvideIDNumbNode(const IXMLNode& units) {
    IXMLNode counter = FindChild(units, IDNumbTag);
    // An existing counter keeps its text; writing "0" over it would lose the stored count.
    if (!counter) {
        counter = AddChild(units, IDNumbTag, -1);
        WriteText(counter, QStringLiteral("0"));
    }
    return counter;
}

IXMLNode TXMLProject::AddUnitElement(const IXMLNode& units) {
    return AddChild(units, UnitTag, -1);
}

IXMLNode TXMLProject::InsertUnitElement(const IXMLNode& parent, int index) {
    return AddChild(parent, UnitTag, index);
}

bool TXMLProject::GetUnitAttributeNodes(const IXMLNode& element, TXMLProjUnitBaseNodes& nodes) {
    // The record is filled even when the answer is false; the attributes that were not found are
    // then null nodes.
    nodes.Name = FindAttribute(element, QStringLiteral("name"), true);
    nodes.ID = FindAttribute(element, QStringLiteral("ID"), true);
    nodes.Type = FindAttribute(element, QStringLiteral("Type"), true);
    return nodes.Name && nodes.ID && nodes.Type;
}

void TXMLProject::WriteSystemAddress(std::int32_t value) {
    if (FNodes.SystemAddress)
        WriteText(FNodes.SystemAddress, QString::number(value));
}

void TXMLProject::StampVersions() {
    SetAppVersion(ProgramVersion);
    SetFileVersion(FileFormatVersion);
}

void TXMLProject::StampDate() {
    WriteDate(Clock());
}

QString TXMLProject::VersionWarning() {
    TIntegerDotObj appVersion;
    TIntegerDotObj fileVersion;
    const QString appText = ReadAppVersionAttribute();
    const QString fileText = ReadFileVersionAttribute();
    // An empty text counts as unreadable whatever Parse answers for it.
    const bool appParsed = appVersion.Parse(appText) && !appText.isEmpty();
    const bool fileParsed = fileVersion.Parse(fileText) && !fileText.isEmpty();
    const QString brand = ReadBrandAttribute();
    QString text;
    // A different brand adds a paragraph in every case. A blank one is let through only with
    // BrandBlankBypass set and a readable application version: with the bypass on and "SWV"
    // unreadable, the brand paragraph still appears.
    if (brand != Brand) {
        if (!brand.isEmpty())
            text += "This file is a '" + brand + "' configuration database!" + LineBreaks;
        else if (!(appParsed && BrandBlankBypass))
            text += QStringLiteral("This file is a 'Tessora' configuration database!") + LineBreaks;
    }
    // The two version checks are independent and add at most one paragraph each, so an unreadable
    // application version does not hide a file format difference.
    if (!appParsed)
        text +=
            QStringLiteral("Unable to determine application version of configuration database!") + LineBreaks;
    else
        text += CompareParagraph(appVersion, ProgramVersion,
                                 "This configuration database has been modified by an older version of "
                                 "configuration software. (" +
                                     appText + ")",
                                 "This configuration database has been modified by a newer version of "
                                 "configuration software. (" +
                                     appText + ")");
    if (!fileParsed)
        text += QStringLiteral("Unable to determine file version of configuration database!") + LineBreaks;
    else
        text += CompareParagraph(fileVersion, FileFormatVersion,
                                 "The configuration database has an older file format version. (" + fileText +
                                     "), The current version is " + FileFormatVersion,
                                 "The configuration database has an newer file format version. (" + fileText +
                                     "), The current version is " + FileFormatVersion);
    return text;
}

bool TXMLProject::CheckVersion() {
    QString text = VersionWarning();
    // Without a paragraph no dialog opens and the agreement flag is left alone, so true here does
    // not mean that the user agreed to a change.
    if (text.isEmpty())
        return true;
    text += QStringLiteral("It is advisable to make a backup copy of the configuration database before "
                           "continuing!") +
            LineBreaks + QStringLiteral("Change this projects file version and format?") +
            QStringLiteral("\r\n") + QStringLiteral("These changes may be permanent and irreversible.");
    // Any answer but Yes counts as a refusal, which LoadDocument turns into a user abort.
    FVersionChangeAgreed =
        TUiServices::Instance().MessageBox(TMsgDlgType::Warning, text, mbYes | mbCancel, mrCancel) == mrYes;
    return FVersionChangeAgreed;
}

TXMLProject* AsXMLProject(TObject* object) {
    // Null for a null object as well as for one of another class.
    return dynamic_cast<TXMLProject*>(object);
}
