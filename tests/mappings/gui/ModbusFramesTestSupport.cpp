/*
 * Builds the fixture for the Modbus and serial port frames: a sandboxed program with one saved
 * unit. ShowNode is the common path from a tree node to its visible frame, and ShowModbus and
 * ShowPort narrow its result to the expected type. Changes made in the frames can be checked on
 * the unit's own Modbus and port objects or in the module file it writes. Dialog steps are
 * registered before the button press that opens the dialog. All of this relies on SetUp having
 * filled Unit.
 */
#include "ModbusFramesTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/SerialObject.h"
#include "mappings/gui/FrameViewModbusTCP.h"
#include "mappings/gui/FrameViewModbusTCPMappings.h"
#include "mappings/gui/FrameViewSerial.h"
#include "project/ProjectObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "views/CanvasFunctionsIO.h"
#include "views/FrameDrawGrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>

void ModbusFrames::SetUp() {
    ASSERT_TRUE(Sandbox.Ready());
    ASSERT_NE(Sandbox.Start(), nullptr);
    TMappingsIOSelector::Install();
    Main().resize(1100, 760);
    Main().show();
    RunMainWindowEvents();
    ProjectPath = Sandbox.WorkPath(QStringLiteral("modbus.cdb"));
    ASSERT_TRUE(NewProjectWithFirstCountry(Main(), Sandbox.Ui, ProjectPath));
    TProject* project = Main().Navigator()->GetSelectedProject();
    ASSERT_NE(project, nullptr);
    Unit = AsUnitD8M(project->Units()->AddNewUnit(QStringLiteral("D8M")));
    ASSERT_NE(Unit, nullptr);
    Unit->SetUnitName(nullptr, QStringLiteral("U"));
    // Saved under its final name before the events run, so the tests start from a named, stored
    // unit.
    Unit->SaveToProject(true, true);
    RunMainWindowEvents();
}

// Also runs after a SetUp that stopped at a failed ASSERT.
void ModbusFrames::TearDown() {
    TMappingsIOSelector::Uninstall();
}

TForm_Main& ModbusFrames::Main() const {
    return *Sandbox.Main();
}

QWidget* ModbusFrames::ShowNode(const QString& nodeText) {
    QTreeWidget* tree = Main().Navigator()->TreeView;
    const QList<QTreeWidgetItem*> found = tree->findItems(nodeText, Qt::MatchExactly | Qt::MatchRecursive);
    // The text must be unique in the whole tree: with no match or two matches the test fails here
    // and the caller gets null.
    EXPECT_EQ(found.size(), 1) << nodeText.toStdString();
    if (found.size() != 1)
        return nullptr;
    tree->setCurrentItem(found.first());
    RunMainWindowEvents();
    // A serial frame directly inside a Modbus TCP frame is only a part of it and is passed over.
    // The Modbus node therefore gives the outer frame, and a port node gives a serial frame
    // standing on its own.
    for (auto* frame : Main().ScrollBox_View->findChildren<TFrame_View*>())
        if (frame->isVisible() && (qobject_cast<TFrame_ViewModbusTCP*>(frame) ||
                                   (qobject_cast<TFrame_ViewSerial*>(frame) &&
                                    !qobject_cast<TFrame_ViewModbusTCP*>(frame->parentWidget()))))
            return frame;
    ADD_FAILURE() << "no frame shows for " << nodeText.toStdString();
    return nullptr;
}

// Null when the visible frame is of another type; unlike ShowPort, this adds no failure for that
// case, so the caller has to check.
TFrame_ViewModbusTCP* ModbusFrames::ShowModbus() {
    return qobject_cast<TFrame_ViewModbusTCP*>(ShowNode(QStringLiteral("Modbus")));
}

TFrame_ViewSerial* ModbusFrames::ShowPort(const QString& nodeText) {
    auto* frame = qobject_cast<TFrame_ViewSerial*>(ShowNode(nodeText));
    EXPECT_NE(frame, nullptr) << nodeText.toStdString();
    return frame;
}

// The reference belongs to the unit and is valid only after a successful SetUp, as for the two
// ports below.
TModbusTCP& ModbusFrames::Modbus() const {
    return *Unit->ModbusTCP();
}

TSerial& ModbusFrames::RS232() const {
    return *Unit->RS232();
}

TSerial& ModbusFrames::RS485() const {
    return *Unit->RS485();
}

QString ModbusFrames::ModuleFile(int version) const {
    TXMLConfigFormat format;
    InitXMLConfigFormat(format);
    format.Valid = true;
    format.Version = version;
    // Starts empty, so the result holds only what the unit itself writes.
    QByteArray text;
    EXPECT_TRUE(Unit->MergeIntoDownloadedConfiguration(nullptr, text, format));
    return QString::fromUtf8(text);
}

QStringList ModbusFrames::Errors() const {
    return Sandbox.Ui.Texts(TMsgDlgType::Error);
}

bool ModbusFrames::PressWithDialog(TFrame_ViewModbusTCPMappings& table, const QString& button,
                                   const std::function<void(TModbusMappingForm&)>& action) {
    // Must exist before the click, because the action runs while the dialog is open.
    const TNextModal dialog(QStringLiteral("Form_ViewModbusTCPMapping"), [&](TModalWindow& window) {
        TModbusMappingForm form(window);
        action(form);
    });
    auto* found = table.findChild<QPushButton*>(button);
    EXPECT_NE(found, nullptr) << button.toStdString();
    // EXPECT does not leave the function, so a missing button needs this check; the result is then
    // false unless a dialog showed some other way.
    if (found)
        found->click();
    RunMainWindowEvents();
    return dialog.Acted();
}

QStringList ModbusFrames::Column(TFrame_ViewModbusTCPMappings& table, int column) {
    QStringList texts;
    TFrame_DrawGrid* grid = table.FrameTable();
    // Starts below the heading in row 0.
    for (int row = 1; row < grid->Rows().Count(); ++row)
        texts.append(grid->GetRowItem(row)->GetLineCellText(row, 0, column));
    return texts;
}
