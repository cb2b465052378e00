/*
 * Tests fields whose value is worked out on reading, from the current texts of other fields. The
 * fixture loads the definitions, and the tests build a field list from them, set the parameter
 * fields and read the calculated one. The first successful read creates the parameter list, which
 * remembers the texts used and decides whether a later read needs a new calculation. Sums done by
 * a script show this caching; two built-in kinds turn a register number into a DNP3 index or into
 * a name supplied by the enclosing unit.
 */
#include "ObjectModelSupport.h"

#include "definitions/XMLReferenceScriptInterface.h"
#include "objectmodel/CalculatedFields.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/ObjectModelClasses.h"

#include "common/Raised.h"

#include <QHash>

namespace {

// A unit with an I/O list and the names of its registers.
class TTestUnit : public TObjectBase {
    T_DECLARE_CLASS(TTestUnit)
public:
    // A separate object because rename messages come from it: the name field accepts them from
    // this sender and not from the unit.
    std::unique_ptr<TTestObject> IOs = TObjectBasic::Build<TTestObject>();
    QHash<std::int32_t, QString> Names;
};

T_DEFINE_OBJECT_CLASS(TTestUnit, TObjectBase)

class CalculatedFieldTest : public ObjectModelTest {
protected:
    CalculatedFieldTest() {
        Load(FixturesFolder() + QStringLiteral("/definitions/CalculatedFields.xml"));
        TScriptInterface::SetMainForm(&MainForm);
    }
    ~CalculatedFieldTest() override {
        // The main form pointer and the hooks outlive a test, so they are reset here, while the
        // MainForm member still exists.
        TScriptInterface::SetMainForm(nullptr);
        ResetObjectModelHooks();
    }

    // Builds the fields from the definition and resets them to their defaults, so a test starts
    // from known values. The caller owns the list; a parent passed in has to outlive it.
    std::unique_ptr<TFieldListDynamic> ListOf(const QString& id, TObject* parent = nullptr) {
        auto list =
            TObjectBasic::BuildFromDefinition<TFieldListDynamic>(parent, ObjectDefinition(id)->Fields());
        list->ResetFieldsToDefaults();
        return list;
    }
    int ScriptRuns() {
        // The script counts its own calculations, and asking for the count does not raise it, so
        // tests can compare it between reads.
        TScriptInterface* script = ObjectDefinition("Sums")->GetScript()->ScriptInterface();
        return script->RunFunction(&MainForm, "Runs", {}).AsVariant().ToInteger();
    }
    static void UseTestUnits() {
        // Names the class that counts as a unit and gives two accessors for it, which is what
        // makes the casts valid. An unknown number yields an empty string from Names, and the name
        // field then shows the number.
        SetUnitRegisterAccess({&TTestUnit::ClassRef(),
                               [](TObjectBasic* unit) { return static_cast<TTestUnit*>(unit)->IOs.get(); },
                               [](TObjectBasic* unit, std::int32_t number) {
                                   return static_cast<TTestUnit*>(unit)->Names.value(number);
                               }});
    }

    TTestObject MainForm;
};

} // namespace

TEST_F(CalculatedFieldTest, TheScriptRunsOnlyForChangedParametersOrAfterInvalidate) {
    auto list = ListOf("Sums");
    auto* total = list->FieldByName("Total");
    list->FieldByName("A")->SetValueStr("1");
    list->FieldByName("B")->SetValueStr("2");
    ASSERT_TRUE(total->Calculated());
    EXPECT_EQ(total->CalcParams(), nullptr);

    // 1 and 2 give 3. The second read finds the same parameter texts and returns the stored
    // result, so the script has run once.
    EXPECT_EQ(total->GetValueStr(), "3");
    EXPECT_EQ(total->GetValueStr(), "3");
    EXPECT_EQ(ScriptRuns(), 1);

    TCalcFieldParamList* params = total->CalcParams();
    ASSERT_NE(params, nullptr);
    EXPECT_TRUE(params->Calculated());
    EXPECT_TRUE(params->EverCalculated());
    const Variant values = params->BuildParamArray();
    ASSERT_EQ(values.ArrayCount(), 2);
    // Parameters are passed as text, so the value 1 arrives as the string "1".
    EXPECT_EQ(values.Element(0).VarType(), varUString);
    EXPECT_EQ(values.Element(0).ToString(), "1");
    EXPECT_EQ(values.Element(1).ToString(), "2");

    // B no longer matches the remembered text, so the next read runs the script again: 1 and 5
    // give 6.
    list->FieldByName("B")->SetValueStr("5");
    EXPECT_TRUE(params->Param(1)->HasChanged());
    EXPECT_EQ(total->GetValueStr(), "6");
    EXPECT_EQ(ScriptRuns(), 2);

    // Invalidate forces a run although the texts are unchanged. Refresh(false) then has nothing to
    // do and returns false, while Refresh(true) calculates regardless and brings the count to 4.
    params->Invalidate();
    EXPECT_EQ(total->GetValueStr(), "6");
    EXPECT_EQ(ScriptRuns(), 3);
    EXPECT_FALSE(params->Refresh(false));
    EXPECT_TRUE(params->Refresh(true));
    EXPECT_EQ(ScriptRuns(), 4);
}

