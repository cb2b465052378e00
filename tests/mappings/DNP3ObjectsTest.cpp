/*
 * Covers the outstation, its five point lists and the points in them: class registration, binding
 * of lists and fields to definitions, adding points for registers, and deleting or finding them.
 * DNP3ShippedTest works on the shipped definitions, DNP3ListTest on small fixture definitions with
 * a project document attached. In the second fixture a change to a list shows up in four places
 * that the tests compare: the points, the project text, the notifications in FView and the count
 * of marks in FRoot->Modified. Tests that count marks set Modified to zero before the step they
 * measure.
 */
#include "mappings/DNP3Objects.h"

#include "DNP3TestSupport.h"

#include "definitions/ClassListRegisterer.h"

#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/EnumFields.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/IntegerFields.h"
#include "project/VTQDeviceDescriptionObject.h"

#include "common/Raised.h"

#include <functional>

namespace {

using TListOf = std::function<TDNP3PointCfgList*(const TDNP3Outstation&)>;

// One row for each kind of point, so that a test can run the same checks over all five lists.
// DeadBand and Scaling tell whether a point of the kind is expected to have those fields.
struct TPointKind {
    const char* Name;
    TListOf List;
    bool DeadBand;
    bool Scaling;
};

// Dead band and scaling are independent: counters have the first alone, analogue outputs the
// second alone, analogue inputs both. Each lambda turns its own list type into the common base
// pointer.
const TPointKind PointKinds[] = {
    {"BinaryInput", [](const TDNP3Outstation& o) { return o.BinaryInputs(); }, false, false},
    {"BinaryOutput", [](const TDNP3Outstation& o) { return o.BinaryOutputs(); }, false, false},
    {"Counters", [](const TDNP3Outstation& o) { return o.Counters(); }, true, false},
    {"AnalogInput", [](const TDNP3Outstation& o) { return o.AnalogInputs(); }, true, true},
    {"AnalogOutput", [](const TDNP3Outstation& o) { return o.AnalogOutputs(); }, false, true},
};

// Tries both analogue classes in turn and gives null for a point of another class, which the tests
// read as "no scaling". The returned pointer refers into the point and is valid as long as the
// point lives.
const TDNP3ScalingFields* ScalingOf(TObject* point) {
    if (const auto* input = dynamic_cast<TDNP3AnalogInputCfg*>(point))
        return &input->Scaling();
    if (const auto* output = dynamic_cast<TDNP3AnalogOutputCfg*>(point))
        return &output->Scaling();
    return nullptr;
}

// Builds a complete set of values for an analogue point. A negative deadBand leaves that field
// out, as analogue outputs have none. The order counts too: Register is entry 0 and PollingClass
// entry 1, and a test below changes entry 1 by its position.
TFieldValueArray PointValues(std::int32_t registerNumber, std::int32_t pt1, std::int32_t pt2, double eng1,
                             double eng2, std::int32_t deadBand) {
    TFieldValueArray values;
    AddFieldValue(values, "Register", Variant(registerNumber), {});
    AddFieldValue(values, "PollingClass", Variant(1), {});
    AddFieldValue(values, "RegisterPt1", Variant(pt1), {});
    AddFieldValue(values, "RegisterPt2", Variant(pt2), {});
    AddFieldValue(values, "EngPt1", Variant(eng1), {});
    AddFieldValue(values, "EngPt2", Variant(eng2), {});
    if (deadBand >= 0)
        AddFieldValue(values, "DeadBand", Variant(deadBand), {});
    return values;
}

class DNP3ShippedTest : public DNP3Test {
protected:
    DNP3ShippedTest() {
        LoadShipped();
        BuildShippedRoot();
    }
};

class DNP3ListTest : public DNP3Test {
protected:
    DNP3ListTest() {
        LoadFixture();
        BuildFixtureRoot();
        // The document is attached and written once up front, so that later changes to the lists
        // have an element to go to. That save is not part of any test, hence the reset of the
        // marks.
        FRoot->AttachXML(&FDocument, FDocument.DocumentElement());
        FRoot->SaveToProject(true, false);
        FRoot->Modified = 0;
    }
    TDNP3PointCfgList& Inputs() const { return *Outstation()->BinaryInputs(); }
    // Puts points of the registers into the list as they are, duplicates included.
    static void Put(TDNP3PointCfgList& list, std::initializer_list<std::int32_t> registers) {
        for (std::int32_t registerNumber : registers) {
            // Creating the item by hand goes round the check for registers already present, which
            // lets a test set up duplicates. Such points also keep PollingClass 0, where points
            // added through the list's own methods get 1, so the two can be told apart.
            std::unique_ptr<TObjectBase> point = list.CreateItem();
            point->FindField("Register")->SetValueStr(QString::number(registerNumber));
            list.AddObject(std::move(point), false);
        }
    }

