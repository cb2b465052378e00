/*
 * Prepares the process once for a fuzz target and turns raw input into the text, byte and file
 * forms that targets use. The initializer must run before code that needs the core object or asks
 * the user something.
 */
#include "FuzzSupport.h"

#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

// Answers every question with its default and shows nothing.
class TQuietUiServices : public TUiServices {
public:
    int MessageBox(TMsgDlgType, const QString&, unsigned, int defaultResult) override {
        return defaultResult;
    }
    bool InputQuery(const QString&, const QString&, QString&, bool) override { return false; }
    bool OpenFileDialog(const TFileDialogRequest&, QString&) override { return false; }
    bool SaveFileDialog(const TFileDialogRequest&, QString&) override { return false; }
};

void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// Created on first use and then shared, so each caller gets the same folder; it goes when the
// process exits normally.
QTemporaryDir& Scratch() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tessora-fuzz-XXXXXX"));
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::unique_ptr<QCoreApplication> application(new QCoreApplication(*argc, *argv));
    // Static because its address stays installed after this function returns.
    static TQuietUiServices quiet;
    TUiServices::Install(&quiet);
    qInstallMessageHandler(DropMessage);
    Scratch();
    return 0;
}

QByteArray FuzzBytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString FuzzLatin1(const std::uint8_t* data, std::size_t size) {
    return QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString FuzzUtf16(const std::uint8_t* data, std::size_t size) {
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    // Pairs are read low byte first: 41 00 hex gives "A". With five bytes the loop stops after two
    // characters, matching the length set above.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return text;
}

QString ScratchFolder() {
    return Scratch().path() + QLatin1Char('/');
}

QString WriteScratchFile(const QString& name, const QByteArray& bytes) {
    const QString path = ScratchFolder() + name;
    QFile file(path);
    // A short write also aborts, so a target never goes on with a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}
