#include "ProjectFixtures.h"
#include "foundation/ViewInterface.h"
#include "mappings/ModbusTCPD8Object.h"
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
                              "<Client><Enabled[^>]*>1</Enabled><ScanRate[^>]*>250</ScanRate></Client>"})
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