    TProjectText FDocument;
    // Logs entries of the form code:index. The lists belong to the inherited FRoot and outlive
    // this member, so a test unregisters the view as soon as the step it watches is done.
    TIndexLogView FView;
};

} // namespace

// ---- registrations ----

TEST_F(DNP3Test, TheOutstationPointAndListClassesAreObjectClasses) {
    const char* const names[] = {
        "TDNP3Outstation",      "TDNP3BinaryInputCfg",      "TDNP3BinaryInputCfgList",
        "TDNP3BinaryOutputCfg", "TDNP3BinaryOutputCfgList", "TDNP3CounterCfg",
        "TDNP3CounterCfgList",  "TDNP3AnalogInputCfg",      "TDNP3AnalogInputCfgList",
        "TDNP3AnalogOutputCfg", "TDNP3AnalogOutputCfgList",
    };
    for (const char* name : names) {
        const TClassRef* found = FindObjectClass(QString::fromLatin1(name));
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->ClassName(), QString::fromLatin1(name));
    }
    EXPECT_EQ(FindObjectClass("TDNP3PointCfgList"), nullptr) << "the bases only give the lists their kinds";
    // The lookup distinguishes upper and lower case.
    EXPECT_EQ(FindObjectClass("tdnp3outstation"), nullptr);
}

// ---- the shipped definitions ----

TEST_F(DNP3ShippedTest, TheOutstationHoldsFiveListsOfAThousandPoints) {
    TDNP3Outstation* outstation = Outstation();
    ASSERT_NE(outstation, nullptr);
    for (const TPointKind& kind : PointKinds) {
        TDNP3PointCfgList* list = kind.List(*outstation);
        ASSERT_NE(list, nullptr) << kind.Name;
        EXPECT_EQ(list->Name(), QString::fromLatin1(kind.Name));
        EXPECT_EQ(list->MaxCount(), 1000) << kind.Name;
    }
}

TEST_F(DNP3ShippedTest, ANewPointOfEachClassBindsEveryFieldItsClassNames) {
    for (const TPointKind& kind : PointKinds) {
        TDNP3PointCfgList* list = kind.List(*Outstation());
        // The same register serves all five kinds, so adding a point does not depend on the
        // register's number range fitting the list.
        const int index = list->AddPointForRegister(nullptr, RegisterDescription(30003), -1, false);
        ASSERT_EQ(index, 0) << kind.Name;
        auto* point = AsDNP3PointCfg(list->GetItem(index));
        ASSERT_NE(point, nullptr) << kind.Name;
        EXPECT_EQ(point->GetRegister(), 30003) << kind.Name;
        ASSERT_NE(point->PollingClassField(), nullptr) << kind.Name;
        EXPECT_EQ(point->PollingClassField()->GetAsInteger(), 1) << kind.Name;
        EXPECT_EQ(point->PollingClassField()->GetCaptionText(), "Class 1") << kind.Name;
        const auto* analogueIn = dynamic_cast<TDNP3AnalogInCfgBase*>(point);
        // The base class is shared by counters and analogue inputs. For the other kinds the cast
        // gives null, and the && turns that into false before the field is asked for.
        EXPECT_EQ(analogueIn && analogueIn->DeadBandField(), kind.DeadBand) << kind.Name;
        const TDNP3ScalingFields* scaling = ScalingOf(point);
        EXPECT_EQ(scaling != nullptr, kind.Scaling) << kind.Name;
        if (scaling) {
            EXPECT_NE(scaling->RegisterPt1, nullptr) << kind.Name;
            EXPECT_NE(scaling->RegisterPt2, nullptr) << kind.Name;
            EXPECT_NE(scaling->EngPt1, nullptr) << kind.Name;
            EXPECT_NE(scaling->EngPt2, nullptr) << kind.Name;
        }
        // The index does not follow the position in the list: the point stands at 0 and shows 2,
        // which fits 30003 as the third register of its range, counted from zero.
        EXPECT_EQ(point->FindField("DNP3Index")->GetValueStr(), "2") << kind.Name;
    }
}

