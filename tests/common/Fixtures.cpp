#include "Fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

bool CopyFolder(const QString& source, const QString& target) {
    QDirIterator it(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = target + '/' + QDir(source).relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).path());
        if (!QFile::copy(file, copy))
            return false;
    }
    return true;
}

QString FixturesFolder() {
    static const QTemporaryDir folder;
    static const bool copied =
        folder.isValid() && CopyFolder(QStringLiteral(TESSORA_FIXTURES_SOURCE), folder.path());
    return copied ? folder.path() : QString();
}
