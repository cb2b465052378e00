// The main window over the selected project's radio traffic and routes: the status bar's traffic part,
// the close warning and the two Utilities commands.
#include "MainWindowTestSupport.h"

#include "foundation/IPAddressUtils.h"
#include "foundation/ViewRegisterObject.h"
#include "mappings/Mappings2Object.h"
#include "objectmodel/TextFields.h"
#include "project/InterfaceRouteObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectAnalyser.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "views/TreeViewItemObject.h"

#include <QAction>
#include <QImage>
#include <QTimer>
#include <QTreeWidget>

namespace {

using TRequestKind = TScriptedUiServices::TRequestKind;

// Compared character for character with the dialog text, so the spelling and the \r\n breaks here
// must match what the window shows. The closing test appends its own question line to it.
const QString kWarning =
    "Radio traffic is much to heavy!\r\n\r\nThere are is in excess of 300 radio messages "
    "per minute in this project.\r\n\r\nRationalisation of radio mappings is required.";

// Compares pointers only and never dereferences the viewer; an empty register gives false.
bool IsViewer(const TBaseView& view, const TObject* viewer) {
    for (int i = 0; i < view.ViewRegister()->Count(); ++i)
        if (view.ViewRegister()->Items(i) == viewer)
            return true;
    return false;
}

class MainWindowTrafficTest : public MainWindowTest {
protected:
    TProject* Project() const { return Main().Navigator()->GetSelectedProject(); }
    TTreeViewProjectNode* Node() const {
        return qobject_cast<TTreeViewProjectNode*>(Main().Navigator()->GetSelectedItem());
    }
    // A D8M unit of the selected project on the radio network; a gateway with its Ethernet address.
    TUnitD8M* AddUnit(const QString& name, const char* eth0 = nullptr) {
        TUnits* units = Project()->Units();
        auto* unit = AsUnitD8M(units->AddUnit(units->CreateUnit(QStringLiteral("D8M"))));
        unit->StoreUnitName(name);
        // Count is read after the unit has been added, so units added one after another get
        // different addresses as long as none is removed in between.
        unit->Radio()->SetIPAddressValue(0xC0A83200 + units->Count()); // 192.168.50.n
        unit->SetRadioNetworkID(QStringLiteral("N1"));
        if (eth0) {
            unit->SetGatewayMode(true);
            unit->Ethernet()->SetIPAddressValue(ParseIPAddress(QString::fromLatin1(eth0)));
            unit->Ethernet()->SetIPNetworkMaskValue(ParseIPAddress(QStringLiteral("255.255.255.0")));
        }
        unit->SaveToProject(true, false);
        return unit;
    }
    // Mesh reads every second from the first unit to the second: 120 messages per minute each.
    QList<TMapping2*> AddReads(TUnitD8M& from, TUnitD8M& to, int count) {
        // The destination is built from the target's caption and radio address, so the target must
        // already have both; AddUnit sets them before it returns.
        const TIPDeviceDestination radio{to.GetCaption(), to.Radio()->GetIPAddress(),
                                         to.Radio()->GetCaption()};
        QList<TMapping2*> reads;
        for (int i = 1; i <= count; ++i) {
            TMapping2* read = from.Mappings()->BlockReadMeshList()->AddMapping(
                nullptr, false, true, radio, 0, 0, 1, 1, i, QStringLiteral("R"), 15, 0, 600);
            // The traffic figure depends on this period in seconds. A read counts as two messages,
            // so a period of 1 gives 60 * 2 = 120 per minute and a period of 60 gives 2.
            read->SetUpdatePeriod(1);
            reads.append(read);
        }
        return reads;
    }
    // A project whose three mesh reads give 360 messages per minute.
    QList<TMapping2*> TooHeavyProject(const QString& fileName) {
        // The project has to come first, because AddUnit puts its units into whichever project is
        // selected.
        NewProject(PathOf(fileName));
        TUnitD8M* u1 = AddUnit(QStringLiteral("U1"));
        return AddReads(*u1, *AddUnit(QStringLiteral("U2")), 3);
    }
    // Paints the status bar; whether the traffic text came out red.
    bool PaintShowsRedText() const {
        // Grabbing renders the bar at once, without waiting for a paint event. It also runs the
        // window's drawing code, which brings the analysis and AnalyserWidth up to date, so it
        // must precede the loop that uses that width.
        const QImage image = Main().StatusBar->grab().toImage();
        // Scanning starts at x = 36, so red to the left of the text is not mistaken for red text.
        const int textLeft = 2 + 32 + 2;
        for (int x = textLeft; x < Main().AnalyserWidth(); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QColor colour = image.pixelColor(x, y);
                // The margins let blended glyph edges count, and one matching pixel is enough.
                // Pure red (255, 0, 0) passes, black fails on the red channel and white fails on
                // green and blue.
                if (colour.red() > 200 && colour.green() < 60 && colour.blue() < 60)
                    return true;
            }
        return false;
    }
    // Null when nothing has been asked, so tests assert on it before reading fields. Fetch it
    // again after each new request or Clear rather than keeping the pointer.
    const TScriptedUiServices::TRequest* LastRequest() const {
        return Ui.Requests().isEmpty() ? nullptr : &Ui.Requests().last();
    }
};

} // namespace