TEST_F(DNP3ShippedTest, EveryExpansionModuleDefaultFitsTheFieldRanges) {
    struct TRow {
        std::int32_t Register, Pt1, Pt2;
        double Eng1, Eng2;
        std::int32_t DeadBand;
    };
    const TRow inputs[] = {
        {30001, 16384, 49152, 0, 1000, 1000},     {30005, 0, 65535, 0, 65535, 1000},
        {30017, 0, 65535, 0, 65535, 1},           {30021, 8192, 49152, 0, 20000, 1000},
        {30041, 16384, 49152, 4000, 20000, 1000}, {30049, 0, 65535, 0, 65535, 1000},
        {30057, 0, 65535, 0, 65535, 1},           {30061, 8192, 49152, 0, 20000, 1000},
    };
    const TRow outputs[] = {{40009, 0, 65535, 0, 65535, -1}, {40001, 16384, 49152, 4000, 20000, -1}};
    // RaisedText turns an exception into text, so a value that is refused fails the check with its
    // message and register, and the remaining rows still run.
    const auto add = [](TDNP3PointCfgList& list, const TRow& row) {
        EXPECT_EQ(RaisedText([&] {
                      list.AddItemWithValues(
                          nullptr,
                          PointValues(row.Register, row.Pt1, row.Pt2, row.Eng1, row.Eng2, row.DeadBand),
                          false);
                  }),
                  "no exception")
            << row.Register;
    };
    for (const TRow& row : inputs)
        add(*Outstation()->AnalogInputs(), row);
    for (const TRow& row : outputs)
        add(*Outstation()->AnalogOutputs(), row);
    // One entry per row in the order of adding, which shows that the values were stored and not
    // merely accepted.
    EXPECT_EQ(FieldTexts(*Outstation()->AnalogInputs(), "EngPt2"),
              QStringList({"1000", "65535", "65535", "20000", "20000", "65535", "65535", "20000"}));
    EXPECT_EQ(FieldTexts(*Outstation()->AnalogOutputs(), "RegisterPt1"), QStringList({"0", "16384"}));
}

namespace {

// The number of a unit register inside its expansion module.
std::int32_t ModuleRegister(std::int32_t unitRegister) {
    // Expansion modules lie 40 registers apart. 30059 gives 30000 + (59 - 1) % 40 + 1 = 30019.
    // Subtracting 1 before the remainder and adding it afterwards keeps the last register of a
    // module at 40; a plain remainder would make it 0.
    return unitRegister / 10000 * 10000 + (unitRegister % 10000 - 1) % 40 + 1;
}

// The defaults an analogue input module gives its analogue inputs, and any module its analogue outputs.
void AnalogInputModuleDefaults(const TIORegisterDescription& description, TFieldValueArray& values) {
    // The ranges below are module numbers, so the unit register is converted first, while the
    // point keeps its unit register. For example 30041 becomes 30001 and gets 4000 to 20000; 30057
    // becomes 30017 and gets dead band 1.
    const std::int32_t module = ModuleRegister(description.Register);
    if (module <= 30008)
        values = PointValues(description.Register, 16384, 49152, 4000, 20000, 1000);
    else if (module <= 30015)
        values = PointValues(description.Register, 0, 65535, 0, 65535, 1000);
    else if (module >= 30017 && module <= 30020)
        values = PointValues(description.Register, 0, 65535, 0, 65535, 1);
    else
        values = PointValues(description.Register, 8192, 49152, 0, 20000, 1000);
}

void AnalogOutputDefaults(const TIORegisterDescription& description, TFieldValueArray& values) {
    // 40049 becomes 40009 and so gets the full range 0 to 65535. The -1 keeps the dead band out of
    // the values, since these points have no such field.
    const std::int32_t module = ModuleRegister(description.Register);
    values = module >= 40009 && module <= 40016
                 ? PointValues(description.Register, 0, 65535, 0, 65535, -1)
                 : PointValues(description.Register, 16384, 49152, 4000, 20000, -1);
}

void BinaryDefaults(const TIORegisterDescription& description, TFieldValueArray& values) {
    AddFieldValue(values, "Register", Variant(description.Register), {});
    AddFieldValue(values, "PollingClass", Variant(1), {});
}

// Both ends are included; a first above last gives an empty list.
QList<std::int32_t> Span(std::int32_t first, std::int32_t last) {
    QList<std::int32_t> registers;
    for (std::int32_t r = first; r <= last; ++r)
        registers.append(r);
    return registers;
}

} // namespace

