// The I/O tables of every D8 unit, reached through its "IO" node and the five kind nodes below it.
#include "shell/support/ShellTestSupport.h"

#include "platform/XmlDom.h"
#include "project/IOAddressingRestrictions.h"
#include "project/IOAnalogueObject.h"
#include "project/IOsObject.h"
#include "project/ProjectObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewIOsBase.h"
#include "shell/gui/FrameViewIOsD8.h"
#include "shell/gui/FrameViewUnits.h"
#include "shell/gui/FrameViewUserIOsConfig.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"
#include "views/ListViewItemObject.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Drives the main window in a sandbox and checks the I/O tables that the tree nodes below a unit
// lead to. One test compares each table with the points held by the unit; the other edits points
// through modal dialogs and looks for the same values after the project is closed and reopened, in
// the window and in the file. The helpers go from a unit's name to its node and read cells as
// text. Each dialog's answer is set up as a TNextModal before the click that opens the dialog, and
// Acted() then shows that it ran.
class IOListsEndToEnd : public testing::Test {
protected:
    TForm_Main& Main() const { return *Sandbox.Main(); }
    // Asked of the navigator on each call, not stored, because the selected project changes when
    // the file is closed and reopened. The tests check it for null before using it.
    TProject* Project() const { return Main().Navigator()->GetSelectedProject(); }
    // The node of the unit of that name.
    QTreeWidgetItem* UnitNode(const QString& name) const {
        // The search covers the whole tree, so the parent check below drops items elsewhere that
        // carry the same text. If two units share a name, the first one found wins.
        for (QTreeWidgetItem* node :
             Main().Navigator()->TreeView->findItems(name, Qt::MatchExactly | Qt::MatchRecursive))
            if (node->parent() && node->parent()->text(0) == "Units")
                return node;
        // ADD_FAILURE records the failure and carries on, since the fatal ASSERT macros can't be
        // used in a function that returns a value. The caller receives null.
        ADD_FAILURE() << "no unit node " << name.toStdString();
        return nullptr;
    }

    static QString Cell(TFrame_ViewIOsBase& frame, int row, const QString& heading) {
        return IOTableCell(frame, row, heading);
    }
    static QStringList NameCells(TFrame_ViewIOsD8& frame, int kind) {
        return frame.UserIOsConfig() ? UserIONameCells(*frame.UserIOsConfig(), kind) : QStringList();
    }
    // Loads the file from disk on each call, so the texts are what was saved and not what the open
    // project holds. The path is evaluated from the document element. There is one text per match
    // and none without a match, so comparing with a one-item list also checks that exactly one
    // node fits.
    QStringList FileTexts(const QString& path, const QString& xpath) const {
        TXmlDocument document;
        document.LoadFromFile(path);
        QStringList texts;
        for (const TXmlNode& node : document.DocumentElement().SelectNodes(xpath))
            texts.append(node.NodeValue());
        return texts;
    }
    QTreeWidgetItem* KindNode(const QString& unit, const QString& kind) const {
        return ChildNamed(ChildNamed(UnitNode(unit), QStringLiteral("IO")), kind);
    }

    TProgramSandbox Sandbox;
};