TEST_F(CalculatedFieldTest, ANewResultIsWrittenToTheProjectFile) {
    TXMLBase document(nullptr);
    document.LoadFromText("<Obj/>");
    document.CreateAppVersion();
    document.SetAppVersion("1.5.0.0");
    auto list = ListOf("Sums");
    list->AttachXML(&document, document.DocumentElement());
    list->FieldByName("A")->SetValueStr("4");
    list->FieldByName("B")->SetValueStr("5");
    // Read for its side effect: 4 and 5 give 9, and the new result goes into the Total element.
    list->FieldByName("Total")->GetValueStr();
    const TXmlNode total = document.FindChildByName(document.DocumentElement(), "Total", true, 0);
    EXPECT_EQ(total.NodeValue(), "9");
}

TEST_F(CalculatedFieldTest, ParameterTextsCompareCaseSensitively) {
    auto list = ListOf("Sums");
    auto* b = list->FieldByName("B");
    b->SetValueStr("abc");
    TCalcFieldParamList params(list->FieldByName("Total"), nullptr);
    TCalcFieldParam param(&params, nullptr, b);
    // A parameter counts as changed until its first Capture(), so nothing remembered is not
    // mistaken for an unchanged value.
    EXPECT_TRUE(param.HasChanged());
    param.Capture();
    EXPECT_FALSE(param.HasChanged());
    b->SetValueStr("ABC");
    EXPECT_TRUE(param.HasChanged());
    EXPECT_EQ(param.ParamValue(), Variant("ABC"));
    // The parameter names this list as its owner but was not added to it, so the count stays 0.
    EXPECT_EQ(params.Count(), 0);
    EXPECT_FALSE(params.Refresh(false)) << "no handler";
}

TEST_F(CalculatedFieldTest, WithoutScriptFunctionTheResultIsNull) {
    auto list = ListOf("Sums");
    auto* field = list->FieldByName("NoFunction");
    // A text set by hand does not survive the read: the null result replaces it and shows as an
    // empty string.
    field->SetValueStr("kept?");
    EXPECT_EQ(field->GetValueStr(), "");
    EXPECT_TRUE(field->CalcParams()->Result().IsNull());
}

TEST_F(CalculatedFieldTest, AMissingParameterFieldRaisesOnTheFirstRead) {
    auto list = ListOf("Missing");
    auto* total = list->FieldByName("Total");
    const QString expected = "Exception: Calculated Field ('Total') -->  Error: field not found 'Nothing'";
    EXPECT_EQ(RaisedText([&] { total->GetValueStr(); }), expected);
    // The failed read leaves no parameter list behind, so the next read tries again and raises the
    // same error.
    EXPECT_EQ(total->CalcParams(), nullptr);
    EXPECT_EQ(RaisedText([&] { total->GetValueStr(); }), expected);
}

