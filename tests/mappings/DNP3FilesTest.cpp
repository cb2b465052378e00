/*
 * Takes an outstation with points in all five lists through two file forms, the module file and
 * the project file, and compares texts and field contents. The fixture builds the filled root once
 * per test; a second root is then built without points and reads what the first one wrote, so
 * equal contents prove the round trip. Expected texts come from fixture files. The last test
 * alters one number in the module file and follows the outcome through to the project file and
 * back.
 */
#include "mappings/DNP3Objects.h"

#include "DNP3TestSupport.h"

#include "foundation/XmlTestSupport.h"
#include "objectmodel/DataBaseCommon.h"

namespace {

QString ConfigFixture(const char* name) {
    return FixturesFolder() + QStringLiteral("/config/") + QString::fromLatin1(name);
}

// A builder of the full set of values a list's points carry.
TDNP3PointValueBuilder ValuesFrom(const QStringList& names, const QList<Variant>& values) {
    // The lambda captures copies, so the builder stays usable after the lists passed in are gone.
    // Names and values are paired by position, so values needs at least as many entries as names.
    return [names, values](const TIORegisterDescription& description, TFieldValueArray& array) {
        AddFieldValue(array, "Register", Variant(description.Register), {});
        for (int i = 0; i < names.size(); ++i)
            AddFieldValue(array, names[i], values[i], {});
    };
}

class DNP3FilesTest : public DNP3Test {
protected:
    // The order matters: the root is built from the loaded definitions, and the outstation that
    // takes the points exists once the root is built.
    DNP3FilesTest() {
        LoadShipped();
        BuildShippedRoot();
        AddPoints(*Outstation());
    }
    // Points of every kind, with values away from the defaults.
    static void AddPoints(TDNP3Outstation& outstation) {
        // No builder is passed here, so these two points get the values the list itself gives to
        // new points.
        outstation.BinaryInputs()->AddPointsForRegisters(nullptr, RegisterDescriptions({10001, 10002}), -1,
                                                         false);
        outstation.BinaryOutputs()->AddPointsForRegisters(nullptr, RegisterDescriptions({1}), -1, false,
                                                          ValuesFrom({"PollingClass"}, {Variant(2)}));
        outstation.Counters()->AddPointsForRegisters(
            nullptr, RegisterDescriptions({30021}), -1, false,
            ValuesFrom({"PollingClass", "DeadBand"}, {Variant(0), Variant(5)}));
        outstation.AnalogInputs()->AddPointsForRegisters(
            nullptr, RegisterDescriptions({30001, 36003}), -1, false,
            ValuesFrom({"PollingClass", "DeadBand", "RegisterPt1", "RegisterPt2", "EngPt1", "EngPt2"},
                       {Variant(3), Variant(1000), Variant(16384), Variant(49152), Variant(-12.5),
                        Variant(1000.0)}));
        outstation.AnalogOutputs()->AddPointsForRegisters(
            nullptr, RegisterDescriptions({40001}), -1, false,
            ValuesFrom({"PollingClass", "RegisterPt1", "RegisterPt2", "EngPt1", "EngPt2"},
                       {Variant(1), Variant(16384), Variant(49152), Variant(4000.0), Variant(20000.0)}));
    }
    // The DNP3 group written alone.
    static QByteArray Written(TDNP3TestRoot& root, std::int32_t version) {
        TConfigText document;
        // Asking the group instead of the root keeps the rest of the configuration out of the
        // text, so it can be compared with a small fixture.
        root.FindObjectBase("DNP3_1")->WriteCfgContent(&document, document.Root(), true,
                                                       ConfigFormat(version));
        return document.SaveToBytes();
    }
    static QString Saved(TDNP3TestRoot& root) {
        TProjectText document;
        // The root has to be attached to the document first, since SaveToProject is given no
        // document and writes to the attached one.
        root.AttachXML(&document, document.DocumentElement());
        root.SaveToProject(true, false);
        return document.Element(QStringLiteral("DNP3_1"));
    }
    // Every point's field texts, list by list.
    QStringList Contents(TDNP3TestRoot& root) const {
        // Each entry starts with the list and field name, so a failed comparison shows where the
        // two roots differ.
        QStringList contents;
        const TDNP3Outstation* outstation = OutstationOf(root);
        for (TDNP3PointCfgList* list : {static_cast<TDNP3PointCfgList*>(outstation->BinaryInputs()),
                                        static_cast<TDNP3PointCfgList*>(outstation->BinaryOutputs()),
                                        static_cast<TDNP3PointCfgList*>(outstation->Counters()),
                                        static_cast<TDNP3PointCfgList*>(outstation->AnalogInputs()),
                                        static_cast<TDNP3PointCfgList*>(outstation->AnalogOutputs())})
            for (const char* field : {"Register", "DNP3Index", "PollingClass", "DeadBand", "RegisterPt1",
                                      "RegisterPt2", "EngPt1", "EngPt2"})
                contents.append(list->Name() + "." + field + "=" + FieldTexts(*list, field).join(","));
        return contents;
    }
};

} // namespace