TEST_F(IOListsEndToEnd, EveryD8UnitShowsItsKindTablesBelowItsIONode) {
    ASSERT_NE(StartWithNewProject(Sandbox, Sandbox.WorkPath(QStringLiteral("iolists.cdb"))), nullptr);
    ASSERT_NE(Project(), nullptr);
    struct TKind {
        QString Node;
        // Kept as references because the frame's class is compared by address further down; a copy
        // would have another address.
        const TClassRef& Frame;
        const TClassRef& Points;
    };
    const QList<TKind> kinds = {
        {"Digital Inputs", TFrame_ViewDigitalInputs::ClassRef(), TIODin::ClassRef()},
        {"Digital Outputs", TFrame_ViewDigitalOutputs::ClassRef(), TIODot::ClassRef()},
        {"Pulsed Outputs", TFrame_ViewPulsedOutputs::ClassRef(), TIOPot::ClassRef()},
        {"Analogue Inputs", TFrame_ViewAnalogueInputs::ClassRef(), TIOAin::ClassRef()},
        {"Analogue Outputs", TFrame_ViewAnalogueOutputs::ClassRef(), TIOAot::ClassRef()},
    };
    for (const QString& type : {QStringLiteral("D8"), QStringLiteral("D8M")}) {
        SCOPED_TRACE(type.toStdString());
        TUnitBase* unit = Project()->Units()->AddNewUnit(type);
        ASSERT_NE(unit, nullptr);
        // Both units live in one project and are found by name, so each name is built from the
        // type: "Unit D8" and "Unit D8M". The exact match in UnitNode keeps the first from finding
        // the second.
        unit->SetUnitName(nullptr, "Unit " + type);
        unit->SaveToProject(true, true);
        RunMainWindowEvents();
        QTreeWidgetItem* ioNode = ChildNamed(UnitNode("Unit " + type), QStringLiteral("IO"));
        ASSERT_NE(ioNode, nullptr);
        EXPECT_NE(ShowNodeFrame<TFrame_ViewIOsD8>(Main(), ioNode), nullptr);
        // Only the first five children are compared, with their order; more nodes may follow them.
        EXPECT_EQ(ChildTexts(ioNode).mid(0, 5),
                  QStringList({"Digital Inputs", "Digital Outputs", "Pulsed Outputs", "Analogue Inputs",
                               "Analogue Outputs"}));
        for (const TKind& kind : kinds) {
            SCOPED_TRACE(kind.Node.toStdString());
            auto* frame = ShowNodeFrame<TFrame_ViewIOsBase>(Main(), ChildNamed(ioNode, kind.Node));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(&frame->ClassType(), &kind.Frame);
            EXPECT_EQ(frame->GroupBoxTable()->title(), kind.Node);
            // Compares pointers: the table must show this unit's own collection, not that of the
            // other unit in the project.
            EXPECT_EQ(frame->IOs(), unit->IOs());
            int points = 0;
            // InheritsFrom adds 1 for a point of this kind or a class derived from it, and 0
            // otherwise. With four matching points among ten, the table must have 4 data rows.
            for (TIO* point : unit->IOs()->Points())
                points += point->ClassType().InheritsFrom(kind.Points);
            EXPECT_EQ(frame->FrameTable()->Rows().DataItemCount(), points);
            if (type == "D8M" && kind.Node == "Analogue Inputs")
                SaveScreenshot(Main(), QStringLiteral("io-list-analogue-inputs-main-window"));
        }
    }
}

