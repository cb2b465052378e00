#include "ProjectFixtures.h"
#include "foundation/Exceptions.h"
#include "foundation/ViewInterface.h"
#include "mappings/ModbusTCPD8Object.h"
#include "objectmodel/FieldListDynamic.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "project/XMLConfig.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TXMLConfigFormat Format(std::int32_t version) {
    TXMLConfigFormat format;
    InitXMLConfigFormat(format);
    format.Valid = true;
    format.Version = version;
    return format;
}

// The "val" text of the item in the group path below the root; "<none>" when a step is missing.
QString Item(const TXMLConfig& document, const QStringList& groups, const QString& item) {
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
    ModbusTCPTest() {
        FProject = NewProject(QStringLiteral("D8"));
        FUnit = AsUnitD8M(FProject->Units()->AddUnit(FProject->Units()->CreateUnit(QStringLiteral("D8M"))));
        FUnit->SaveToProject(true, false);
    }
    TModbusTCP* Modbus() const { return AsModbusTCP(FUnit->ModbusTCP()); }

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

    TValueView view;
    modbus->RegisterView(&view);
    modbus->SetServerEnabled(nullptr, false);
    modbus->SetServerDeviceID(nullptr, 17);
    modbus->SetClientEnabled(nullptr, true);
    modbus->SetScanRate(nullptr, 250);
    modbus->UnregisterView(&view);
    EXPECT_EQ(view.Count, 4);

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
        try {
            mapping->SetValuesChecked(nullptr, values);
            ADD_FAILURE() << "accepted " << c.RegRemote;
        } catch (const EModbusTCPMapping& error) {
            EXPECT_EQ(error.Message(), c.Error);
        } catch (const EModbusAddressError& error) {
            EXPECT_EQ(error.Message(), c.Error);
        }
        EXPECT_EQ(mapping->GetRegRemote(), 10001) << "nothing assigned";
        EXPECT_EQ(mapping->GetRegLocal(), 10001);
        EXPECT_EQ(mapping->GetServerPort(), 502);
    }
}

TEST(ModbusMappingTest, RowsCarryTheirColumnsAndTheRegisterWithinItsGroup) {
    auto tcp = TObjectBasic::BuildWithParent<TModbusTCPMapping>(nullptr);
    tcp->SetValuesChecked(nullptr, Values(40001, 2, 4, true));
    EXPECT_EQ(RowCells(*tcp), QStringList({"40010", "2", "2", "1", "7", "10.0.0.5", "1502", "1000", "0"}));
    EXPECT_FALSE(tcp->IsLocalRS232Mapping());

    auto rtu = TObjectBasic::BuildWithParent<TModbusRTUMapping>(nullptr);
    EXPECT_EQ(RowCells(*rtu).size(), 8);
    auto perPort = TObjectBasic::BuildWithParent<TModbusRTUMapping2>(nullptr);
    perPort->SetValuesChecked(nullptr, Values(30005, 1, 3, true));
    EXPECT_EQ(RowCells(*perPort), QStringList({"40010", "1", "3", "5", "7", "0"}));
    EXPECT_EQ(perPort->GetResponseTimeout(), 0);

    const struct {
        const char* FunctionCode;
        std::int32_t RegRemote;
    } reads[] = {{"0", 1}, {"1", 10001}, {"2", 40001}, {"3", 30001}, {"4", 1}, {"5", 40001}, {"9", 1}};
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
    TModbusMappingValues values = Values(40001, 2, 4, true);
    TModbusTCPMappingBase* first = list->AddMapping(nullptr, values);
    ASSERT_TRUE(first);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_THROW(list->AddMapping(nullptr, Values(30001, 1, 3, false)), EModbusTCPMapping);
    EXPECT_EQ(list->Count(), 1) << "a refused mapping is freed, not added";

    TXMLConfig document(nullptr);
    FUnit->WriteCfgContent(&document, {}, true, Format(259));
    const QByteArray bytes = document.SaveToBytes();
    EXPECT_TRUE(bytes.contains("<table name=\"Mappings\" lock=\"replace\" ncols=\"9\" maxrows=\"100\">"));
    EXPECT_EQ(bytes.count("<val>10.0.0.5</val>"), 1) << "one row";

    while (list->Count() < 100)
        list->AddMapping(nullptr, values);
    try {
        list->AddMapping(nullptr, values);
        ADD_FAILURE() << "the 101st mapping was added";
    } catch (const EModbusTCPLimit& error) {
        EXPECT_EQ(error.Message(), "Maximum of 100 mappings reached");
    }
    EXPECT_EQ(list->Count(), 100);
}
