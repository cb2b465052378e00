/*
 * Follows the two serial ports of a D8M unit from their defaults through the setters into the
 * project file and the module configuration. Each port owns two sets of Modbus settings, and the
 * operating mode decides which of them, if any, goes into the configuration. The fixture makes a
 * project with one such unit; the tests write it to a document and look items up by path, or
 * reopen the saved project and read the ports again.
 */
#include "mappings/SerialObject.h"
#include "ConfigFixtures.h"
#include "ProjectFixtures.h"
#include "definitions/QueryNetworkFunctions.h"
#include "foundation/ViewInterface.h"
#include "objectmodel/IntegerFields.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "project/XMLConfig.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A view that keeps the kind of every record it gets but the fields' own 1100.
class TSerialKindsView : public TObject, public IConfigObjView {
public:
    TViewNotifyRoutine GetNotifyRoutine() override {
        // The routine captures this, so a view must be unregistered before it is destroyed.
        return [this](TObject*, const TViewNotification& record) {
            if (record.Kind != vnObjectChanged)
                Kinds.push_back(record.Kind);
        };
    }
    QString GetViewName() const override { return QStringLiteral("kinds"); }
    std::vector<std::int32_t> Kinds;
};

} // namespace

// The serial ports of a D8M unit of a project made from the shipped definitions.
class SerialPortTest : public ProjectTest {
protected:
    SerialPortTest() {
        FProject = NewProject(QStringLiteral("D8"));
        FUnit = AsUnitD8M(FProject->Units()->AddUnit(FProject->Units()->CreateUnit(QStringLiteral("D8M"))));
    }
    // Opening a project loads the shared tables.
    ~SerialPortTest() override {
        CountryTable().clear();
        UnitTypeTable().clear();
    }

    // The unit written into the document at the version.
    void Write(std::int32_t version, TXMLConfig& document) const {
        FUnit->WriteCfgContent(&document, {}, true, Format(version));
    }
    // The text of the item below the port's element, through the named groups; "<none>" when missing.
    static QString Item(TXMLConfig& document, const QStringList& groups, const QString& item) {
        // Goes down one named group at a time, then to the item and its value. Only the last
        // lookup is tested, so a missing link further up has to carry through as an empty node.
        TXmlNode node = document.DocumentElement();
        for (const QString& group : groups)
            node = TXMLBase::FindNamedChild(node, QStringLiteral("group"), true, true, 0, group);
        node = TXMLBase::FindNamedChild(node, QStringLiteral("item"), true, true, 0, item);
        const TXmlNode value = TXMLBase::FindChildByName(node, QStringLiteral("val"), true, 0);
        return value ? TXMLBase::ReadCDataText(value) : QStringLiteral("<none>");
    }

    std::unique_ptr<TProject> FProject;
    // Not owned: the unit belongs to the project, and this pointer is dead once FProject is reset.
    TUnitD8M* FUnit = nullptr;
};

TEST_F(SerialPortTest, NewPortsTakeTheirKindsDefaults) {
    const struct {
        TSerial* Port;
        std::int32_t Mode;
        std::int32_t PollMax;
        std::int32_t LastFlow;
    } cases[] = {{FUnit->RS232(), 0, 1, 1}, {FUnit->RS485(), 2, 3, 2}};
    // Baud rate and data format are positions in the name lists, so 6 stands for "9600". LastFlow
    // is the highest flow control choice: RS232 offers 0 and 1, RS485 offers 0 to 2.
    for (const auto& c : cases) {
        EXPECT_EQ(c.Port->GetOperatingMode(), c.Mode);
        EXPECT_EQ(c.Port->GetBaudRate(), 6);
        EXPECT_EQ(SerialBaudRateNames()[c.Port->GetBaudRate()], "9600");
        EXPECT_EQ(SerialDataFormatNames()[c.Port->GetDataFormat()], "8N1");
        EXPECT_EQ(c.Port->GetFlowControl(), 0);
        EXPECT_EQ(c.Port->GetFlowControlTexts().size() - 1, c.LastFlow);
        EXPECT_EQ(c.Port->ExpansionIOSettings()->GetConnectionsPollMax(), c.PollMax);
        TSerialModbus* master = c.Port->RTUMasterSettings();
        EXPECT_EQ(master->GetRequestPause(), 10);
        EXPECT_EQ(master->GetResponseTimeout(), 1000);
        EXPECT_EQ(master->GetMaximumTries(), 1);
        EXPECT_EQ(master->GetConnectionTimeout(), 60);
    }
    EXPECT_EQ(SerialBaudRateNames().size(), 13);
    EXPECT_EQ(SerialDataFormatNames().size(), 18);
    EXPECT_EQ(SerialDataFormatNames()[17], "7M2");
}

