#include "SimulatedD8Module.h"

#include "comms/TelnetClient.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <pugixml.hpp>

#include <deque>
#include <optional>
#include <utility>

namespace {

constexpr char Iac = char(255);
constexpr char Sb = char(250);
constexpr char Se = char(240);
constexpr char Will = char(251);
constexpr char Do = char(253);
constexpr char OptionEcho = char(1);
constexpr char OptionSuppressGoAhead = char(3);
constexpr char OptionTerminalType = char(24);
constexpr char CtrlC = char(3);

const QString Masked = QStringLiteral("****");

// The "val" of the item at the dotted path below the root group; nothing when it is missing.
std::optional<QString> ConfigValue(const QByteArray& file, const QString& path) {
    pugi::xml_document document;
    if (!document.load_buffer(file.constData(), size_t(file.size())))
        return std::nullopt;
    pugi::xml_node node = document.document_element();
    const QStringList steps = path.split(QLatin1Char('.'));
    for (int i = 0; i < steps.size() && node; ++i) {
        const char* kind = i + 1 < steps.size() ? "group" : "item";
        node = node.find_child_by_attribute(kind, "name", steps.at(i).toUtf8().constData());
    }
    if (!node || !node.child("val"))
        return std::nullopt;
    return QString::fromUtf8(node.child("val").text().get());
}

QByteArray Bytes(const QString& text) {
    return text.toLatin1();
}

QByteArray Negotiation() {
    QByteArray bytes;
    for (const char c : {Iac, Will, OptionEcho, Iac, Will, OptionSuppressGoAhead, Iac, Do, OptionTerminalType,
                         Iac, Sb, OptionTerminalType, char(1), Iac, Se})
        bytes.append(c);
    return bytes;
}

} // namespace

// Both services, living in the module's thread.
class SimulatedD8Server : public QObject {
public:
    explicit SimulatedD8Server(SimulatedD8Module& module) : FModule(module) {}

    bool Listen() {
        FTelnet = new QTcpServer(this);
        FFtp = new QTcpServer(this);
        const SimulatedD8Settings settings = FModule.Settings();
        const QHostAddress address(settings.ListenAddress);
        if (!FTelnet->listen(address, settings.FixedTelnetPort) ||
            !FFtp->listen(address, settings.FixedFtpPort))
            return false;
        connect(FTelnet, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FTelnet->nextPendingConnection())
                StartTelnet(socket);
        });
        connect(FFtp, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FFtp->nextPendingConnection())
                StartFtp(socket);
        });
        return true;
    }

    std::uint16_t TelnetPort() const { return FTelnet->serverPort(); }
    std::uint16_t FtpPort() const { return FFtp->serverPort(); }

    // Closes the servers and every connection.
    void Shutdown() {
        const auto sessions = findChildren<QObject*>(Qt::FindDirectChildrenOnly);
        for (QObject* child : sessions)
            delete child;
    }

private:
    void StartTelnet(QTcpSocket* socket);
    void StartFtp(QTcpSocket* socket);

    SimulatedD8Module& FModule;
    QTcpServer* FTelnet = nullptr;
    QTcpServer* FFtp = nullptr;
};

namespace {

// One telnet connection: login, then the shell.
class TelnetSession : public QObject {
public:
    TelnetSession(SimulatedD8Module& module, QTcpSocket* socket, QObject* parent)
        : QObject(parent), FModule(module), FSettings(module.Settings()), FSocket(socket) {
        socket->setParent(this);
        if (FSettings.SplitWrites)
            socket->setSocketOption(QAbstractSocket::LowDelayOption, QVariant(0));
        connect(socket, &QTcpSocket::readyRead, this, &TelnetSession::Read);
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            FModule.Record(QStringLiteral("telnet: disconnected"));
            deleteLater();
        });
        FPause.setSingleShot(true);
        connect(&FPause, &QTimer::timeout, this, &TelnetSession::WriteNext);
        if (FSettings.TelnetCloseAtConnect) {
            Close();
            return;
        }
        if (FSettings.TelnetSilent)
            return;
        if (FSettings.Negotiate)
            Output(Negotiation());
        LoginPrompt();
    }