TEST_F(DNP3ShippedTest, AnExpansionModulesSpansAddAndRemoveItsPoints) {
    constexpr std::int32_t AnalogueInputModule = 2;
    constexpr std::int32_t DeviceID = 2;
    TDNP3Outstation& outstation = *Outstation();
    // First and Last are register numbers inside the module, while Expected holds the unit's
    // numbers for device 2, which are 40 higher: 30001 turns into 30041. Mark is handed on as the
    // flag that asks for one extra mark on the document.
    struct TStep {
        TDNP3PointCfgList* List;
        std::int32_t First, Last;
        TDNP3PointValueBuilder Builder;
        bool Mark;
        QList<std::int32_t> Expected;
    };
    // A span may be wider than what the module has: 10001 to 10999 yields ten inputs, 10041 to
    // 10048 and 10059 to 10060. Gaps in the module's registers stay gaps in the list.
    const TStep steps[] = {
        {outstation.BinaryInputs(), 10001, 10999, BinaryDefaults, false,
         Span(10041, 10048) + Span(10059, 10060)},
        {outstation.BinaryOutputs(), 1, 40, BinaryDefaults, false, Span(41, 48)},
        {outstation.AnalogInputs(), 30001, 30040, AnalogInputModuleDefaults, false,
         QList<std::int32_t>{30041} + Span(30042, 30048) + Span(30057, 30060)},
        {outstation.AnalogOutputs(), 40001, 40040, AnalogOutputDefaults, true, Span(40049, 40056)},
    };
    // A register that has its point keeps it.
    TFieldValueArray kept = PointValues(30041, 1, 2, 3, 4, 5);
    // Entry 1 is PollingClass. The value 3 differs from the 1 the builder would give, so an
    // overwritten point would show.
    kept[1].Value = Variant(3);
    outstation.AnalogInputs()->AddItemWithValues(nullptr, kept, false);
    for (const TStep& step : steps) {
        const TIORegisterDescriptionArray registers = TVTQDeviceDescriptionList::GetTypeRegistersInSpan(
            DeviceID, AnalogueInputModule, step.First, step.Last);
        FRoot->Modified = 0;
        // The list may already hold points, so the marks are compared with the number added. The
        // analogue inputs grow from 1 to 12, which makes 11 marks; the 8 analogue outputs make 8 +
        // 1 = 9 because their step asks for the extra one.
        const int before = step.List->Count();
        step.List->AddPointsForRegisters(nullptr, registers, -1, step.Mark, step.Builder);
        EXPECT_EQ(Registers(*step.List), step.Expected) << step.List->Name().toStdString();
        // One mark per assignment of values, one more for the set when asked.
        EXPECT_EQ(FRoot->Modified, step.List->Count() - before + int(step.Mark))
            << step.List->Name().toStdString();
    }
    // Position 0 is the kept point 30041 with its own values, position 1 the new point 30042 with
    // those of the builder.
    EXPECT_EQ(FieldTexts(*outstation.AnalogInputs(), "PollingClass").mid(0, 2), QStringList({"3", "1"}));
    EXPECT_EQ(FieldTexts(*outstation.AnalogInputs(), "EngPt1").mid(0, 2), QStringList({"3", "4000"}));
    // Positions 8 to 11 are 30057 to 30060, after the eight points 30041 to 30048.
    EXPECT_EQ(FieldTexts(*outstation.AnalogInputs(), "DeadBand").mid(8), QStringList({"1", "1", "1", "1"}));
    EXPECT_EQ(FieldTexts(*outstation.AnalogOutputs(), "RegisterPt2").value(0), "65535");

    // Deleting goes by register alone, so the point put in by hand before the spans were added
    // goes as well and each list ends empty.
    for (const TStep& step : steps) {
        const TIORegisterDescriptionArray registers = TVTQDeviceDescriptionList::GetTypeRegistersInSpan(
            DeviceID, AnalogueInputModule, step.First, step.Last);
        step.List->DeletePointsForRegisters(registers, step.Mark);
        EXPECT_EQ(step.List->Count(), 0) << step.List->Name().toStdString();
    }
}

