/*
 * Works the mapping table and its dialog as a user would and compares the outcome in the widgets,
 * the mapping objects, the project files and the destination unit's register use counts. Where a
 * test needs the modal dialog, it first sets up a TNextModal handler and then presses the table's
 * button, so that the handler acts while the dialog is open and the lasting results are checked
 * after it has closed. Other starting states are built by adding write mappings straight to unit
 * A's list before the table is shown. The units, the sandbox and the collected errors belong to
 * the fixture and carry the state from one step to the next.
 */
#include "MappingEditorsTestSupport.h"

#include "shell/support/MappingSteps.h"

#include "foundation/IPAddressUtils.h"
#include "foundation/gui/SpinEdit.h"
#include "mappings/Mappings2Object.h"
#include "mappings/gui/FormViewMapping.h"
#include "mappings/gui/FrameViewIOAssociation.h"
#include "mappings/gui/FrameViewMappingsEdit.h"
#include "mappings/gui/GridViewIOAssociation.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "views/CanvasFunctionsIO.h"
#include "views/FrameDrawGrid.h"
#include "views/FrameIPAddress.h"
#include "views/FrameTimeHMS.h"
#include "views/FrameViewFieldDynamic.h"
#include "views/GridsOverride.h"
#include "views/ListViewItemObject.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

namespace {

// The cast gives access to the dialog's member widgets. A fatal assertion can't be used here,
// since it would have to return without the reference.
TForm_ViewMapping& MappingForm(TModalWindow& window) {
    auto* form = qobject_cast<TForm_ViewMapping*>(&window.Widget());
    EXPECT_NE(form, nullptr);
    return *form;
}

int RadioEntry(TForm_ViewMapping& form, const QString& unitName) {
    return MappingDialogRadioEntry(form, unitName);
}

// Works on row 1, the first pair. Callers pass column 2 for the local side and 5 for the remote
// side, not the address columns 1 and 4.
void PickRegister(TForm_ViewMapping& form, int column, std::int32_t registerNumber) {
    MappingDialogPickRegister(form, 1, column, registerNumber);
}

// Sets the number of register pairs; the association grid follows with one row per pair.
void SetIOCount(TForm_ViewMapping& form, int count) {
    form.SpinEdit_IOCount->SetValue(count);
}

} // namespace

