// Temporary files of saves: names that differ in every process, and leftovers of killed saves removed by
// the next save of their file, while everything else in the folder stays.
#include "SaveLoopFiles.h"
#include "common/Fixtures.h"

#include "platform/LockedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The temporary file a child process forked now creates beside the file, by its name.
QString TemporaryNameInChild(const QString& fileName) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const QByteArray name = QFile::encodeName(CreateFileBeside(fileName));
        const bool written = ::write(fds[1], name.constData(), size_t(name.size())) == name.size();
        std::_Exit(written ? 0 : 3);
    }
    ::close(fds[1]);
    QByteArray name;
    char chunk[512];
    for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;)
        name.append(chunk, n);
    ::close(fds[0]);
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    return QFile::decodeName(name);
}

void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    WriteAll(file, "left over");
}

// One of the files the program saves, prepared at step 2 and saved at step 3.
struct TLeftoverCase {
    const char* Name;
    QString (TSaveLoopFiles::*Path)() const;
    void (TSaveLoopFiles::*Save)(int step);
};

const TLeftoverCase LeftoverCases[] = {
    {"project", &TSaveLoopFiles::ProjectPath, &TSaveLoopFiles::SaveProjectStep},
    {"configuration file", &TSaveLoopFiles::ConfigPath, &TSaveLoopFiles::SaveConfigStep},
    {"recent-files list", &TSaveLoopFiles::RegistryPath, &TSaveLoopFiles::SaveRecentStep},
};

} // namespace

// Each forked saver inherits its parent's generators; the names must still differ.
TEST(LeftoverTest, SaversForkedFromOneParentTakeDifferentTemporaryNames) {
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    QRandomGenerator::global()->generate();
    const QString a = QFileInfo(TemporaryNameInChild(first.filePath(QStringLiteral("Plant.cdb")))).fileName();
    const QString b =
        QFileInfo(TemporaryNameInChild(second.filePath(QStringLiteral("Plant.cdb")))).fileName();
    ASSERT_TRUE(a.startsWith(QLatin1String("Plant.cdb.")) && a.endsWith(u'~')) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(LeftoverTest, TheNextSaveRemovesTheLeftoversOfItsFileAndNothingElse) {
    for (const TLeftoverCase& leftoverCase : LeftoverCases) {
        SCOPED_TRACE(leftoverCase.Name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TSaveLoopFiles files(dir.path());
        files.OpenProject();
        for (int step = 1; step <= 2; ++step)
            (files.*leftoverCase.Save)(step);
        const QString path = (files.*leftoverCase.Path)();
        const QString name = QFileInfo(path).fileName();
        // Temporary files and the lock file QSettings keeps beside one while it writes it.
        const QStringList leftovers = {name + ".Ab3xY9~", name + ".zzzzzz~", name + ".Qr5tU1~.lock"};
        // A running save's file (locked), other names, other lengths, other letters, other endings.
        const QStringList kept = {name + ".Held01~",       name + ".Ab3xY~",   name + ".Ab3xY90~",
                                  name + ".Ab-xY9~",       name + ".Ab3xY9",   name + ".Ab3xY9~.bak",
                                  name + ".Ab3xY9~.lockx", name + "x.Ab3xY9~", "Other.Ab3xY9~"};
        for (const QString& file : leftovers + kept)
            Touch(dir.filePath(file));
        const int held = ::open(QFile::encodeName(dir.filePath(name + ".Held01~")).constData(), O_RDONLY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);

        (files.*leftoverCase.Save)(3);
        ::close(held);

        for (const QString& file : leftovers)
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(file))) << file.toStdString();
        for (const QString& file : kept)
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(file))) << file.toStdString();
        // Nor does the save leave a file of its own.
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& file :
             kept + QStringList{QStringLiteral("Plant.cdb"), QStringLiteral("config.xml"),
                                QStringLiteral("registry.ini")})
            left.removeAll(file);
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }
}

// A leftover never stands in for the file: with the file gone, the next load finds no file.
TEST(LeftoverTest, ALeftoverIsNeverTakenForTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSaveLoopFiles files(dir.path());
    files.SaveConfigStep(1);
    ASSERT_TRUE(QFile::copy(files.ConfigPath(), files.ConfigPath() + ".Ab3xY9~"));
    ASSERT_TRUE(QFile::remove(files.ConfigPath()));
    EXPECT_EQ(files.ReadConfigStep(), -1);
}