// ---- bindings over fixture definitions ----

TEST_F(DNP3ListTest, AMissingListOrFieldLeavesItsReferenceEmptyAndTheRestWorks) {
    TDNP3Outstation* outstation = Outstation();
    ASSERT_NE(outstation, nullptr);
    // The fixture definitions give the outstation no usable Counters list. The reference is null
    // in that case, and the other lists are bound all the same.
    EXPECT_EQ(outstation->Counters(), nullptr);
    ASSERT_NE(outstation->AnalogInputs(), nullptr);
    outstation->AnalogInputs()->AddPointForRegister(nullptr, RegisterDescription(30001), -1, false);
    auto* input = dynamic_cast<TDNP3AnalogInputCfg*>(outstation->AnalogInputs()->GetItem(0));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->DeadBandField(), nullptr) << "an integer field is no enumeration";
    EXPECT_NE(input->Scaling().RegisterPt1, nullptr);
    EXPECT_NE(input->Scaling().EngPt2, nullptr);

    outstation->AnalogOutputs()->AddPointForRegister(nullptr, RegisterDescription(40001), -1, false);
    // The scaling structure exists even when none of its fields could be bound, so a caller has to
    // test each field pointer and not just the structure.
    const TDNP3ScalingFields* missing = ScalingOf(outstation->AnalogOutputs()->GetItem(0));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->RegisterPt1, nullptr);
    EXPECT_EQ(missing->EngPt1, nullptr);

    Inputs().AddPointsForRegisters(nullptr, RegisterDescriptions({10001, 10002}), -1, false);
    EXPECT_EQ(Registers(Inputs()), QList<std::int32_t>({10001, 10002}));
}

TEST_F(DNP3ListTest, ListsOfAnotherClassAreNotBound) {
    auto swapped = BuildRoot(QStringLiteral(R"(Object[@ID="Swapped"])"));
    // The outstation itself is still found. Its five list references stay null, so being present
    // under the outstation is not enough for a list to be bound.
    auto* outstation = AsDNP3Outstation(swapped->FindObjectBase("Outstation"));
    ASSERT_NE(outstation, nullptr);
    EXPECT_EQ(outstation->BinaryInputs(), nullptr);
    EXPECT_EQ(outstation->BinaryOutputs(), nullptr);
    EXPECT_EQ(outstation->Counters(), nullptr);
    EXPECT_EQ(outstation->AnalogInputs(), nullptr);
    EXPECT_EQ(outstation->AnalogOutputs(), nullptr);
}

TEST_F(DNP3ListTest, APointWithoutRegisterFieldNeverMatches) {
    auto* bare = AsDNP3PointCfgList(Outstation()->FindObjectBase("Bare"));
    ASSERT_NE(bare, nullptr);
    // CreateItem hands over ownership of the new point, and AddObject takes it into the list.
    // Going this way needs no register, which this kind of point cannot store.
    bare->AddObject(bare->CreateItem(), false);
    const auto* point = AsDNP3PointCfg(bare->GetItem(0));
    EXPECT_EQ(point->RegisterField(), nullptr);
    EXPECT_EQ(point->GetRegister(), -1);
    // -1 is what a point without the field reports, so a plain comparison would match here. Lookup
    // and deletion both have to treat it as "no register", or a request for -1 would remove the
    // point.
    EXPECT_EQ(bare->IndexOfRegister(-1, 0), -1);
    EXPECT_EQ(bare->DeletePointOfRegister(RegisterDescription(-1), false), -1);
    EXPECT_EQ(bare->Count(), 1);
}

// ---- adding ----

