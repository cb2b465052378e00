#include "ConfigFixtures.h"
#include "ProjectFixtures.h"
#include "UnitTablesTestSupport.h"
#include "common/Fixtures.h"
#include "definitions/ClassListRegisterer.h"
#include "foundation/Exceptions.h"
#include "foundation/ViewInterface.h"
#include "mappings/ModbusTCPD8Object.h"
#include "mappings/SerialObject.h"
#include "objectmodel/FieldListDynamic.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "project/XMLConfig.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// The "val" text of the item in the group path below the root; "<none>" when a step is missing.
QString Item(const TXMLConfig& document, const QStringList& groups, const QString& item) {
    // Only the final "val" node is tested, so the walk relies on a missing group passing through
    // the later lookups as an empty node.
    TXmlNode node = document.DocumentElement();
    for (const QString& group : groups)
        node = TXMLBase::FindNamedChild(node, QStringLiteral("group"), true, true, 0, group);
    node = TXMLBase::FindNamedChild(node, QStringLiteral("item"), true, true, 0, item);
    const TXmlNode value = TXMLBase::FindChildByName(node, QStringLiteral("val"), true, 0);
    return value ? TXMLBase::ReadCDataText(value) : QStringLiteral("<none>");
}

// A view that keeps the senders of the 1101 records it gets.
class TValueView : public TObject, public IConfigObjView {
public:
    // The routine captures this, so the view has to be unregistered before it goes out of scope.
    // Records of other kinds are ignored, which keeps Count equal to the number of value changes.
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) {
            if (record.Kind == vnValueChanged)
                Count++;
        };
    }
    QString GetViewName() const override { return QStringLiteral("values"); }
    int Count = 0;
};

} // namespace

// The Modbus object of a D8M unit of a project made from the shipped definitions.
class ModbusTCPTest : public ProjectTest {
protected:
    // CreateUnit hands over an owning pointer and AddUnit passes it to the project's units, so
    // FUnit is a plain reference into the project. Tests work on this pointer instead of looking
    // the unit up again.
    ModbusTCPTest() {
        FProject = NewProject(QStringLiteral("D8"));
        FUnit = AsUnitD8M(FProject->Units()->AddUnit(FProject->Units()->CreateUnit(QStringLiteral("D8M"))));
        FUnit->SaveToProject(true, false);
    }
    TModbusTCP* Modbus() const { return AsModbusTCP(FUnit->ModbusTCP()); }

    // Owns the unit behind FUnit. A test that resets the project must not touch FUnit or Modbus()
    // afterwards and has to fetch the unit from the reopened project.
    std::unique_ptr<TProject> FProject;
    TUnitD8M* FUnit = nullptr;
};

TEST_F(ModbusTCPTest, TheFourSettingsRoundTripThroughBothFiles) {
    TModbusTCP* modbus = Modbus();
    ASSERT_TRUE(modbus);
    EXPECT_TRUE(modbus->GetServerEnabled());
    EXPECT_EQ(modbus->GetServerDeviceID(), 1);
    EXPECT_FALSE(modbus->GetClientEnabled());
    EXPECT_EQ(modbus->GetScanRate(), 1000);

    // The four new values differ from the defaults asserted above, so one notification per setter
    // gives 4. A setter that changed nothing, or one that notified twice, would show in the count.
    TValueView view;
    modbus->RegisterView(&view);
    modbus->SetServerEnabled(nullptr, false);
    modbus->SetServerDeviceID(nullptr, 17);
    modbus->SetClientEnabled(nullptr, true);
    modbus->SetScanRate(nullptr, 250);
    modbus->UnregisterView(&view);
    EXPECT_EQ(view.Count, 4);

    // The patterns allow attributes inside the opening tags and fix only the nesting, the order
    // and the text of the elements.
    const QString element = FUnit->UnitElement().Xml();
    for (const char* saved : {"<Server><Enabled[^>]*>0</Enabled><DeviceId[^>]*>17</DeviceId></Server>",
                              "<Client>.*<Enabled[^>]*>1</Enabled><ScanRate[^>]*>250</ScanRate>"})
        EXPECT_TRUE(element.contains(QRegularExpression(QString::fromLatin1(saved)))) << saved;

    TXMLConfig document(nullptr);
    FUnit->WriteCfgContent(&document, {}, true, Format(259));
    const QStringList server{QStringLiteral("modbus"), QStringLiteral("Server")};
    const QStringList client{QStringLiteral("modbus"), QStringLiteral("Client")};
    EXPECT_EQ(Item(document, server, QStringLiteral("Enabled")), "0");
    EXPECT_EQ(Item(document, server, QStringLiteral("DeviceId")), "17");
    EXPECT_EQ(Item(document, client, QStringLiteral("Enabled")), "1");
    EXPECT_EQ(Item(document, client, QStringLiteral("ScanRate")), "250");

    // This unit is never added to the project, so the test owns it. release() gives up the base
    // pointer and the cast result goes straight into a new owner. Starting from a unit with
    // default settings proves that the four values come from the document.
    std::unique_ptr<TUnitD8M> reread(
        AsUnitD8M(FProject->Units()->CreateUnit(QStringLiteral("D8M")).release()));
    reread->ReadCfgContent(&document, document.DocumentElement(), true, Format(259));
    TModbusTCP* read = AsModbusTCP(reread->ModbusTCP());
    EXPECT_FALSE(read->GetServerEnabled());
    EXPECT_EQ(read->GetServerDeviceID(), 17);
    EXPECT_TRUE(read->GetClientEnabled());
    EXPECT_EQ(read->GetScanRate(), 250);
}

