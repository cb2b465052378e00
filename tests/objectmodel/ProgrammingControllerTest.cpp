/*
 * Checks how a programming controller steers the reading and writing of module files: the decision
 * it gives for an object, the order in which it analyses, reports errors and asks about warnings,
 * and what the plain base class answers or raises. The shared fixture builds the objects from
 * definitions, the controller is made by Build or BuildOfClass, and the tests compare decisions,
 * return codes and log entries. Analysis results and user answers are replaced by settable
 * members, so a test picks the outcome first and clears the log between calls.
 */
#include "ObjectModelSupport.h"

#include "definitions/XMLReferenceProg.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/FieldListDynamic.h"
#include "project/DeviceInfoRec.h"

#include "common/Raised.h"

namespace {

// A controller whose analysis finds errors or not and whose warnings are answered.
class TCheckingController : public TTestController {
public:
    void AnalyseForRead(const TDeviceInfoRec&) override { Log.append("analyse read"); }
    void AnalyseForWrite(const TXMLConfigFormat&, const TDeviceInfoRec&) override {
        Log.append("analyse write");
    }
    // True means errors were found; the check then ends with 2 and doesn't reach ConfirmWarnings.
    bool ReportErrors() override {
        Log.append("report");
        return Errors;
    }
    int ConfirmWarnings() override {
        Log.append("confirm");
        return Answer;
    }
    bool Errors = false;
    // Starts at 1, so a result of 2 while Errors is set can't have come from this answer.
    int Answer = 1;
};

} // namespace

TEST_F(ObjectModelTest, DecideItemTable) {
    auto parent = BuildObject("Selecting");
    parent->Field("Kind")->SetValueStr("b");
    parent->Field("Name")->SetValueStr("n");
    auto selected = TObjectBasic::BuildWithParent<TTestObject>(parent.get());
    auto unselected = TObjectBasic::BuildWithParent<TTestObject>(parent.get());
    // With the parent's Kind at b and Name at n this selector leaves the object unselected, while
    // its sibling without a selector name counts as selected.
    unselected->SetSelectorName("FieldBeatsEnum");
    struct TCase {
        bool Selected;
        bool Mismatch;
        bool NewFile;
        TItemDecision Decision;
    };
    // A mismatch leaves objects alone, except that a selected one is still written into a new
    // file: true, true, true gives idWrite but false, true, true gives idLeave. Without a mismatch
    // NewFile makes no difference.
    const TCase cases[] = {
        {true, false, false, idWrite}, {true, false, true, idWrite},    {true, true, true, idWrite},
        {true, true, false, idLeave},  {false, false, false, idDelete}, {false, false, true, idDelete},
        {false, true, false, idLeave}, {false, true, true, idLeave},
    };
    auto controller = TProgrammingController::Build<TTestController>(nullptr, nullptr, 0, nullptr, nullptr);
    for (const TCase& c : cases) {
        controller->SetMismatch(c.Mismatch);
        controller->SetNewFile(c.NewFile);
        TObjectBasic* object = c.Selected ? selected.get() : unselected.get();
        EXPECT_EQ(controller->DecideItem(object, nullptr, {}), c.Decision)
            << c.Selected << c.Mismatch << c.NewFile;
    }
}

TEST_F(ObjectModelTest, ChecksAskForConfirmationOnlyWithoutErrors) {
    auto controller =
        TProgrammingController::Build<TCheckingController>(nullptr, nullptr, 3, nullptr, nullptr);
    EXPECT_EQ(controller->Option(), 3);
    const TDeviceInfoRec info;
    controller->Errors = true;
    EXPECT_EQ(controller->CheckForRead(nullptr, info), 2);
    EXPECT_EQ(controller->Log, QStringList({"analyse read", "report"}));
    controller->Log.clear();
    EXPECT_EQ(controller->CheckForWrite(nullptr, FormatWith(nullptr), info), 2);
    EXPECT_EQ(controller->Log, QStringList({"analyse write", "report"}));
    controller->Errors = false;
    // The result is again 2, but now it is the user's answer; the extra confirm entry in the log
    // tells the two apart.
    controller->Answer = 2;
    controller->Log.clear();
    EXPECT_EQ(controller->CheckForRead(nullptr, info), 2);
    EXPECT_EQ(controller->Log, QStringList({"analyse read", "report", "confirm"}));
    controller->Answer = 1;
    EXPECT_EQ(controller->CheckForWrite(nullptr, FormatWith(nullptr), info), 1);
}

TEST_F(ObjectModelTest, TheBaseControllerNamedByADefinitionRaisesItsAbstractCalls) {
    Load(FixturesFolder() + QStringLiteral("/definitions/FieldLists.xml"));
    auto* definition =
        FRoot->FindOrCreateByPath<TXMLRefProgCntrl>(QStringLiteral("ProgCntrl[@ID=\"Base\"]"), true);
    ASSERT_NE(definition, nullptr);
    ASSERT_EQ(definition->ControllerClass(), &TProgrammingController::ClassRef());
    auto unit = TObjectBasic::Build<TTestObject>();
    auto controller = TProgrammingController::BuildOfClass(*definition->ControllerClass(), nullptr, nullptr,
                                                           1, definition, unit.get());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Definition(), definition);
    EXPECT_EQ(controller->Unit(), unit.get());
    EXPECT_EQ(controller->ReplacedUnit(), nullptr);
    const TDeviceInfoRec info;
    // CheckForRead itself is implemented in the base class; the error comes out of the
    // AnalyseForRead that it calls.
    EXPECT_EQ(RaisedText([&] { controller->CheckForRead(nullptr, info); }),
              "EAbstractError: TProgrammingController.AnalyseForRead: abstract operation");
    EXPECT_EQ(RaisedText([&] { controller->HandlesItem(unit.get()); }),
              "EAbstractError: TProgrammingController.HandlesItem: abstract operation");
    EXPECT_TRUE(controller->AfterRead(FormatWith(nullptr)));
    EXPECT_TRUE(controller->BeforeWrite(nullptr, FormatWith(nullptr)));
    EXPECT_FALSE(controller->GetStatusFlag());
    // DecideItem has a base implementation that doesn't go through HandlesItem, which would raise
    // here.
    EXPECT_EQ(controller->DecideItem(unit.get(), nullptr, {}), idWrite);

    auto list = TObjectBasic::Build<TFieldListDynamic>();
    auto field = TFieldDynamic::BuildNamed<TFieldString>(list.get(), "A");
    ASSERT_EQ(list->AddField(field), 0);
    TXMLBase document(nullptr);
    document.LoadFromText("<group/>");
    // Writing a field list with a controller asks HandlesItem, so the base controller's error
    // passes out through WriteCfgContent.
    EXPECT_EQ(RaisedText([&] {
                  list->WriteCfgContent(&document, document.DocumentElement(), false,
                                        FormatWith(controller.get()));
              }),
              "EAbstractError: TProgrammingController.HandlesItem: abstract operation");
    // A class that isn't a controller class gives no instance instead of an error.
    EXPECT_EQ(
        TProgrammingController::BuildOfClass(TTestObject::ClassRef(), nullptr, nullptr, 0, nullptr, nullptr),
        nullptr);
}