// Adds a write of four registers from A to B and then cuts it down to two. B's use counts are
// followed through both steps: counted after adding, released while the mapping is being edited,
// counted again for the smaller range.
TEST_F(MappingEditors, AWriteMappingFromTheMappingsNodeReachesTheTableTheFilesAndTheUseCounts) {
    TFrame_ViewMappingsEdit* table = ShowMappings(QStringLiteral("A"));
    ASSERT_NE(table, nullptr);
    // Filled in by the handler, because the dialog's address frame is gone when the saved row is
    // compared.
    std::uint32_t radioAddress = 0;
    {
        // The enclosing block ends this handler before the edit further down sets up another one
        // for the same window name.
        const TNextModal dialog(QStringLiteral("Form_ViewMapping"), [&](TModalWindow& window) {
            TForm_ViewMapping& form = MappingForm(window);
            EXPECT_EQ(form.windowTitle(), "Mapping");
            EXPECT_EQ(form.ComboBox_MappingType->currentText(), "Write");
            EXPECT_FALSE(form.BitBtn_OK->isEnabled());
            // The destination list scrolls after 16 entries in every style, never filling the screen.
            EXPECT_EQ(form.ComboBox_Destination->maxVisibleItems(), 16);
            // Qt ignores maxVisibleItems for a combo box that can't be edited when the style
            // answers true to this hint, so the limit of 16 has an effect only while the hint is
            // off.
            EXPECT_FALSE(form.ComboBox_Destination->style()->styleHint(QStyle::SH_ComboBox_Popup, nullptr,
                                                                       form.ComboBox_Destination));
            window.Choose(QStringLiteral("ComboBox_Destination"), RadioEntry(form, QStringLiteral("B")));
            radioAddress = form.Frame_IPAddress->GetAddress();
            window.Enter(QStringLiteral("Edit_MappingName"), QStringLiteral("To B"));
            // Both sides start at register 1. With the count set to 4 below, the write reaches
            // registers 1 to 4 of B.
            PickRegister(form, 2, 1);
            PickRegister(form, 5, 1);
            SetIOCount(form, 4);
            EXPECT_EQ(form.Frame_IOAssociation->AssociationItem()->RowCount(), 4);
            EXPECT_TRUE(form.BitBtn_OK->isEnabled());
            EXPECT_EQ(CutCaptionsBelow(window.Widget()), QStringList()) << "the pairs' grid";
            SaveScreenshot(window.Widget(), QStringLiteral("MappingDialog"));
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        Press(*table, QStringLiteral("BitBtn_Add"));
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_EQ(Column(*table, 4), QStringList{"B"});
    // The period is stored in seconds: the 600 in the saved row below is shown as ten minutes.
    EXPECT_EQ(Column(*table, 9), QStringList{"00:10:00"});
    EXPECT_EQ(Column(*table, 7), QStringList{"4"});
    EXPECT_EQ(CutCaptionsBelow(*table), QStringList());
    SaveScreenshot(*table, QStringLiteral("MappingsTable"));
    EXPECT_TRUE(ButtonOf(*table, QStringLiteral("BitBtn_Delete"))->isEnabled())
        << "the new row is drawn selected";
    const QString address = IPAddressToStr(radioAddress);
    // The row is compared as a whole, so the order of the values counts too. The last one is the
    // register count, 4 here and 2 after the edit.
    const QString row = "<tr><val>1</val><val>To B</val><val>" + address +
                        "</val><val>0</val><val>0</val><val>600</val><val>0</val><val>1</val><val>1</val>"
                        "<val>0</val><val>0</val><val>0</val><val>1</val><val>1</val><val>4</val></tr>";
    const QString module = ModuleFile(*UnitA);
    // Line breaks are removed together with the white space around them, so indentation doesn't
    // matter, while the blank inside "To B" stays because no line break touches it.
    EXPECT_TRUE(QString(module).remove(QRegularExpression(QStringLiteral("\\s*\\n\\s*"))).contains(row))
        << module.toStdString();
    EXPECT_EQ(ProjectFileTexts(QStringLiteral("A"), QStringLiteral("KAVROMesh/WriteMapping/tr/Name")),
              QStringList{"To B"});
    for (std::int32_t reg = 1; reg <= 4; ++reg)
        EXPECT_EQ(UseCount(*UnitB, reg), 1) << reg;

    // Makes the first data row the current one, which is the row that BitBtn_Edit opens.
    table->FrameTable()->DrawGrid()->FocusCell(1, 1);
    {
        const TNextModal dialog(QStringLiteral("Form_ViewMapping"), [&](TModalWindow& window) {
            TForm_ViewMapping& form = MappingForm(window);
            EXPECT_FALSE(form.ComboBox_MappingType->isEnabled());
            EXPECT_EQ(UseCount(*UnitB, 1), 0) << "released while the dialog is open";
            EXPECT_EQ(form.SpinEdit_IOCount->value(), 4);
            SetIOCount(form, 2);
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        Press(*table, QStringLiteral("BitBtn_Edit"));
    }
    EXPECT_EQ(Column(*table, 7), QStringList{"2"});
    EXPECT_EQ(ProjectFileTexts(QStringLiteral("A"), QStringLiteral("KAVROMesh/WriteMapping/tr/RegCount")),
              QStringList{"2"});
    // Going from four pairs to two leaves registers 1 and 2 in use. Register 3 was counted before
    // the edit and must be back at 0, which shows that the old range was released and not just
    // added to.
    EXPECT_EQ(UseCount(*UnitB, 2), 1);
    EXPECT_EQ(UseCount(*UnitB, 3), 0);
    EXPECT_TRUE(ModuleFile(*UnitA)
                    .remove(QRegularExpression(QStringLiteral("\\s*\\n\\s*")))
                    .contains(QStringLiteral("<val>1</val><val>1</val><val>2</val></tr>")));
}

namespace {

// Chooses the first destination entry of the kind.
void ChooseDestinationKind(TForm_ViewMapping& form, int kind) {
    // The kind can be asked only of the selected entry, so entries are made current one by one
    // until one matches. The dialog therefore reacts to each entry passed on the way.
    for (int i = 0; i < form.ComboBox_Destination->count(); ++i) {
        form.ComboBox_Destination->setCurrentIndex(i);
        if (form.SelectedDestinationKind() == kind)
            return;
    }
    // Without a match the last entry stays selected; the test is marked as failed but goes on.
    ADD_FAILURE() << "no destination entry of kind " << kind;
}

// Adds a block write directly to the unit, past the dialog's checks, so a test can also give a
// destination that does not exist. The mapping covers two registers from 1 on, which is why
// callers find registers 1 and 2 of the destination in use. Callers assert that the result is not
// null.
TMappingBlockWriteMesh* AddWrite(TUnitD8M& unit, const QString& name,
                                 const TIPDeviceDestination& destination) {
    return unit.Mappings()->BlockWriteMeshList()->AddMapping(nullptr, false, true, destination, 0, 0, 2, 1, 1,
                                                             name, 1, false, false, 0, 600, false);
}

} // namespace

// One dialog is taken through all the steps, and each builds on the state left by the one before.
// The type goes to Read and back to Write, so the mapping confirmed at the end lands in the write
// list.
TEST_F(MappingEditors, TheDialogFollowsTheTypeAndChecksItsInputOnEveryChange) {
    TFrame_ViewMappingsEdit* table = ShowMappings(QStringLiteral("A"));
    ASSERT_NE(table, nullptr);
    const TNextModal dialog(QStringLiteral("Form_ViewMapping"), [&](TModalWindow& window) {
        TForm_ViewMapping& form = MappingForm(window);
        window.Choose(QStringLiteral("ComboBox_MappingType"), 2);
        EXPECT_EQ(form.ComboBox_MappingType->currentText(), "Read");
        EXPECT_EQ(form.Label_FailReg->text(), "Read Failed register");
        // isHidden asks whether the widget itself was hidden, whatever the state of its parents,
        // so it tells what the type change did to this one control.
        EXPECT_TRUE(form.CheckBox_Acknowledge->isHidden());
        EXPECT_TRUE(form.GroupBox_ChangeOfState->isHidden());
        EXPECT_FALSE(form.Panel_ResponseTime->isHidden());
        // For Read the box is checked although it can't be seen. The state it had for Write,
        // unchecked, must come back when the type does.
        EXPECT_TRUE(form.CheckBox_Acknowledge->isChecked());
        EXPECT_EQ(form.Frame_ResponseTime->GetSeconds(), 15);

        window.Choose(QStringLiteral("ComboBox_MappingType"), 0);
        EXPECT_EQ(form.Label_FailReg->text(), "Acknowledge Failed register");
        EXPECT_FALSE(form.CheckBox_Acknowledge->isHidden());
        EXPECT_TRUE(form.Panel_ResponseTime->isHidden());
        EXPECT_FALSE(form.CheckBox_Acknowledge->isChecked()) << "the remembered state";
        // The first click turns acknowledging on and enables the choice of a fail register, which
        // is then set to 1. The second click turns it off again, which must disable the choice and
        // also reset the register to 0.
        form.CheckBox_Acknowledge->click();
        EXPECT_TRUE(form.ComboBox_CFSelection->isEnabled());
        form.ComboBox_CFSelection->SetRegister(1);
        form.CheckBox_Acknowledge->click();
        EXPECT_FALSE(form.ComboBox_CFSelection->isEnabled());
        EXPECT_FALSE(form.BitBtn_FailRegister->isEnabled());
        EXPECT_EQ(form.ComboBox_CFSelection->GetRegister(), 0);

        // An address typed without a unit: the remote register is a number.
        ChooseDestinationKind(form, IDestinationRow::dkIPAddressEnter);
        EXPECT_EQ(form.DestinationUnit(), nullptr);
        PickRegister(form, 2, 1);
        // Opens the editor of the remote address cell first, since the spin box looked up next
        // belongs to that editor.
        form.Frame_IOAssociation->EditCell(1, 4);
        auto* spin = form.findChild<TSpinEditTemp*>(QStringLiteral("SpinEdit_RemoteRegister"));
        ASSERT_NE(spin, nullptr);
        spin->setValue(7);
        // The number is written while the editor is still open, and pending events run after it
        // closes, before the pair is read back.
        spin->WriteLive();
        spin->CloseEditor();
        RunMainWindowEvents();
        EXPECT_EQ(form.Frame_IOAssociation->AssociationItem()->RemoteRegisterAt(0), 7);
        // Takes the column before the row, the reverse of EditCell above; both calls mean the
        // remote address of the first pair.
        EXPECT_FALSE(form.Frame_IOAssociation->PreparePopup(4, 1)) << "no remote unit";

        // Tests both sides of the length limit: 32 characters disable OK and explain why in the
        // tool tip, 31 enable it again.
        window.Enter(QStringLiteral("Edit_MappingName"), QString(32, QLatin1Char('n')));
        EXPECT_FALSE(form.BitBtn_OK->isEnabled());
        EXPECT_EQ(form.Edit_MappingName->toolTip(), "This name is to long");
        window.Enter(QStringLiteral("Edit_MappingName"), QString(31, QLatin1Char('n')));
        EXPECT_TRUE(form.BitBtn_OK->isEnabled());

        form.CheckBox_MappingEnabled->click();
        EXPECT_FALSE(form.Label_MappingDisabled->isHidden());
        form.CheckBox_MappingEnabled->click();

        // This is the IPv4 loopback address, which a mapping takes as its own unit. The table
        // therefore shows "This Unit (A)" although no unit was chosen.
        form.Frame_IPAddress->SetAddress(0x7F000001);
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    Press(*table, QStringLiteral("BitBtn_Add"));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_EQ(Column(*table, 4), QStringList{"This Unit (A)"});
    TMapping2* mapping = UnitA->Mappings()->BlockWriteMeshList()->Mapping(0);
    ASSERT_NE(mapping, nullptr);
    EXPECT_TRUE(mapping->IsLocalDestination());
    // Being local follows from the address alone; typing it creates no reference to a unit.
    EXPECT_FALSE(mapping->HasDestinationReference());
    EXPECT_EQ(mapping->GetRemoteRegister(0), 7);
}

TEST_F(MappingEditors, AFullListRefusesTheNewMappingAndKeepsTheDialogOpen) {
    // No unit name, just the loopback address, so the mappings that fill the list point back at A
    // itself.
    const TIPDeviceDestination local{{}, 0x7F000001, {}};
    for (int i = 0; i < 200; ++i)
        ASSERT_NE(AddWrite(*UnitA, QStringLiteral("W%1").arg(i), local), nullptr);
    TFrame_ViewMappingsEdit* table = ShowMappings(QStringLiteral("A"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Column(*table, 0).size(), 200);
    // Recorded inside the handler, between the two clicks, because the window can't be asked once
    // the dialog has been left.
    bool stayed = false;
    const TNextModal dialog(QStringLiteral("Form_ViewMapping"), [&](TModalWindow& window) {
        TForm_ViewMapping& form = MappingForm(window);
        window.Choose(QStringLiteral("ComboBox_Destination"), 0);
        PickRegister(form, 2, 2);
        PickRegister(form, 5, 2);
        window.Click(QStringLiteral("BitBtn_OK"));
        stayed = window.Widget().isVisible();
        // The refused OK leaves the dialog open, so Cancel is what ends it and lets the Press
        // below return.
        window.Click(QStringLiteral("BitBtn_Cancel"));
    });
    Press(*table, QStringLiteral("BitBtn_Add"));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Errors(),
              QStringList{"Maximum number of mappings (200) Reached\r\n\r\nCan not add a mapping of this "
                          "mapping type"});
    EXPECT_EQ(UnitA->Mappings()->BlockWriteMeshList()->Count(), 200);
}

TEST_F(MappingEditors, ClosingAnEditWithoutApplyCountsTheRegistersBackOnce) {
    // The destination is given by unit name and device name with an address of 0. The use count of
    // 1 asserted below shows that this is enough to find B.
    const TIPDeviceDestination toB{UnitB->GetCaption(), 0, QStringLiteral("IPRadio0")};
    ASSERT_NE(AddWrite(*UnitA, QStringLiteral("W"), toB), nullptr);
    ASSERT_EQ(UseCount(*UnitB, 1), 1);
    TFrame_ViewMappingsEdit* table = ShowMappings(QStringLiteral("A"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Column(*table, 4), QStringList{"B"});
    table->FrameTable()->DrawGrid()->FocusCell(1, 1);
    // Tries both ways out without applying, the window's close and then Cancel, on the same
    // mapping. After each the count must be 1: 0 would mean the registers were not counted back, 2
    // that they were counted twice.
    for (const bool cancel : {false, true}) {
        const TNextModal dialog(QStringLiteral("Form_ViewMapping"), [&](TModalWindow& window) {
            TForm_ViewMapping& form = MappingForm(window);
            EXPECT_EQ(form.ComboBox_Destination->currentText().left(4), "B  (");
            EXPECT_EQ(UseCount(*UnitB, 1), 0);
            if (cancel)
                window.Click(QStringLiteral("BitBtn_Cancel"));
            else
                window.Widget().close();
        });
        Press(*table, QStringLiteral("BitBtn_Edit"));
        EXPECT_EQ(UseCount(*UnitB, 1), 1) << (cancel ? "cancel" : "close");
        EXPECT_EQ(UseCount(*UnitB, 2), 1);
    }
}

TEST_F(MappingEditors, APlainMappingShowsNoTypeAndCannotBeApplied) {
    std::unique_ptr<TMappingBlockWrite> plain = TObjectBasic::BuildWithParent<TMappingBlockWrite>(nullptr);
    // Built directly instead of through the table, so no modal handler is needed. It is declared
    // after the mapping it shows and is therefore destroyed before it.
    std::unique_ptr<TForm_ViewMapping> form(
        TForm_View::BuildForObject<TForm_ViewMapping>(nullptr, plain.get()));
    // The lists hold the Mesh classes, while this is a plain TMappingBlockWrite. No entry of the
    // type list fits it, so the index is -1 and OK stays disabled.
    EXPECT_EQ(form->ComboBox_MappingType->currentIndex(), -1);
    EXPECT_FALSE(form->ComboBox_MappingType->isEnabled());
    EXPECT_FALSE(form->BitBtn_OK->isEnabled());
}

// Uses two mappings without a usable reference: "Lost" names a unit that doesn't exist, and
// "Typed" carries the address of B's radio but no unit name.
TEST_F(MappingEditors, TheTableShowsBrokenReferencesAndOffersTheResolutionWhileNeeded) {
    ASSERT_NE(AddWrite(*UnitA, QStringLiteral("Lost"), {QStringLiteral("NO-SUCH-UNIT"), 0, {}}), nullptr);
    TNetworkDevice* radio = UnitB->Interfaces()->FindDeviceByKind(NetworkDeviceRadio, 0);
    ASSERT_NE(radio, nullptr);
    ASSERT_NE(AddWrite(*UnitA, QStringLiteral("Typed"), {{}, radio->GetIPAddress(), {}}), nullptr);
    TFrame_ViewMappingsEdit* table = ShowMappings(QStringLiteral("A"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Column(*table, 3), (QStringList{"Lost", "Typed"}));
    EXPECT_EQ(Column(*table, 4), (QStringList{"ERROR", radio->GetIPAddressStr()}));
    EXPECT_EQ(Column(*table, 6).first(), "1") << "the plain number without a destination unit";
    EXPECT_FALSE(table->BitBtn_GuessDestinationUnits->isHidden());
    table->BitBtn_GuessDestinationUnits->click();
    RunMainWindowEvents();
    // The button goes away although "Lost" still shows ERROR, so what counts is whether a typed
    // address is left to resolve, not whether every row is in order.
    EXPECT_TRUE(table->BitBtn_GuessDestinationUnits->isHidden());
    EXPECT_EQ(Column(*table, 4), (QStringList{"ERROR", "B"}));
    // "Lost" has no unit whose registers it could count, so this 1 comes from "Typed" alone.
    EXPECT_EQ(UseCount(*UnitB, 1), 1) << "the resolved mapping counts its registers";
}

TEST_F(MappingEditors, TheProjectReopensWithItsMappings) {
    TNetworkDevice* radio = UnitB->Interfaces()->FindDeviceByKind(NetworkDeviceRadio, 0);
    ASSERT_NE(radio, nullptr);
    ASSERT_NE(AddWrite(*UnitA, QStringLiteral("Kept"),
                       {UnitB->GetCaption(), radio->GetIPAddress(), QStringLiteral("IPRadio0")}),
              nullptr);
    // No save is called before this, so the mapping has to be in the project's files by the time
    // the project is closed.
    Main().M_ProjectCloseClick();
    RunMainWindowEvents();
    // Closing the project ends the life of its units. The fixture's pointers are cleared so that
    // nothing uses them, and ShowMappings finds A again by name.
    UnitA = UnitB = nullptr;
    // The file name is queued before the action runs, because opening asks for it at once.
    Sandbox.Ui.QueueFileName(true, ProjectPath);
    Main().M_ProjectOpen->trigger();
    RunMainWindowEvents();
    TFrame_ViewMappingsEdit* table = ShowMappings(QStringLiteral("A"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Column(*table, 3), QStringList{"Kept"});
    EXPECT_EQ(Column(*table, 4), QStringList{"B"});
    EXPECT_EQ(Column(*table, 9), QStringList{"00:10:00"});
}

TEST_F(MappingEditors, TheRadioEditorsStandCaptionedWithinTheFrameAndTheShownRowCanBeMovedAndDeleted) {
    TNetworkDevice* radio = UnitB->Interfaces()->FindDeviceByKind(NetworkDeviceRadio, 0);
    ASSERT_NE(radio, nullptr);
    const TIPDeviceDestination toB{UnitB->GetCaption(), radio->GetIPAddress(), QStringLiteral("IPRadio0")};
    ASSERT_NE(AddWrite(*UnitA, QStringLiteral("First"), toB), nullptr);
    ASSERT_NE(AddWrite(*UnitA, QStringLiteral("Second"), toB), nullptr);
    // Sets a fixed window size, so that the checks of the editors' places are made at a known
    // width.
    Main().resize(950, 700);
    TFrame_ViewMappingsEdit* table = ShowMappings(QStringLiteral("A"));
    ASSERT_NE(table, nullptr);
    SaveScreenshot(*table, QStringLiteral("MappingsTableRadioEditors"));
    QStringList captions;
    // Starts below 0 so that a first editor at the very top passes the strict comparison.
    int previousBottom = -1;
    for (auto* editor : table->findChildren<TFrame_ViewFieldDynamic*>()) {
        if (!editor->isVisible())
            continue;
        captions.append(editor->Label_FieldName->text());
        // Places are converted to the table's coordinates, so editors with different parents can
        // be compared.
        const QRect place(editor->mapTo(table, QPoint(0, 0)), editor->size());
        EXPECT_LE(place.right(), table->width()) << captions.last().toStdString() << " runs past the edge";
        // QRect::bottom is the last row of pixels inside the rectangle. An editor at top 0 with
        // height 20 ends at 19, so the next one may start at 20 but not at 19.
        EXPECT_GT(place.top(), previousBottom) << captions.last().toStdString() << " overlaps the one above";
        previousBottom = place.bottom();
    }
    EXPECT_EQ(captions,
              (QStringList{"Acknowledged Retries", "Acknowledge Timeout (ms)", "Unacknowledged Repeats"}));
    auto* grid = table->FrameTable();
    EXPECT_GT(grid->mapTo(table, QPoint(0, 0)).y(), previousBottom) << "the table starts below the editors";

    // No cell has been focused here: the row that is drawn selected must also be the current one,
    // since the buttons below act on it. The condition keeps a missing row item from being
    // dereferenced.
    ASSERT_EQ(grid->CurrentRowItem() ? grid->CurrentRowItem()->ViewedObject() : nullptr,
              UnitA->Mappings()->BlockWriteMeshList()->Mapping(0))
        << "the first row is drawn selected";
    for (const char* name : {"BitBtn_Edit", "BitBtn_Delete", "BitBtn_MoveUp", "BitBtn_MoveDown"})
        EXPECT_TRUE(ButtonOf(*table, QString::fromLatin1(name))->isEnabled()) << name;
    // The selection moves along with the row: "First" goes to second place, and the Delete that
    // follows removes it there and leaves "Second".
    Press(*table, QStringLiteral("BitBtn_MoveDown"));
    EXPECT_EQ(Column(*table, 3), (QStringList{"Second", "First"}));
    // The answer is queued before the button is pressed, because deleting asks for confirmation.
    Sandbox.Ui.QueueResult(mrOk);
    Press(*table, QStringLiteral("BitBtn_Delete"));
    EXPECT_EQ(Column(*table, 3), QStringList{"Second"});
}

TEST_F(MappingEditors, TheDestinationPopupIsAsWideAsItsEntries) {
    // Enough units with long and default names that the popup scrolls.
    TUnits* units = Main().Navigator()->GetSelectedProject()->Units();
    for (int i = 0; i < 10; ++i) {
        TUnitBase* unit = units->AddNewUnit(QStringLiteral("D8M"));
        ASSERT_NE(unit, nullptr);
        // The five even numbers get a long name; the five odd ones keep the name they were created
        // with.
        if (i % 2 == 0)
            unit->SetUnitName(nullptr, QStringLiteral("Pump Station North %1").arg(i));
        unit->SaveToProject(true, true);
    }
    RunMainWindowEvents();
    TFrame_ViewMappingsEdit* table = ShowMappings(QStringLiteral("A"));
    ASSERT_NE(table, nullptr);
    const TNextModal dialog(QStringLiteral("Form_ViewMapping"), [&](TModalWindow& window) {
        TForm_ViewMapping& form = MappingForm(window);
        QComboBox* combo = form.ComboBox_Destination;
        // With more entries than fit, a scroll bar takes part of the popup's width. The width
        // checks below are meant for this narrower case.
        ASSERT_GT(combo->count(), combo->maxVisibleItems()) << "the popup scrolls";
        combo->showPopup();
        // Pending events run before measuring, so that the view has its final size on the screen.
        RunMainWindowEvents();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(view->isVisible());
        SaveScreenshot(*view->window(), QStringLiteral("MappingDestinationPopup"));
        const QFontMetrics metrics(view->font());
        for (int row = 0; row < combo->count(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            EXPECT_GE(view->viewport()->width(), view->sizeHintForIndex(index).width())
                << combo->itemText(row).toStdString();
            // Measures the plain text as well, so an entry that is cut off is found even if the
            // size hint above is too small.
            EXPECT_GE(view->viewport()->width(), metrics.horizontalAdvance(combo->itemText(row)))
                << combo->itemText(row).toStdString();
        }
        // Closed before Cancel is clicked, because an open popup takes the mouse input for itself.
        combo->hidePopup();
        window.Click(QStringLiteral("BitBtn_Cancel"));
    });
    Press(*table, QStringLiteral("BitBtn_Add"));
    EXPECT_TRUE(dialog.Acted());
}
