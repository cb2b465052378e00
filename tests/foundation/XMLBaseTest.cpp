/*
 * Drives project documents derived from TXMLBase through loading, locking, saving, renaming,
 * dialogs, version headers and whole-file encryption, using real files in a temporary folder. The
 * fixture gives a test its own copy of the project file and installs a scripted user interface;
 * answers are queued before the call that opens a dialog, and the recorded requests are checked
 * afterwards. Results on disk are read back by other means than the saving document: raw bytes, a
 * second document, or a TLockedFile that tries to take the lock. Notifications are collected by a
 * recorder that joins the document as a viewer.
 */
#include "XmlTestSupport.h"

#include "foundation/EncryptedFileStream.h"
#include "foundation/Exceptions.h"
#include "foundation/VersionObj.h"
#include "foundation/ViewRegisterObject.h"
#include "foundation/XMLBase.h"

#include "platform/LockedFile.h"
#include "platform/ScriptedUiServices.h"

#include "common/Raised.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/Fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Parses the file with a separate document, so that tests can search decoded text. The project
// documents here save as UTF-16, where a plain byte search for a word would not match.
QString FileText(const QString& name) {
    TXmlDocument doc;
    doc.LoadFromFile(name);
    return doc.XmlText();
}

// Records the notification kinds a document sends.
struct TKindRecorder {
    TKindRecorder() : Manager(TObjectViewNotificationManager::CreateForTarget(nullptr)) {
        Manager->Active = true;
        // The handler captures this, so a recorder has to stay where it was built; a moved one
        // would still write to the old object.
        Manager->OnViewNotify = [this](TObjectViewNotificationManager*, const TViewNotification& record,
                                       TObject*) { Kinds.push_back(record.Kind); };
    }
    std::unique_ptr<TObjectViewNotificationManager> Manager;
    // Kinds in order of arrival. Nothing clears the list, so a test compares the whole history
    // since the viewer was added.
    std::vector<int> Kinds;
};

// GoogleTest builds a new fixture object for each test, so the folder, the project copy and the
// queued answers start fresh.
class XMLBaseTest : public testing::Test {
protected:
    void SetUp() override {
        TUiServices::Install(&Ui);
        Project = CopyProjectFixture(Dir, QStringLiteral("project.cdb"));
    }
    // Ui is a member of the fixture, so its pointer has to be withdrawn before the fixture is
    // destroyed.
    void TearDown() override { TUiServices::Install(nullptr); }

    // Builds a path inside the temporary folder without creating a file there.
    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }

    TScriptedUiServices Ui;
    QTemporaryDir Dir;
    QString Project;
};

} // namespace

TEST_F(XMLBaseTest, LoadKeepsTheFileOpenLockedAndReusesIt) {
    TTestProjectXML doc;
    TKindRecorder recorder;
    // The viewer joins before the name is set, so the name change is recorded too.
    doc.AddViewer(recorder.Manager.get());
    doc.SetFileName(Project);
    doc.Load();
    EXPECT_TRUE(doc.FileIsOpen());
    EXPECT_EQ(doc.AfterLoadCount, 1);
    EXPECT_FALSE(doc.PlainDataNode.IsNull());

    // Another instance can neither load nor write the project while it is open here.
    TTestProjectXML second;
    second.SetFileName(Project);
    EXPECT_THROW(second.Load(), EFOpenError);
    EXPECT_FALSE(second.FileIsOpen());

    // The second load reads the open file from its start, not the file now at the name.
    WriteFileAtomically(Project, "<Other/>");
    doc.Load();
    EXPECT_EQ(doc.DocumentElement().NodeName(), QStringLiteral("Tessora"));
    // One name change from SetFileName, then one value change for each of the two loads. The
    // failed load of the other document adds nothing.
    EXPECT_EQ(recorder.Kinds, (std::vector<int>{vnNameChanged, vnValueChanged, vnValueChanged}));

    doc.Close();
    EXPECT_FALSE(doc.FileIsOpen());
    // Closing released the lock. The failed attempt left the name set in this document, so it can
    // simply load again, and it now gets the file that was put at that name meanwhile.
    second.Load();
    EXPECT_EQ(second.DocumentElement().NodeName(), QStringLiteral("Other"));
}

