/*
 * Checks how a list of IO points is written to the IO group of a configuration document and read
 * back. The list from the base fixture is changed, written under the root group and compared byte
 * for byte with stored XML files. Reading goes the other way, from a stored file into a fresh list
 * at defaults, so a changed value must have come from the read. Further tests remove a row, a
 * table or the whole group to show what the read leaves alone and what it presets.
 */
#include "project/IOsObject.h"

#include "ConfigFixtures.h"
#include "IOListTestSupport.h"

#include "foundation/XmlTestSupport.h"
#include "project/IOAnalogueObject.h"
#include "project/UserIOsInfo.h"
#include "project/XMLConfig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A module configuration document with its root group "D8Config".
class TConfigDocument : public TXMLConfig {
public:
    TConfigDocument() : TXMLConfig(nullptr) {
        // Reading and writing take the root as the parent of the IO group, so an otherwise empty
        // document still needs one.
        SetDocumentElement(CreateNamedElement(QStringLiteral("group"), QStringLiteral("D8Config")));
    }
    explicit TConfigDocument(const QByteArray& bytes) : TXMLConfig(nullptr) { LoadFromBytes(bytes); }
    TXmlNode Root() const { return DocumentElement(); }
    TXmlNode IOGroup() const { return FindNamedChild(Root(), "group", true, true, 0, "IO"); }
    // Searches inside the IO group, so a table of the same name elsewhere in the document is not
    // picked up.
    TXmlNode Table(const char* name) const { return FindNamedChild(IOGroup(), "table", true, true, 0, name); }
};

class IOGroupTest : public IOListFixture {
protected:
    // Settings of every point class and two user names.
    void ChangeSettings() {
        // These values are also stored in io-group.xml, so a change here needs the same change in
        // that file and in the expectations of the read tests.
        AsIOAot(Point(40001))->SetFailSafeTime(30);
        AsIOAot(Point(40002))->SetFailSafeValue(4.5);
        AsIOAin(Point(30001))->SetFilterTime(2.5);
        AsIOAin(Point(30004))->SetSetPointInvert(true);
        AsIODot(Point(2))->SetFailSafeState(true);
        AsIODin(Point(10002))->SetDebounceTime(0.25);
        AsIOPot(Point(40009))->SetUpdateTime(7);
        FList->SetRegisterName(30001, "Flow");
        // The test list has no point at register 30021, only a catalogue entry, so this covers a
        // user name that belongs to no point.
        FList->SetRegisterName(30021, "Tank");
    }
    // Starts from a new document on each call, so the bytes depend on the list and the flag, not
    // on an earlier write.
    QByteArray Written(TIOs& list, bool items) const {
        TConfigDocument document;
        list.WriteIOGroup(&document, document.Root(), items, FFormat);
        return document.SaveToBytes();
    }
    // A list of the test unit type with its points at their defaults.
    std::unique_ptr<TIOs> FreshList() {
        // The caller owns the list, but it has the fixture's unit as parent and uses the fixture's
        // catalogue record, so it must not outlive the fixture.
        auto list = TObjectBasic::BuildWithParent<TIOs>(FUnit.get());
        BindCatalogue(*list, FCatalogue.Record);
        AddTestPoints(*list, FCatalogue.Record);
        return list;
    }

    TXMLConfigFormat FFormat;
};

} // namespace

TEST_F(IOGroupTest, WrittenWithItemsAndWithout) {
    ChangeSettings();
    EXPECT_EQ(Written(*FList, true).toStdString(), ReadFile(ConfigFixture("io-group.xml")).toStdString());
    EXPECT_EQ(Written(*FList, false).toStdString(),
              ReadFile(ConfigFixture("io-group-empty.xml")).toStdString());
}

TEST_F(IOGroupTest, WritingAgainReplacesTheTablesInPlace) {
    ChangeSettings();
    // Starts from a document whose tables were written without items. The first write must fill
    // them and the second must change nothing; a table added again instead of replaced would show
    // up as extra bytes.
    TConfigDocument document(ReadFile(ConfigFixture("io-group-empty.xml")));
    FList->WriteIOGroup(&document, document.Root(), true, FFormat);
    EXPECT_EQ(document.SaveToBytes().toStdString(), ReadFile(ConfigFixture("io-group.xml")).toStdString());
    FList->WriteIOGroup(&document, document.Root(), true, FFormat);
    EXPECT_EQ(document.SaveToBytes().toStdString(), ReadFile(ConfigFixture("io-group.xml")).toStdString());
}