private:
    enum class TStage { User, Password, Shell, Pipe };

    struct TPiece {
        QByteArray Bytes;
        int PauseMs = 0;
    };

    void LoginPrompt() {
        const QString prompt =
            FSettings.UpperCaseLoginPrompt ? QStringLiteral(" LOGIN: ") : QStringLiteral(" login: ");
        Output(Bytes(QStringLiteral("\r\n") + FSettings.DeviceName + prompt));
    }

    void Read() {
        QByteArray ignored;
        const QByteArray text = FFilter.Feed(FSocket->readAll(), ignored);
        if (FSettings.TelnetSilent)
            return;
        for (const char c : text) {
            if (c == CtrlC) {
                Interrupt();
                continue;
            }
            if (FAfterCR && (c == '\0' || c == '\n')) {
                FAfterCR = false;
                continue;
            }
            FAfterCR = c == '\r';
            if (c == '\r')
                Line(QString::fromLatin1(std::exchange(FLine, {})));
            else if (c != '\n')
                FLine.append(c);
            if (FClosing)
                return;
        }
    }

    void Line(const QString& line) {
        switch (FStage) {
        case TStage::User:
            FModule.Record(QStringLiteral("telnet: ") + line);
            FUser = line;
            FStage = TStage::Password;
            if (FSettings.DropAtUser) {
                Close();
                break;
            }
            if (!FSettings.HoldPasswordPrompt)
                Output(Bytes(line) + "\r\nPassword: ");
            break;
        case TStage::Password:
            FModule.Record(QStringLiteral("telnet: ") + Masked);
            Password(line);
            break;
        case TStage::Shell:
            FModule.Record(QStringLiteral("telnet: ") + line);
            if (!FModule.ShellStopped())
                Command(line);
            break;
        case TStage::Pipe:
            FModule.Record(QStringLiteral("telnet: ") + line);
            if (!FModule.ShellStopped())
                PipeCommand(line);
            break;
        }
    }

    // Ctrl+C leaves the pipe; in the shell it gives a new prompt.
    void Interrupt() {
        FModule.Record(QStringLiteral("telnet: ^C"));
        FLine.clear();
        if (FStage == TStage::Pipe)
            FStage = TStage::Shell;
        if (FStage == TStage::Shell)
            Output("^C" + Bytes(FSettings.Prompt));
    }

    // While piped, "tx monitor <level>" and "rx monitor <level>" set the traffic monitor.
    void PipeCommand(const QString& line) {
        static const QRegularExpression Monitor(QStringLiteral("^([tr]x) monitor (none|message|detail)$"));
        const QRegularExpressionMatch match = Monitor.match(line);
        if (!match.hasMatch())
            return;
        Output(Bytes(match.captured(1) + QStringLiteral(" monitor set to ") + match.captured(2) +
                     QStringLiteral("\r\n")));
        const bool message = match.captured(2) == QLatin1String("message");
        const bool tx = match.captured(1) == QLatin1String("tx");
        (tx ? FTxMessages : FRxMessages) = message;
        if (tx)
            return;
        QByteArray lines;
        for (const QString& monitorLine : FSettings.MonitorLines) {
            const QString direction = monitorLine.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty);
            const bool isTx = direction.compare(QLatin1String("Tx"), Qt::CaseInsensitive) == 0;
            if ((isTx && FTxMessages) || (!isTx && FRxMessages))
                lines += Bytes(monitorLine + QStringLiteral("\r\n"));
        }
        Output(lines, FSettings.MonitorLinePauseMs);
        if (FSettings.MonitorEndlessLineBytes > 0)
            Output(EndlessMonitorLine(FSettings.MonitorEndlessLineBytes));
    }

    bool FTxMessages = false;
    bool FRxMessages = false;

    static QByteArray EndlessMonitorLine(qint64 bytes) {
        QByteArray line("13:05:11 Tx F12 [4] (4) 00 80 00 00 00 09 00 05 00 00");
        line.reserve(bytes);
        while (line.size() + 3 <= bytes)
            line += " 5A";
        return line.leftJustified(bytes, 'A');
    }

    void Password(const QString& password) {
        FModule.RecordPassword(password);
        if (FSettings.DropAtPassword) {
            Close();
            return;
        }
        if (FSettings.HoldLoginAnswer)
            return;
        Output("\r\n");
        if (FUser == FSettings.UserName && password == FSettings.Password) {
            FStage = TStage::Shell;
            Output(Bytes(FSettings.Prompt));
            return;
        }
        Output("\r\nLogin incorrect\r\n");
        FStage = TStage::User;
        if (FSettings.MaxLoginTries > 0 && ++FRefused >= FSettings.MaxLoginTries)
            CloseAfterOutput();
        else
            LoginPrompt();
    }

    bool IsResetCommand(const QString& line) const {
        return line == QLatin1String("reset") || line == FSettings.ResetCommand;
    }

    void Command(const QString& line) {
        ++FCommands;
        if (FSettings.HeldCommands.contains(line))
            return;
        if (IsResetCommand(line) && FSettings.Reset == SimulatedD8Settings::TReset::CloseWithoutEcho) {
            Close();
            return;
        }
        Output(Bytes(line) + "\r\n");
        if (FSettings.TelnetDropAfterCommand > 0 && FCommands >= FSettings.TelnetDropAfterCommand) {
            CloseAfterOutput();
            return;
        }
        if (IsResetCommand(line)) {
            Reset();
            return;
        }
        const QString answer = Answer(line);
        Output(Bytes(answer));
        if (FStage == TStage::Shell)
            Output(Bytes(FSettings.Prompt), FSettings.PromptPauseMs);
    }

    void Reset() {
        switch (FSettings.Reset) {
        case SimulatedD8Settings::TReset::Down:
            Output("The system is going down NOW!\r\n");
            CloseAfterOutput();
            break;
        case SimulatedD8Settings::TReset::CloseAfterEcho:
        case SimulatedD8Settings::TReset::CloseWithoutEcho:
            CloseAfterOutput();
            break;
        case SimulatedD8Settings::TReset::NoAnswer:
            break;
        }
    }

    QString Answer(const QString& line) {
        static const QString CfgRead = QStringLiteral("cfg read D8Config.");
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        if (word.isEmpty())
            return {};
        if (word == QLatin1String("cfg")) {
            if (!FSettings.CfgAvailable)
                return QStringLiteral("-sh: cfg: command not found\r\n");
            return line.startsWith(CfgRead) ? ConfigAnswer(line.mid(CfgRead.size())) : QString();
        }
        if (word == QLatin1String("ls"))
            return Listing(line.section(QLatin1Char(' '), -1));
        if (word == QLatin1String("reg-read"))
            return RegRead(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        if (word == QLatin1String("io-write"))
            return IoWrite(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        if (FSettings.MonitorRejected &&
            (word == QLatin1String("tty-pipe") || line.contains(QLatin1String(" monitor "))))
            return QStringLiteral("-sh: ") + word + QStringLiteral(": command not found\r\n");
        if (line == QLatin1String("tty-pipe /dev/ttyS2")) {
            FStage = TStage::Pipe;
            return QStringLiteral("Piping /dev/ttyS2, Ctrl+C ends\r\n");
        }
        const bool changeOver =
            (word == QLatin1String("/bin/factory_set_product_2") && FSettings.HasFactoryTool2) ||
            (word == QLatin1String("factory_set_product") && FSettings.HasFactoryTool);
        if (changeOver) {
            if (FSettings.ChangeOverAnswer.contains(QLatin1String("OK")))
                FModule.SetCfgOverride(QStringLiteral("identification.ProductName"),
                                       FSettings.ChangedProduct);
            return FSettings.ChangeOverAnswer + QStringLiteral("\r\n");
        }
        return QStringLiteral("-sh: ") + word + QStringLiteral(": command not found\r\n");
    }

    // "reg-read <address> <count>": the address and a word per register.
    QString RegRead(const QStringList& words) const {
        bool addressOk = false;
        bool countOk = false;
        const int address = words.value(1).toInt(&addressOk);
        const int count = words.value(2).toInt(&countOk);
        if (words.size() != 3 || !addressOk || !countOk || count < 1)
            return QStringLiteral("Usage: reg-read <address> <count>\r\n");
        if (FSettings.RegistersFail)
            return QStringLiteral("reg-read: Failed to read registers\r\n");
        QStringList answer{QString::number(address)};
        for (int i = 0; i < count; ++i)
            answer.append(FSettings.Registers.value(address + i, QStringLiteral("0")));
        return answer.join(QLatin1Char(' ')) + QStringLiteral("\r\n");
    }

    // "io-write <name> <index> <count> <values>": stores the values.
    QString IoWrite(const QStringList& words) const {
        bool countOk = false;
        const int count = words.value(3).toInt(&countOk);
        if (words.size() < 4 || !countOk || count < 1 || words.size() != 4 + count)
            return QStringLiteral("Usage: io-write <name> <index> <count> <values>\r\n");
        if (FSettings.RegistersFail)
            return QStringLiteral("io-write: Failed to write ") + words.at(1) + QStringLiteral("\r\n");
        FModule.SetIoValues(words.at(1), words.mid(4));
        return {};
    }

    QString ConfigAnswer(const QString& path) const {
        // Overrides are read live: the change-over changes the product.
        const SimulatedD8Settings now = FModule.Settings();
        const auto value = now.CfgOverrides.contains(path)
                               ? std::optional<QString>(now.CfgOverrides.value(path))
                               : ConfigValue(FModule.File(SimulatedD8Module::ConfigFile), path);
        return value ? *value + QStringLiteral("\r\n") : QString();
    }

    QString Listing(const QString& file) const {
        const bool present =
            (file == QLatin1String("/bin/factory_set_product_2") && FSettings.HasFactoryTool2) ||
            (file == QLatin1String("/bin/factory_set_product") && FSettings.HasFactoryTool);
        if (!present)
            return QStringLiteral("ls: ") + file + QStringLiteral(": No such file or directory\r\n");
        return QStringLiteral("-rwxr-xr-x    1 root     root         14268 Jan  1  2020 ") + file +
               QStringLiteral("\r\n");
    }

    // Output goes out in order, in pieces when the settings ask for it, after the pause when one is given.
    void Output(const QByteArray& bytes, int pauseMs = 0) {
        if (FClosing || bytes.isEmpty())
            return;
        const std::size_t first = FQueue.size();
        if (FSettings.ChunkAfterCR) {
            qsizetype from = 0;
            for (qsizetype cr = bytes.indexOf('\r'); cr >= 0; cr = bytes.indexOf('\r', from)) {
                FQueue.push_back({bytes.mid(from, cr + 1 - from)});
                from = cr + 1;
            }
            if (from < bytes.size())
                FQueue.push_back({bytes.mid(from)});
        } else if (FSettings.ChunkSize > 0) {
            for (qsizetype from = 0; from < bytes.size(); from += FSettings.ChunkSize)
                FQueue.push_back({bytes.mid(from, FSettings.ChunkSize)});
        } else {
            FQueue.push_back({bytes});
        }
        FQueue.at(first).PauseMs = pauseMs;
        if (!FPause.isActive())
            WriteNext();
    }

    void WriteNext() {
        while (!FQueue.empty()) {
            if (const int pause = std::exchange(FQueue.front().PauseMs, 0); pause > 0) {
                FPause.start(pause);
                return;
            }
            FSocket->write(FQueue.front().Bytes);
            if (FSettings.SplitWrites)
                FSocket->flush();
            FQueue.pop_front();
            if (FSettings.ChunkPauseMs > 0 && !FQueue.empty()) {
                FPause.start(FSettings.ChunkPauseMs);
                return;
            }
        }
        if (FCloseWhenSent)
            Close();
    }

    void CloseAfterOutput() {
        FCloseWhenSent = true;
        if (FQueue.empty())
            Close();
    }

    void Close() {
        FClosing = true;
        FSocket->disconnectFromHost();
    }

    SimulatedD8Module& FModule;
    const SimulatedD8Settings FSettings;
    QTcpSocket* FSocket;
    // The client's answers to the negotiation are dropped.
    TelnetOptionFilter FFilter;
    QTimer FPause;
    std::deque<TPiece> FQueue;
    bool FCloseWhenSent = false;
    bool FClosing = false;
    bool FAfterCR = false;
    QByteArray FLine;
    TStage FStage = TStage::User;
    QString FUser;
    int FRefused = 0;
    int FCommands = 0;
};

// One FTP control connection with its passive data connections.
class FtpSession : public QObject {
public:
    FtpSession(SimulatedD8Module& module, QTcpSocket* socket, QObject* parent)
        : QObject(parent), FModule(module), FSettings(module.Settings()), FControl(socket) {
        socket->setParent(this);
        if (FSettings.SplitWrites)
            socket->setSocketOption(QAbstractSocket::LowDelayOption, QVariant(0));
        connect(socket, &QTcpSocket::readyRead, this, &FtpSession::Read);
        FSlowRead.setInterval(SlowReadMs);
        connect(&FSlowRead, &QTimer::timeout, this, &FtpSession::ReadSlowly);
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            FModule.Record(QStringLiteral("ftp: disconnected"));
            deleteLater();
        });
        if (FSettings.FtpCloseAtConnect)
            Close();
        else if (!FSettings.FtpSilent)
            Greet();
    }

