/*
 * Exercises the memory and file streams: position and size, copying, open modes, error texts and
 * file rights. Read accepts a short result, whereas ReadBytes raises when it cannot get the full
 * count. The file mode test is one chain in which each block reopens what the previous one left,
 * so the order of its blocks matters.
 */
#include "platform/Streams.h"
#include "common/Raised.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(Streams, MemoryStreamPositionAndSize) {
    TMemoryStream stream;
    stream.WriteBytes("abcdef");
    EXPECT_EQ(stream.Position(), 6);
    // Moving past the end is allowed, and the next write fills the gap: 6 bytes, 2 zero bytes and
    // "x" make 9. The length is passed explicitly because the expected text contains zeros.
    stream.SetPosition(8);
    stream.WriteBytes("x");
    EXPECT_EQ(stream.Bytes(), QByteArray("abcdef\0\0x", 9));
    stream.SetSize(3);
    // The position was 9 and is pulled back to the new end.
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_EQ(stream.Bytes(), "abc");
    stream.SetPosition(1);
    char buffer[8];
    EXPECT_EQ(stream.Read(buffer, 8), 2);
    stream.SetPosition(1);
    EXPECT_EQ(RaisedText([&] { stream.ReadBytes(3); }), "EReadError: Stream read error");
}

TEST(Streams, CopyFromZeroTakesTheWholeSource) {
    TMemoryStream source(QByteArray("0123456789"));
    source.SetPosition(7);
    TMemoryStream dest;
    // A count of 0 rewinds the source first: it stood at 7, yet all 10 bytes are copied. A count
    // of 3 starts at the current position instead, 2 below, and gives "234".
    EXPECT_EQ(dest.CopyFrom(source, 0), 10);
    EXPECT_EQ(dest.Bytes(), "0123456789");
    source.SetPosition(2);
    dest.Clear();
    dest.CopyFrom(source, 3);
    EXPECT_EQ(dest.Bytes(), "234");
}

TEST(Streams, FileModes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.dat");
    {
        TFileStream created(path, fmCreate);
        created.WriteBytes("hello world");
        EXPECT_EQ(created.Size(), 11);
    }
    {
        // Opening for writing does not truncate.
        TFileStream writer(path, fmOpenWrite | fmShareDenyWrite);
        writer.WriteBytes("J");
        EXPECT_THROW(writer.ReadBytes(1), EReadError);
    }
    EXPECT_EQ(Contents(path), "Jello world");
    {
        TFileStream reader(path, fmOpenRead);
        // Five bytes back from the end of 11 is offset 6, the "w".
        reader.Seek(-5, TSeekOrigin::End);
        EXPECT_EQ(reader.ReadBytes(5), "world");
        EXPECT_THROW(reader.WriteBytes("x"), EWriteError);
    }
    {
        TFileStream both(path, fmOpenReadWrite);
        both.SetSize(5);
        both.SetPosition(5);
        both.WriteBytes("!");
    }
    EXPECT_EQ(Contents(path), "Jello!");
    {
        TFileStream again(path, fmCreate);
        EXPECT_EQ(again.Size(), 0);
    }
}

TEST(Streams, FileErrorsAndRights) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.dat");
    const QString openError = RaisedText([&] { TFileStream stream(missing, fmOpenRead); });
    EXPECT_TRUE(openError.startsWith("EFOpenError: Cannot open file \"" + missing + "\". "))
        << openError.toStdString();
    const QString badDir = dir.filePath("no/such/dir.dat");
    const QString createError = RaisedText([&] { TFileStream stream(badDir, fmCreate); });
    EXPECT_TRUE(createError.startsWith("EFCreateError: Cannot create file \"" + badDir + "\". "))
        << createError.toStdString();

    const QString path = dir.filePath("r.dat");
    // The umask is cleared so that the requested rights reach the file whole; with 077 in force,
    // 0640 would become 0600. It belongs to the process, so it is put back at once.
    const mode_t old = umask(0);
    { TFileStream stream(path, fmCreate, 0640); }
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}
