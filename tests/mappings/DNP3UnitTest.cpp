/*
 * Takes D8-family units through both of their files and compares their DNP3 points as texts. Each
 * unit's outstation is filled, written as a module file and read into a fresh unit; then the
 * project is saved, closed and opened again from its path. Because the points are kept as texts,
 * they can still be compared when their units are gone. The fixture holds one project and sets the
 * static config clock for as long as it lives.
 */
#include "mappings/DNP3Objects.h"

#include "DNP3TestSupport.h"

#include "objectmodel/DataBaseCommon.h"
#include "project/ProjectFixtures.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "project/XMLConfig.h"

namespace {

// Valid and Version are set after the initialisation, so the formats of two calls differ in the
// version alone.
TXMLConfigFormat UnitFormat(std::int32_t version) {
    TXMLConfigFormat format;
    InitXMLConfigFormat(format);
    format.Valid = true;
    format.Version = version;
    return format;
}

// D8-family units of a project made from the shipped definitions.
class DNP3UnitTest : public ProjectTest {
protected:
    DNP3UnitTest() {
        // A unit that was read is written again and compared byte for byte, so both writes must
        // see the same time. The clock is static and outlives the fixture, hence the null in the
        // destructor.
        TUnitD8Base::ConfigClock = &FixedTime;
        FProject = NewProject(QStringLiteral("DNP3"));
    }
    ~DNP3UnitTest() override {
        FProject.reset();
        TUnitD8Base::ConfigClock = nullptr;
    }

    static TDNP3Outstation* OutstationOf(TUnitBase& unit) {
        return AsDNP3Outstation(unit.FindObjectBase(QStringLiteral("DNP3_1/Outstation")));
    }
    // AddPoints pairs its registers with this order and Contents lists its texts in it, so a
    // change here moves both.
    static QList<TDNP3PointCfgList*> ListsOf(const TDNP3Outstation& outstation) {
        return {outstation.BinaryInputs(), outstation.BinaryOutputs(), outstation.Counters(),
                outstation.AnalogInputs(), outstation.AnalogOutputs()};
    }
    // One point in each list, and a second analogue input with its own scaling.
    static void AddPoints(TDNP3Outstation& outstation) {
        const std::int32_t registers[] = {10001, 1, 30021, 30001, 40001};
        int i = 0;
        for (TDNP3PointCfgList* list : ListsOf(outstation))
            list->AddPointForRegisterDescription(nullptr, RegisterDescription(registers[i++]), -1, true);
        outstation.AnalogInputs()->AddPointForRegisterDescription(
            nullptr, RegisterDescription(30002), -1, true,
            [](const TIORegisterDescription& description, TFieldValueArray& values) {
                // The callback supplies the point's values, the register included. -5.25 is exact
                // in binary, so its text does not depend on rounding.
                AddFieldValue(values, "Register", Variant(description.Register), {});
                AddFieldValue(values, "PollingClass", Variant(2), {});
                AddFieldValue(values, "EngPt1", Variant(-5.25), {});
            });
    }
    static QStringList Contents(const TDNP3Outstation& outstation) {
        QStringList contents;
        for (TDNP3PointCfgList* list : ListsOf(outstation))
            for (const char* field : {"Register", "PollingClass", "EngPt1"})
                contents.append(list->Name() + "." + field + "=" + FieldTexts(*list, field).join(","));
        return contents;
    }
    static QByteArray Write(TUnitBase& unit, std::int32_t version) {
        TXMLConfig document(nullptr);
        document.EnableAutoIndent();
        unit.WriteCfgContent(&document, {}, true, UnitFormat(version));
        return document.SaveToBytes();
    }
    static void Read(TUnitBase& unit, const QByteArray& bytes, std::int32_t version) {
        TXMLConfig document(nullptr);
        document.LoadFromBytes(bytes);
        unit.ReadCfgContent(&document, document.DocumentElement(), true, UnitFormat(version));
    }

    std::unique_ptr<TProject> FProject;
};

} // namespace

TEST_F(DNP3UnitTest, EveryD8UnitCarriesAnOutstationThatKeepsItsPointsInBothFiles) {
    for (const char* type : {"D8M", "D8", "Z8UZ"}) {
        SCOPED_TRACE(type);
        TUnitBase* unit =
            FProject->Units()->AddUnit(FProject->Units()->CreateUnit(QString::fromLatin1(type)));
        ASSERT_NE(unit, nullptr);
        TDNP3Outstation* outstation = OutstationOf(*unit);
        ASSERT_NE(outstation, nullptr);
        for (TDNP3PointCfgList* list : ListsOf(*outstation))
            ASSERT_NE(list, nullptr);
        AddPoints(*outstation);
        const QStringList contents = Contents(*outstation);
        EXPECT_EQ(contents.first(), "BinaryInput.Register=10001");

        // The module file from format 259 on; the read gives the same points.
        const QByteArray written = Write(*unit, 259);
        EXPECT_TRUE(written.contains("<group name=\"DNP3\">"));
        EXPECT_FALSE(Write(*unit, 258).contains("DNP3"));
        // This unit is not added to the project, so the final count stays at three.
        std::unique_ptr<TUnitBase> read = FProject->Units()->CreateUnit(QString::fromLatin1(type));
        Read(*read, written, 259);
        EXPECT_EQ(Contents(*OutstationOf(*read)), contents);
        EXPECT_EQ(Write(*read, 259).toStdString(), written.toStdString());

        // Deleting a point reaches the project file as well.
        outstation->Counters()->DeletePointForRegisterDescription(RegisterDescription(30021), true);
        EXPECT_EQ(outstation->Counters()->Count(), 0);
    }
    const QString path = FProject->GetFileName();
    // The texts are taken anew because the counters were deleted after the earlier comparison;
    // each unit's counter texts now end at the equals sign.
    QStringList expected;
    for (int i = 0; i < FProject->Units()->Count(); ++i)
        expected.append(Contents(*OutstationOf(*FProject->Units()->GetUnit(i))));
    // Save, then release: the reopened project must get its points from the file, not from objects
    // still in memory.
    FProject->SaveIfPending();
    FProject.reset();

    auto opened = OpenProject(path);
    QStringList reloaded;
    for (int i = 0; i < opened->Units()->Count(); ++i)
        reloaded.append(Contents(*OutstationOf(*opened->Units()->GetUnit(i))));
    EXPECT_EQ(reloaded, expected);
    EXPECT_EQ(opened->Units()->Count(), 3);
}
