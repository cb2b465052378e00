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
    return [names, values](const TIORegisterDescription& description, TFieldValueArray& array) {
        AddFieldValue(array, "Register", Variant(description.Register), {});
        for (int i = 0; i < names.size(); ++i)
            AddFieldValue(array, names[i], values[i], {});
    };
}

class DNP3FilesTest : public DNP3Test {
protected:
    DNP3FilesTest() {
        LoadShipped();
        BuildShippedRoot();
        AddPoints(*Outstation());
    }
    // Points of every kind, with values away from the defaults.
    static void AddPoints(TDNP3Outstation& outstation) {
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
        root.FindObjectBase("DNP3_1")->WriteCfgContent(&document, document.Root(), true,
                                                       ConfigFormat(version));
        return document.SaveToBytes();
    }
    static QString Saved(TDNP3TestRoot& root) {
        TProjectText document;
        root.AttachXML(&document, document.DocumentElement());
        root.SaveToProject(true, false);
        return document.Element(QStringLiteral("DNP3_1"));
    }
    // Every point's field texts, list by list.
    QStringList Contents(TDNP3TestRoot& root) const {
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
    EXPECT_EQ(Written(*FRoot, 258).toStdString(), TConfigText().SaveToBytes().toStdString())
        << "no DNP3 group before 259";
    TConfigText whole;
    FRoot->WriteCfgContent(&whole, whole.Root(), true, ConfigFormat(258));
    EXPECT_EQ(whole.SaveToBytes().indexOf("DNP3"), -1);

    TConfigText document(expected);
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
    document.LoadFromText("<DB>" + saved + "</DB>");
    auto read = BuildRoot(R"(ConfigTypes/ConfigType[@ID="D8M"])");
    read->AttachXML(&document, document.DocumentElement());
    read->LoadFromProject(true);
    EXPECT_EQ(Contents(*read), Contents(*FRoot));
    EXPECT_EQ(Saved(*read), saved);
}
