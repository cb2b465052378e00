/*
 * Sets up the sandboxed main window and D8M unit that the DNP3 view tests share, and turns a tree
 * path into a selected node. SetUp must succeed before the other members are used, because the
 * accessors dereference the main window and Unit unchecked. Tests change the unit through its
 * frames, then read the stored result back as texts of the module file.
 */
#include "DNP3ViewsTestSupport.h"

#include "platform/XmlDom.h"
#include "project/ProjectObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/support/MainWindowSteps.h"

#include <QScrollArea>
#include <QTreeWidget>

void Dnp3Views::SetUp() {
    ASSERT_TRUE(Sandbox.Ready());
    ASSERT_NE(Sandbox.Start(), nullptr);
    Main().resize(1024, 700);
    Main().show();
    RunMainWindowEvents();
    ASSERT_TRUE(NewProjectWithFirstCountry(Main(), Sandbox.Ui, Sandbox.WorkPath(QStringLiteral("dnp3.cdb"))));
    TProject* project = Main().Navigator()->GetSelectedProject();
    ASSERT_NE(project, nullptr);
    Unit = AsUnitD8M(project->Units()->AddNewUnit(QStringLiteral("D8M")));
    ASSERT_NE(Unit, nullptr);
    Unit->SetUnitName(nullptr, QStringLiteral("U"));
    Unit->SaveToProject(true, true);
    RunMainWindowEvents();
}

TForm_Main& Dnp3Views::Main() const {
    return *Sandbox.Main();
}

TDNP3Outstation& Dnp3Views::Outstation() const {
    return *AsDNP3Outstation(Unit->FindObjectBase(QStringLiteral("DNP3_1/Outstation")));
}

QWidget& Dnp3Views::ViewArea() const {
    return *Main().ScrollBox_View;
}

bool Dnp3Views::SelectNode(const QStringList& path) {
    QTreeWidget* tree = Main().Navigator()->TreeView;
    const QList<QTreeWidgetItem*> units =
        tree->findItems(QStringLiteral("U"), Qt::MatchExactly | Qt::MatchRecursive);
    // A failed check does not return here; value(0) then gives null for an empty list and the walk
    // below copes with it.
    EXPECT_EQ(units.size(), 1);
    QTreeWidgetItem* node = units.value(0);
    // Goes down one level per text, so {"DNP3"} means a direct child of "U" and an empty path
    // selects the unit itself. A missing level leaves node null, which skips the later scans.
    for (const QString& text : path) {
        QTreeWidgetItem* child = nullptr;
        for (int i = 0; node && i < node->childCount() && !child; ++i)
            if (node->child(i)->text(0) == text)
                child = node->child(i);
        node = child;
    }
    EXPECT_NE(node, nullptr) << path.join('/').toStdString();
    if (!node)
        return false;
    tree->setCurrentItem(node);
    RunMainWindowEvents();
    return true;
}

QString Dnp3Views::ModuleFile() const {
    return UnitModuleFile(*Unit, 259);
}

QStringList Dnp3Views::ModuleTexts(const QString& path) const {
    TXmlDocument document;
    document.LoadFromText(ModuleFile());
    QStringList texts;
    for (const TXmlNode& node : document.DocumentElement().SelectNodes("group[@name='DNP3']/" + path))
        texts.append(node.NodeValue());
    return texts;
}
