/*
 * Checks the traffic estimate TProjectAnalyser makes from a project's radio mappings: the total in
 * messages per minute, the level drawn from it, the texts built on both, and the question asked
 * before programming. The tests add mappings between two D8M units, give them update periods and
 * compare the results of a newly built analyser. An analyser registers as a view of the project,
 * so an edit marks it stale, but its figures stay until the next Analyse.
 * CheckTrafficBeforeProgram runs against the scripted dialogs, whose answers must be queued before
 * the call.
 */
#include "project/ProjectAnalyser.h"

#include "mappings/MappingTestSupport.h"

#include <clocale>

namespace {

// Closes the report at the Normal and TooHeavy levels alike. It is compared in full, so wording
// and CRLF breaks must match exactly.
const QString kAdvice =
    "It is recommended the maximum number of messages per minute be kept below 300.\r\n\r\n"
    "Radio traffic may be reduced by:\r\n"
    "  - combining mappings into Write Block or Gather Scatter mappings\r\n"
    "  - increasing Update Times";
const QString kWarning =
    "Radio traffic is much to heavy!\r\n\r\nThere are is in excess of 300 radio messages "
    "per minute in this project.\r\n\r\nRationalisation of radio mappings is required.";

// The figure brings its own qualifier, such as "at least 120" or "less than 0.01"; an exact zero
// is passed as a bare "0".
QString Template(const QString& figure) {
    return "The current project has radio traffic levels calculated to be " + figure +
           " messages per minute.\r\nThis is based on configured Update Times only and does not take into "
           "account Change\r\n of State (COS) messages.";
}

// Records what a viewer of the analyser is told.
class TRecordingViewer : public TObject, public IConfigObjView {
public:
    // The routine captures this, so the viewer must be removed from the analyser before it is
    // destroyed.
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) { Kinds.append(record.Kind); };
    }
    QString GetViewName() const override { return "Recorder"; }
    QList<int> Kinds;
};

class ProjectAnalyserTest : public MappingTest {
protected:
    ProjectAnalyserTest() {
        U1 = AddUnit("U1");
        U2 = AddUnit("U2");
    }
    // Builds a new analyser on each call, so the result reflects the mappings as they stand at
    // that moment.
    std::unique_ptr<TProjectAnalyser> Analysed() {
        auto analyser = TBaseView::Build<TProjectAnalyser>(nullptr, FProject.get());
        analyser->Analyse();
        return analyser;
    }
    // Returns the mapping so the call can wrap AddWrite or AddRead and still be chained, as with
    // SetEnabled(false).
    static TMapping2* Every(TMapping2* mapping, int period) {
        mapping->SetUpdatePeriod(period);
        return mapping;
    }
    double Total() { return Analysed()->Total(); }

    TUnitD8M* U1;
    TUnitD8M* U2;
};

TEST_F(ProjectAnalyserTest, OneAcknowledgedMeshWriteEverySecondIsNormal) {
    // One write a second is 60 a minute, and the acknowledgement doubles it to 120.
    Every(AddWrite(*U1, Radio(*U2), 1, 1, "W", true), 1);
    const auto analyser = Analysed();
    EXPECT_TRUE(analyser->IsAnalysed());
    EXPECT_EQ(analyser->GetName(), "ProjectAnalyser");
    EXPECT_EQ(analyser->Total(), 120);
    EXPECT_EQ(analyser->Level(), TProjectAnalyser::Normal);
    EXPECT_EQ(analyser->ShortText(), "120 (msg/min)");
    EXPECT_EQ(analyser->ReportText(), Template("at least 120") + "\r\n\r\n" + kAdvice);
    EXPECT_FALSE(analyser->WarnFlag());
    EXPECT_FALSE(analyser->HeavyFlag());
    EXPECT_TRUE(analyser->ProgramWarningText().isEmpty());
}

TEST_F(ProjectAnalyserTest, ThreeMeshReadsEverySecondAreTooHeavy) {
    // A read counts twice, for request and reply, so three reads a second give 3 x 60 x 2 = 360.
    for (const int reg : {1, 2, 3})
        Every(AddRead(*U1, Radio(*U2), reg, 1), 1);
    const auto analyser = Analysed();
    EXPECT_EQ(analyser->Total(), 360);
    EXPECT_EQ(analyser->Level(), TProjectAnalyser::TooHeavy);
    EXPECT_TRUE(analyser->HeavyFlag());
    EXPECT_TRUE(analyser->WarnFlag());
    EXPECT_EQ(analyser->ProgramWarningText(), kWarning);
    EXPECT_EQ(analyser->ShortText(), "360 (msg/min)");
    EXPECT_EQ(analyser->ReportText(),
              Template("at least 360") + "\r\n\r\nPlease review your configuration.\r\n" + kAdvice);
}

