/*
 * Tests a file stream that stores a readable header followed by an encrypted and optionally
 * compressed body. Saving writes the header, then the body, compressed first if asked, zero-filled
 * to 16-byte blocks and encrypted; loading takes the same steps backwards. Neither the key nor the
 * compression setting is stored, so a reader must set both before it loads. The results are
 * compared with OpenSSL and zlib, so that a mistake made alike in writing and reading cannot
 * cancel itself out.
 */
#include "CryptoOracle.h"
#include "common/Fixtures.h"
#include "common/Raised.h"

#include "foundation/CompressionUnit.h"
#include "foundation/EncryptedFileStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Five bytes, so the body does not begin on a 16-byte boundary of the file and a wrong starting
// position shows up.
const QByteArray kHeader = "HDR\r\n";

// A file kind with a fixed header that records which hooks ran.
class TTestEncryptedFileStream : public TEncryptedFileStream {
public:
    using TEncryptedFileStream::TEncryptedFileStream;
    QStringList Calls;

    // Reads from the start of the file and leaves the position just behind the header, which is
    // where reading the body begins. Clearing first keeps a repeated load from appending a second
    // copy.
    void ReadHeader() override {
        Calls << "ReadHeader";
        Header().Clear();
        SetPosition(0);
        Header().WriteBytes(ReadBytes(kHeader.size()));
    }
    void PrepareNew() override { Calls << "PrepareNew"; }
    // Not recorded in Calls, so the lists in OpenByMode name the other two hooks alone.
    void WriteHeader() override { WriteBytes(kHeader); }
};

TAESKey256 Key256() {
    TAESKey256 key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = std::uint8_t(0x40 + i);
    return key;
}

// The same key in the form the reference cipher takes; its 32 bytes make that cipher choose
// AES-256.
QByteArray KeyBytes() {
    return AesBytes(Key256());
}

class EncryptedFileStreamTest : public testing::Test {
protected:
    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }

    static QByteArray Contents(const QString& path) {
        QFile file(path);
        // A check that does not return is needed here, since the fatal kind works only in
        // functions returning void.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteAll(file, bytes);
    }

    // The stream is closed when this returns, so the tests can read the finished file or open it
    // in another mode.
    void Save(const QString& path, const QByteArray& body, bool compressed) const {
        TTestEncryptedFileStream stream(path, fmCreate);
        stream.SetCompressed(compressed);
        stream.Cipher().SetKey256(Key256());
        stream.Body().WriteBytes(body);
        stream.Save();
    }

    QTemporaryDir Dir;
};

} // namespace

TEST_F(EncryptedFileStreamTest, WritesHeaderThenCompressedCipherIndependentlyReadable) {
    const QByteArray body = QByteArray("<AppConfig>").repeated(50);
    Save(Path("a.bin"), body, true);

    const QByteArray file = Contents(Path("a.bin"));
    ASSERT_TRUE(file.startsWith(kHeader));
    const QByteArray cipher = file.mid(kHeader.size());
    EXPECT_EQ(cipher.size() % 16, 0);
    // The zero fill is still there after decryption. The reference inflater stops at the end of
    // the zlib stream and ignores it.
    EXPECT_EQ(oracle::Inflate(oracle::AesCbc(KeyBytes(), cipher, false)), body);

    TTestEncryptedFileStream stream(Path("a.bin"), fmOpenRead);
    stream.SetCompressed(true);
    stream.Cipher().SetKey256(Key256());
    stream.Load();
    EXPECT_EQ(stream.Body().Bytes(), body);
    EXPECT_EQ(stream.GetHeaderBytes(), kHeader);
}