namespace {

// A read of Count registers from RegRemote in the selected group.
TModbusMappingValues Values(std::int32_t regRemote, std::int32_t count, std::int32_t group, bool isRead) {
    // Fields not set here keep the defaults of the record, among them the response time-out. The
    // address holds its first octet in the highest byte: 0x0A000005 is 10.0.0.5. Local register,
    // device ID and port are chosen to differ from a new mapping's defaults, so an assignment can
    // be seen.
    TModbusMappingValues values;
    values.RegRemote = regRemote;
    values.Count = count;
    values.Group = group;
    values.IsRead = isRead;
    values.RegLocal = 40010;
    values.DeviceID = 7;
    values.ServerIP = 0x0A000005;
    values.ServerPort = 1502;
    return values;
}

// The "val" texts of the row written for the mapping.
QStringList RowCells(TModbusTCPMappingBase& mapping) {
    // WriteRowValues needs a parent node to put the row in, so a bare table element is loaded
    // first. The cells are then read from the returned row in column order, which lets a test
    // compare the whole row at once.
    TXMLConfig document(nullptr);
    document.LoadFromBytes("<table name=\"Mappings\"/>");
    const TXmlNode row =
        mapping.FieldList()->WriteRowValues(&document, document.DocumentElement(), true, Format(259));
    QStringList cells;
    for (TXmlNode cell = row.FirstChild(); cell; cell = cell.NextSibling())
        cells.append(TXMLBase::ReadCDataText(cell));
    return cells;
}

} // namespace

// A null Error marks an accepted case; Function is read only for those. The function code follows
// from group and direction: group 4 read gives 2, group 3 read gives 3, group 0 write gives 4. The
// two range cases fail with different messages: 10 registers from 9995 end at 10004, while 2
// registers from 19999 end at 20000. Group 4 with register 30001 is a mismatch, and group 3 cannot
// be written.
TEST(ModbusMappingTest, ValuesAreCheckedInOrderAndAFailureAssignsNothing) {
    const struct {
        std::int32_t RegRemote;
        std::int32_t Count;
        std::int32_t Group;
        bool IsRead;
        const char* Error;
        std::int32_t Function;
    } cases[] = {{40001, 125, 4, true, nullptr, 2},
                 {9995, 10, 0, true, "The address range is to large", 0},
                 {19999, 2, 1, true, "Invalid modbus Address", 0},
                 {40001, 0, 4, true, "Register count must be greater or equal to 1", 0},
                 {30001, 1, 4, true, "The register value does not match the selected IO type", 0},
                 {30001, 1, 3, false, "Can not write to input registers", 0},
                 {30001, 1, 3, true, nullptr, 3},
                 {1, 8, 0, false, nullptr, 4}};
    for (const auto& c : cases) {
        // A new mapping per case keeps the values of an accepted case from being mistaken for the
        // result of a refused one.
        auto mapping = TObjectBasic::BuildWithParent<TModbusTCPMapping>(nullptr);
        const TModbusMappingValues values = Values(c.RegRemote, c.Count, c.Group, c.IsRead);
        if (!c.Error) {
            mapping->SetValuesChecked(nullptr, values);
            EXPECT_EQ(mapping->GetFunctionCode(), c.Function) << c.RegRemote;
            EXPECT_EQ(mapping->GetRegRemote(), c.RegRemote);
            EXPECT_EQ(mapping->GetServerPort(), 1502);
            EXPECT_EQ(mapping->GetDeviceID(), 7);
            continue;
        }
        // A refusal may come as either of two exception classes, depending on which check fails.
        // Both are caught and the message tells which check it was; another exception type would
        // fail the test.
        try {
            mapping->SetValuesChecked(nullptr, values);
            ADD_FAILURE() << "accepted " << c.RegRemote;
        } catch (const EModbusTCPMapping& error) {
            EXPECT_EQ(error.Message(), c.Error);
        } catch (const EModbusAddressError& error) {
            EXPECT_EQ(error.Message(), c.Error);
        }
        // Reached by refused cases only, since accepted ones continue above. The remote register,
        // local register and port still hold their defaults 10001, 10001 and 502, although the
        // values offered 40010 and 1502, so validation finishes before the first assignment.
        EXPECT_EQ(mapping->GetRegRemote(), 10001) << "nothing assigned";
        EXPECT_EQ(mapping->GetRegLocal(), 10001);
        EXPECT_EQ(mapping->GetServerPort(), 502);
    }
}