TEST_F(DNP3ListTest, TheSameDescriptionTwiceGivesOnePoint) {
    Inputs().AddPointForRegisterDescription(nullptr, RegisterDescription(10005), -1, false);
    Inputs().AddPointForRegisterDescription(nullptr, RegisterDescription(10005), -1, false);
    // Repeats within a single call are dropped in the same way as repeats across calls: four
    // requests in all, one point.
    Inputs().AddPointsForRegisters(nullptr, RegisterDescriptions({10005, 10005}), -1, false);
    EXPECT_EQ(Registers(Inputs()), QList<std::int32_t>({10005}));
}

TEST_F(DNP3ListTest, OnlyMissingRegistersAreAppendedWithPollingClassOne) {
    Put(Inputs(), {30002});
    Inputs().RegisterView(&FView);
    // The position passed is 0, yet the new points go to the end, behind the 30002 already there.
    // That point is skipped and keeps its PollingClass of 0.
    Inputs().AddPointsForRegisters(nullptr, RegisterDescriptions({30001, 30002, 30003}), 0, false);
    Inputs().UnregisterView(&FView);
    EXPECT_EQ(Registers(Inputs()), QList<std::int32_t>({30002, 30001, 30003}));
    EXPECT_EQ(FieldTexts(Inputs(), "PollingClass"), QStringList({"0", "1", "1"}));
    // One notification per new point, with the index it got; the register that was already present
    // causes none.
    EXPECT_EQ(FView.Log.filter("1501"), QStringList({"1501:1", "1501:2"}));
    // The project text follows each change without another SaveToProject. DNP3Index does not
    // appear in it.
    EXPECT_EQ(FDocument.Element("DNP3_1/Outstation/BinaryInput"),
              "<BinaryInput><tr><Register>30002</Register><PollingClass>0</PollingClass></tr>"
              "<tr><Register>30001</Register><PollingClass>1</PollingClass></tr>"
              "<tr><Register>30003</Register><PollingClass>1</PollingClass></tr></BinaryInput>");
}

TEST_F(DNP3ListTest, TheValueBuildersValuesAreUsed) {
    QList<std::int32_t> asked;
    const TDNP3PointValueBuilder builder = [&](const TIORegisterDescription& description,
                                               TFieldValueArray& values) {
        asked.append(description.Register);
        AddFieldValue(values, "Register", Variant(description.Register), {});
        AddFieldValue(values, "PollingClass", Variant(3), {});
    };
    Put(Inputs(), {10002});
    Inputs().AddPointsForRegisters(nullptr, RegisterDescriptions({10001, 10002, 10003}), -1, false, builder);
    // The builder is asked for the two registers that had no point yet and not for 10002, so it
    // must not count on seeing each register of the set.
    EXPECT_EQ(asked, QList<std::int32_t>({10001, 10003}));
    EXPECT_EQ(Registers(Inputs()), QList<std::int32_t>({10002, 10001, 10003}));
    EXPECT_EQ(FieldTexts(Inputs(), "PollingClass"), QStringList({"0", "3", "3"}));
}

TEST_F(DNP3ListTest, TheFlagMarksTheDocumentOnceForTheWholeSet) {
    // Every assignment of values marks the document itself; the flag adds one mark for the set.
    Inputs().AddPointsForRegisters(nullptr, RegisterDescriptions({10001, 10002, 10003}), -1, false);
    // Three new points give three marks, one for each assignment of values. With the flag, the
    // next call has to give 3 + 1 = 4.
    const int perPoint = FRoot->Modified;
    EXPECT_EQ(perPoint, 3);
    FRoot->Modified = 0;
    Inputs().AddPointsForRegisters(nullptr, RegisterDescriptions({10004, 10005, 10006}), -1, true);
    EXPECT_EQ(FRoot->Modified, perPoint + 1);
    FRoot->Modified = 0;
    // 10004 already has its point, so no values are assigned, and the single mark comes from the
    // flag alone.
    Inputs().AddPointsForRegisters(nullptr, RegisterDescriptions({10004}), -1, true);
    EXPECT_EQ(FRoot->Modified, 1) << "nothing to add";
    EXPECT_EQ(Inputs().Count(), 6);
}