TEST_F(XMLBaseTest, AFailedLoadClosesTheFile) {
    // DB is never closed, so the file opens but parsing fails. The error has to release the file
    // as well.
    WriteFileAtomically(Project, "<Tessora><DB></Tessora>");
    TTestProjectXML doc;
    doc.SetFileName(Project);
    EXPECT_THROW(doc.Load(), EXmlDomError);
    EXPECT_FALSE(doc.FileIsOpen());
    doc.SetFileName(Path("missing.cdb"));
    EXPECT_THROW(doc.Load(), EFOpenError);
    // Opening for a load must not create a file that is not there.
    EXPECT_FALSE(QFile::exists(Path("missing.cdb")));
}

TEST_F(XMLBaseTest, WithoutKeepFileOpenTheFileIsClosedAfterLoadAndSave) {
    TTestProjectXML doc;
    // Set before the first load, because the setting cannot be changed while the file is open.
    doc.SetKeepFileOpen(false);
    doc.SetFileName(Project);
    doc.Load();
    EXPECT_FALSE(doc.FileIsOpen());
    doc.Save();
    EXPECT_FALSE(doc.FileIsOpen());
}

TEST_F(XMLBaseTest, ReadOnlyDocumentsSaveNothing) {
    const QByteArray before = ReadFile(Project);
    TTestProjectXML doc;
    doc.SetReadOnly(true);
    doc.SetFileName(Project);
    doc.Load();
    doc.SetReadOnly(false); // no effect while the file is open
    EXPECT_TRUE(doc.ReadOnly());
    // Like the read-only flag, this setting is frozen while the file is open.
    doc.SetKeepFileOpen(false);
    EXPECT_TRUE(doc.KeepFileOpen());
    doc.WriteText(doc.PlainDataNode.ChildAt(0).ChildAt(0), QStringLiteral("changed"));
    doc.SetModified();
    // Save returns without an exception here and writes nothing. A read-only document with
    // whole-file encryption throws instead, see WholeFileEncryption.
    doc.Save();
    EXPECT_EQ(ReadFile(Project), before);
    // The change has not reached the file, so the flag must stay set.
    EXPECT_TRUE(doc.Modified());
    // A read-only open is shared: a second reader may look at the file.
    TTestProjectXML reader;
    reader.SetReadOnly(true);
    reader.SetFileName(Project);
    EXPECT_NO_THROW(reader.Load());
}

TEST_F(XMLBaseTest, ModifiedFlagsAndNotifications) {
    TTestProjectXML doc;
    doc.SetFileName(Project);
    doc.Load();
    TKindRecorder recorder;
    // Added after the first load, so that load is not in the recorded list.
    doc.AddViewer(recorder.Manager.get());
    doc.SetModified();
    EXPECT_TRUE(doc.Modified());
    EXPECT_TRUE(doc.ChangedSinceLoad());
    doc.Save();
    EXPECT_FALSE(doc.Modified());
    // Save clears Modified but not ChangedSinceLoad; it takes a new load to reset the second flag.
    EXPECT_TRUE(doc.ChangedSinceLoad());
    doc.Load();
    EXPECT_FALSE(doc.ChangedSinceLoad());
    doc.RemoveViewer(recorder.Manager.get());
    doc.SetModified();
    // SetModified, Save and Load ran while the viewer was attached and left three entries. The
    // last SetModified came after RemoveViewer and adds none.
    EXPECT_EQ(recorder.Kinds, (std::vector<int>{vnValueChanged, vnValueChanged, vnValueChanged}));
}

