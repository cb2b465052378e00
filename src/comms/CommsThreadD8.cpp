/*
 * Runs the configuration read and the configuration write of a module over telnet and FTP. Both
 * log in, query the module's identity item by item and then either run the product change-over or
 * fetch the configuration file. A read hands that file to the parse step; a write merges the unit
 * into it, uploads it and resets the module. LoginAndQuery judges the query by the status it left,
 * so a failed status stops the sequence. The replace flags and the collected shell items carry the
 * user's decisions and the module's answers from the query to the later file steps.
 */
#include "CommsThreadD8.h"

#include "comms/DeviceConversation.h"
#include "foundation/Exceptions.h"
#include "platform/SysUtils.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/XMLConfig.h"

#include <QBuffer>
#include <QFileDevice>

T_DEFINE_CLASS(TCommsThreadD8, TCommsThread)

using namespace DeviceConversation;

namespace {

const QString D8 = QStringLiteral("D8");
const QString D8M = QStringLiteral("D8M");
const QString Z8UZ = QStringLiteral("Z8UZ");
const QString V8A = QStringLiteral("V8A");

const QString UnknownDevice = QStringLiteral("Unkown Device Attached");
const QString NotCompatible = QStringLiteral("Connected Device - Not compatable.");
const QString ReadFailed = QStringLiteral("Read configuration file - Failed - (");
const QString UploadFailed = QStringLiteral("Upload Failed - (");
const QString ResetFailed = QStringLiteral("Module Reset - Failed");
const QString IncompleteUpload = QStringLiteral(
    "The module's configuration file may now be incomplete. Do not reset the module: run Program "
    "Unit again, which offers to write the unit's whole configuration in its place.");
const QString StoredNotReset = QStringLiteral("User abort - the module stored the whole configuration file; "
                                              "it takes it when it is next reset");
const QString ReplaceQuestion =
    QStringLiteral("The module's configuration file cannot be read (%1).\r\n\r\nWrite "
                   "the unit's whole configuration from the project in its place?");
const QString ReconfigurationError = QStringLiteral("Error encounted executing the product reconfiguration.");
const QString Reconfigured = QStringLiteral("'Product Reconfiguration' - successfull\r\n");

constexpr std::int32_t DefaultFormatVersion = 256;

} // namespace

TCommsThreadD8::TCommsThreadD8(QObject* parent) : TCommsThread(parent) {}

TCommsThreadD8::~TCommsThreadD8() {
    // The wait is needed here as well as in the base class: the worker calls this class's
    // overrides and uses its fields, so it must have ended before they are destroyed.
    StopAndWait();
}

// ---- the sequences ----

void TCommsThreadD8::ReadConfiguration() {
    // ReadSteps returns from many places, so the connections are closed here, whichever return it
    // took.
    ReadSteps();
    StopConnections();
}

void TCommsThreadD8::WriteConfiguration() {
    WriteSteps();
    StopConnections();
}

void TCommsThreadD8::StopConnections() {
    // FTP can still be open when a write stopped between its download, which keeps the connection,
    // and the end of its upload.
    if (FtpIsConnected())
        FtpClose();
    if (TelnetIsConnected())
        TelnetClose();
}

bool TCommsThreadD8::LoginAndQuery() {
    // The decisions of an earlier query must not reach this one: old shell items would otherwise
    // end up in a replacement document, and an old agreement would skip the question to the user.
    FChangeOverNeeded = false;
    FChangeOverDone = false;
    FShellItems.clear();
    FFileMissingAccepted = false;
    FReplaceAgreed = false;
    SetStatus(tsRunning, QStringLiteral("Login"));
    TelnetLogin();
    if (CheckAbort())
        return false;
    if (GetLoginState() != lsDone) {
        // A refused login keeps its name; a module that could not be reached or stopped answering says so.
        const int state = GetLoginState();
        const QString reason = FailureReason();
        const bool refused = state == lsFailed || state == lsDisconnected || reason.isEmpty();
        // For a silent module the title is the reason stored by WaitForLoginText, for example "The
        // module did not answer (login prompt)". A refused login, or one without a stored reason,
        // gives "Login Failure".
        NextStep(tsFailed, refused ? QStringLiteral("Login Failure") : reason);
        return false;
    }
    SetStatus(tsRunning, QStringLiteral("Querying device"));
    QueryDevice();
    // QueryDevice returns nothing, so its outcome is read from the status. A step that sets it to
    // failed and is then overruled by the user must set it back to running, or the sequence ends
    // here.
    return !CheckAbort() && Status() != tsFailed;
}

