#include "Fixtures.h"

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

TTempConfigHome::TTempConfigHome() : FOldValue(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", FDir.path().toUtf8());
}

TTempConfigHome::~TTempConfigHome() {
    qputenv("XDG_CONFIG_HOME", FOldValue);
}
