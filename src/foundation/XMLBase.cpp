/*
 * Keeps an XML document together with its file: loading, saving in the foreground or on a worker
 * thread, file dialogs, typed values, search, overlay merging and encryption. One background save
 * runs at a time and at most one more is queued; loading, foreground saving, renaming and closing
 * wait for them first, because the worker uses the same file stream. A document is encrypted
 * either as a whole file, through an encrypted stream, or in one data element, whose plain form is
 * kept beside the tree and encrypted when the file is written. Changes reach the viewers through
 * the view register.
 */
#include "XMLBase.h"

#include "CompressionUnit.h"
#include "EncryptedFileStream.h"
#include "Exceptions.h"
#include "FixedFormats.h"
#include "KvAesWrapperUnt.h"
#include "PasswordToAESKey.h"
#include "VersionObj.h"
#include "ViewRegisterObject.h"

#include "platform/AnsiCodec.h"
#include "platform/LockedFile.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <utility>
#include <vector>

T_DEFINE_CLASS(TXMLBase, TXmlDocument)

namespace {

const QString ValTag = QStringLiteral("val");

// Converts to the code page and back; a character the code page lacks comes back as something
// else, so the comparison fails.
bool IsAnsi(QStringView text) {
    return FromAnsi(ToAnsi(text.toString())) == text;
}

// The XML text with every character the ANSI code page cannot hold written as a character reference,
// except inside CDATA sections, comments and processing instructions, where references do not apply.
QString AnsiSafeXml(const QString& xml) {
    static const std::pair<QStringView, QStringView> rawSections[] = {
        {u"<![CDATA[", u"]]>"}, {u"<!--", u"-->"}, {u"<?", u"?>"}};
    QString out;
    out.reserve(xml.size());
    qsizetype i = 0;
    while (i < xml.size()) {
        // ASCII is the same in the code page; a run of it is copied at once up to the next markup.
        qsizetype run = i;
        while (run < xml.size() && xml.at(run).unicode() < 0x80 && xml.at(run) != u'<')
            ++run;
        if (run > i) {
            out += QStringView(xml).mid(i, run - i);
            i = run;
            continue;
        }
        bool copied = false;
        for (const auto& [open, close] : rawSections) {
            if (!QStringView(xml).mid(i).startsWith(open))
                continue;
            // A section that is never closed is copied to the end of the text as it stands.
            const qsizetype end = xml.indexOf(close, i + open.size());
            const qsizetype next = end < 0 ? xml.size() : end + close.size();
            out += QStringView(xml).mid(i, next - i);
            i = next;
            copied = true;
            break;
        }
        if (copied)
            continue;
        // A surrogate pair is one character and must become one reference: D83D DE00 is written as
        // &#128512;, not as two halves. A '<' that opens none of the raw sections also comes this
        // way and is copied as a single character.
        const bool pair = xml.at(i).isHighSurrogate() && i + 1 < xml.size() && xml.at(i + 1).isLowSurrogate();
        const QStringView character = QStringView(xml).mid(i, pair ? 2 : 1);
        if (IsAnsi(character))
            out += character;
        else
            out += QStringLiteral("&#%1;").arg(character.toUcs4().value(0));
        i += character.size();
    }
    return out;
}

constexpr std::uint8_t BinaryEncryptionMode = 6;

// Counted per thread, so a test of the caller's count does not see what a save's worker encrypted,
// and no locking is needed.
thread_local int DataEncryptionsOfThread = 0;

// The step a worker runs between releasing the print hold and writing the file. SaveInBackground
// copies it on the calling thread, so setting another one does not affect a save already started.
std::function<void()>& BeforeBackgroundWrite() {
    static std::function<void()> step;
    return step;
}

// Appends to the parent a copy of the node: whole, but for the element, which gets its attributes only,
// and for the nodes on the way to it, whose children are copied the same way. The element's copy, when it
// is the node or below it.
TXmlNode AppendCopyAround(TXmlDocument& copy, const TXmlNode& parent, const TXmlNode& node,
                          const TXmlNode& element, const std::vector<TXmlNode>& way) {
    // For an element e in root/a, root and a are copied shallow, e with its attributes only, and
    // the siblings of a and e whole.
    if (node == element) {
        const TXmlNode bare = parent.AppendChild(copy.CreateElement(node.NodeName()));
        for (const TXmlNode& attribute : node.Attributes())
            bare.AddAttribute(attribute.NodeName()).SetNodeValue(attribute.NodeValue());
        return bare;
    }
    // A node that is not on the way cannot contain the element, so it is copied deep and there is
    // nothing to report.
    if (std::find(way.begin(), way.end(), node) == way.end()) {
        parent.AppendChild(copy.ImportNode(node, true));
        return {};
    }
    const TXmlNode shallow = parent.AppendChild(copy.ImportNode(node, false));
    TXmlNode found;
    for (TXmlNode child = node.FirstChild(); child; child = child.NextSibling())
        if (const TXmlNode copied = AppendCopyAround(copy, shallow, child, element, way))
            found = copied;
    return found;
}

// Copies the document into the empty copy, the element without its children; the element's copy, nil when
// the element is not in the document's tree.
TXmlNode CopyAroundElement(const TXmlDocument& document, const TXmlNode& element, TXmlDocument& copy) {
    // The ancestors of the element up to the root. For a detached element the walk never reaches
    // this document's root, so the document is copied whole and the result stays nil.
    std::vector<TXmlNode> way;
    for (TXmlNode node = element.ParentNode(); node && node.NodeType() == ntElement; node = node.ParentNode())
        way.push_back(node);
    TXmlNode found;
    for (TXmlNode node = document.DocumentNode().FirstChild(); node; node = node.NextSibling())
        if (const TXmlNode copied = AppendCopyAround(copy, copy.DocumentNode(), node, element, way))
            found = copied;
    return found;
}

// Held in a function so that it exists at the first call, even when that comes from a static
// initialiser elsewhere.
TXMLBase::TReferenceManagerFactory& ReferenceManagerFactory() {
    static TXMLBase::TReferenceManagerFactory factory;
    return factory;
}

[[noreturn]] void RaiseUnsupportedBinaryMode() {
    throw Exception(QStringLiteral("Unsupport Binary file encryption mode"));
}

// Asks whether the existing chosen file may be used; true on OK.
bool ConfirmOverwrite(const QString& chosen, const QString& question) {
    const QString text = "The file '" + chosen + "' already exists !" + "\r\n\r\n" + question;
    return TUiServices::Instance().MessageBox(TMsgDlgType::Warning, text, mbOK | mbCancel, mrCancel) == mrOk;
}

// The file written whole under a new stream: created when it is missing, else opened and replaced.
std::unique_ptr<TLockedFile> XMLBaseWriteNewStream(const QString& fileName, const QByteArray& bytes) {
    if (!QFileInfo::exists(fileName))
        return TLockedFile::CreateWhole(fileName, bytes);
    auto stream = std::make_unique<TLockedFile>(fileName, TLockedFile::ReadWrite);
    stream->Replace(bytes);
    return stream;
}

// The dialog starts in the folder of the name, on its file part.
void StartDialogAt(TFileDialogRequest& dialog, const QString& name) {
    // For a bare file name Qt's path() is ".", so the dialog starts in the current folder.
    const QFileInfo info(name);
    dialog.InitialDir = info.path();
    dialog.FileName = info.fileName();
}

// The bytes of an encrypted data element's hexadecimal text; EXMLBaseDamaged names what is wrong with it.
QByteArray EncryptedSectionBytes(const QString& hex) {
    if (hex.size() % 2 != 0)
        throw EXMLBaseDamaged(
            QStringLiteral("its encrypted data has an odd number of hexadecimal digits (%1).")
                .arg(hex.size()));
    QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        // Positions in the message count from 1: in "4G" the second digit fails with i = 0 and is
        // reported at 2.
        const int high = HexDigitValue(hex.at(i));
        const int low = HexDigitValue(hex.at(i + 1));
        if (high < 0 || low < 0)
            throw EXMLBaseDamaged(
                QStringLiteral("its encrypted data holds a character that is no hexadecimal digit at %1.")
                    .arg(high < 0 ? i + 1 : i + 2));
        // Two digits make one byte, the first being the high half: "4F" becomes 4 * 16 + 15 = 79.
        bytes[i / 2] = char(high << 4 | low);
    }
    return bytes;
}