TEST_F(ProjectAnalyserTest, LevelsFollowTheTotalAtTheThresholds) {
    // 60 s period: a write adds 1, a read 2; the first write every second adds 60.
    auto addWrites = [this](int count) {
        for (int i = 0; i < count; ++i)
            Every(AddWrite(*U1, Radio(*U2), 100 + i, 1), 60);
    };
    // Four fast writes supply the bulk of the total; the slower ones then move it towards the
    // limit in steps of 1, or of 0.5 at a period of 120 s.
    for (int i = 0; i < 4; ++i)
        Every(AddWrite(*U1, Radio(*U2), 1 + i, 1), 1); // 240
    addWrites(11);                                     // 251
    EXPECT_EQ(Total(), 251);
    EXPECT_EQ(Analysed()->Level(), TProjectAnalyser::High);
    addWrites(49); // 300
    EXPECT_EQ(Analysed()->Level(), TProjectAnalyser::High);
    Every(AddWrite(*U1, Radio(*U2), 99, 1), 120); // 300.5
    EXPECT_EQ(Total(), 300.5);
    // A fraction above 300 is not yet too heavy: 300.5 stays High, and 301 is the first total
    // tested here that becomes TooHeavy.
    EXPECT_EQ(Analysed()->Level(), TProjectAnalyser::High);
    Every(AddWrite(*U1, Radio(*U2), 98, 1), 120); // 301
    EXPECT_EQ(Total(), 301);
    EXPECT_EQ(Analysed()->Level(), TProjectAnalyser::TooHeavy);
}

TEST_F(ProjectAnalyserTest, TotalTextUsesTheFixedFormatUnderAnyLocale) {
    // The halves 10.5 and 11.5 both go to the even neighbour, giving "10" and "12", while 2.5
    // keeps its decimal. The nonzero 0.004 gives "0.00", which keeps it apart from an exact zero.
    const struct {
        double total;
        const char* text;
    } cases[] = {{0, "0"},     {0.004, "0.00"}, {0.05, "0.05"}, {2.5, "2.5"},
                 {10.5, "10"}, {11.5, "12"},    {360, "360"}};
    // German number formatting uses a decimal comma, so text made with the C locale's rules would
    // turn "2.5" into "2,5" on the second pass.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        for (const auto& c : cases)
            EXPECT_EQ(TProjectAnalyser::TotalText(c.total), c.text) << c.total << " under " << locale;
    }
    // The locale belongs to the whole process, so it is put back before later tests format
    // numbers.
    std::setlocale(LC_ALL, "C");
}

TEST_F(ProjectAnalyserTest, SmallTotalsSayLessThanAHundredthOrZero) {
    EXPECT_EQ(Analysed()->ReportText(), Template("0") + "\r\n\r\n" + kAdvice);
    EXPECT_EQ(Analysed()->ShortText(), "0 (msg/min)");
    // 60 / 32767 s is about 0.0018 messages per minute.
    Every(AddWrite(*U1, Radio(*U2), 1, 1), 32767);
    const auto analyser = Analysed();
    EXPECT_EQ(analyser->ShortText(), "0.00 (msg/min)");
    EXPECT_EQ(analyser->ReportText(), Template("less than 0.01") + "\r\n\r\n" + kAdvice);
}

TEST_F(ProjectAnalyserTest, MappingsThatDoNotLoadTheRadioCountNothing) {
    const TIPDeviceDestination ownRadio = Radio(*U1);
    const TIPDeviceDestination otherEthernet{U2->GetCaption(), U2->Ethernet()->GetIPAddress(),
                                             U2->Ethernet()->GetCaption()};
    // Its period of 1 s would add 60, so the disabled state alone keeps it out.
    Every(AddWrite(*U1, Radio(*U2), 1, 1), 1)->SetEnabled(false);
    // A period of 0 has to count as no traffic; a plain 60 / period would divide by zero.
    Every(AddWrite(*U1, Radio(*U2), 2, 1), 0);
    Every(AddWrite(*U1, Address(0x7F000001), 3, 1), 1);
    Every(AddWrite(*U1, ownRadio, 4, 1), 1);
    Every(AddWrite(*U1, otherEthernet, 5, 1), 1);
    EXPECT_EQ(Total(), 0);
    Every(AddWrite(*U1, Address(0x0A000001), 6, 1), 1);
    EXPECT_EQ(Total(), 60) << "a typed address counts";

    auto* plain = AsUnitD8(FProject->Units()->AddUnit(
        TUnitBase::BuildForType<TUnitD8>(FProject->Units(), QStringLiteral("D8"))));
    ASSERT_TRUE(plain);
    auto* writes = dynamic_cast<TMappingsBlockWrite*>(plain->Mappings()->List(TMappings2::BlockWrite));
    ASSERT_TRUE(
        writes->AddMapping(nullptr, false, true, nullptr, 0, 0, 1, 1, 1, "P", 1, false, false, 0, 1, true));
    EXPECT_EQ(Total(), 60) << "the plain lists never count";
}

