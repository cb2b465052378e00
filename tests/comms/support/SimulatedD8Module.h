// A D8 module on 127.0.0.1 for tests and benchmarks: its telnet shell and FTP service, with faults.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <cstdint>
#include <memory>

// The address the simulated module listens on.
inline const QString LocalHost = QStringLiteral("127.0.0.1");

struct SimulatedD8Settings {
    enum class TReset { Down, CloseAfterEcho, CloseWithoutEcho, NoAnswer };

    // Both services, read when the module starts: the address they listen on and their ports (0: chosen
    // then).
    QString ListenAddress = QStringLiteral("127.0.0.1");
    std::uint16_t FixedTelnetPort = 0;
    std::uint16_t FixedFtpPort = 0;
    // Every piece of output is a write of its own, with Nagle's algorithm on, as common daemons write the
    // echo of a command and its answer: a client that delays its acknowledgements waits for each answer.
    bool SplitWrites = false;
    QString DeviceName = QStringLiteral("D8SIM");
    QString UserName = QStringLiteral("vade");
    QString Password = QStringLiteral("vade");
    // Closes the connection when the password arrives; the telnet shell also when the user name arrives.
    bool DropAtPassword = false;
    bool DropAtUser = false;
    // Lines that are recorded and never answered: telnet commands and FTP command words.
    QStringList HeldCommands;

    // Telnet.
    bool Negotiate = false;
    // The login prompt reads "LOGIN:".
    bool UpperCaseLoginPrompt = false;
    bool TelnetSilent = false;
    // The shell takes the user name but sends no password prompt, or takes the password and stays silent.
    bool HoldPasswordPrompt = false;
    bool HoldLoginAnswer = false;
    // Closes after this many refused logins; 0 never.
    int MaxLoginTries = 0;
    QString Prompt = QStringLiteral("\r\n# ");
    bool CfgAvailable = true;
    // Answers of "cfg read" before those of config.conf, by item path.
    QMap<QString, QString> CfgOverrides{{QStringLiteral("webpage.MODEL_NAME"), QStringLiteral("638R-2")}};
    bool HasFactoryTool = true;
    bool HasFactoryTool2 = true;
    QString ChangeOverAnswer = QStringLiteral("OK:");
    QString ChangedProduct = QStringLiteral("D8M");
    // Taken besides "reset".
    QString ResetCommand = QStringLiteral("reset");
    TReset Reset = TReset::Down;
    // Output goes in pieces of this many bytes, or split after every CR; with a pause between them.
    int ChunkSize = 0;
    bool ChunkAfterCR = false;
    int ChunkPauseMs = 0;
    // Closes after the k-th shell command, without answering; 0 never.
    int TelnetDropAfterCommand = 0;
    // The prompt after a command's output comes after this pause.
    int PromptPauseMs = 0;
    // Words "reg-read" answers by register address ("12.5", "#", "~"); "0" for the others.
    QMap<int, QString> Registers;
    // "reg-read" and "io-write" answer that they failed.
    bool RegistersFail = false;
    // The radio monitor's lines: while piped, once "rx monitor <level>" is set (the last of the two
    // directions a client sets), the lines whose second word is a direction set to "message" ("Tx",
    // "Rx") follow after MonitorLinePauseMs, each ended by CR LF.
    QStringList MonitorLines;
    int MonitorLinePauseMs = 500;
    // The shell has no radio pipe and no monitor: "tty-pipe", "tx monitor" and "rx monitor" are not found.
    bool MonitorRejected = false;

