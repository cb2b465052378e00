// The shipped definition documents, loaded as the program loads them, build every view they describe.
#include "shell/support/ShellTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceBaseObject.h"
#include "definitions/XMLReferenceClassRegistry.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "mappings/DNP3Objects.h"
#include "mappings/gui/FrameViewMappingsEdit.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/ErrorListObject.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/gui/FrameViewSensitivityBlocks.h"
#include "project/gui/FrameViewUpdateFailures.h"
#include "project/gui/FrameViewVTQDescriptionList.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewUserIOsConfig.h"
#include "views/FormViewGenericEdit.h"
#include "views/FrameViewTableManager.h"
#include "views/ScreenScale.h"
#include "views/TreeViewItemObject.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The "Type" and "RefClass" values of the document that name no registered class.
QStringList UnregisteredClasses(const TXMLApp& document) {
    QStringList missing;
    for (const TXmlNode& type : document.DocumentElement().SelectNodes(QStringLiteral("//@Type")))
        if (!FindRegisteredClass(type.NodeValue()))
            missing.append(type.NodeValue());
    for (const TXmlNode& refClass : document.DocumentElement().SelectNodes(QStringLiteral("//@RefClass")))
        if (!FindReferenceClass(refClass.NodeValue()))
            missing.append(refClass.NodeValue());
    missing.removeDuplicates();
    return missing;
}

// The keys of the "FieldMissing:" messages in the error lists of the definition tree below the node.
void CollectMissingFields(TXMLReferenceBase* node, QStringList& keys) {
    if (!node)
        return;
    if (const TErrorListObject* errors = node->ErrorList())
        for (int i = 0; i < errors->Count(); ++i)
            if (const TErrorMessageObject* message = errors->GetErrorMessage(i);
                message && message->Key().startsWith(u"FieldMissing:"))
                keys.append(message->Key());
    for (TObject* child : *node)
        CollectMissingFields(dynamic_cast<TXMLReferenceBase*>(child), keys);
}

class ShippedDefinitions : public testing::TestWithParam<TDefinitionsFrom> {
protected:
    ShippedDefinitions() : Sandbox(GetParam()) {}

    // A new project through File/New with the first country.
    void NewProject(TForm_Main& main) {
        const TNextModal location(QStringLiteral("Form_ViewProjectLocationSelection"),
                                  [](TModalWindow& window) {
                                      window.Choose(QStringLiteral("ComboBox_CountryLocation"), 0);
                                      window.Click(QStringLiteral("BitBtn_OK"));
                                  });
        Sandbox.Ui.QueueFileName(true, Sandbox.WorkPath(QStringLiteral("check.cdb")));
        main.M_New->trigger();
    }
    // Builds the node's frame by selecting it, and the edit form of a table manager by Add, then Cancel.
    static void BuildViewsOf(TForm_Main& main, QTreeWidgetItem* node, QStringList& shown) {
        main.Navigator()->TreeView->setCurrentItem(node);
        QCoreApplication::sendPostedEvents();
        const QWidget* frame = main.ScrollBox_View->widget();
        shown.append(node->text(0) + (frame && frame->isVisible() ? "" : " (no frame)"));
        TFrame_ViewTableManager* table = nullptr;
        for (auto* shownTable : main.ScrollBox_View->findChildren<TFrame_ViewTableManager*>())
            if (shownTable->isVisible())
                table = shownTable;
        if (!table)
            return;
        const TObjectListBase* list = dynamic_cast<TObjectListBase*>(table->GetViewedObject());
        const int count = list ? list->Count() : -1;
        const TNextModal edit(AddFormName(*table),
                              [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_Cancel")); });
        table->findChild<QPushButton*>(QStringLiteral("BitBtn_Add"))->click();
        EXPECT_TRUE(edit.Acted()) << node->text(0).toStdString();
        EXPECT_EQ(list ? list->Count() : -1, count) << node->text(0).toStdString();
        shown.last() += " (table)";
    }
    // The dialog a table's Add opens: the unit tables' own, else the radio network form.
    static QString AddFormName(const TFrame_ViewTableManager& table) {
        if (dynamic_cast<const TFrame_ViewSensitivityBlocks*>(&table))
            return QStringLiteral("Form_ViewSensitivityBlock");
        if (dynamic_cast<const TFrame_ViewUpdateFailures*>(&table))
            return QStringLiteral("Form_ViewUpdateFailure");
        if (dynamic_cast<const TFrame_ViewVTQDescriptionList*>(&table))
            return QStringLiteral("Form_ViewVTQDecriptionEdit");
        if (dynamic_cast<const TDNP3AnalogInputCfgList*>(table.GetViewedObject()))
            return QStringLiteral("Form_ViewDNP3AINScaling");
        if (dynamic_cast<const TDNP3AnalogOutputCfgList*>(table.GetViewedObject()))
            return QStringLiteral("Form_ViewDNP3AOTScaling");
        if (AsDNP3PointCfgList(table.GetViewedObject()))
            return QStringLiteral("Form_ViewGenericEdit");
        if (dynamic_cast<const TFrame_ViewMappingsEdit*>(&table))
            return QStringLiteral("Form_ViewMapping");
        if (dynamic_cast<const TFrame_ViewUserIOsConfig*>(&table))
            return QStringLiteral("Form_ViewUserIOConfig");
        return QStringLiteral("Form_ViewRadioNetworkEdit");
    }

    TProgramSandbox Sandbox;
};

// The shown controls of the dialog's fields that reach into the gap at its right edge or beyond, each as
// "name: left..right".
QStringList ControlsPastTheRightGap(const TForm_ViewGenericEdit& dialog, int gap) {
    QStringList past;
    for (QWidget* control : dialog.TopLevelControls()) {
        if (!control || control->isHidden())
            continue;
        QList<QWidget*> widgets = control->findChildren<QWidget*>();
        widgets.prepend(control);
        for (const QWidget* widget : widgets) {
            if (!widget->isVisibleTo(&dialog) || widget->width() == 0)
                continue;
            const QRect rect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
            if (rect.right() + 1 > dialog.width() - gap)
                past.append(QStringLiteral("%1: %2..%3")
                                .arg(widget->objectName())
                                .arg(rect.left())
                                .arg(rect.right() + 1));
        }
    }
    return past;
}

} // namespace

TEST_P(ShippedDefinitions, BuildEveryViewOfANewProjectWithEveryClassRegisteredAndNoFieldMissing) {
    ASSERT_TRUE(Sandbox.Ready());
    TForm_Main* main = Sandbox.Start();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->Definitions(), nullptr);
    const TXMLApp* objects = main->Definitions()->ObjectDefinitions();
    const TXMLApp* views = main->Definitions()->ViewDefinitions();
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(objects == views, GetParam() == TDefinitionsFrom::Bin) << "the .bin holds both documents";
    EXPECT_EQ(UnregisteredClasses(*objects), QStringList());
    EXPECT_EQ(UnregisteredClasses(*views), QStringList());