TEST_F(XMLBaseTest, SetFileNameMovesTheOpenFileWithoutTruncatingTheNewOne) {
    const QString other = Path("other.cdb");
    WriteFileAtomically(other, "<Kept/>");
    TTestProjectXML doc;
    doc.SetFileName(Project);
    doc.Load();
    TKindRecorder recorder;
    doc.AddViewer(recorder.Manager.get());
    // The target exists, so the document takes it over and locks it at once, but its old content
    // has to survive until Save.
    doc.SetFileName(other);
    EXPECT_EQ(ReadFile(other), QByteArray("<Kept/>"));
    EXPECT_EQ(recorder.Kinds, std::vector<int>{vnNameChanged});
    // The old file is free again, the new one is held.
    EXPECT_NO_THROW(TLockedFile(Project, TLockedFile::ReadWrite));
    EXPECT_THROW(TLockedFile(other, TLockedFile::ReadWrite), EFOpenError);
    doc.Save();
    EXPECT_TRUE(FileText(other).contains(QStringLiteral("Pump station")));
}

// A save that dies before it is written must not leave an empty file under the new name.
TEST_F(XMLBaseTest, ANewNameIsCreatedOnlyWholeByTheSave) {
    const QString other = Path("new.cdb");
    TTestProjectXML doc;
    doc.SetFileName(Project);
    doc.Load();
    // The target does not exist yet. The old file is released right away, but the new one appears
    // no sooner than Save.
    doc.SetFileName(other);
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_NO_THROW(TLockedFile(Project, TLockedFile::ReadWrite));
    doc.Save();
    EXPECT_TRUE(FileText(other).contains(QStringLiteral("Pump station")));
    EXPECT_THROW(TLockedFile(other, TLockedFile::ReadWrite), EFOpenError);
    // The exact listing also shows that the save left no temporary file behind.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("new.cdb"), QStringLiteral("project.cdb")}));
}

TEST_F(XMLBaseTest, SavingReplacesTheFileWhole) {
    TTestProjectXML doc;
    doc.SetFileName(Project);
    doc.Load();
    // This handle stays on the file as it was before the save. If Save wrote in place, reading
    // through it later would return the new content.
    QFile oldReader(Project);
    ASSERT_TRUE(oldReader.open(QIODevice::ReadOnly));
    const QByteArray before = ReadFile(Project);
    const QFile::Permissions permissions = QFile::permissions(Project);
    doc.WriteText(doc.PlainDataNode.ChildAt(0).ChildAt(0), QStringLiteral("renamed"));
    doc.Save();
    EXPECT_EQ(oldReader.readAll(), before); // the old file was never written into
    EXPECT_TRUE(FileText(Project).contains(QStringLiteral("renamed")));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("project.cdb")});
    // The replacement is a new file, so the permissions of the old one have to be carried over to
    // it.
    EXPECT_EQ(QFile::permissions(Project), permissions);
}

