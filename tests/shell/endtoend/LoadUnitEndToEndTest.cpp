// "Load a New Unit" from the units page against the simulated module: the load dialog, its transfer and
// the new unit in the navigator and the project file.
#include "EndToEndSupport.h"

#include "comms/gui/FormViewUnitLoad.h"
#include "comms/gui/FrameViewUnitConnection.h"
#include "comms/support/SimulatedD8Module.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/gui/FrameViewUnitD8M.h"
#include "shell/gui/FrameViewUnits.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the load and program dialogs of the main window against the simulated module and checks
// both ends: the module's transcript and file, and the project's tree, unit and saved file. Data
// goes from module to project on a load and from project to module on a program. Each test creates
// the project first, sets up the dialog's answer as a TNextModal, then clicks; the answer runs the
// transfer and hands its final status back through a captured variable. This limit, 20 seconds, is
// given to each transfer, and the watchdogs are set longer.
constexpr int LoadUnitEndToEndWaitMs = 20000;

// In the shown load or program dialog: the simulated module's address and login, OK; the status it ends with.
QString LoadUnitEndToEndTransfer(TModalWindow& window, const QString& screenshot) {
    return TransferWithModule(window, QStringLiteral("vade"), QStringLiteral("vade"), screenshot,
                              LoadUnitEndToEndWaitMs);
}

// Adds nothing to the fixture; it gives the tests here a suite name of their own.
class LoadUnitEndToEnd : public SimulatedModuleEndToEnd {};

} // namespace

TEST_F(LoadUnitEndToEnd, LoadANewUnitReadsTheModuleIntoTheProject) {
    const QString path = Sandbox.WorkPath(QStringLiteral("plant.cdb"));
    ASSERT_NE(StartWithNewProject(Sandbox, path), nullptr);
    auto* page = ShowNodeFrame<TFrame_ViewUnits>(Main(), UnitsNode());
    ASSERT_NE(page, nullptr);
    // click() does nothing on a disabled Qt button, so this stops the test with the real cause.
    ASSERT_TRUE(page->BitBtn_UnitsLoadUnit->isEnabled());
    // 20000 + 5000 = 25000 ms, longer than the transfer's own limit, so that limit is reached
    // first.
    const TModalWatchdog unanswered(LoadUnitEndToEndWaitMs + 5000);
    // Stays empty if the dialog never opens, so the comparison with "Finished" fails in that case
    // too.
    QString status;
    TNextModal load(QStringLiteral("Form_ViewUnitLoad"), [&](TModalWindow& window) {
        EXPECT_EQ(window.Caption(), "Load Unit");
        status = LoadUnitEndToEndTransfer(window, QStringLiteral("load-new-unit"));
    });
    page->BitBtn_UnitsLoadUnit->click();
    RunMainWindowEvents();
    EXPECT_TRUE(load.Acted());
    EXPECT_EQ(status, "Finished") << Sandbox.Ui.Texts(TMsgDlgType::Error).join('|').toStdString();
    const QString transcript = Module.Transcript().join('\n');
    // RETR and STOR are the FTP commands for fetching and storing a file: a load must read from
    // the module and write nothing to it.
    EXPECT_TRUE(transcript.contains("RETR")) << transcript.toStdString();
    EXPECT_FALSE(transcript.contains("STOR"));
    EXPECT_NE(ChildNamed(UnitsNode(), QStringLiteral("Pump Station 4")), nullptr)
        << ChildTexts(UnitsNode()).join('|').toStdString();
    EXPECT_TRUE(Utf16FileText(path).contains(QStringLiteral("name=\"Pump Station 4\"")));
    SaveScreenshot(Main(), QStringLiteral("main-loaded-unit"));
}