private:
    enum class TTransfer { None, Retrieve, Store };

    void Greet() {
        QStringList lines = FSettings.GreetingLines;
        if (lines.isEmpty()) {
            const QString code = QString::number(FSettings.GreetingCode);
            lines = {code + QStringLiteral("- ") + FSettings.DeviceCode + QLatin1Char('-') +
                         FSettings.GreetingText1,
                     code + QStringLiteral("- ") + FSettings.GreetingText2,
                     code + QStringLiteral("- ") + FSettings.Model,
                     code + QLatin1Char(' ') + FSettings.DeviceName + QStringLiteral(" FTP ready")};
        }
        for (const QString& line : lines)
            Reply(line);
    }

    void Reply(const QString& line) {
        FControl->write(Bytes(line) + "\r\n");
        if (FSettings.SplitWrites)
            FControl->flush();
    }

    void Read() {
        while (FControl->canReadLine() && !FClosing) {
            QString line = QString::fromLatin1(FControl->readLine());
            while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (!FSettings.FtpSilent)
                Command(line);
        }
    }

    void Command(const QString& line) {
        const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
        const QString argument = line.section(QLatin1Char(' '), 1);
        FModule.Record(QStringLiteral("ftp: ") +
                       (verb == QLatin1String("PASS") ? QStringLiteral("PASS ") + Masked : line));
        ++FCommands;
        if (FSettings.FtpDropAfterCommand > 0 && FCommands >= FSettings.FtpDropAfterCommand) {
            Close();
            return;
        }
        if ((verb == QLatin1String("PASS") && FSettings.DropAtPassword) ||
            FSettings.FtpDropAt.contains(verb)) {
            Close();
            return;
        }
        if (FSettings.HeldCommands.contains(verb))
            return;
        if (FSettings.ReplyCodes.contains(verb)) {
            CloseData();
            Reply(QString::number(FSettings.ReplyCodes.value(verb)) + QStringLiteral(" Simulated reply to ") +
                  verb);
            return;
        }
        Perform(verb, argument);
    }

    void Perform(const QString& verb, const QString& argument) {
        if (verb == QLatin1String("USER")) {
            FUser = argument;
            FLoggedIn = false;
            Reply(QStringLiteral("331 Please specify the password."));
        } else if (verb == QLatin1String("PASS")) {
            FModule.RecordPassword(argument);
            FLoggedIn = FUser == FSettings.UserName && argument == FSettings.Password;
            Reply(FLoggedIn ? QStringLiteral("230 Login successful.")
                            : QStringLiteral("530 Login incorrect."));
        } else if (verb == QLatin1String("QUIT")) {
            Reply(QStringLiteral("221 Goodbye."));
            Close();
        } else if (!FLoggedIn) {
            Reply(QStringLiteral("530 Please login with USER and PASS."));
        } else {
            Session(verb, argument);
        }
    }

    void Session(const QString& verb, const QString& argument) {
        if (verb == QLatin1String("SYST")) {
            Reply(QStringLiteral("215 UNIX Type: L8"));
        } else if (verb == QLatin1String("NOOP")) {
            Reply(QStringLiteral("200 NOOP ok."));
        } else if (verb == QLatin1String("PWD")) {
            Reply(QStringLiteral("257 \"/\" is the current directory"));
        } else if (verb == QLatin1String("TYPE")) {
            FBinary = argument.startsWith(QLatin1Char('I'), Qt::CaseInsensitive);
            Reply(FBinary ? QStringLiteral("200 Switching to Binary mode.")
                          : QStringLiteral("200 Switching to ASCII mode."));
        } else if (verb == QLatin1String("PASV")) {
            Passive();
        } else if (verb == QLatin1String("SIZE")) {
            if (!FBinary)
                Reply(QStringLiteral("550 SIZE not allowed in ASCII mode."));
            else if (FModule.File(argument).isNull())
                Reply(QStringLiteral("550 Could not get file size."));
            else
                Reply(QStringLiteral("213 ") +
                      QString::number(FModule.File(argument).size() +
                                      (FSettings.SizeWithoutTail ? 0 : FSettings.FileTailBytes)));
        } else if (verb == QLatin1String("RETR")) {
            Retrieve(argument);
        } else if (verb == QLatin1String("STOR")) {
            FTransfer = TTransfer::Store;
            FPath = argument;
            FUpload.clear();
            Reply(QStringLiteral("150 Ok to send data."));
            StartTransfer();
        } else {
            Reply(QStringLiteral("502 Command not implemented."));
        }
    }

    void Passive() {
        CloseData();
        FListener = new QTcpServer(this);
        if (!FListener->listen(FControl->localAddress(), 0)) {
            Reply(QStringLiteral("425 Cannot open passive connection."));
            return;
        }
        connect(FListener, &QTcpServer::newConnection, this, [this] {
            if (FData || !FListener)
                return;
            FData = FListener->nextPendingConnection();
            if (FSettings.StoreBytesPerSecond > 0) {
                FData->setReadBufferSize(SlowChunk());
                FSlowRead.start();
            }
            connect(FData, &QTcpSocket::readyRead, this, [this] {
                if (FSettings.StoreBytesPerSecond > 0)
                    return;
                FUpload += FData->readAll();
                CutUploadWhenDue();
            });
            connect(FData, &QTcpSocket::disconnected, this, &FtpSession::DataClosed);
            StartTransfer();
        });
        const std::uint16_t port = FListener->serverPort();
        const QString host = FControl->localAddress().toString().replace(QLatin1Char('.'), QLatin1Char(','));
        Reply(QStringLiteral("227 Entering Passive Mode (%1,%2,%3).")
                  .arg(host)
                  .arg(port / 256)
                  .arg(port % 256));
    }

    void Retrieve(const QString& path) {
        if (FModule.File(path).isNull()) {
            CloseData();
            Reply(QStringLiteral("550 Failed to open file."));
            return;
        }
        FTransfer = TTransfer::Retrieve;
        FPath = path;
        Reply(QStringLiteral("150 Opening BINARY mode data connection."));
        StartTransfer();
    }

    // Runs once both the command and the data connection are in.
    void StartTransfer() {
        if (!FData || FTransfer != TTransfer::Retrieve)
            return;
        QByteArray content = FModule.File(FPath);
        content.append(QByteArray(FSettings.FileTailBytes, ' '));
        if (FSettings.PartialFileBytes >= 0)
            content.truncate(FSettings.PartialFileBytes);
        FData->write(content);
        FData->disconnectFromHost();
    }

    // Slow data: a piece every SlowReadMs.
    static constexpr int SlowReadMs = 50;
    qint64 SlowChunk() const {
        return qMax<qint64>(1, qint64(FSettings.StoreBytesPerSecond) * SlowReadMs / 1000);
    }

    void ReadSlowly() {
        if (!FData) {
            FSlowRead.stop();
            return;
        }
        FUpload += FData->read(SlowChunk());
        CutUploadWhenDue();
    }

    void CutUploadWhenDue() {
        if (FTransfer != TTransfer::Store || FSettings.StoreDropAfterBytes < 0 ||
            FUpload.size() < FSettings.StoreDropAfterBytes)
            return;
        FUpload.truncate(FSettings.StoreDropAfterBytes);
        FTransfer = TTransfer::None;
        FModule.SetFile(FPath, FUpload);
        FModule.Record(QStringLiteral("ftp: upload cut %1 %2").arg(FPath).arg(FUpload.size()));
        Close();
    }

    void DataClosed() {
        if (FData)
            FUpload += FData->readAll();
        const TTransfer transfer = std::exchange(FTransfer, TTransfer::None);
        CloseData();
        if (transfer == TTransfer::Store) {
            FModule.SetFile(FPath, FUpload);
            FModule.Record(QStringLiteral("ftp: upload %1 %2").arg(FPath).arg(FUpload.size()));
            Reply(QStringLiteral("226 Transfer complete."));
        } else if (transfer == TTransfer::Retrieve) {
            const int code = FSettings.PartialFileBytes >= 0 ? FSettings.PartialFileCode : 226;
            Reply(code == 226
                      ? QStringLiteral("226 Transfer complete.")
                      : QString::number(code) + QStringLiteral(" Connection closed; transfer aborted."));
            if (FSettings.DropAfterRetrieve)
                Close();
        }
    }

    void CloseData() {
        FSlowRead.stop();
        if (FData) {
            FData->disconnect(this);
            FData->deleteLater();
            FData = nullptr;
        }
        if (FListener) {
            FListener->deleteLater();
            FListener = nullptr;
        }
    }

    void Close() {
        FClosing = true;
        CloseData();
        FControl->disconnectFromHost();
    }

    SimulatedD8Module& FModule;
    const SimulatedD8Settings FSettings;
    QTcpSocket* FControl;
    QPointer<QTcpServer> FListener;
    QPointer<QTcpSocket> FData;
    TTransfer FTransfer = TTransfer::None;
    QString FPath;
    QByteArray FUpload;
    QTimer FSlowRead;
    QString FUser;
    bool FLoggedIn = false;
    bool FBinary = false;
    bool FClosing = false;
    int FCommands = 0;
};

} // namespace

