// The XML document base of every XML file of the program.
#pragma once

#include "Globals.h"
#include "KvAesUnt.h"
#include "MSXMLFunctions.h"
#include "XMLCommon.h"

#include "platform/DateTime.h"
#include "platform/UiServices.h"
#include "platform/XmlDom.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <thread>

class QObject;
class TEncryptedFileStream;
class TKvAesWrapper;
class TLockedFile;
class TVersionObj;
class TViewRegisterObject;

// Encryption of the data element: Mode 0 none, 1 password (Key128 derived from Password); 2 and 3 key
// with Key192 and Key256 and are accepted for decryption only.
struct TEncryptionDetails {
    std::uint8_t Mode = 0;
    QString Password;
    TAESKey128 Key128{};
    TAESKey192 Key192{};
    TAESKey256 Key256{};
};

// Whole-file encryption: Details.Mode must be 6; Details.Key256 keys the encrypted file stream.
struct TBinaryEncryptionFileDetails {
    TEncryptionDetails Details;
};

// The document class of every XML file of the program: its file (kept open and locked between load and
// save), read-only mode, whole-file encryption, the password-encrypted data element, overlay merge, the
// header attributes of the root, versions, the views told of changes and the typed node helpers.
class TXMLBase : public TXmlDocument {
    T_DECLARE_CLASS(TXMLBase)
public:
    // Creates the root of the definition tree over a document; registered by the definitions library.
    using TReferenceManagerFactory = std::function<std::unique_ptr<TObject>(TXMLBase& document)>;
    static void SetReferenceManagerFactory(TReferenceManagerFactory factory);

    explicit TXMLBase(TObject* owner);
    ~TXMLBase() override;

    TObject* Owner() const { return FOwner; }

    // Header attribute names of the root element.
    QString AppVersionAttrName = QStringLiteral("SWV");
    QString FileVersionAttrName = QStringLiteral("FV");
    QString DateAttrName = QStringLiteral("Date");
    QString BrandAttrName = QStringLiteral("Brand");
    // The encrypted file stream class of whole-file encryption; nil when the kind offers none.
    const TClassRef* EncryptedStreamClass = nullptr;
    TBinaryEncryptionFileDetails BinaryEncryptionDetails;
    bool StampDateOnSave = false;
    // The running program's brand, written on save when UpdateBrandOnSave.
    QString Brand;
    bool UpdateBrandOnSave = false;
    // The plain and the encrypted data element; set by the document kind.
    IXMLNode PlainDataNode;
    IXMLNode EncryptedDataNode;

    const QString& FileName() const { return FFileName; }
    // With the file open, opens the new name (creating it, never truncating it) and closes the old one;
    // then sends 1103.
    virtual void SetFileName(const QString& name);
    bool KeepFileOpen() const { return FKeepFileOpen; }
    bool ReadOnly() const { return FReadOnly; }
    // Change the flag only while the file is not open.
    void SetKeepFileOpen(bool value);
    void SetReadOnly(bool value);
    bool Modified() const { return FModified; }
    bool ChangedSinceLoad() const { return FChangedSinceLoad; }
    bool FileIsOpen() const { return FFileStream != nullptr; }
    TEncryptedFileStream* EncryptedStream() const { return FEncryptedStream.get(); }
    TKvAesWrapper& AesWrapper() const { return *FAesWrapper; }
    TViewRegisterObject& ViewRegister() const { return *FViewRegister; }
    TVersionObj* AppVersion() const { return FAppVersion.get(); }
    TVersionObj* FileVersion() const { return FFileVersion.get(); }
    const TEncryptionDetails& EncryptionDetails() const { return FEncryptionDetails; }

    TObject* ReferenceManager() const { return FReferenceManager.get(); }
    void CreateReferenceManager();
    void FreeReferenceManager();
    void CreateAppVersion();
    void CreateFileVersion();

    // Header of the root element.
    virtual void WriteDate(TDateTime dateTime);
    virtual QString GetAppVersionText() const;
    virtual QString ReadAppVersionAttribute();
    virtual void SetAppVersion(const QString& text);
    virtual void WriteAppVersionAttribute(const QString& text);
    virtual QString GetFileVersionText() const;
    virtual QString ReadFileVersionAttribute();
    virtual void SetFileVersion(const QString& text);
    virtual void WriteFileVersionAttribute(const QString& text);
    virtual bool StoresAppVersion() const { return false; }
    virtual bool StoresFileVersion() const { return false; }
    virtual bool CheckVersion() { return true; }
    virtual void StampDate();
    virtual void UpdateBrand();
    virtual void StampVersions() {}
    QString ReadBrandAttribute();
    void WriteBrandAttribute(const QString& text);

