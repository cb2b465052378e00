// Times the read of a D8M module's configuration into a unit against the simulated module, once writing
// each answer in one segment and once writing the echo and the answer apart as common daemons do; then
// Load Unit through the real dialog, from OK to the closed dialog and the written project.
#include "BenchUnit.h"
#include "comms/CommsThreadD8.h"
#include "comms/DeviceConversation.h"
#include "comms/gui/FormViewUnitLoad.h"
#include "comms/gui/FrameViewUnitConnection.h"
#include "comms/support/SimulatedD8Module.h"
#include "foundation/IniUnit.h"
#include "platform/ProgramFile.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "shell/gui/ProjectFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString LocalHost = QStringLiteral("127.0.0.1");
constexpr int Rounds = 40;
constexpr int DialogRounds = 20;
// The waits of a D8M read: the telnet connect and three FTP replies, 30 ms each.
constexpr int FixedWaitsMs = 4 * 30;

// Runs one read into the unit; its time in ms, or -1 when it did not finish.
double ReadOnce(const SimulatedD8Module& module, TUnitBase& unit) {
    TLoginParams params;
    params.TelnetHost = LocalHost;
    params.FTPHost = LocalHost;
    params.TelnetPort = module.TelnetPort();
    params.FTPPort = module.FtpPort();
    params.UserName = QStringLiteral("vade");
    params.Password = QStringLiteral("vade");
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    TCommsThreadD8 thread;
    thread.CreateForRead(nullptr, nullptr, &unit, nullptr, &stream, DeviceConversation::ConfigFileName,
                         params);
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    thread.start();
    loop.exec();
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    thread.wait();
    if (thread.Status() != tsFinished) {
        std::printf("read ended with status %d: %s\n", int(thread.Status()),
                    qPrintable(thread.GetStatusTitle()));
        return -1;
    }
    return elapsed;
}

// The median time of the rounds; -1 when a read did not finish.
double MedianRead(const SimulatedD8Module& module, TUnitBase& unit) {
    std::vector<double> times;
    for (int i = 0; i < Rounds; ++i) {
        const double elapsed = ReadOnce(module, unit);
        if (elapsed < 0)
            return -1;
        times.push_back(elapsed);
    }
    std::sort(times.begin(), times.end());
    return (times[Rounds / 2 - 1] + times[Rounds / 2]) / 2;
}

// Presses OK in the load dialog once it shows, starting the clock.
void PressOkWhenShown(QElapsedTimer& clock) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &clock] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TForm_ViewUnitLoad*>(window);
            if (!dialog || !dialog->isVisible())
                continue;
            poll->stop();
            poll->deleteLater();
            // Only the simulated module is ever reached.
            dialog->FrameConnection->ComboEthernetAddr->setEditText(LocalHost);
            dialog->FrameConnection->Edit_UserName->setText(QStringLiteral("vade"));
            dialog->FrameConnection->Edit_Password->setText(QStringLiteral("vade"));
            clock.start();
            dialog->BitBtn_OK->click();
            return;
        }
    });
    poll->start(1);
}

// Load Unit through the dialog into a new unit that replaces the project's unit, the project written;
// the sorted times in ms, empty when a load did not end with OK.
std::vector<double> DialogLoads(TProject& project, TUnitBase* unit) {
    std::vector<double> times;
    for (int i = 0; i < DialogRounds; ++i) {
        QElapsedTimer clock;
        PressOkWhenShown(clock);
        TLoadedUnit loaded;
        if (LoadUnitIntoNewUnit(nullptr, unit, loaded, nullptr, false) != mrOk)
            return {};
        std::unique_ptr<TUnitBase> replacement = std::move(loaded.Owned);
        const std::unique_ptr<TUnitBase> old = project.Units()->ReplaceUnit(unit, replacement);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        unit = loaded.Unit;
    }
    std::sort(times.begin(), times.end());
    return times;
}

// The shipped settings beside a program file in the folder, with the developer ports of the module.
bool WriteSettings(const QTemporaryDir& folder, const SimulatedD8Module& module) {
    QFile::copy(QStringLiteral(TESSORA_DATA "/Tessora.INI"), folder.filePath(QStringLiteral("Tessora.INI")));
    QFile dev(folder.filePath(QStringLiteral("Tessora.ini._Dev.INI")));
    if (!dev.open(QIODevice::WriteOnly))
        return false;
    dev.write(QStringLiteral("[Dev]\r\nTelnetPort=%1\r\nFtpPort=%2\r\n")
                  .arg(module.TelnetPort())
                  .arg(module.FtpPort())
                  .toLatin1());
    dev.close();
    SetProgramFilePath(folder.filePath(QStringLiteral("Tessora")));
    return !InitialiseIniUnit().has_value();
}

// Load Unit through the dialog over a project on disk whose one unit is the simulated module.
bool TimeDialogLoads(TBenchUnit& bench, double workerMedian) {
    TProject& project = bench.Project();
    SimulatedD8Module module;
    QTemporaryDir folder;
    if (!module.Start() || !folder.isValid() || !WriteSettings(folder, module))
        return false;
    const TIniUnitScope settings;
    AttachPersistentQueries(&project, &bench.ViewDefinitions());
    project.GetXMLProject()->SetFileName(folder.filePath(QStringLiteral("Bench.cdb")));
    TUnitBase* target = project.Units()->AddNewUnit(QStringLiteral("D8M"));
    target->SetUnitName(nullptr, QStringLiteral("Bench unit"));
    target->Interfaces()->FindDeviceByKind(NetworkDeviceEthernet, 0)->SetIPAddressValue(0x7F000001);
    project.GetXMLProject()->Save();
    const std::vector<double> times = DialogLoads(project, target);
    SetProgramFilePath(QString());
    if (times.empty()) {
        std::printf("the dialog's load did not end with OK\n");
        return false;
    }
    const double median = (times[DialogRounds / 2 - 1] + times[DialogRounds / 2]) / 2;
    std::printf(
        "Load Unit dialog x%d (OK to closed dialog and written project): median %.2f ms, worst %.2f ms; "
        "worker-only median %.2f ms; goal within 150 ms of it (%s)\n",
        DialogRounds, median, times.back(), workerMedian, median < workerMedian + 150 ? "met" : "missed");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TBenchUnit bench;
    TUnitBase* const unit = &bench.Unit();

    double medians[2] = {};
    for (const bool split : {false, true}) {
        SimulatedD8Settings settings;
        settings.SplitWrites = split;
        SimulatedD8Module module(settings);
        if (!module.Start())
            return 1;
        const double median = MedianRead(module, *unit);
        if (median < 0)
            return 1;
        medians[split ? 1 : 0] = median;
        std::printf("D8M read x%d, %s: median %.2f ms\n", Rounds, split ? "split writes" : "one segment",
                    median);
    }
    std::printf("fixed waits %d ms; goals: one segment below %.1f ms, split writes below %.1f ms (%s)\n",
                FixedWaitsMs, 1.2 * FixedWaitsMs, 1.2 * medians[0],
                medians[0] < 1.2 * FixedWaitsMs && medians[1] < 1.2 * medians[0] ? "met" : "missed");
    return TimeDialogLoads(bench, medians[0]) ? 0 : 1;
}