TEST_F(XMLBaseTest, SavedProjectRoundTripsByteStable) {
    TTestProjectXML doc;
    doc.SetFileName(Project);
    doc.Load();
    doc.Save();
    const QByteArray first = ReadFile(Project);
    // The byte order mark FF FE, then "<?xml" with two bytes a character, low byte first: 2 + 5 *
    // 2 = 12 bytes. The length is passed because the literal holds zero bytes; without it the
    // array would end after "<".
    ASSERT_TRUE(first.startsWith(QByteArray("\xFF\xFE<\0?\0x\0m\0l\0", 12)));
    // Skips the two bytes of the mark and turns the byte count into a count of 16-bit units; the
    // 12 bytes checked above would give (12 - 2) / 2 = 5. With the mark skipped, fromUtf16 takes
    // the byte order of the host, so this expects a little-endian machine.
    const QString utf16 =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(first.constData() + 2), (first.size() - 2) / 2);
    EXPECT_TRUE(utf16.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!--")));
    doc.Close();

    TTestProjectXML again;
    again.SetFileName(Project);
    again.Load();
    again.Save();
    // Compared with the first saved output, not with the fixture file, whose encoding and layout
    // may differ from what Save writes.
    EXPECT_EQ(ReadFile(Project), first);
    // Saving again without a load in between must not change the bytes either.
    again.Save();
    EXPECT_EQ(ReadFile(Project), first);
    const QString text = FileText(Project);
    EXPECT_TRUE(text.contains(QStringLiteral("<!-- A small project file -->")));
    // The section stays CDATA: its line break is kept and its markup is not escaped.
    EXPECT_TRUE(text.contains(QStringLiteral("<![CDATA[Line 1\nLine 2 <with> markup]]>")));
    EXPECT_TRUE(text.contains(QStringLiteral("Tank \u00C4\u00D6")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n    <Details>\n")));
}

TEST_F(XMLBaseTest, HeaderAttributesIgnoreCase) {
    // The names are in lower case on purpose. The lookups below have to find them, and updates
    // have to keep this spelling.
    WriteFileAtomically(Project, "<Tessora swv=\"0.9\" brand=\"Old\"/>");
    // Has both version objects but says it stores just the application version, so the two setters
    // can be told apart.
    class TVersioned : public TXMLBase {
    public:
        TVersioned() : TXMLBase(nullptr) {
            CreateAppVersion();
            CreateFileVersion();
        }
        bool StoresAppVersion() const override { return true; }
    } doc;
    doc.SetFileName(Project);
    doc.Load();
    EXPECT_EQ(S(doc.ReadAppVersionAttribute()), "0.9");
    doc.SetAppVersion(QStringLiteral("2.1.3"));
    EXPECT_EQ(S(doc.GetAppVersionText()), "2.1.3");
    doc.SetFileVersion(QStringLiteral("1.4"));
    EXPECT_EQ(S(doc.GetFileVersionText()), "1.4");
    EXPECT_EQ(S(doc.ReadFileVersionAttribute()), ""); // the kind does not store it
    doc.Brand = QStringLiteral("Old");
    doc.UpdateBrand();
    // A direct write puts the attribute in the header even though SetFileVersion skipped it for
    // this kind.
    doc.WriteFileVersionAttribute(QStringLiteral("1.0"));
    // swv and brand were updated in place under their old spelling; FV did not exist and is
    // appended.
    EXPECT_EQ(S(doc.DocumentElement().Xml()), "<Tessora swv=\"2.1.3\" brand=\"Old\" FV=\"1.0\"/>");
    doc.Brand = QStringLiteral("New");
    doc.UpdateBrand();
    EXPECT_EQ(S(doc.ReadBrandAttribute()), "New");

    TDateTime date = 0;
    TDateTime time = 0;
    TryEncodeDate(2026, 3, 5, date);
    TryEncodeTime(14, 7, 9, 0, time);
    doc.WriteDate(CombineDateTime(date, time));
    // Day, month, year and a 12-hour clock. The day and the hour have no leading zero, the month
    // has two digits, and 14:07:09 becomes 2:07:09 PM.
    EXPECT_EQ(S(doc.DocumentElement().AttributeValue(QStringLiteral("Date"))), "5/03/2026 2:07:09 PM");

    // A kind that stores its file version writes it even without a version object.
    class TStoresOnly : public TXMLBase {
    public:
        TStoresOnly() : TXMLBase(nullptr) {}
        bool StoresFileVersion() const override { return true; }
    } storesOnly;
    // The attributes are written on the root element, so the document needs one first.
    storesOnly.LoadFromText(QStringLiteral("<R/>"));
    storesOnly.SetFileVersion(QStringLiteral("1.0"));
    EXPECT_EQ(S(storesOnly.ReadFileVersionAttribute()), "1.0");
    storesOnly.Brand = QStringLiteral("B");
    storesOnly.UpdateBrand(); // a missing attribute is created
    EXPECT_EQ(S(storesOnly.DocumentElement().Xml()), "<R FV=\"1.0\" Brand=\"B\"/>");

    TXMLBase empty(nullptr);
    EXPECT_EQ(S(empty.ReadBrandAttribute()), "");
    // Without a root element there is nothing to hold the attribute; the write is ignored and does
    // not create a root.
    empty.WriteBrandAttribute(QStringLiteral("x"));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(S(empty.GetAppVersionText()), "");
}

TEST_F(XMLBaseTest, SaveStampsDateAndBrandWhenAsked) {
    TTestProjectXML doc;
    doc.SetFileName(Project);
    doc.Load();
    doc.StampDateOnSave = true;
    doc.UpdateBrandOnSave = true;
    doc.Brand = QStringLiteral("Tessora 2");
    doc.Save();
    const QString date = doc.DocumentElement().AttributeValue(QStringLiteral("Date"));
    EXPECT_NE(S(date), "3/04/2001 9:30:00 AM");
    // The stamp depends on the clock, so its shape is checked and not its value. The time part is
    // optional in the pattern: "5/03/2026" passes as well as "5/03/2026 2:07:09 PM".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}/\\d\\d/\\d{4}( \\d{1,2}:\\d\\d:\\d\\d [AP]M)?$"))
                    .match(date)
                    .hasMatch())
        << S(date);
    EXPECT_TRUE(FileText(Project).contains(QStringLiteral("Brand=\"Tessora 2\"")));
}

TEST_F(XMLBaseTest, SaveAsWithDialog) {
    TTestProjectXML doc;
    doc.SetFileName(Project);
    doc.Load();
    const QString target = Path("copy.cdb");
    WriteFileAtomically(target, "<Old/>");

    // Answers are queued in the order the dialogs appear: first the file dialog, accepted with the
    // target, then the question about overwriting.
    Ui.QueueFileName(true, target);
    Ui.QueueResult(mrCancel);
    QString name;
    EXPECT_FALSE(doc.SaveAsWithDialog({}, true, name));
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Warning),
              QStringList{"The file '" + target + "' already exists !\r\n\r\nOver write it ?"});
    EXPECT_EQ(ReadFile(target), QByteArray("<Old/>"));
    // The dialog starts with the full name of the current file.
    EXPECT_EQ(Ui.Requests().at(0).FileRequest.FileName, Project);

    // Clear empties the recorded requests, so later checks of the warnings see just the calls made
    // after it.
    Ui.Clear();
    Ui.QueueFileName(true, target);
    Ui.QueueResult(mrOk);
    name.clear();
    EXPECT_TRUE(doc.SaveAsWithDialog({}, true, name));
    EXPECT_EQ(name, target);
    EXPECT_EQ(doc.FileName(), target);
    EXPECT_TRUE(FileText(target).contains(QStringLiteral("Pump station")));

    // The same name as the current file: no question, even though the file exists.
    Ui.Clear();
    Ui.QueueFileName(true, target);
    EXPECT_TRUE(doc.SaveAsWithDialog({}, true, name));
    EXPECT_TRUE(Ui.Texts(TMsgDlgType::Warning).isEmpty());

    // The file dialog itself is cancelled, so no question follows and the result is false.
    Ui.QueueFileName(false);
    EXPECT_FALSE(doc.SaveAsWithDialog({}, true, name));
}