TEST_F(LoadUnitEndToEnd, TheUnitViewProgramsItsUnitIntoTheModuleAndLoadsTheModuleOverIt) {
    const QString path = Sandbox.WorkPath(QStringLiteral("plant.cdb"));
    ASSERT_NE(StartWithNewProject(Sandbox, path), nullptr);
    TUnits* units = Main().Navigator()->GetSelectedProject()->Units();
    TUnitBase* unit = units->AddNewUnit(QStringLiteral("D8M"));
    ASSERT_NE(unit, nullptr);
    // A name of its own lets the test tell which side the unit came from: the project's ends in 9,
    // the one loaded later in 4.
    unit->SetUnitName(nullptr, QStringLiteral("Pump Station 9"));
    unit->SetProductNameID(QStringLiteral("D8M"));
    unit->SetRadioType(QStringLiteral("AU915"));
    unit->SetLocale(QStringLiteral("AU"));
    // Kept in the project only: the programming entry's controller carries them over to a loaded unit.
    AsFieldInteger(unit->FindField(QStringLiteral("RadioTxAckCount")))->SetAsInteger(7);
    AsFieldBoolean(unit->FindField(QStringLiteral("RadioTxAckCountOverride")))->SetAsBoolean(true);
    RunMainWindowEvents();
    const TModalWatchdog unanswered(LoadUnitEndToEndWaitMs + 5000);

    // "&Program Unit": the unit merged into the module's file, stored, the module reset.
    QPointer<TFrame_ViewUnitD8M> frame = ShowNodeFrame<TFrame_ViewUnitD8M>(Main(), UnitsNode()->child(0));
    ASSERT_NE(frame, nullptr);
    QString status;
    {
        TNextModal program(QStringLiteral("Form_ViewUnitProgram"), [&](TModalWindow& window) {
            EXPECT_EQ(window.Caption(), "Program Unit");
            status = LoadUnitEndToEndTransfer(window, QStringLiteral("program-unit"));
        });
        frame->ProgramUnit_BitBtn->click();
        RunMainWindowEvents();
        EXPECT_TRUE(program.Acted());
    }
    EXPECT_EQ(status, "Finished") << Sandbox.Ui.Texts(TMsgDlgType::Error).join('|').toStdString();
    const QString transcript = Module.Transcript().join('\n');
    ASSERT_TRUE(transcript.contains("STOR")) << transcript.toStdString();
    // The last reset must come after the first store. Without a reset lastIndexOf gives -1, which
    // is below any found position, so the check fails then as well.
    EXPECT_LT(transcript.indexOf("STOR"), transcript.lastIndexOf("reset"));
    EXPECT_TRUE(Module.File(SimulatedD8Module::ConfigFile).contains("<val>Pump Station 9</val>"));
    EXPECT_TRUE(unit->IsProgrammed());

    // "&Load Unit" over it, after the overwrite question: the module's file becomes the unit.
    Sandbox.Ui.QueueResult(mrYes);
    QByteArray file = Module.File(SimulatedD8Module::ConfigFile);
    // The name is changed in a copy of the module's file, which has to be set back. Afterwards the
    // module and the project differ, so the new name has to arrive through the load.
    file.replace("<val>Pump Station 9</val>", "<val>Pump Station 4</val>");
    Module.SetFile(SimulatedD8Module::ConfigFile, file);
    {
        TNextModal load(QStringLiteral("Form_ViewUnitLoad"), [&](TModalWindow& window) {
            status = LoadUnitEndToEndTransfer(window, QStringLiteral("load-unit-over-unit"));
        });
        frame->LoadUnit_BitBtn->click();
        RunMainWindowEvents();
        EXPECT_TRUE(load.Acted());
    }
    EXPECT_EQ(status, "Finished") << Sandbox.Ui.Texts(TMsgDlgType::Error).join('|').toStdString();
    // One child in all: the loaded unit takes the old one's place and isn't added beside it.
    EXPECT_EQ(ChildTexts(UnitsNode()), QStringList{"Pump Station 4"});
    ASSERT_EQ(units->Count(), 1);
    // Fetched again instead of using unit, which the load may have replaced.
    TUnitBase* loaded = units->GetUnit(0);
    EXPECT_EQ(loaded->GetUnitName(), "Pump Station 4");
    EXPECT_EQ(loaded->FindField(QStringLiteral("RadioTxAckCount"))->GetValueStr(), "7");
    EXPECT_TRUE(AsFieldBoolean(loaded->FindField(QStringLiteral("RadioTxAckCountOverride")))->GetAsBoolean());
    EXPECT_TRUE(Utf16FileText(path).contains(QStringLiteral("name=\"Pump Station 4\"")));
    EXPECT_FALSE(Utf16FileText(path).contains(QStringLiteral("name=\"Pump Station 9\"")));
}

