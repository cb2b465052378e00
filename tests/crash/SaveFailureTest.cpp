// Saves that cannot be written: into a folder the user may not write, and onto a full disk (a file size
// limit). Each must fail with its message, leave the old file as it was and leave nothing behind.
#include "SaveLoopFiles.h"

#include "common/FileSizeLimit.h"
#include "common/Printers.h"
#include "common/Raised.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One of the files the program saves, prepared at a step and saved at the next.
struct TSaveCase {
    const char* Name;
    QString (TSaveLoopFiles::*Path)() const;
    void (TSaveLoopFiles::*Save)(int step);
    int Prepared;
};

const TSaveCase Cases[] = {
    {"project", &TSaveLoopFiles::ProjectPath, &TSaveLoopFiles::SaveProjectStep, 2},
    {"encrypted project", &TSaveLoopFiles::ProjectPath, &TSaveLoopFiles::SaveProjectStep, 8},
    {"configuration file", &TSaveLoopFiles::ConfigPath, &TSaveLoopFiles::SaveConfigStep, 2},
    {"recent-files list", &TSaveLoopFiles::RegistryPath, &TSaveLoopFiles::SaveRecentStep, 2},
};

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Listing(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// All three files at the step, the project left open as the program keeps it.
void Prepare(TSaveLoopFiles& files, int steps) {
    files.OpenProject();
    for (int step = 1; step <= steps; ++step) {
        files.SaveProjectStep(step);
        files.SaveConfigStep(step);
        files.SaveRecentStep(step);
    }
}

int StepOf(TSaveLoopFiles& files, const TSaveCase& saveCase) {
    if (saveCase.Path == &TSaveLoopFiles::ProjectPath)
        return files.ReadProjectStep();
    return saveCase.Path == &TSaveLoopFiles::ConfigPath ? files.ReadConfigStep() : files.ReadRecentStep();
}

constexpr uid_t Nobody = 65534;

// Runs the action in a child process as a user who may not write into the folder but owns its files (as
// nobody when running as root, who may write anywhere); returns what it raised.
QString RaisedInFolderTheUserMayNotWrite(const QString& folder, const std::function<void()>& action) {
    const QByteArray path = QFile::encodeName(folder);
    if (::geteuid() == 0) {
        for (const QString& name : Listing(folder))
            EXPECT_EQ(::chown(QFile::encodeName(QDir(folder).filePath(name)).constData(), Nobody, Nobody), 0);
        ::chmod(path.constData(), 0755);
    } else {
        ::chmod(path.constData(), 0555);
    }
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            std::_Exit(2);
        const QByteArray text = RaisedText(action).toUtf8();
        const bool written = ::write(fds[1], text.constData(), size_t(text.size())) == text.size();
        std::_Exit(written ? 0 : 3);
    }
    ::close(fds[1]);
    QByteArray text;
    char chunk[1024];
    for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, n);
    ::close(fds[0]);
    int status = -1;
    ::waitpid(child, &status, 0);
    ::chmod(path.constData(), 0700);
    EXPECT_EQ(status, 0);
    return QString::fromUtf8(text);
}

QString CreateError(const QString& path, const QString& reason) {
    return QStringLiteral("EFCreateError: Cannot create file \"%1\". %2").arg(path, reason);
}

// The system's text for a full disk, in the user's language.
QString FileTooLarge() {
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

const QString RecentFilesWriteError = QStringLiteral(
    "ERegistryException: Failed to set data for '\\Software\\KavroTech\\Tessora\\RecentFiles'");

} // namespace

TEST(SaveFailureTest, ASaveIntoAFolderTheUserMayNotWriteFailsAndChangesNothing) {
    for (const TSaveCase& saveCase : Cases) {
        SCOPED_TRACE(saveCase.Name);
        QTemporaryDir dir;
        TSaveLoopFiles files(dir.path());
        Prepare(files, saveCase.Prepared);
        const QString path = (files.*saveCase.Path)();
        const QByteArray before = FileBytes(path);
        const QStringList listing = Listing(dir.path());

        const QString raised = RaisedInFolderTheUserMayNotWrite(
            dir.path(), [&] { (files.*saveCase.Save)(saveCase.Prepared + 1); });
        EXPECT_EQ(raised, path == files.RegistryPath()
                              ? RecentFilesWriteError
                              : CreateError(path, QString::fromLocal8Bit(std::strerror(EACCES))));
        files.CloseProject();
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_EQ(Listing(dir.path()), listing);
        EXPECT_EQ(StepOf(files, saveCase), saveCase.Prepared);
    }
}

TEST(SaveFailureTest, ASaveOntoAFullDiskFailsAndChangesNothing) {
    for (const TSaveCase& saveCase : Cases) {
        SCOPED_TRACE(saveCase.Name);
        QTemporaryDir dir;
        TSaveLoopFiles files(dir.path());
        Prepare(files, saveCase.Prepared);
        const QString path = (files.*saveCase.Path)();
        const QByteArray before = FileBytes(path);
        const QStringList listing = Listing(dir.path());
        QString raised;
        {
            // Room for half the file, and for the lock files.
            const TFileSizeLimit limit(rlim_t(before.size() / 2));
            if (!limit.Set())
                GTEST_SKIP() << "The file size limit cannot be set here: " << std::strerror(errno);
            raised = RaisedText([&] { (files.*saveCase.Save)(saveCase.Prepared + 1); });
        }
        EXPECT_EQ(raised,
                  path == files.RegistryPath() ? RecentFilesWriteError : CreateError(path, FileTooLarge()));
        files.CloseProject();
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_EQ(Listing(dir.path()), listing);
        EXPECT_EQ(StepOf(files, saveCase), saveCase.Prepared);
    }
}

TEST(SaveFailureTest, ANewProjectThatCannotBeWrittenLeavesNoFile) {
    QTemporaryDir dir;
    TSaveLoopFiles files(dir.path());
    QString raised;
    {
        const TFileSizeLimit limit(512);
        if (!limit.Set())
            GTEST_SKIP() << "The file size limit cannot be set here: " << std::strerror(errno);
        raised = RaisedText([&] { files.OpenProject(); });
    }
    EXPECT_EQ(raised, CreateError(files.ProjectPath(), FileTooLarge()));
    EXPECT_EQ(Listing(dir.path()), QStringList());
}