TEST_F(IOGroupTest, ReadingBackGivesTheSameSettingsAndBytes) {
    TConfigDocument document(ReadFile(ConfigFixture("io-group.xml")));
    const std::unique_ptr<TIOs> list = FreshList();
    list->ReadIOGroup(&document, document.Root(), true, FFormat);
    EXPECT_EQ(AsIOAot(list->FindIOByRegister(40001))->GetFailSafeTime(), 30);
    // Reading first presets the analogue outputs to 120, so the 0 here proves that the stored row
    // was applied over the preset.
    EXPECT_EQ(AsIOAot(list->FindIOByRegister(40002))->GetFailSafeTime(), 0);
    EXPECT_EQ(AsIOAot(list->FindIOByRegister(40002))->GetFailSafeValue(), 4.5);
    EXPECT_EQ(AsIOAin(list->FindIOByRegister(30001))->GetFilterTime(), 2.5);
    EXPECT_TRUE(AsIOAin(list->FindIOByRegister(30004))->GetSetPointInvert());
    EXPECT_TRUE(AsIODot(list->FindIOByRegister(2))->GetFailSafeState());
    EXPECT_EQ(AsIODin(list->FindIOByRegister(10002))->GetDebounceTime(), 0.25);
    EXPECT_EQ(AsIOPot(list->FindIOByRegister(40009))->GetUpdateTime(), 7);
    EXPECT_EQ(list->GetRegisterName(30001), QStringLiteral("Flow"));
    EXPECT_EQ(list->GetRegisterName(30021), QStringLiteral("Tank"));
    EXPECT_TRUE(list->UserNamesSynchronised());
    // Writing the list again catches settings that the checks above do not name.
    EXPECT_EQ(Written(*list, true).toStdString(), ReadFile(ConfigFixture("io-group.xml")).toStdString());
}

TEST_F(IOGroupTest, ATableWithAnotherRowCountChangesNoPointOfItsClass) {
    TConfigDocument document(ReadFile(ConfigFixture("io-group.xml")));
    // With one row fewer than there are points, the rows can no longer be matched, so the whole
    // class is skipped: the filter time stays at 5 and the name at AI1. The digital input and
    // analogue output tables are still read.
    TXmlNode row = TXMLBase::FindChildByName(document.Table("AIn"), "tr", true, 0);
    TXMLBase::RemoveNode(row);
    const std::unique_ptr<TIOs> list = FreshList();
    list->ReadIOGroup(&document, document.Root(), true, FFormat);
    EXPECT_EQ(AsIOAin(list->FindIOByRegister(30001))->GetFilterTime(), 5);
    EXPECT_FALSE(AsIOAin(list->FindIOByRegister(30004))->GetSetPointInvert());
    EXPECT_EQ(list->GetRegisterName(30001), QStringLiteral("AI1"));
    EXPECT_EQ(AsIODin(list->FindIOByRegister(10002))->GetDebounceTime(), 0.25);
    EXPECT_EQ(AsIOAot(list->FindIOByRegister(40001))->GetFailSafeTime(), 30);
}

TEST_F(IOGroupTest, AnalogueOutputsArePresetTo120SecondsBeforeReading) {
    TConfigDocument document(ReadFile(ConfigFixture("io-group.xml")));
    TXmlNode outputs = document.Table("AOt");
    // With its table gone, the preset is all that the analogue outputs get. Register 40009 still
    // reads 7, so its point is stored in another table.
    TXMLBase::RemoveNode(outputs);
    const std::unique_ptr<TIOs> list = FreshList();
    list->ReadIOGroup(&document, document.Root(), true, FFormat);
    EXPECT_EQ(AsIOAot(list->FindIOByRegister(40001))->GetFailSafeTime(), 120);
    EXPECT_EQ(AsIOAot(list->FindIOByRegister(40002))->GetFailSafeTime(), 120);
    EXPECT_EQ(AsIOPot(list->FindIOByRegister(40009))->GetUpdateTime(), 7);

    // A document with no IO group at all still triggers the preset and leaves the user names
    // synchronised.
    TConfigDocument bare;
    const std::unique_ptr<TIOs> other = FreshList();
    other->ReadIOGroup(&bare, bare.Root(), true, FFormat);
    EXPECT_EQ(AsIOAot(other->FindIOByRegister(40002))->GetFailSafeTime(), 120);
    EXPECT_TRUE(other->UserNamesSynchronised());
}

TEST_F(IOGroupTest, WithoutItemsOnlyTheNamesAreRead) {
    TConfigDocument document(ReadFile(ConfigFixture("io-group.xml")));
    const std::unique_ptr<TIOs> list = FreshList();
    list->ReadIOGroup(&document, document.Root(), false, FFormat);
    EXPECT_EQ(list->UserNames()->GetRegisterUserName(30021), QStringLiteral("Tank"));
    EXPECT_EQ(list->GetRegisterName(30021), QStringLiteral("Tank"));
    // Compared with another fresh list, so the test does not depend on what the default debounce
    // time is.
    EXPECT_EQ(AsIODin(list->FindIOByRegister(10002))->GetDebounceTime(),
              AsIODin(FreshList()->FindIOByRegister(10002))->GetDebounceTime());
    // The stored time is 30, but its row is not read; the preset to 120 happens even without
    // items.
    EXPECT_EQ(AsIOAot(list->FindIOByRegister(40001))->GetFailSafeTime(), 120);
}