TEST_F(DNP3ListTest, AFullListRaisesAndKeepsThePointsAddedBeforeIt) {
    // The fixture limits this list to three points. The fourth register raises, and there is no
    // rollback: 1, 2 and 3 stay in the list, so a caller that catches the exception has to reckon
    // with a partly added set.
    TDNP3PointCfgList& outputs = *Outstation()->BinaryOutputs();
    EXPECT_EQ(RaisedText([&] {
                  outputs.AddPointsForRegisters(nullptr, RegisterDescriptions({1, 2, 3, 4, 5}), -1, true);
              }),
              "Exception: Maximum of (3) items reached.");
    EXPECT_EQ(Registers(outputs), QList<std::int32_t>({1, 2, 3}));
    EXPECT_EQ(RaisedText([&] {
                  // The path with a builder meets the same limit, and the count stays at 3.
                  outputs.AddPointForRegisterDescription(
                      nullptr, RegisterDescription(6), -1, false,
                      [](const TIORegisterDescription& d, TFieldValueArray& v) {
                          AddFieldValue(v, "Register", Variant(d.Register), {});
                      });
              }),
              "Exception: Maximum of (3) items reached.");
    EXPECT_EQ(outputs.Count(), 3);
}

// ---- deleting ----

TEST_F(DNP3ListTest, DeletingAbsentRegistersChangesNothing) {
    Put(Inputs(), {10001, 10002});
    Inputs().RegisterView(&FView);
    Inputs().DeletePointsForRegisters(RegisterDescriptions({10005, 10006}), false);
    // An empty set with the flag on must leave the points alone too.
    Inputs().DeletePointsForRegisters({}, true);
    Inputs().DeletePointForRegisterDescription(RegisterDescription(10007), false);
    Inputs().UnregisterView(&FView);
    EXPECT_EQ(Registers(Inputs()), QList<std::int32_t>({10001, 10002}));
    // The list has two points, so a removal would have to appear with index 0 or 1.
    EXPECT_FALSE(FView.Log.contains("1504:0") || FView.Log.contains("1504:1"));
}

TEST_F(DNP3ListTest, DeletingGoesFromTheHighestIndexDownOncePerPoint) {
    Put(Inputs(), {10001, 10002, 10003, 10004});
    Inputs().RegisterView(&FView);
    // The points to remove sit at 2 and 0. Removing 0 first would move 10003 from 2 to 1 and make
    // the index already found point at 10004, hence the order from the top down. The repeated
    // 10003 must not lead to a second removal at index 2.
    Inputs().DeletePointsForRegisters(RegisterDescriptions({10003, 10001, 10003}), true);
    Inputs().UnregisterView(&FView);
    EXPECT_EQ(Registers(Inputs()), QList<std::int32_t>({10002, 10004}));
    EXPECT_EQ(FView.Log.filter("1504"), QStringList({"1504:2", "1504:0"}));
    // Two points went and one mark was made, so here the mark stands for the whole set, unlike
    // adding, where each assignment of values makes its own.
    EXPECT_EQ(FRoot->Modified, 1);
    EXPECT_EQ(FDocument.Element("DNP3_1/Outstation/BinaryInput"),
              "<BinaryInput><tr><Register>10002</Register><PollingClass>0</PollingClass></tr>"
              "<tr><Register>10004</Register><PollingClass>0</PollingClass></tr></BinaryInput>");
}

TEST_F(DNP3ListTest, LookupsTakeTheFirstMatchFromTheStart) {
    Put(Inputs(), {10001, 10002, 10001});
    // The second argument is the index where the search starts. From 1 it passes over the first
    // 10001 and finds the duplicate at 2; a start of 3, equal to the count, is allowed and finds
    // nothing.
    EXPECT_EQ(Inputs().IndexOfRegister(10001, 0), 0);
    EXPECT_EQ(Inputs().IndexOfRegister(10001, 1), 2);
    EXPECT_EQ(Inputs().IndexOfRegister(10001, 3), -1);
    EXPECT_EQ(Inputs().IndexOfRegister(10009, 0), -1);
    EXPECT_EQ(Inputs().DeletePointOfRegister(RegisterDescription(10009), false), -1);
    // The result is the index the point had. After the first removal the list is 10002, 10001, so
    // the second call finds its point at 1. One call removes one point, even if the register
    // occurs twice.
    EXPECT_EQ(Inputs().DeletePointOfRegister(RegisterDescription(10001), false), 0);
    EXPECT_EQ(Inputs().DeletePointOfRegister(RegisterDescription(10001), false), 1);
    EXPECT_EQ(Registers(Inputs()), QList<std::int32_t>({10002}));
}
