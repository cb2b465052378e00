/*
 * Names the files beside the program from a single path, the override when set, else the
 * application's own. It is looked up at each call, so a new override applies from the next call
 * on.
 */
#include "ProgramFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString& OverriddenPath() {
    static QString path;
    return path;
}

} // namespace

QString ProgramFilePath() {
    return OverriddenPath().isEmpty() ? QCoreApplication::applicationFilePath() : OverriddenPath();
}

void SetProgramFilePath(const QString& path) {
    OverriddenPath() = path;
}

QString ProgramFolder() {
    return QFileInfo(ProgramFilePath()).absolutePath() + u'/';
}

QString ProgramBaseName() {
    // Cuts only the last extension: "app.v2.exe" gives "app.v2".
    return QFileInfo(ProgramFilePath()).completeBaseName();
}

QString MatchFileNameCase(const QString& path) {
    const QFileInfo info(path);
    // An exact name wins over one in another case.
    if (info.exists())
        return path;
    const QDir folder = info.dir();
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return path;
}

QString AppFilePath(const QString& ending) {
    return MatchFileNameCase(ProgramFolder() + ProgramBaseName() + ending);
}
