// The shipped definition documents, loaded as the program loads them, build every view they describe.
#include "shell/support/ShellTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceBaseObject.h"
#include "definitions/XMLReferenceClassRegistry.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "mappings/DNP3Objects.h"
#include "mappings/SerialObject.h"
#include "mappings/gui/FrameViewMappingsEdit.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/ErrorListObject.h"
#include "project/InterfaceRouteObject.h"
#include "project/ProjectObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/VTQDeviceDescriptionObject.h"
#include "project/gui/FrameViewSensitivityBlocks.h"
#include "project/gui/FrameViewUpdateFailures.h"
#include "project/gui/FrameViewVTQDescriptionList.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewUserIOsConfig.h"
#include "views/FormViewGenericEdit.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewTableManager.h"
#include "views/GridsOverride.h"
#include "views/ListViewItemObject.h"
#include "views/ScreenScale.h"
#include "views/TreeViewItemObject.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The "Type" and "RefClass" values of the document that name no registered class.
QStringList UnregisteredClasses(const TXMLApp& document) {
    // Type values are looked up with FindRegisteredClass and RefClass values with
    // FindReferenceClass, so a name known to one lookup only still counts as missing under the
    // other attribute. An empty result means that every name in the document resolves; otherwise
    // the failed comparison in the test prints the names.
    QStringList missing;
    for (const TXmlNode& type : document.DocumentElement().SelectNodes(QStringLiteral("//@Type")))
        if (!FindRegisteredClass(type.NodeValue()))
            missing.append(type.NodeValue());
    for (const TXmlNode& refClass : document.DocumentElement().SelectNodes(QStringLiteral("//@RefClass")))
        if (!FindReferenceClass(refClass.NodeValue()))
            missing.append(refClass.NodeValue());
    // A class is named on as many nodes as use it, so without this a single missing class would
    // fill the failure text with repeats.
    missing.removeDuplicates();
    return missing;
}

// The keys of the "FieldMissing:" messages in the error lists of the definition tree below the node.
void CollectMissingFields(TXMLReferenceBase* node, QStringList& keys) {
    // The recursion below passes null for a child that is not a TXMLReferenceBase, so this check
    // ends the walk there as well as for an absent root.
    if (!node)
        return;
    // The node may have no error list. Messages with other keys are passed over, so only fields
    // that a definition names and its object lacks are reported.
    if (const TErrorListObject* errors = node->ErrorList())
        for (int i = 0; i < errors->Count(); ++i)
            if (const TErrorMessageObject* message = errors->GetErrorMessage(i);
                message && message->Key().startsWith(u"FieldMissing:"))
                keys.append(message->Key());
    for (TObject* child : *node)
        CollectMissingFields(dynamic_cast<TXMLReferenceBase*>(child), keys);
}