// True means that the check ran without an exception, not that the module was accepted. The
// controller's refusal terminates the thread, so callers follow this with CheckAbort.
bool TCommsThreadD8::RunDeviceCheck() {
    return RunReported([this] { RunDeviceCheckStep(); }, QStringLiteral("Query device - Failed - ("), true);
}

void TCommsThreadD8::ReadSteps() {
    if (!LoginAndQuery())
        return;
    // A change-over goes past the controller's check: it ends the sequence without reading a
    // configuration into the unit.
    if (!FChangeOverNeeded && !RunDeviceCheck())
        return;
    if (CheckAbort() || CheckTelnetLost())
        return;
    if (FChangeOverNeeded) {
        ProductReconfiguration();
        return;
    }
    // FTP logs in with the name and password that the telnet login was accepted with.
    SetFtpLogin(SuccessfulUserName(), SuccessfulPassword());
    SetStatus(tsRunning, QStringLiteral("Read configuration file"));
    FtpGet(true, true);
    if (CheckAbort())
        return;
    // FtpGet turns its exceptions into a false result, so success is judged by the FTP state. The
    // last reply text is kept across the close and completes the title.
    if (GetFtpState() != fsDone) {
        NextStep(tsFailed, ReadFailed + LastFtpReplyText() + QLatin1Char(')'));
        return;
    }
    SetStatus(tsRunning, QStringLiteral("Processing configuration file"));
    // A refused parse throws nothing but terminates the thread. Without the CheckAbort after it,
    // the refusal would be shown as "Finished".
    if (!RunReported([this] { RunFileStep(); }, ReadFailed, true) || CheckAbort())
        return;
    SetStatus(tsFinished, QStringLiteral("Finished"));
}

void TCommsThreadD8::WriteSteps() {
    if (!LoginAndQuery())
        return;
    if (FChangeOverNeeded) {
        ProductReconfiguration();
        return;
    }
    if (!RunDeviceCheck() || CheckAbort() || CheckTelnetLost())
        return;
    SetFtpLogin(SuccessfulUserName(), SuccessfulPassword());
    SetStatus(tsRunning, QStringLiteral("Read configuration file"));
    // The connection stays open after the download because Upload stores over it with
    // FtpPut(false, true).
    FtpGet(true, false);
    // The order matters: DownloadAllowsMerge deals with a failed transfer and may empty the
    // stream, and DownloadIsReadable then judges what is left in it. Both can wait for the user's
    // answer, hence the second CheckAbort.
    if (CheckAbort() || !DownloadAllowsMerge() || !DownloadIsReadable() || CheckAbort())
        return;
    SetStatus(tsRunning, QStringLiteral("Updating configuration file"));
    if (!RunReported([this] { RunFileStep(); }, QStringLiteral("Configuration update failed - ("), false) ||
        CheckAbort())
        return;
    if (!Upload())
        return;
    // The reset must come after Upload has returned true, that is after the module confirmed the
    // file. Upload's own failure text tells the user not to reset a module that may hold part of a
    // file.
    ResetAfterUpload();
    if (FtpIsConnected())
        FtpClose();
    SetStatus(tsFinished, QStringLiteral("Finished"));
}