TEST(ModbusMappingTest, RowsCarryTheirColumnsAndTheRegisterWithinItsGroup) {
    auto tcp = TObjectBasic::BuildWithParent<TModbusTCPMapping>(nullptr);
    tcp->SetValuesChecked(nullptr, Values(40001, 2, 4, true));
    // The third cell is the function code and the fourth the register counted within its group, so
    // 40001 is written as 1. The last two cells, 1000 and 0, are defaults that Values() leaves
    // alone.
    EXPECT_EQ(RowCells(*tcp), QStringList({"40010", "2", "2", "1", "7", "10.0.0.5", "1502", "1000", "0"}));
    EXPECT_FALSE(tcp->IsLocalRS232Mapping());

    auto rtu = TObjectBasic::BuildWithParent<TModbusRTUMapping>(nullptr);
    EXPECT_EQ(RowCells(*rtu).size(), 8);
    auto perPort = TObjectBasic::BuildWithParent<TModbusRTUMapping2>(nullptr);
    // The row for a port list has six cells: no server address, port number or time-out. Register
    // 30005 becomes 5, and function code 3 keeps the information that it belongs to the 30000
    // group.
    perPort->SetValuesChecked(nullptr, Values(30005, 1, 3, true));
    EXPECT_EQ(RowCells(*perPort), QStringList({"40010", "1", "3", "5", "7", "0"}));
    EXPECT_EQ(perPort->GetResponseTimeout(), 0);

    // Reading reverses the split: the function code selects the group and the fourth cell is added
    // to its base. Code 1 with cell 1 gives 10000 + 1 = 10001, and code 2 gives 40001. Codes 0 and
    // 4 both lead to group 0, codes 2 and 5 both to group 4, because they differ only in
    // direction.
    const struct {
        const char* FunctionCode;
        std::int32_t RegRemote;
    } reads[] = {{"0", 1},
                 {"1", 10001},
                 {"2", 40001},
                 {"3", 30001},
                 {"4", 1},
                 {"5", 40001},
                 // A function code outside 0 .. 5 is refused: the default 5 places the register.
                 {"9", 40001}};
    for (const auto& c : reads) {
        TXMLConfig document(nullptr);
        document.LoadFromBytes(QByteArray("<tr><val>1</val><val>1</val><val>") + c.FunctionCode +
                               "</val><val>1</val><val>1</val><val>0</val></tr>");
        auto read = TObjectBasic::BuildWithParent<TModbusRTUMapping2>(nullptr);
        read->ReadCfgContent(&document, document.DocumentElement(), true, Format(259));
        EXPECT_EQ(read->GetRegRemote(), c.RegRemote) << c.FunctionCode;
    }
}

TEST_F(ModbusTCPTest, TheClientListAddsCheckedMappingsUpToItsMaximum) {
    TModbusTCPMappings* list = Modbus()->ClientMappings();
    ASSERT_TRUE(list);
    // The same values are added again and again further down, so the list accepts duplicates and
    // the limit is the only thing that stops it.
    TModbusMappingValues values = Values(40001, 2, 4, true);
    TModbusTCPMappingBase* first = list->AddMapping(nullptr, values);
    ASSERT_TRUE(first);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_THROW(list->AddMapping(nullptr, Values(30001, 1, 3, false)), EModbusTCPMapping);
    EXPECT_EQ(list->Count(), 1) << "a refused mapping is freed, not added";

    TXMLConfig document(nullptr);
    FUnit->WriteCfgContent(&document, {}, true, Format(259));
    const QByteArray bytes = document.SaveToBytes();
    // The table announces 9 columns, matching the nine cells of a TCP row, and 100 rows, matching
    // the limit that the list enforces below.
    EXPECT_TRUE(bytes.contains("<table name=\"Mappings\" lock=\"replace\" ncols=\"9\" maxrows=\"100\">"));
    EXPECT_EQ(bytes.count("<val>10.0.0.5</val>"), 1) << "one row";

    while (list->Count() < 100)
        list->AddMapping(nullptr, values);
    // The refusal has to leave the list as it was, which the count of 100 after the handler
    // confirms.
    try {
        list->AddMapping(nullptr, values);
        ADD_FAILURE() << "the 101st mapping was added";
    } catch (const EModbusTCPLimit& error) {
        EXPECT_EQ(error.Message(), "Maximum of 100 mappings reached");
    }
    EXPECT_EQ(list->Count(), 100);
}