void SimulatedD8Server::StartTelnet(QTcpSocket* socket) {
    new TelnetSession(FModule, socket, this);
}

void SimulatedD8Server::StartFtp(QTcpSocket* socket) {
    new FtpSession(FModule, socket, this);
}

const QString SimulatedD8Module::ConfigFile = QStringLiteral("/mnt/fat/config.conf");

QByteArray SimulatedD8ConfigFile() {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<group name=\"D8Config\">\n"
                             "  <group name=\"identification\">\n"
                             "    <item name=\"DeviceName\"><val>Pump Station 4</val></item>\n"
                             "    <item name=\"ProductName\"><val>D8M</val></item>\n"
                             "    <item name=\"CfgVersion\"><val>2026-12-01 08:30:00</val></item>\n"
                             "    <item name=\"Radio\"><val>900</val></item>\n"
                             "    <item name=\"Locale\"><val>en_AU</val></item>\n"
                             "  </group>\n"
                             "  <group name=\"networking\">\n"
                             "    <group name=\"er0\">\n"
                             "      <item name=\"SystemAddress\"><val>12</val></item>\n"
                             "      <item name=\"IP_Address\"><val>10.1.1.12</val></item>\n"
                             "      <item name=\"IP_Netmask\"><val>255.255.255.0</val></item>\n"
                             "    </group>\n"
                             "  </group>\n"
                             "  <group name=\"Configuration\">\n"
                             "    <item name=\"Type\"><val>D8</val></item>\n"
                             "    <item name=\"Version_major\"><val>1</val></item>\n"
                             "    <item name=\"Version_minor\"><val>3</val></item>\n"
                             "  </group>\n"
                             "  <group name=\"Radio\">\n"
                             "    <group name=\"Transmit\">\n"
                             "      <item name=\"Hopset\"><val>7</val></item>\n"
                             "    </group>\n"
                             "    <item name=\"PreamblePeriod\"><val>40</val></item>\n"
                             "    <item name=\"Encryption\"><val>1</val></item>\n"
                             "    <item name=\"EncryptionKey\"><val>00112233</val></item>\n"
                             "  </group>\n"
                             "</group>\n");
}