    virtual bool IsBinaryEncrypted() const { return FBinaryEncrypted && EncryptedStreamClass; }
    virtual void SetBinaryEncrypted(bool on) { FBinaryEncrypted = on && EncryptedStreamClass; }
    // A module's configuration file: object lists write their tables only into such a document.
    virtual bool IsModuleConfigDocument() const { return false; }

    // Files. Each operation on the file first waits for a save in flight (WaitForSave).
    virtual void Load();
    virtual void Save();
    // Saves as Save does, but the print of the tree, the encryption of the data element and the file
    // replace run on a worker thread; here run only the quick steps (stamp, brand, Modified cleared, the
    // views told). Changes to the tree wait while it is printed. A save asked for while one is in flight is
    // queued behind it and starts on this thread when that one has ended; the document stays modified until
    // then. When the write fails, the old file stays whole, the document is modified again and onFailure
    // gets the error on this thread. A read-only or whole-file encrypted document saves at once.
    using TSaveFailureHandler = std::function<void(const std::exception& error)>;
    void SaveInBackground(TSaveFailureHandler onFailure);
    // Waits until the save in flight and the one queued behind it have written the file (or failed, see
    // SaveInBackground).
    void WaitForSave();
    bool SaveInFlight() const { return FSaving.valid() || FSaveQueued; }
    // Test seams: how often this thread has encrypted a data element; a step each background save runs on
    // its worker once the tree is printed and released, before its output form and write (nil for none).
    static int DataEncryptionsOnThisThread();
    static void SetBeforeBackgroundWrite(std::function<void()> step);
    void LoadEncrypted(std::uint16_t mode);
    void SaveEncrypted();
    void SavePlain();
    virtual void Close();
    void CloseFile();
    // Dialogs; the request gives title and filter, the document fills in the file name and folder.
    virtual bool SaveAsWithDialog(TFileDialogRequest dialog, bool confirmOverwrite, QString& name);
    // The target of a write through the save dialog: a missing file starts empty, an existing one is loaded.
    virtual bool OpenWithDialog(TFileDialogRequest dialog, bool confirmOverwrite, bool useDialog, bool& isNew,
                                QString& name);
    virtual bool LoadWithDialog(TFileDialogRequest dialog, QString& name);
    bool SaveAsFromDialog(TFileDialogRequest dialog);

    // Changes and views.
    void SetModified();
    // The document holds what its file holds: neither modified nor changed since it was loaded.
    void MarkUnchanged();
    void NotifyChanged();
    void NotifyFileNameChanged();
    void AddViewer(TObject* view);
    void RemoveViewer(TObject* view);

    // Node auto-indent with two spaces per level, or none.
    void EnableAutoIndent();
    void DisableAutoIndent();

    // Overlay merge.
    void MergeNodes(const IXMLNode& destination, const IXMLNode& source);
    static int FindEqualChild(const IXMLNode& node, const IXMLNode& wanted, int startIndex, IXMLNode& found);
    // Type, name, attributes (in any order) and text; children are not compared.
    static bool NodesEqual(const IXMLNode& a, const IXMLNode& b);
    void MergeDocument(const TXmlDocument& other);
    void MergeFile(const QString& fileName);
    void MergeFiles(const QStringList& fileNames);
    void AppendRootChildren(const TXmlDocument* other);

    // The password-encrypted data element.
    std::uint8_t GetEncryptionMode() const { return FEncryptionDetails.Mode; }
    const QString& GetPassword() const { return FEncryptionDetails.Password; }
    void SetPassword(const QString& password);
    // Switches the encrypted data element off; the secrets in the plain data it restores are blanked.
    void ClearPassword();
    // Marks an element whose text is a secret that the plain data holds only while it is encrypted.
    void MarkSecret(const IXMLNode& node);
    bool EncryptSubDocument();
    // False when the encrypted element does not decrypt (a wrong password); the document is unchanged.
    // An element that decrypts but is damaged raises EXMLBaseDamaged with the reason.
    bool DecryptSubDocument();

    // Values. None of these marks the document modified.