TEST_F(MainWindowTrafficTest, TheWindowViewsTheSelectedProjectsAnalyser) {
    TForm_Main& main = Start();
    EXPECT_EQ(main.BoundAnalyser(), nullptr);
    NewProject(PathOf("A.cdb"));
    TProjectAnalyser* first = Node()->Analyser();
    EXPECT_EQ(main.BoundAnalyser(), first);
    EXPECT_TRUE(IsViewer(*first, &main));
    // The first project stays open; creating the second one selects it, and that moves the
    // binding.
    NewProject(PathOf("B.cdb"));
    TProjectAnalyser* second = Node()->Analyser();
    EXPECT_EQ(main.BoundAnalyser(), second);
    EXPECT_TRUE(IsViewer(*second, &main));
    EXPECT_FALSE(IsViewer(*first, &main)) << "the previous project's analyser is left";

    // Only announces the deletion. The analyser object still exists, which is why its register can
    // be queried just below.
    second->NotifyDeleted();
    EXPECT_EQ(main.BoundAnalyser(), nullptr) << "1102 unbinds";
    EXPECT_FALSE(IsViewer(*second, &main));
    // The width is refreshed by painting, so the bar is drawn before the zero is checked.
    main.StatusBar->grab();
    EXPECT_EQ(main.AnalyserWidth(), 0);

    main.M_ProjectClose->trigger();
    EXPECT_EQ(main.BoundAnalyser(), first) << "the remaining project is selected and takes the status bar";
    EXPECT_TRUE(IsViewer(*first, &main));
    main.M_ProjectClose->trigger();
    EXPECT_EQ(main.BoundAnalyser(), nullptr);
    main.StatusBar->grab();
    EXPECT_EQ(main.AnalyserWidth(), 0);
}

TEST_F(MainWindowTrafficTest, TheStatusBarShowsTheTrafficAndFlashesWhenTooHeavy) {
    TForm_Main& main = Start();
    NewProject(PathOf("Heavy.cdb"));
    TProjectAnalyser* analyser = main.BoundAnalyser();
    ASSERT_NE(analyser, nullptr);
    EXPECT_FALSE(analyser->IsAnalysed()) << "analysed when drawn";
    // The first paint triggers the analysis, so the checks on text, image and width have to follow
    // it.
    EXPECT_FALSE(PaintShowsRedText());
    EXPECT_TRUE(analyser->IsAnalysed());
    EXPECT_EQ(analyser->ShortText(), "0 (msg/min)");
    EXPECT_EQ(main.AnalyserImage(), 1);
    EXPECT_GT(main.AnalyserWidth(), 2 + 32 + 2);
    EXPECT_FALSE(main.Timer_Flasher->isActive());

    // Three reads at 120 messages each make 360 per minute, above the limit of 300.
    TUnitD8M* u1 = AddUnit(QStringLiteral("U1"));
    const QList<TMapping2*> reads = AddReads(*u1, *AddUnit(QStringLiteral("U2")), 3);
    EXPECT_FALSE(analyser->IsAnalysed()) << "an edit makes it stale";
    EXPECT_FALSE(PaintShowsRedText()) << "off phase: the window text colour";
    EXPECT_EQ(analyser->ShortText(), "360 (msg/min)");
    EXPECT_EQ(main.AnalyserImage(), 3);
    EXPECT_TRUE(main.Timer_Flasher->isActive());
    EXPECT_EQ(main.Timer_Flasher->interval(), 400);

    // Each row is the state after one tick. The phase starts false, so the ticks give true, false,
    // true; the third row shows that the flashing repeats.
    const struct {
        bool phase;
        int image;
        bool red;
    } phases[] = {{true, 0, true}, {false, 3, false}, {true, 0, true}};
    for (const auto& phase : phases) {
        // Calling the handler directly keeps the test independent of real time. The paint must
        // come before the image check, since drawing picks the image for the new phase.
        main.Timer_FlasherTimer();
        EXPECT_EQ(main.FlashPhase(), phase.phase);
        EXPECT_EQ(PaintShowsRedText(), phase.red) << phase.phase;
        EXPECT_EQ(main.AnalyserImage(), phase.image) << phase.phase;
    }

    // At one read per minute the three mappings give 3 * 2 = 6 messages, well under the limit.
    for (TMapping2* read : reads)
        read->SetUpdatePeriod(60);
    main.StatusBar->grab();
    EXPECT_EQ(analyser->ShortText(), "6.0 (msg/min)");
    EXPECT_EQ(main.AnalyserImage(), 1);
    EXPECT_TRUE(main.Timer_Flasher->isActive()) << "stops at its next tick";
    main.Timer_FlasherTimer();
    EXPECT_FALSE(main.Timer_Flasher->isActive());
}