bool TCommsThreadD8::DownloadAllowsMerge() {
    const int state = GetFtpState();
    if (state == fsDone)
        return true;
    // The failure is recorded before the question, so that Cancel leaves it standing. After Yes,
    // WriteSteps sets the status back to running.
    NextStep(tsFailed, ReadFailed + LastFtpReplyText() + QLatin1Char(')'));
    // Only a module that still answers can take a file in place of its own.
    if ((state != fsFileSize && state != fsReadingFile) || !FtpIsConnected())
        return false;
    // The module answered but its file could not be read: a new document may replace it.
    if (AskUser(QStringLiteral("Error reading the modules configuration file!\r\n\r\nIgnore and continue?"),
                TMsgDlgType::Error, 0, mbYes | mbCancel) != mrYes)
        return false;
    // Whatever part of the file had arrived is dropped, so the merge starts from an empty text.
    // The flag keeps DownloadIsReadable from rejecting that emptiness.
    EmptyStream();
    FFileMissingAccepted = true;
    return true;
}

bool TCommsThreadD8::DownloadIsReadable() {
    if (FFileMissingAccepted)
        return true;
    // If the user already agreed while a module without a product name was being queried, neither
    // the test nor the question is repeated.
    if (!FReplaceAgreed) {
        const QString error = DownloadedTextError();
        if (error.isEmpty())
            return true;
        NextStep(tsFailed, ReadFailed + error + QLatin1Char(')'));
        if (AskUser(ReplaceQuestion.arg(error), TMsgDlgType::Warning, 0, mbYes | mbCancel) != mrYes)
            return false;
        FReplaceAgreed = true;
    }
    // The replacement holds just the identity items at this point; the merge in RunFileStep adds
    // the unit's settings to it.
    ReplaceStream(ItemsDocument(FShellItems));
    NextStep(tsRunning,
             QStringLiteral("Read configuration file - replaced by the unit's whole configuration"));
    return true;
}

// True means that the user agreed to the replacement. A file that cannot be fetched, or that is
// readable, gives false without setting a failed status, and QueryByProduct then reports the
// module type as not supported. An unreadable file that is not to be replaced gives false with the
// failed status set.
bool TCommsThreadD8::CheckFileOfUnnamedModule() {
    SetFtpLogin(SuccessfulUserName(), SuccessfulPassword());
    FtpGet(true, true);
    if (Terminated() || GetFtpState() != fsDone)
        return false;
    const QString error = DownloadedTextError();
    // The text was needed for the test alone; the write or read sequence downloads the file again
    // into an empty stream.
    EmptyStream();
    if (error.isEmpty())
        return false;
    NextStep(tsFailed, ReadFailed + error + QLatin1Char(')'));
    if (Mode() != cmWriteConfiguration) {
        ShowError(
            QStringLiteral("The module's configuration file cannot be read (%1).\r\n\r\nProgram Unit can "
                           "write the unit's whole configuration in its place.")
                .arg(error));
        return false;
    }
    if (AskUser(ReplaceQuestion.arg(error), TMsgDlgType::Warning, 0, mbYes | mbCancel) != mrYes)
        return false;
    FReplaceAgreed = true;
    // The module's identity is then the unit's.
    TUnit* unit = AsUnit(Unit());
    QString product;
    CallInMainThread([unit, &product] { product = unit ? unit->ProductNameID() : QString(); });
    // Without a unit, or with one that names no product, D8M is used. The type then follows from
    // the product, Z8UZ for Z8UZ and D8 for any other, which are pairs that CheckConfigType
    // accepts.
    if (product.isEmpty())
        product = D8M;
    SetTextLocked(product, DeviceInfo().ProductName);
    SetTextLocked(product == Z8UZ ? Z8UZ : D8, DeviceInfo().ConfigTypeText);
    // QueryItem leaves out an item that was answered with nothing, so the product name is added by
    // hand. The replacement document is built from this list.
    FShellItems.append({QStringLiteral("identification.ProductName"), product});
    // Takes back the failed status set above, on which LoginAndQuery would stop.
    NextStep(tsRunning, QStringLiteral("Querying device"));
    return !Terminated();
}