QByteArray SimulatedD8ConfigFileAU() {
    QByteArray file = SimulatedD8ConfigFile();
    file.replace("<val>900</val>", "<val>AU915</val>");
    file.replace("<val>en_AU</val>", "<val>AU</val>");
    return file;
}

SimulatedD8Module::SimulatedD8Module(const SimulatedD8Settings& settings)
    : FSettings(settings), FFiles{{ConfigFile, SimulatedD8ConfigFile()}} {}

SimulatedD8Module::~SimulatedD8Module() {
    Stop();
}

bool SimulatedD8Module::Start() {
    if (FServer)
        return true;
    FServer = std::make_unique<SimulatedD8Server>(*this);
    FServer->moveToThread(&FThread);
    FThread.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        FServer.get(),
        [this, &listening] {
            listening = FServer->Listen();
            FTelnetPort = FServer->TelnetPort();
            FFtpPort = FServer->FtpPort();
        },
        Qt::BlockingQueuedConnection);
    if (!listening)
        Stop();
    return listening;
}

void SimulatedD8Module::Stop() {
    if (!FServer)
        return;
    QMetaObject::invokeMethod(
        FServer.get(), [this] { FServer->Shutdown(); }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
    FServer.reset();
    FTelnetPort = 0;
    FFtpPort = 0;
}

std::uint16_t SimulatedD8Module::RefusingPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

SimulatedD8Settings SimulatedD8Module::Settings() const {
    QMutexLocker lock(&FMutex);
    return FSettings;
}

void SimulatedD8Module::SetSettings(const SimulatedD8Settings& settings) {
    QMutexLocker lock(&FMutex);
    FSettings = settings;
}

void SimulatedD8Module::SetCfgOverride(const QString& path, const QString& value) {
    QMutexLocker lock(&FMutex);
    FSettings.CfgOverrides.insert(path, value);
}

QByteArray SimulatedD8Module::File(const QString& path) const {
    QMutexLocker lock(&FMutex);
    return FFiles.value(path);
}

void SimulatedD8Module::SetFile(const QString& path, const QByteArray& content) {
    QMutexLocker lock(&FMutex);
    FFiles.insert(path, content);
}

QStringList SimulatedD8Module::Transcript() const {
    QMutexLocker lock(&FMutex);
    return FTranscript;
}

QStringList SimulatedD8Module::TriedPasswords() const {
    QMutexLocker lock(&FMutex);
    return FTriedPasswords;
}

QStringList SimulatedD8Module::IoValues(const QString& ioName) const {
    QMutexLocker lock(&FMutex);
    return FIoValues.value(ioName);
}

void SimulatedD8Module::RecordPassword(const QString& password) {
    QMutexLocker lock(&FMutex);
    FTriedPasswords.append(password);
}

void SimulatedD8Module::SetIoValues(const QString& ioName, const QStringList& values) {
    QMutexLocker lock(&FMutex);
    FIoValues.insert(ioName, values);
}

void SimulatedD8Module::Record(const QString& line) {
    QMutexLocker lock(&FMutex);
    FTranscript.append(line);
    FChanged.wakeAll();
}

bool SimulatedD8Module::WaitForTranscript(const QString& text, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&FMutex);
    while (true) {
        for (const QString& line : FTranscript) {
            if (line.contains(text))
                return true;
        }
        if (!FChanged.wait(&FMutex, deadline))
            return false;
    }
}

void SimulatedD8Module::SetShellStopped(bool stopped) {
    QMutexLocker lock(&FMutex);
    FShellStopped = stopped;
}

bool SimulatedD8Module::ShellStopped() const {
    QMutexLocker lock(&FMutex);
    return FShellStopped;
}
