/*
 * Exercises the recent file list, its menu, the country code and the window placement, which are
 * kept in a registry-like store. The file-backed tests act through TTessoraRegEntries and use
 * separate store objects to seed values or read them back, so they check what was saved as well as
 * what is in memory. The menu tests use an in-memory store and a real QMenu. Files are stored as
 * File0, File1 and so on, newest first, and the list holds four unless the menu asks for another
 * maximum.
 */
#include "foundation/TessoraRegistryUnit.h"
#include "common/Fixtures.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace {

const QString RecentKey = QStringLiteral("\\Software\\KavroTech\\Tessora\\RecentFiles");
const QString SettingsKey = QStringLiteral("\\Software\\KavroTech\\Tessora\\Settings");

// Registry entries over a per-user file in a temporary config folder.
class RegistryTest : public testing::Test {
protected:
    // Both lists run in parallel, so paths needs at least as many entries as names. The names may
    // leave a gap, and one test relies on that.
    void StoreFiles(const QStringList& names, const QStringList& paths) {
        TRegistryValues values;
        for (int i = 0; i < names.size(); ++i)
            values.append({names[i], paths[i]});
        TFileRegistryStore().ReplaceKey(RecentKey, values);
    }
    // The marker keeps a missing value apart from one stored as empty text.
    QString Stored(const QString& key, const QString& name) {
        QString value;
        return TFileRegistryStore().ReadString(key, name, value) ? value : QStringLiteral("<none>");
    }

    TTempConfigHome FConfigHome;
};

QStringList Paths(int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(QStringLiteral("/p/%1.tsp").arg(i));
    return paths;
}

} // namespace

TEST(MoveToTopOfList, Cases) {
    // Matching trims both sides and ignores case, so " /b " finds "/B" at index 1. The result is
    // the old index, or -1 for a new entry, and the new spelling replaces the old one even at
    // index 0. With a limit of 4, adding /e pushes out /c.
    TStringArray list{QStringLiteral("/a"), QStringLiteral("/B"), QStringLiteral("/c")};
    EXPECT_EQ(MoveToTopOfList(QStringLiteral(" /b "), list, 4), 1);
    EXPECT_EQ(list, TStringArray({QStringLiteral(" /b "), QStringLiteral("/a"), QStringLiteral("/c")}));
    EXPECT_EQ(MoveToTopOfList(QStringLiteral("/B"), list, 4), 0);
    EXPECT_EQ(list.first(), QStringLiteral("/B"));
    EXPECT_EQ(MoveToTopOfList(QStringLiteral("/d"), list, 4), -1);
    EXPECT_EQ(list, TStringArray({QStringLiteral("/d"), QStringLiteral("/B"), QStringLiteral("/a"),
                                  QStringLiteral("/c")}));
    EXPECT_EQ(MoveToTopOfList(QStringLiteral("/e"), list, 4), -1);
    EXPECT_EQ(list, TStringArray({QStringLiteral("/e"), QStringLiteral("/d"), QStringLiteral("/B"),
                                  QStringLiteral("/a")}));
}

TEST_F(RegistryTest, ReAddingAFileInAnotherCaseMovesItUpWithTheNewSpelling) {
    StoreFiles({QStringLiteral("File0"), QStringLiteral("File1"), QStringLiteral("File2")},
               {QStringLiteral("/p/One.tsp"), QStringLiteral("/p/Two.tsp"), QStringLiteral("/p/Three.tsp")});
    TTessoraRegEntries entries;
    // The stored spelling differs only in case, so the entry moves from File2 to File0 and no
    // File3 appears.
    entries.AddRecentFile(QStringLiteral("/P/THREE.TSP"));
    EXPECT_EQ(entries.RecentFiles(),
              TStringArray({QStringLiteral("/P/THREE.TSP"), QStringLiteral("/p/One.tsp"),
                            QStringLiteral("/p/Two.tsp")}));
    EXPECT_EQ(Stored(RecentKey, QStringLiteral("File0")), QStringLiteral("/P/THREE.TSP"));
    EXPECT_EQ(Stored(RecentKey, QStringLiteral("File2")), QStringLiteral("/p/Two.tsp"));
    EXPECT_EQ(Stored(RecentKey, QStringLiteral("File3")), QStringLiteral("<none>"));
}

TEST_F(RegistryTest, AddingToAFullListDropsTheOldest) {
    StoreFiles(
        {QStringLiteral("File0"), QStringLiteral("File1"), QStringLiteral("File2"), QStringLiteral("File3")},
        Paths(4));
    TTessoraRegEntries entries;
    entries.AddRecentFile(QStringLiteral("/p/new.tsp"));
    EXPECT_EQ(entries.RecentFiles(), TStringArray({QStringLiteral("/p/new.tsp"), QStringLiteral("/p/0.tsp"),
                                                   QStringLiteral("/p/1.tsp"), QStringLiteral("/p/2.tsp")}));
    EXPECT_EQ(Stored(RecentKey, QStringLiteral("File3")), QStringLiteral("/p/2.tsp"));
    EXPECT_EQ(entries.GetMostRecentFile(), QStringLiteral("/p/new.tsp"));
}