// Tries the text in a temporary document and turns the outcome into a reason: blank text, no root
// element, or the text of the parser's exception. The reason is filled in inside the main-thread
// call and returned after it, so that call has to finish first. The stream is put back to its
// start for the next reader.
QString TCommsThreadD8::DownloadedTextError() {
    QIODevice* stream = Stream();
    QString error;
    CallInMainThread([stream, &error] {
        if (!stream || !stream->seek(0))
            return;
        const QByteArray text = stream->readAll();
        stream->seek(0);
        if (text.trimmed().isEmpty()) {
            error = QStringLiteral("the file is empty");
            return;
        }
        try {
            TXMLConfig document(nullptr);
            document.LoadFromBytes(text);
            if (!document.DocumentElement())
                error = QStringLiteral("the file holds no configuration");
        } catch (const std::exception& e) {
            error = ExceptionMessage(e);
        }
    });
    return error;
}

// A QBuffer gets its bytes exchanged. A file is cut to zero first, since writing 100 bytes over
// 300 would leave 200 old ones at the end. Any other kind of device is just rewound.
void TCommsThreadD8::ReplaceStream(const QByteArray& text) {
    QIODevice* stream = Stream();
    CallInMainThread([stream, &text] {
        if (auto* buffer = qobject_cast<QBuffer*>(stream)) {
            buffer->buffer() = text;
        } else if (auto* file = qobject_cast<QFileDevice*>(stream)) {
            file->resize(0);
            file->seek(0);
            file->write(text);
        }
        if (stream)
            stream->seek(0);
    });
}

bool TCommsThreadD8::Upload() {
    SetStatus(tsRunning, QStringLiteral("Uploading configuration file"));
    ClearFtpLocalFile();
    // The store has to begin with the first byte, wherever the merge left the position.
    RewindStream();
    // The first argument is false because the download left the connection open and logged in; the
    // second closes it after the store.
    if (!RunReported([this] { FtpPut(false, true); }, UploadFailed, false)) {
        WarnIncompleteUpload();
        return false;
    }
    if (CheckAbort()) {
        // An abort can have waited for the store to end, see CancelAfterStore. In state fsDone the
        // module holds the whole file, so the plain "User abort" gives way to a text that says so.
        if (GetFtpState() == fsDone)
            SetStatus(tsCancelled, StoredNotReset);
        WarnIncompleteUpload();
        return false;
    }
    if (GetFtpState() != fsDone) {
        SetStatus(tsFailed, UploadFailed + LastFtpReplyText() + QLatin1Char(')'));
        WarnIncompleteUpload();
        return false;
    }
    return true;
}

void TCommsThreadD8::WarnIncompleteUpload() {
    // The module may hold part of the new file: no reset, and the user is told to program again.
    if (!UploadMayBeIncomplete())
        return;
    // The warning is added below the title already shown, so the reason for the stop stays
    // readable.
    const QString title = GetStatusTitle() + QStringLiteral("\r\n") + IncompleteUpload;
    SetStatus(Status(), title);
    ShowError(title);
}

void TCommsThreadD8::ResetAfterUpload() {
    SetStatus(tsRunning, QStringLiteral("Module Reset"));
    if (ResetDevice(DefaultResetCommand))
        return;
    // An unconfirmed reset does not fail the write, because the file is already stored: the status
    // stays running and WriteSteps still ends with "Finished" after the box.
    SetStatus(tsRunning, ResetFailed);
    ShowError(ResetFailed);
}

// The title start must end with an opening bracket, which is closed here: "Upload Failed - (" and
// the exception text "disk full" give "Upload Failed - (disk full)". The box shows the exception
// text alone.
bool TCommsThreadD8::RunReported(const std::function<void()>& step, const QString& titleStart,
                                 bool nextStep) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        const QString text = ExceptionMessage(e);
        const QString title = titleStart + text + QLatin1Char(')');
        if (nextStep)
            NextStep(tsFailed, title);
        else
            SetStatus(tsFailed, title);
        if (!dynamic_cast<const EUserAbort*>(&e))
            ShowError(text);
        return false;
    }
}