// Each TEST_P of this fixture runs once for each value in the instantiation at the end, so the
// same expectations hold for definitions loaded from the XML documents and from the .bin. Every
// run gets its own Sandbox, and with it its own main window and project.
class ShippedDefinitions : public testing::TestWithParam<TDefinitionsFrom> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already be
    // used in the initialiser.
    ShippedDefinitions() : Sandbox(GetParam()) {}

    // A new project through File/New with the first country.
    void NewProject(TForm_Main& main) {
        // The answer has to be in place before the action is triggered: the location form is
        // modal, and the trigger does not return until the callback has closed it.
        const TNextModal location(QStringLiteral("Form_ViewProjectLocationSelection"),
                                  [](TModalWindow& window) {
                                      window.Choose(QStringLiteral("ComboBox_CountryLocation"), 0);
                                      window.Click(QStringLiteral("BitBtn_OK"));
                                  });
        // The file name is queued ahead for the same reason: it is asked for while the trigger
        // below is still running.
        Sandbox.Ui.QueueFileName(true, Sandbox.WorkPath(QStringLiteral("check.cdb")));
        main.M_New->trigger();
    }
    // Builds the node's frame by selecting it, and the edit form of a table manager by Add, then Cancel.
    static void BuildViewsOf(TForm_Main& main, QTreeWidgetItem* node, QStringList& shown) {
        // Selecting the node is what makes the main window put the node's frame in ScrollBox_View,
        // so the steps after it depend on this selection.
        main.Navigator()->TreeView->setCurrentItem(node);
        // Events posted by the selection are delivered here, before the view area is read.
        QCoreApplication::sendPostedEvents();
        const QWidget* frame = main.ScrollBox_View->widget();
        // The entry is the bare node text, such as "DNP3", when a visible frame is there.
        // Otherwise " (no frame)" is added, and the test's whole-string lookups no longer find the
        // node.
        shown.append(node->text(0) + (frame && frame->isVisible() ? "" : " (no frame)"));
        TFrame_ViewTableManager* table = nullptr;
        // Table managers that are not visible are passed over. If several are visible, the last
        // one found is used.
        for (auto* shownTable : main.ScrollBox_View->findChildren<TFrame_ViewTableManager*>())
            if (shownTable->isVisible())
                table = shownTable;
        // A node whose page has no table manager is done at this point and keeps its plain entry.
        if (!table)
            return;
        for (const int column : CutColumns(*table))
            shown.append(node->text(0) + " cut caption in column " + QString::number(column));
        // When the viewed object is not a list, -1 stands for the count both here and after the
        // dialog, so the comparison below only says something about lists.
        const TObjectListBase* list = dynamic_cast<TObjectListBase*>(table->GetViewedObject());
        const int count = list ? list->Count() : -1;
        // The expected form name depends on the table, so AddFormName must know each table's
        // dialog. A dialog of another name leaves Acted() false and fails the expectation below.
        const TNextModal edit(AddFormName(*table),
                              [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_Cancel")); });
        table->findChild<QPushButton*>(QStringLiteral("BitBtn_Add"))->click();
        EXPECT_TRUE(edit.Acted()) << node->text(0).toStdString();
        // Cancel must leave the list as it was. An Add that inserted its item before the dialog
        // closed and then kept it would show here as one item more.
        EXPECT_EQ(list ? list->Count() : -1, count) << node->text(0).toStdString();
        shown.last() += " (table)";
    }
    // The columns narrower than their captions.
    static QList<int> CutColumns(const TFrame_ViewTableManager& table) {
        // A column counts as cut when its width is less than the widest heading measured for it; a
        // column exactly as wide as its heading passes. With a heading of 80 pixels, a width of 79
        // is reported and 80 is not.
        QList<int> cut;
        const TFrame_DrawGrid* grid = table.FrameTable();
        // Grids that have a grid item are left out here and report no cut columns, as does a table
        // without a grid.
        if (!grid || grid->GridItem())
            return cut;
        // The count starts after the fixed columns, so those are not measured.
        for (int col = grid->DrawGrid()->FixedCols(); col < grid->DrawGrid()->ColCount(); ++col)
            if (grid->DrawGrid()->ColWidth(col) <
                grid->Rows().MaxHeadingWidth(grid->DrawGrid(), 0, col, grid->FieldSetIndex()))
                cut.append(col);
        return cut;
    }
    // The dialog a table's Add opens: the unit tables' own, else the radio network form.
    static QString AddFormName(const TFrame_ViewTableManager& table) {
        // The first match wins, so the order is part of the result. Some tables are told apart by
        // the class of their frame and others by the object they show. A table that gets a dialog
        // of its own needs a case here, or it falls through to the radio network form and
        // BuildViewsOf fails for its node.
        if (dynamic_cast<const TFrame_ViewSensitivityBlocks*>(&table))
            return QStringLiteral("Form_ViewSensitivityBlock");
        if (dynamic_cast<const TFrame_ViewUpdateFailures*>(&table))
            return QStringLiteral("Form_ViewUpdateFailure");
        if (dynamic_cast<const TFrame_ViewVTQDescriptionList*>(&table))
            return QStringLiteral("Form_ViewVTQDecriptionEdit");
        // The two analogue lists are tested ahead of the general DNP3 point list check, so they
        // keep their scaling dialogs whatever that check accepts.
        if (dynamic_cast<const TDNP3AnalogInputCfgList*>(table.GetViewedObject()))
            return QStringLiteral("Form_ViewDNP3AINScaling");
        if (dynamic_cast<const TDNP3AnalogOutputCfgList*>(table.GetViewedObject()))
            return QStringLiteral("Form_ViewDNP3AOTScaling");
        if (AsDNP3PointCfgList(table.GetViewedObject()) ||
            dynamic_cast<const TInterfaceRouteTable*>(table.GetViewedObject()))
            return QStringLiteral("Form_ViewGenericEdit");
        // This comes after the checks on the viewed object, so a mappings frame that shows one of
        // the lists above gets that list's dialog instead.
        if (dynamic_cast<const TFrame_ViewMappingsEdit*>(&table))
            return QStringLiteral("Form_ViewMapping");
        if (dynamic_cast<const TFrame_ViewUserIOsConfig*>(&table))
            return QStringLiteral("Form_ViewUserIOConfig");
        return QStringLiteral("Form_ViewRadioNetworkEdit");
    }

    // Tests check Sandbox.Ready() before they start the main window from it.
    TProgramSandbox Sandbox;
};

// The shown controls of the dialog's fields that reach into the gap at its right edge or beyond, each as
// "name: left..right".
QStringList ControlsPastTheRightGap(const TForm_ViewGenericEdit& dialog, int gap) {
    // The limit is the dialog's width less the gap. In a dialog 400 wide with a gap of 20 it is
    // 380: a control at 300 with a width of 80 ends at 380 and passes, while a width of 81 is
    // reported as "name: 300..381".
    QStringList past;
    for (QWidget* control : dialog.TopLevelControls()) {
        if (!control || control->isHidden())
            continue;
        // findChildren returns the descendants but not the control itself, so the control is put
        // in front. The inner widgets are measured too, because a child can reach further right
        // than the frame that holds it.
        QList<QWidget*> widgets = control->findChildren<QWidget*>();
        widgets.prepend(control);
        for (const QWidget* widget : widgets) {
            // isVisibleTo asks whether the widget would show with the dialog, so children of
            // hidden parents are left out. Widgets without width take no room and are skipped.
            if (!widget->isVisibleTo(&dialog) || widget->width() == 0)
                continue;
            // A widget's own position is relative to its parent. Only after mapping to the dialog
            // can nested widgets be compared with the dialog's width.
            const QRect rect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
            // QRect::right() is left + width - 1, so one is added to get the edge just after the
            // widget.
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

// The test first checks that all class names resolve, then builds a project with a unit and visits
// every node of the navigator. The error lists and error messages are read last, so whatever was
// recorded while the views were built is counted as well.
TEST_P(ShippedDefinitions, BuildEveryViewOfANewProjectWithEveryClassRegisteredAndNoFieldMissing) {
    ASSERT_TRUE(Sandbox.Ready());
    TForm_Main* main = Sandbox.Start();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->Definitions(), nullptr);
    const TXMLApp* objects = main->Definitions()->ObjectDefinitions();
    const TXMLApp* views = main->Definitions()->ViewDefinitions();
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(views, nullptr);
    // From the .bin both pointers lead to the same document, while the XML run has two. The class
    // check below then simply reads that one document twice.
    EXPECT_EQ(objects == views, GetParam() == TDefinitionsFrom::Bin) << "the .bin holds both documents";
    EXPECT_EQ(UnregisteredClasses(*objects), QStringList());
    EXPECT_EQ(UnregisteredClasses(*views), QStringList());

    // The window is shown before any node is visited, because isVisible() is true only for widgets
    // whose window is shown too, and BuildViewsOf depends on it.
    main->resize(1024, 700);
    main->show();
    NewProject(*main);
    ASSERT_EQ(main->Navigator()->GetProjectCount(), 1);
    // The unit is added before the tree is walked, so that its nodes are visited along with those
    // of the project.
    TUnits* units = main->Navigator()->GetSelectedProject()->Units();
    TUnitBase* unit = units->AddNewUnit(QStringLiteral("D8M"));
    ASSERT_NE(unit, nullptr);
    unit->SaveToProject(true, true);
    QCoreApplication::sendPostedEvents();
    QStringList shown;
    QStringList withoutImage;
    for (QTreeWidgetItem* node : AllNavigatorNodes(*main->Navigator()->TreeView)) {
        BuildViewsOf(*main, node, shown);
        // Nodes are collected by name instead of being checked one at a time, so a failure lists
        // all nodes without an image together.
        if (main->Navigator()->NodeIcon(AsTreeNode(node), false).isNull())
            withoutImage.append(node->text(0));
    }
    EXPECT_EQ(withoutImage, QStringList()) << "every node shows an image";
    // BuildViewsOf puts cut columns into the same list as the nodes, as "<node> cut caption in
    // column <n>", and the filter picks them out again.
    EXPECT_EQ(shown.filter(QStringLiteral("cut caption")), QStringList()) << "every caption whole";
    EXPECT_TRUE(shown.contains("System Radio Networks (table)")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Sensitivity Blocks (table)")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Fail Safe Blocks (table)")) << shown.join(", ").toStdString();
    // The list lookup compares whole strings. "DNP3" without a suffix therefore means a page with
    // a frame but no table, and "Expansion (table)" a page whose table was reached.
    for (const char* node : {"Expansion (table)", "DNP3", "Binary Inputs (table)", "Binary Outputs (table)",
                             "Counters (table)", "Analogue Inputs (table)", "Analogue Outputs (table)"})
        EXPECT_TRUE(shown.contains(node)) << node << ": " << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Mappings (table)")) << shown.join(", ").toStdString();

    QStringList missing;
    CollectMissingFields(dynamic_cast<TXMLReferenceBase*>(GetObjectDefinitions()), missing);
    // With one shared document a second walk would collect every message twice.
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
    // A failed ASSERT in this callback leaves only the callback, not the test, so the test checks
    // Acted() separately after the click.
    const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"), [](TModalWindow& window) {
        auto* dialog = qobject_cast<TForm_ViewGenericEdit*>(&window.Widget());
        ASSERT_NE(dialog, nullptr);
        // The gap is in scaled units, like the dialog's own measures, so the comparison also holds
        // on a scaled screen.
        const int gap = ScaleValue(20);
        const QWidget* widest = dialog->WidestTopLevelControl();
        ASSERT_NE(widest, nullptr);
        // The gap must be exact, not just large enough. For a dialog 500 wide whose widest control
        // starts at 10 and is 470 wide, 500 - 10 - 470 gives 20. The check after it covers the
        // other controls and everything nested in them.
        EXPECT_EQ(dialog->width() - widest->x() - widest->width(), gap) << "the right gap";
        EXPECT_EQ(ControlsPastTheRightGap(*dialog, gap), QStringList());
        window.Click(QStringLiteral("BitBtn_Cancel"));
    });
    ButtonOf(*networks, QStringLiteral("BitBtn_Add"))->click();
    EXPECT_TRUE(edit.Acted());
}

