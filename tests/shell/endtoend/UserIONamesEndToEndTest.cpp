// A D8M unit's registers named through "Edit IO Register configuration" and the "I/O Selector", and its
// thermocouple settings, as a user does it: found again in the project file and after reopening.
#include "shell/support/ShellTestSupport.h"

#include "foundation/gui/SpinEdit.h"
#include "platform/XmlDom.h"
#include "project/IOsObject.h"
#include "project/ProjectObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewIOsD8.h"
#include "shell/gui/FrameViewUnitThermocouple.h"
#include "shell/gui/FrameViewUserIOsConfig.h"
#include "views/FieldFrameControls.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringDecoder>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class UserIONamesEndToEnd : public testing::Test {
protected:
    TForm_Main& Main() const { return *Sandbox.Main(); }
    TProject* Project() const { return Main().Navigator()->GetSelectedProject(); }
    // The unit's node of that text.
    QTreeWidgetItem* UnitNode(const QString& text) const {
        const QList<QTreeWidgetItem*> found =
            Main().Navigator()->TreeView->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        for (QTreeWidgetItem* node : found)
            if (node->parent() && node->parent()->text(0) == "U")
                return node;
        ADD_FAILURE() << "no node " << text.toStdString();
        return nullptr;
    }
    template <class T> T* Show(const QString& text) { return ShowNodeFrame<T>(Main(), UnitNode(text)); }
    static QStringList Cells(TFrame_ViewUserIOsConfig& table, int kind) {
        return UserIONameCells(table, kind);
    }
    QStringList FileTexts(const QString& path) const {
        TXmlDocument document;
        document.LoadFromFile(ProjectPath);
        QStringList texts;
        for (const TXmlNode& node :
             document.DocumentElement().SelectNodes("DB/Units/Unit[@name='U']/" + path))
            texts.append(node.NodeValue());
        return texts;
    }

    TProgramSandbox Sandbox;
    QString ProjectPath;
};