void TCommsThreadD8::ShowError(const QString& text) {
    AskUser(text, TMsgDlgType::Error, 0, mbOK);
}

// The position is reset together with the content, or the next write would begin beyond the new
// end.
void TCommsThreadD8::EmptyStream() {
    QIODevice* stream = Stream();
    CallInMainThread([stream] {
        if (auto* buffer = qobject_cast<QBuffer*>(stream)) {
            buffer->buffer().clear();
            buffer->seek(0);
        } else if (auto* file = qobject_cast<QFileDevice*>(stream)) {
            file->resize(0);
            file->seek(0);
        }
    });
}

void TCommsThreadD8::RewindStream() {
    QIODevice* stream = Stream();
    CallInMainThread([stream] {
        if (stream)
            stream->seek(0);
    });
}

// ---- the identity query ----

bool TCommsThreadD8::QueryText(const QString& command, QString& answer, QString* target, bool checkUnknown,
                               bool strict) {
    // SendCommand leaves the answer as it was when the connection is gone or the module stays
    // silent, so a caller that must notice this passes an empty string.
    SendCommand(CommandLine(command), answer, strict);
    if (target)
        SetTextLocked(answer, *target);
    return !checkUnknown || !IsCommandNotFound(command, answer);
}

bool TCommsThreadD8::QueryInteger(const QString& command, QString& answer, std::int32_t& target,
                                  bool checkUnknown, bool strict) {
    SendCommand(CommandLine(command), answer, strict);
    const bool known = !checkUnknown || !IsCommandNotFound(command, answer);
    // An empty answer leaves the target as it was; converting it would throw.
    if (known && !answer.isEmpty())
        SetIntegerLocked(StrToInt(answer), target);
    return known;
}

// The path must be in the device item table. Its row decides whether the answer is stored as a
// number or as text, in which field of the device info, and how strictly the end of the answer is
// judged.
bool TCommsThreadD8::QueryItem(const char* path, bool checkUnknown) {
    const TDeviceItem* item = FindDeviceItem(QString::fromLatin1(path));
    Q_ASSERT(item);
    QString answer;
    const QString command = ConfigReadCommand(QString::fromLatin1(item->Path));
    const bool known =
        IsIntegerItem(*item)
            ? QueryInteger(command, answer, DeviceInfo().*item->IntegerField, checkUnknown, item->Strict)
            : QueryText(command, answer, &(DeviceInfo().*item->TextField), checkUnknown, item->Strict);
    // The result is also true when the unknown-command check was off, so a "not found" answer is
    // tested for again. It must not enter the list, from which a replacement document may be
    // built.
    if (known && !answer.trimmed().isEmpty() && !IsCommandNotFound(command, answer))
        FShellItems.append({QString::fromLatin1(item->Path), answer.trimmed()});
    return known;
}

void TCommsThreadD8::QueryDevice() {
    if (Terminated() || !TelnetIsConnected())
        return;
    // A shell lost on the way ends the query with its reason before its empty answers are judged.
    const bool identified = QueryIdentity();
    if (Terminated() || CheckTelnetLost() || !identified || !QueryByProduct() || Terminated())
        return;
    // An agreed change-over only changes the product: the module's type cannot fit the unit yet.
    if ((!FChangeOverNeeded && !CheckTypeOfUnit()) || Terminated() || !QueryVersions() || Terminated())
        return;
    QueryNames();
}

