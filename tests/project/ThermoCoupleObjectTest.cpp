/*
 * Checks the thermocouple settings of a unit in memory, in the project XML and in the module's
 * configuration file. The fixture attaches one device to the unit's IOs element and registers a
 * view, so a test can count both the commits to the document and the notices sent. Devices built
 * later on the same element, or read from a written configuration, show that the values really
 * travel through the stored text. The last test writes the device and the I/O list into one
 * configuration, where they share a group.
 */
#include "project/ThermoCoupleObject.h"

#include "UnitTablesTestSupport.h"

#include "objectmodel/IntegerFields.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ThermoCoupleTest : public UnitTablesTest {
protected:
    // The base fixture is constructed first, so FUnit and FDocument already exist when the device
    // is built and attached here.
    ThermoCoupleTest() : FDevice(TObjectBasic::BuildWithParent<TThermoCoupleDevice>(FUnit.get())) {
        FDevice->AttachChildXML(&FDocument, IOsElement());
        FDevice->RegisterView(&FView);
    }
    // The destructor body runs before FDevice and the base fixture's FView are destroyed, so both
    // are still alive when they are parted.
    ~ThermoCoupleTest() override { FDevice->UnregisterView(&FView); }

    // The I/O list's element of the unit.
    TXmlNode IOsElement() {
        // Finding before adding lets a second device attach to the element that the first one
        // already filled, as the project round trip needs.
        return FDocument.FindOrAddChild(FDocument.Unit(), QStringLiteral("IOs"), false, 0);
    }

    std::unique_ptr<TThermoCoupleDevice> FDevice;
};

int Occurrences(const QString& text, const QString& part) {
    return int(text.count(part));
}

} // namespace

TEST_F(ThermoCoupleTest, ANewOptionIsNoneReverseZero) {
    EXPECT_EQ(FDevice->Name(), "Thermocouple");
    EXPECT_EQ(FDevice->GetType(), 0);
    EXPECT_EQ(FDevice->GetPolarity(), 1);
    EXPECT_EQ(FDevice->GetErrorValue(), 0);
    EXPECT_EQ(FDevice->TypeField()->Maximum(), 3);
    EXPECT_EQ(FDevice->PolarityField()->Maximum(), 1);
    EXPECT_EQ(FDevice->ErrorValueField()->Maximum(), 65535);
    EXPECT_EQ(FDevice->GetUnit(), nullptr) << "the parent is no unit";
    EXPECT_EQ(AsThermoCoupleDevice(FDevice.get()), FDevice.get());
    EXPECT_EQ(AsThermoCoupleDevice(FUnit.get()), nullptr);
}

TEST_F(ThermoCoupleTest, SetAllCommitsOnce) {
    // The arguments run type, error value, polarity, while the XML below holds type, polarity,
    // error value.
    FDevice->SetAll(&FView, 2, 500, 0);
    EXPECT_EQ(FDevice->GetType(), 2);
    EXPECT_EQ(FDevice->GetPolarity(), 0);
    EXPECT_EQ(FDevice->GetErrorValue(), 500);
    EXPECT_EQ(Modifications(), 1);
    // The outer IOs element comes from the fixture; the inner one is made on the device's own path
    // below it.
    EXPECT_EQ(WithoutModTags(FDocument.UnitXml()),
              "<Unit><IOs><IOs><Thermocouple><T_C_Type>2</T_C_Type>"
              "<T_C_Polarity>0</T_C_Polarity><T_C_Error_Value>500</T_C_Error_Value>"
              "</Thermocouple></IOs></IOs></Unit>");
    EXPECT_TRUE(FView.OfKind(vnValueChanged).empty()) << "the dialog itself is not told";
    // Without a sending view the registered view is told, and three changed fields give it one
    // notice.
    FDevice->SetAll(nullptr, 3, 7, 1);
    EXPECT_EQ(FView.OfKind(vnValueChanged).size(), 1u);
    FDevice->SetErrorValue(nullptr, 9);
    EXPECT_EQ(FDevice->GetErrorValue(), 9);
    // Two SetAll calls and one SetErrorValue call make three commits.
    EXPECT_EQ(Modifications(), 3);
}

