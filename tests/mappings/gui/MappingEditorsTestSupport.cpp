/*
 * Builds the fixture that mapping editor tests run on: a sandboxed program, a new project and two
 * saved units. SetUp must succeed first, since the other methods work on the main window and units
 * it leaves behind. Tests drive the real widgets through the navigator tree, table buttons and
 * grid cells, then compare the outcome with the unit in memory, its module file or the saved
 * project file. Events are run after each user step so that the window has caught up before
 * anything is read.
 */
#include "MappingEditorsTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "mappings/gui/FrameViewMappingsEdit.h"
#include "platform/XmlDom.h"
#include "project/ProjectObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "views/FrameDrawGrid.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>

void MappingEditors::SetUp() {
    ASSERT_TRUE(Sandbox.Ready());
    ASSERT_NE(Sandbox.Start(), nullptr);
    TMappingsIOSelector::Install();
    Main().resize(1200, 760);
    Main().show();
    RunMainWindowEvents();
    ProjectPath = Sandbox.WorkPath(QStringLiteral("mappings.cdb"));
    ASSERT_TRUE(NewProjectWithFirstCountry(Main(), Sandbox.Ui, ProjectPath));
    TProject* project = Main().Navigator()->GetSelectedProject();
    ASSERT_NE(project, nullptr);
    TUnits* units = project->Units();
    UnitA = AsUnitD8M(units->AddNewUnit(QStringLiteral("D8M")));
    UnitB = AsUnitD8M(units->AddNewUnit(QStringLiteral("D8M")));
    ASSERT_NE(UnitA, nullptr);
    ASSERT_NE(UnitB, nullptr);
    // The names are what ShowMappings and ProjectFileTexts use to tell the two units apart, so
    // they are set before saving.
    UnitA->SetUnitName(nullptr, QStringLiteral("A"));
    UnitB->SetUnitName(nullptr, QStringLiteral("B"));
    UnitA->SaveToProject(true, true);
    UnitB->SaveToProject(true, true);
    RunMainWindowEvents();
}

// GoogleTest calls this even when an ASSERT ended SetUp early, so Uninstall can run without a
// preceding Install.
void MappingEditors::TearDown() {
    TMappingsIOSelector::Uninstall();
}

TForm_Main& MappingEditors::Main() const {
    return *Sandbox.Main();
}

TFrame_ViewMappingsEdit* MappingEditors::ShowMappings(const QString& unitName) {
    QTreeWidget* tree = Main().Navigator()->TreeView;
    // Both units own a node with this text, so the parent's text decides which one is meant.
    for (QTreeWidgetItem* found :
         tree->findItems(QStringLiteral("Mappings"), Qt::MatchExactly | Qt::MatchRecursive)) {
        if (found->parent()->text(0) != unitName)
            continue;
        EXPECT_EQ(found->parent()->indexOfChild(found), 0) << "the first child of the unit";
        tree->setCurrentItem(found);
        RunMainWindowEvents();
        // The search also returns hidden tables, such as one left from another unit, hence the
        // visibility test.
        for (auto* table : Main().ScrollBox_View->findChildren<TFrame_ViewMappingsEdit*>())
            if (table->isVisible())
                return table;
    }
    ADD_FAILURE() << "no mappings table shows for " << unitName.toStdString();
    return nullptr;
}

void MappingEditors::Press(TFrame_ViewTableManager& table, const QString& button) {
    auto* found = table.findChild<QPushButton*>(button);
    // A missing button ends only Press; the calling test carries on.
    ASSERT_NE(found, nullptr) << button.toStdString();
    found->click();
    RunMainWindowEvents();
}

QStringList MappingEditors::Column(TFrame_ViewTableManager& table, int column) {
    QStringList texts;
    TFrame_DrawGrid* grid = table.FrameTable();
    // Row 0 is skipped as the heading, so a grid with a row count of 1 gives an empty list.
    for (int row = 1; row < grid->Rows().Count(); ++row)
        texts.append(grid->GetRowItem(row)->GetLineCellText(row, 0, column));
    return texts;
}

QString MappingEditors::ModuleFile(TUnitD8M& unit) {
    TXMLConfigFormat format;
    InitXMLConfigFormat(format);
    // Set after the initialisation, which could otherwise overwrite both fields.
    format.Valid = true;
    format.Version = 257;
    QByteArray text;
    EXPECT_TRUE(unit.MergeIntoDownloadedConfiguration(nullptr, text, format));
    return QString::fromUtf8(text);
}

QStringList MappingEditors::ProjectFileTexts(const QString& unitName, const QString& path) const {
    // Without this wait the file could be read before a pending save has reached it.
    WaitForProjectSaves();
    TXmlDocument document;
    document.LoadFromFile(ProjectPath);
    QStringList texts;
    // The name is placed between apostrophes in the path, so it must not contain one itself.
    for (const TXmlNode& node :
         document.DocumentElement().SelectNodes("DB/Units/Unit[@name='" + unitName + "']/" + path))
        texts.append(node.NodeValue());
    return texts;
}

QStringList MappingEditors::Errors() const {
    return Sandbox.Ui.Texts(TMsgDlgType::Error);
}

int MappingEditors::UseCount(TUnitBase& unit, std::int32_t registerNumber) {
    TIORegisterDescription description;
    InitIORegisterDescription(description);
    unit.GetRegisterDescription(registerNumber, description);
    return description.UseCount;
}
