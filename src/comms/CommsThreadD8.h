// The comms thread of the D8 family: a module's configuration read into a unit, a unit written into it.
#pragma once

#include "comms/CommsThreads.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <utility>

// Mode 2 logs in, identifies the module, lets the controller check it and reads the configuration file
// into the unit; mode 3 also merges the unit into the module's file, stores it and resets the module. A
// "D8" module with the second-generation tool can be changed over to "D8M" instead.
class TCommsThreadD8 : public TCommsThread {
    Q_OBJECT
    T_DECLARE_CLASS(TCommsThreadD8)
public:
    explicit TCommsThreadD8(QObject* parent = nullptr);
    ~TCommsThreadD8() override;

    bool ChangeOverDone() const { return FChangeOverDone; }
    bool ChangeOverNeeded() const { return FChangeOverNeeded; }
    bool ChangeOverTool2() const { return FChangeOverTool2; }
    QString ChangeOverResetCommand() const { return FChangeOverResetCommand; }
    QString ChangeOverError() const { return FChangeOverError; }
    // From [APPLICATION] VESKADisabled, set before the thread starts.
    bool VESKASupportDisabled() const { return FVESKASupportDisabled; }
    void SetVESKASupportDisabled(bool disabled) { FVESKASupportDisabled = disabled; }

    // True when a module of the configuration type and product does not fit the unit's product.
    static bool CheckConfigType(const QString& configType, const QString& deviceProduct,
                                const QString& unitProduct, bool newUnit, QString& statusText,
                                QString& boxText);

    // ---- the identity query and the change-over (worker thread) ----
    void QueryDevice();
    // Sends the command; the answer goes to the target under the status lock. With the check, false when
    // the module does not know the command.
    bool QueryText(const QString& command, QString& answer, QString* target, bool checkUnknown, bool strict);
    // As QueryText; a known, non-empty answer is stored as its decimal value (EConvertError when none).
    bool QueryInteger(const QString& command, QString& answer, std::int32_t& target, bool checkUnknown,
                      bool strict);
    void ProductReconfiguration();
    bool RunProductChangeOver();

protected:
    void ReadConfiguration() override;
    void WriteConfiguration() override;

private:
    // Login, query and the device check: false when the sequence stops.
    bool LoginAndQuery();
    bool RunDeviceCheck();
    bool QueryItem(const char* path, bool checkUnknown = false);
    // Each item after its progress detail, in the order given.
    void QueryDetailedItems(std::initializer_list<std::pair<const char*, const char*>> items);
    bool QueryIdentity();
    bool QueryByProduct();
    bool QueryChangeOverProbe();
    bool CheckTypeOfUnit();
    bool QueryVersions();
    void QueryNames();
    void ReadSteps();
    void WriteSteps();
    // Step 9 of the write: whether the download lets the merge go on.
    bool DownloadAllowsMerge();
    // A downloaded file that is no document (cut by a lost connection) can be replaced, when the user
    // agrees, by the unit's whole configuration over the identity items the shell answered. Whether the
    // write goes on.
    bool DownloadIsReadable();
    // Why the downloaded text is no configuration document; empty when it is one.
    QString DownloadedTextError();
    // A module that names no product may have lost its file: the file is fetched and read. An unreadable
    // one is said to be so; in the write the user may then have the unit's whole configuration replace
    // it. Whether the query goes on.
    bool CheckFileOfUnnamedModule();
    void ReplaceStream(const QByteArray& text);
    bool Upload();
    // Adds to the status that the module's file may be incomplete, and says so in an error box.
    void WarnIncompleteUpload();
    void ResetAfterUpload();
    // Runs the step; an exception sets status 5 with the title start, its text and ")", boxed unless
    // it is a user abort. False after one.
    bool RunReported(const std::function<void()>& step, const QString& titleStart, bool nextStep);
    void ShowError(const QString& text);
    void StopConnections();
    void EmptyStream();
    void RewindStream();

    bool FChangeOverDone = false;
    bool FChangeOverNeeded = false;
    bool FChangeOverTool2 = false;
    QString FChangeOverResetCommand;
    QString FChangeOverError;
    bool FVESKASupportDisabled = true;
    // The identity items the module's shell answered, by item path, in the order asked.
    QList<QPair<QString, QString>> FShellItems;
    // The module's file was missing and the user chose to go on without it.
    bool FFileMissingAccepted = false;
    // The user agreed to replace the module's unreadable file by the unit's whole configuration.
    bool FReplaceAgreed = false;
};

TCommsThreadD8* AsCommsThreadD8(TObject* object);