    main->resize(1024, 700);
    main->show();
    NewProject(*main);
    ASSERT_EQ(main->Navigator()->GetProjectCount(), 1);
    TUnits* units = main->Navigator()->GetSelectedProject()->Units();
    TUnitBase* unit = units->AddNewUnit(QStringLiteral("D8M"));
    ASSERT_NE(unit, nullptr);
    unit->SaveToProject(true, true);
    QCoreApplication::sendPostedEvents();
    QStringList shown;
    QStringList withoutImage;
    for (QTreeWidgetItem* node : AllNavigatorNodes(*main->Navigator()->TreeView)) {
        BuildViewsOf(*main, node, shown);
        if (main->Navigator()->NodeIcon(AsTreeNode(node), false).isNull())
            withoutImage.append(node->text(0));
    }
    EXPECT_EQ(withoutImage, QStringList()) << "every node shows an image";
    EXPECT_TRUE(shown.contains("System Radio Networks (table)")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Sensitivity Blocks (table)")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Fail Safe Blocks (table)")) << shown.join(", ").toStdString();
    for (const char* node : {"Expansion (table)", "DNP3", "Binary Inputs (table)", "Binary Outputs (table)",
                             "Counters (table)", "Analogue Inputs (table)", "Analogue Outputs (table)"})
        EXPECT_TRUE(shown.contains(node)) << node << ": " << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Mappings (table)")) << shown.join(", ").toStdString();

    QStringList missing;
    CollectMissingFields(dynamic_cast<TXMLReferenceBase*>(GetObjectDefinitions()), missing);
    if (GetViewDefinitions() != GetObjectDefinitions())
        CollectMissingFields(dynamic_cast<TXMLReferenceBase*>(GetViewDefinitions()), missing);
    EXPECT_EQ(missing, QStringList());
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty())
        << Sandbox.Ui.Texts(TMsgDlgType::Error).join('\n').toStdString();
}

TEST_P(ShippedDefinitions, TheRadioNetworkDialogShowsEveryControlWholeWithTheGapAtItsRightEdge) {
    ASSERT_TRUE(Sandbox.Ready());
    TForm_Main* main = StartWithNewProject(Sandbox, Sandbox.WorkPath(QStringLiteral("fit.cdb")));
    ASSERT_NE(main, nullptr);
    TFrame_ViewTableManager* networks = ShowTableOfNode(*main, QStringLiteral("System Radio Networks"));
    ASSERT_NE(networks, nullptr);
    const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"), [](TModalWindow& window) {
        auto* dialog = qobject_cast<TForm_ViewGenericEdit*>(&window.Widget());
        ASSERT_NE(dialog, nullptr);
        const int gap = ScaleValue(20);
        const QWidget* widest = dialog->WidestTopLevelControl();
        ASSERT_NE(widest, nullptr);
        EXPECT_EQ(dialog->width() - widest->x() - widest->width(), gap) << "the right gap";
        EXPECT_EQ(ControlsPastTheRightGap(*dialog, gap), QStringList());
        window.Click(QStringLiteral("BitBtn_Cancel"));
    });
    ButtonOf(*networks, QStringLiteral("BitBtn_Add"))->click();
    EXPECT_TRUE(edit.Acted());
}

INSTANTIATE_TEST_SUITE_P(DeveloperModeAndBin, ShippedDefinitions,
                         testing::Values(TDefinitionsFrom::Xml, TDefinitionsFrom::Bin),
                         [](const testing::TestParamInfo<TDefinitionsFrom>& info) {
                             return info.param == TDefinitionsFrom::Xml ? std::string("Xml")
                                                                        : std::string("Bin");
                         });