    // An attribute's text; for other nodes the text of the first text child (CDATA not considered).
    static QString ReadText(const IXMLNode& node);
    // Writes into an attribute or the first text child (appended when missing); written is the node
    // written. Without it, a parsed element's text needs no node of its own.
    void WriteText(const IXMLNode& node, const QString& text);
    void WriteText(const IXMLNode& node, const QString& text, IXMLNode& written);
    // The first CDATA child's text, else the first text child's, else empty.
    static QString ReadCDataText(const IXMLNode& node);
    bool WriteCDataText(const IXMLNode& node, const QString& text);
    static IXMLNode FindChildOfType(const IXMLNode& node, int startIndex, int nodeType);
    static IXMLNode FindCDataChild(const IXMLNode& node, int startIndex);
    static IXMLNode FirstCDataChild(const IXMLNode& node);
    static IXMLNode FindTextChild(const IXMLNode& node, int startIndex);
    static IXMLNode FirstTextChild(const IXMLNode& node);
    static void RemoveCDataChildren(const IXMLNode& node);
    static void RemoveTextChildren(const IXMLNode& node);
    static void RemoveNonElementChildren(const IXMLNode& node);
    // ReadCDataText of the child element "val".
    static QString ReadValChild(const IXMLNode& node);
    static QString ReadTagValue(const IXMLNode& node, const TXMLTagDescription& description);
    // The "val" of the child "item" whose "name" is the name.
    static QString ReadItemValue(const IXMLNode& node, const QString& name);
    static std::int32_t ReadInteger(const IXMLNode& node, std::int32_t minimum, std::int32_t maximum,
                                    std::int32_t defaultValue);
    static std::int32_t ReadIntegerInRange(const IXMLNode& node, const TIntRange& limits);
    static std::int32_t ReadIntegerChecked(const IXMLNode& node, std::int32_t minimum, std::int32_t maximum,
                                           std::int32_t outOfRangeValue, std::int32_t defaultValue);
    // "TRUE", "T", "1", "-1" / "FALSE", "F", "0" in any case; anything else gives the default.
    static bool ReadBoolean(const IXMLNode& node, bool defaultValue);
    // The same words with regard to case, from the CDATA (or text) child.
    static bool ReadBooleanCData(const IXMLNode& node, bool defaultValue);
    void WriteInteger(const IXMLNode& node, std::int64_t value);
    void WriteBoolean(const IXMLNode& node, bool value);
    // General format with 8, 16 and 20 significant digits, decimal separator "."; 17 for the largest doubles,
    // which round beyond the range at 16.
    void WriteSingle(const IXMLNode& node, float value);
    void WriteDouble(const IXMLNode& node, double value);
    void WriteExtended(const IXMLNode& node, long double value);

    // Creation. A negative child index appends.

    IXMLNode AddChild(const IXMLNode& parent, const QString& tag, int childIndex);
    IXMLNode AddNamedChild(const IXMLNode& parent, const QString& tag, int childIndex,
                           const QString& nameValue);
    IXMLNode CreateNamedElement(const QString& tag, const QString& nameValue);
    IXMLNode AddChildWithAttribute(const IXMLNode& parent, const QString& tag, int childIndex,
                                   const QString& attributeName, const QString& value);
    static IXMLNode AddAttribute(const IXMLNode& element, const QString& name);
    static IXMLNode FindOrAddAttribute(const IXMLNode& element, const QString& name, bool caseSensitive);
    static IXMLNode SetAttribute(const IXMLNode& element, const QString& name, bool caseSensitive,
                                 const QString& value);
    // "lock" = "replace", "ncols" and "maxrows".
    static void WriteTableAttributes(const IXMLNode& element, std::int32_t columnCount,
                                     std::int32_t rowLimit);

    // Search. Names are compared exactly when a flag is true, else ignoring letter case; values of
    // selecting attributes always exactly.

    static IXMLNode FindChildByName(const IXMLNode& node, const QString& name, bool caseSensitive,
                                    int startIndex);
    static IXMLNodeArray GetChildElementsByName(const IXMLNode& node, const QString& name, bool caseSensitive,
                                                int startIndex);
    static IXMLNode FindAttribute(const IXMLNode& element, const QString& name, bool caseSensitive);
    static IXMLNode FindNamedChild(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                   bool attributeNameCaseSensitive, int startIndex, const QString& nameValue);
    static IXMLNode FindChildWithAttribute(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                           bool attributeNameCaseSensitive, int startIndex,
                                           const QString& attributeName, const QString& value);
    static IXMLNode FindChildByTagDescription(const IXMLNode& node, const TXMLTagDescription& description,
                                              bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                              int startIndex);
    static IXMLNode FindPath(const IXMLNode& node, const TXMLTagDescriptionArray& path, bool tagCaseSensitive,
                             bool attributeNameCaseSensitive);
    // 0 when the node matches the description, else non-zero.
    static int CompareTagDescription(const IXMLNode& node, const TXMLTagDescription& description,
                                     bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                     bool valueCaseSensitive);
    static int MatchesTag(const IXMLNode& node, const QString& tag, const QString& attributeName,
                          const QString& attributeValue, bool tagCaseSensitive,
                          bool attributeNameCaseSensitive, bool valueCaseSensitive);
    static int MatchesNamedTag(const IXMLNode& node, const QString& tag, const QString& nameValue,
                               bool tagCaseSensitive, bool attributeNameCaseSensitive,
                               bool valueCaseSensitive);