namespace {

TModbusMappingValues ClientValues(std::uint32_t address, std::int32_t port, std::int32_t regRemote) {
    // The group is derived by integer division: 40001 / 10000 is 4 and 30011 / 10000 is 3.
    // Registers 1 to 9999 give group 0.
    TModbusMappingValues values = Values(regRemote, 2, regRemote / 10000, true);
    values.ServerIP = address;
    values.ServerPort = port;
    values.ResponseTimeout = 1200;
    return values;
}

constexpr std::uint32_t LocalHostAddress = 0x7F000001;

// The lines of the top-level groups "modbus" and "serial" of an indented module file.
QByteArray ModbusAndSerialGroups(const QByteArray& bytes) {
    // Exactly two spaces before the tag mark a top-level group; deeper groups have more and so do
    // not change the flag. Once switched on, lines are kept until the next top-level group starts,
    // so anything that follows a kept group is part of the result too. The text must be indented
    // for this to work.
    QByteArrayList kept;
    bool inside = false;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.startsWith("  <group name=\""))
            inside = line == "  <group name=\"modbus\">" || line == "  <group name=\"serial\">";
        if (inside)
            kept.append(line);
    }
    return kept.join('\n') + '\n';
}

// A fixture that cannot be opened yields empty bytes, so it shows up as a failed comparison in the
// calling test.
QByteArray ReadFixture(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The (RegRemote, port) pairs of a unit-level RTU list.
QStringList RTURows(const TModbusRTUMappings& list) {
    // Expects a list made up of TModbusRTUMapping items. Register 30005 on serial port 0 is shown
    // as "30005@0", so one comparison covers the order, the register and the port.
    QStringList rows;
    for (int i = 0; i < list.Count(); ++i) {
        const auto* rtu = dynamic_cast<const TModbusRTUMapping*>(list.MappingAt(i));
        rows.append(QString::number(rtu->GetRegRemote()) + "@" + QString::number(rtu->GetSerialPort()));
    }
    return rows;
}

// Takes the common list type, which lets the tests use it for the client list and for the port
// lists alike.
QStringList RegRemotes(const TModbusTCPMappings& list) {
    QStringList registers;
    for (int i = 0; i < list.Count(); ++i)
        registers.append(QString::number(list.MappingAt(i)->GetRegRemote()));
    return registers;
}

// Returns void because ASSERT_TRUE needs that; a failed assertion leaves this function but not the
// calling test. The file is closed on return, so the caller can open it as a project at once.
void WriteUtf16(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    WriteAll(file, utf16.encode(text));
}

} // namespace

// A D8M unit with two client mappings, RS232 as RTU master (time-out 1500) and RS485 on expansion I/O,
// one RTU mapping on each port.
class ModbusMappingsTest : public ModbusTCPTest {
protected:
    ModbusMappingsTest() {
        // ConfigClock is a static pointer and would stay set for later tests, so the destructor
        // clears it again.
        TUnitD8Base::ConfigClock = &FixedTime;
        TModbusTCPMappings* client = Modbus()->ClientMappings();
        client->AddMapping(nullptr, ClientValues(0x0A000005, 1502, 40001));
        client->AddMapping(nullptr, 40010, 0, 1200, 502, 0x0A000006, 7, 30011, 3, true, 2);
        FUnit->RS232()->SetOperatingMode(TSerial::ModeRTUMaster);
        FUnit->RS232()->RTUMasterSettings()->SetResponseTimeout(1500);
        // The two ports get different remote registers, 30005 here and 1 on RS485, so a mapping
        // that lands in the wrong port list is noticed.
        FUnit->RS232()->RTUMappings()->AddRTUMapping(nullptr, Values(30005, 1, 3, true));
        FUnit->RS485()->RTUMappings()->AddRTUMapping(nullptr, 40010, 0, 7, 1, 0, false, 8);
    }
    ~ModbusMappingsTest() override { TUnitD8Base::ConfigClock = nullptr; }
    QByteArray Write(TUnitBase& unit, std::int32_t version, const QByteArray& start = {}) const {
        // With start given, the unit is written into that existing document, which is how the
        // tests check merging; without it the document is new. Indentation is switched on because
        // ModbusAndSerialGroups recognises groups by their leading spaces.
        TXMLConfig document(nullptr);
        if (!start.isEmpty())
            document.LoadFromBytes(start);
        document.EnableAutoIndent();
        unit.WriteCfgContent(&document, {}, true, Format(version));
        return document.SaveToBytes();
    }
    std::unique_ptr<TUnitD8M> Read(const QByteArray& bytes, std::int32_t version) const {
        // The caller owns the returned unit, which is not part of the project's unit list. It
        // begins without mappings, so whatever its lists hold was read from the bytes.
        std::unique_ptr<TUnitD8M> unit(
            AsUnitD8M(FProject->Units()->CreateUnit(QStringLiteral("D8M")).release()));
        TXMLConfig document(nullptr);
        document.LoadFromBytes(bytes);
        unit->ReadCfgContent(&document, document.DocumentElement(), true, Format(version));
        return unit;
    }
    TModbusRTUMappings2& PortList(TUnitD8M& unit, bool rs232) const {
        // The reference points into the unit, so the unit has to stay alive while the list is
        // used.
        return *(rs232 ? unit.RS232() : unit.RS485())->RTUMappings();
    }
};

