#include "ProgramFile.h"

#include <QCoreApplication>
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
    return QFileInfo(ProgramFilePath()).completeBaseName();
}