TEST_F(DNP3FilesTest, TheModuleFileHoldsOneTablePerListFromFormat259) {
    const QByteArray expected = ReadFile(ConfigFixture("dnp3-outstation.xml"));
    EXPECT_EQ(Written(*FRoot, 259).toStdString(), expected.toStdString());
    // For an older format the group writes nothing, so the bytes equal those of a fresh, empty
    // document.
    EXPECT_EQ(Written(*FRoot, 258).toStdString(), TConfigText().SaveToBytes().toStdString())
        << "no DNP3 group before 259";
    TConfigText whole;
    // The group is also absent when the whole root is written, not just when it is asked alone.
    FRoot->WriteCfgContent(&whole, whole.Root(), true, ConfigFormat(258));
    EXPECT_EQ(whole.SaveToBytes().indexOf("DNP3"), -1);

    TConfigText document(expected);
    // This root starts without points, so whatever Contents finds in it has come from the file.
    auto read = BuildRoot(R"(ConfigTypes/ConfigType[@ID="D8M"])");
    read->ReadFromCfg(&document, document.Root(), true, ConfigFormat(259));
    EXPECT_EQ(Contents(*read), Contents(*FRoot));
    EXPECT_EQ(Written(*read, 259).toStdString(), expected.toStdString());
}

TEST_F(DNP3FilesTest, TheProjectFileHoldsEveryPointButItsIndex) {
    const QString saved = Saved(*FRoot);
    EXPECT_EQ(saved.toStdString(),
              ReadFile(ConfigFixture("dnp3-outstation-project.xml")).trimmed().toStdString());
    EXPECT_EQ(saved.indexOf("DNP3Index"), -1);

    TProjectText document;
    // Saved returns the DNP3 group alone, so it needs a surrounding root element before it can be
    // loaded as a document.
    document.LoadFromText("<DB>" + saved + "</DB>");
    auto read = BuildRoot(R"(ConfigTypes/ConfigType[@ID="D8M"])");
    read->AttachXML(&document, document.DocumentElement());
    read->LoadFromProject(true);
    // DNP3Index is among the compared fields although the saved text lacks it, so the loaded
    // points must get their indices by another way than the file.
    EXPECT_EQ(Contents(*read), Contents(*FRoot));
    EXPECT_EQ(Saved(*read), saved);
}

// A module file's real numbers that the project file could not hold again (not finite, or outside the
// field's range) are refused: each field keeps its default, the refusal is noted with the text as it
// stands, and the project file written afterwards holds only values its own reader takes.
TEST_F(DNP3FilesTest, RealNumbersTheProjectCouldNotHoldAreRefusedAndNamed) {
    const QByteArray good = ReadFile(ConfigFixture("dnp3-outstation.xml"));
    struct TCase {
        const char* Stored;
        const char* Read;
    };
    // The first analogue input's engineering points: EngPt1 (default 0) and EngPt2 (default 65535).
    const TCase cases[] = {{"inf", "0"},   {"-INF", "0"},    {"NaN", "0"},
                           {"1e999", "0"}, {"2000000", "0"}, {"-12.5", "-12.5"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        QByteArray text = good;
        // The search for the value starts at the analogue input table, so that it meets the first
        // point of that table and not equal text further up.
        const qsizetype table = text.indexOf("<table name=\"AnalogInput\"");
        const qsizetype value = text.indexOf("<val>-12.5</val>", table);
        // indexOf() gives -1 when the text is absent; stopping here keeps the replacement from
        // going to a wrong place.
        ASSERT_GT(value, table);
        // 16 is the length of <val>-12.5</val>: 5 + 5 + 6 characters. It has to change together
        // with the searched text.
        text.replace(value, 16, "<val>" + QByteArray(c.Stored) + "</val>");
        TConfigText document(text);
        auto read = BuildRoot(R"(ConfigTypes/ConfigType[@ID="D8M"])");
        // Must exist before the read starts: it is not passed to ReadFromCfg and gathers the
        // refusals made during its lifetime.
        TRefusedStoredValues refused;
        read->ReadFromCfg(&document, document.Root(), true, ConfigFormat(259));
        const QStringList engPt1 = FieldTexts(*OutstationOf(*read)->AnalogInputs(), "EngPt1");
        ASSERT_EQ(engPt1.size(), 2);
        EXPECT_EQ(engPt1.first(), QLatin1String(c.Read));
        EXPECT_EQ(engPt1.last(), "-12.5") << "the other point keeps its value";
        // A refused text shows by reading back as something else: "inf" becomes "0", while "-12.5"
        // stays as it is and must leave no refusal.
        const bool refusedText = QLatin1String(c.Stored) != QLatin1String(c.Read);
        ASSERT_EQ(refused.Values().size(), refusedText ? 1 : 0);
        if (refusedText) {
            EXPECT_EQ(refused.Values().first().StoredText, QLatin1String(c.Stored));
            EXPECT_TRUE(refused.Values().first().Field.endsWith("EngPt1"))
                << refused.Values().first().Field.toStdString();
        }
        // What the project file then holds is read back without a refusal.
        TProjectText project;
        project.LoadFromText("<DB>" + Saved(*read) + "</DB>");
        auto reopened = BuildRoot(R"(ConfigTypes/ConfigType[@ID="D8M"])");
        TRefusedStoredValues reread;
        reopened->AttachXML(&project, project.DocumentElement());
        reopened->LoadFromProject(true);
        // The streamed text is evaluated only when the check fails, and then the list has a first
        // entry to show.
        EXPECT_TRUE(reread.Values().isEmpty()) << reread.Values().first().StoredText.toStdString();
        EXPECT_EQ(FieldTexts(*OutstationOf(*reopened)->AnalogInputs(), "EngPt1"), engPt1);
    }
}