    // Find-or-add: found, else appended.

    IXMLNode FindOrAddChild(const IXMLNode& node, const QString& tag, bool caseSensitive, int startIndex);
    IXMLNode FindOrAddNamedChild(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                 bool attributeNameCaseSensitive, int startIndex, const QString& nameValue);
    IXMLNode FindOrAddChildWithAttribute(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                         bool attributeNameCaseSensitive, int startIndex,
                                         const QString& attributeName, const QString& value);
    IXMLNode FindOrAddChildByTagDescription(const IXMLNode& node, const TXMLTagDescription& description,
                                            bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                            int startIndex);
    // Each step found or created from the node; the last node (the node itself for an empty path).
    // Raises EXMLBase without a start node.
    IXMLNode FindOrAddPath(const IXMLNode& node, const TXMLTagDescriptionArray& path, bool tagCaseSensitive,
                           bool attributeNameCaseSensitive);

    // Removal.

    static int IndexOfNodeInParent(const IXMLNode& node);
    // Takes the node out of its parent when it has one; the reference is cleared in every case.
    static void RemoveNode(IXMLNode& node);
    static void DeleteAttributeNode(const IXMLNode& element, const IXMLNode& attribute);
    static void RemoveAttributeNode(const IXMLNode& attribute);
    static void DeleteAttribute(const IXMLNode& element, const QString& name);

protected:
    // Run after every plain load; document kinds bind their nodes here.
    virtual void AfterLoad() {}
    // Run before the plain data element is encrypted; the kind makes sure EncryptedDataNode exists.
    virtual void BeforeEncrypt() {}

private:
    QString ReadHeaderAttribute(const QString& name);
    void WriteHeaderAttribute(const QString& name, const QString& text);
    std::unique_ptr<TEncryptedFileStream> CreateEncryptedStream(const QString& fileName, std::uint16_t mode);
    void WriteWholeFile();
    // The held file when it is open for writing; else none, and a read-only one is closed.
    TLockedFile* WritableStream();
    // What a background save needs to encrypt the data element on its worker.
    struct TDataEncryption;
    // Raises when the data element cannot be encrypted; the kind has made the encrypted element.
    void CheckDataElements();
    // Nil when the document is not encrypted.
    std::unique_ptr<TDataEncryption> PrepareDataEncryption();
    // Runs on this thread once the worker has ended: takes its result and starts the queued save.
    void FinishEndedSave();
    // Waits for the worker to end and takes its result (a failure marks the document modified and is told).
    void TakeEndedSave();
    // Starts the queued save; a failure to start is told as a failed write.
    void StartQueuedSave();
    // LoadFromBytes; a document nested too deeply is refused naming the file.
    void LoadNamingTheFile(const QByteArray& bytes);

    TObject* FOwner;
    bool FBinaryEncrypted = false;
    std::unique_ptr<TObject> FReferenceManager;
    std::unique_ptr<TLockedFile> FFileStream;
    std::unique_ptr<TEncryptedFileStream> FEncryptedStream;
    QString FFileName;
    bool FKeepFileOpen = true;
    bool FReadOnly = false;
    bool FChangedSinceLoad = false;
    bool FModified = false;
    TEncryptionDetails FEncryptionDetails;
    std::unique_ptr<TKvAesWrapper> FAesWrapper;
    std::unique_ptr<TVersionObj> FAppVersion;
    std::unique_ptr<TVersionObj> FFileVersion;
    IXMLNodeArray FSecretNodes;
    std::unique_ptr<TViewRegisterObject> FViewRegister;
    // The save in flight: its result (a newly opened file, if any), worker, failure handler, and the
    // object in this thread that hears the worker end; the save queued behind it and its failure handler.
    std::future<std::unique_ptr<TLockedFile>> FSaving;
    std::thread FSaveThread;
    TSaveFailureHandler FSaveFailureHandler;
    std::unique_ptr<QObject> FSaveNotifier;
    bool FSaveQueued = false;
    TSaveFailureHandler FQueuedSaveFailureHandler;
};