TEST_F(CalculatedFieldTest, DNP3IndexOfRegisters) {
    // Outside 36000 to 36040 the expected index equals number % 10000 - 1: 40010 gives 9, and
    // -10002, whose remainder is -2 in C++, gives -3. Inside that range it equals (number - 36001)
    // / 2, so two registers share an index: 36003 and 36004 give 1. For 36000 the division
    // truncates toward zero and gives 0.
    const std::vector<std::pair<std::int32_t, std::int32_t>> table = {
        {30001, 0}, {40010, 9}, {10001, 0},  {36000, 0},  {36001, 0},    {36002, 0},
        {36003, 1}, {36004, 1}, {36039, 19}, {36040, 19}, {36041, 6040}, {-10002, -3}};
    for (const auto& [number, index] : table)
        EXPECT_EQ(TFieldIODNP3Index::PointIndex(number), index) << number;

    auto list = ListOf("IOPoint");
    auto* field = dynamic_cast<TFieldIODNP3Index*>(list->FieldByName("Index"));
    ASSERT_NE(field, nullptr);
    QStringList log;
    TRecordingView view("view", log);
    field->RegisterView(&view);
    for (const auto& [number, index] : table) {
        list->FieldByName("Register")->SetValueStr(QString::number(number));
        EXPECT_EQ(field->GetAsInteger(), index) << number;
        EXPECT_EQ(field->RegisterNumber(), number);
    }
    EXPECT_TRUE(log.isEmpty()) << "stored without notification";

    // A changed description tells the field's views at once and marks the result as outdated; the
    // calculation waits for the next read.
    field->HandleNotification(MakeViewNotification(vnIODescriptionChanged, nullptr, -1), nullptr);
    EXPECT_EQ(log, QStringList({"view:1101"}));
    EXPECT_FALSE(field->CalcParams()->Calculated());

    list->FieldByName("Register")->SetValueStr("3x");
    EXPECT_EQ(RaisedText([&] { field->GetAsInteger(); }), "EConvertError: '3x' is not a valid integer value");
    // The view is destroyed before the list, so the field must let go of it first.
    field->UnregisterView(&view);
}

TEST_F(CalculatedFieldTest, IONameShowsTheUnitsRegisterNameAndFollowsRenames) {
    UseTestUnits();
    auto unit = TObjectBasic::Build<TTestUnit>();
    unit->Names.insert(30001, "Pump");
    auto list = ListOf("IOPoint", unit.get());
    auto* name = dynamic_cast<TFieldIOName*>(list->FieldByName("Name"));
    ASSERT_NE(name, nullptr);
    auto* reg = list->FieldByName("Register");

    reg->SetValueStr("30002");
    EXPECT_EQ(name->GetValueStr(), "30002") << "an unnamed register shows its number";
    EXPECT_EQ(name->Unit(), unit.get());
    EXPECT_TRUE(name->Watching());
    reg->SetValueStr("30001");
    EXPECT_EQ(name->GetValueStr(), "Pump");
    EXPECT_EQ(name->RegisterNumber(), 30001);

    QStringList log;
    TRecordingView fieldView("field", log);
    TRecordingView unitView("unit", log);
    name->RegisterView(&fieldView);
    unit->RegisterView(&unitView);
    unit->Names.insert(30001, "Valve");
    // The message is sent from the I/O list, but sender and number are free, so a mismatch in
    // either can be tried.
    const auto renamed = [&](TObject* sender, std::int32_t number) {
        unit->IOs->NotifyRecord(
            MakeViewNotificationEx(vnIORegisterNameChanged, sender, number, nullptr, -1, nullptr), nullptr);
    };
    // The first message has another register, the second the wrong sender. Both are ignored, so
    // the remembered "Pump" stays although Names already holds "Valve".
    renamed(unit->IOs.get(), 30002);
    renamed(unit.get(), 30001);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(name->GetValueStr(), "Pump");

    // With sender and number both matching, the field tells its own view and then the unit's,
    // which gets the field as Obj, and the next read fetches the new name.
    renamed(unit->IOs.get(), 30001);
    EXPECT_EQ(log, QStringList({"field:1101", "unit:1101"}));
    EXPECT_EQ(unitView.Records.back().Obj, name);
    EXPECT_EQ(unitView.Records.back().Value, -1);
    EXPECT_EQ(name->GetValueStr(), "Valve");
    name->UnregisterView(&fieldView);
    unit->UnregisterView(&unitView);
}

TEST_F(CalculatedFieldTest, IONameOutsideAUnitShowsTheRegisterNumber) {
    UseTestUnits();
    auto list = ListOf("IOPoint");
    auto* name = dynamic_cast<TFieldIOName*>(list->FieldByName("Name"));
    list->FieldByName("Register")->SetValueStr("30005");
    // With no unit above there is no name to look up and nothing to watch, so the number is shown.
    // The text must still be a number: "x" raises on reading.
    EXPECT_EQ(name->GetValueStr(), "30005");
    EXPECT_EQ(name->RegisterNumber(), 30005);
    EXPECT_FALSE(name->Watching());
    list->FieldByName("Register")->SetValueStr("x");
    EXPECT_EQ(RaisedText([&] { name->GetValueStr(); }), "EConvertError: 'x' is not a valid integer value");
}
