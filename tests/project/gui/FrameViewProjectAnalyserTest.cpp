/*
 * Checks the small panel that shows a project's message rate, from the mappings that cause the
 * traffic to the label, image and flashing that report it. The fixture supplies a project with two
 * units; a test adds reads between them and then builds the panel on that project, so the first
 * display already counts them. Later changes to a mapping reach the panel through a short delay
 * timer, which needs the event loop to run. Flashing is driven by a second timer, whose handler
 * the tests call directly.
 */
#include "project/gui/FrameViewProjectAnalyser.h"

#include "mappings/MappingTestSupport.h"
#include "project/ProjectAnalyser.h"
#include "views/ProgramResources.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest/QTest>

namespace {

class AnalyserPanelTest : public MappingTest {
protected:
    AnalyserPanelTest() {
        U1 = AddUnit("U1");
        U2 = AddUnit("U2");
    }
    // Frees the panel while the inherited FProject, on which it was built, still exists.
    ~AnalyserPanelTest() override { FPanel.reset(); }

    // Adds one read between the units. In the rates expected below, a read contributes 120 /
    // period messages per minute: 120 for period 1 and 30 for period 4.
    TMapping2* Read(int reg, int period) {
        TMapping2* mapping = AddRead(*U1, Radio(*U2), reg, 1);
        mapping->SetUpdatePeriod(period);
        return mapping;
    }
    // Builds a new panel on every call and destroys the one before, so a test keeps the returned
    // reference instead of calling this again.
    TFrame_ViewProjectAnalyserBasic& Panel() {
        FPanel.reset(TFrame_View::BuildForObject<TFrame_ViewProjectAnalyserBasic>(nullptr, FProject.get()));
        return *FPanel;
    }
    static QColor TextColour(const QLabel& label) { return label.palette().color(QPalette::WindowText); }

    TUnitD8M* U1;
    TUnitD8M* U2;
    std::unique_ptr<TFrame_ViewProjectAnalyserBasic> FPanel;
};

TEST_F(AnalyserPanelTest, HasItsControlsAtTheirDesignSizes) {
    TFrame_ViewProjectAnalyserBasic& panel = Panel();
    EXPECT_EQ(panel.size(), QSize(278, 40));
    EXPECT_EQ(panel.Image->size(), QSize(32, 32));
    for (QLabel* control : {panel.Image, panel.Label_AbrevMsg})
        EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor) << control->objectName().toStdString();
    // The object names must find the same widgets as the public members.
    EXPECT_EQ(panel.findChild<QLabel*>("Image"), panel.Image);
    EXPECT_EQ(panel.findChild<QLabel*>("Label_AbrevMsg"), panel.Label_AbrevMsg);
    EXPECT_EQ(panel.findChild<QTimer*>("Timer_Flasher")->interval(), 400);
    EXPECT_EQ(panel.findChild<QTimer*>("Timer_DelayedRefresh")->interval(), 10);
    EXPECT_EQ(panel.ImageList.size(), 4);
    EXPECT_EQ(panel.Analyser()->Project(), FProject.get());
}

TEST_F(AnalyserPanelTest, NormalTrafficShowsStillAndRegular) {
    Read(1, 1);
    TFrame_ViewProjectAnalyserBasic& panel = Panel();
    EXPECT_EQ(panel.Label_AbrevMsg->text(), "120 (msg/min)");
    EXPECT_EQ(panel.ShownImageIndex(), 1);
    EXPECT_FALSE(panel.Flashing());
    EXPECT_FALSE(panel.Timer_Flasher->isActive());
    EXPECT_FALSE(panel.Timer_DelayedRefresh->isActive());
    EXPECT_FALSE(panel.Label_AbrevMsg->font().bold());
    EXPECT_EQ(panel.Label_AbrevMsg->font().pixelSize(), panel.DesignFontHeight());
    // Matching the panel's own colour shows that the label carries no warning colour.
    EXPECT_EQ(TextColour(*panel.Label_AbrevMsg), panel.palette().color(QPalette::WindowText));
}