TEST_F(XMLBaseTest, SaveAsFromDialog) {
    TTestProjectXML doc;
    doc.SetFileName(Project);
    doc.Load();
    Ui.QueueFileName(true, Project);
    // Choosing the current file counts as nothing to do and gives false without a question.
    // SaveAsWithDialog returns true in the same case.
    EXPECT_FALSE(doc.SaveAsFromDialog({}));
    EXPECT_TRUE(Ui.Texts(TMsgDlgType::Warning).isEmpty());

    const QString target = Path("new.cdb");
    Ui.QueueFileName(true, target);
    EXPECT_TRUE(doc.SaveAsFromDialog({}));
    EXPECT_EQ(doc.FileName(), target);
    EXPECT_TRUE(FileText(target).contains(QStringLiteral("Pump station")));
    EXPECT_NO_THROW(TLockedFile(Project, TLockedFile::ReadWrite));

    // The document has moved to new.cdb, so the project file is now just another existing file and
    // the question comes up.
    Ui.QueueFileName(true, Project);
    Ui.QueueResult(mrCancel);
    EXPECT_FALSE(doc.SaveAsFromDialog({}));
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Warning),
              QStringList{"The file '" + Project + "' already exists !\r\n\r\nOver write it ?"});
}

TEST_F(XMLBaseTest, LoadWithDialog) {
    TTestProjectXML doc;
    TKindRecorder recorder;
    doc.AddViewer(recorder.Manager.get());
    // The name is passed in as the starting point. The dialog gets its folder and its bare file
    // name separately, as checked below.
    QString name = Project;
    Ui.QueueFileName(true, Path("gone.cdb"));
    try {
        doc.LoadWithDialog({}, name);
        // FAIL returns from the test, so the checks below run just when the expected exception was
        // caught.
        FAIL() << "no exception";
    } catch (const EFileDoesNotExist& e) {
        EXPECT_EQ(e.Message(), "File '" + Path("gone.cdb") + "' does not exist");
    }
    EXPECT_EQ(Ui.Requests().at(0).FileRequest.InitialDir, Dir.path());
    EXPECT_EQ(Ui.Requests().at(0).FileRequest.FileName, QStringLiteral("project.cdb"));

    Ui.QueueFileName(false);
    EXPECT_FALSE(doc.LoadWithDialog({}, name));
    Ui.QueueFileName(true, Project);
    EXPECT_TRUE(doc.LoadWithDialog({}, name));
    EXPECT_EQ(doc.DocumentElement().NodeName(), QStringLiteral("Tessora"));
    // Loading through the dialog does not run AfterLoad, so PlainDataNode is not looked up on this
    // path.
    EXPECT_EQ(doc.AfterLoadCount, 0);
    // Three value changes over the three calls, and no name change: this path does not announce a
    // new file name.
    EXPECT_EQ(recorder.Kinds, (std::vector<int>{vnValueChanged, vnValueChanged, vnValueChanged}));
}

