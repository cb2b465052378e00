// Saves whose print, encryption and file replace run on a worker thread: the bytes, the tree held while it
// is printed, failures, the order of saves, saves queued behind one in flight and the file operations that
// wait for a save in flight.
#include "XmlTestSupport.h"

#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "platform/LockedFile.h"

#include "common/BackgroundWriteGate.h"
#include "common/FileSizeLimit.h"
#include "common/HeapUse.h"
#include "common/Raised.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The document the file holds, as text.
QString BackgroundSavedText(const QString& path) {
    TXmlDocument doc;
    doc.LoadFromFile(path);
    return doc.XmlText();
}

class BackgroundSave : public testing::Test {
protected:
    void SetUp() override { Project = CopyProjectFixture(Dir, QStringLiteral("project.cdb")); }

    // The project file as the fixture holds it again.
    void Restore() {
        QFile::remove(Project);
        Project = CopyProjectFixture(Dir, QStringLiteral("project.cdb"));
    }
    std::unique_ptr<TTestProjectXML> Open(bool keepFileOpen = true) {
        auto doc = std::make_unique<TTestProjectXML>();
        doc->SetKeepFileOpen(keepFileOpen);
        doc->SetFileName(Project);
        doc->Load();
        return doc;
    }
    // Writes the text into the first field, as a commit does.
    static void Change(TTestProjectXML& doc, const QString& text) {
        doc.WriteText(doc.PlainDataNode.ChildAt(0).ChildAt(0), text);
        doc.SetModified();
    }
    TXMLBase::TSaveFailureHandler RecordFailures() {
        return [this](const std::exception& e) { Failures.append(ExceptionMessage(e)); };
    }
    QStringList Listing() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir Dir;
    QString Project;
    QStringList Failures;
};

const QString BackgroundPassword = QStringLiteral("background pw");

// The plain data of the file, decrypted with the password when the file holds it encrypted (read without
// opening the file, which its document keeps locked).
QString BackgroundSavedData(const QString& path) {
    TTestProjectXML doc;
    doc.LoadFromBytes(ReadFile(path));
    const IXMLNode root = doc.DocumentElement();
    doc.PlainDataNode = TXMLBase::FindChildByName(root, QStringLiteral("DB"), true, 0);
    if (doc.PlainDataNode.IsNull()) {
        doc.EncryptedDataNode = TXMLBase::FindChildByName(root, QStringLiteral("DBE"), true, 0);
        doc.SetPassword(BackgroundPassword);
        if (!doc.DecryptSubDocument())
            return QStringLiteral("(does not decrypt)");
    }
    return doc.PlainDataNode.Xml();
}

// Runs this thread's events until the document has no save in flight or queued; false after a minute.
bool RunEventsUntilSaved(const TXMLBase& doc) {
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    while (doc.SaveInFlight() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !doc.SaveInFlight();
}

} // namespace

TEST_F(BackgroundSave, WritesTheBytesOfASaveAtOnce) {
    struct TCase {
        const char* Name;
        bool KeepFileOpen;
        bool NewFile;
    };
    for (const TCase& c : {TCase{"file kept open", true, false},
                           TCase{"file closed after load", false, false}, TCase{"new file", true, true}}) {
        SCOPED_TRACE(c.Name);
        QFile::remove(Dir.filePath("new.cdb"));
        const std::unique_ptr<TTestProjectXML> doc = Open(c.KeepFileOpen);
        Change(*doc, QStringLiteral("background \u00C4"));
        const QString path = c.NewFile ? Dir.filePath("new.cdb") : Project;
        if (c.NewFile)
            doc->SetFileName(path);
        doc->SaveInBackground(RecordFailures());
        EXPECT_FALSE(doc->Modified());
        doc->WaitForSave();
        EXPECT_FALSE(doc->SaveInFlight());
        EXPECT_EQ(doc->FileIsOpen(), c.KeepFileOpen);
        const QByteArray background = ReadFile(path);
        doc->Save();
        EXPECT_EQ(ReadFile(path), background);
        EXPECT_TRUE(BackgroundSavedText(path).contains(QStringLiteral("background \u00C4")));
        EXPECT_TRUE(Failures.isEmpty());
    }
    EXPECT_EQ(Listing(), QStringList({"new.cdb", "project.cdb"})) << "no temporary file is left";
}