TEST_F(ModbusMappingsTest, EachFormatWritesTheGoldenGroupsOnceAndReadsThemBack) {
    const struct {
        std::int32_t Version;
        const char* File;
    } cases[] = {{256, "modbus-serial-256.xml"},
                 {257, "modbus-serial-258.xml"},
                 {258, "modbus-serial-258.xml"},
                 {259, "modbus-serial-259.xml"}};
    // Versions 257 and 258 share one golden file. The golden comparison covers the two groups
    // only, while the second write is compared over the whole document.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        const QByteArray written = Write(*FUnit, c.Version);
        EXPECT_EQ(ModbusAndSerialGroups(written).toStdString(),
                  ReadFixture(ConfigFixture(c.File)).toStdString());
        EXPECT_EQ(Write(*FUnit, c.Version, written).toStdString(), written.toStdString())
            << "a second write duplicates nothing";

        auto reread = Read(written, c.Version);
        TModbusTCP* modbus = reread->ModbusTCP();
        EXPECT_EQ(RegRemotes(*modbus->ClientMappings()), QStringList({"40001", "30011"}));
        // Below 259 both port lists are written to one unit-level table with a port column, so
        // they come back as 30005@0 and 1@1 and the port lists stay empty. From 259 on it is the
        // other way round. The 1500 was set on the RS232 port, not on a mapping, so the write must
        // have copied it into the row.
        if (c.Version < 259) {
            EXPECT_EQ(RTURows(*modbus->RTUMappings()), QStringList({"30005@0", "1@1"}));
            EXPECT_EQ(modbus->RTUMappings()->GetMaxResponseTimeoutRS232(), 1500) << "the port's time-out";
            EXPECT_EQ(PortList(*reread, true).Count(), 0);
        } else {
            EXPECT_EQ(modbus->RTUMappings()->Count(), 0);
            EXPECT_EQ(RegRemotes(PortList(*reread, true)), QStringList({"30005"}));
            EXPECT_EQ(RegRemotes(PortList(*reread, false)), QStringList({"1"}));
        }
    }
}

TEST_F(ModbusMappingsTest, TheCurrentFormatIntoAnOlderFileDropsTheUnitLevelTable) {
    QByteArray older = Write(*FUnit, 258);
    // The inserted item is unknown to the unit. It tells a merge that removes the outdated table
    // apart from one that rebuilds the whole Client group.
    older.replace("<group name=\"Client\">",
                  "<group name=\"Client\"><item name=\"Extra\"><val>5</val></item>");
    const QByteArray merged = Write(*FUnit, 259, older);
    EXPECT_FALSE(merged.contains("name=\"RTUMappings\" lock=\"replace\" ncols=\"8\""))
        << "no unit-level RTU table";
    EXPECT_TRUE(merged.contains("<item name=\"Extra\">")) << "an unknown item stays";
    EXPECT_EQ(merged.count("name=\"RTUMappings\" lock=\"replace\" ncols=\"6\""), 2) << "one per port";
}

TEST_F(ModbusMappingsTest, RowCellsOutsideTheirRangeAreWrittenAsTheDefault) {
    auto tcp = TObjectBasic::BuildWithParent<TModbusTCPMapping>(nullptr);
    TModbusMappingValues values = Values(40001, 1, 4, true);
    // SetValuesChecked lets 70000 and device ID 0 through, and the limits apply when the row is
    // written: the cells show the defaults 502 and 1. Cells within their range are written
    // unchanged.
    values.ServerPort = 70000;
    values.DeviceID = 0;
    tcp->SetValuesChecked(nullptr, values);
    EXPECT_EQ(RowCells(*tcp), QStringList({"40010", "1", "2", "1", "1", "10.0.0.5", "502", "1000", "0"}));

    auto rtu = TObjectBasic::BuildWithParent<TModbusRTUMappingD8>(nullptr);
    TXMLConfig document(nullptr);
    document.LoadFromBytes("<table/>");
    // Both rows go into the same table, but the cells are counted on the returned row, so the
    // first pass does not disturb the second.
    for (std::int32_t version : {258, 259}) {
        const TXmlNode row =
            rtu->FieldList()->WriteRowValues(&document, document.DocumentElement(), true, Format(version));
        int cells = 0;
        for (TXmlNode cell = row.FirstChild(); cell; cell = cell.NextSibling())
            ++cells;
        EXPECT_EQ(cells, version < 259 ? 8 : 7) << "the D8 time-out column only below 259";
    }
}