TEST_F(XMLBaseTest, OpenWithDialog) {
    TTestProjectXML doc;
    // Only a name, with no file behind it. Its last part is what the dialog proposes.
    doc.SetFileName(Path("current.cdb"));
    bool isNew = false;
    QString name;
    Ui.QueueFileName(true, Project);
    // Answers the question that is asked because the chosen file already exists.
    Ui.QueueResult(mrOk);
    EXPECT_TRUE(doc.OpenWithDialog({}, true, true, isNew, name));
    EXPECT_FALSE(isNew);
    EXPECT_EQ(name, Project);
    EXPECT_EQ(doc.FileName(), Project);
    EXPECT_EQ(doc.DocumentElement().NodeName(), QStringLiteral("Tessora"));
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Warning),
              QStringList{"The file '" + Project + "' already exists !\r\n\r\nUpdate configuration"});
    EXPECT_EQ(Ui.Requests().at(0).FileRequest.FileName, QStringLiteral("current.cdb"));
    EXPECT_EQ(Ui.Requests().at(0).Kind, TScriptedUiServices::TRequestKind::SaveFile)
        << "a save dialog, so the target may be a new file";

    // Declining to update another existing file keeps the document as it is.
    const QString other = Path("other.cdb");
    WriteFileAtomically(other, "<Other/>");
    Ui.QueueFileName(true, other);
    Ui.QueueResult(mrCancel);
    EXPECT_FALSE(doc.OpenWithDialog({}, true, true, isNew, name));
    EXPECT_EQ(doc.FileName(), Project);
    EXPECT_EQ(doc.DocumentElement().NodeName(), QStringLiteral("Tessora"));

    name = Path("fresh.cdb");
    // With the third argument false no file dialog answer is needed; the path comes from name. The
    // file does not exist, so the document is emptied, takes the name and reports itself as new.
    EXPECT_TRUE(doc.OpenWithDialog({}, true, false, isNew, name));
    EXPECT_TRUE(isNew);
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_EQ(doc.FileName(), Path("fresh.cdb"));

    Ui.QueueFileName(false);
    EXPECT_FALSE(doc.OpenWithDialog({}, true, true, isNew, name));
}