TEST_F(ThermoCoupleTest, ProjectRoundTripAndTheVersionOfTheErrorValue) {
    FDevice->SetAll(nullptr, 1, 1234, 0);
    // A second device starts from the defaults, so the values 1, 0 and 1234 can come from the
    // document alone.
    auto loaded = TObjectBasic::BuildWithParent<TThermoCoupleDevice>(FUnit.get());
    loaded->AttachChildXML(&FDocument, IOsElement());
    loaded->LoadFromProject(true);
    EXPECT_EQ(loaded->GetType(), 1);
    EXPECT_EQ(loaded->GetPolarity(), 0);
    EXPECT_EQ(loaded->GetErrorValue(), 1234);

    // Saving for this application version also removes the error value element that the first save
    // left in the document.
    FDocument.SetAppVersion("1.6.0.160");
    loaded->SaveToProject(true, false);
    EXPECT_EQ(WithoutModTags(FDocument.UnitXml()),
              "<Unit><IOs><IOs><Thermocouple><T_C_Type>1</T_C_Type>"
              "<T_C_Polarity>0</T_C_Polarity></Thermocouple></IOs></IOs></Unit>");
}

TEST_F(ThermoCoupleTest, TheErrorValueIsWrittenFromFormat257) {
    FDevice->SetAll(nullptr, 2, 500, 0);
    const struct {
        int Version;
        const char* Xml;
    } cases[] = {
        {256, "<group name=\"D8Config\"><group name=\"IO\"><item name=\"T_C_Type\"><val>2</val></item>"
              "<item name=\"T_C_Polarity\"><val>0</val></item></group></group>"},
        {257, "<group name=\"D8Config\"><group name=\"IO\"><item name=\"T_C_Type\"><val>2</val></item>"
              "<item name=\"T_C_Polarity\"><val>0</val></item>"
              "<item name=\"T_C_Error_Value\"><val>500</val></item></group></group>"},
    };
    for (const auto& c : cases) {
        TTablesConfigDocument config;
        FFormat.Version = c.Version;
        FDevice->WriteCfgContent(&config, config.Root(), true, FFormat);
        EXPECT_EQ(config.RootXml(), c.Xml) << c.Version;

        auto read = TObjectBasic::BuildWithParent<TThermoCoupleDevice>(FUnit.get());
        read->ReadFromCfg(&config, config.Root(), true, FFormat);
        EXPECT_EQ(read->GetType(), 2);
        EXPECT_EQ(read->GetPolarity(), 0);
        // At 256 the file holds no error value, so the newly built device keeps its 0.
        EXPECT_EQ(read->GetErrorValue(), c.Version >= 257 ? 500 : 0);
    }
}

namespace {

class ThermoCoupleIOGroupTest : public IOListFixture {};

} // namespace

TEST_F(ThermoCoupleIOGroupTest, TheIOGroupHoldsTheListAndTheItemsOnce) {
    auto device = TObjectBasic::BuildWithParent<TThermoCoupleDevice>(FUnit.get());
    TXMLConfigFormat format;
    format.Version = 257;
    TTablesConfigDocument config;
    // The second pass writes into the filled document, so a writer that added instead of finding
    // would give counts of two.
    for (int pass = 0; pass < 2; ++pass) {
        FList->WriteIOGroup(&config, config.Root(), true, format);
        device->WriteCfgContent(&config, config.Root(), true, format);
    }
    const QString xml = config.Root().Xml();
    EXPECT_EQ(Occurrences(xml, "<group name=\"IO\">"), 1);
    // The tag is left open in the search text because the table carries more attributes after its
    // name.
    EXPECT_EQ(Occurrences(xml, "<table name=\"DOt\""), 1);
    for (const char* item : {"T_C_Type", "T_C_Polarity", "T_C_Error_Value"})
        EXPECT_EQ(Occurrences(xml, QStringLiteral("<item name=\"%1\">").arg(item)), 1) << item;
}