bool TCommsThreadD8::QueryIdentity() {
    SetDetail(QStringLiteral("Model"), 1);
    // This is the one item asked with the unknown-command check on: a module that does not know it
    // is reported as an unknown device, and the other items are not asked.
    if (!QueryItem("webpage.MODEL_NAME", true)) {
        NextStep(tsFailed, UnknownDevice);
        return false;
    }
    if (Terminated())
        return false;
    SetDetail(QStringLiteral("Device Type"), 1);
    QueryItem("identification.ProductName");
    if (Terminated())
        return false;
    SetDetail(QStringLiteral("Device Type"), 1);
    QueryItem("Configuration.Type");
    const QString type = DeviceInfo().ConfigTypeText;
    // A Z8UZ product must report the type D8 or Z8UZ. Another product with an odd type passes here
    // and is judged by CheckTypeOfUnit, if there is a unit to compare it with.
    if (type != D8 && type != Z8UZ && DeviceInfo().ProductName == Z8UZ) {
        NextStep(tsFailed, UnknownDevice);
        return false;
    }
    if (Terminated())
        return false;
    SetDetail(QStringLiteral("Configuration Version"), 1);
    QueryItem("identification.CfgVersion");
    return true;
}

bool TCommsThreadD8::QueryByProduct() {
    const QString product = DeviceInfo().ProductName;
    if (product == D8M) {
        QueryDetailedItems({{"Device Type - Mesh Hopset", "Radio.Transmit.Hopset"},
                            {"Device Type - Mesh Preamble", "Radio.PreamblePeriod"},
                            {"Device Type - Mesh Radio Type", "identification.Radio"},
                            {"Device Type - Encryption Mode", "Radio.Encryption"},
                            {"Device Type - Encryption Key", "Radio.EncryptionKey"}});
        return true;
    }
    if (product == Z8UZ) {
        SetDetail(QStringLiteral("Device Type - Mesh Hopset"), 1);
        // Hopset and preamble are not asked of this product; -1 stands in both fields instead of
        // an answer.
        SetIntegerLocked(-1, DeviceInfo().Hopset);
        SetIntegerLocked(-1, DeviceInfo().PreamblePeriod);
        SetDetail(QStringLiteral("Device Type - ..."), 1);
        QueryItem("identification.Radio");
        return true;
    }
    if (product == D8)
        return QueryChangeOverProbe();
    // Once the user agrees, the product name has been filled in and the same choice is made again
    // with it. FReplaceAgreed is then set, so the file check cannot be entered a second time.
    if (product.isEmpty() && !FReplaceAgreed) {
        if (CheckFileOfUnnamedModule())
            return QueryByProduct();
        // A failed status means that the file check has already given its reason, so the general
        // "not compatible" box below is skipped.
        if (Status() == tsFailed || Terminated())
            return false;
    }
    if (product == V8A) {
        // The flag starts as true, so this product is refused unless support was switched on
        // before the thread started.
        if (!FVESKASupportDisabled)
            return true;
        NextStep(tsFailed, QStringLiteral("Device compatibility ... VESKA Not supported"));
        ShowError(
            QStringLiteral("VESKA modules are not supported in this version of configuration software!"));
        return false;
    }
    NextStep(tsFailed, QStringLiteral("Device compatibility ... this device type is not supported"));
    ShowError(QStringLiteral("This module type is not compatible with this configuration software!"));
    return false;
}

// True has one meaning: the second tool answered and the user agreed to the change-over. In every
// other case the status is left as failed and the query ends.
bool TCommsThreadD8::QueryChangeOverProbe() {
    FChangeOverTool2 = false;
    QString answer;
    QueryText(ChangeOverProbe2, answer, nullptr, false, true);
    if (!IsToolMissing(answer)) {
        FChangeOverNeeded = true;
        FChangeOverTool2 = true;
    } else {
        // If the connection drops, SendCommand does not touch the answer, and the first probe's
        // text would be read as that of the second.
        answer.clear();
        QueryText(ChangeOverProbe, answer, nullptr, false, true);
        if (IsToolMissing(answer))
            FChangeOverNeeded = true;
    }
    if (FChangeOverTool2) {
        NextStep(tsFailed, NotCompatible);
        const int choice =
            AskUser(QStringLiteral("This module is not compatable with configurations in this system!\r\n\r\n"
                                   "  Would you like to do a 'Product Reconfiguration'?\r\n\r\n"
                                   "  The modules existing setup/configuration will be lost !!!!\r\n\r\n"
                                   "  A module RESET will be enforced!"),
                    TMsgDlgType::Warning, 0, mbOK | mbCancel);
        if (choice == mrOk) {
            // The failed status set before the question is taken back, because LoginAndQuery ends
            // the sequence on it.
            NextStep(tsRunning, NotCompatible);
            return true;
        }
        NextStep(tsFailed, QStringLiteral("Task aborted"));
        return false;
    }
    NextStep(tsFailed, NotCompatible + QStringLiteral(" Please use the System Tools webpage to do a "
                                                      "'Product Reconfiguration'"));
    AskUser(QStringLiteral("This module is not compatable with configurations in this system!\r\n\r\n"
                           "  Please use the System Tools webpage to do a 'Product Reconfiguration'"),
            TMsgDlgType::Information, 0, mbOK);
    return false;
}