// A zlib stream opens with the deflate method, a window of at most 32 KB and a header check.
bool StartsAsZlibStream(const QByteArray& bytes) {
    if (bytes.size() < 2)
        return false;
    const unsigned method = std::uint8_t(bytes[0]);
    const unsigned flags = std::uint8_t(bytes[1]);
    // The opening 78 9C passes: the low half of 78 is 8, the high half is 7, and 0x789C = 30876 =
    // 31 * 996.
    return (method & 0x0Fu) == 8 && (method >> 4) <= 7 && (method << 8 | flags) % 31 == 0;
}

} // namespace

// A background save's encryption of the data element: the plain data element, printed while the tree is
// held, and a copy of the document without the encrypted element's text, which the worker fills in.
struct TXMLBase::TDataEncryption {
    // A handle to the node in the live document, not a copy, so it may be printed only while the
    // print hold is in force.
    TXmlNode Plain;
    TXmlDocument Frame;
    TXmlNode Encrypted;
    // The worker's own cipher object; FAesWrapper stays with the document's thread, which may use
    // it during the save.
    TKvAesWrapper Cipher;

    // The document as its file holds it: the plain data, as printed, encrypted into the frame.
    QByteArray Print(const QString& plainXml) {
        ++DataEncryptionsOfThread;
        const QString hex = Cipher.EncryptCompressedToHex(AnsiSafeXml(plainXml));
        if (Encrypted)
            Encrypted.AppendChild(Frame.CreateTextNode(hex));
        return Frame.SaveToBytes();
    }
};

int TXMLBase::DataEncryptionsOnThisThread() {
    return DataEncryptionsOfThread;
}

void TXMLBase::SetBeforeBackgroundWrite(std::function<void()> step) {
    BeforeBackgroundWrite() = std::move(step);
}

void TXMLBase::SetReferenceManagerFactory(TReferenceManagerFactory factory) {
    ReferenceManagerFactory() = std::move(factory);
}

TXMLBase::TXMLBase(TObject* owner)
    : FOwner(owner), FAesWrapper(std::make_unique<TKvAesWrapper>()),
      FViewRegister(std::make_unique<TViewRegisterObject>(this)) {
    EnableAutoIndent();
}

TXMLBase::~TXMLBase() {
    // The save in flight ends first; its owner has waited for it (and the queued one) already when it wanted
    // them written and to hear of a failure.
    FSaveQueued = false;
    // The worker uses this object and its file stream, so it must have ended before any member is
    // destroyed.
    if (FSaveThread.joinable())
        FSaveThread.join();
    if (FSaving.valid()) {
        try {
            FSaving.get();
        } catch (...) {
            // Nobody is left to tell; the old file is whole.
        }
    }
    // The view register goes last of the three, so it still exists while the reference manager is
    // being freed.
    FAesWrapper.reset();
    FReferenceManager.reset();
    FViewRegister.reset();
}

void TXMLBase::CreateReferenceManager() {
    if (FReferenceManager)
        return;
    // SetReferenceManagerFactory must have been called before the first document needs its
    // manager. An existing manager is kept, so repeated calls do no harm.
    if (!ReferenceManagerFactory())
        throw EXMLBase(QStringLiteral("No definition tree class is registered"));
    FReferenceManager = ReferenceManagerFactory()(*this);
}

void TXMLBase::FreeReferenceManager() {
    FReferenceManager.reset();
}

void TXMLBase::CreateAppVersion() {
    FAppVersion = std::make_unique<TVersionObj>();
}

void TXMLBase::CreateFileVersion() {
    FFileVersion = std::make_unique<TVersionObj>();
}

void TXMLBase::SetKeepFileOpen(bool value) {
    // The wait has to come before the test, because a finished save can put a newly opened stream
    // into FFileStream. While a stream is held, the new value is dropped without a message.
    WaitForSave();
    if (!FFileStream)
        FKeepFileOpen = value;
}

void TXMLBase::SetReadOnly(bool value) {
    WaitForSave();
    // The stream was opened in the mode that FReadOnly gave at the time, so the flag cannot change
    // under it.
    if (!FFileStream)
        FReadOnly = value;
}

// Header

QString TXMLBase::ReadHeaderAttribute(const QString& name) {
    return FindAttribute(DocumentElement(), name, false).NodeValue();
}

void TXMLBase::WriteHeaderAttribute(const QString& name, const QString& text) {
    const IXMLNode root = DocumentElement();
    // The search ignores case, as in ReadHeaderAttribute, so an attribute spelled in another case
    // is updated in place instead of being joined by a second one. Without a root element nothing
    // is written.
    if (!root.IsNull())
        FindOrAddAttribute(root, name, false).SetNodeValue(text);
}

void TXMLBase::WriteDate(TDateTime dateTime) {
    WriteHeaderAttribute(DateAttrName, FixedDateTimeToStr(dateTime));
}

QString TXMLBase::GetAppVersionText() const {
    return FAppVersion ? FAppVersion->GetText() : QString();
}

QString TXMLBase::ReadAppVersionAttribute() {
    return ReadHeaderAttribute(AppVersionAttrName);
}

void TXMLBase::SetAppVersion(const QString& text) {
    // The object and the attribute are set independently: the attribute receives the text as
    // given, even when the object cannot parse it.
    if (FAppVersion)
        FAppVersion->Parse(text);
    if (StoresAppVersion())
        WriteAppVersionAttribute(text);
}

void TXMLBase::WriteAppVersionAttribute(const QString& text) {
    WriteHeaderAttribute(AppVersionAttrName, text);
}

QString TXMLBase::GetFileVersionText() const {
    return FFileVersion ? FFileVersion->GetText() : QString();
}

QString TXMLBase::ReadFileVersionAttribute() {
    return ReadHeaderAttribute(FileVersionAttrName);
}

void TXMLBase::SetFileVersion(const QString& text) {
    if (FFileVersion)
        FFileVersion->Parse(text);
    if (StoresFileVersion())
        WriteFileVersionAttribute(text);
}

void TXMLBase::WriteFileVersionAttribute(const QString& text) {
    WriteHeaderAttribute(FileVersionAttrName, text);
}

void TXMLBase::StampDate() {
    WriteDate(Now());
}

void TXMLBase::UpdateBrand() {
    if (ReadBrandAttribute() != Brand)
        WriteBrandAttribute(Brand);
}