TEST_F(EncryptedFileStreamTest, UncompressedBodyKeepsItsZeroFill) {
    Save(Path("u.bin"), "seventeen bytes!!", false);
    const QByteArray file = Contents(Path("u.bin"));
    // 17 bytes are filled up to 32, which makes a file of 5 + 32 = 37 bytes.
    EXPECT_EQ(file.size(), kHeader.size() + 32);
    EXPECT_EQ(file.mid(kHeader.size()),
              oracle::AesCbc(KeyBytes(), oracle::ZeroFilled("seventeen bytes!!"), true));

    TTestEncryptedFileStream stream(Path("u.bin"), fmOpenRead);
    stream.Cipher().SetKey256(Key256());
    stream.Load();
    // No length is stored, so an uncompressed body comes back with its 15 zero bytes. A caller who
    // needs the exact size must compress or mark the end itself.
    EXPECT_EQ(stream.Body().Bytes(), oracle::ZeroFilled("seventeen bytes!!"));
}

TEST_F(EncryptedFileStreamTest, EmptyCompressedBodyIsOneBlock) {
    Save(Path("e.bin"), QByteArray(), true);
    // Even empty data gives a short zlib stream of 8 bytes, which is filled to one block. An
    // uncompressed empty body adds nothing to the file.
    EXPECT_EQ(Contents(Path("e.bin")).size(), kHeader.size() + 16);

    TTestEncryptedFileStream stream(Path("e.bin"), fmOpenRead);
    stream.SetCompressed(true);
    stream.Cipher().SetKey256(Key256());
    stream.Load();
    EXPECT_EQ(stream.Body().Size(), 0);
}

TEST_F(EncryptedFileStreamTest, SavingAgainLeavesNoStaleBytes) {
    const QString path = Path("s.bin");
    TTestEncryptedFileStream stream(path, fmCreate);
    stream.Cipher().SetKey256(Key256());
    stream.Body().WriteBytes(QByteArray(100, 'L'));
    stream.Save();
    // The first save wrote 5 + 112 bytes and the second needs 5 + 16. The file must be rewritten
    // from the start and cut to the new length.
    stream.Body().Clear();
    stream.Body().WriteBytes("short");
    stream.Save();
    EXPECT_EQ(Contents(path), kHeader + oracle::AesCbc(KeyBytes(), oracle::ZeroFilled("short"), true));
}

TEST_F(EncryptedFileStreamTest, HeaderOnlyFileGivesAnEmptyBody) {
    // A header of one whole block: the body must not be taken from it.
    const QByteArray header = "0123456789ABCDEF";
    WriteFile(Path("h.bin"), header);
    TEncryptedFileStream plain(Path("h.bin"), fmOpenRead);
    // ReadBody starts at the current position, so it is set by hand where no header hook has moved
    // it. Here it is the end of the file and no bytes remain.
    plain.SetPosition(header.size());
    plain.ReadBody();
    EXPECT_EQ(plain.Body().Size(), 0);

    TEncryptedFileStream compressed(Path("h.bin"), fmOpenRead);
    compressed.SetCompressed(true);
    compressed.SetPosition(header.size());
    // No bytes at all is a valid plain body but not a complete zlib stream, so the compressed case
    // raises and leaves the body empty.
    EXPECT_EQ(RaisedText([&] { compressed.ReadBody(); }), "EZDecompressionError: buffer error");
    EXPECT_EQ(compressed.Body().Size(), 0);
}

TEST_F(EncryptedFileStreamTest, LoadFailures) {
    // 20 bytes are not a whole number of 16-byte blocks, so the cipher refuses them.
    WriteFile(Path("odd.bin"), kHeader + QByteArray(20, 'x'));
    TTestEncryptedFileStream odd(Path("odd.bin"), fmOpenRead);
    EXPECT_THROW(odd.Load(), EAESError);

    Save(Path("k.bin"), "body", true);
    TTestEncryptedFileStream wrongKey(Path("k.bin"), fmOpenRead);
    wrongKey.SetCompressed(true);
    // The key was never set on this stream. Decryption still runs, and the error comes from
    // inflating the meaningless result.
    EXPECT_THROW(wrongKey.Load(), EZDecompressionError);
}