TEST_F(ModbusMappingsTest, TheProjectFileHoldsThePortListsAndNoUnitLevelElement) {
    // SaveToProject brings the unit's element up to date and Save then writes the document to
    // disk, so the order matters for the file comparison below.
    FUnit->SaveToProject(true, true);
    FProject->GetXMLProject()->Save();
    const QString element = FUnit->UnitElement().Xml();
    EXPECT_EQ(
        element.toStdString(),
        QString::fromUtf8(ReadFixture(FixturesFolder() + "/project/d8m-modbus-unit.xml")).toStdString());
    const QString path = FProject->GetFileName();
    QString file = FileText(path);
    // The file on disk is laid out with white space between tags and a space before "/>". Both are
    // removed so that the text can be searched for the compact element.
    file.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    file.replace(QStringLiteral(" />"), QStringLiteral("/>"));
    EXPECT_TRUE(file.contains(element)) << "the UTF-16 file holds the element";

    // The file name was taken before this point, because the project and the unit in it are gone
    // now. The lists are then checked on a newly loaded unit.
    FProject.reset();
    auto opened = OpenProject(path);
    auto* unit = AsUnitD8M(opened->Units()->GetUnit(0));
    ASSERT_TRUE(unit);
    EXPECT_EQ(RegRemotes(*unit->ModbusTCP()->ClientMappings()), QStringList({"40001", "30011"}));
    EXPECT_EQ(RegRemotes(PortList(*unit, true)), QStringList({"30005"}));
    EXPECT_EQ(RegRemotes(PortList(*unit, false)), QStringList({"1"}));
    EXPECT_EQ(unit->RS232()->RTUMasterSettings()->GetResponseTimeout(), 1500);
}

TEST_F(ModbusMappingsTest, OlderProjectsLoadTheListsOfTheirVersion) {
    // Two mappings to the local host on ports 504 and 503. When the oldest version is loaded they
    // become serial mappings: 504 leads to serial port 1 and 503 to serial port 0, hence 40031@1
    // and 40021@0.
    Modbus()->ClientMappings()->AddMapping(nullptr, ClientValues(LocalHostAddress, 504, 40031));
    Modbus()->ClientMappings()->AddMapping(nullptr, ClientValues(LocalHostAddress, 503, 40021));
    FUnit->SaveToProject(true, true);
    FProject->GetXMLProject()->Save();
    const QString path = FProject->GetFileName();
    FProject.reset();
    const QString current = FileText(path);
    // A unit-level table with one mapping, 40100 on serial port 0 with time-out 2500. Here the
    // register is stored in full, unlike in a configuration row. The trailing \1 puts back the
    // start of ClientMappings that the pattern below consumes.
    const QString unitLevel =
        "<Client><RTUMappings><tr><LocalRegister>40020</LocalRegister><IOCount>3</IOCount>"
        "<FunctionCode>2</FunctionCode><DestinationRegister>40100</DestinationRegister><DeviceId>9</DeviceId>"
        "<SerialPort>0</SerialPort><ResponseTimeout>2500</ResponseTimeout><CommFailRegister>0</"
        "CommFailRegister>"
        "</tr></RTUMappings>\\1";
    // Each call starts again from the text in current, so a save made through an earlier opening
    // has no effect on the next. The version stamp and the table are patched in, the file is
    // rewritten, and a Yes is queued for a question that loading may ask. The previous project is
    // closed before the next call because they share one path.
    const auto open = [&](const char* version) {
        QString text = current;
        text.replace(QStringLiteral("SWV=\"1.7.0.170\""), QStringLiteral("SWV=\"%1\"").arg(version));
        text.replace(QRegularExpression(QStringLiteral("<Client>(\\s*<ClientMappings)")), unitLevel);
        WriteUtf16(path, text);
        FUi.QueueResult(mrYes);
        return OpenProject(path);
    };

    auto oldest = open("1.1.0.0");
    TModbusTCP* modbus = AsUnitD8M(oldest->Units()->GetUnit(0))->ModbusTCP();
    EXPECT_EQ(RegRemotes(*modbus->ClientMappings()), QStringList({"40001", "30011"}));
    EXPECT_EQ(RTURows(*modbus->RTUMappings()), QStringList({"40100@0", "40031@1", "40021@0"}))
        << "the local mappings follow the loaded ones, in order";
    oldest.reset();

    auto older = open("1.6.0.160");
    auto* unit = AsUnitD8M(older->Units()->GetUnit(0));
    modbus = unit->ModbusTCP();
    EXPECT_EQ(RTURows(*modbus->RTUMappings()), QStringList({"40100@0"}));
    EXPECT_EQ(modbus->ClientMappings()->Count(), 4) << "no conversion from 1.2.0.49 on";
    EXPECT_EQ(PortList(*unit, true).Count(), 0) << "no port lists before 1.7.0.170";
    // The 2500 comes from the inserted row. No row names port 1, so the maximum for RS485 is 0.
    EXPECT_EQ(modbus->RTUMappings()->GetMaxResponseTimeoutRS232(), 2500);
    EXPECT_EQ(modbus->RTUMappings()->GetMaxResponseTimeoutRS485(), 0);
    unit->SaveToProject(true, true);
    EXPECT_FALSE(unit->UnitElement().Xml().contains(QStringLiteral("<RTUMappings><tr>")))
        << "a save drops the unit-level element";
    older.reset();

    // The inserted table is in this file too, yet the unit-level list stays empty: from this
    // version on it is not loaded and the port lists are read instead.
    auto recent = open("1.7.0.170");
    unit = AsUnitD8M(recent->Units()->GetUnit(0));
    EXPECT_EQ(unit->ModbusTCP()->RTUMappings()->Count(), 0);
    EXPECT_EQ(RegRemotes(PortList(*unit, true)), QStringList({"30005"}));
}

