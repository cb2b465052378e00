// The I/O tables of every D8 unit, reached through its "IO" node and the five kind nodes below it.
#include "shell/support/ShellTestSupport.h"

#include "project/IOAnalogueObject.h"
#include "project/IOsObject.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewIOsBase.h"
#include "shell/gui/FrameViewIOsD8.h"
#include "views/FrameDrawGrid.h"
#include "views/ListViewItemObject.h"

#include <QGroupBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class IOListsEndToEnd : public testing::Test {
protected:
    TForm_Main& Main() const { return *Sandbox.Main(); }
    TProject* Project() const { return Main().Navigator()->GetSelectedProject(); }
    // The node of the unit of that name.
    QTreeWidgetItem* UnitNode(const QString& name) const {
        for (QTreeWidgetItem* node :
             Main().Navigator()->TreeView->findItems(name, Qt::MatchExactly | Qt::MatchRecursive))
            if (node->parent() && node->parent()->text(0) == "Units")
                return node;
        ADD_FAILURE() << "no unit node " << name.toStdString();
        return nullptr;
    }

    TProgramSandbox Sandbox;
};

TEST_F(IOListsEndToEnd, EveryD8UnitShowsItsKindTablesBelowItsIONode) {
    ASSERT_NE(StartWithNewProject(Sandbox, Sandbox.WorkPath(QStringLiteral("iolists.cdb"))), nullptr);
    ASSERT_NE(Project(), nullptr);
    struct TKind {
        QString Node;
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
        unit->SetUnitName(nullptr, "Unit " + type);
        unit->SaveToProject(true, true);
        RunMainWindowEvents();
        QTreeWidgetItem* ioNode = ChildNamed(UnitNode("Unit " + type), QStringLiteral("IO"));
        ASSERT_NE(ioNode, nullptr);
        EXPECT_NE(ShowNodeFrame<TFrame_ViewIOsD8>(Main(), ioNode), nullptr);
        EXPECT_EQ(ChildTexts(ioNode).mid(0, 5),
                  QStringList({"Digital Inputs", "Digital Outputs", "Pulsed Outputs", "Analogue Inputs",
                               "Analogue Outputs"}));
        for (const TKind& kind : kinds) {
            SCOPED_TRACE(kind.Node.toStdString());
            auto* frame = ShowNodeFrame<TFrame_ViewIOsBase>(Main(), ChildNamed(ioNode, kind.Node));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(&frame->ClassType(), &kind.Frame);
            EXPECT_EQ(frame->GroupBoxTable()->title(), kind.Node);
            EXPECT_EQ(frame->IOs(), unit->IOs());
            int points = 0;
            for (TIO* point : unit->IOs()->Points())
                points += point->ClassType().InheritsFrom(kind.Points);
            EXPECT_EQ(frame->FrameTable()->Rows().DataItemCount(), points);
            if (type == "D8M" && kind.Node == "Analogue Inputs")
                SaveScreenshot(Main(), QStringLiteral("io-list-analogue-inputs-main-window"));
        }
    }
}

} // namespace
