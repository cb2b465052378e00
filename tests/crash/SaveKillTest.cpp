// Starts the save loop helper again and again and kills it at a random moment; every file it writes must
// then load and hold the state of the last save it reported or of the one after it.
#include "SaveLoopFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The helper as a child process, with pipes to its standard input and output.
class THelperProcess {
public:
    explicit THelperProcess(const QString& folder) {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const QByteArray path = QFile::encodeName(folder);
        char* argv[] = {const_cast<char*>(SAVE_LOOP_HELPER), const_cast<char*>(path.constData()), nullptr};
        if (posix_spawn(&FPid, SAVE_LOOP_HELPER, &actions, nullptr, argv, environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        FIn = in[1];
        FOut = out[0];
    }
    ~THelperProcess() {
        ::close(FIn);
        ::close(FOut);
        if (FPid > 0)
            ::waitpid(FPid, nullptr, 0);
    }
    THelperProcess(const THelperProcess&) = delete;
    THelperProcess& operator=(const THelperProcess&) = delete;

    bool Started() const { return FPid > 0; }
    // Asks the helper for a new saver of the files named ("P", "C", "R").
    bool Run(const std::string& files) {
        const std::string line = "run " + files + '\n';
        return ::write(FIn, line.data(), line.size()) == ssize_t(line.size());
    }
    // The next line, waiting at most the time given; empty at the end of the output or on time-out.
    std::string NextLine(int timeoutMs) {
        for (;;) {
            const auto end = FBuffer.find('\n');
            if (end != std::string::npos) {
                std::string line = FBuffer.substr(0, end);
                FBuffer.erase(0, end + 1);
                return line;
            }
            pollfd p{FOut, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0 || !ReadSome())
                return {};
        }
    }

private:
    bool ReadSome() {
        char chunk[4096];
        const ssize_t n = ::read(FOut, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        FBuffer.append(chunk, size_t(n));
        return true;
    }

    pid_t FPid = -1;
    int FIn = -1;
    int FOut = -1;
    std::string FBuffer;
};

// The last step the helper reported for each file.
struct TReported {
    int Project = -1;
    int Config = -1;
    int Recent = -1;

    void Take(const std::string& line) {
        const int step = std::atoi(line.c_str() + 1);
        (line[0] == 'P' ? Project : line[0] == 'C' ? Config : Recent) = step;
    }
};

bool ParseReady(const std::string& line, pid_t& saver, TReported& reported) {
    return std::sscanf(line.c_str(), "ready %d P%d C%d R%d", &saver, &reported.Project, &reported.Config,
                       &reported.Recent) == 4;
}

int KillCount() {
    const int count = qEnvironmentVariableIntValue("TESSORA_KILLS");
    return count > 0 ? count : 200;
}

// What the run found, for the summary line.
struct TFigures {
    int Kills = 0;
    long long Saves = 0;
    double LoopSeconds = 0;
    int CompletedUnreported = 0;
    int Leftovers = 0;
};

// The names in the folder that are none of the three files: temporary files of killed saves not yet removed.
QStringList Leftovers(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const char* name : {"Plant.cdb", "config.xml", "registry.ini"})
        names.removeAll(QLatin1String(name));
    return names;
}

// The file's step must be the last reported one or, for a file being saved, the next (saved, not yet
// reported).
void ExpectStep(const char* what, bool saved, int found, int reported, int kill, TFigures& figures) {
    EXPECT_TRUE(found == reported || (saved && found == reported + 1))
        << what << " holds step " << found << " after kill " << kill << ", last reported " << reported;
    if (found == reported + 1)
        ++figures.CompletedUnreported;
}

} // namespace

TEST(SaveKillTest, EveryFileHoldsTheLastOrTheNextCompleteSaveAfterAKill) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::printf("Seed %u\n", seed);
    TSaveLoopFiles files(dir.path());
    TReported expected;
    TFigures figures;
    double saveSeconds = 0.05;
    THelperProcess helper(dir.path());
    ASSERT_TRUE(helper.Started());
    ASSERT_EQ(helper.NextLine(120000), "serving");
    // Which files each saver saves, by turns: the project most, as its saves take longest.
    const std::string turns[] = {"P", "P", "C", "R", "PCR"};
    for (int kill = 0; kill < KillCount() && !HasFailure(); ++kill) {
        const std::string& which = turns[kill % std::size(turns)];
        ASSERT_TRUE(helper.Run(which));
        pid_t saver = 0;
        TReported reported;
        const std::string ready = helper.NextLine(60000);
        ASSERT_TRUE(ParseReady(ready, saver, reported)) << "kill " << kill << ": \"" << ready << "\"";
        // The helper read each file as the last check did (a new project starts at step 0).
        EXPECT_EQ(reported.Project, std::max(expected.Project, 0));
        EXPECT_EQ(reported.Config, std::max(expected.Config, 0));
        EXPECT_EQ(reported.Recent, std::max(expected.Recent, 0));
        const TReported atStart = reported;

        // From a microsecond to the length of two steps: every other kill evenly on a logarithmic scale
        // (the first moments of a save), the others evenly.
        const double longest = 2 * double(which.size()) * saveSeconds;
        const double delay =
            kill % 2
                ? std::exp(std::uniform_real_distribution<double>(std::log(1e-6), std::log(longest))(random))
                : std::uniform_real_distribution<double>(1e-6, longest)(random);
        QElapsedTimer loop;
        loop.start();
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        ::kill(saver, SIGKILL);
        const double seconds = double(loop.nsecsElapsed()) / 1e9;
        std::string line = helper.NextLine(60000);
        for (; !line.empty() && line.rfind("ended ", 0) != 0; line = helper.NextLine(60000))
            reported.Take(line);
        ASSERT_EQ(line, "ended " + std::to_string(SIGKILL))
            << "kill " << kill << ": the saver died otherwise";

        const long long saves = (reported.Project - atStart.Project) + (reported.Config - atStart.Config) +
                                (reported.Recent - atStart.Recent);
        figures.Saves += saves;
        figures.LoopSeconds += seconds;
        if (figures.Saves >= 20)
            saveSeconds = std::min(figures.LoopSeconds / double(figures.Saves), 0.1);
        else if (saves == 0)
            saveSeconds = std::min(saveSeconds * 1.25, 0.1);
        ++figures.Kills;

        try {
            expected.Project = files.ReadProjectStep();
            expected.Config = files.ReadConfigStep();
            expected.Recent = files.ReadRecentStep();
        } catch (const TSaveLoopFault& fault) {
            FAIL() << "kill " << kill << ": " << fault.Text.toStdString();
        }
        const auto saved = [&](char file) { return which.find(file) != std::string::npos; };
        ExpectStep("the project", saved('P'), expected.Project, reported.Project, kill, figures);
        ExpectStep("the configuration file", saved('C'), std::max(expected.Config, 0), reported.Config, kill,
                   figures);
        ExpectStep("the recent-files list", saved('R'), std::max(expected.Recent, 0), reported.Recent, kill,
                   figures);
    }
    figures.Leftovers = int(Leftovers(dir.path()).size());
    std::printf("Kills %d, saves %lld in %.2f s of saving (%.0f saves/s), saves complete but unreported at "
                "the kill %d, temporary files left by killed saves %d\n",
                figures.Kills, figures.Saves, figures.LoopSeconds,
                figures.LoopSeconds > 0 ? double(figures.Saves) / figures.LoopSeconds : 0.0,
                figures.CompletedUnreported, figures.Leftovers);
    EXPECT_GT(figures.Saves, 0);
    // Each save removes what earlier killed saves of its file left: only the last saver's can remain, one
    // per file, and for the settings store the lock file and the temporary file of the copy it was writing.
    EXPECT_LE(figures.Leftovers, 5) << Leftovers(dir.path()).join(u' ').toStdString();
}
