// An engineer's day through the program's own windows, from its start: a project with two radio networks,
// a gateway, two radio units and a broadcast group, their points and mappings, saved and reopened against
// golden files, programmed into and loaded back from the simulated D8 module, the simulated VTQ module
// configured, and every report written. A screenshot at each step.
#include "shell/support/MappingSteps.h"
#include "shell/support/ModuleSteps.h"
#include "shell/support/ShellTestSupport.h"

#include "common/Fixtures.h"
#include "comms/EthernetCommsObject.h"
#include "comms/gui/FormViewUnitMonitorComms.h"
#include "comms/gui/FormViewUnitTerminal.h"
#include "comms/support/SimulatedD8Module.h"
#include "expansion/support/PtyPair.h"
#include "expansion/support/SimulatedVtqModule.h"
#include "foundation/ComPortResolver.h"
#include "foundation/IPAddressUtils.h"
#include "mappings/DNP3Objects.h"
#include "mappings/Mappings2Object.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/SerialObject.h"
#include "mappings/gui/FormViewDNP3Scaling.h"
#include "mappings/gui/FormViewMapping.h"
#include "mappings/gui/FrameViewIOAssociation.h"
#include "mappings/gui/FrameViewMappingsEdit.h"
#include "mappings/gui/FrameViewModbusTCP.h"
#include "mappings/gui/FrameViewModbusTCPMappings.h"
#include "mappings/gui/FrameViewSerial.h"
#include "mappings/gui/GridViewIOAssociation.h"
#include "project/IOAddressingRestrictions.h"
#include "project/IOsObject.h"
#include "project/ProjectObject.h"
#include "project/SensitivityBlockObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/UpdateFailureObject.h"
#include "project/VTQDeviceDescriptionObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FormViewNetworkUnitRadio.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewIOScalingEdit3.h"
#include "shell/gui/FrameViewIOsBase.h"
#include "shell/gui/FrameViewIOsD8.h"
#include "shell/gui/FrameViewUnit.h"
#include "shell/gui/FrameViewUnitD8M.h"
#include "shell/gui/FrameViewUnitThermocouple.h"
#include "shell/gui/FrameViewUnits.h"
#include "shell/gui/FrameViewUserIOsConfig.h"
#include "views/CanvasFunctionsIO.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameIPAddresAndSubnet.h"
#include "views/FrameIPAddress.h"
#include "views/FrameListItemSelector.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewFieldIOSelector.h"
#include "views/FrameViewFieldSpinEdit.h"
#include "views/FrameViewFieldString.h"
#include "views/FrameViewTableManager.h"
#include "views/GridsOverride.h"

#include "foundation/gui/SpinEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The gateway, the two radio units and the broadcast group, with their notes.
const QString ScenarioGateway = QStringLiteral("Gateway House");
const QString ScenarioPumps = QStringLiteral("Pump Station");
const QString ScenarioTank = QStringLiteral("Tank Farm");
const QString ScenarioGroup = QStringLiteral("All Pumps");
const QString ScenarioSouth = QStringLiteral("South Field");
const QString ScenarioNetwork = QStringLiteral("North Field");

// The golden file of that name.
QString ScenarioGoldenPath(const QString& name) {
    return FixturesFolder() + QStringLiteral("/scenario/") + name;
}

// The file's text with its time stamps masked.
QString ScenarioMasked(QString text) {
    static const QRegularExpression date(QStringLiteral("Date=\"[^\"]*\""));
    static const QRegularExpression version(
        QStringLiteral("(<item name=\"CfgVersion\">\\s*<val>)[^<]*(</val>)"));
    text.replace(date, QStringLiteral("Date=\"*\""));
    text.replace(version, QStringLiteral("\\1*\\2"));
    return text;
}

// Compares the text, masked, with the golden file; with TESSORA_WRITE_GOLDEN set to a folder (the
// fixtures' "scenario" folder of the sources), writes the golden file there instead.
void ScenarioExpectGolden(const QString& text, const QString& name) {
    const QString masked = ScenarioMasked(text);
    const QString folder = qEnvironmentVariable("TESSORA_WRITE_GOLDEN");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        WriteAll(file, masked.toUtf8());
        return;
    }
    const QString path = ScenarioGoldenPath(name);
    const QByteArray golden = FileBytesOf(path);
    ASSERT_FALSE(golden.isEmpty()) << "no golden file " << path.toStdString();
    EXPECT_EQ(masked, QString::fromUtf8(golden)) << name.toStdString();
}

constexpr int ScenarioModuleWaitMs = 30000;
// The module configuration format of the golden files: the one with the DNP3 and Modbus tables.
constexpr int ScenarioFormat = 259;
constexpr std::uint8_t ScenarioVtqAddress = 100;
// A radio request of node 1 to node 9 as the module's traffic monitor reports it.
const QString ScenarioMonitorLine = QStringLiteral("13:05:09 Tx F12 [3] (4) 00 80 00 07 00 09 00 01 00 00");