QString TXMLBase::ReadBrandAttribute() {
    return ReadHeaderAttribute(BrandAttrName);
}

void TXMLBase::WriteBrandAttribute(const QString& text) {
    WriteHeaderAttribute(BrandAttrName, text);
}

// Files

void TXMLBase::LoadNamingTheFile(const QByteArray& bytes) {
    // The parser sees only bytes and cannot name their source, so the error for too deep nesting
    // is raised again with the file name.
    try {
        LoadFromBytes(bytes);
    } catch (const EXmlTooDeep& e) {
        RaiseTooDeep(FFileName, e);
    }
}

void TXMLBase::Load() {
    WaitForSave();
    if (IsBinaryEncrypted()) {
        LoadEncrypted(FReadOnly ? fmOpenRead : fmOpenReadWrite);
        return;
    }
    try {
        // A stream kept open from an earlier load or save is used again, so its lock is not given
        // up in between.
        if (!FFileStream)
            FFileStream = std::make_unique<TLockedFile>(FFileName, FReadOnly ? TLockedFile::ReadOnly
                                                                             : TLockedFile::ReadWrite);
        LoadNamingTheFile(FFileStream->ReadAll());
        // The flags are cleared before AfterLoad, so a change that AfterLoad reports through
        // SetModified still counts as one.
        FModified = false;
        FChangedSinceLoad = false;
        if (!FKeepFileOpen)
            FFileStream.reset();
        EnableAutoIndent();
        AfterLoad();
        NotifyChanged();
    } catch (...) {
        // A failed load gives up the file and its lock, even with FKeepFileOpen set; the next Load
        // opens it afresh.
        FFileStream.reset();
        throw;
    }
}

std::unique_ptr<TEncryptedFileStream> TXMLBase::CreateEncryptedStream(const QString& fileName,
                                                                      std::uint16_t mode) {
    auto stream = TEncryptedFileStream::CreateOfClass(*EncryptedStreamClass, fileName, mode);
    // Compression and key have to be set before the stream is loaded or saved, which is what both
    // callers go on to do.
    stream->SetCompressed(true);
    stream->Cipher().SetKey256(BinaryEncryptionDetails.Details.Key256);
    return stream;
}

void TXMLBase::LoadEncrypted(std::uint16_t mode) {
    WaitForSave();
    if (BinaryEncryptionDetails.Details.Mode != BinaryEncryptionMode)
        RaiseUnsupportedBinaryMode();
    if (!FEncryptedStream)
        FEncryptedStream = CreateEncryptedStream(FFileName, mode);
    // A stream kept open stands wherever its last use left it, so reading starts again from the
    // beginning.
    FEncryptedStream->SetPosition(0);
    FEncryptedStream->Load();
    LoadNamingTheFile(BytesOfStream(FEncryptedStream->Body()));
    if (!FKeepFileOpen)
        FEncryptedStream.reset();
}

void TXMLBase::Save() {
    // This save writes what a queued one would.
    FSaveQueued = false;
    FQueuedSaveFailureHandler = nullptr;
    // With the queue cleared this waits for the running save only; otherwise it would write the
    // queued one first. The header is stamped after the wait, so that the tree does not change
    // under a worker that is still printing it.
    WaitForSave();
    if (StampDateOnSave)
        StampDate();
    if (UpdateBrandOnSave)
        UpdateBrand();
    if (IsBinaryEncrypted())
        SaveEncrypted();
    else
        SavePlain();
}

void TXMLBase::SavePlain() {
    WaitForSave();
    EnableAutoIndent();
    // A read-only document is passed over silently and keeps its modified flag, whereas
    // SaveEncrypted throws.
    if (FReadOnly)
        return;
    // Must precede the writing, since the file receives the encrypted element's text and that is
    // brought up to date here.
    EncryptSubDocument();
    WriteWholeFile();
    // Reached only when the file has been written; an exception before this leaves the document
    // marked modified.
    FModified = false;
    if (!FKeepFileOpen)
        FFileStream.reset();
    NotifyChanged();
}

// Replaces the file through a temporary file beside it, keeping it open and locked. A new file is created
// the same way, so a save that dies half way never leaves an empty file under the name.
void TXMLBase::WriteWholeFile() {
    if (TLockedFile* stream = WritableStream())
        stream->Replace(SaveToBytes());
    else
        FFileStream = XMLBaseWriteNewStream(FFileName, SaveToBytes());
}

TLockedFile* TXMLBase::WritableStream() {
    if (FFileStream && FFileStream->Mode() != TLockedFile::ReadOnly)
        return FFileStream.get();
    // A read-only stream cannot write, so it is closed, and nil tells the caller to open or create
    // the file itself.
    FFileStream.reset();
    return nullptr;
}