    // FTP.
    bool FtpSilent = false;
    int GreetingCode = 220;
    QString DeviceCode = QStringLiteral("0x2255");
    QString GreetingText1 = QStringLiteral("D8 Series");
    QString GreetingText2 = QStringLiteral("Industrial I/O");
    QString Model = QStringLiteral("638R-2");
    // Replace the four greeting lines when set.
    QStringList GreetingLines;
    // A reply per command word in place of the normal one.
    QMap<QString, int> ReplyCodes;
    int FtpDropAfterCommand = 0;
    // Closes the control connection once a retrieval has ended.
    bool DropAfterRetrieve = false;
    // A retrieval sends only this many bytes, cuts the data connection, then replies with the code.
    qint64 PartialFileBytes = -1;
    int PartialFileCode = 426;
    // Retrievals send the file followed by this many spaces, which SIZE counts unless SizeWithoutTail.
    qint64 FileTailBytes = 0;
    bool SizeWithoutTail = false;
    // An upload that has brought this many bytes is cut: the module keeps them as the file and closes
    // both connections without a reply.
    qint64 StoreDropAfterBytes = -1;

    // After the monitor lines, a monitor line of this many bytes that never ends: a message followed by
    // payload words and no line break.
    qint64 MonitorEndlessLineBytes = 0;

    // The telnet service closes each connection as soon as it has accepted it; the FTP service too.
    bool TelnetCloseAtConnect = false;
    bool FtpCloseAtConnect = false;

    // The data of an upload is read at this rate (bytes a second); 0 at once.
    int StoreBytesPerSecond = 0;
    // FTP command words at which the module closes the control connection without a reply.
    QStringList FtpDropAt;
};

class SimulatedD8Server;

// The servers run in a thread of their own, on 127.0.0.1 at ports chosen when they start unless the
// settings name others. Settings are taken by each
// new connection. The transcript holds "telnet: " and "ftp: " lines: commands as received (passwords as
// "****", Ctrl+C as "^C"), "upload <path> <bytes>", "disconnected". The passwords tried on either service
// are kept apart, in order.
class SimulatedD8Module {
public:
    static const QString ConfigFile;

    explicit SimulatedD8Module(const SimulatedD8Settings& settings = {});
    ~SimulatedD8Module();
    SimulatedD8Module(const SimulatedD8Module&) = delete;
    SimulatedD8Module& operator=(const SimulatedD8Module&) = delete;

    bool Start();
    void Stop();
    std::uint16_t TelnetPort() const { return FTelnetPort; }
    std::uint16_t FtpPort() const { return FFtpPort; }
    // A port on 127.0.0.1 where nothing listens.
    static std::uint16_t RefusingPort();

    SimulatedD8Settings Settings() const;
    void SetSettings(const SimulatedD8Settings& settings);
    QByteArray File(const QString& path) const;
    void SetFile(const QString& path, const QByteArray& content);

    QStringList Transcript() const;
    QStringList TriedPasswords() const;
    // The values of the last "io-write" to the I/O name, as sent.
    QStringList IoValues(const QString& ioName) const;
    // Waits until a transcript line contains the text.
    bool WaitForTranscript(const QString& text, int timeoutMs) const;

    // Used by the servers.
    void Record(const QString& line);
    void RecordPassword(const QString& password);
    void SetIoValues(const QString& ioName, const QStringList& values);
    void SetCfgOverride(const QString& path, const QString& value);

    // From now on every logged-in telnet shell, also one already open, records its lines and answers
    // none of them while its connection stays open (a stopped shell); false lets them answer again.
    void SetShellStopped(bool stopped);
    bool ShellStopped() const;

private:
    mutable QMutex FMutex;
    mutable QWaitCondition FChanged;
    SimulatedD8Settings FSettings;
    QMap<QString, QByteArray> FFiles;
    QStringList FTranscript;
    QStringList FTriedPasswords;
    QMap<QString, QStringList> FIoValues;
    QThread FThread;
    std::unique_ptr<SimulatedD8Server> FServer;
    std::uint16_t FTelnetPort = 0;
    std::uint16_t FFtpPort = 0;
    bool FShellStopped = false;
};

// The default config.conf of the module.
QByteArray SimulatedD8ConfigFile();
// The same with the radio and locale of a project of the first country ("AU915", "AU").
QByteArray SimulatedD8ConfigFileAU();