TEST_F(SerialPortTest, TheModeChoosesTheSettingsWritten) {
    const QStringList rs232{QStringLiteral("serial"), QStringLiteral("ttyS0")};
    const QStringList modbus = rs232 + QStringList{QStringLiteral("modbus")};
    const struct {
        std::int32_t Mode;
        const char* RespWait;
        const char* PollMax;
        const char* ConnTimeout;
    } cases[] = {{0, "<none>", "<none>", "<none>"},
                 {1, "1500", "<none>", "60"},
                 {2, "1000", "1", "60"},
                 {3, "<none>", "<none>", "<none>"}};
    TSerial* port = FUnit->RS232();
    // Only the master settings get 1500; the expansion settings keep 1000. Both are written to the
    // same modbus group, so RespWait shows which set was used: 1500 in mode 1, 1000 in mode 2,
    // nothing in modes 0 and 3.
    port->RTUMasterSettings()->SetResponseTimeout(1500);
    for (const auto& c : cases) {
        port->SetOperatingMode(c.Mode);
        TXMLConfig document(nullptr);
        Write(259, document);
        EXPECT_EQ(Item(document, modbus, QStringLiteral("RespWait")), c.RespWait) << c.Mode;
        EXPECT_EQ(Item(document, modbus, QStringLiteral("MaxUnitsToPoll")), c.PollMax) << c.Mode;
        EXPECT_EQ(Item(document, modbus, QStringLiteral("ConnTimeout")), c.ConnTimeout) << c.Mode;
        EXPECT_EQ(Item(document, rs232, QStringLiteral("DataRate")), "6");

        // This unit is never added to the project, so the test takes it out of the returned
        // pointer and owns it through the next line.
        auto reread = AsUnitD8M(FProject->Units()->CreateUnit(QStringLiteral("D8M")).release());
        std::unique_ptr<TUnitD8M> owner(reread);
        reread->ReadCfgContent(&document, document.DocumentElement(), true, Format(259));
        EXPECT_EQ(reread->RS232()->GetOperatingMode(), c.Mode);
        // In mode 2 the file holds the expansion settings, so the master settings of the fresh
        // unit stay at their default 1000.
        EXPECT_EQ(reread->RS232()->RTUMasterSettings()->GetResponseTimeout(), c.Mode == 1 ? 1500 : 1000)
            << "the settings are read by the mode just read";
    }
}

TEST_F(SerialPortTest, FlowControlRangesFollowThePortKind) {
    // The field takes 2 on both ports, although RS232 goes only up to 1; the range shows its
    // effect when the project is opened again, where RS232 falls back to 0.
    FUnit->RS232()->FlowControlField()->SetAsInteger(2);
    FUnit->RS485()->FlowControlField()->SetAsInteger(2);
    FUnit->SaveToProject(true, true);
    // The path is copied before the project is destroyed. From the reset on, FUnit must not be
    // used, and the test works with the unit of the reopened project.
    const QString path = FProject->GetFileName();
    FProject.reset();
    auto opened = OpenProject(path);
    auto* reloaded = AsUnitD8M(opened->Units()->GetUnit(0));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->RS232()->GetFlowControl(), 0) << "XON/XOFF is out of the RS232 range";
    EXPECT_EQ(reloaded->RS485()->GetFlowControl(), 2);
    TXMLConfig written(nullptr);
    reloaded->WriteCfgContent(&written, {}, true, Format(259));
    EXPECT_EQ(Item(written, {QStringLiteral("serial"), QStringLiteral("ttyS0")}, QStringLiteral("FlowCtrl")),
              "0");
    EXPECT_EQ(Item(written, {QStringLiteral("serial"), QStringLiteral("ttyS1")}, QStringLiteral("FlowCtrl")),
              "2");
}

TEST_F(SerialPortTest, SettersSaveMarkAndNotifyWithTheirKinds) {
    FUnit->SaveToProject(true, false);
    TSerial* port = FUnit->RS485();
    TSerialKindsView view;
    port->RegisterView(&view);
    TSerialKindsView settingsView;
    port->ExpansionIOSettings()->RegisterView(&settingsView);
    port->SetBaudRateNotify(nullptr, 7);
    port->SetDataFormatNotify(nullptr, 10);
    port->SetFlowControlNotify(nullptr, 2);
    port->SetOperatingModeNotify(nullptr, 1);
    port->ExpansionIOSettings()->SetConnectionsPollMaxNotify(nullptr, 5);
    port->RTUMasterSettings()->SetResponseTimeout(2000);
    // The kinds come in call order and their numbers do not follow it: baud rate, data format,
    // flow control, mode. The last entry comes from the poll maximum, a change in the port's own
    // settings object that reaches the views of both.
    EXPECT_EQ(view.Kinds, (std::vector<std::int32_t>{vnSerialSetting1, vnSerialSetting4, vnSerialSetting5,
                                                     vnSerialSetting3, vnValueChanged}))
        << "the raise of the response time-out tells nobody";
    EXPECT_EQ(settingsView.Kinds, std::vector<std::int32_t>{vnValueChanged});
    // Both views are locals, while the port lives on until the fixture is destroyed.
    port->UnregisterView(&view);
    port->ExpansionIOSettings()->UnregisterView(&settingsView);

    const QString element = FUnit->UnitElement().Xml();
    // The port is in mode 1 now, where the configuration leaves MaxUnitsToPoll out, yet the
    // project element must hold the values of both settings objects. The patterns allow attributes
    // inside the opening tag.
    for (const char* saved : {"<DataRate[^>]*>7</DataRate>", "<MaxUnitsToPoll[^>]*>5</MaxUnitsToPoll>",
                              "<RespWait[^>]*>2000</RespWait>"})
        EXPECT_TRUE(element.contains(QRegularExpression(QString::fromLatin1(saved))))
            << saved << " saved at once";
    // The search is limited to this one element, since ConnTimeout may stand elsewhere in the
    // unit.
    const qsizetype proprietary = element.indexOf(QStringLiteral("<modbusProprietory>"));
    const qsizetype end = element.indexOf(QStringLiteral("</modbusProprietory>"), proprietary);
    EXPECT_FALSE(element.mid(proprietary, end - proprietary).contains(QStringLiteral("ConnTimeout")))
        << "the fixed time-out stays out of the project file";
}