// The change follows the save at once, mostly while the worker still prints the large tree: it waits for the
// print, so the file holds the tree as it was saved, and the document stays modified.
TEST_F(BackgroundSave, AChangeMadeDuringThePrintIsNotSavedAndLeavesTheDocumentModified) {
    const std::unique_ptr<TTestProjectXML> doc = Open();
    for (int i = 0; i < 20000; ++i)
        doc->AddChildWithAttribute(doc->PlainDataNode, QStringLiteral("Row"), -1, QStringLiteral("n"),
                                   QString::number(i));
    Change(*doc, QStringLiteral("as saved"));
    doc->SaveInBackground(RecordFailures());
    Change(*doc, QStringLiteral("after the save"));
    doc->AddChild(doc->PlainDataNode, QStringLiteral("Later"), -1);
    doc->WaitForSave();
    const QString text = BackgroundSavedText(Project);
    EXPECT_TRUE(text.contains(QStringLiteral("as saved")));
    EXPECT_TRUE(text.contains(QStringLiteral("n=\"19999\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("after the save")));
    EXPECT_FALSE(text.contains(QStringLiteral("<Later")));
    EXPECT_TRUE(doc->Modified());
    EXPECT_TRUE(Failures.isEmpty());
}

TEST_F(BackgroundSave, AFailingWriteIsReportedLikeASaveAtOnceAndLeavesTheDocumentModifiedAndTheFileWhole) {
    const std::unique_ptr<TTestProjectXML> doc = Open();
    const QByteArray before = ReadFile(Project);
    const QStringList listing = Listing();
    Change(*doc, QStringLiteral("does not fit"));
    QString atOnce;
    {
        // Room for half the file, as a full disk.
        const TFileSizeLimit limit(rlim_t(before.size() / 2));
        if (!limit.Set())
            GTEST_SKIP() << "The file size limit cannot be set here: " << std::strerror(errno);
        doc->SaveInBackground(RecordFailures());
        EXPECT_FALSE(doc->Modified());
        doc->WaitForSave();
        EXPECT_TRUE(doc->Modified());
        atOnce = RaisedText([&] { doc->Save(); });
    }
    EXPECT_EQ(Failures, QStringList{QStringLiteral("Cannot create file \"%1\". %2")
                                        .arg(Project, QString::fromLocal8Bit(std::strerror(EFBIG)))});
    EXPECT_EQ(atOnce, "EFCreateError: " + Failures.value(0));
    EXPECT_TRUE(doc->Modified());
    EXPECT_TRUE(doc->ChangedSinceLoad());
    EXPECT_EQ(ReadFile(Project), before);
    EXPECT_EQ(Listing(), listing);
    doc->SaveInBackground(RecordFailures());
    doc->WaitForSave();
    EXPECT_TRUE(BackgroundSavedText(Project).contains(QStringLiteral("does not fit")))
        << "the next save writes it";
    EXPECT_EQ(Failures.size(), 1);
}

TEST_F(BackgroundSave, TwoSavesInARowLandInOrder) {
    const std::unique_ptr<TTestProjectXML> doc = Open();
    Change(*doc, QStringLiteral("first"));
    doc->SaveInBackground(RecordFailures());
    Change(*doc, QStringLiteral("second"));
    doc->SaveInBackground(RecordFailures());
    doc->WaitForSave();
    EXPECT_TRUE(BackgroundSavedText(Project).contains(QStringLiteral("second")));
    EXPECT_FALSE(doc->Modified());
    EXPECT_TRUE(Failures.isEmpty());
}

TEST_F(BackgroundSave, EveryOtherFileOperationAndTheDestructorWaitForTheSaveInFlight) {
    struct TCase {
        const char* Name;
        std::function<void(std::unique_ptr<TTestProjectXML>&, const QString& other)> Operation;
    };
    const TCase cases[] = {
        {"Save", [](auto& doc, const QString&) { doc->Save(); }},
        {"Load", [](auto& doc, const QString&) { doc->Load(); }},
        {"SetFileName", [](auto& doc, const QString& other) { doc->SetFileName(other); }},
        {"Close", [](auto& doc, const QString&) { doc->Close(); }},
        {"CloseFile", [](auto& doc, const QString&) { doc->CloseFile(); }},
        {"destructor", [](auto& doc, const QString&) { doc.reset(); }},
    };
    const QString other = Dir.filePath("other.cdb");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TTestProjectXML> doc = Open();
        Change(*doc, QString::fromUtf8(c.Name) + " waited");
        doc->SaveInBackground(RecordFailures());
        c.Operation(doc, other);
        EXPECT_TRUE(BackgroundSavedText(Project).contains(QString::fromUtf8(c.Name) + " waited"));
        if (doc) {
            EXPECT_FALSE(doc->SaveInFlight());
        }
    }
    EXPECT_TRUE(Failures.isEmpty());
}

// The worker prints the plain data while the tree is held and encrypts it: this thread encrypts nothing, and
// the file is the one a save at once writes.
// While the worker holds the tree, a change waits; so the print under the hold takes only pieces of bounded
// size, whatever the project's, and the output form and the encryption, each a buffer of the project's size,
// are made after the tree is released.
TEST_F(BackgroundSave, TheTreeIsHeldOnlyWhileItIsPrintedInPiecesOfBoundedSize) {
    if (!THeapUse::Counted())
        GTEST_SKIP() << "the heap is counted only under the address sanitizer";
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        Restore();
        const std::unique_ptr<TTestProjectXML> doc = Open();
        if (encrypted)
            doc->SetPassword(BackgroundPassword);
        for (int i = 0; i < 40000; ++i)
            doc->AddChildWithAttribute(doc->PlainDataNode, QStringLiteral("Row"), -1, QStringLiteral("n"),
                                       QString::number(i));
        Change(*doc, QStringLiteral("as saved"));
        TBackgroundWriteGate gate;
        THeapUse::Reset();
        THeapUse::CountOtherThreadsOnly();
        doc->SaveInBackground(RecordFailures());
        ASSERT_TRUE(gate.WaitForWorker());
        EXPECT_LE(THeapUse::Largest(), 256 * 1024)
            << "the largest block the worker took while it held the tree";
        Change(*doc, QStringLiteral("after the print"));
        gate.Open();
        doc->WaitForSave();
        const QString data = BackgroundSavedData(Project);
        EXPECT_TRUE(data.contains(QStringLiteral("as saved")));
        EXPECT_TRUE(data.contains(QStringLiteral("n=\"39999\"")));
        EXPECT_FALSE(data.contains(QStringLiteral("after the print")));
        EXPECT_TRUE(Failures.isEmpty());
    }
}

TEST_F(BackgroundSave, AnEncryptedDocumentIsEncryptedOnTheWorkerAsASaveAtOnceEncryptsIt) {
    for (const bool keepFileOpen : {true, false}) {
        SCOPED_TRACE(keepFileOpen ? "file kept open" : "file closed after load");
        Restore();
        const std::unique_ptr<TTestProjectXML> doc = Open(keepFileOpen);
        doc->SetPassword(BackgroundPassword);
        Change(*doc, QStringLiteral("encrypted \u00C4"));
        const int encryptions = TXMLBase::DataEncryptionsOnThisThread();
        doc->SaveInBackground(RecordFailures());
        EXPECT_EQ(TXMLBase::DataEncryptionsOnThisThread(), encryptions) << "this thread encrypts nothing";
        EXPECT_FALSE(doc->Modified());
        Change(*doc, QStringLiteral("after the save"));
        doc->WaitForSave();
        EXPECT_TRUE(doc->Modified());
        const QByteArray background = ReadFile(Project);
        EXPECT_FALSE(background.contains("encrypted"));
        const QString data = BackgroundSavedData(Project);
        EXPECT_TRUE(data.contains(QStringLiteral("encrypted \u00C4"))) << S(data);
        EXPECT_FALSE(data.contains(QStringLiteral("after the save")));
        Change(*doc, QStringLiteral("encrypted \u00C4"));
        doc->Save();
        EXPECT_EQ(ReadFile(Project), background);
        EXPECT_TRUE(Failures.isEmpty());
    }
}

// The second save finds the first one's worker still writing: it returns at once, queued, and the first
// write is followed by the second, started from this thread's events or by WaitForSave.
TEST_F(BackgroundSave, ASaveAskedForWhileOneIsWritingIsQueuedAndReturnsAtOnce) {
    struct TCase {
        const char* Name;
        bool Encrypted;
        bool ByEvents;
    };
    for (const TCase& c :
         {TCase{"plain, events", false, true}, TCase{"plain, WaitForSave", false, false},
          TCase{"encrypted, events", true, true}, TCase{"encrypted, WaitForSave", true, false}}) {
        SCOPED_TRACE(c.Name);
        Restore();
        const std::unique_ptr<TTestProjectXML> doc = Open();
        if (c.Encrypted)
            doc->SetPassword(BackgroundPassword);
        TBackgroundWriteGate gate;
        Change(*doc, QStringLiteral("first"));
        doc->SaveInBackground(RecordFailures());
        ASSERT_TRUE(gate.WaitForWorker());
        Change(*doc, QStringLiteral("second"));
        const int encryptions = TXMLBase::DataEncryptionsOnThisThread();
        doc->SaveInBackground(RecordFailures());
        EXPECT_TRUE(gate.Holds()) << "the second save waited for the first one's write";
        EXPECT_EQ(TXMLBase::DataEncryptionsOnThisThread(), encryptions);
        EXPECT_TRUE(doc->SaveInFlight());
        EXPECT_TRUE(doc->Modified()) << "the second save has not begun";
        EXPECT_FALSE(BackgroundSavedData(Project).contains(QStringLiteral("first")));
        gate.Open();
        if (c.ByEvents)
            EXPECT_TRUE(RunEventsUntilSaved(*doc));
        else
            doc->WaitForSave();
        EXPECT_FALSE(doc->SaveInFlight());
        EXPECT_FALSE(doc->Modified());
        EXPECT_TRUE(BackgroundSavedData(Project).contains(QStringLiteral("second")));
        EXPECT_TRUE(Failures.isEmpty());
    }
    EXPECT_EQ(Listing(), QStringList({"project.cdb"})) << "no temporary file is left";
}

// A save at once takes over the queued save; the destructor drops it after the write in flight.
TEST_F(BackgroundSave, ASaveAtOnceWritesWhatTheQueuedSaveWould) {
    const std::unique_ptr<TTestProjectXML> doc = Open();
    {
        TBackgroundWriteGate gate;
        Change(*doc, QStringLiteral("first"));
        doc->SaveInBackground(RecordFailures());
        ASSERT_TRUE(gate.WaitForWorker());
        Change(*doc, QStringLiteral("second"));
        doc->SaveInBackground(RecordFailures());
        EXPECT_TRUE(gate.Holds());
    }
    doc->Save();
    EXPECT_FALSE(doc->SaveInFlight());
    EXPECT_FALSE(doc->Modified());
    EXPECT_TRUE(BackgroundSavedData(Project).contains(QStringLiteral("second")));
    EXPECT_TRUE(Failures.isEmpty());
}