// The worker uses the held file, which no other operation touches until WaitForSave, and prints the tree,
// which stays unchanged until the print hold is released; the output form, and an encrypted document's
// encryption of its plain data element, are made after.
void TXMLBase::SaveInBackground(TSaveFailureHandler onFailure) {
    // A loop, because the failure handler that TakeEndedSave calls may itself start another save.
    while (FSaving.valid()) {
        if (FSaving.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            // Requests made during a running save merge into one: three calls lead to a single
            // further save, and only the third handler is kept.
            FSaveQueued = true;
            FQueuedSaveFailureHandler = std::move(onFailure);
            return;
        }
        TakeEndedSave();
    }
    // This save writes what a queued one would.
    FSaveQueued = false;
    FQueuedSaveFailureHandler = nullptr;
    // These two cases are saved on the calling thread; a failure then reaches the caller as an
    // exception and onFailure is not used.
    if (FReadOnly || IsBinaryEncrypted()) {
        Save();
        return;
    }
    if (StampDateOnSave)
        StampDate();
    if (UpdateBrandOnSave)
        UpdateBrand();
    EnableAutoIndent();
    // Done on the calling thread and before the print hold is taken, because BeforeEncrypt may
    // still change the tree and the frame is copied from it.
    std::unique_ptr<TDataEncryption> encryption = PrepareDataEncryption();
    TLockedFile* stream = WritableStream();
    // Shared between the thread and the fallback below, which runs the same task when no thread
    // can be started. The captures are made here, so the print hold is in force before this method
    // returns and a later change cannot get into the print.
    auto task = std::make_shared<std::packaged_task<std::unique_ptr<TLockedFile>()>>(
        [this, hold = HoldForPrint(), stream, fileName = FFileName, encryption = std::move(encryption),
         beforeWrite = BeforeBackgroundWrite()]() mutable {
            const TXmlPrint print = encryption ? encryption->Plain.Print() : PrintForOutput();
            hold.Release();
            if (beforeWrite)
                beforeWrite();
            const QByteArray bytes = encryption ? encryption->Print(print.Text()) : OutputForm(print);
            // A newly opened stream travels back through the future, and TakeEndedSave stores it
            // on the document's thread; the worker does not assign FFileStream. An empty result
            // means that the held stream was used and stays.
            if (!stream)
                return XMLBaseWriteNewStream(fileName, bytes);
            stream->Replace(bytes);
            return std::unique_ptr<TLockedFile>();
        });
    FSaving = task->get_future();
    FSaveFailureHandler = std::move(onFailure);
    // The notifier belongs to the thread that creates it, so the call the worker posts runs in
    // that thread's event loop. Qt drops the call when the notifier is destroyed first.
    if (!FSaveNotifier)
        FSaveNotifier = std::make_unique<QObject>();
    QObject* notifier = FSaveNotifier.get();
    // A change from here on is made after the save and marks the document modified again.
    FModified = false;
    // When the system refuses a thread, the task runs here instead. Its exceptions still end up in
    // the future, so WaitForSave reports them to the same handler as for a real background save.
    try {
        FSaveThread = std::thread([this, task, notifier] {
            (*task)();
            QMetaObject::invokeMethod(
                notifier, [this] { FinishEndedSave(); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        (*task)();
        NotifyChanged();
        WaitForSave();
        return;
    }
    NotifyChanged();
}

void TXMLBase::FinishEndedSave() {
    // The posted call can arrive after WaitForSave has taken this save already, or while a later
    // one is running, so the future is asked again, without blocking.
    if (FSaving.valid() && FSaving.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        TakeEndedSave();
    if (!FSaving.valid() && FSaveQueued)
        StartQueuedSave();
}

void TXMLBase::WaitForSave() {
    // With one save running and one queued this takes three turns: take the first, start the
    // queued one, take that. TakeEndedSave blocks until the worker has ended.
    while (FSaving.valid() || FSaveQueued) {
        if (FSaving.valid())
            TakeEndedSave();
        else
            StartQueuedSave();
    }
}

void TXMLBase::StartQueuedSave() {
    // Cleared before the attempt, otherwise a save that fails to start would be tried again and
    // again by WaitForSave.
    FSaveQueued = false;
    const TSaveFailureHandler onFailure = std::exchange(FQueuedSaveFailureHandler, nullptr);
    try {
        // Nobody called for this save directly, so an error raised before the worker runs goes to
        // the handler the request brought along.
        SaveInBackground(onFailure);
    } catch (const std::exception& error) {
        SetModified();
        if (onFailure)
            onFailure(error);
    }
}

void TXMLBase::TakeEndedSave() {
    if (FSaveThread.joinable())
        FSaveThread.join();
    // The future and the handler are moved out first, so that a handler which starts a new save
    // finds the document free for it.
    std::future<std::unique_ptr<TLockedFile>> saving = std::move(FSaving);
    const TSaveFailureHandler onFailure = std::exchange(FSaveFailureHandler, nullptr);
    try {
        // get() raises whatever exception the worker ended with.
        if (std::unique_ptr<TLockedFile> opened = saving.get())
            FFileStream = std::move(opened);
        if (!FKeepFileOpen)
            FFileStream.reset();
    } catch (const std::exception& error) {
        // SaveInBackground cleared the modified flag when it started; the changes did not reach
        // the file, so the flag is set again.
        SetModified();
        if (onFailure)
            onFailure(error);
    } catch (...) {
        SetModified();
    }
}

// Writes a new stream beside the file and renames it over the file, so a failed save leaves the old file
// whole; the new stream, keeping the old one's header, stays open in its place.
void TXMLBase::SaveEncrypted() {
    WaitForSave();
    // The mode is checked only when no stream is open; an open one has passed the check already.
    if (!FEncryptedStream && BinaryEncryptionDetails.Details.Mode != BinaryEncryptionMode)
        RaiseUnsupportedBinaryMode();
    if (FReadOnly)
        throw Exception("'" + FFileName + "'Opened as readonly - can not save.");
    const QString beside = CreateFileBeside(FFileName);
    try {
        std::unique_ptr<TEncryptedFileStream> stream = CreateEncryptedStream(beside, fmCreate);
        if (FEncryptedStream)
            stream->Header().WriteBytes(FEncryptedStream->GetHeaderBytes());
        stream->Body().WriteBytes(SaveToBytes());
        stream->Save();
        RenameFileOver(beside, FFileName);
        FEncryptedStream = std::move(stream);
    } catch (...) {
        // Unwinding has destroyed the new stream by now, so the temporary file is no longer held
        // and can be removed.
        QFile::remove(beside);
        throw;
    }
}

// A new name that does not exist yet is not created here: the next save creates it whole.
void TXMLBase::SetFileName(const QString& name) {
    WaitForSave();
    // Absolute paths are compared, so another spelling of the same file, relative instead of
    // absolute, keeps the stream and its lock.
    if (FFileStream && QFileInfo(name).absoluteFilePath() != QFileInfo(FFileName).absoluteFilePath()) {
        // The new file is opened before the old one is given up; if that fails, the exception
        // leaves both stream and name as they were.
        std::unique_ptr<TLockedFile> opened;
        if (FReadOnly || QFileInfo::exists(name))
            opened = std::make_unique<TLockedFile>(name, FReadOnly ? TLockedFile::ReadOnly
                                                                   : TLockedFile::ReadWrite);
        FFileStream = std::move(opened);
    }
    FFileName = name;
    NotifyFileNameChanged();
}

void TXMLBase::Close() {
    WaitForSave();
    FEncryptedStream.reset();
    FFileStream.reset();
}

// Leaves an encrypted stream open, unlike Close.
void TXMLBase::CloseFile() {
    WaitForSave();
    FFileStream.reset();
}

// Dialogs

bool TXMLBase::SaveAsWithDialog(TFileDialogRequest dialog, bool confirmOverwrite, QString& name) {
    WaitForSave();
    // An empty name is filled in at once, so the caller gets the document's own name back even
    // when the user cancels.
    if (name.isEmpty())
        name = FFileName;
    dialog.FileName = name;
    QString chosen;
    if (!TUiServices::Instance().SaveFileDialog(dialog, chosen))
        return false;
    if (chosen != FFileName && QFileInfo::exists(chosen) && confirmOverwrite &&
        !ConfirmOverwrite(chosen, QStringLiteral("Over write it ?")))
        return false;
    name = chosen;
    SetFileName(chosen);
    EncryptSubDocument();
    // SetFileName may have opened the chosen file and locked it, and then the text has to go
    // through that stream. Otherwise the file is written by name.
    if (FFileStream && FFileStream->Mode() != TLockedFile::ReadOnly)
        FFileStream->Replace(SaveToBytes());
    else
        SaveToFile(chosen);
    NotifyChanged();
    return true;
}

bool TXMLBase::OpenWithDialog(TFileDialogRequest dialog, bool confirmOverwrite, bool useDialog, bool& isNew,
                              QString& name) {
    WaitForSave();
    if (name.isEmpty())
        name = FFileName;
    QString chosen = name;
    if (useDialog) {
        StartDialogAt(dialog, name);
        // A save dialog: the target may be a file that does not exist yet.
        if (!TUiServices::Instance().SaveFileDialog(dialog, chosen)) {
            NotifyChanged();
            return false;
        }
    }
    const bool exists = QFileInfo::exists(chosen);
    // Set before the question, so isNew is valid when the user declines to go on, but untouched
    // when the file dialog was cancelled.
    isNew = !exists;
    if (chosen != FFileName && exists && confirmOverwrite &&
        !ConfirmOverwrite(chosen, QStringLiteral("Update configuration")))
        return false;
    if (isNew) {
        Clear();
        SetFileName(chosen);
    } else {
        SetFileName(chosen);
        LoadFromFile(chosen);
    }
    name = chosen;
    NotifyChanged();
    return true;
}

bool TXMLBase::LoadWithDialog(TFileDialogRequest dialog, QString& name) {
    WaitForSave();
    if (name.isEmpty())
        name = FFileName;
    StartDialogAt(dialog, name);
    QString chosen;
    bool loaded = false;
    try {
        if (TUiServices::Instance().OpenFileDialog(dialog, chosen)) {
            if (!QFileInfo::exists(chosen))
                throw EFileDoesNotExist::Create(chosen);
            // Only the contents are taken from the chosen file: SetFileName is not called here, so
            // the chosen name goes back to the caller through name.
            LoadFromFile(chosen);
            name = chosen;
            loaded = true;
        }
    } catch (...) {
        NotifyChanged();
        throw;
    }
    NotifyChanged();
    return loaded;
}

bool TXMLBase::SaveAsFromDialog(TFileDialogRequest dialog) {
    WaitForSave();
    dialog.FileName = FFileName;
    QString chosen;
    // Choosing the document's present name counts as doing nothing and returns false without
    // saving.
    if (!TUiServices::Instance().SaveFileDialog(dialog, chosen) || chosen == FFileName)
        return false;
    if (QFileInfo::exists(chosen) && !ConfirmOverwrite(chosen, QStringLiteral("Over write it ?")))
        return false;
    SetFileName(chosen);
    SavePlain();
    NotifyChanged();
    return true;
}

// Changes and views

void TXMLBase::SetModified() {
    // A save clears FModified but leaves FChangedSinceLoad set, which only Load and MarkUnchanged
    // take back here.
    FChangedSinceLoad = true;
    FModified = true;
    NotifyChanged();
}

void TXMLBase::MarkUnchanged() {
    FChangedSinceLoad = false;
    FModified = false;
}

void TXMLBase::NotifyChanged() {
    FViewRegister->Notify(this, vnValueChanged, nullptr);
}

void TXMLBase::NotifyFileNameChanged() {
    FViewRegister->Notify(this, vnNameChanged, nullptr);
}

void TXMLBase::AddViewer(TObject* view) {
    FViewRegister->ViewRegister(view);
}

void TXMLBase::RemoveViewer(TObject* view) {
    FViewRegister->ViewUnRegister(view);
}

void TXMLBase::EnableAutoIndent() {
    SetIndent(QStringLiteral("  "));
}

void TXMLBase::DisableAutoIndent() {
    SetIndent(QString());
}

// Values

QString TXMLBase::ReadText(const IXMLNode& node) {
    if (node.NodeType() == ntAttribute)
        return node.NodeValue();
    return node.TextChildValue();
}

void TXMLBase::WriteText(const IXMLNode& node, const QString& text, IXMLNode& written) {
    WriteText(node, text);
    written = node.NodeType() == ntAttribute ? node : FirstTextChild(node);
}

// An attribute holds its value itself, an element in a text child. SetTextChildValue answers false
// when there is no such child, and then one is appended; a nil node is left alone.
void TXMLBase::WriteText(const IXMLNode& node, const QString& text) {
    if (node.NodeType() == ntAttribute)
        node.SetNodeValue(text);
    else if (!node.IsNull() && !node.SetTextChildValue(text))
        node.AppendChild(CreateTextNode(text));
}

QString TXMLBase::ReadCDataText(const IXMLNode& node) {
    const IXMLNode cdata = FirstCDataChild(node);
    // The fallback lets a value stored as ordinary text be read the same way as one in a CDATA
    // section.
    return cdata.IsNull() ? ReadText(node) : cdata.NodeValue();
}

bool TXMLBase::WriteCDataText(const IXMLNode& node, const QString& text) {
    if (node.IsNull())
        return false;
    const IXMLNode cdata = FirstCDataChild(node);
    // Only a CDATA child is replaced. A text child stays beside the new section, and ReadCDataText
    // prefers the section.
    if (cdata.IsNull())
        node.AppendChild(CreateCDataSection(text));
    else
        cdata.SetNodeValue(text);
    return true;
}

IXMLNode TXMLBase::FindChildOfType(const IXMLNode& node, int startIndex, int nodeType) {
    return node.FindChildOfType(nodeType, startIndex);
}

IXMLNode TXMLBase::FindCDataChild(const IXMLNode& node, int startIndex) {
    return FindChildOfType(node, startIndex, ntCData);
}

IXMLNode TXMLBase::FirstCDataChild(const IXMLNode& node) {
    return FindCDataChild(node, 0);
}

IXMLNode TXMLBase::FindTextChild(const IXMLNode& node, int startIndex) {
    return FindChildOfType(node, startIndex, ntText);
}

IXMLNode TXMLBase::FirstTextChild(const IXMLNode& node) {
    return FindTextChild(node, 0);
}

namespace {

template <class Pred> void RemoveChildrenWhere(const IXMLNode& node, Pred pred) {
    for (const IXMLNode& child : node.ChildNodes())
        if (pred(child.NodeType()))
            child.Remove();
}

} // namespace

void TXMLBase::RemoveCDataChildren(const IXMLNode& node) {
    RemoveChildrenWhere(node, [](int type) { return type == ntCData; });
}

void TXMLBase::RemoveTextChildren(const IXMLNode& node) {
    RemoveChildrenWhere(node, [](int type) { return type == ntText; });
}

void TXMLBase::RemoveNonElementChildren(const IXMLNode& node) {
    RemoveChildrenWhere(node, [](int type) { return type != ntElement; });
}

QString TXMLBase::ReadValChild(const IXMLNode& node) {
    return ReadCDataText(FindChildByName(node, ValTag, true, 0));
}

QString TXMLBase::ReadTagValue(const IXMLNode& node, const TXMLTagDescription& description) {
    // No step is checked on the way: when the described element is missing, the nil node simply
    // passes on into ReadValChild.
    return ReadValChild(FindChildByTagDescription(node, description, true, true, 0));
}

QString TXMLBase::ReadItemValue(const IXMLNode& node, const QString& name) {
    return ReadValChild(FindNamedChild(node, ItemTag, true, true, 0, name));
}

std::int32_t TXMLBase::ReadInteger(const IXMLNode& node, std::int32_t minimum, std::int32_t maximum,
                                   std::int32_t defaultValue) {
    std::int32_t value = 0;
    // With limits 1 to 10 and default 5, " 7 " gives 7, while "12" and "abc" both give 5; the
    // value is not clamped to the nearer limit.
    if (!TryStrToInt(Trim(ReadText(node)), value) || value < minimum || value > maximum)
        return defaultValue;
    return value;
}

std::int32_t TXMLBase::ReadIntegerInRange(const IXMLNode& node, const TIntRange& limits) {
    return ReadInteger(node, limits.Min, limits.Max, limits.Default);
}

std::int32_t TXMLBase::ReadIntegerChecked(const IXMLNode& node, std::int32_t minimum, std::int32_t maximum,
                                          std::int32_t outOfRangeValue, std::int32_t defaultValue) {
    std::int32_t value = 0;
    // The default is recognised before the range is tested, so it may lie outside it. With limits
    // 0 to 10, outOfRangeValue 0 and default -1, the text "-1" gives -1, "12" gives 0 and "x"
    // gives -1.
    if (!TryStrToInt(Trim(ReadText(node)), value) || value == defaultValue)
        return defaultValue;
    if (value < minimum || value > maximum)
        return outOfRangeValue;
    return value;
}

namespace {

// Compares whole words in upper case, so a caller that wants to accept lower case converts the
// text first, as ReadBoolean does.
bool BooleanWord(const QString& text, bool defaultValue) {
    static const QStringList trueWords = {QStringLiteral("TRUE"), QStringLiteral("T"), QStringLiteral("1"),
                                          QStringLiteral("-1")};
    static const QStringList falseWords = {QStringLiteral("FALSE"), QStringLiteral("F"), QStringLiteral("0")};
    if (trueWords.contains(text))
        return true;
    if (falseWords.contains(text))
        return false;
    return defaultValue;
}

} // namespace

bool TXMLBase::ReadBoolean(const IXMLNode& node, bool defaultValue) {
    return BooleanWord(UpperCase(Trim(ReadText(node))), defaultValue);
}

bool TXMLBase::ReadBooleanCData(const IXMLNode& node, bool defaultValue) {
    return BooleanWord(Trim(ReadCDataText(node)), defaultValue);
}

void TXMLBase::WriteInteger(const IXMLNode& node, std::int64_t value) {
    WriteText(node, IntToStr(value));
}

void TXMLBase::WriteBoolean(const IXMLNode& node, bool value) {
    WriteText(node, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TXMLBase::WriteSingle(const IXMLNode& node, float value) {
    WriteText(node, FloatToStrGeneral(double(value), 8));
}

void TXMLBase::WriteDouble(const IXMLNode& node, double value) {
    // Sixteen digits; the largest numbers round beyond the range there, and take seventeen so that the
    // text reads back.
    QString text = FloatToStrGeneral(value, 16);
    double readBack = 0;
    // The largest double, 1.7976931348623157e308, becomes 1.797693134862316e308 with sixteen
    // digits, which is beyond the range. Infinities and NaN are left out, as more digits would not
    // make them readable.
    if (std::isfinite(value) && std::fabs(value) > 1e308 &&
        !TryStrToFloat(text, readBack, FixedFormatSettings()))
        text = FloatToStrGeneral(value, 17);
    WriteText(node, text);
}

void TXMLBase::WriteExtended(const IXMLNode& node, long double value) {
    WriteText(node, FloatToStrGeneral(value, 20));
}

// Creation

IXMLNode TXMLBase::AddChild(const IXMLNode& parent, const QString& tag, int childIndex) {
    if (parent.IsNull())
        throw EXMLBase(QStringLiteral("Cannot add the element '%1' without a parent node").arg(tag));
    return parent.InsertChild(childIndex, CreateElement(tag));
}

IXMLNode TXMLBase::AddNamedChild(const IXMLNode& parent, const QString& tag, int childIndex,
                                 const QString& nameValue) {
    return AddChildWithAttribute(parent, tag, childIndex, NameAttribute, nameValue);
}

IXMLNode TXMLBase::CreateNamedElement(const QString& tag, const QString& nameValue) {
    const IXMLNode element = CreateElement(tag);
    element.SetAttributeValue(NameAttribute, nameValue);
    return element;
}

IXMLNode TXMLBase::AddChildWithAttribute(const IXMLNode& parent, const QString& tag, int childIndex,
                                         const QString& attributeName, const QString& value) {
    const IXMLNode child = AddChild(parent, tag, childIndex);
    child.SetAttributeValue(attributeName, value);
    return child;
}

IXMLNode TXMLBase::AddAttribute(const IXMLNode& element, const QString& name) {
    return element.AddAttribute(name);
}

IXMLNode TXMLBase::FindOrAddAttribute(const IXMLNode& element, const QString& name, bool caseSensitive) {
    // With caseSensitive false an attribute spelled differently is found and returned, and it
    // keeps its own spelling.
    const IXMLNode found = FindAttribute(element, name, caseSensitive);
    return found.IsNull() ? AddAttribute(element, name) : found;
}

IXMLNode TXMLBase::SetAttribute(const IXMLNode& element, const QString& name, bool caseSensitive,
                                const QString& value) {
    const IXMLNode attribute = FindOrAddAttribute(element, name, caseSensitive);
    attribute.SetNodeValue(value);
    return attribute;
}

void TXMLBase::WriteTableAttributes(const IXMLNode& element, std::int32_t columnCount,
                                    std::int32_t rowLimit) {
    SetAttribute(element, QStringLiteral("lock"), true, QStringLiteral("replace"));
    SetAttribute(element, QStringLiteral("ncols"), true, IntToStr(columnCount));
    SetAttribute(element, QStringLiteral("maxrows"), true, IntToStr(rowLimit));
}

// Search

IXMLNode TXMLBase::FindChildByName(const IXMLNode& node, const QString& name, bool caseSensitive,
                                   int startIndex) {
    return FindChildNodeFrom(node, name, startIndex, caseSensitive);
}

IXMLNodeArray TXMLBase::GetChildElementsByName(const IXMLNode& node, const QString& name, bool caseSensitive,
                                               int startIndex) {
    return FindChildNodes(node, name, startIndex, caseSensitive);
}

IXMLNode TXMLBase::FindAttribute(const IXMLNode& element, const QString& name, bool caseSensitive) {
    return FindAttributeNode(element, name, caseSensitive);
}

IXMLNode TXMLBase::FindNamedChild(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                  bool attributeNameCaseSensitive, int startIndex, const QString& nameValue) {
    return FindChildWithAttribute(node, tag, tagCaseSensitive, attributeNameCaseSensitive, startIndex,
                                  NameAttribute, nameValue);
}

IXMLNode TXMLBase::FindChildWithAttribute(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                          bool attributeNameCaseSensitive, int startIndex,
                                          const QString& attributeName, const QString& value) {
    // The first match comes from FindChild; from there the loop goes from sibling to sibling,
    // which is why the tag has to be tested again for each. An element that has the tag but lacks
    // the attribute is passed over.
    for (IXMLNode child = node.FindChild(tag, startIndex, tagCaseSensitive); child;
         child = child.NextSibling()) {
        if (!child.NameIs(tag, tagCaseSensitive))
            continue;
        const IXMLNode attribute = FindAttribute(child, attributeName, attributeNameCaseSensitive);
        if (!attribute.IsNull() && attribute.ValueIs(value))
            return child;
    }
    return {};
}

IXMLNode TXMLBase::FindChildByTagDescription(const IXMLNode& node, const TXMLTagDescription& description,
                                             bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                             int startIndex) {
    // An empty attribute name means that the tag alone decides; FindOrAddChildByTagDescription and
    // CompareTagDescription follow the same rule.
    if (description.AttributeName.isEmpty())
        return FindChildByName(node, description.Tag, tagCaseSensitive, startIndex);
    return FindChildWithAttribute(node, description.Tag, tagCaseSensitive, attributeNameCaseSensitive,
                                  startIndex, description.AttributeName, description.AttributeValue);
}

IXMLNode TXMLBase::FindPath(const IXMLNode& node, const TXMLTagDescriptionArray& path, bool tagCaseSensitive,
                            bool attributeNameCaseSensitive) {
    // An empty path gives the start node itself, and the first step that is not found ends the
    // search with nil.
    IXMLNode current = node;
    for (const TXMLTagDescription& step : path) {
        if (current.IsNull())
            break;
        current = FindChildByTagDescription(current, step, tagCaseSensitive, attributeNameCaseSensitive, 0);
    }
    return current;
}

int TXMLBase::CompareTagDescription(const IXMLNode& node, const TXMLTagDescription& description,
                                    bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                    bool valueCaseSensitive) {
    // The result works like a comparison: 0 for a match, 1 for anything else, a nil node included.
    if (node.IsNull() || !SameNodeName(node.NodeName(), description.Tag, tagCaseSensitive))
        return 1;
    if (description.AttributeName.isEmpty())
        return 0;
    const IXMLNode attribute = FindAttribute(node, description.AttributeName, attributeNameCaseSensitive);
    const bool matches = !attribute.IsNull() &&
                         SameNodeName(attribute.NodeValue(), description.AttributeValue, valueCaseSensitive);
    return matches ? 0 : 1;
}

// Returns 0 when the node matches, as CompareTagDescription does, so the result must not be used
// as a truth value.
int TXMLBase::MatchesTag(const IXMLNode& node, const QString& tag, const QString& attributeName,
                         const QString& attributeValue, bool tagCaseSensitive,
                         bool attributeNameCaseSensitive, bool valueCaseSensitive) {
    return CompareTagDescription(node, TXMLTagDescription{tag, attributeName, attributeValue},
                                 tagCaseSensitive, attributeNameCaseSensitive, valueCaseSensitive);
}

int TXMLBase::MatchesNamedTag(const IXMLNode& node, const QString& tag, const QString& nameValue,
                              bool tagCaseSensitive, bool attributeNameCaseSensitive,
                              bool valueCaseSensitive) {
    return MatchesTag(node, tag, NameAttribute, nameValue, tagCaseSensitive, attributeNameCaseSensitive,
                      valueCaseSensitive);
}

// Find-or-add

IXMLNode TXMLBase::FindOrAddChild(const IXMLNode& node, const QString& tag, bool caseSensitive,
                                  int startIndex) {
    const IXMLNode found = FindChildByName(node, tag, caseSensitive, startIndex);
    return found.IsNull() ? AddChild(node, tag, -1) : found;
}

IXMLNode TXMLBase::FindOrAddNamedChild(const IXMLNode& node, const QString& tag, bool tagCaseSensitive,
                                       bool attributeNameCaseSensitive, int startIndex,
                                       const QString& nameValue) {
    const IXMLNode found =
        FindNamedChild(node, tag, tagCaseSensitive, attributeNameCaseSensitive, startIndex, nameValue);
    return found.IsNull() ? AddNamedChild(node, tag, -1, nameValue) : found;
}

IXMLNode TXMLBase::FindOrAddChildWithAttribute(const IXMLNode& node, const QString& tag,
                                               bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                               int startIndex, const QString& attributeName,
                                               const QString& value) {
    const IXMLNode found = FindChildWithAttribute(node, tag, tagCaseSensitive, attributeNameCaseSensitive,
                                                  startIndex, attributeName, value);
    return found.IsNull() ? AddChildWithAttribute(node, tag, -1, attributeName, value) : found;
}

IXMLNode TXMLBase::FindOrAddChildByTagDescription(const IXMLNode& node, const TXMLTagDescription& description,
                                                  bool tagCaseSensitive, bool attributeNameCaseSensitive,
                                                  int startIndex) {
    if (description.AttributeName.isEmpty())
        return FindOrAddChild(node, description.Tag, tagCaseSensitive, startIndex);
    return FindOrAddChildWithAttribute(node, description.Tag, tagCaseSensitive, attributeNameCaseSensitive,
                                       startIndex, description.AttributeName, description.AttributeValue);
}

IXMLNode TXMLBase::FindOrAddPath(const IXMLNode& node, const TXMLTagDescriptionArray& path,
                                 bool tagCaseSensitive, bool attributeNameCaseSensitive) {
    if (node.IsNull())
        throw EXMLBase(QStringLiteral("Cannot find or add a path without a start node"));
    // Steps that exist are followed and the others created: if a path of three steps has its first
    // two in the tree, one element is added. A later failure does not take back elements added
    // before it.
    IXMLNode current = node;
    for (const TXMLTagDescription& step : path)
        current =
            FindOrAddChildByTagDescription(current, step, tagCaseSensitive, attributeNameCaseSensitive, 0);
    return current;
}

// Removal

int TXMLBase::IndexOfNodeInParent(const IXMLNode& node) {
    // Children of every type count, text and comments included. A node without a parent gives -1.
    int index = 0;
    for (IXMLNode child = node.ParentNode().FirstChild(); child; child = child.NextSibling(), ++index)
        if (child == node)
            return index;
    return -1;
}

void TXMLBase::RemoveNode(IXMLNode& node) {
    // A node that is not among its parent's children is not removed, but the caller's handle is
    // cleared in either case.
    if (IndexOfNodeInParent(node) >= 0)
        node.Remove();
    node = IXMLNode();
}

void TXMLBase::DeleteAttributeNode(const IXMLNode& element, const IXMLNode& attribute) {
    element.RemoveAttribute(attribute);
}

void TXMLBase::RemoveAttributeNode(const IXMLNode& attribute) {
    DeleteAttributeNode(attribute.OwnerElement(), attribute);
}

void TXMLBase::DeleteAttribute(const IXMLNode& element, const QString& name) {
    element.RemoveAttribute(element.AttributeNode(name));
}

// Overlay merge

bool TXMLBase::NodesEqual(const IXMLNode& a, const IXMLNode& b) {
    if (a == b)
        return true;
    if (a.IsNull() || b.IsNull() || a.NodeType() != b.NodeType())
        return false;
    switch (a.NodeType()) {
    case ntElement: {
        // Only the element itself is compared, not its children, which MergeNodes visits in turn.
        // Attribute names are unique within an element, so equal counts and a partner for each
        // attribute of a are enough, whatever their order.
        if (a.NodeName() != b.NodeName() || a.AttributeCount() != b.AttributeCount())
            return false;
        for (const IXMLNode& attribute : a.Attributes()) {
            const IXMLNode other = b.AttributeNode(attribute.NodeName());
            if (other.IsNull() || other.NodeValue() != attribute.NodeValue())
                return false;
        }
        return true;
    }
    case ntAttribute:
        return a.NodeName() == b.NodeName() && a.NodeValue() == b.NodeValue();
    case ntText:
    case ntCData:
    case ntComment:
        return a.NodeValue() == b.NodeValue();
    // Nodes of other kinds, such as processing instructions, are equal only when they are the same
    // node.
    default:
        return false;
    }
}

int TXMLBase::FindEqualChild(const IXMLNode& node, const IXMLNode& wanted, int startIndex, IXMLNode& found) {
    int index = std::max(startIndex, 0);
    for (IXMLNode child = node.ChildAt(index); child; child = child.NextSibling(), ++index)
        if (NodesEqual(child, wanted)) {
            found = child;
            return index;
        }
    found = IXMLNode();
    return -1;
}

void TXMLBase::MergeNodes(const IXMLNode& destination, const IXMLNode& source) {
    for (const IXMLNode& child : source.ChildNodes()) {
        IXMLNode equal;
        // An equal child is entered and an unequal one is added whole. If both sides have <a
        // x="1"/> and the source's holds <b/>, only <b/> is added, inside the existing a; a source
        // element with x="2" becomes a second a. The destination's own nodes are neither changed
        // nor removed.
        if (FindEqualChild(destination, child, 0, equal) < 0)
            destination.AppendChild(ImportNode(child, true));
        else
            MergeNodes(equal, child);
    }
}

void TXMLBase::MergeDocument(const TXmlDocument& other) {
    const IXMLNode root = DocumentElement();
    const IXMLNode otherRoot = other.DocumentElement();
    // The two root elements are not compared, so their children are merged even when the roots
    // differ in name or attributes.
    if (!root.IsNull() && !otherRoot.IsNull())
        MergeNodes(root, otherRoot);
}

void TXMLBase::MergeFile(const QString& fileName) {
    // The temporary document closes its file when it goes, also on failure.
    TXMLBase temporary(FOwner);
    // A read-only document (definitions while loading) reads its overlays read-only too.
    temporary.SetReadOnly(FReadOnly);
    temporary.SetFileName(fileName);
    temporary.Load();
    MergeDocument(temporary);
}

void TXMLBase::MergeFiles(const QStringList& fileNames) {
    // The order matters: each file is merged into the result of those before it.
    for (const QString& fileName : fileNames)
        MergeFile(fileName);
}

void TXMLBase::AppendRootChildren(const TXmlDocument* other) {
    const IXMLNode root = DocumentElement();
    const IXMLNode otherRoot = other ? other->DocumentElement() : IXMLNode();
    if (root.IsNull() || otherRoot.IsNull())
        return;
    // Unlike MergeNodes this compares nothing, so appending the same document twice leaves its
    // children in the tree twice.
    for (const IXMLNode& child : otherRoot.ChildNodes())
        root.AppendChild(ImportNode(child, true));
}

// The password-encrypted data element

void TXMLBase::SetPassword(const QString& password) {
    FEncryptionDetails.Mode = 1;
    DisableAutoIndent();
    FEncryptionDetails.Password = password;
    FEncryptionDetails.Key128 = DeriveAESKeyFromPassword(password);
    const IXMLNode root = DocumentElement();
    if (root.IsNull())
        return;
    // The plain element leaves the tree, so it is not written to the file, but PlainDataNode still
    // holds it for editing and for the next encryption.
    if (!PlainDataNode.ParentNode().IsNull())
        PlainDataNode.Remove();
    // The encrypted element takes the first place under the root. Its text is not made here but by
    // the next save.
    if (!EncryptedDataNode.IsNull())
        root.InsertChild(0, EncryptedDataNode);
}

void TXMLBase::ClearPassword() {
    FEncryptionDetails.Mode = 0;
    EnableAutoIndent();
    const IXMLNode root = DocumentElement();
    if (root.IsNull())
        return;
    // The reverse of SetPassword: the plain element returns to the first place under the root, and
    // the handle is taken from the insertion.
    if (!PlainDataNode.IsNull())
        PlainDataNode = root.InsertChild(0, PlainDataNode);
    if (!EncryptedDataNode.IsNull()) {
        EncryptedDataNode.Remove();
        EncryptedDataNode = IXMLNode();
    }
    // From now on the data is written in plain text, so the values registered through MarkSecret
    // are blanked. The list is emptied at the same time, and nodes have to be marked again for a
    // later password.
    for (const IXMLNode& node : std::exchange(FSecretNodes, {}))
        WriteText(node, QString());
}

void TXMLBase::MarkSecret(const IXMLNode& node) {
    if (!node.IsNull() && !FSecretNodes.contains(node))
        FSecretNodes.append(node);
}

void TXMLBase::CheckDataElements() {
    // Encryption works in mode 1 only, with a 128-bit key, whereas DecryptSubDocument also accepts
    // modes 2 and 3 with longer keys.
    if (FEncryptionDetails.Mode != 1)
        throw EXMLBaseEncrypt::CreateEncrypt();
    // Runs before the test below, so an override still has the chance to provide the two elements.
    BeforeEncrypt();
    if (EncryptedDataNode.IsNull() || PlainDataNode.IsNull())
        throw EXMLBaseEncrypt(QStringLiteral("The document has no data element to encrypt"));
}

bool TXMLBase::EncryptSubDocument() {
    if (FEncryptionDetails.Mode == 0)
        return true;
    CheckDataElements();
    // Set each time, because decryption uses the same wrapper and may have left a key of another
    // length in it.
    FAesWrapper->SetKey128(FEncryptionDetails.Key128);
    ++DataEncryptionsOfThread;
    WriteText(EncryptedDataNode, FAesWrapper->EncryptCompressedToHex(AnsiSafeXml(PlainDataNode.Xml())));
    return true;
}

// The tree's encrypted element keeps the text of the last encryption here; the worker writes its own.
std::unique_ptr<TXMLBase::TDataEncryption> TXMLBase::PrepareDataEncryption() {
    if (FEncryptionDetails.Mode == 0)
        return nullptr;
    CheckDataElements();
    auto encryption = std::make_unique<TDataEncryption>();
    encryption->Cipher.SetKey128(FEncryptionDetails.Key128);
    encryption->Plain = PlainDataNode;
    // The frame is what gets printed as the file, so it takes over the document's encoding and
    // indentation.
    encryption->Frame.SetEncoding(Encoding());
    encryption->Frame.SetIndent(Indent());
    encryption->Encrypted = CopyAroundElement(*this, EncryptedDataNode, encryption->Frame);
    return encryption;
}

bool TXMLBase::DecryptSubDocument() {
    switch (FEncryptionDetails.Mode) {
    case 0:
        return true;
    case 1:
        FAesWrapper->SetKey128(FEncryptionDetails.Key128);
        break;
    case 2:
        FAesWrapper->SetKey192(FEncryptionDetails.Key192);
        break;
    case 3:
        FAesWrapper->SetKey256(FEncryptionDetails.Key256);
        break;
    default:
        throw EXMLBaseEncrypt::CreateDecrypt();
    }
    // The outcome has three forms: true for success, false when the key does not fit, and
    // EXMLBaseDamaged when the data itself is at fault. Callers can thus ask for another password
    // only where that may help.
    const QByteArray cipher = EncryptedSectionBytes(ReadText(EncryptedDataNode));
    QByteArray compressed;
    try {
        compressed = FAesWrapper->DecryptBytes(cipher, cipher.size());
    } catch (const std::exception& e) {
        throw EXMLBaseDamaged("its encrypted data does not decrypt (" + ExceptionMessage(e) + ").");
    }
    // Another key turns the opening of the compressed data into noise.
    if (!StartsAsZlibStream(compressed))
        return false;
    QString text;
    // About one in a thousand random openings passes the header test (8 of 256 first bytes, then 1
    // in 31), so now and then a wrong key is noticed only here and is reported as damage.
    try {
        text = DecompressBytesToText(compressed);
    } catch (const std::exception& e) {
        throw EXMLBaseDamaged("its compressed data is damaged (" + ExceptionMessage(e) + ").");
    }
    TXmlDocument decrypted;
    try {
        decrypted.LoadFromText(text);
    } catch (const std::exception& e) {
        throw EXMLBaseDamaged("its decrypted data is no readable XML (" + ExceptionMessage(e) + ").");
    }
    // The node is imported because the decrypted document is local and ends with this method.
    // PlainDataNode is assigned last, so a failure before this leaves the earlier element in
    // place.
    PlainDataNode = ImportNode(decrypted.DocumentElement(), true);
    return true;
}
