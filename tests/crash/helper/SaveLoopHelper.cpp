// Saves a project, a module configuration file and the recent-files list in a loop until it is killed.
//
// Usage: SaveLoopHelper <folder>. The helper loads the definitions once and prints "serving". For each
// line "run <files>" on its standard input ("P" project, "C" configuration file, "R" recent-files list, e.g.
// "run PCR") it opens the project and reads the steps the files hold with the program's loaders, then forks
// a saver and prints "ended <wait status>" once the saver has died. The saver prints "ready <pid> P<p> C<c>
// R<r>", then per step saves each of its files and prints "P<step>", "C<step>" or "R<step>" once that save
// has returned, until it is killed. The helper ends at the end of its input or when its parent dies.
#include "SaveLoopFiles.h"

#include "platform/Exception.h"

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

void Report(const std::string& line) {
    const std::string text = line + '\n';
    if (::write(STDOUT_FILENO, text.data(), text.size()) != ssize_t(text.size()))
        std::_Exit(4);
}

// Each tag followed by its number. Appended: gcc 12 warns of an overlapping copy, wrongly, where a literal is
// put before a temporary string.
std::string Tagged(std::initializer_list<std::pair<const char*, long long>> parts) {
    std::string line;
    for (const auto& [tag, number] : parts) {
        line += tag;
        line += std::to_string(number);
    }
    return line;
}

// The steps the files hold, and which of them the saver saves.
struct TLoop {
    int Project = 0;
    int Config = 0;
    int Recent = 0;
    std::string Files;

    bool Saves(char file) const { return Files.find(file) != std::string::npos; }
};

[[noreturn]] void Save(TSaveLoopFiles& files, TLoop loop) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
        Report(
            Tagged({{"ready ", ::getpid()}, {" P", loop.Project}, {" C", loop.Config}, {" R", loop.Recent}}));
        for (;;) {
            if (loop.Saves('P')) {
                files.SaveProjectStepInBackground(++loop.Project);
                Report(Tagged({{"P", loop.Project}}));
            }
            if (loop.Saves('C')) {
                files.SaveConfigStep(++loop.Config);
                Report(Tagged({{"C", loop.Config}}));
            }
            if (loop.Saves('R')) {
                files.SaveRecentStep(++loop.Recent);
                Report(Tagged({{"R", loop.Recent}}));
            }
        }
    } catch (const TSaveLoopFault& fault) {
        std::fprintf(stderr, "%s\n", qPrintable(fault.Text));
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.ClassName()), qPrintable(e.Message()));
    }
    std::_Exit(3);
}

// Opens the files as they are now, then lets a new process save them until it dies.
int RunSaver(TSaveLoopFiles& files, const std::string& which) {
    TLoop loop;
    loop.Files = which;
    loop.Project = files.OpenProject();
    loop.Config = std::max(files.ReadConfigStep(), 0);
    loop.Recent = std::max(files.ReadRecentStep(), 0);
    const pid_t saver = ::fork();
    if (saver == 0)
        Save(files, loop);
    int status = -1;
    if (saver > 0)
        ::waitpid(saver, &status, 0);
    files.CloseProject();
    return status;
}

int Serve(const QString& folder) {
    TSaveLoopFiles files(folder);
    Report("serving");
    for (std::string line; std::getline(std::cin, line);) {
        if (line.rfind("run ", 0) != 0)
            continue;
        int status = -1;
        try {
            status = RunSaver(files, line.substr(4));
        } catch (const TSaveLoopFault& fault) {
            std::fprintf(stderr, "%s\n", qPrintable(fault.Text));
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(e.ClassName()), qPrintable(e.Message()));
        }
        files.CloseProject();
        Report(Tagged({{"ended ", status}}));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: SaveLoopHelper <folder>\n");
        return 2;
    }
    return Serve(QString::fromLocal8Bit(argv[1]));
}