TEST_F(ProjectAnalyserTest, AnEditMakesItStaleAndTellsItsViewers) {
    TMapping2* write = Every(AddWrite(*U1, Radio(*U2), 1, 1), 1);
    const auto analyser = Analysed();
    TRecordingViewer viewer;
    analyser->AddViewer(&viewer);
    // The edit alone makes the analyser stale and notifies the viewer. The total stays at 60 until
    // Analyse runs again and finds one write every two seconds, which is 30.
    write->SetUpdatePeriod(2);
    EXPECT_FALSE(analyser->IsAnalysed());
    EXPECT_TRUE(viewer.Kinds.contains(vnValueChanged));
    EXPECT_EQ(analyser->Total(), 60) << "results of the last analysis until the next";
    analyser->Analyse();
    EXPECT_EQ(analyser->Total(), 30);
    // The viewer is declared after the analyser and so is destroyed first; without this call the
    // analyser would be left with a pointer to it.
    analyser->RemoveViewer(&viewer);
}

TEST_F(ProjectAnalyserTest, TheProjectGoingAwayUnregistersIt) {
    const auto analyser = Analysed();
    ASSERT_TRUE(FProject->GetViews("ProjectAnalyser").contains(analyser.get()));
    // The notification is sent by hand while the project still exists, so its view list can be
    // checked for the removal afterwards.
    analyser->Notify(MakeViewNotification(vnObjectDiscarding, FProject.get(), 0));
    EXPECT_EQ(analyser->Project(), nullptr);
    EXPECT_EQ(analyser->Object(), nullptr);
    EXPECT_FALSE(FProject->GetViews("ProjectAnalyser").contains(analyser.get()));
    analyser->Analyse();
    EXPECT_FALSE(analyser->IsAnalysed()) << "nothing to analyse without a project";

    const auto other = Analysed();
    // This time the project is really destroyed, and the analyser outlives it without keeping a
    // pointer to it.
    FProject.reset();
    EXPECT_EQ(other->Project(), nullptr) << "1105 of the project";
}

TEST_F(ProjectAnalyserTest, ProgramCheckAsksOnlyWhenTheTrafficIsTooHeavy) {
    // Without a project there is nothing to measure, and programming may go on.
    EXPECT_TRUE(CheckTrafficBeforeProgram(nullptr, nullptr));
    // Two reads a second make 2 x 60 x 2 = 240, and the write below brings the total to exactly
    // 300, where no question is asked.
    for (const int reg : {1, 2})
        Every(AddRead(*U1, Radio(*U2), reg, 1), 1);
    Every(AddWrite(*U1, Radio(*U2), 1, 1), 1); // 300: level 2
    EXPECT_TRUE(CheckTrafficBeforeProgram(nullptr, FProject.get()));
    EXPECT_TRUE(FUi.Requests().isEmpty());

    Every(AddWrite(*U1, Radio(*U2), 2, 1), 1); // 360
    FUi.QueueResult(mrYes);
    EXPECT_TRUE(CheckTrafficBeforeProgram(nullptr, FProject.get()));
    FUi.QueueResult(mrCancel);
    EXPECT_FALSE(CheckTrafficBeforeProgram(nullptr, FProject.get()));
    // One request for each of the two heavy checks; the earlier call at 300 added none.
    ASSERT_EQ(FUi.Requests().size(), 2);
    EXPECT_EQ(FUi.Requests()[0].Type, TMsgDlgType::Warning);
    EXPECT_EQ(FUi.Requests()[0].Buttons, unsigned(mbYes | mbCancel));
    EXPECT_EQ(FUi.Requests()[0].Text,
              kWarning + "\r\n\r\nContinuing to programming is NOT recommended!\r\n\r\nContinue?");
    EXPECT_EQ(FProject->GetViews("ProjectAnalyser").size(), 0) << "the check's analyser is gone";
}

} // namespace