TEST_F(RegistryTest, AGapEndsTheList) {
    StoreFiles({QStringLiteral("File0"), QStringLiteral("File2")},
               {QStringLiteral("/a"), QStringLiteral("/c")});
    // File1 is missing, so reading stops after File0 and never reaches /c.
    TTessoraRegEntries entries;
    EXPECT_TRUE(entries.LoadRecentFiles());
    EXPECT_EQ(entries.RecentFiles(), TStringArray({QStringLiteral("/a")}));
    // An empty File0 ends the list at once: the load reports false and drops the /a read before.
    StoreFiles({QStringLiteral("File0"), QStringLiteral("File1")}, {QString(), QStringLiteral("/b")});
    EXPECT_FALSE(entries.LoadRecentFiles());
    EXPECT_EQ(entries.RecentFileCount(), 0);
}

TEST_F(RegistryTest, OnlyTheMaximumIsReadAndTheNextSaveDropsTheRest) {
    StoreFiles({QStringLiteral("File0"), QStringLiteral("File1"), QStringLiteral("File2"),
                QStringLiteral("File3"), QStringLiteral("File4"), QStringLiteral("File5")},
               Paths(6));
    TTessoraRegEntries entries;
    entries.LoadRecentFiles();
    EXPECT_EQ(entries.RecentFileCount(), 4);
    // Saving replaces the stored list with the four entries in memory, so File4 disappears.
    EXPECT_TRUE(entries.SaveRecentFiles());
    EXPECT_EQ(Stored(RecentKey, QStringLiteral("File3")), QStringLiteral("/p/3.tsp"));
    EXPECT_EQ(Stored(RecentKey, QStringLiteral("File4")), QStringLiteral("<none>"));
}

TEST_F(RegistryTest, InstancesShareTheList) {
    TTessoraRegEntries first;
    TTessoraRegEntries second;
    first.AddRecentFile(QStringLiteral("/a"));
    second.AddRecentFile(QStringLiteral("/b"));
    // The first instance last saw only /a. It must read the store again before adding, or /b would
    // be lost.
    first.AddRecentFile(QStringLiteral("/c"));
    EXPECT_EQ(first.RecentFiles(),
              TStringArray({QStringLiteral("/c"), QStringLiteral("/b"), QStringLiteral("/a")}));
}

TEST_F(RegistryTest, ProgramKeyNamesTheKey) {
    TTessoraRegEntries entries;
    EXPECT_EQ(entries.RecentFilesKey(), RecentKey);
    entries.SetProgramKey(QStringLiteral("Other\\Tool"));
    entries.AddRecentFile(QStringLiteral("/x"));
    EXPECT_EQ(Stored(QStringLiteral("\\Software\\Other\\Tool\\RecentFiles"), QStringLiteral("File0")),
              QStringLiteral("/x"));
    EXPECT_EQ(Stored(RecentKey, QStringLiteral("File0")), QStringLiteral("<none>"));
}

TEST_F(RegistryTest, CountryCodeDefault) {
    TTessoraRegEntries entries;
    EXPECT_EQ(entries.GetCountryCodeDefault(), QString());
    entries.SetCountryCodeDefault(QStringLiteral("NZ"));
    // No separate save is called, so the setter must write through to the store.
    EXPECT_EQ(Stored(SettingsKey, QStringLiteral("CountryCodeDefault")), QStringLiteral("NZ"));
    EXPECT_EQ(TTessoraRegEntries().GetCountryCodeDefault(), QStringLiteral("NZ"));
}

TEST_F(RegistryTest, WindowPlacement) {
    TTessoraRegEntries writer;
    // The fields run width, height, left, top, splitter, then maximized, which is 0 when left out.
    writer.SetWindowPlacement({1024, 768, 10, -20, 250});
    writer.WriteWindowPlacement();
    EXPECT_EQ(Stored(SettingsKey, QStringLiteral("Top")), QStringLiteral("-20"));

    TTessoraRegEntries reader;
    EXPECT_TRUE(reader.ReadWindowPlacement());
    EXPECT_EQ(reader.GetWindowPlacement().Width, 1024);
    EXPECT_EQ(reader.GetWindowPlacement().Splitter, 250);
    EXPECT_EQ(reader.GetWindowPlacement().Maximized, 0);
    writer.SetWindowPlacement({1024, 768, 10, -20, 250, 1});
    writer.WriteWindowPlacement();
    EXPECT_EQ(Stored(SettingsKey, QStringLiteral("Maximized")), QStringLiteral("1"));
    EXPECT_TRUE(reader.ReadWindowPlacement());
    EXPECT_EQ(reader.GetWindowPlacement().Maximized, 1);

    // Width is read first, and text that is no number stops the read there: Height stays 2
    // although 768 is stored.
    TFileRegistryStore().WriteString(SettingsKey, QStringLiteral("Width"), QStringLiteral("wide"));
    TTessoraRegEntries bad;
    bad.SetWindowPlacement({1, 2, 3, 4, 5});
    EXPECT_FALSE(bad.ReadWindowPlacement());
    EXPECT_EQ(bad.GetWindowPlacement().Width, 1);
    EXPECT_EQ(bad.GetWindowPlacement().Height, 2);

    TFileRegistryStore().WriteString(SettingsKey, QStringLiteral("Width"), QStringLiteral("900"));
    // Now Width and Height are taken over before the empty Left stops the read, so a failed read
    // can leave a mix of stored and earlier values.
    TFileRegistryStore().WriteString(SettingsKey, QStringLiteral("Left"), QString());
    EXPECT_FALSE(bad.ReadWindowPlacement());
    EXPECT_EQ(bad.GetWindowPlacement().Width, 900);
    EXPECT_EQ(bad.GetWindowPlacement().Height, 768);
    EXPECT_EQ(bad.GetWindowPlacement().Left, 3);
}