TEST_F(XMLBaseTest, WholeFileEncryption) {
    TTestProjectXML doc;
    // Without a stream class the request is ignored, so the class has to be assigned first and the
    // call repeated.
    doc.SetBinaryEncrypted(true);
    EXPECT_FALSE(doc.IsBinaryEncrypted()); // no stream class
    doc.EncryptedStreamClass = &TEncryptedFileStream::ClassRef();
    doc.SetBinaryEncrypted(true);
    ASSERT_TRUE(doc.IsBinaryEncrypted());

    const QString file = Path("defs.bin");
    doc.SetFileName(file);
    doc.LoadFromText(QStringLiteral("<TessoraDef><Secret>plain words</Secret></TessoraDef>"));
    // No mode has been chosen yet, and Save refuses the default one. The document stays usable:
    // the same object saves once mode and key are set.
    try {
        doc.Save();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unsupport Binary file encryption mode"));
    }
    doc.BinaryEncryptionDetails.Details.Mode = 6;
    doc.BinaryEncryptionDetails.Details.Key256.fill(0x5A);
    doc.Save();
    doc.Close();
    EXPECT_FALSE(ReadFile(file).contains("plain words"));
    EXPECT_FALSE(ReadFile(file).isEmpty());

    // A read-only document of the encrypted file, keyed like the writer.
    const auto prepareReadOnly = [&](TTestProjectXML& other) {
        // The order matters: the stream class comes before SetBinaryEncrypted, and read-only is
        // set before the file is opened.
        other.EncryptedStreamClass = &TEncryptedFileStream::ClassRef();
        other.SetBinaryEncrypted(true);
        other.BinaryEncryptionDetails = doc.BinaryEncryptionDetails;
        other.SetReadOnly(true);
        other.SetFileName(file);
    };
    TTestProjectXML reader;
    prepareReadOnly(reader);
    reader.Load();
    EXPECT_EQ(reader.ReadText(reader.DocumentElement().ChildAt(0)), QStringLiteral("plain words"));
    // Loading a wholly encrypted file does not run AfterLoad, so the data nodes stay unset.
    EXPECT_EQ(reader.AfterLoadCount, 0);
    reader.Close();

    // This document has never opened the file, yet Save must already refuse because of the
    // read-only flag.
    TTestProjectXML readOnly;
    prepareReadOnly(readOnly);
    try {
        readOnly.Save();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "'" + file + "'Opened as readonly - can not save.");
    }
}

