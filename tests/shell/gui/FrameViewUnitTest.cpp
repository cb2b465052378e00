// What the unit views compute on their own: a radio network's product and radio type, and the cookies of
// the posted actions; the question before a unit moves to another radio network.
#include "definitions/QueryNetworkFunctions.h"
#include "objectmodel/DataBaseCommon.h"
#include "shell/gui/FrameViewUnitBase.h"
#include "shell/gui/FrameViewUnitD8M.h"
#include "shell/support/ShellTestSupport.h"

#include "mappings/Mappings2Object.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProjectObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewTableManager.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMap>
#include <QPushButton>

namespace {

// The values as "field=value" in order.
QStringList ValueTexts(const TFieldValueList& values) {
    QStringList texts;
    for (int i = 0; i < values.Count(); ++i)
        texts.append(values.GetItem(i)->FieldID + "=" + values.GetItem(i)->Value.ToString());
    return texts;
}

// The country table is global, so it is saved before each test and put back afterwards. Other
// tests then see their own table again.
class RadioNetworkTypeValues : public testing::Test {
protected:
    void SetUp() override {
        FSaved = CountryTable();
        // Each row holds a locale code, a network type number and the radio type text. Three short
        // rows keep the expected values independent of the real table.
        CountryTable() = {{"AU", "2", "AU915"}, {"US", "3", "US915"}, {"EU", "4", "EU868"}};
    }
    void TearDown() override { CountryTable() = FSaved; }

private:
    TStringArrayArray FSaved;
};

} // namespace

TEST_F(RadioNetworkTypeValues, TheCountryTableGivesProductAndRadioType) {
    // The locale picks the row, not the type number: type 4 with "AU" gives AU915, although 4
    // stands in the EU row. An empty locale only leaves the radio type empty, while the unknown
    // "XX" also clears ID_Locale. Type 1 empties both values, and types 0 and 9 add none.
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
        // The function appends to the list, so each case starts with an empty one.
        TFieldValueList values;
        AddRadioNetworkTypeValues(values, each.Type, QString::fromLatin1(each.Locale));
        EXPECT_EQ(ValueTexts(values), each.Expected) << each.Type << " " << each.Locale;
    }
}

TEST(UnitActionCookies, OnlyTheArmedPairActsAndOnlyOnce) {
    TUnitActionCookies cookies;
    // Unarmed cookies are zero, so a message with two zeros would match them by value. It has to
    // be refused all the same.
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
    // A refused Take leaves the pair armed, which is why the right pair still succeeds on the next
    // line.
    EXPECT_FALSE(cookies.Take(second, 0));
    EXPECT_TRUE(cookies.Take(second, first));
    EXPECT_EQ(cookies.First, 0);
    EXPECT_FALSE(cookies.Take(second, first)) << "the next message of the same click does nothing";
}

// ---- a unit moved to another radio network ----

namespace {

class UnitNetworkChange : public testing::Test {
protected:
    // Mesh reads from one unit to the other's radio.
    static void AddRadioReads(TUnitD8M& from, TUnitD8M& to, int count) {
        // The mapping refers to its target by caption and radio address, not by a pointer to the
        // unit.
        const TIPDeviceDestination radio{to.GetCaption(), to.Radio()->GetIPAddress(),
                                         to.Radio()->GetCaption()};
        for (int i = 1; i <= count; ++i)
            from.Mappings()->BlockReadMeshList()->AddMapping(nullptr, false, true, radio, 0, 0, 1, 1, i,
                                                             QStringLiteral("R"), 15, 0, 600);
    }
    TProgramSandbox Sandbox;
};

const QString kUnitNetworkChangeQuestion = QStringLiteral(
    "Are you sure you want to change the Radio Network Selection?\r\nThis will make a significant change to "
    "your configuration and networking architecture.\r\nThe Radio IP Address will be adjusted to fit in the "
    "new address range.\r\nRadio configuration items may be lost.");

} // namespace

TEST_F(UnitNetworkChange, TheQuestionNamesTheRadioMappingsThatKeepTheMovedUnit) {
    TForm_Main* main = StartWithNewProject(Sandbox, Sandbox.WorkPath(QStringLiteral("moves.cdb")));
    ASSERT_NE(main, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(AddUnitThroughTypeSelection(*main, QStringLiteral("D8 Mesh Unit")));
    TFrame_ViewTableManager* networks = ShowTableOfNode(*main, QStringLiteral("System Radio Networks"));
    ASSERT_NE(networks, nullptr);
    {
        // Set up before the click, which returns only after the modal form has closed. Pressing OK
        // there adds the second radio network, and Acted confirms that the form really appeared.
        const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"),
                              [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_OK")); });
        ButtonOf(*networks, QStringLiteral("BitBtn_Add"))->click();
        ASSERT_TRUE(edit.Acted());
    }
    RunMainWindowEvents();
    TUnits& units = *main->Navigator()->GetSelectedProject()->Units();
    ASSERT_EQ(units.Count(), 3);
    TUnitD8M* moved = AsUnitD8M(units.GetUnit(0));
    TUnitD8M* sender = AsUnitD8M(units.GetUnit(1));
    TUnitD8M* other = AsUnitD8M(units.GetUnit(2));
    ASSERT_TRUE(moved && sender && other);
    // The first two calls make three mappings that start or end at the moved unit. The last one
    // links two units that stay where they are, so the question must not list it.
    AddRadioReads(*sender, *moved, 2);
    AddRadioReads(*moved, *sender, 1);
    AddRadioReads(*sender, *other, 1);
    RunMainWindowEvents();

    auto* frame =
        ShowNodeFrame<TFrame_ViewUnitD8M>(*main, ProjectChildNode(*main, QStringLiteral("Units"))->child(0));
    ASSERT_NE(frame, nullptr);
    auto* editor = dynamic_cast<TFrame_ViewFieldComboBox*>(frame->NetworkSelectionEditor());
    ASSERT_NE(editor, nullptr);
    // The default network and the one just added.
    ASSERT_EQ(editor->ComboBox->count(), 2);
    Sandbox.Ui.Clear();
    // The answer has to be queued before the selection changes, since the question is asked while
    // the events run.
    Sandbox.Ui.QueueResult(mrCancel);
    editor->ComboBox->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself.
    Q_EMIT editor->ComboBox->activated(1);
    // The frame acts on the choice through a posted message, so the question comes up only when
    // the events run.
    RunMainWindowEvents();
    // The places are the read's number, the reading unit and the unit whose radio is read. Numbers
    // count within each reading unit, so the moved unit's own read is #1 again.
    const QString line = QStringLiteral("'R' (Read #%1) of '%2' to '%3'");
    EXPECT_EQ(
        Sandbox.Ui.Texts(TMsgDlgType::Warning),
        QStringList({kUnitNetworkChangeQuestion +
                     "\r\n\r\nThese radio mappings keep their units and go between the two networks:\r\n" +
                     line.arg("1", sender->GetUnitName(), moved->GetUnitName()) + "\r\n" +
                     line.arg("2", sender->GetUnitName(), moved->GetUnitName()) + "\r\n" +
                     line.arg("1", moved->GetUnitName(), sender->GetUnitName())}));
    EXPECT_EQ(moved->RadioNetworkID(), "default") << "Cancel keeps the network";
}