TEST(RegistryMenu, EntriesStandAboveTheAnchorAndFollowTheList) {
    auto memory = std::make_unique<TMemoryRegistryStore>();
    // The reference is taken before the move, since memory is null afterwards. It stays valid as
    // long as entries keeps the store.
    TMemoryRegistryStore& store = *memory;
    TTessoraRegEntries entries(std::move(memory));
    store.WriteStrings(RecentKey, {{QStringLiteral("File0"), QStringLiteral("/p/a&b.tsp")},
                                   {QStringLiteral("File1"), QStringLiteral("/p/open.tsp")}});
    QMenu fileMenu;
    QAction* first = fileMenu.addAction(QStringLiteral("Open"));
    QAction* anchor = fileMenu.addSeparator();
    QAction* exitAction = fileMenu.addAction(QStringLiteral("Exit"));
    // Neither a list index nor the -1 of an unused entry, so a click that never arrives shows up.
    int clicked = -2;
    const auto& menuEntries = entries.BuildRecentFilesMenu(
        &fileMenu, anchor, [&](QAction* before, QAction* entry) { fileMenu.insertAction(before, entry); },
        [&](QAction* entry) { clicked = entry->data().toInt(); }, 5);
    ASSERT_EQ(menuEntries.size(), 5);
    EXPECT_EQ(entries.GetMaxRecentFiles(), 5);
    const QList<QAction*> actions = fileMenu.actions();
    // Three original actions plus five entries, which start hidden with their number as text.
    ASSERT_EQ(actions.size(), 8);
    EXPECT_EQ(actions[0], first);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(actions[1 + i], menuEntries[i]);
        EXPECT_FALSE(actions[1 + i]->isVisible());
        EXPECT_EQ(actions[1 + i]->text(), QString::number(i));
    }
    EXPECT_EQ(actions[6], anchor);
    EXPECT_EQ(actions[7], exitAction);

    // A filtered file keeps its slot: entry 1 is hidden but still holds index 1, while an entry
    // with no file holds -1.
    entries.SetHideFilter([](const QString& file) { return file == QStringLiteral("/p/open.tsp"); });
    entries.RefreshMenu();
    EXPECT_TRUE(menuEntries[0]->isVisible());
    // Qt takes a single ampersand in action text as a shortcut mark, so it is doubled for display.
    EXPECT_EQ(menuEntries[0]->text(), QStringLiteral("/p/a&&b.tsp"));
    EXPECT_EQ(menuEntries[0]->data().toInt(), 0);
    EXPECT_FALSE(menuEntries[1]->isVisible());
    EXPECT_EQ(menuEntries[1]->data().toInt(), 1);
    EXPECT_FALSE(menuEntries[2]->isVisible());
    EXPECT_EQ(menuEntries[2]->data().toInt(), -1);

    // Adding refreshes the menu by itself. The list is now c, a&b, open, so entry 1 shows again
    // and the filtered file has moved to entry 2.
    entries.AddRecentFile(QStringLiteral("/p/c.tsp"));
    EXPECT_EQ(menuEntries[0]->text(), QStringLiteral("/p/c.tsp"));
    EXPECT_TRUE(menuEntries[1]->isVisible());
    EXPECT_FALSE(menuEntries[2]->isVisible());
    menuEntries[1]->trigger();
    EXPECT_EQ(clicked, 1);

    entries.HideMenu();
    for (const auto& entry : menuEntries)
        EXPECT_FALSE(entry->isVisible());
}

TEST(RegistryMenu, RefreshWithoutEntriesDoesNothingAndDeadEntriesAreSkipped) {
    TTessoraRegEntries entries(std::make_unique<TMemoryRegistryStore>());
    entries.RefreshMenu();
    entries.AddRecentFile(QStringLiteral("/a"));
    {
        // The menu is destroyed at the end of this block while entries lives on, so the later
        // refresh and hide must cope with actions that are gone.
        QMenu fileMenu;
        QAction* anchor = fileMenu.addSeparator();
        entries.BuildRecentFilesMenu(
            &fileMenu, anchor, [&](QAction* before, QAction* entry) { fileMenu.insertAction(before, entry); },
            {}, 4);
    }
    entries.RefreshMenu();
    entries.HideMenu();
    EXPECT_EQ(entries.RecentFileCount(), 1);
}
