/*
 * Exercises the table of user-given register names that sits behind an IO list. Edits enter either
 * through the list, which also renames the IO points, or directly through the table, and the
 * results are mostly read back as "register:name" rows. New rows go to the end, names match
 * regardless of case, and a two-register value takes two rows that are named, renamed and removed
 * together. The lookups by address and by name have to stay in step with the rows after edits,
 * synchronisation and a reload from the project document.
 */
#include "project/UserIOsInfo.h"

#include "IOListTestSupport.h"

#include "common/Raised.h"

#include "foundation/XMLBase.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class UserNamesTest : public IOListFixture {
protected:
    TUserIOsInfo& Table() const { return *FList->UserNames(); }
    // "<register>:<name>" of each entry in table order.
    QStringList Entries() const {
        QStringList entries;
        for (int i = 0; i < Table().Count(); ++i)
            entries.append(QString::number(Table().GetEntry(i)->GetAddress()) + ":" +
                           Table().GetEntry(i)->GetName());
        return entries;
    }
};

} // namespace

TEST_F(UserNamesTest, ATwoRegisterValueIsNamedAsOneOddRegisterFirst) {
    // Naming the second register, 30012, also creates the row for 30011, and the odd register
    // comes first whichever half was given.
    FList->SetRegisterName(30012, "Flow");
    EXPECT_EQ(Entries(), (QStringList{"30011:Flow", "30012:Flow"}));
    // Both halves of the pair may hold "Flow", so a check made for 30011 or 30012 passes, while a
    // register outside the pair is refused the name in any letter case.
    EXPECT_TRUE(Table().IsNameUnique("Flow", 30011));
    EXPECT_TRUE(Table().IsNameUnique("flow", 30012));
    EXPECT_FALSE(Table().IsNameUnique("FLOW", 30013));
    EXPECT_FALSE(FList->IsNameUnique("Flow", nullptr, 30021));
    EXPECT_EQ(Table().PairPartner(30011), 30012);
    EXPECT_EQ(Table().PairPartner(30012), 30011);
    EXPECT_EQ(Table().PairPartner(30062), 30061);
    // A register that holds a whole value by itself is its own partner.
    EXPECT_EQ(Table().PairPartner(30021), 30021);

    FList->SetRegisterName(30062, "Total");
    EXPECT_EQ(Entries(), (QStringList{"30011:Flow", "30012:Flow", "30061:Total", "30062:Total"}));
    FList->SetRegisterName(30011, "Meter");
    EXPECT_EQ(Entries(), (QStringList{"30011:Meter", "30012:Meter", "30061:Total", "30062:Total"}));
    // Clearing through the second half removes the row of the first half too, leaving no
    // half-named value.
    FList->ClearRegisterName(30062);
    EXPECT_EQ(Entries(), (QStringList{"30011:Meter", "30012:Meter"}));
}

TEST_F(UserNamesTest, SettingWithoutCreateChangesOnlyExistingEntries) {
    // The last argument decides whether a missing row may be created. With false the call on an
    // empty table does nothing, and on an existing row it still renames.
    Table().SetNameOfRegister(30021, "Tank", false);
    EXPECT_EQ(Table().Count(), 0);
    Table().SetNameOfRegister(30021, "Tank", true);
    Table().SetNameOfRegister(30021, "Vessel", false);
    EXPECT_EQ(Entries(), QStringList{"30021:Vessel"});
    EXPECT_EQ(Table().IndexOfName("vessel"), 0);
    // The old name must leave the name lookup when a row is renamed.
    EXPECT_EQ(Table().IndexOfName("Tank"), -1);
}

TEST_F(UserNamesTest, AFullTableRefusesANewEntry) {
    EXPECT_EQ(Table().MaxCount(), TUserIOsInfo::MaxEntries);
    Table().SetMaxCount(2);
    Table().SetNameOfRegister(30021, "Tank", true);
    Table().SetNameOfRegister(5, "Pump", true);
    // The limit applies to new rows only. Register 6 would be a third row and raises, while
    // renaming register 5 afterwards still works in the full table.
    EXPECT_EQ(RaisedText([&] { Table().SetNameOfRegister(6, "Fan", true); }),
              QStringLiteral("Exception: Maximum of (2) items reached."));
    Table().SetNameOfRegister(5, "Motor", true);
    EXPECT_EQ(Entries(), (QStringList{"30021:Tank", "5:Motor"}));
}