bool TCommsThreadD8::CheckTypeOfUnit() {
    // A read compares the module with the source unit, a write with the unit to be written.
    // Without such a unit there is nothing to compare and the query goes on.
    TUnitBase* compared = Mode() == cmReadConfiguration ? SourceUnit() : Unit();
    TUnit* unit = AsUnit(compared);
    if (!unit)
        return true;
    QString unitProduct;
    CallInMainThread([unit, &unitProduct] { unitProduct = unit->ProductNameID(); });
    QString statusText;
    QString boxText;
    const TDeviceInfoRec& info = DeviceInfo();
    if (!CheckConfigType(info.ConfigTypeText, info.ProductName, unitProduct, NewUnit(), statusText, boxText))
        return true;
    NextStep(tsFailed, statusText);
    ShowError(boxText);
    return false;
}

// Mind the sense of the result: true is a mismatch with both texts filled, false is a fit with
// both untouched. Type D8 with device D8M fits unit product D8M but not Z8UZ. If the unit names no
// product, device D8M fits, and Z8UZ fits when the unit is new.
bool TCommsThreadD8::CheckConfigType(const QString& configType, const QString& deviceProduct,
                                     const QString& unitProduct, bool newUnit, QString& statusText,
                                     QString& boxText) {
    bool compatible = false;
    if (configType == D8) {
        if (!unitProduct.isEmpty())
            compatible = deviceProduct == unitProduct;
        else
            compatible = deviceProduct == D8M || (newUnit && deviceProduct == Z8UZ);
    } else if (configType == Z8UZ) {
        // Both sides must be named Z8UZ here, so a unit without a product does not fit this type
        // even when it is new.
        compatible = deviceProduct == Z8UZ && unitProduct == Z8UZ;
    } else {
        statusText = UnknownDevice;
        boxText = QStringLiteral("This is not a recognised configuration file type.");
        return true;
    }
    if (compatible)
        return false;
    statusText = QStringLiteral("Configuration compatibility ... this device is a '") +
                 ModuleTypeDisplayName(deviceProduct) + QLatin1Char('\'');
    boxText = QStringLiteral("This module has a different configuration Type!");
    return true;
}

bool TCommsThreadD8::QueryVersions() {
    SetDetail(QStringLiteral("Conf Version"), 1);
    QueryItem("Configuration.Version_major");
    SetDetail(QStringLiteral("Conf Version"), 1);
    QueryItem("Configuration.Version_minor");
    TDeviceInfoRec& info = DeviceInfo();
    // The stored texts are replaced by their trimmed form, so the version check and later readers
    // of the device info get them without surrounding blanks.
    SetTextLocked(info.VersionMajorText.trimmed(), info.VersionMajorText);
    SetTextLocked(info.VersionMinorText.trimmed(), info.VersionMinorText);
    std::int32_t version = 0;
    std::int32_t defaultVersion = DefaultFormatVersion;
    // A replacement document takes its settings from the unit, so the unit's own format version
    // becomes the default in place of the fixed one.
    if (FReplaceAgreed) {
        TUnit* unit = AsUnit(Unit());
        CallInMainThread([unit, &defaultVersion] {
            if (unit)
                defaultVersion = unit->GetConfigFormat().Version;
        });
    }
    if (!ConfigVersionFromStrings(info.VersionMajorText, info.VersionMinorText, version, defaultVersion)) {
        NextStep(tsFailed, QStringLiteral("Module configuration version number error"));
        return false;
    }
    SetConfigFormatVersion(version);
    return true;
}