TEST_F(EncryptedFileStreamTest, OpenByMode) {
    Save(Path("full.bin"), "content", false);
    WriteFile(Path("empty.bin"), QByteArray());

    struct Case {
        const char* file;
        std::uint16_t mode;
        bool wasEmpty;
        QStringList calls;
    };
    // The header is read for existing content opened for reading, and a new one is prepared for an
    // empty file or a mode that writes. The last case adds a share flag to the mode and no hook
    // runs, so the mode is compared as a whole. It also relies on the earlier fmOpenWrite case
    // leaving the content of full.bin in place.
    const Case cases[] = {
        {"full.bin", fmOpenRead, false, {"ReadHeader"}},
        {"full.bin", fmOpenReadWrite, false, {"ReadHeader"}},
        {"empty.bin", fmOpenReadWrite, true, {"PrepareNew"}},
        {"full.bin", fmOpenWrite, false, {"PrepareNew"}},
        {"new.bin", fmCreate, true, {"PrepareNew"}},
        {"full.bin", fmOpenReadWrite | fmShareDenyWrite, false, {}},
    };
    for (const Case& c : cases) {
        TTestEncryptedFileStream stream(Path(c.file), c.mode);
        stream.Cipher().SetKey256(Key256());
        EXPECT_EQ(stream.OpenMode(), c.mode);
        EXPECT_EQ(stream.WasEmpty(), c.wasEmpty) << c.file << " " << c.mode;
        stream.OpenByMode();
        EXPECT_EQ(stream.Calls, c.calls) << c.file << " " << c.mode;
        if (c.calls == QStringList{"ReadHeader"}) {
            EXPECT_EQ(stream.Body().Bytes(), oracle::ZeroFilled("content"));
        }
    }
}

TEST_F(EncryptedFileStreamTest, CreatedByClass) {
    auto stream =
        TEncryptedFileStream::CreateOfClass(TEncryptedFileStream::ClassRef(), Path("c.bin"), fmCreate);
    // The later lines use the object, so a null result must stop the test here.
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->ClassName(), "TEncryptedFileStream");
    EXPECT_EQ(stream->Cipher().KeySize(), TKvAesWrapper::ks128);
    EXPECT_FALSE(stream->Compressed());
    // Used without a derived class, the stream writes its header bytes unchanged. The empty,
    // uncompressed body adds no block.
    stream->Header().WriteBytes("plain header");
    stream->Save();
    EXPECT_EQ(Contents(Path("c.bin")), "plain header");

    // The class asked for must be TEncryptedFileStream or derive from it; its own ancestor is
    // refused.
    EXPECT_THROW(TEncryptedFileStream::CreateOfClass(TFileStreamRedef::ClassRef(), Path("d.bin"), fmCreate),
                 EStreamError);
}

TEST_F(EncryptedFileStreamTest, KeepsOpenModeAndRightsWhenGiven) {
    const auto plain =
        TFileStreamRedef::CreateOfClass(TEncryptedFileStream::ClassRef(), Path("p.bin"), fmCreate);
    EXPECT_EQ(plain->ClassName(), "TEncryptedFileStream");
    EXPECT_EQ(plain->OpenMode(), fmCreate);
    // The flag tells rights that were left out from rights given as 0, since both read back as 0.
    EXPECT_FALSE(plain->RightsGiven());
    EXPECT_EQ(plain->Rights(), 0u);

    const auto withRights =
        TFileStreamRedef::CreateOfClass(TEncryptedFileStream::ClassRef(), Path("r.bin"), fmCreate, 0600);
    EXPECT_EQ(withRights->ClassName(), "TEncryptedFileStream");
    EXPECT_EQ(withRights->OpenMode(), fmCreate);
    EXPECT_TRUE(withRights->RightsGiven());
    // An octal number: read and write for the owner, nothing for group and others.
    EXPECT_EQ(withRights->Rights(), 0600u);
    // The rights apply to the created file.
    EXPECT_FALSE(QFile::permissions(Path("r.bin")) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));

    const TFileStreamRedef reopened(Path("r.bin"), fmOpenReadWrite | fmShareDenyNone);
    EXPECT_EQ(reopened.OpenMode(), fmOpenReadWrite | fmShareDenyNone);
    EXPECT_FALSE(reopened.RightsGiven());
}