// The letters of the "&" mnemonics of the window's shown buttons and menu bar, one entry per use.
QStringList MnemonicLetters(const QWidget& window) {
    // Letters are kept once for each use and in upper case, so "&u" on a button and "&U" in the
    // menu give two equal entries that the test can see as a clash.
    QStringList letters;
    const auto add = [&letters](QString text) {
        // A doubled "&&" shows a plain ampersand and marks no letter, so it is removed before the
        // search. "Save && &Close" gives C, not a letter after the first ampersand.
        text.replace(QStringLiteral("&&"), QString());
        const qsizetype at = text.indexOf(u'&');
        // An ampersand at the very end has no letter after it and is ignored.
        if (at >= 0 && at + 1 < text.size())
            letters.append(text.mid(at + 1, 1).toUpper());
    };
    // Hidden buttons are left out, as their letters do not compete with those on the page.
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&window))
            add(button->text());
    // Only the entries of the bar itself are read. Items inside the opened menus are not part of
    // the comparison.
    for (const QMenuBar* bar : window.findChildren<QMenuBar*>())
        for (const QAction* action : bar->actions())
            if (action->isVisible())
                add(action->text());
    return letters;
}

TEST_P(ShippedDefinitions, ATablePageAndTheMenusUseEachMnemonicLetterOnce) {
    ASSERT_TRUE(Sandbox.Ready());
    TForm_Main* main = StartWithNewProject(Sandbox, Sandbox.WorkPath(QStringLiteral("keys.cdb")));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(ShowTableOfNode(*main, QStringLiteral("System Radio Networks")), nullptr);
    const QStringList letters = MnemonicLetters(*main);
    // Finding a known letter shows that the menu bar was read at all; an empty list would pass the
    // uniqueness check without proving anything.
    EXPECT_TRUE(letters.contains(u"U")) << "the Utilities menu";
    // A set drops repeats, so the sizes differ as soon as one letter is used twice: A, U, A gives
    // a set of 2 against a list of 3.
    EXPECT_EQ(QSet<QString>(letters.begin(), letters.end()).size(), letters.size())
        << letters.join(' ').toStdString();
}

