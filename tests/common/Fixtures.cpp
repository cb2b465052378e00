#include "Fixtures.h"

#include <QTemporaryDir>

#include <filesystem>

bool CopyFolder(const QString& source, const QString& target) {
    std::error_code error;
    std::filesystem::copy(source.toStdString(), target.toStdString(),
                          std::filesystem::copy_options::recursive, error);
    return !error;
}

QString FixturesFolder() {
    static const QTemporaryDir folder;
    static const bool copied =
        folder.isValid() && CopyFolder(QStringLiteral(TESSORA_FIXTURES_SOURCE), folder.path());
    return copied ? folder.path() : QString();
}