TEST_F(MainWindowTrafficTest, TheTrafficPartShowsTheReportOnClickAndAsHint) {
    TForm_Main& main = Start();
    TooHeavyProject("Report.cdb");
    // Painting first gives AnalyserWidth its value, from which the point beyond the traffic part
    // is computed.
    main.StatusBar->grab();
    const QString report = main.BoundAnalyser()->ReportText();
    ASSERT_TRUE(
        report.startsWith("The current project has radio traffic levels calculated to be at least 360"));
    const QPoint overTraffic(10, 10);
    const QPoint pastTraffic(main.AnalyserWidth() + 2, 10);

    main.StatusBarMouseMove(overTraffic);
    EXPECT_EQ(main.StatusBar->toolTip(), report);
    EXPECT_EQ(main.StatusBar->cursor().shape(), Qt::PointingHandCursor);
    main.StatusBarMouseMove(pastTraffic);
    EXPECT_TRUE(main.StatusBar->toolTip().isEmpty());

    // Drops anything recorded during setup, so the counts below cover the clicks alone.
    Ui.Clear();
    main.StatusBarClick(pastTraffic);
    EXPECT_TRUE(Ui.Requests().isEmpty());
    // A click and a double click each open the report once, hence two requests.
    main.StatusBarClick(overTraffic);
    main.StatusBarDblClick(overTraffic);
    ASSERT_EQ(Ui.Requests().size(), 2);
    for (const auto& request : Ui.Requests()) {
        EXPECT_EQ(request.Type, TMsgDlgType::Custom);
        EXPECT_EQ(request.Text, report);
        EXPECT_EQ(request.Buttons, unsigned(mbOK));
    }

    // The menu command shows the same report, but as an Information message instead of a Custom
    // one.
    Ui.Clear();
    main.MenuItem_ProjRadStats->trigger();
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Information), QStringList{report});
}

TEST_F(MainWindowTrafficTest, ClosingATooHeavyProjectAsksFirst) {
    TForm_Main& main = Start();
    TooHeavyProject("Close.cdb");
    main.StatusBar->grab();
    const QString question = kWarning + "\r\n\r\nContinue to Close!";

    Ui.Clear();
    // The answer is queued beforehand because the question is asked, and answered, inside close().
    // Cancel makes close() return false and leaves the project open.
    Ui.QueueResult(mrCancel);
    EXPECT_FALSE(main.close());
    ASSERT_NE(LastRequest(), nullptr);
    EXPECT_EQ(LastRequest()->Type, TMsgDlgType::Error);
    EXPECT_EQ(LastRequest()->Text, question);
    EXPECT_EQ(LastRequest()->Buttons, unsigned(mbYes | mbCancel));
    EXPECT_EQ(ProjectCount(), 1);

    Ui.QueueResult(mrCancel);
    main.M_ProjectClose->trigger();
    EXPECT_EQ(ProjectCount(), 1);
    // The requests were not cleared between the two attempts, so the list holds one question from
    // closing the window and one from closing the project.
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error), QStringList({question, question})) << "no other message";

    Ui.QueueResult(mrYes);
    main.M_ProjectClose->trigger();
    EXPECT_EQ(ProjectCount(), 0);
    Ui.Clear();
    // With no project left there is nothing to warn about, so the window closes without asking.
    EXPECT_TRUE(main.close());
    EXPECT_TRUE(Ui.Requests().isEmpty());
}

TEST_F(MainWindowTrafficTest, AutoRouteConfiguresTheSelectedProjectsRoutes) {
    TForm_Main& main = Start();
    EXPECT_TRUE(main.MenuItem_AutoRoute->isEnabled());
    NewProject(PathOf("Routes.cdb"));
    AddUnit(QStringLiteral("U1"), "192.168.1.10");
    TUnitD8M* u2 = AddUnit(QStringLiteral("U2"));

    Ui.Clear();
    Ui.QueueResult(mrOk);
    main.MenuItem_AutoRoute->trigger();
    ASSERT_NE(LastRequest(), nullptr);
    EXPECT_EQ(LastRequest()->Kind, TRequestKind::TextBox);
    EXPECT_EQ(LastRequest()->Caption, "Comfirm changes to routes");
    EXPECT_EQ(LastRequest()->Text, "The following items will be changed\r\n\r\n"
                                   "Unit :'U2'\r\n  Add route - radio path to 192.168.1.0\r\n");
    // Stops the test here if the route is absent, before item 0 is read.
    ASSERT_EQ(u2->RouteTable()->Count(), 1);
    EXPECT_EQ(AsInterfaceRouteEntry(u2->RouteTable()->GetItem(0))->NameField()->GetAsString(),
              "Path to 192.168.1.0");

    Ui.Clear();
    // The route now exists, so the second run proposes no changes; no answer is queued because
    // only a message is expected.
    main.MenuItem_AutoRoute->trigger();
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Information), QStringList{"Routes are already configured."});
}
