/*
 * Checks that registry values written under a key come back from a settings file and from a store
 * in memory. The file tests share a fixture whose FConfigHome supplies the folder that the default
 * file name is built on. They cover key spelling, special characters, several instances on one
 * file, replacing a whole key, failed writes and a leftover lock file. Most go through WriteString
 * or ReplaceKey first and then read back with ReadString, whose result tells whether the value
 * exists.
 */
#include "platform/RegistryStore.h"
#include "common/Fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString SettingsKey = QStringLiteral("\\Software\\KavroTech\\Tessora\\Settings");
const QString RecentKey = QStringLiteral("\\Software\\KavroTech\\Tessora\\RecentFiles");

class RegistryStoreTest : public testing::Test {
protected:
    // Gives the file's inode number, or 0 when stat fails. A file replaced by another one under
    // the same name gets a different number, while one rewritten in place keeps it.
    static ino_t Inode(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }

    TTempConfigHome FConfigHome;
};

} // namespace

TEST_F(RegistryStoreTest, FileLivesUnderTheConfigFolder) {
    EXPECT_EQ(TFileRegistryStore::DefaultFileName(),
              FConfigHome.Path() + QStringLiteral("/Tessora/registry.ini"));
    TFileRegistryStore store;
    store.WriteString(SettingsKey, QStringLiteral("Width"), QStringLiteral("800"));
    EXPECT_TRUE(QFile::exists(store.FileName()));
    QString value;
    // The same key is written with backslashes and a leading one, then read with forward slashes
    // and none, so both spellings must lead to one key.
    EXPECT_TRUE(store.ReadString(QStringLiteral("Software/KavroTech/Tessora/Settings"),
                                 QStringLiteral("Width"), value));
    EXPECT_EQ(value, QStringLiteral("800"));
    EXPECT_FALSE(store.ReadString(SettingsKey, QStringLiteral("Height"), value));
}

TEST_F(RegistryStoreTest, TextsWithCommasAndSpecialCharactersRoundTrip) {
    TFileRegistryStore store;
    const QString path = QStringLiteral("/home/a, b/@x;y=\"z\".tsp");
    store.WriteString(RecentKey, QStringLiteral("File0"), path);
    QString value;
    // A second, temporary store does the reading, so the text has to survive the trip through the
    // file. The comma, semicolon, equals sign, quotes and leading @ in the path are characters an
    // INI format may treat specially.
    ASSERT_TRUE(TFileRegistryStore().ReadString(RecentKey, QStringLiteral("File0"), value));
    EXPECT_EQ(value, path);
}

TEST_F(RegistryStoreTest, EveryCallSeesTheOtherInstancesChanges) {
    TFileRegistryStore first;
    TFileRegistryStore second;
    first.WriteString(SettingsKey, QStringLiteral("CountryCodeDefault"), QStringLiteral("AU"));
    second.WriteString(SettingsKey, QStringLiteral("Top"), QStringLiteral("5"));
    QString value;
    // Both stores were created before either write, so a store that kept its first view of the
    // file would miss "Top", and one that saved such a view would wipe out the other's value.
    ASSERT_TRUE(first.ReadString(SettingsKey, QStringLiteral("Top"), value));
    EXPECT_EQ(value, QStringLiteral("5"));
    ASSERT_TRUE(second.ReadString(SettingsKey, QStringLiteral("CountryCodeDefault"), value));
    EXPECT_EQ(value, QStringLiteral("AU"));
}

TEST_F(RegistryStoreTest, ReplaceKeyRewritesThroughANewFile) {
    TFileRegistryStore store;
    store.WriteStrings(RecentKey, {{QStringLiteral("File0"), QStringLiteral("a")},
                                   {QStringLiteral("File1"), QStringLiteral("b")},
                                   {QStringLiteral("File2"), QStringLiteral("c")}});
    store.WriteString(SettingsKey, QStringLiteral("Left"), QStringLiteral("1"));
    const ino_t before = Inode(store.FileName());
    ASSERT_TRUE(store.ReplaceKey(RecentKey, {{QStringLiteral("File0"), QStringLiteral("z")}}));
    // Works because the old file still exists while the new one is written, so the two cannot
    // share an inode number.
    EXPECT_NE(Inode(store.FileName()), before);
    // No temporary or lock file may stay behind in the folder after the replacement.
    EXPECT_EQ(QDir(QFileInfo(store.FileName()).path()).entryList(QDir::Files),
              QStringList({QStringLiteral("registry.ini")}));
    QString value;
    EXPECT_TRUE(store.ReadString(RecentKey, QStringLiteral("File0"), value));
    EXPECT_EQ(value, QStringLiteral("z"));
    // File1 was not in the new set, so it must be gone, while the value under the settings key
    // below is untouched.
    EXPECT_FALSE(store.ReadString(RecentKey, QStringLiteral("File1"), value));
    EXPECT_TRUE(store.ReadString(SettingsKey, QStringLiteral("Left"), value));
}

TEST_F(RegistryStoreTest, WriteFailureRaises) {
    // A folder is created at the path where the file should be, which makes writing fail whatever
    // rights the user running the test has.
    ASSERT_TRUE(QDir(FConfigHome.Path()).mkpath(QStringLiteral("Tessora/registry.ini")));
    TFileRegistryStore store;
    EXPECT_THROW(store.WriteString(SettingsKey, QStringLiteral("Width"), QStringLiteral("1")),
                 ERegistryException);
    EXPECT_THROW(store.ReplaceKey(RecentKey, {}), ERegistryException);
}

// A write killed at the wrong moment leaves an empty lock file beside the settings file.
TEST_F(RegistryStoreTest, AnEmptyLockFileLeftBesideTheFileHoldsNoWriteUp) {
    TFileRegistryStore store;
    store.WriteString(SettingsKey, QStringLiteral("Width"), QStringLiteral("800"));
    QFile lock(store.FileName() + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    QElapsedTimer timer;
    timer.start();
    store.WriteString(SettingsKey, QStringLiteral("Width"), QStringLiteral("640"));
    // The limit is generous: it only tells a write that gets past the empty lock file from one
    // that waits on it for ten seconds or more.
    EXPECT_LT(timer.elapsed(), 10000);
    QString value;
    EXPECT_TRUE(store.ReadString(SettingsKey, QStringLiteral("Width"), value));
    EXPECT_EQ(value, QStringLiteral("640"));
}

TEST(MemoryRegistryStore, ReplaceKeyDropsEverythingBelowTheKey) {
    TMemoryRegistryStore store;
    store.WriteString(RecentKey, QStringLiteral("File0"), QStringLiteral("a"));
    store.WriteString(RecentKey + QStringLiteral("\\Sub"), QStringLiteral("X"), QStringLiteral("b"));
    store.WriteString(SettingsKey, QStringLiteral("Top"), QStringLiteral("3"));
    ASSERT_TRUE(store.ReplaceKey(RecentKey, {}));
    QString value;
    // Replacing with an empty set empties the key but keeps the key itself; the subkey "Sub"
    // disappears with its value.
    EXPECT_TRUE(store.KeyExists(RecentKey));
    EXPECT_FALSE(store.ReadString(RecentKey, QStringLiteral("File0"), value));
    EXPECT_FALSE(store.KeyExists(RecentKey + QStringLiteral("\\Sub")));
    EXPECT_TRUE(store.ReadString(SettingsKey, QStringLiteral("Top"), value));
    EXPECT_EQ(value, QStringLiteral("3"));
}
