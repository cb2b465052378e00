/*
 * Checks the stream of the encrypted application file, which holds a plain text header of five
 * lines ended by CR LF, followed at once by the encrypted body. Complete files are made with Save
 * and read back with Load, both given the same compression setting and key. The header tests write
 * raw bytes instead and call only ReadHeader, so no key is needed there.
 */
#include "definitions/TessoraAppEncryptedFileStream.h"
#include "common/Fixtures.h"

#include "foundation/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Rising bytes from 0xA0 on. The writer and the reader must both use this key.
TAESKey256 Key() {
    TAESKey256 key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = std::uint8_t(0xA0 + i);
    return key;
}

class TessoraAppEncryptedFileStreamTest : public testing::Test {
protected:
    QString Path() const { return Dir.filePath(QStringLiteral("Tessora.bin")); }

    void WriteFile(const QByteArray& bytes) const {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteAll(file, bytes);
    }

    QByteArray FileBytes() const {
        QFile file(Path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    void Save(const QByteArray& body) const {
        TTessoraAppEncryptedFileStream stream(Path(), fmCreate);
        stream.SetCompressed(true);
        stream.Cipher().SetKey256(Key());
        stream.Body().WriteBytes(body);
        stream.Save();
    }

    // The message of the header read's failure, empty when it succeeds.
    QString ReadHeaderFailure(std::int64_t* headerSize = nullptr) const {
        TTessoraAppEncryptedFileStream stream(Path(), fmOpenRead);
        QString message;
        try {
            stream.ReadHeader();
        } catch (const EApplicationCfgLoad& e) {
            message = e.Message();
        }
        // Filled in after a failure too, so a test can see how many bytes the header read took
        // before giving up.
        if (headerSize)
            *headerSize = stream.Header().Size();
        return message;
    }

    QString Invalid() const { return "'" + Path() + "' is not a valid Application configuration file!"; }

    QTemporaryDir Dir;
};

TEST_F(TessoraAppEncryptedFileStreamTest, SavesHeaderThenEncryptedBodyAndLoadsItBack) {
    const QByteArray body = "<TessoraDef><Const/></TessoraDef>";
    Save(body);
    const QByteArray bytes = FileBytes();
    ASSERT_TRUE(bytes.startsWith("AppConfig\r\n1.0\r\n1\r\n\r\n\r\n"));
    // The header takes 11 + 5 + 3 + 2 + 2 = 23 bytes. The rest is encrypted in AES blocks, so its
    // length must divide by 16.
    EXPECT_EQ((bytes.size() - 23) % 16, 0);
    EXPECT_FALSE(bytes.contains("TessoraDef"));

    TTessoraAppEncryptedFileStream stream(Path(), fmOpenRead);
    stream.SetCompressed(true);
    stream.Cipher().SetKey256(Key());
    stream.Load();
    EXPECT_EQ(BytesOfStream(stream.Body()), body);
    EXPECT_EQ(BytesOfStream(stream.Header()), TTessoraAppEncryptedFileStream::HeaderText());
}

TEST_F(TessoraAppEncryptedFileStreamTest, RejectsWrongHeaders) {
    const QByteArray body(64, 'x');
    const QByteArray cases[] = {
        QByteArray("AppConfig\r\n1.0\r\n1\r\n\r\n"),     // final CR LF missing
        QByteArray("AppConfig\n1.0\n1\n\n\n"),           // bare LF: no line completes
        QByteArray("AppConfig\r\n1.1\r\n1\r\n\r\n\r\n"), // wrong version
        QByteArray("appconfig\r\n1.0\r\n1\r\n\r\n\r\n"), // letter case counts
        QByteArray(),                                    // empty file
    };
    for (const QByteArray& header : cases) {
        // The body of x bytes contains no CR LF, so it cannot complete a header line that the case
        // leaves open.
        WriteFile(header + body);
        EXPECT_EQ(ReadHeaderFailure(), Invalid()) << header.toStdString();
    }
}

TEST_F(TessoraAppEncryptedFileStreamTest, StopsAtByte2048WithoutFifthLine) {
    // The file has 5010 bytes and no CR LF at all. The header read must give up after 2048 bytes
    // instead of running to the end of the file.
    WriteFile(QByteArray("AppConfig\n") + QByteArray(5000, 'x'));
    std::int64_t headerSize = 0;
    EXPECT_EQ(ReadHeaderFailure(&headerSize), Invalid());
    EXPECT_EQ(headerSize, 2048);
}

TEST_F(TessoraAppEncryptedFileStreamTest, BodyFollowsTheFifthLineEndDirectly) {
    WriteFile(TTessoraAppEncryptedFileStream::HeaderText() + "BODY");
    TTessoraAppEncryptedFileStream stream(Path(), fmOpenRead);
    stream.ReadHeader();
    // The header read may not consume bytes beyond the fifth line end, since the body is read from
    // the current position.
    EXPECT_EQ(stream.Position(), 23);
    EXPECT_EQ(stream.ReadBytes(4), QByteArray("BODY"));
}

} // namespace