TEST_F(ModbusMappingsTest, TheUpgradeMovesEachPortsMappingsAndRaisesItsTimeout) {
    TModbusRTUMappings* unitLevel = Modbus()->RTUMappings();
    // Ports alternate so that the order within each port can be checked after the move. The
    // maximum is taken per port: 20000 of 20000 and 700 for port 0, 900 of 800 and 900 for port 1.
    for (const auto& [reg, port, timeout] : {std::tuple{30001, 1, 800}, std::tuple{30002, 0, 20000},
                                             std::tuple{30003, 1, 900}, std::tuple{30004, 0, 700}}) {
        auto item = unitLevel->CreateItem();
        // The plain pointer is used to fill the item before ownership moves to the list in
        // AddNewItem.
        auto* rtu = dynamic_cast<TModbusRTUMapping*>(item.get());
        rtu->SetValuesChecked(nullptr, Values(reg, 1, 3, true));
        rtu->SetSerialPort(port);
        rtu->SetResponseTimeout(timeout);
        unitLevel->AddNewItem(std::move(item), QStringLiteral("tr"), false, nullptr, false);
    }
    EXPECT_EQ(unitLevel->GetMaxResponseTimeoutRS232(), 20000);
    EXPECT_EQ(unitLevel->GetMaxResponseTimeoutRS485(), 900);

    TModbusRTUMappings2& rs232 = *FUnit->RS232()->RTUMappings();
    // Moved mappings go behind those the port list already has, so 30005 stays first. They leave
    // the unit-level list, and with them the maximum for port 0, so a caller that needs that
    // time-out must read it before the move.
    unitLevel->MoveToPortList(rs232, true);
    EXPECT_EQ(unitLevel->GetMaxResponseTimeoutRS232(), 0) << "none left on port 0";
    EXPECT_EQ(RegRemotes(rs232), QStringList({"30005", "30002", "30004"}));
    EXPECT_EQ(RTURows(*unitLevel), QStringList({"30001@1", "30003@1"})) << "the other port's stay, in order";

    TSerialModbus* settings = FUnit->RS232()->RTUMasterSettings();
    // Taking the larger value keeps a port time-out that is already longer from being shortened;
    // here 20000 wins.
    settings->SetResponseTimeout(std::max(settings->GetResponseTimeout(), 20000));
    EXPECT_EQ(settings->GetResponseTimeout(), 20000);
    TXMLConfig document(nullptr);
    FUnit->WriteCfgContent(&document, {}, true, Format(259));
    EXPECT_EQ(Item(document, {"serial", "ttyS0", "modbus"}, QStringLiteral("RespWait")), "20000")
        << "a named item above its maximum is written as it is";
}