TEST_F(XMLBaseTest, WholeFileEncryptedSaveReplacesTheFileWhole) {
    const QString file = Path("defs.bin");
    const auto prepare = [&](TTestProjectXML& doc) {
        doc.EncryptedStreamClass = &TEncryptedFileStream::ClassRef();
        doc.SetBinaryEncrypted(true);
        doc.BinaryEncryptionDetails.Details.Mode = 6;
        doc.BinaryEncryptionDetails.Details.Key256.fill(0x21);
        doc.SetFileName(file);
    };
    // Not encrypted content, and never loaded by the document; it just marks the file that has to
    // be replaced.
    WriteFileAtomically(file, "old bytes");
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QFile::Permissions permissions = QFile::permissions(file);
    TTestProjectXML doc;
    prepare(doc);
    doc.LoadFromText(QStringLiteral("<TessoraDef><A>first</A></TessoraDef>"));
    QFile oldReader(file);
    ASSERT_TRUE(oldReader.open(QIODevice::ReadOnly));
    doc.Save();
    EXPECT_EQ(oldReader.readAll(), QByteArray("old bytes")); // the old file was never written into
    EXPECT_EQ(QFile::permissions(file), permissions);

    // The stream stays open on the new file: a second save replaces it again, a load reads it back.
    doc.WriteText(doc.DocumentElement().ChildAt(0), QStringLiteral("second"));
    doc.Save();
    // Puts other content in memory, so that "second" below can have come from the file alone.
    doc.LoadFromText(QStringLiteral("<Other/>"));
    doc.Load();
    EXPECT_EQ(S(TXMLBase::ReadText(doc.DocumentElement().ChildAt(0))), "second");
    doc.Close();
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("defs.bin"), QStringLiteral("project.cdb")}));

    TTestProjectXML reader;
    prepare(reader);
    reader.SetReadOnly(true);
    reader.Load();
    EXPECT_EQ(S(TXMLBase::ReadText(reader.DocumentElement().ChildAt(0))), "second");
    // A read-only document refuses to save also while its stream is open.
    const QByteArray before = ReadFile(file);
    EXPECT_THROW(reader.Save(), Exception);
    EXPECT_EQ(ReadFile(file), before);
}

TEST_F(XMLBaseTest, ReferenceManagerComesFromTheRegisteredFactory) {
    TXMLBase doc(nullptr);
    // The factory is static and shared by all documents. An empty one makes creation fail.
    TXMLBase::SetReferenceManagerFactory({});
    EXPECT_THROW(doc.CreateReferenceManager(), EXMLBase);
    TXMLBase* seen = nullptr;
    TXMLBase::SetReferenceManagerFactory([&](TXMLBase& document) {
        seen = &document;
        return std::make_unique<TObject>();
    });
    doc.CreateReferenceManager();
    TObject* first = doc.ReferenceManager();
    // A second call keeps the manager that exists; the pointer is compared to show it.
    doc.CreateReferenceManager();
    EXPECT_EQ(doc.ReferenceManager(), first);
    EXPECT_EQ(seen, &doc);
    doc.FreeReferenceManager();
    EXPECT_EQ(doc.ReferenceManager(), nullptr);
    // The lambda refers to the local variable seen, so it must not stay registered after the test
    // ends.
    TXMLBase::SetReferenceManagerFactory({});
}

// Elements nested deeper than any file of the program holds are refused at once, naming the file; a
// nesting up to the limit loads.
TEST_F(XMLBaseTest, ADocumentNestedTooDeeplyIsRefusedNamingItsFile) {
    // The levels include Tessora and DB, so 256 levels mean 254 nested a elements. Two is the
    // smallest valid argument.
    const auto nested = [](int levels) {
        return "<Tessora><DB>" + QByteArray("<a>").repeated(levels - 2) +
               QByteArray("</a>").repeated(levels - 2) + "</DB></Tessora>";
    };
    WriteFileAtomically(Project, nested(MaxElementDepth));
    TTestProjectXML fits;
    fits.SetFileName(Project);
    EXPECT_NO_THROW(fits.Load());
    fits.Close();

    // One level above the limit, and a depth far beyond it that must give the same error.
    for (const int levels : {MaxElementDepth + 1, 100000}) {
        SCOPED_TRACE(levels);
        WriteFileAtomically(Project, nested(levels));
        TTestProjectXML deep;
        deep.SetFileName(Project);
        EXPECT_EQ(RaisedText([&] { deep.Load(); }),
                  QStringLiteral(
                      "EXmlTooDeep: Cannot open file \"%1\". Elements are nested deeper than 256 levels.")
                      .arg(Project));
        EXPECT_FALSE(deep.FileIsOpen());
    }
    TXmlDocument text;
    // The limit belongs to the parser: a plain document reading bytes, with no file involved,
    // raises it too.
    EXPECT_THROW(text.LoadFromBytes(nested(MaxElementDepth + 1)), EXmlTooDeep);
}
