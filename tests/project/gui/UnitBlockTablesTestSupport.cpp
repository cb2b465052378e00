#include "UnitBlockTablesTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "platform/XmlDom.h"
#include "project/ProjectObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/support/MainWindowSteps.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTreeWidget>

namespace BlockTableStandIns {
T_DEFINE_CLASS(TForm_ViewUnitIOSelector, TObject)
} // namespace BlockTableStandIns

void UnitBlockTables::SetUp() {
    ASSERT_TRUE(Sandbox.Ready());
    ASSERT_NE(Sandbox.Start(), nullptr);
    TForm_ViewUnitIOSelector::ClassRef().SetFactory<TFormViewMaker>(
        [](const TFormViewRequest&) -> QObject* { return new TForm_ViewUnitIOSelector; });
    RegisterViewClass(TForm_ViewUnitIOSelector::ClassRef());
    // The log is static and outlives each fixture, so it is emptied here to hold only what the
    // coming test causes.
    TForm_ViewUnitIOSelector::Calls.clear();
    Main().resize(1024, 700);
    Main().show();
    RunMainWindowEvents();
    ProjectPath = Sandbox.WorkPath(QStringLiteral("blocks.cdb"));
    ASSERT_TRUE(NewProjectWithFirstCountry(Main(), Sandbox.Ui, ProjectPath));
    TProject* project = Main().Navigator()->GetSelectedProject();
    ASSERT_NE(project, nullptr);
    TUnits* units = project->Units();
    Unit = AsUnitD8M(units->AddNewUnit(QStringLiteral("D8M")));
    ASSERT_NE(Unit, nullptr);
    // ShowTable and ProjectFileTexts both look for this exact name, so the three places have to
    // change together.
    Unit->SetUnitName(nullptr, QStringLiteral("U"));
    Unit->SaveToProject(true, true);
    RunMainWindowEvents();
}

void UnitBlockTables::TearDown() {
    // The factory, Result and Selected are static too; they get back an empty factory and the
    // header's starting values 2 and -1, so that one test's answers don't reach the next.
    TForm_ViewUnitIOSelector::ClassRef().SetFactory<TFormViewMaker>({});
    TForm_ViewUnitIOSelector::Result = 2;
    TForm_ViewUnitIOSelector::Selected = -1;
}

TForm_Main& UnitBlockTables::Main() const {
    return *Sandbox.Main();
}

TFrame_ViewTableManager* UnitBlockTables::ShowTable(const QString& nodeText) {
    QTreeWidget* tree = Main().Navigator()->TreeView;
    const QList<QTreeWidgetItem*> found = tree->findItems(nodeText, Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1) << nodeText.toStdString();
    // EXPECT_EQ records a failure but doesn't return, so this check keeps first() from running on
    // an empty list.
    if (found.size() != 1)
        return nullptr;
    EXPECT_EQ(found.first()->parent()->text(0), "U");
    tree->setCurrentItem(found.first());
    RunMainWindowEvents();
    // findChildren also returns hidden frames, so visibility decides which table belongs to the
    // selected node.
    for (auto* table : Main().ScrollBox_View->findChildren<TFrame_ViewTableManager*>())
        if (table->isVisible())
            return table;
    ADD_FAILURE() << "no table shows for " << nodeText.toStdString();
    return nullptr;
}

void UnitBlockTables::Press(TFrame_ViewTableManager& table, const QString& button) {
    auto* found = table.findChild<QPushButton*>(button);
    ASSERT_NE(found, nullptr) << button.toStdString();
    found->click();
    RunMainWindowEvents();
}

QStringList UnitBlockTables::Column(TFrame_ViewTableManager& table, int column) {
    QStringList texts;
    TFrame_DrawGrid* grid = table.FrameTable();
    // Row 0 holds the headings; a grid with a row count of 1 therefore gives an empty list.
    for (int row = 1; row < grid->Rows().Count(); ++row)
        texts.append(grid->GetRowItem(row)->GetLineCellText(row, 0, column));
    return texts;
}

QString UnitBlockTables::ModuleFile() const {
    return UnitModuleFile(*Unit, 257);
}

QStringList UnitBlockTables::ProjectFileTexts(const QString& path) const {
    // Saves still under way have to finish before the file is read, or the texts could be older
    // than the unit.
    WaitForProjectSaves();
    TXmlDocument document;
    document.LoadFromFile(ProjectPath);
    QStringList texts;
    for (const TXmlNode& node : document.DocumentElement().SelectNodes("DB/Units/Unit[@name='U']/" + path))
        texts.append(node.NodeValue());
    return texts;
}

QStringList UnitBlockTables::Errors() const {
    return Sandbox.Ui.Texts(TMsgDlgType::Error);
}