// From the program's start: a D8 Mesh Unit added through the type selection, a digital output and an
// analogue input edited in "IO Edit" from their rows, a register named through the "I/O Selector", all
// found again after reopening the project from the recent list.
TEST_F(IOListsEndToEnd, PointsEditedFromTheirRowsAreFoundAgainAfterReopening) {
    const QString path = Sandbox.WorkPath(QStringLiteral("pumps.cdb"));
    ASSERT_NE(StartWithNewProject(Sandbox, path), nullptr);
    ASSERT_NE(Project(), nullptr);
    auto* unitsPage =
        ShowNodeFrame<TFrame_ViewUnits>(Main(), ProjectChildNode(Main(), QStringLiteral("Units")));
    ASSERT_NE(unitsPage, nullptr);
    {
        // The answer must be in place before the click below, because a modal dialog holds the
        // click up until it is closed. The enclosing block ends this answer's life before the next
        // dialog's is created.
        const TNextModal typeDialog(QStringLiteral("Form_UnitTypeSelection"), [](TModalWindow& window) {
            auto* combo = window.Find<QComboBox>(QStringLiteral("ComboBox_UnitType"));
            // A failed ASSERT in a lambda leaves only the lambda, not the test; OK is then not
            // pressed.
            ASSERT_NE(combo, nullptr);
            window.Choose(QStringLiteral("ComboBox_UnitType"),
                          combo->findText(QStringLiteral("D8 Mesh Unit")));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        unitsPage->BitBtn_AddUnit->click();
        RunMainWindowEvents();
        EXPECT_TRUE(typeDialog.Acted());
    }
    ASSERT_EQ(Project()->Units()->Count(), 1);
    const QString unitName = Project()->Units()->GetUnit(0)->GetUnitName();

    // "Digital Outputs": row 1 is disabled; a double click opens "IO Edit".
    auto* outputs = ShowNodeFrame<TFrame_ViewDigitalOutputs>(Main(), KindNode(unitName, "Digital Outputs"));
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(Cell(*outputs, 1, "Fail-Safe Time (Sec)"), "Disabled");
    {
        const TNextModal edit(QStringLiteral("Form_ViewIOEdit"), [](TModalWindow& window) {
            EXPECT_EQ(window.Caption(), "IO Edit");
            for (const char* shown : {"Panel_Name", "Panel_FailSafeTime", "Panel_FailSafeState"})
                EXPECT_TRUE(window.Find(QString::fromLatin1(shown))->isVisible()) << shown;
            for (const char* hidden : {"Panel_DebounceTime", "Panel_UpdateTime", "Panel_FilterTime",
                                       "Panel_FailSafeValue", "Panel_Scaling", "Panel_SetPoint"})
                EXPECT_FALSE(window.Find(QString::fromLatin1(hidden))->isVisible()) << hidden;
            auto* time = window.Find<QLineEdit>(QStringLiteral("Edit_FailSafeTime"));
            ASSERT_NE(time, nullptr);
            EXPECT_EQ(time->text(), "0");
            EXPECT_FALSE(time->isEnabled());
            window.Enter(QStringLiteral("Edit_Name"), QStringLiteral("Pump Run"));
            // The click turns the disabling off. The dialog is expected to put in 120 by itself in
            // place of 0 and to unlock the field; the test doesn't type the number.
            window.Find<QAbstractButton>(QStringLiteral("CheckBox_FailSafeDisable"))->click();
            EXPECT_EQ(time->text(), "120");
            EXPECT_TRUE(time->isEnabled());
            // The button is found by its text without the shortcut mark, so "&On" and "On" both
            // match. text() returns a copy, so the button keeps its mark.
            QAbstractButton* on = nullptr;
            for (auto* button :
                 window.Find(QStringLiteral("RadioGroup_FailSafeState"))->findChildren<QRadioButton*>())
                if (button->text().remove(QLatin1Char('&')) == "On")
                    on = button;
            ASSERT_NE(on, nullptr);
            on->click();
            SaveScreenshot(window.Widget(), QStringLiteral("io-edit-digital-output"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        TDrawGrid* grid = outputs->FrameTable()->DrawGrid();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
        RunMainWindowEvents();
        EXPECT_TRUE(edit.Acted());
    }
    // Read from the frame obtained before the dialog, so the table has to follow the edit without
    // being opened again.
    EXPECT_EQ(Cell(*outputs, 1, "Name"), "Pump Run");
    EXPECT_EQ(Cell(*outputs, 1, "Fail-Safe Time (Sec)"), "120");
    EXPECT_EQ(Cell(*outputs, 1, "Fail-Safe State"), "ON");
    SaveScreenshot(Main(), QStringLiteral("io-list-digital-outputs-edited"));

    // "Analogue Inputs": row 1 to "12-bit" with "&Edit".
    auto* inputs = ShowNodeFrame<TFrame_ViewAnalogueInputs>(Main(), KindNode(unitName, "Analogue Inputs"));
    ASSERT_NE(inputs, nullptr);
    {
        const TNextModal edit(QStringLiteral("Form_ViewIOEdit"), [](TModalWindow& window) {
            auto* type = window.Find<QComboBox>(QStringLiteral("ComboBox_ScaleType"));
            ASSERT_NE(type, nullptr);
            window.Choose(QStringLiteral("ComboBox_ScaleType"), type->findText(QStringLiteral("12-bit")));
            SaveScreenshot(window.Widget(), QStringLiteral("io-edit-analogue-input"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        inputs->FrameTable()->DrawGrid()->SetRow(1);
        ButtonOf(*inputs, QStringLiteral("BitBtn_Edit"))->click();
        RunMainWindowEvents();
        EXPECT_TRUE(edit.Acted());
    }
    EXPECT_EQ(Cell(*inputs, 1, "Reg Low"), "    0 (0000 Hex)");
    // Twelve bits reach up to 2^12 - 1 = 4095, which is 0FFF in hexadecimal. The decimal part is
    // padded to five characters, hence one space here and four before the 0.
    EXPECT_EQ(Cell(*inputs, 1, "Reg High"), " 4095 (0FFF Hex)");
    SaveScreenshot(Main(), QStringLiteral("io-list-analogue-inputs-edited"));

    // "IO": the names table lists "Pump Run"; another register named through the "I/O Selector".
    auto* io = ShowNodeFrame<TFrame_ViewIOsD8>(Main(), ChildNamed(UnitNode(unitName), QStringLiteral("IO")));
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(NameCells(*io, TGridViewUnitIOUserConfig::colName), QStringList{"Pump Run"});
    TIO* named = nullptr;
    const auto* unit = AsUnitD8M(Project()->Units()->GetUnit(0));
    ASSERT_NE(unit, nullptr);
    // Takes the first digital input whose register lies in one of the unit's local ranges; once
    // named is set, the remaining passes change nothing.
    for (TIO* point : unit->IOs()->Points())
        for (const TIOAddressRestrictionRange* range : unit->LocalRangeGetter()())
            if (!named && AsIODin(point) && RestrictionRangeContains(*range, point->GetRegister()))
                named = point;
    ASSERT_NE(named, nullptr);
    {
        const TNextModal dialog(QStringLiteral("Form_ViewUserIOConfig"), [&](TModalWindow& window) {
            {
                // The selector opens while the outer dialog is still up, so its answer is set up
                // inside the outer one, just before the click that opens it.
                const TNextModal selector(QStringLiteral("Form_ViewUnitIOSelector"),
                                          [&](TModalWindow& inner) {
                                              inner.Enter(QStringLiteral("Edit_Address"), named->GetName());
                                              inner.Click(QStringLiteral("BitBtn_OK"));
                                          });
                window.Click(QStringLiteral("BitBtn_SelectIORegister"));
                EXPECT_TRUE(selector.Acted());
            }
            window.Enter(QStringLiteral("Edit_NewName"), QStringLiteral("Tank Level"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        ButtonOf(*io->UserIOsConfig(), QStringLiteral("BitBtn_Add"))->click();
        RunMainWindowEvents();
        EXPECT_TRUE(dialog.Acted());
    }
    const QStringList names = NameCells(*io, TGridViewUnitIOUserConfig::colName);
    // The order is left open here, but the whole list is kept and must come back in the same order
    // after reopening.
    EXPECT_TRUE(names.contains("Pump Run") && names.contains("Tank Level")) << names.join(", ").toStdString();

    // Closed and reopened from the recent list: the same texts, and the file holds the values.
    Main().M_ProjectClose->trigger();
    RunMainWindowEvents();
    Main().M_FileClick();
    QAction* recent = nullptr;
    // Looks for the first entry with data 0. The isValid check is needed because an action without
    // data also gives 0 from toInt.
    for (QAction* action : Main().M_File->actions())
        if (!recent && action->data().isValid() && action->data().toInt() == 0 &&
            action != Main().MenuItem_BeforeRecentFiles)
            recent = action;
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    RunMainWindowEvents();
    ASSERT_NE(Project(), nullptr);
    outputs = ShowNodeFrame<TFrame_ViewDigitalOutputs>(Main(), KindNode(unitName, "Digital Outputs"));
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(Cell(*outputs, 1, "Name"), "Pump Run");
    EXPECT_EQ(Cell(*outputs, 1, "Fail-Safe Time (Sec)"), "120");
    EXPECT_EQ(Cell(*outputs, 1, "Fail-Safe State"), "ON");
    inputs = ShowNodeFrame<TFrame_ViewAnalogueInputs>(Main(), KindNode(unitName, "Analogue Inputs"));
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(Cell(*inputs, 1, "Reg Low"), "    0 (0000 Hex)");
    EXPECT_EQ(Cell(*inputs, 1, "Reg High"), " 4095 (0FFF Hex)");
    io = ShowNodeFrame<TFrame_ViewIOsD8>(Main(), ChildNamed(UnitNode(unitName), QStringLiteral("IO")));
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(NameCells(*io, TGridViewUnitIOUserConfig::colName), names);
    // The double slash finds IO elements at any depth below a unit, and the predicate keeps those
    // whose Name child holds this text.
    const QString pump = QStringLiteral("DB/Units/Unit//IO[Name='Pump Run']/");
    EXPECT_EQ(FileTexts(path, pump + "FailSafeTime"), QStringList{"120"});
    EXPECT_EQ(FileTexts(path, pump + "FailSafeState"), QStringList{"1"});
    // Selecting by RegHigh and comparing with a one-item list also shows that just one point
    // received the 12-bit limits.
    EXPECT_EQ(FileTexts(path, QStringLiteral("DB/Units/Unit//IO[RegHigh='4095']/RegLow")), QStringList{"0"});
}

} // namespace