TEST_F(LoadUnitEndToEnd, AProgramUnitSaysItSucceededAndCountsDownTheModulesReset) {
    const QString path = Sandbox.WorkPath(QStringLiteral("plant.cdb"));
    ASSERT_NE(StartWithNewProject(Sandbox, path), nullptr);
    TUnits* units = Main().Navigator()->GetSelectedProject()->Units();
    TUnitBase* unit = units->AddNewUnit(QStringLiteral("D8M"));
    ASSERT_NE(unit, nullptr);
    unit->SetProductNameID(QStringLiteral("D8M"));
    unit->SetRadioType(QStringLiteral("AU915"));
    unit->SetLocale(QStringLiteral("AU"));
    RunMainWindowEvents();
    // Two transfers run under this one watchdog: 2 * 20000 + 5000 = 45000 ms.
    const TModalWatchdog unanswered(2 * LoadUnitEndToEndWaitMs + 5000);
    QPointer<TFrame_ViewUnitD8M> frame = ShowNodeFrame<TFrame_ViewUnitD8M>(Main(), UnitsNode()->child(0));
    ASSERT_NE(frame, nullptr);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "again, carrying a change" : "the first Program Unit");
        if (changed) {
            unit->FindField(QStringLiteral("Owner"))->SetValueStr(QStringLiteral("Water Board"));
            unit->CommitChanges(false, false, nullptr);
            RunMainWindowEvents();
            // Without this check, the programmed mark tested at the end of the second pass could
            // be left over from the first.
            EXPECT_FALSE(unit->IsProgrammed()) << "the change is not programmed yet";
        }
        // Remembers how many message boxes there were, so that mid() below returns only this
        // pass's. With 2 before and 3 after, it gives the third; otherwise the second pass could
        // be satisfied by the first pass's message.
        const qsizetype boxes = Sandbox.Ui.Requests().size();
        QString status;
        {
            TNextModal program(QStringLiteral("Form_ViewUnitProgram"), [&](TModalWindow& window) {
                status = LoadUnitEndToEndTransfer(window, QStringLiteral("program-unit-countdown"));
            });
            frame->ProgramUnit_BitBtn->click();
            RunMainWindowEvents();
            EXPECT_TRUE(program.Acted());
        }
        EXPECT_EQ(status, "Finished") << Sandbox.Ui.Texts(TMsgDlgType::Error).join('|').toStdString();
        QStringList shown;
        for (const auto& request : Sandbox.Ui.Requests().mid(boxes))
            shown.append(request.Text);
        EXPECT_TRUE(shown.contains(QStringLiteral(
            "Configuration Transfer Successful\r\n\r\nThe module is restarting with its new configuration.")))
            << shown.join('|').toStdString();
        if (changed) {
            EXPECT_TRUE(Module.File(SimulatedD8Module::ConfigFile).contains("Water Board"));
        }
        // A QPointer turns null when its widget is deleted, so this shows that the frame outlived
        // the transfer before its label is read.
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->Label_ResetCountDown->isVisible());
        // Only the start is compared, since the rest changes as the count runs.
        EXPECT_TRUE(frame->Label_ResetCountDown->text().startsWith("Reset countdown: "))
            << frame->Label_ResetCountDown->text().toStdString();
        EXPECT_TRUE(unit->IsProgrammed());
    }
}