TEST_F(UserNamesTest, LookupsByRegisterAndName) {
    // The last pair repeats "B" in another case, so 10080 ends up without a name and the table
    // keeps five rows.
    for (const auto& [registerNumber, name] :
         {std::pair{10050, "C"}, {10003, "A"}, {30021, "T"}, {10020, "B"}, {5, "D"}, {10080, "b"}})
        FList->SetRegisterName(registerNumber, name);
    EXPECT_EQ(Table().GetRegisterUserName(10050), QStringLiteral("C"));
    EXPECT_EQ(Table().GetRegisterUserName(10080), QString());
    EXPECT_EQ(Table().GetRegisterUserName(4), QString());
    // The range result is sorted by register, not by row: 10050 was named first but comes last.
    TIORegisterUserDescriptionArray range = Table().GetUserDescriptionsInRange(10001, 19999);
    QStringList found;
    for (const TIORegisterUserDescription& entry : range)
        found.append(QString::number(entry.Register) + ":" + entry.Name);
    EXPECT_EQ(found, (QStringList{"10003:A", "10020:B", "10050:C"}));
    EXPECT_TRUE(Table().GetUserDescriptionsInRange(10004, 10019).isEmpty());
    EXPECT_EQ(Table().IndexOfAddress(5), 4);
    EXPECT_EQ(Table().IndexOfAddress(6), -1);
    // This position counts in name order, not in rows. The sorted names are A, B, C, D, T, so "b"
    // is at 1 although its row is 3, and a search starting at 2 has already passed it.
    EXPECT_EQ(Table().IndexOfNameFrom("b", 0), 1);
    EXPECT_EQ(Table().IndexOfNameFrom("b", 2), -1);
    EXPECT_EQ(Table().IndexOfName("t"), 2);
}

TEST_F(UserNamesTest, TheFirstEntryIsFoundLikeAnyOther) {
    FList->SetRegisterName(10050, "First");
    FList->SetRegisterName(10003, "Second");
    EXPECT_EQ(Table().GetRegisterUserName(10050), QStringLiteral("First"));
    EXPECT_EQ(Table().GetRegisterUserName(10003), QStringLiteral("Second"));
    // Index 0 is a valid hit, so a caller must compare with -1 and not test the result for being
    // nonzero.
    EXPECT_EQ(Table().IndexOfName("first"), 0);
}

TEST_F(UserNamesTest, AModuleNamePrefixClashesOnlyWithARegisterOfTheType) {
    for (const auto& [registerNumber, name] :
         {std::pair{30021, "Pump.PinRate1"}, {10050, "Pump"}, {10051, "Pumps.X"}, {10052, "Pumps.DO1"}})
        FList->SetRegisterName(registerNumber, name);
    // A clash needs the prefix, a dot and a register name that the given module type has. PinRate1
    // exists in type 1 but not in type 2, and the bare name "Pump" does not count.
    EXPECT_FALSE(Table().CheckModuleNamePrefix("pump", 1));
    EXPECT_TRUE(Table().CheckModuleNamePrefix("pump", 2));
    EXPECT_FALSE(Table().CheckModuleNamePrefix("PUMPS", 3));
    // "Pum" only begins the stored name; without the dot right after it there is no clash.
    EXPECT_TRUE(Table().CheckModuleNamePrefix("Pum", 1));
    EXPECT_TRUE(Table().CheckModuleNamePrefix("Valve", 1));
    FList->ClearRegisterName(10052);
    // With "Pumps.DO1" gone, "Pumps.X" remains, but X is no register of type 1.
    EXPECT_TRUE(Table().CheckModuleNamePrefix("Pumps", 1));
}

TEST_F(UserNamesTest, DeletingARowClearsTheNameEverywhere) {
    FList->SetRegisterName(1, "Valve");
    FList->SetRegisterName(30011, "Flow");
    FView.Records.clear();
    // Deleting the row also puts the point back to its default name, with one name notification.
    Table().DeleteAt(nullptr, 0, true);
    EXPECT_EQ(Point(1)->GetName(), QStringLiteral("DO1"));
    EXPECT_TRUE(Point(1)->HasDefaultName());
    EXPECT_EQ(Entries(), (QStringList{"30011:Flow", "30012:Flow"}));
    EXPECT_EQ(FView.OfKind(vnIORegisterNameChanged).size(), 1u);
    // Row 1 is the second half of the pair, and both rows go. Together with the call on the now
    // empty table this adds just one notification.
    Table().DeleteAt(nullptr, 1, true);
    EXPECT_TRUE(Entries().isEmpty());
    Table().DeleteAt(nullptr, 0, true);
    EXPECT_EQ(FView.OfKind(vnIORegisterNameChanged).size(), 2u);
}

