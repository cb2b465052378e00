/*
 * Exercises a list of "user=password" entries that is walked forward with a cursor, and the
 * parameter record that points at such a list. A new list starts with a single entry built from
 * the default user, who is also the password. Next moves the cursor and may leave the last entry
 * behind, after which user and password read as empty text. The last test replaces the default
 * through the settings file.
 */
#include "project/LoginList.h"
#include "common/Fixtures.h"

#include "foundation/IniUnit.h"
#include "platform/ProgramFile.h"

#include <QFile>
#include <QTemporaryDir>

#include "common/Printers.h"

#include <gtest/gtest.h>

TEST(LoginListTest, ANewListHoldsTheDefaultLogin) {
    const TLoginList list;
    EXPECT_EQ(list.Logins(), QStringList({"vade=vade"}));
    EXPECT_EQ(list.DefaultUser(), "vade");
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_TRUE(list.HasCurrent());
    EXPECT_EQ(list.CurrentUser(), "vade");
    EXPECT_EQ(list.CurrentPassword(), "vade");
}

TEST(LoginListTest, SetLoginsDropsEntriesEqualIgnoringCase) {
    TLoginList list;
    // The second entry equals the first once case is ignored, so the first spelling stays.
    // "op=a=b" is cut at its first equals sign, and "guest" has none, so its password is empty.
    list.SetLogins({"Admin=Secret", "admin=secret", "op=a=b", "guest"});
    EXPECT_EQ(list.Logins(), QStringList({"Admin=Secret", "op=a=b", "guest"}));
    list.Next();
    EXPECT_EQ(list.CurrentUser(), "op");
    EXPECT_EQ(list.CurrentPassword(), "a=b");
    list.Next();
    EXPECT_EQ(list.CurrentUser(), "guest");
    EXPECT_EQ(list.CurrentPassword(), "");
    list.Next();
    EXPECT_FALSE(list.HasCurrent());
    EXPECT_EQ(list.CurrentUser(), "");
}

TEST(LoginListTest, NextPastTheOnlyEntry) {
    TLoginList list;
    list.Next();
    EXPECT_FALSE(list.HasCurrent());
    EXPECT_EQ(list.CurrentPassword(), "");
}

TEST(LoginListTest, AssignAndCloneCopyEntriesCursorAndDefaultUser) {
    TLoginList list;
    list.SetLogins({"a=1", "b=2"});
    list.Next();
    const std::unique_ptr<TLoginList> clone = list.Clone();
    EXPECT_EQ(clone->Logins(), list.Logins());
    EXPECT_EQ(clone->CurrentIndex(), 1);
    EXPECT_EQ(clone->CurrentUser(), "b");
    EXPECT_EQ(clone->DefaultUser(), "vade");
    clone->Next();
    EXPECT_TRUE(list.HasCurrent()) << "the clone is a copy";
}

TEST(LoginListTest, LoginParamsDefaults) {
    TLoginList list;
    TLoginParams params;
    EXPECT_EQ(params.FTPPort, 21);
    EXPECT_EQ(params.TelnetPort, 23);
    EXPECT_EQ(params.RemoteFile, "/mnt/fat/config.conf");
    EXPECT_EQ(params.LocalFile, "");
    EXPECT_EQ(params.LoginList, nullptr);
    params.LoginList = &list;
    params.UserName = "vade";
    const TLoginParams copy = params;
    EXPECT_EQ(copy.LoginList, &list) << "the record refers to the list, it does not own it";
    EXPECT_EQ(copy.UserName, "vade");
    EXPECT_EQ(AsLoginList(copy.LoginList), &list);
    EXPECT_EQ(AsLoginList(nullptr), nullptr);
}

TEST(LoginListTest, AChangedSettingIsUsed) {
    QTemporaryDir dir;
    SetProgramFilePath(dir.filePath("Tessora"));
    {
        // The inner block ends the life of the QFile, which closes it and puts the text on disk
        // before InitialiseIniUnit reads it.
        QFile settings(dir.filePath("Tessora.INI"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        WriteAll(settings, "[SECURITY]\r\nDeviceLogin=operator\r\n");
    }
    {
        const TIniUnitScope scope;
        ASSERT_FALSE(InitialiseIniUnit().has_value());
        const TLoginList list;
        EXPECT_EQ(list.Logins(), QStringList({"operator=operator"}));
        EXPECT_EQ(list.DefaultUser(), "operator");
    }
    // The program path outlives the test, so it is put back to empty for the tests that follow.
    SetProgramFilePath(QString());
}