void TCommsThreadD8::QueryNames() {
    QueryDetailedItems({{"Device name", "identification.DeviceName"},
                        {"Locale", "identification.Locale"},
                        {"System Address", "networking.er0.SystemAddress"},
                        {"Radio IP Address", "networking.er0.IP_Address"}});
    // The empty detail removes the last item's name from the progress display.
    SetDetail(QString(), 1);
}

void TCommsThreadD8::QueryDetailedItems(std::initializer_list<std::pair<const char*, const char*>> items) {
    for (const auto& [detail, path] : items) {
        SetDetail(QString::fromLatin1(detail), 1);
        QueryItem(path);
    }
}

// ---- the change-over ----

bool TCommsThreadD8::RunProductChangeOver() {
    FChangeOverResetCommand.clear();
    FChangeOverError.clear();
    QString answer;
    SendCommand(CommandLine(ChangeOverCommand), answer, false);
    // The tool's output is read for three things: whether the change-over was done, which command
    // resets the module, and which line names an error. ProductReconfiguration takes an empty
    // reset command to mean that none is to be sent.
    const TChangeOverAnswer read = ReadChangeOverAnswer(answer);
    FChangeOverResetCommand = read.ResetCommand;
    FChangeOverError = read.ErrorLine;
    return read.Done;
}

void TCommsThreadD8::ProductReconfiguration() {
    SetStatus(tsRunning, QStringLiteral("Module 'Product Reconfiguration'"));
    FChangeOverDone = RunProductChangeOver();
    // A reset needs the shell, so an abort or a lost connection ends here. FChangeOverDone keeps
    // what the tool had reported by then.
    if (CheckAbort() || CheckTelnetLost())
        return;
    SetStatus(tsRunning, QStringLiteral("Module reset"));
    const bool resetSent = !FChangeOverResetCommand.isEmpty();
    const bool resetResult = resetSent && ResetDevice(FChangeOverResetCommand);
    // This is the one good ending: change-over done and reset confirmed. Any other mix ends as
    // failed below, even a change-over that was done, because it takes effect with the reset.
    if (FChangeOverDone && resetResult) {
        SetStatus(tsRunning, Reconfigured + QStringLiteral("Reset in progress - Try again later"));
        return;
    }
    QString text;
    if (FChangeOverDone && !resetSent) {
        text = Reconfigured +
               QStringLiteral("There may be an issue with this module. \r\nIf the problem persists "
                              "consider doing a product reconfiguration or factory default "
                              "reset from the webpages.");
    } else if (FChangeOverDone) {
        text = Reconfigured +
               QStringLiteral(
                   "Reset may have failed.\r\nA reset is necessary for the change over to take effect.");
    } else {
        text = FChangeOverError.isEmpty() ? QStringLiteral("'Product Reconfiguration' - may have failed\r\n")
                                          : QStringLiteral("'Product Reconfiguration' - failed\r\n(") +
                                                FChangeOverError + QStringLiteral(")\r\n");
        if (resetResult)
            text += QStringLiteral("Reset in progress\r\n");
        else if (resetSent)
            text += QStringLiteral("Reset may have failed\r\n");
        text += QStringLiteral("Consider using the System Tools webpage to do a 'Product Reconfiguration' if "
                               "the problem persists.");
    }
    SetStatus(tsFailed, text);
    ShowError(ReconfigurationError);
}

// Gives null for a null object as well as for one of another class.
TCommsThreadD8* AsCommsThreadD8(TObject* object) {
    return dynamic_cast<TCommsThreadD8*>(object);
}