TEST_F(UserNamesTest, SynchronisingRemovesEachUnnamedEntryOnceAndAddsNamedPoints) {
    // Writing to the table directly leaves the points unnamed, so the rows for 10002, 1 and 10001
    // have no named point behind them and are dropped. Neighbouring rows are included to show that
    // a removal does not skip the next one.
    for (const int registerNumber : {10002, 30021, 1, 10001})
        Table().SetNameOfRegister(registerNumber, "N" + QString::number(registerNumber), true);
    Point(2)->SetUserName("Fan");
    EXPECT_TRUE(FList->SyncUserNames(false));
    EXPECT_EQ(Entries(), (QStringList{"30021:N30021", "2:Fan"}));
    EXPECT_EQ(Table().GetEntry(1)->LinkedIO(), Point(2));
    // The result tells whether anything changed, so a second run right after the first reports
    // false.
    EXPECT_FALSE(FList->SyncUserNames(true));
}

TEST_F(UserNamesTest, EntriesKnowTheirPointAndDefaultName) {
    FUnit->Modules->AddDescription("EXP_IO_1", 1, 1, nullptr);
    FList->SetRegisterName(10001, "Door");
    FList->SetRegisterName(30011, "Flow");
    FList->SetRegisterName(23, "Valve");
    // The pair takes rows 1 and 2, which puts register 23 in row 3.
    EXPECT_EQ(Table().GetEntry(0)->LinkedIO(), Point(10001));
    EXPECT_EQ(Table().GetEntry(0)->GetDefaultName(), QStringLiteral("DI1"));
    EXPECT_EQ(Table().GetEntry(1)->LinkedIO(), nullptr);
    EXPECT_EQ(Table().GetEntry(2)->GetDefaultName(), QStringLiteral("Count LO"));
    // Module 1 starts at unit register 21, so 23 is its third output.
    EXPECT_EQ(Table().GetEntry(3)->GetDefaultName(), QStringLiteral("EXP_IO_1.DO3"));
    // Changing the address must refresh both the linked point and the default name.
    Table().GetEntry(3)->SetAddress(10002);
    EXPECT_EQ(Table().GetEntry(3)->GetDefaultName(), QStringLiteral("DI2"));
    EXPECT_EQ(Table().GetEntry(3)->LinkedIO(), Point(10002));
    EXPECT_TRUE(Table().CollectModTags().isEmpty());
    EXPECT_TRUE(Table().GetEntry(3)->CollectModTags().isEmpty());
}

TEST_F(UserNamesTest, AConfigurationReadAppendsItsRows) {
    FList->SetRegisterName(30021, "Tank");
    TIOTestDocument document;
    document.LoadFromText("<group name=\"IO\"><group name=\"IOUsrCfg\"><table name=\"IOUsrCfgTable\">"
                          "<tr><val>10050</val><val>Alarm</val></tr>"
                          "<tr><val>10051</val><val>Odd</val><val>3</val></tr>"
                          "</table></group></group>");
    Table().ReadFromCfg(&document, document.DocumentElement(), true, TXMLConfigFormat{});
    // The row with three cells is still appended, but as register -1 with an empty name. Existing
    // rows stay in front.
    EXPECT_EQ(Entries(), (QStringList{"30021:Tank", "10050:Alarm", "-1:"}));
    EXPECT_EQ(Table().GetRegisterUserName(10050), QStringLiteral("Alarm"));

    TIOTestDocument empty;
    empty.LoadFromText("<group name=\"IO\"/>");
    Table().ReadFromCfg(&empty, empty.DocumentElement(), true, TXMLConfigFormat{});
    EXPECT_EQ(Table().Count(), 3);
}

TEST_F(UserNamesTest, ReloadingTheProjectRebuildsTheIndexes) {
    FList->SetRegisterName(30021, "Tank");
    FList->SetRegisterName(10050, "Alarm");
    FList->SaveToProject(true, false);
    EXPECT_EQ(Table().IndexOfAddress(10050), 1);
    const TXmlNode rows = TXMLBase::FindChildByName(
        TXMLBase::FindChildByName(FDocument.Unit(), "IOs", true, 0), "UserIOsInfo", true, 0);
    TXmlNode first = TXMLBase::FindChildByName(rows, "tr", true, 0);
    // Appending a node that is already in the document moves it, so the stored order becomes
    // Alarm, Tank.
    rows.AppendChild(first);
    Table().LoadFromProject(true);
    EXPECT_EQ(Entries(), (QStringList{"10050:Alarm", "30021:Tank"}));
    // Loading replaces the rows, and both lookups must give the new positions, not those from
    // before the load.
    EXPECT_EQ(Table().IndexOfAddress(10050), 0);
    EXPECT_EQ(Table().IndexOfName("tank"), 1);
}
