/*
 * Gives tests files of their own: a private copy of the fixtures, a temporary configuration
 * folder, and helpers that throw ETestFileWrite instead of letting a test go on with a partial
 * file.
 */
#include "Fixtures.h"

#include <filesystem>

bool CopyFolder(const QString& source, const QString& target) {
    std::error_code error;
    // The contents go into the target folder, which may exist already. With the error code passed
    // in, a file system error is reported there and not thrown.
    std::filesystem::copy(source.toStdString(), target.toStdString(),
                          std::filesystem::copy_options::recursive, error);
    return !error;
}

void WriteAll(QFile& file, const QByteArray& bytes) {
    // A short write counts as a failure, and the flush brings out errors that buffering would
    // hide.
    if (!file.isOpen() || file.write(bytes) != bytes.size() || !file.flush())
        throw ETestFileWrite("The test could not write " + file.fileName().toStdString() + ": " +
                             file.errorString().toStdString());
}

void WriteTestFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ETestFileWrite("The test could not write " + path.toStdString() + ": " +
                             file.errorString().toStdString());
    WriteAll(file, bytes);
}

void CopyTestFile(const QString& source, const QString& target) {
    QFile file(source);
    if (!file.copy(target))
        throw ETestFileWrite("The test could not copy " + source.toStdString() + " to " +
                             target.toStdString() + ": " + file.errorString().toStdString());
}

QString FixturesFolder() {
    // Both statics are set at the first call, so a failed copy gives an empty path at later calls
    // too.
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