TEST_F(UserIONamesEndToEnd, ARegisterNamedThroughTheSelectorIsFoundAgainAfterReopening) {
    ProjectPath = Sandbox.WorkPath(QStringLiteral("names.cdb"));
    ASSERT_NE(StartWithNewProject(Sandbox, ProjectPath), nullptr);
    ASSERT_NE(Project(), nullptr);
    auto* unit = AsUnitD8M(Project()->Units()->AddNewUnit(QStringLiteral("D8M")));
    ASSERT_NE(unit, nullptr);
    unit->SetUnitName(nullptr, QStringLiteral("U"));
    unit->SaveToProject(true, true);
    RunMainWindowEvents();
    // Two points of different registers: the one named and another whose default name is taken.
    TIO* named = nullptr;
    TIO* other = nullptr;
    const TIOAddressRestrictionRangeArray ranges = unit->LocalRangeGetter()();
    for (TIO* point : unit->IOs()->Points()) {
        bool local = false;
        for (const TIOAddressRestrictionRange* range : ranges)
            local = local || RestrictionRangeContains(*range, point->GetRegister());
        if (!local)
            continue;
        if (!named)
            named = point;
        else if (!other && qAbs(point->GetRegister() - named->GetRegister()) > 1)
            other = point;
    }
    ASSERT_NE(named, nullptr);
    ASSERT_NE(other, nullptr);
    const std::int32_t registerNumber = named->GetRegister();
    const QString defaultName = named->GetDefaultName();

    auto* frame = Show<TFrame_ViewIOsD8>(QStringLiteral("IO"));
    ASSERT_NE(frame, nullptr);
    TFrame_ViewUserIOsConfig* table = frame->UserIOsConfig();
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(frame->BitBtn_EditIONames->isVisible()) << "a button that does nothing stays hidden";

    // Add, "...": the real selector; Find the point's name, Apply; then the new name.
    {
        bool selectorShown = false;
        const TNextModal dialog(QStringLiteral("Form_ViewUserIOConfig"), [&](TModalWindow& window) {
            {
                const TNextModal selector(
                    QStringLiteral("Form_ViewUnitIOSelector"), [&](TModalWindow& inner) {
                        selectorShown = true;
                        EXPECT_EQ(inner.Caption(), "I/O Selector");
                        inner.Enter(QStringLiteral("Edit_Address"), named->GetName());
                        EXPECT_TRUE(inner.Find<QPushButton>(QStringLiteral("BitBtn_OK"))->isEnabled());
                        SaveScreenshot(inner.Widget(), QStringLiteral("io-selector-find"));
                        inner.Click(QStringLiteral("BitBtn_OK"));
                    });
                window.Click(QStringLiteral("BitBtn_SelectIORegister"));
            }
            EXPECT_EQ(window.Find<TSpinEdit>(QStringLiteral("SpinEdit_Addr"))->Value(), registerNumber);
            EXPECT_EQ(window.Find<QLineEdit>(QStringLiteral("Edit_DefaultName"))->text(), defaultName);
            window.Enter(QStringLiteral("Edit_NewName"), QStringLiteral("Pump Run"));
            SaveScreenshot(window.Widget(), QStringLiteral("io-name-edit"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        ButtonOf(*table, QStringLiteral("BitBtn_Add"))->click();
        RunMainWindowEvents();
        EXPECT_TRUE(dialog.Acted());
        EXPECT_TRUE(selectorShown);
    }
    EXPECT_EQ(Cells(*table, TGridViewUnitIOUserConfig::colName), QStringList{"Pump Run"});
    EXPECT_EQ(Cells(*table, TGridViewUnitIOUserConfig::colDefaultName), QStringList{defaultName});
    EXPECT_EQ(Cells(*table, TGridViewUnitIOUserConfig::colAddress),
              QStringList{QString::number(registerNumber)});
    SaveScreenshot(Main(), QStringLiteral("io-names-table"));

    // Another register's default name is refused.
    {
        const TNextModal dialog(QStringLiteral("Form_ViewUserIOConfig"), [&](TModalWindow& window) {
            window.Find<TSpinEdit>(QStringLiteral("SpinEdit_Addr"))->SetValue(registerNumber);
            window.Enter(QStringLiteral("Edit_NewName"), other->GetDefaultName());
            auto* hint = window.Find<QLabel>(QStringLiteral("Label_NameHintOrError"));
            EXPECT_TRUE(hint->isVisible());
            EXPECT_EQ(TextColour(hint), ErrorTextColour());
            EXPECT_FALSE(window.Find<QPushButton>(QStringLiteral("BitBtn_OK"))->isEnabled());
            window.Click(QStringLiteral("BitBtn_Cancel"));
        });
        ButtonOf(*table, QStringLiteral("BitBtn_Add"))->click();
        RunMainWindowEvents();
        EXPECT_TRUE(dialog.Acted());
    }
    // Edit keeps the address.
    {
        const TNextModal dialog(QStringLiteral("Form_ViewUserIOConfig"), [&](TModalWindow& window) {
            EXPECT_FALSE(window.Find<TSpinEdit>(QStringLiteral("SpinEdit_Addr"))->isEnabled());
            EXPECT_EQ(window.Find<TSpinEdit>(QStringLiteral("SpinEdit_Addr"))->Value(), registerNumber);
            EXPECT_EQ(window.Find<QLineEdit>(QStringLiteral("Edit_NewName"))->text(), "Pump Run");
            window.Click(QStringLiteral("BitBtn_Cancel"));
        });
        table->FrameTable()->DrawGrid()->SetRow(1);
        ButtonOf(*table, QStringLiteral("BitBtn_Edit"))->click();
        RunMainWindowEvents();
        EXPECT_TRUE(dialog.Acted());
    }
    EXPECT_EQ(Cells(*table, TGridViewUnitIOUserConfig::colName), QStringList{"Pump Run"});

    // The thermocouple node: "Type K" and 500.
    auto* thermocouple = Show<TFrame_ViewUnitThermocouple>(QStringLiteral("Thermocouple"));
    ASSERT_NE(thermocouple, nullptr);
    TypeThermocoupleSettings(Main(), *thermocouple, QStringLiteral("Type K"), QStringLiteral("500"));
    SaveScreenshot(Main(), QStringLiteral("thermocouple-frame"));
    EXPECT_EQ(FileTexts(QStringLiteral(".//Thermocouple/T_C_Type")), QStringList{"2"});
    EXPECT_EQ(FileTexts(QStringLiteral(".//Thermocouple/T_C_Error_Value")), QStringList{"500"});
    QStringDecoder utf16(QStringDecoder::Utf16);
    const QString fileText = utf16.decode(FileBytesOf(ProjectPath));
    EXPECT_TRUE(fileText.contains(QStringLiteral("Pump Run"))) << "the user name is in the project file";

    // Closed and reopened from the recent list: the row is back.
    Main().M_ProjectClose->trigger();
    RunMainWindowEvents();
    Main().M_FileClick();
    QAction* recent = nullptr;
    for (QAction* action : Main().M_File->actions())
        if (action->data().isValid() && action->data().toInt() == 0 &&
            action != Main().MenuItem_BeforeRecentFiles)
            recent = recent ? recent : action;
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    RunMainWindowEvents();
    ASSERT_NE(Project(), nullptr);
    frame = Show<TFrame_ViewIOsD8>(QStringLiteral("IO"));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->UserIOsConfig(), nullptr);
    EXPECT_EQ(Cells(*frame->UserIOsConfig(), TGridViewUnitIOUserConfig::colName), QStringList{"Pump Run"});
    EXPECT_EQ(Cells(*frame->UserIOsConfig(), TGridViewUnitIOUserConfig::colAddress),
              QStringList{QString::number(registerNumber)});
    thermocouple = Show<TFrame_ViewUnitThermocouple>(QStringLiteral("Thermocouple"));
    ASSERT_NE(thermocouple, nullptr);
    EXPECT_EQ(thermocouple->ComboBox_Type->currentText(), "Type K");
    EXPECT_EQ(thermocouple->SpinEdit_ErrorValue->Value(), 500);
}

} // namespace