TEST_F(ModbusMappingsTest, EveryListAndAddPathRefusesTheHundredAndFirstMapping) {
    TModbusRTUMappings2& port = *FUnit->RS232()->RTUMappings();
    EXPECT_EQ(port.AddMapping(nullptr, Values(30001, 1, 3, true)), nullptr)
        << "no TCP mapping in a port list";
    EXPECT_THROW(port.AddRTUMapping(nullptr, Values(30001, 1, 3, false)), EModbusTCPMapping);
    EXPECT_EQ(port.Count(), 1) << "a refused mapping is freed";
    while (port.Count() < 100)
        port.AddRTUMapping(nullptr, Values(30001, 1, 3, true));

    TModbusRTUMappings& unitLevel = *Modbus()->RTUMappings();
    // AddNewItem takes default items here, which fills the list without passing through the
    // checked add calls.
    while (unitLevel.Count() < 100)
        unitLevel.AddNewItem(unitLevel.CreateItem(), QStringLiteral("tr"), false, nullptr, false);

    // The counter and the factory belong to the class, not to this test, so the counter is cleared
    // here and the factory is removed at the end. The factory produces no form; it only counts how
    // often one is requested.
    TCountedFormProbe::Requests = 0;
    TCountedFormProbe::ClassRef().SetFactory<TAddFormMaker>([](const TAddFormRequest&) -> QObject* {
        ++TCountedFormProbe::Requests;
        return nullptr;
    });
    const std::function<void()> adds[] = {[&] { port.AddRTUMapping(nullptr, Values(30001, 1, 3, true)); },
                                          [&] { unitLevel.AddMapping(nullptr, Values(30001, 1, 3, true)); },
                                          [&] {
                                              // The form class is set inside this step, and the
                                              // later AddViaForm call depends on it, so the loop
                                              // has to run first.
                                              port.SetAddFormClass(&TCountedFormProbe::ClassRef());
                                              port.AddViaForm(nullptr);
                                          }};
    for (const auto& add : adds) {
        try {
            add();
            ADD_FAILURE() << "the 101st mapping was accepted";
        } catch (const EModbusTCPLimit& error) {
            EXPECT_EQ(error.Message(), "Maximum of 100 mappings reached");
        }
    }
    EXPECT_EQ(TCountedFormProbe::Requests, 0) << "refused before the dialog";
    // With 99 mappings left the limit no longer applies, so the request reaches the factory. It
    // returns no form, and the result is null without an exception.
    port.DeleteAt(nullptr, 0, false);
    EXPECT_EQ(port.AddViaForm(nullptr), nullptr) << "no mapping after the dialog is no failure";
    EXPECT_EQ(TCountedFormProbe::Requests, 1);
    TCountedFormProbe::ClassRef().SetFactory<TAddFormMaker>({});
}

TEST_F(ModbusMappingsTest, TheMappingGridShowsTheListsMappingsThroughTheViewHooks) {
    const TClassRef frame(QStringLiteral("TFrame_ViewModbusTCPMappings"), &TObject::ClassRef());
    QObject made;
    TObjectArray objects;
    TObject* list = nullptr;
    // The factory keeps what the list passes to it and returns a known object, so comparing the
    // result with &made proves that this class was used. It captures locals by reference and is
    // meant for calls within this test only.
    frame.SetFactory<TFrameViewObjectsMaker>(
        std::function<TFrameViewObjectsMaker>([&](const TFrameViewObjectsRequest& request) {
            objects = request.Objects;
            list = request.Object;
            return &made;
        }));
    QObject groupBox;
    TModbusRTUMappings2& port = *FUnit->RS232()->RTUMappings();
    // A class of the registered name takes the program's frame's place.
    RegisterViewClass(frame);
    EXPECT_EQ(port.CreateMappingsFrame(&groupBox), &made);
    EXPECT_EQ(objects, TObjectArray{port.GetItem(0)});
    EXPECT_EQ(list, &port);
    EXPECT_EQ(Modbus()->ClientMappings()->CreateMappingsFrame(&groupBox), &made);
    // The second call replaced the captured array, which now holds the two client mappings from
    // the fixture.
    EXPECT_EQ(objects.size(), 2);
}

TEST_F(ModbusMappingsTest, AResetEmptiesTheListsWithTheSettings) {
    Modbus()->SetScanRate(nullptr, 250);
    Modbus()->ResetToDefaults(false, nullptr);
    EXPECT_EQ(Modbus()->ClientMappings()->Count(), 0);
    EXPECT_EQ(Modbus()->GetScanRate(), 1000);
    EXPECT_EQ(FUnit->RS232()->RTUMappings()->GetPortIndex(), 0);
    EXPECT_EQ(FUnit->RS485()->RTUMappings()->GetPortIndex(), 1);
    // Resetting the Modbus object leaves the serial ports alone, so the RS232 time-out is still
    // 1500.
    EXPECT_EQ(FUnit->RS232()->RTUMappings()->GetPortResponseTimeout(), 1500);
    // A list gets its port index and time-out from the port it belongs to. Built without a parent,
    // it falls back to index 1 and 1000.
    auto alone = TObjectBasic::BuildWithParent<TModbusRTUMappings2>(nullptr);
    EXPECT_EQ(alone->GetPortIndex(), 1);
    EXPECT_EQ(alone->GetPortResponseTimeout(), 1000);
}
