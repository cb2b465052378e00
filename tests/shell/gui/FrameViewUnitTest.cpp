// What the unit views compute on their own: a radio network's product and radio type, and the cookies of
// the posted actions.
#include "definitions/QueryNetworkFunctions.h"
#include "objectmodel/DataBaseCommon.h"
#include "shell/gui/FrameViewUnitBase.h"
#include "shell/gui/FrameViewUnitD8M.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// The values as "field=value" in order.
QStringList ValueTexts(const TFieldValueList& values) {
    QStringList texts;
    for (int i = 0; i < values.Count(); ++i)
        texts.append(values.GetItem(i)->FieldID + "=" + values.GetItem(i)->Value.ToString());
    return texts;
}

class RadioNetworkTypeValues : public testing::Test {
protected:
    void SetUp() override {
        FSaved = CountryTable();
        CountryTable() = {{"AU", "2", "AU915"}, {"US", "3", "US915"}, {"EU", "4", "EU868"}};
    }
    void TearDown() override { CountryTable() = FSaved; }

private:
    TStringArrayArray FSaved;
};

} // namespace

TEST_F(RadioNetworkTypeValues, TheCountryTableGivesProductAndRadioType) {
    const struct {
        int Type;
        const char* Locale;
        QStringList Expected;
    } cases[] = {
        {1, "AU", {"ID_ProductName=", "IDRadioType="}},
        {2, "AU", {"ID_ProductName=D8M", "IDRadioType=AU915"}},
        {3, "US", {"ID_ProductName=D8M", "IDRadioType=US915"}},
        {4, "AU", {"ID_ProductName=D8M", "IDRadioType=AU915"}},
        {2, "", {"ID_ProductName=D8M", "IDRadioType="}},
        {2, "XX", {"ID_ProductName=D8M", "IDRadioType=", "ID_Locale="}},
        {6, "XX", {"ID_ProductName=D8M", "IDRadioType=", "ID_Locale="}},
        {6, "EU", {"ID_ProductName=D8M", "IDRadioType=EU868"}},
        {9, "AU", {}},
        {0, "AU", {}},
    };
    for (const auto& each : cases) {
        TFieldValueList values;
        AddRadioNetworkTypeValues(values, each.Type, QString::fromLatin1(each.Locale));
        EXPECT_EQ(ValueTexts(values), each.Expected) << each.Type << " " << each.Locale;
    }
}

TEST(UnitActionCookies, OnlyTheArmedPairActsAndOnlyOnce) {
    TUnitActionCookies cookies;
    EXPECT_FALSE(cookies.Take(0, 0)) << "nothing armed";
    cookies.Arm();
    const std::int32_t first = cookies.First;
    const std::int32_t second = cookies.Second;
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    cookies.Arm();
    EXPECT_EQ(cookies.First, first) << "a second click keeps the pair";
    EXPECT_EQ(cookies.Second, second);
    EXPECT_FALSE(cookies.Take(first, second)) << "wParam is the second cookie";
    EXPECT_FALSE(cookies.Take(second, 0));
    EXPECT_TRUE(cookies.Take(second, first));
    EXPECT_EQ(cookies.First, 0);
    EXPECT_FALSE(cookies.Take(second, first)) << "the next message of the same click does nothing";
}
