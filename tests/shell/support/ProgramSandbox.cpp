/*
 * Builds a temporary program folder, points the process at it and runs the program there. The
 * constructor fills the folder and redirects the configuration variable and the program file path;
 * Start and Stop then create and free the program as often as a test likes, and the destructor
 * undoes the redirection. Both redirections hold for the whole process, so two sandboxes alive at
 * once would overwrite each other's paths.
 */
#include "ProgramSandbox.h"

#include "platform/ProgramFile.h"
#include "project/ProjectObject.h"
#include "shell/ProgramStart.h"
#include "shell/gui/CommandLine.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
    // WriteOnly empties an existing file, which SetDeveloperValue relies on to replace the whole
    // text. A short write counts as a failure.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Copies the data folder (or one of its sub-folders) with everything below it.
bool CopyDataFolder(const QString& from, const QString& target) {
    std::error_code error;
    // An empty name leaves the data folder itself as the source, so its content lands directly in
    // the target.
    const std::filesystem::path source = std::filesystem::path(TESSORA_DATA) / from.toStdString();
    // The error code overload reports a failed copy instead of throwing. Without an overwrite
    // option, a file that already exists in the target is an error.
    std::filesystem::copy(source, target.toStdString(), std::filesystem::copy_options::recursive, error);
    return !error;
}

} // namespace

TProgramSandbox::TProgramSandbox(TDefinitionsFrom definitions) : FOldConfigHome(qgetenv("XDG_CONFIG_HOME")) {
    // Prepare is skipped when there is no temporary folder. The redirection below happens either
    // way, so the destructor can undo it unconditionally.
    FReady = FDir.isValid() && Prepare(definitions);
    qputenv("XDG_CONFIG_HOME", ConfigPath().toUtf8());
    SetProgramFilePath(ProgramPath(QStringLiteral("Tessora")));
    ResetNewProjectNameCounter();
}

TProgramSandbox::~TProgramSandbox() {
    // Must come first: the program closes while its paths still point into the sandbox.
    Stop();
    SetProgramFilePath(QString());
    qputenv("XDG_CONFIG_HOME", FOldConfigHome);
}

bool TProgramSandbox::Prepare(TDefinitionsFrom definitions) {
    const QDir root(FDir.path());
    if (!root.mkpath(QStringLiteral("program")) || !root.mkpath(QStringLiteral("config")) ||
        !root.mkpath(QStringLiteral("work")))
        return false;
    if (definitions == TDefinitionsFrom::Xml)
        return CopyDataFolder(QString(), ProgramPath(QString())) &&
               WriteFile(ProgramPath(QStringLiteral("Tessora.ini._Dev.INI")), "[Dev]\r\nAppBinConfig=no\r\n");
    return QFile::copy(QStringLiteral(TESSORA_BUILT_BIN), ProgramPath(QStringLiteral("Tessora.bin"))) &&
           QFile::copy(QStringLiteral(TESSORA_DATA "/Tessora.INI"),
                       ProgramPath(QStringLiteral("Tessora.INI"))) &&
           CopyDataFolder(QStringLiteral("_Reports"), ProgramPath(QStringLiteral("_Reports")));
}

QString TProgramSandbox::ProgramPath(const QString& name) const {
    return FDir.filePath(QStringLiteral("program/") + name);
}

QString TProgramSandbox::ConfigPath() const {
    return FDir.filePath(QStringLiteral("config"));
}

QString TProgramSandbox::WorkPath(const QString& name) const {
    return FDir.filePath(QStringLiteral("work/") + name);
}

bool TProgramSandbox::SetDeveloperValue(const QString& key, const QString& value) {
    const QString path = ProgramPath(QStringLiteral("Tessora.ini._Dev.INI"));
    QFile file(path);
    QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Closed before WriteFile opens the same path again.
    file.close();
    const QByteArray line = (key + u'=' + value).toLatin1() + "\r\n";
    const qsizetype section = text.indexOf("[Dev]");
    if (section < 0) {
        text.append("[Dev]\r\n" + line);
    } else {
        // The new line goes directly below the section header. With "[Dev]\r\nAppBinConfig=no\r\n"
        // the line break is at 6, so the text is inserted at 7, before AppBinConfig. A header that
        // ends the file without a line break gets one first.
        const qsizetype lineEnd = text.indexOf('\n', section);
        text.insert(lineEnd < 0 ? text.size() : lineEnd + 1, lineEnd < 0 ? "\r\n" + line : line);
    }
    return WriteFile(path, text);
}

TForm_Main* TProgramSandbox::Start(const QStringList& arguments) {
    Stop();
    FProgram =
        std::make_unique<TProgram>(ParseCommandLine(QStringList{QStringLiteral("Tessora")} + arguments));
    const std::optional<int> exitCode = FProgram->Start();
    EXPECT_FALSE(exitCode.has_value()) << "the program ended with " << exitCode.value_or(0);
    // Tests whether there is an exit code, not its value: a program that ended with 0 also gives
    // nil.
    return exitCode ? nullptr : FProgram->MainForm();
}

void TProgramSandbox::Stop() {
    FProgram.reset();
    // Objects given to deleteLater would otherwise live until an event loop runs, possibly into
    // the next program's start.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TForm_Main* TProgramSandbox::Main() const {
    return FProgram ? FProgram->MainForm() : nullptr;
}

void WaitForProjectSaves() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (const auto* main = qobject_cast<TForm_Main*>(window); main && main->Navigator())
            main->Navigator()->WaitForSaves();
}

QString Utf16FileText(const QString& path) {
    WaitForProjectSaves();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The decoder takes the byte order from the byte order mark and leaves the mark out of the
    // text.
    QStringDecoder decoder(QStringDecoder::Utf16);
    return decoder.decode(file.readAll());
}