class WholeProgramEndToEnd : public testing::Test {
protected:
    // The simulated module with the radio and locale of the project's country, reached through the
    // developer settings' ports.
    void SetUp() override {
        Module.SetFile(SimulatedD8Module::ConfigFile, SimulatedD8ConfigFileAU());
        SimulatedD8Settings settings = Module.Settings();
        settings.MonitorLines = {ScenarioMonitorLine};
        settings.MonitorLinePauseMs = 100;
        Module.SetSettings(settings);
        ASSERT_TRUE(Module.Start());
        ASSERT_TRUE(
            Sandbox.SetDeveloperValue(QStringLiteral("TelnetPort"), QString::number(Module.TelnetPort())));
        ASSERT_TRUE(Sandbox.SetDeveloperValue(QStringLiteral("FtpPort"), QString::number(Module.FtpPort())));
        // The simulated VTQ module behind COM250, the only port offered.
        TComPortResolver::Instance().SetDeviceLister([] { return QStringList(); });
        Vtq = std::make_unique<SimulatedVtqModule>(Pty.MasterFd(), ScenarioVtqAddress,
                                                   SimulatedVtqModule::AnalogueOutput);
        QFile ini(Sandbox.ProgramPath(QStringLiteral("Tessora.INI")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        QString text = QString::fromLatin1(ini.readAll());
        ini.close();
        ASSERT_TRUE(text.contains(QStringLiteral("[COM_PORTS]")));
        text.replace(QStringLiteral("[COM_PORTS]"), "[COM_PORTS]\r\nCOM250=" + Pty.SlavePath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        WriteAll(ini, text.toLatin1());
    }
    void TearDown() override {
        Sandbox.Stop();
        TComPortResolver::Instance().SetMappedPorts({});
        TComPortResolver::Instance().SetDeviceLister(nullptr);
    }
    TForm_Main& Main() const { return *Sandbox.Main(); }
    TFrame_ViewConfigNavigator& Navigator() const { return *Main().Navigator(); }
    QTreeWidgetItem* ProjectNode() const { return Navigator().TreeView->topLevelItem(0); }
    TProject* Project() const { return Navigator().GetSelectedProject(); }
    QTreeWidgetItem* UnitsNode() const { return ChildNamed(ProjectNode(), QStringLiteral("Units")); }
    QTreeWidgetItem* UnitNode(const QString& name) const {
        QTreeWidgetItem* node = ChildNamed(UnitsNode(), name);
        EXPECT_NE(node, nullptr) << "no unit node " << name.toStdString();
        return node;
    }
    TUnitBase* Unit(const QString& name) const { return Project()->Units()->FindUnitByName(name); }
    template <class T> T* Show(QTreeWidgetItem* node) { return ShowNodeFrame<T>(Main(), node); }
    void Screenshot(const QString& name) {
        RunMainWindowEvents();
        SaveScreenshot(Main(), name);
    }
    QStringList Errors() const { return Sandbox.Ui.Texts(TMsgDlgType::Error); }

    // Ends an edit as leaving the control does.
    static void Leave(QWidget* control) {
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(control, &leave);
        RunMainWindowEvents();
    }
    static void PressEnter(QWidget* control) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &enter);
        RunMainWindowEvents();
    }

    void NewProject();
    void AddNetwork(const QString& networkName, int systemAddress, int band, const QString& screenshot);
    void AddUnits();
    void NameUnit(const QString& shown, const QString& name, const QString& note);
    void PlaceRadioUnit(const QString& name, int network, const QString& address);
    QTreeWidgetItem* IONode(const QString& unit, const QString& kind) const {
        return ChildNamed(ChildNamed(UnitNode(unit), QStringLiteral("IO")), kind);
    }
    void EditPoints();
    void NameRegister();
    void SetThermocouple();
    void ExpectPointsBack();
    void AddRadioMapping(int type, const QString& name, const QList<std::pair<int, int>>& registers,
                         const QString& screenshot);
    void AddModbusClientMapping();
    void AddSerialMapping();
    void ExpectMappingsBack();
    void AddSensitivityAndFailSafeBlocks();
    void AddExpansionModuleAndDnp3Points();
    TDNP3Outstation* Outstation(const QString& unit) const {
        return AsDNP3Outstation(Unit(unit)->FindObjectBase(QStringLiteral("DNP3_1/Outstation")));
    }
    void WriteReports();
    // Presses the table's button; the Modbus mapping dialog that opens is acted on; whether it showed.
    static bool ScenarioModbusDialog(TFrame_ViewModbusTCPMappings& table,
                                     const std::function<void(TModbusMappingForm&)>& action);
    void SaveCloseAndReopen();
    void ExpectStepsOneToFourBack();

    void ProgramAndLoadBack();
    void TalkToTheModule();
    void ConfigureTheExpansionModule();

    SimulatedD8Module Module;
    PtyPair Pty;
    std::unique_ptr<SimulatedVtqModule> Vtq;
    TProgramSandbox Sandbox;
    QString Path = Sandbox.WorkPath(QStringLiteral("North Field Plant.cdb"));
};

// Step 1: File/New with a country.
void WholeProgramEndToEnd::NewProject() {
    ASSERT_TRUE(Sandbox.Ready());
    ASSERT_NE(Sandbox.Start(), nullptr);
    Main().resize(1024, 700);
    Main().show();
    RunMainWindowEvents();
    const TNextModal location(QStringLiteral("Form_ViewProjectLocationSelection"), [](TModalWindow& window) {
        auto* countries = window.Find<QComboBox>(QStringLiteral("ComboBox_CountryLocation"));
        ASSERT_NE(countries, nullptr);
        window.Choose(QStringLiteral("ComboBox_CountryLocation"), 0);
        SaveScreenshot(window.Widget(), QStringLiteral("scenario-01-country"));
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    Sandbox.Ui.QueueFileName(true, Path);
    Main().M_New->trigger();
    RunMainWindowEvents();
    ASSERT_TRUE(location.Acted());
    ASSERT_NE(Project(), nullptr);
    EXPECT_TRUE(QFile::exists(Path));
}

// Step 1: a radio network with its name, system address and radio band; the first one added is the
// project's default.
void WholeProgramEndToEnd::AddNetwork(const QString& networkName, int systemAddress, int band,
                                      const QString& screenshot) {
    auto* table =
        Show<TFrame_ViewTableManager>(ChildNamed(ProjectNode(), QStringLiteral("System Radio Networks")));
    ASSERT_NE(table, nullptr);
    const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"), [&](TModalWindow& window) {
        auto* name = window.Find<TFrame_ViewFieldString>(QStringLiteral("Frame_ViewFieldStringNetworkName"));
        auto* system = window.Find<TFrame_ViewFieldSpinEdit>(QStringLiteral("Frame_SystemAddress"));
        auto* bands =
            window.Find<TFrame_ViewFieldComboBox>(QStringLiteral("Frame_ViewFieldComboBoxZEPMRFBand"));
        ASSERT_TRUE(name && system && bands);
        name->Edit_FieldValue->setText(networkName);
        Q_EMIT name->Edit_FieldValue->editingFinished();
        system->SpinEdit->SetValue(systemAddress);
        bands->ComboBox->setCurrentIndex(band);
        Q_EMIT bands->ComboBox->activated(band);
        if (!screenshot.isEmpty())
            SaveScreenshot(window.Widget(), screenshot);
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    ButtonOf(*table, QStringLiteral("BitBtn_Add"))->click();
    RunMainWindowEvents();
    ASSERT_TRUE(edit.Acted());
}

// Step 2: the units from the unit type selection.
void WholeProgramEndToEnd::AddUnits() {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(AddUnitThroughTypeSelection(Main(), QStringLiteral("D8 Mesh Unit")));
    NameUnit(ChildTexts(UnitsNode()).value(0), ScenarioGateway, QStringLiteral("Gateway to SCADA"));
    NameUnit(ChildTexts(UnitsNode()).value(1), ScenarioPumps, QStringLiteral("Three pumps, north"));
    NameUnit(ChildTexts(UnitsNode()).value(2), ScenarioTank, QStringLiteral("Tank level, alarms"));

    // The gateway: its gateway mode.
    auto* gateway = Show<TFrame_ViewUnitD8M>(UnitNode(ScenarioGateway));
    ASSERT_NE(gateway, nullptr);
    gateway->CheckBox_RadioGatewayEnabled->click();
    RunMainWindowEvents();
    EXPECT_TRUE(Unit(ScenarioGateway)->GetGatewayMode());
    Screenshot(QStringLiteral("scenario-02-gateway"));

    // The broadcast group, then the radio units: the pumps on the second network, the tank with a radio
    // address of its own.
    ASSERT_TRUE(AddUnitThroughTypeSelection(Main(), QStringLiteral("D8 Broadcast Group")));
    ASSERT_EQ(Project()->Units()->Count(), 4);
    NameUnit(ChildTexts(UnitsNode()).value(3), ScenarioGroup, QStringLiteral("Every pump at once"));
    EXPECT_EQ(ChildTexts(UnitsNode()),
              QStringList({ScenarioGateway, ScenarioPumps, ScenarioTank, ScenarioGroup}));
    PlaceRadioUnit(ScenarioPumps, 1, QString());
    PlaceRadioUnit(ScenarioTank, 0, QStringLiteral("192.168.50.20"));

    // The broadcast group: its broadcast address and unit address.
    auto* group = Show<TFrame_ViewUnit>(UnitNode(ScenarioGroup));
    ASSERT_NE(group, nullptr);
    Sandbox.Ui.QueueNumber(true, 300);
    group->BitBtn_BroadcastAddress->click();
    RunMainWindowEvents();
    EXPECT_EQ(group->Label_BroadcastAddress->text(), "300");
    {
        const TNextModal dialog(QStringLiteral("Form_UnitAddressChange"), [](TModalWindow& window) {
            auto* selector =
                window.Find<TFrame_ListItemSelector>(QStringLiteral("Frame_ListItemSelectorAddress"));
            ASSERT_NE(selector, nullptr);
            EXPECT_FALSE(selector->Edit()->text().isEmpty());
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        group->BitBtn_UnitAddress->click();
        RunMainWindowEvents();
        EXPECT_TRUE(dialog.Acted());
    }
    Screenshot(QStringLiteral("scenario-02-units"));
}

// Step 2: the unit's name and note typed into its frame.
void WholeProgramEndToEnd::NameUnit(const QString& shown, const QString& name, const QString& note) {
    auto* frame = Show<TFrame_ViewUnitBase>(UnitNode(shown));
    ASSERT_NE(frame, nullptr);
    frame->Edit_UnitName->setText(name);
    PressEnter(frame->Edit_UnitName);
    frame->Memo_Notes->setPlainText(note);
    Leave(frame->Memo_Notes);
    EXPECT_EQ(Unit(name)->GetNote(), note);
}

// Step 2: the unit's radio network chosen (the question answered Yes) and its radio address edited.
void WholeProgramEndToEnd::PlaceRadioUnit(const QString& name, int network, const QString& address) {
    auto* frame = Show<TFrame_ViewUnitD8M>(UnitNode(name));
    ASSERT_NE(frame, nullptr);
    auto* networks = dynamic_cast<TFrame_ViewFieldComboBox*>(frame->NetworkSelectionEditor());
    ASSERT_NE(networks, nullptr);
    ASSERT_EQ(networks->ComboBox->count(), 2);
    if (networks->ComboBox->currentIndex() != network) {
        Sandbox.Ui.QueueResult(mrYes);
        networks->ComboBox->setCurrentIndex(network);
        Q_EMIT networks->ComboBox->activated(network);
        RunMainWindowEvents();
        EXPECT_EQ(Unit(name)->RadioNetworkID(), QStringLiteral("RadNet%1").arg(network + 1));
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    if (address.isEmpty())
        return;
    Sandbox.Ui.QueueResult(mrOk);
    const TNextModal dialog(QStringLiteral("Form_ViewNetworkUnitRadio"), [&address](TModalWindow& window) {
        auto* radio = qobject_cast<TForm_ViewNetworkUnitRadio*>(&window.Widget());
        ASSERT_NE(radio, nullptr);
        radio->Frame_IPConfig->Frame_IPAddress->SetAddress(ParseIPAddress(address));
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    frame->BitBtn_RadioIPEdit->click();
    RunMainWindowEvents();
    EXPECT_TRUE(dialog.Acted());
    EXPECT_EQ(frame->Edit_IPAddress->text(), address);
}

// Step 3: a digital output and an analogue input of the pumps edited in "IO Edit" from their rows, the
// input scaled in the dialog's scaling editor.
void WholeProgramEndToEnd::EditPoints() {
    auto* outputs = Show<TFrame_ViewDigitalOutputs>(IONode(ScenarioPumps, QStringLiteral("Digital Outputs")));
    ASSERT_NE(outputs, nullptr);
    {
        const TNextModal edit(QStringLiteral("Form_ViewIOEdit"), [](TModalWindow& window) {
            window.Enter(QStringLiteral("Edit_Name"), QStringLiteral("Pump Run"));
            window.Find<QAbstractButton>(QStringLiteral("CheckBox_FailSafeDisable"))->click();
            for (auto* button :
                 window.Find(QStringLiteral("RadioGroup_FailSafeState"))->findChildren<QRadioButton*>())
                if (button->text().remove(QLatin1Char('&')) == "On")
                    button->click();
            SaveScreenshot(window.Widget(), QStringLiteral("scenario-03-digital-output"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        TDrawGrid* grid = outputs->FrameTable()->DrawGrid();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
        RunMainWindowEvents();
        ASSERT_TRUE(edit.Acted());
    }
    EXPECT_EQ(IOTableCell(*outputs, 1, "Name"), "Pump Run");
    EXPECT_EQ(IOTableCell(*outputs, 1, "Fail-Safe State"), "ON");

    auto* inputs = Show<TFrame_ViewAnalogueInputs>(IONode(ScenarioPumps, QStringLiteral("Analogue Inputs")));
    ASSERT_NE(inputs, nullptr);
    {
        const TNextModal edit(QStringLiteral("Form_ViewIOEdit"), [](TModalWindow& window) {
            window.Enter(QStringLiteral("Edit_Name"), QStringLiteral("Tank Level"));
            auto* scaling = window.Widget().findChild<TFrame_ViewIOScalingEdit3*>();
            ASSERT_NE(scaling, nullptr);
            scaling->ComboBox_ScaleType->setCurrentIndex(TFrame_ViewIOScalingEdit3::scCustom);
            Q_EMIT scaling->ComboBox_ScaleType->activated(TFrame_ViewIOScalingEdit3::scCustom);
            scaling->Edit_AnalogueLow->setText(QStringLiteral("4"));
            Q_EMIT scaling->Edit_AnalogueLow->editingFinished();
            scaling->Edit_AnalogueHigh->setText(QStringLiteral("20"));
            Q_EMIT scaling->Edit_AnalogueHigh->editingFinished();
            scaling->SpinEdit_RegisterLow->SetValue(0);
            scaling->SpinEdit_RegisterHigh->SetValue(4095);
            RunMainWindowEvents();
            SaveScreenshot(window.Widget(), QStringLiteral("scenario-03-analogue-input"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        inputs->FrameTable()->DrawGrid()->SetRow(1);
        ButtonOf(*inputs, QStringLiteral("BitBtn_Edit"))->click();
        RunMainWindowEvents();
        ASSERT_TRUE(edit.Acted());
    }
    EXPECT_EQ(IOTableCell(*inputs, 1, "Name"), "Tank Level");
    EXPECT_EQ(IOTableCell(*inputs, 1, "Reg High"), " 4095 (0FFF Hex)");
    Screenshot(QStringLiteral("scenario-03-analogue-inputs"));
}

// Step 3: a digital input's register named through the "I/O Selector".
void WholeProgramEndToEnd::NameRegister() {
    auto* unit = AsUnitD8M(Unit(ScenarioPumps));
    ASSERT_NE(unit, nullptr);
    TIO* named = nullptr;
    for (TIO* point : unit->IOs()->Points())
        for (const TIOAddressRestrictionRange* range : unit->LocalRangeGetter()())
            if (!named && AsIODin(point) && RestrictionRangeContains(*range, point->GetRegister()))
                named = point;
    ASSERT_NE(named, nullptr);
    auto* io = Show<TFrame_ViewIOsD8>(ChildNamed(UnitNode(ScenarioPumps), QStringLiteral("IO")));
    ASSERT_NE(io, nullptr);
    ASSERT_NE(io->UserIOsConfig(), nullptr);
    const TNextModal dialog(QStringLiteral("Form_ViewUserIOConfig"), [&](TModalWindow& window) {
        {
            const TNextModal selector(QStringLiteral("Form_ViewUnitIOSelector"), [&](TModalWindow& inner) {
                inner.Enter(QStringLiteral("Edit_Address"), named->GetName());
                SaveScreenshot(inner.Widget(), QStringLiteral("scenario-03-io-selector"));
                inner.Click(QStringLiteral("BitBtn_OK"));
            });
            window.Click(QStringLiteral("BitBtn_SelectIORegister"));
            EXPECT_TRUE(selector.Acted());
        }
        window.Enter(QStringLiteral("Edit_NewName"), QStringLiteral("Float Switch"));
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    ButtonOf(*io->UserIOsConfig(), QStringLiteral("BitBtn_Add"))->click();
    RunMainWindowEvents();
    ASSERT_TRUE(dialog.Acted());
    EXPECT_TRUE(
        UserIONameCells(*io->UserIOsConfig(), TGridViewUnitIOUserConfig::colName).contains("Float Switch"));
    Screenshot(QStringLiteral("scenario-03-io-names"));
}

// Step 3: the tank's thermocouple: type K, error value 500.
void WholeProgramEndToEnd::SetThermocouple() {
    auto* thermocouple =
        Show<TFrame_ViewUnitThermocouple>(ChildNamed(UnitNode(ScenarioTank), QStringLiteral("Thermocouple")));
    ASSERT_NE(thermocouple, nullptr);
    TypeThermocoupleSettings(Main(), *thermocouple, QStringLiteral("Type K"), QStringLiteral("500"));
    Screenshot(QStringLiteral("scenario-03-thermocouple"));
}

// Step 5: the points, the name and the thermocouple after reopening.
void WholeProgramEndToEnd::ExpectPointsBack() {
    auto* outputs = Show<TFrame_ViewDigitalOutputs>(IONode(ScenarioPumps, QStringLiteral("Digital Outputs")));
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(IOTableCell(*outputs, 1, "Name"), "Pump Run");
    EXPECT_EQ(IOTableCell(*outputs, 1, "Fail-Safe Time (Sec)"), "120");
    EXPECT_EQ(IOTableCell(*outputs, 1, "Fail-Safe State"), "ON");
    auto* inputs = Show<TFrame_ViewAnalogueInputs>(IONode(ScenarioPumps, QStringLiteral("Analogue Inputs")));
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(IOTableCell(*inputs, 1, "Name"), "Tank Level");
    EXPECT_EQ(IOTableCell(*inputs, 1, "Reg High"), " 4095 (0FFF Hex)");
    auto* io = Show<TFrame_ViewIOsD8>(ChildNamed(UnitNode(ScenarioPumps), QStringLiteral("IO")));
    ASSERT_NE(io, nullptr);
    ASSERT_NE(io->UserIOsConfig(), nullptr);
    EXPECT_TRUE(
        UserIONameCells(*io->UserIOsConfig(), TGridViewUnitIOUserConfig::colName).contains("Float Switch"));
    auto* thermocouple =
        Show<TFrame_ViewUnitThermocouple>(ChildNamed(UnitNode(ScenarioTank), QStringLiteral("Thermocouple")));
    ASSERT_NE(thermocouple, nullptr);
    EXPECT_EQ(thermocouple->ComboBox_Type->currentText(), "Type K");
    EXPECT_EQ(thermocouple->SpinEdit_ErrorValue->Value(), 500);
}

// Step 4: a mapping of the type (the "Mapping" dialog's type entry) from the gateway to the pumps' radio,
// from the gateway's "Mappings" node, with the local and remote registers of each row.
void WholeProgramEndToEnd::AddRadioMapping(int type, const QString& name,
                                           const QList<std::pair<int, int>>& registers,
                                           const QString& screenshot) {
    QTreeWidgetItem* node = ChildNamed(UnitNode(ScenarioGateway), QStringLiteral("Mappings"));
    ASSERT_NE(node, nullptr) << ChildTexts(UnitNode(ScenarioGateway)).join('|').toStdString();
    auto* table = Show<TFrame_ViewMappingsEdit>(node);
    ASSERT_NE(table, nullptr);
    const TNextModal dialog(QStringLiteral("Form_ViewMapping"), [&](TModalWindow& window) {
        auto* form = qobject_cast<TForm_ViewMapping*>(&window.Widget());
        ASSERT_NE(form, nullptr);
        window.Choose(QStringLiteral("ComboBox_MappingType"), type);
        window.Choose(QStringLiteral("ComboBox_Destination"), MappingDialogRadioEntry(*form, ScenarioPumps));
        window.Enter(QStringLiteral("Edit_MappingName"), name);
        form->SpinEdit_IOCount->SetValue(int(registers.size()));
        for (int row = 0; row < registers.size(); ++row) {
            MappingDialogPickRegister(*form, row + 1, 2, registers[row].first);
            MappingDialogPickRegister(*form, row + 1, 5, registers[row].second);
        }
        EXPECT_TRUE(form->BitBtn_OK->isEnabled());
        SaveScreenshot(window.Widget(), screenshot);
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    ButtonOf(*table, QStringLiteral("BitBtn_Add"))->click();
    RunMainWindowEvents();
    ASSERT_TRUE(dialog.Acted());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

bool WholeProgramEndToEnd::ScenarioModbusDialog(TFrame_ViewModbusTCPMappings& table,
                                                const std::function<void(TModbusMappingForm&)>& action) {
    const TNextModal dialog(QStringLiteral("Form_ViewModbusTCPMapping"), [&](TModalWindow& window) {
        TModbusMappingForm form(window);
        action(form);
    });
    ButtonOf(table, QStringLiteral("BitBtn_Add"))->click();
    RunMainWindowEvents();
    return dialog.Acted();
}

// Step 4: the gateway reads four registers of a Modbus TCP server as a client.
void WholeProgramEndToEnd::AddModbusClientMapping() {
    auto* frame = Show<TFrame_ViewModbusTCP>(ChildNamed(UnitNode(ScenarioGateway), QStringLiteral("Modbus")));
    ASSERT_NE(frame, nullptr);
    if (!frame->CheckBox_Client->isChecked()) {
        frame->CheckBox_Client->click();
        RunMainWindowEvents();
    }
    ASSERT_NE(frame->ClientMappingsFrame(), nullptr);
    EXPECT_TRUE(ScenarioModbusDialog(*frame->ClientMappingsFrame(), [](TModbusMappingForm& form) {
        form.ChooseDirection(1);
        form.ClickType(QStringLiteral("RegisterOutputs"));
        form.Dialog->SpinEdit_Register->SetValue(40001);
        TModbusMappingForm::TypeRegister(form.Dialog->ComboBox_LocalRegister, QStringLiteral("10001"));
        form.Dialog->SpinEdit_IOCount->SetValue(4);
        form.Dialog->Frame_IPAddress->SetAddress(ParseIPAddress(QStringLiteral("192.168.1.50")));
        form.Dialog->SpinEdit_TCPPort->SetValue(502);
        SaveScreenshot(form.Window.Widget(), QStringLiteral("scenario-04-modbus-mapping"));
        form.Window.Click(QStringLiteral("BitBtn_OK"));
    }));
    EXPECT_EQ(AsUnitD8M(Unit(ScenarioGateway))->ModbusTCP()->ClientMappings()->Count(), 1);
    Screenshot(QStringLiteral("scenario-04-modbus"));
}

// Step 4: the tank's RS232 port as an RTU master reading two registers of device 3.
void WholeProgramEndToEnd::AddSerialMapping() {
    auto* frame = Show<TFrame_ViewSerial>(ChildNamed(UnitNode(ScenarioTank), QStringLiteral("RS232")));
    ASSERT_NE(frame, nullptr);
    frame->ComboBox_OperatingMode->setCurrentIndex(1);
    RunMainWindowEvents();
    ASSERT_NE(frame->MappingsFrame(), nullptr);
    EXPECT_TRUE(ScenarioModbusDialog(*frame->MappingsFrame(), [](TModbusMappingForm& form) {
        form.ChooseDirection(0);
        form.ClickType(QStringLiteral("RegisterOutputs"));
        form.Dialog->SpinEdit_Register->SetValue(40010);
        form.Dialog->SpinEdit_DeviceID->SetValue(3);
        const std::int32_t local = FirstValidRegister(*form.Dialog->ComboBox_LocalRegister, 2);
        TModbusMappingForm::TypeRegister(form.Dialog->ComboBox_LocalRegister, QString::number(local));
        form.Dialog->SpinEdit_IOCount->SetValue(2);
        form.Window.Click(QStringLiteral("BitBtn_OK"));
    }));
    EXPECT_EQ(AsUnitD8M(Unit(ScenarioTank))->RS232()->RTUMappings()->Count(), 1);
    Screenshot(QStringLiteral("scenario-04-serial"));
}

// Step 4: a sensitivity block of the tank's analogue input and a fail-safe block of the pumps' coils, from
// their units' nodes.
void WholeProgramEndToEnd::AddSensitivityAndFailSafeBlocks() {
    auto* sensitivity = Show<TFrame_ViewTableManager>(
        ChildNamed(UnitNode(ScenarioTank), QStringLiteral("Sensitivity Blocks")));
    ASSERT_NE(sensitivity, nullptr);
    const int blocks = AsUnitD8M(Unit(ScenarioTank))->SensitivityBlocks()->Count();
    {
        const TNextModal dialog(QStringLiteral("Form_ViewSensitivityBlock"), [](TModalWindow& window) {
            TModbusMappingForm::TypeRegister(
                window.Find<TComboBox_IOSelector>(QStringLiteral("ComboBox_IOSelector")),
                QStringLiteral("30501"));
            window.Find<TSpinEdit>(QStringLiteral("SpinEdit_Count"))->SetValue(1);
            window.Find<QLineEdit>(QStringLiteral("Edit_Sensitivity"))->setText(QStringLiteral("3.052"));
            EXPECT_TRUE(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))->isEnabled());
            SaveScreenshot(window.Widget(), QStringLiteral("scenario-04-sensitivity-block"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        ButtonOf(*sensitivity, QStringLiteral("BitBtn_Add"))->click();
        RunMainWindowEvents();
        ASSERT_TRUE(dialog.Acted());
    }
    EXPECT_EQ(AsUnitD8M(Unit(ScenarioTank))->SensitivityBlocks()->Count(), blocks + 1);

    auto* failSafe = Show<TFrame_ViewTableManager>(
        ChildNamed(UnitNode(ScenarioPumps), QStringLiteral("Fail Safe Blocks")));
    ASSERT_NE(failSafe, nullptr);
    {
        const TNextModal dialog(QStringLiteral("Form_ViewUpdateFailure"), [](TModalWindow& window) {
            TModbusMappingForm::TypeRegister(
                window.Find<TComboBox_IOSelector>(QStringLiteral("ComboBox_IOSelector")),
                QStringLiteral("2"));
            window.Find<QComboBox>(QStringLiteral("ComboBox_FailValue"))->setCurrentIndex(1);
            window.Find<TSpinEdit>(QStringLiteral("SpinEdit_Count"))->SetValue(4);
            window.Find<TSpinEdit>(QStringLiteral("SpinEdit_TimeOut"))->SetValue(30);
            EXPECT_TRUE(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))->isEnabled());
            SaveScreenshot(window.Widget(), QStringLiteral("scenario-04-fail-safe-block"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        ButtonOf(*failSafe, QStringLiteral("BitBtn_Add"))->click();
        RunMainWindowEvents();
        ASSERT_TRUE(dialog.Acted());
    }
    EXPECT_EQ(AsUnitD8M(Unit(ScenarioPumps))->UpdateFailures()->Count(), 1);
    Screenshot(QStringLiteral("scenario-04-fail-safe-blocks"));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// Step 4: an expansion module on the tank's "Expansion" node, and a DNP3 analogue output with its scaling
// from the tank's "DNP3" node.
void WholeProgramEndToEnd::AddExpansionModuleAndDnp3Points() {
    QTreeWidgetItem* io = ChildNamed(UnitNode(ScenarioTank), QStringLiteral("IO"));
    auto* expansion = Show<TFrame_ViewTableManager>(ChildNamed(io, QStringLiteral("Expansion")));
    ASSERT_NE(expansion, nullptr);
    {
        const TNextModal dialog(QStringLiteral("Form_ViewVTQDecriptionEdit"), [](TModalWindow& window) {
            EXPECT_EQ(window.Find<QLineEdit>(QStringLiteral("Edit_Name"))->text(), "EXP_IO_1");
            window.Find<QLineEdit>(QStringLiteral("Edit_Name"))->setText(QStringLiteral("TankIO"));
            EXPECT_TRUE(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))->isEnabled());
            SaveScreenshot(window.Widget(), QStringLiteral("scenario-04-expansion-module"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        ButtonOf(*expansion, QStringLiteral("BitBtn_Add"))->click();
        RunMainWindowEvents();
        ASSERT_TRUE(dialog.Acted());
    }
    ASSERT_EQ(Unit(ScenarioTank)->ExpansionModules()->Count(), 1);

    QTreeWidgetItem* dnp3 = ChildNamed(UnitNode(ScenarioTank), QStringLiteral("DNP3"));
    auto* outputs = Show<TFrame_ViewTableManager>(ChildNamed(dnp3, QStringLiteral("Analogue Outputs")));
    ASSERT_NE(outputs, nullptr);
    const int before = Outstation(ScenarioTank)->AnalogOutputs()->Count();
    {
        const TNextModal dialog(QStringLiteral("Form_ViewDNP3AOTScaling"), [](TModalWindow& window) {
            auto* form = qobject_cast<TForm_ViewDNP3AOTScaling*>(&window.Widget());
            ASSERT_NE(form, nullptr);
            TComboBox_IOSelector* selector = form->Frame_ViewFieldIOSelector->Selector();
            selector->setFocus();
            selector->lineEdit()->clear();
            QTest::keyClicks(selector, QStringLiteral("40003"));
            QTest::keyClick(selector, Qt::Key_Return);
            form->ComboBox_ScaleType->setCurrentIndex(3);
            ASSERT_TRUE(form->BitBtn_OK->isEnabled());
            SaveScreenshot(window.Widget(), QStringLiteral("scenario-04-dnp3-scaling"));
            form->BitBtn_OK->click();
        });
        ButtonOf(*outputs, QStringLiteral("BitBtn_Add"))->click();
        RunMainWindowEvents();
        ASSERT_TRUE(dialog.Acted());
    }
    ASSERT_EQ(Outstation(ScenarioTank)->AnalogOutputs()->Count(), before + 1);
    Screenshot(QStringLiteral("scenario-04-dnp3-outputs"));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// Step 5: the mappings after reopening.
void WholeProgramEndToEnd::ExpectMappingsBack() {
    auto* gateway = AsUnitD8M(Unit(ScenarioGateway));
    ASSERT_NE(gateway, nullptr);
    EXPECT_EQ(gateway->Mappings()->BlockWriteMeshList()->Count(), 1);
    EXPECT_EQ(gateway->Mappings()->GatherScatterMeshList()->Count(), 1);
    EXPECT_EQ(gateway->ModbusTCP()->ClientMappings()->Count(), 1);
    EXPECT_EQ(AsUnitD8M(Unit(ScenarioTank))->RS232()->RTUMappings()->Count(), 1);
    EXPECT_EQ(AsUnitD8M(Unit(ScenarioPumps))->UpdateFailures()->Count(), 1);
    EXPECT_EQ(Unit(ScenarioTank)->ExpansionModules()->Count(), 1);
    TDNP3AnalogOutputCfgList* outputs = Outstation(ScenarioTank)->AnalogOutputs();
    ASSERT_GT(outputs->Count(), 0);
    TObjectBase* point = AsObjectBase(outputs->GetItem(outputs->Count() - 1));
    EXPECT_EQ(point->FindField(QStringLiteral("Register"))->GetValueStr(), "40003");
    EXPECT_EQ(point->FindField(QStringLiteral("RegisterPt1"))->GetValueStr(), "8192");
    const TSensitivityBlocks& blocks = *AsUnitD8M(Unit(ScenarioTank))->SensitivityBlocks();
    ASSERT_GT(blocks.Count(), 0);
    EXPECT_EQ(blocks.BlockAt(blocks.Count() - 1)->GetFirstRegister(), 30501);
}

// Step 6: the gateway programmed into the module, then loaded back into a new unit from the units page: the
// new unit writes the module file the gateway wrote.
void WholeProgramEndToEnd::ProgramAndLoadBack() {
    auto* frame = Show<TFrame_ViewUnitD8M>(UnitNode(ScenarioGateway));
    ASSERT_NE(frame, nullptr);
    QString status;
    {
        const TNextModal program(QStringLiteral("Form_ViewUnitProgram"), [&](TModalWindow& window) {
            status = TransferWithModule(window, QStringLiteral("vade"), QStringLiteral("vade"),
                                        QStringLiteral("scenario-06-program-unit"), ScenarioModuleWaitMs);
        });
        frame->ProgramUnit_BitBtn->click();
        RunMainWindowEvents();
        ASSERT_TRUE(program.Acted());
    }
    EXPECT_EQ(status, "Finished") << Errors().join('|').toStdString();
    const QString transcript = Module.Transcript().join('\n');
    EXPECT_TRUE(transcript.contains("STOR")) << transcript.toStdString();
    EXPECT_TRUE(Module.File(SimulatedD8Module::ConfigFile).contains("<val>Gateway House</val>"));
    EXPECT_TRUE(Unit(ScenarioGateway)->IsProgrammed());
    // What the module got: the gateway's file with the radio band of its network as the hopset.
    QString programmed = ScenarioMasked(UnitModuleFile(*Unit(ScenarioGateway), ScenarioFormat));
    const QRegularExpressionMatch hopset =
        QRegularExpression(QStringLiteral("<item name=\"Hopset\">\\s*<val>(\\d+)</val>")).match(programmed);
    ASSERT_TRUE(hopset.hasMatch());
    programmed.replace(hopset.capturedStart(1), hopset.capturedLength(1), QStringLiteral("1"));

    auto* page = Show<TFrame_ViewUnits>(UnitsNode());
    ASSERT_NE(page, nullptr);
    {
        const TNextModal load(QStringLiteral("Form_ViewUnitLoad"), [&](TModalWindow& window) {
            status = TransferWithModule(window, QStringLiteral("vade"), QStringLiteral("vade"),
                                        QStringLiteral("scenario-06-load-unit"), ScenarioModuleWaitMs);
        });
        page->BitBtn_UnitsLoadUnit->click();
        RunMainWindowEvents();
        ASSERT_TRUE(load.Acted());
    }
    EXPECT_EQ(status, "Finished") << Errors().join('|').toStdString();
    ASSERT_EQ(Project()->Units()->Count(), 5) << ChildTexts(UnitsNode()).join('|').toStdString();
    // The new unit, named apart from the gateway, holds what was programmed.
    TUnitBase* loaded = Project()->Units()->GetUnit(4);
    EXPECT_EQ(loaded->GetUnitName(), ScenarioGateway + " (1)");
    Screenshot(QStringLiteral("scenario-06-loaded-unit"));
    EXPECT_EQ(ScenarioMasked(UnitModuleFile(*loaded, ScenarioFormat))
                  .replace(ScenarioGateway + " (1)", ScenarioGateway),
              programmed);
}

// Step 6: the terminal, the I/O diagnostics and the communications monitor of the gateway, each through the
// connect dialog, show the module's answers and close.
void WholeProgramEndToEnd::TalkToTheModule() {
    auto* frame = Show<TFrame_ViewUnitD8M>(UnitNode(ScenarioGateway));
    ASSERT_NE(frame, nullptr);
    const auto connect = [](TModalWindow& window) {
        ConnectToLocalModule(window, QStringLiteral("vade"), QStringLiteral("vade"));
    };
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::ShiftModifier | Qt::ControlModifier);
    QCoreApplication::sendEvent(frame, &f8);
    ASSERT_TRUE(frame->BitBtn_Terminal->isVisible());
    {
        const TNextModal dialog(QStringLiteral("Form_ViewUnitConnect"), connect);
        const TNextModal terminal(QStringLiteral("Form_ViewUnitTerminal"), [](TModalWindow& window) {
            auto& form = static_cast<TForm_ViewUnitTerminal&>(window.Widget());
            form.Edit_TermCommandLine->setText(QStringLiteral("ls /bin/factory_set_product"));
            QTest::keyClick(form.Edit_TermCommandLine, Qt::Key_Return);
            const auto shown = [&form] {
                QStringList lines;
                for (int i = 0; i < form.lbTermWindow->count(); ++i)
                    lines.append(form.lbTermWindow->item(i)->text());
                return lines.join('\n');
            };
            EXPECT_TRUE(WaitWithEvents([&] { return shown().contains("/bin/factory_set_product"); }, 10000))
                << shown().toStdString();
            SaveScreenshot(window.Widget(), QStringLiteral("scenario-06-terminal"));
            window.Click(QStringLiteral("BitBtn_Cancel"));
        });
        frame->BitBtn_Terminal->click();
        RunMainWindowEvents();
        EXPECT_TRUE(dialog.Acted());
        EXPECT_TRUE(terminal.Acted());
    }
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("ls /bin/factory_set_product"), 5000));
    {
        const TNextModal dialog(QStringLiteral("Form_ViewUnitConnect"), connect);
        const TNextModal diagnostics(
            QStringLiteral("Form_ViewUnitZ8UZDiagnostics"), [this](TModalWindow& window) {
                EXPECT_TRUE(WaitWithEvents(
                    [this] { return Module.Transcript().join('\n').contains("reg-read"); }, 10000));
                RunMainWindowEvents();
                SaveScreenshot(window.Widget(), QStringLiteral("scenario-06-io-diagnostics"));
                window.Click(QStringLiteral("BitBtn_Done"));
            });
        frame->BitBtn_IODiagnostics->click();
        RunMainWindowEvents();
        EXPECT_TRUE(dialog.Acted());
        EXPECT_TRUE(diagnostics.Acted());
    }
    {
        const TNextModal dialog(QStringLiteral("Form_ViewUnitConnect"), connect);
        const TNextModal monitor(QStringLiteral("Form_ViewUnitMonitorComms"), [](TModalWindow& window) {
            auto* form = qobject_cast<TForm_ViewUnitMonitorComms*>(&window.Widget());
            ASSERT_NE(form, nullptr);
            const auto decoded = [form] {
                for (int row = 0; row < form->Lines().Count(); ++row)
                    if (form->Lines().Message(row))
                        return true;
                return false;
            };
            EXPECT_TRUE(WaitWithEvents(decoded, 10000)) << form->LineTexts().join('|').toStdString();
            SaveScreenshot(window.Widget(), QStringLiteral("scenario-06-monitor-comms"));
            // The monitor's stop waits out its commands' time-outs: shortened here.
            Td8TelnetConnection::SetCommandTimeScale(0.05);
            window.Click(QStringLiteral("BitBtn_Close"));
        });
        frame->MonitorSerialComms_BitBtn->click();
        RunMainWindowEvents();
        Td8TelnetConnection::SetCommandTimeScale(1);
        EXPECT_TRUE(dialog.Acted());
        EXPECT_TRUE(monitor.Acted());
    }
    EXPECT_TRUE(Module.WaitForTranscript(QStringLiteral("telnet: disconnected"), 5000));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// Step 7: "Modbus Serial I/O Module" finds the VTQ module on COM250, shows what it reads and writes the comms
// settings.
void WholeProgramEndToEnd::ConfigureTheExpansionModule() {
    auto* item = Main().findChild<QAction*>(QStringLiteral("MenuItem_ModbusSerialIO"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    QString model;
    const TNextModal configurator(QStringLiteral("Form_VTQConfigure"), [&](TModalWindow& window) {
        auto* port = window.Find<QComboBox>(QStringLiteral("ComboBox_Port"));
        ASSERT_NE(port, nullptr);
        port->setCurrentIndex(port->findData(250));
        window.Click(QStringLiteral("Button_Connect"));
        model = window.Find<QLabel>(QStringLiteral("Label_ModelName"))->text();
        auto* pages = window.Find<QTabWidget>(QStringLiteral("PageControl"));
        pages->setCurrentWidget(window.Find<QWidget>(QStringLiteral("TabSheet_Comms")));
        window.Choose(QStringLiteral("ComboBox_CommsBaudRate"), 7);
        window.Choose(QStringLiteral("ComboBox_CommsParity"), 2);
        window.Choose(QStringLiteral("ComboBox_CommsStopBits"), 1);
        SaveScreenshot(window.Widget(), QStringLiteral("scenario-07-vtq-comms"));
        window.Click(QStringLiteral("Button_SetComms"));
        window.Widget().close();
    });
    item->trigger();
    RunMainWindowEvents();
    ASSERT_TRUE(configurator.Acted());
    EXPECT_EQ(model, "ANALOGUE OUTPUT MODULE");
    EXPECT_EQ(Vtq->HoldingRegister(202), 384);
    EXPECT_EQ(Vtq->HoldingRegister(203), 0x2222);
    // The day's Load and Program Unit said their success before.
    const QStringList informed = Sandbox.Ui.Texts(TMsgDlgType::Information);
    EXPECT_TRUE(informed.contains(
        "Configuration Transfer Successful\r\n\r\nThe module is restarting with its new configuration."));
    EXPECT_EQ(informed.value(informed.size() - 1),
              "Module comms set. \r\nYou must reset the module for the new settings to take effect.");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// Step 8: each report of the "Experimental Reports" menu previewed and written as CSV and PDF.
void WholeProgramEndToEnd::WriteReports() {
    const QList<std::pair<QAction*, QString>> reports{
        {Main().MenuItem_ReportUnits, QStringLiteral("units")},
        {Main().MenuItem_ReportProjectMappingSummary1, QStringLiteral("mappings-1")},
        {Main().MenuItem_ReportProjectMappingSummary2, QStringLiteral("mappings-2")}};
    for (const auto& report : reports) {
        QAction* const command = report.first;
        const QString& name = report.second;
        SCOPED_TRACE(name.toStdString());
        const QString csv = Sandbox.WorkPath(name + ".csv");
        const QString pdf = Sandbox.WorkPath(name + ".pdf");
        const TNextModal preview(QStringLiteral("Form_ReportPreview"), [&](TModalWindow& window) {
            SaveScreenshot(window.Widget(), "scenario-08-report-" + name);
            Sandbox.Ui.QueueFileName(true, csv);
            window.Click(QStringLiteral("BitBtn_SaveCSV"));
            Sandbox.Ui.QueueFileName(true, pdf);
            window.Click(QStringLiteral("BitBtn_SavePDF"));
            window.Click(QStringLiteral("BitBtn_Close"));
        });
        command->trigger();
        RunMainWindowEvents();
        EXPECT_TRUE(preview.Acted());
        EXPECT_TRUE(FileBytesOf(pdf).startsWith("%PDF"));
        const QString lines = QString::fromUtf8(FileBytesOf(csv));
        if (name != "mappings-2") {
            EXPECT_TRUE(lines.contains(ScenarioGateway)) << lines.toStdString();
        }
        if (name == "units") {
            for (const QString& unit : {ScenarioPumps, ScenarioTank})
                EXPECT_TRUE(lines.contains(unit)) << lines.toStdString();
            EXPECT_TRUE(lines.contains(ScenarioGroup)) << "the broadcast group is listed too";
        } else {
            EXPECT_TRUE(lines.contains(QStringLiteral("Run to pumps,192.168.51.1,"))) << lines.toStdString();
        }
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// Step 5: every change is saved as it is made; closed and reopened from the recent list. The files match
// the golden files.
void WholeProgramEndToEnd::SaveCloseAndReopen() {
    WaitForProjectSaves();
    QStringDecoder utf16(QStringDecoder::Utf16);
    ScenarioExpectGolden(utf16.decode(FileBytesOf(Path)), QStringLiteral("project.xml"));
    for (int i = 0; i < Project()->Units()->Count(); ++i) {
        TUnitBase* unit = Project()->Units()->GetUnit(i);
        if (unit->TypeName() == QLatin1String("D8M"))
            ScenarioExpectGolden(
                UnitModuleFile(*unit, ScenarioFormat),
                "module-" + unit->GetUnitName().toLower().replace(QLatin1Char(' '), QLatin1Char('-')) +
                    ".xml");
    }
    ASSERT_TRUE(ReopenFromRecentList(Main()));
    ASSERT_NE(Project(), nullptr);
    Screenshot(QStringLiteral("scenario-05-reopened"));
}

// Step 5: every value of steps 1 to 4 back after reopening.
void WholeProgramEndToEnd::ExpectStepsOneToFourBack() {
    ASSERT_EQ(ChildTexts(UnitsNode()),
              QStringList({ScenarioGateway, ScenarioPumps, ScenarioTank, ScenarioGroup}));
    EXPECT_TRUE(Unit(ScenarioGateway)->GetGatewayMode());
    EXPECT_EQ(Unit(ScenarioPumps)->GetNote(), "Three pumps, north");
    EXPECT_EQ(Unit(ScenarioGroup)->GetNote(), "Every pump at once");
    auto* tank = Show<TFrame_ViewUnitD8M>(UnitNode(ScenarioTank));
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->Edit_IPAddress->text(), "192.168.50.20");
    auto* pumps = Show<TFrame_ViewUnitD8M>(UnitNode(ScenarioPumps));
    ASSERT_NE(pumps, nullptr);
    EXPECT_EQ(
        dynamic_cast<TFrame_ViewFieldComboBox*>(pumps->NetworkSelectionEditor())->ComboBox->currentText(),
        ScenarioNetwork);
    // The broadcast address is kept in the project file.
    auto* group = Show<TFrame_ViewUnit>(UnitNode(ScenarioGroup));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Label_BroadcastAddress->text(), "300");
}

} // namespace

TEST_F(WholeProgramEndToEnd, AnEngineersDayThroughTheProgramsWindows) {
    const TModalWatchdog unanswered(60000);
    NewProject();
    ASSERT_FALSE(HasFatalFailure());
    AddNetwork(ScenarioSouth, 4141, 1, QString());
    ASSERT_FALSE(HasFatalFailure());
    AddNetwork(ScenarioNetwork, 4242, 2, QStringLiteral("scenario-01-radio-network"));
    ASSERT_FALSE(HasFatalFailure());
    Screenshot(QStringLiteral("scenario-01-new-project"));
    AddUnits();
    ASSERT_FALSE(HasFatalFailure());
    EditPoints();
    ASSERT_FALSE(HasFatalFailure());
    NameRegister();
    ASSERT_FALSE(HasFatalFailure());
    SetThermocouple();
    ASSERT_FALSE(HasFatalFailure());
    AddRadioMapping(0, QStringLiteral("Run to pumps"), {{1, 1}}, QStringLiteral("scenario-04-block-write"));
    ASSERT_FALSE(HasFatalFailure());
    AddRadioMapping(1, QStringLiteral("Levels to pumps"), {{2, 3}, {3, 5}},
                    QStringLiteral("scenario-04-gather-scatter"));
    ASSERT_FALSE(HasFatalFailure());
    AddModbusClientMapping();
    ASSERT_FALSE(HasFatalFailure());
    AddSerialMapping();
    ASSERT_FALSE(HasFatalFailure());
    AddSensitivityAndFailSafeBlocks();
    ASSERT_FALSE(HasFatalFailure());
    AddExpansionModuleAndDnp3Points();
    ASSERT_FALSE(HasFatalFailure());
    SaveCloseAndReopen();
    ASSERT_FALSE(HasFatalFailure());
    ExpectMappingsBack();
    ExpectStepsOneToFourBack();
    ExpectPointsBack();
    ASSERT_FALSE(HasFatalFailure());
    ProgramAndLoadBack();
    ASSERT_FALSE(HasFatalFailure());
    TalkToTheModule();
    ASSERT_FALSE(HasFatalFailure());
    ConfigureTheExpansionModule();
    ASSERT_FALSE(HasFatalFailure());
    WriteReports();
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}