// Chooses the item as a user does: the combo box's own signal of a user's choice.
void ChooseItem(TFrame_ViewFieldComboBox& frame, const QString& text) {
    // findText gives -1 for a text that is not in the list, and the ASSERT then stops before an
    // invalid index is set.
    const int index = frame.ComboBox->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    frame.ComboBox->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the user.
    // Code that listens for the user's choice would not run without this.
    Q_EMIT frame.ComboBox->activated(index);
}

// The items come in the order of the list, so comparing the result checks the order as well as the
// texts.
QStringList ItemsOf(const TFrame_ViewFieldComboBox& frame) {
    QStringList items;
    for (int i = 0; i < frame.ComboBox->count(); ++i)
        items.append(frame.ComboBox->itemText(i));
    return items;
}

TEST_P(ShippedDefinitions, TheRadioNetworkDialogOffersTheCountryTablesChoicesAndChecksThemAsTheyAreChosen) {
    ASSERT_TRUE(Sandbox.Ready());
    TForm_Main* main = StartWithNewProject(Sandbox, Sandbox.WorkPath(QStringLiteral("country.cdb")));
    ASSERT_NE(main, nullptr);
    TFrame_ViewTableManager* networks = ShowTableOfNode(*main, QStringLiteral("System Radio Networks"));
    ASSERT_NE(networks, nullptr);
    auto* list = dynamic_cast<TObjectListBase*>(networks->GetViewedObject());
    ASSERT_NE(list, nullptr);
    // Items are appended, so the count taken before the dialog is also the index at which the new
    // network is looked up afterwards.
    const int count = list->Count();
    const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"), [](TModalWindow& window) {
        auto* locale = window.Find<TFrame_ViewFieldComboBox>(QStringLiteral("Frame_ViewFieldComboBoxLocale"));
        auto* type =
            window.Find<TFrame_ViewFieldComboBox>(QStringLiteral("Frame_ViewFieldComboBoxNetworkType"));
        auto* band =
            window.Find<TFrame_ViewFieldComboBox>(QStringLiteral("Frame_ViewFieldComboBoxZEPMRFBand"));
        auto* apply = window.Find<QPushButton>(QStringLiteral("BitBtn_OK"));
        // All four are checked before the first use, because the lines below follow the pointers
        // directly.
        ASSERT_TRUE(locale && type && band && apply);
        EXPECT_FALSE(window.Widget().windowFlags() & Qt::WindowMinMaxButtonsHint) << "a dialog, not a window";
        // No free text: the countries and network types of the country table, the project's preset.
        EXPECT_EQ(ItemsOf(*locale), QStringList({"Australia (AU)", "New Zealand (NZ)", "United States (US)",
                                                 "Canada (CA)", "Europe (EU)"}));
        EXPECT_EQ(ItemsOf(*type), QStringList({"2 (915-928 MHz)", "3 (902-928 MHz)", "4 (863-870 MHz)"}));
        EXPECT_EQ(locale->ComboBox->currentText(), "Australia (AU)");
        EXPECT_EQ(type->ComboBox->currentText(), "2 (915-928 MHz)");
        EXPECT_EQ(band->ComboBox->currentText(), "915-928 MHz") << "the country's band, not Off";
        EXPECT_TRUE(apply->isEnabled());

        // Another country's type is refused as it is chosen, with the reason.
        ChooseItem(*type, QStringLiteral("3 (902-928 MHz)"));
        // The refusal shows in four places that must agree: Apply is off, the tooltip gives the
        // reason, the field's caption takes the error colour and the message label repeats the
        // text.
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_EQ(type->ComboBox->toolTip(), "Australia uses network type 2 (915-928 MHz)");
        EXPECT_EQ(TextColour(type->Label_FieldName), ErrorTextColour());
        // Said in the dialog, not only in a tooltip.
        auto* message = type->findChild<QLabel*>(QStringLiteral("Label_Message"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisibleTo(&window.Widget()));
        EXPECT_EQ(message->text(), "Australia uses network type 2 (915-928 MHz)");
        EXPECT_TRUE(LabelShowsWholeText(*message));
        // Pending events are run first, so that any layout change caused by the message is done
        // before positions are compared.
        RunMainWindowEvents();
        for (QWidget* other : window.Widget().findChildren<QWidget*>()) {
            // geometry() is relative to the parent, so only widgets with the same parent as the
            // type field can be compared with it. The field itself is left out because it would
            // overlap itself.
            if (other->isVisible() && other->parentWidget() == type->parentWidget() && other != type) {
                EXPECT_FALSE(other->geometry().intersects(type->geometry()))
                    << other->objectName().toStdString();
            }
        }
        SaveScreenshot(window.Widget(), QStringLiteral("radio-network-type-mismatch"));
        // Choosing the country brings its type.
        ChooseItem(*locale, QStringLiteral("United States (US)"));
        EXPECT_EQ(type->ComboBox->currentText(), "3 (902-928 MHz)");
        EXPECT_EQ(band->ComboBox->currentText(), "902-928 MHz") << "and its band";
        EXPECT_TRUE(apply->isEnabled());
        // With a matching type every sign of the refusal has to go again, including the tooltip
        // and the message.
        EXPECT_EQ(type->ComboBox->toolTip(), QString());
        EXPECT_FALSE(message->isVisibleTo(&window.Widget()));
        SaveScreenshot(window.Widget(), QStringLiteral("radio-network-country-choices"));
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    ButtonOf(*networks, QStringLiteral("BitBtn_Add"))->click();
    ASSERT_TRUE(edit.Acted());
    EXPECT_TRUE(Sandbox.Ui.Texts(TMsgDlgType::Error).isEmpty())
        << Sandbox.Ui.Texts(TMsgDlgType::Error).join('\n').toStdString();
    ASSERT_EQ(list->Count(), count + 1);
    auto* added = AsObjectBase(list->GetItem(count));
    ASSERT_NE(added, nullptr);
    // The fields store short values, not the texts of the lists: "US" for "United States (US)",
    // "3" for "3 (902-928 MHz)" and "2" for the band "902-928 MHz". The last two were never chosen
    // by hand but came with the country.
    EXPECT_EQ(added->FindField(QStringLiteral("Locale"))->GetValueStr(), "US");
    EXPECT_EQ(added->FindField(QStringLiteral("NetworkType"))->GetValueStr(), "3");
    EXPECT_EQ(added->FindField(QStringLiteral("ZEPMRFBand"))->GetValueStr(), "2");
}

// The lists below the object that take a new item through the generic add: every list but the units.
void CollectOpenLists(TObjectBase& object, QList<TObjectListBase*>& lists) {
    // The walk goes down both the children of an object and the items of a list. A list that is
    // left out, such as the units, is still descended into, so the lists inside each unit are
    // found. Lists with fixed items and full lists are not collected.
    auto* list = dynamic_cast<TObjectListBase*>(&object);
    if (list && !dynamic_cast<TUnits*>(list) && !list->FixedItems() && !list->IsFull())
        lists.append(list);
    // An object may have no child collection, in which case only its list items are walked.
    if (TChildObjects* children = object.Children())
        for (TObject* child : *children)
            if (TObjectBase* base = AsObjectBase(child))
                CollectOpenLists(*base, lists);
    for (int i = 0; list && i < list->Items().Count(); ++i)
        if (TObjectBase* item = AsObjectBase(list->GetItem(i)))
            CollectOpenLists(*item, lists);
}

// A unit of every type with an item in every list: its mappings of each kind, blocks, routes, DNP3
// points, an expansion module and the RS232 port's Modbus mappings.
void FillEveryList(TProject& project) {
    // The units are added first and the lists gathered afterwards, so the lists of all three units
    // are among those filled.
    for (const char* type : {"D8M", "Z8UZ", "D8B"}) {
        TUnitBase* unit = project.Units()->AddNewUnit(QString::fromLatin1(type));
        ASSERT_NE(unit, nullptr) << type;
        unit->SaveToProject(true, true);
        // Only a unit that AsUnitD8M accepts gets the port mode and the expansion module. Both are
        // set before the lists are gathered, so lists that depend on them can take part.
        if (TUnitD8M* d8m = AsUnitD8M(unit)) {
            d8m->RS232()->SetOperatingModeNotify(nullptr, 1);
            if (TVTQDeviceDescriptionList* modules = d8m->ExpansionModules())
                modules->AddDescription(QStringLiteral("EXP_IO_1"), 1, 1, nullptr);
        }
    }
    // All lists are gathered before the first item is added. Adding therefore cannot disturb the
    // walk, and lists inside the newly added items are not filled in turn.
    QList<TObjectListBase*> lists;
    CollectOpenLists(project, lists);
    for (TObjectListBase* list : lists) {
        // The catch is inside the loop, so one list that refuses the plain add does not keep the
        // following lists from getting their item.
        try {
            list->AddItemWithValues(nullptr, {}, true);
        } catch (const std::exception&) {
            // A list whose items need more than the generic add; the shown tables are checked below.
        }
    }
    RunMainWindowEvents();
}

// The node's texts from the top of the tree, joined by "/".
QString NodePath(const QTreeWidgetItem* node) {
    // Several units have nodes of the same name, so the bare text would not tell which one has the
    // cut caption. The parents are put in front, giving for example "Project/Unit/Routes".
    QString path = node->text(0);
    for (const QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        path = parent->text(0) + u'/' + path;
    return path;
}

// Every page of the shown tab widgets of the view area, in turn.
void ShowEveryTabPage(TForm_Main& main, const std::function<void()>& check) {
    // The first call covers pages without tabs and whatever is on show before a tab is changed. A
    // tab page can therefore be checked twice, so the check must tolerate repeats.
    check();
    for (QTabWidget* tabs : main.ScrollBox_View->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            // The page change has to take effect before its tables are looked at, since the check
            // considers visible ones only.
            RunMainWindowEvents();
            check();
        }
    }
}

TEST_P(ShippedDefinitions, EveryTableWithRowsShowsItsColumnCaptionsWhole) {
    ASSERT_TRUE(Sandbox.Ready());
    TForm_Main* main = StartWithNewProject(Sandbox, Sandbox.WorkPath(QStringLiteral("rows.cdb")));
    ASSERT_NE(main, nullptr);
    FillEveryList(*main->Navigator()->GetSelectedProject());
    QStringList cut;
    QSet<QString> withRows;
    // Names of the nodes to be photographed. Each is removed once its picture is taken, so when
    // several units have a "Mappings" node only the first is saved.
    QStringList pictured = {"IP Address List", "Mappings", "Fail Safe Blocks", "Routes"};
    for (QTreeWidgetItem* node : AllNavigatorNodes(*main->Navigator()->TreeView)) {
        SelectNodeAndShownViews(*main, node);
        // Only one of the two runs writes pictures, as both would use the same file names.
        if (GetParam() == TDefinitionsFrom::Xml && pictured.contains(node->text(0))) {
            SaveScreenshot(*main->ScrollBox_View, QStringLiteral("table-captions-") + node->text(0));
            pictured.removeOne(node->text(0));
        }
        ShowEveryTabPage(*main, [&] {
            // A table has records when the first row after the fixed ones is a record row. This is
            // noted so that the test can prove below that it measured filled tables, not empty
            // ones.
            for (const TFrame_DrawGrid* table : main->ScrollBox_View->findChildren<TFrame_DrawGrid*>())
                if (table->isVisible() && table->IsRecordRow(table->DrawGrid()->FixedRows()))
                    withRows.insert(node->text(0));
            for (const QString& entry : CutCaptionsBelow(*main->ScrollBox_View))
                cut.append(NodePath(node) + u' ' + entry);
        });
    }
    // ShowEveryTabPage may run the check more than once for the same table, which would repeat its
    // entries.
    cut.removeDuplicates();
    EXPECT_EQ(cut, QStringList()) << cut.join('\n').toStdString();
    // Without this list the test would also pass if FillEveryList had added nothing, because
    // tables that never showed rows would go unnoticed.
    for (const char* table :
         {"IP Address List", "System Radio Networks", "Mappings", "Modbus", "RS232", "IO", "Fail Safe Blocks",
          "Sensitivity Blocks", "Routes", "Digital Inputs", "Digital Outputs", "Pulsed Outputs",
          "Analogue Inputs", "Analogue Outputs", "Expansion", "Binary Inputs", "Binary Outputs", "Counters"})
        EXPECT_TRUE(withRows.contains(QString::fromLatin1(table)))
            << table << ": " << QStringList(withRows.begin(), withRows.end()).join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(DeveloperModeAndBin, ShippedDefinitions,
                         testing::Values(TDefinitionsFrom::Xml, TDefinitionsFrom::Bin),
                         [](const testing::TestParamInfo<TDefinitionsFrom>& info) {
                             // These names become the suffix of each test's name. GoogleTest needs
                             // them to be unique and made of letters and digits.
                             return info.param == TDefinitionsFrom::Xml ? std::string("Xml")
                                                                        : std::string("Bin");
                         });