TEST_F(AnalyserPanelTest, TooHeavyTrafficFlashes) {
    // Three reads at period 1 give 3 * 120 = 360 messages per minute, which is enough to start the
    // flashing; the single read in the test above is not.
    for (const int reg : {1, 2, 3})
        Read(reg, 1);
    TFrame_ViewProjectAnalyserBasic& panel = Panel();
    EXPECT_EQ(panel.Label_AbrevMsg->text(), "360 (msg/min)");
    EXPECT_TRUE(panel.Flashing());
    EXPECT_TRUE(panel.Timer_Flasher->isActive());
    EXPECT_EQ(panel.Timer_Flasher->interval(), 400);
    EXPECT_TRUE(panel.Label_AbrevMsg->font().bold());
    // The bold text is set four pixels smaller than the regular one.
    EXPECT_EQ(panel.Label_AbrevMsg->font().pixelSize(), panel.DesignFontHeight() - 4);

    // Calling the handler directly steps the flash without waiting 400 ms. No events run in
    // between, so the real timer cannot add a step: the first call gives the red phase with image
    // 0, the second the plain phase with image 3.
    panel.Timer_FlasherTimer();
    ASSERT_TRUE(panel.FlashOn());
    EXPECT_EQ(panel.ShownImageIndex(), 0);
    EXPECT_EQ(TextColour(*panel.Label_AbrevMsg), QColor(Qt::red));
    panel.Timer_FlasherTimer();
    EXPECT_EQ(panel.ShownImageIndex(), 3);
    EXPECT_EQ(TextColour(*panel.Label_AbrevMsg), panel.palette().color(QPalette::WindowText));
}

TEST_F(AnalyserPanelTest, NotificationsCloseTogetherRefreshOnce) {
    TMapping2* read = Read(1, 1);
    TFrame_ViewProjectAnalyserBasic& panel = Panel();
    // Building the panel may itself count as a refresh, so the test compares with this number and
    // not with zero.
    const int before = panel.RefreshCount();
    read->SetUpdatePeriod(2);
    read->SetUpdatePeriod(4);
    EXPECT_TRUE(panel.Timer_DelayedRefresh->isActive());
    EXPECT_EQ(panel.RefreshCount(), before);
    // Runs the event loop until the timer has fired. The 10 second limit is for slow machines; the
    // wait ends as soon as the timer stops.
    EXPECT_TRUE(QTest::qWaitFor([&panel] { return !panel.Timer_DelayedRefresh->isActive(); }, 10000));
    EXPECT_EQ(panel.RefreshCount(), before + 1);
    // The one refresh shows the last period set: 120 / 4 = 30.
    EXPECT_EQ(panel.Label_AbrevMsg->text(), "30 (msg/min)");
}

TEST_F(AnalyserPanelTest, ClickShowsTheReportAndTheHintIsTheReport) {
    Read(1, 1);
    TFrame_ViewProjectAnalyserBasic& panel = Panel();
    const QString report = panel.Analyser()->ReportText();
    for (QLabel* control : {panel.Image, panel.Label_AbrevMsg}) {
        // Empties the recorded messages, so that each control has to produce the report by itself.
        FUi.Clear();
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(FUi.Texts(TMsgDlgType::Information), QStringList{report});
        // The hint is read after an Enter event, sent directly so that the real mouse pointer
        // plays no part.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(control, &enter);
        EXPECT_EQ(control->toolTip(), report);
    }
}

TEST_F(AnalyserPanelTest, TakesTheMainWindowsRadioMessageImagesWhenPublished) {
    const QList<QIcon> published = AnalyserImages();
    ProgramResources().ImageList_RadioMessages = published;
    // Clears the shared resources even when the ASSERT below leaves the test early, so that later
    // tests do not find these images.
    const auto clear = qScopeGuard([] { ClearProgramResources(); });
    TFrame_ViewProjectAnalyserBasic& panel = Panel();
    ASSERT_EQ(panel.ImageList.size(), 4);
    // Copies of a QIcon share their cache key, so equal keys show that the panel took the
    // published icons and did not load lookalikes.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel.ImageList[i].cacheKey(), published[i].cacheKey()) << i;
}

} // namespace
