/*
 * Checks how TProjectAutoRouter gives radio units their routes to the Ethernet networks behind
 * gateways on the same radio network. Each test builds units and existing routes, creates the
 * router, and runs it with a scripted answer to the confirmation, whose text lists the planned
 * changes unit by unit. Cancel must leave routes and project file alone, while OK applies the
 * list. Routes marked AutoCreated are the router's to delete, and the user's own routes stay.
 */
#include "project/ProjectAutoRouter.h"

#include "common/IPAddressText.h"
#include "foundation/IPAddressUtils.h"
#include "mappings/MappingTestSupport.h"
#include "objectmodel/EnumFields.h"
#include "objectmodel/TextFields.h"
#include "project/InterfaceRouteObject.h"

namespace {

const QString kNoGateways =
    "There are no modules in Gateway mode in this System!\r\n\r\nRadio gateway modules are required to "
    "remotely configure and access remote modules over the radio.\r\n\r\nContinue?";
const QString kHeader = "The following items will be changed\r\n\r\n";

// Keeps the router between runs, so a test can execute the same one again and see what it plans
// once its first changes are in place.
class ProjectAutoRouterTest : public MappingTest {
protected:
    // A radio unit on the radio network; a gateway with its Ethernet network when an address is given.
    TUnitD8M* Unit(const QString& name, const QString& network, const char* eth0 = nullptr,
                   const char* mask = "255.255.255.0") {
        // The mask matters only together with eth0; without an address the unit stays out of
        // gateway mode and keeps its Ethernet settings.
        TUnitD8M* unit = AddUnit(name);
        unit->SetRadioNetworkID(network);
        if (eth0) {
            unit->SetGatewayMode(true);
            unit->Ethernet()->SetIPAddressValue(Ip(eth0));
            unit->Ethernet()->SetIPNetworkMaskValue(Ip(mask));
        }
        unit->SaveToProject(true, false);
        return unit;
    }
    // The autoCreated flag decides the route's fate: the router may delete a route that has it,
    // and must leave one that lacks it.
    static void AddRoute(TUnitD8M& unit, const QString& name, const QString& destination, const QString& mask,
                         const QString& interface, bool autoCreated) {
        TFieldValueArray values;
        AddFieldValue(values, "Name", Variant(name), {});
        AddFieldValue(values, "Destination", Variant(destination), {});
        AddFieldValue(values, "Netmask", Variant(mask), {});
        AddFieldValue(values, "Interface", Variant(interface), {});
        AddFieldValue(values, "AutoCreated", Variant(autoCreated), {});
        AddFieldValue(values, "Enabled", Variant(true), {});
        unit.RouteTable()->AddItemWithValues(nullptr, values, false);
    }
    static QStringList RouteNames(const TUnitD8M& unit) {
        QStringList names;
        for (int i = 0; i < unit.RouteTable()->Count(); ++i)
            names.append(AsInterfaceRouteEntry(unit.RouteTable()->GetItem(i))->NameField()->GetAsString());
        return names;
    }
    // Saves pending changes as the navigator does, then the file's bytes.
    QByteArray SavedFile() {
        FProject->SaveIfPending();
        return FileBytes(FProject->GetFileName());
    }
    // Runs a router with the confirmation answered; the text shown, empty when none was.
    QString Run(int confirmation) {
        // Starts from an empty request list, so the text returned belongs to this run and not to
        // an earlier one.
        FUi.Clear();
        FUi.QueueResult(confirmation);
        FRouter->Execute();
        for (const auto& request : FUi.Requests())
            if (request.Kind == TScriptedUiServices::TRequestKind::TextBox) {
                // This has to be EXPECT, because a gtest ASSERT cannot be used in a function that
                // returns a value.
                EXPECT_EQ(request.Caption, "Comfirm changes to routes");
                return request.Text;
            }
        return {};
    }
    void MakeRouter() { FRouter = TProjectAutoRouter::Create(nullptr, FProject.get()); }

    std::unique_ptr<TProjectAutoRouter> FRouter;
};

TEST_F(ProjectAutoRouterTest, ANonGatewayUnitGetsARouteToTheGatewaysOfItsRadioNetwork) {
    Unit("U1", "N1", "192.168.1.10");
    TUnitD8M* u2 = Unit("U2", "N1");
    Unit("U3", "N2", "10.1.1.1", "255.255.0.0");
    MakeRouter();
    // Pending changes are written before the snapshot, so a later difference can come only from
    // the run.
    const QByteArray before = SavedFile();
    EXPECT_EQ(Run(mrCancel), kHeader + "Unit :'U2'\r\n  Add route - radio path to 192.168.1.0\r\n");
    EXPECT_EQ(SavedFile(), before) << "cancel leaves the project file as it was";
    EXPECT_EQ(u2->RouteTable()->Count(), 0);
    ASSERT_EQ(FRouter->GatewayNetworks().size(), 2);

    EXPECT_FALSE(Run(mrOk).isEmpty());
    ASSERT_EQ(u2->RouteTable()->Count(), 1);
    FProject->SaveIfPending();
    EXPECT_TRUE(FileText(FProject->GetFileName()).contains("Path to 192.168.1.0"));
    auto* entry = AsInterfaceRouteEntry(u2->RouteTable()->GetItem(0));
    QStringList values;
    // The interface is a reference and is read through its ID text; the other fields give their
    // plain values. In the joined result NetworkID and GWIPLookup are empty.
    for (const char* name :
         {"Name", "Destination", "Netmask", "Interface", "NetworkID", "AutoCreated", "GWIPLookup", "Enabled"})
        values.append(QString::fromLatin1(name) == "Interface" ? entry->InterfaceField()->GetIDText()
                                                               : entry->FindField(name)->GetValueStr());
    EXPECT_EQ(values.join('|'), "Path to 192.168.1.0|192.168.1.0|255.255.255.0|Radio||1||1");

    // The list of changes is spent after the confirmed run, so applying it again must not add a
    // second route.
    FRouter->Actions()->Apply();
    EXPECT_EQ(u2->RouteTable()->Count(), 1) << "a run applies once";
    EXPECT_TRUE(Run(mrOk).isEmpty());
    EXPECT_EQ(FUi.Texts(TMsgDlgType::Information), QStringList{"Routes are already configured."});
}

TEST_F(ProjectAutoRouterTest, AGatewayLosesItsAutomaticRoutesAndGainsNone) {
    TUnitD8M* u1 = Unit("U1", "N1", "192.168.1.10");
    Unit("U2", "N1", "192.168.2.10");
    // This route matches the network of the other gateway exactly, yet it goes, because U1 is a
    // gateway itself.
    AddRoute(*u1, "Path to 192.168.2.0", "192.168.2.0", "255.255.255.0", "Radio", true);
    AddRoute(*u1, "Mine", "172.16.0.0", "255.255.0.0", "Radio", false);
    MakeRouter();
    EXPECT_EQ(Run(mrOk), kHeader + "Unit :'U1'\r\n  Delete route - 'Path to 192.168.2.0'\r\n");
    EXPECT_EQ(RouteNames(*u1), QStringList{"Mine"});
}

TEST_F(ProjectAutoRouterTest, UserRoutesStayAndStaleAutomaticOnesGo) {
    Unit("U1", "N1", "192.168.1.10");
    TUnitD8M* u2 = Unit("U2", "N1");
    AddRoute(*u2, "Office", "10.20.0.0", "255.255.0.0", "Radio", false);
    AddRoute(*u2, "Old", "172.16.0.0", "255.255.0.0", "Radio", true);
    AddRoute(*u2, "Wider", "192.168.0.0", "255.255.0.0", "Radio", true);
    MakeRouter();
    EXPECT_EQ(Run(mrOk), kHeader + "Unit :'U2'\r\n  Delete route - 'Old'\r\n");
    EXPECT_EQ(RouteNames(*u2), QStringList({"Office", "Wider"})) << "a wider radio route covers the gateway";
}

TEST_F(ProjectAutoRouterTest, RoutesMatchOnlyOverTheRadioAndCoveringTheWholeNetwork) {
    Unit("U1", "N1", "192.168.1.10");
    TUnitD8M* u2 = Unit("U2", "N1");
    // The destination and mask are right, but the route leaves by Ethernet and so does not count
    // as a radio path.
    AddRoute(*u2, "Ethernet", "192.168.1.0", "255.255.255.0", "Ethernet", true);
    AddRoute(*u2, "Narrow", "192.168.1.128", "255.255.255.128", "Radio", true);
    MakeRouter();
    EXPECT_EQ(Run(mrCancel), kHeader +
                                 "Unit :'U2'\r\n  Delete route - 'Ethernet'\r\n  Delete route - 'Narrow'\r\n"
                                 "  Add route - radio path to 192.168.1.0\r\n");
}

TEST_F(ProjectAutoRouterTest, OverlappingGatewaysOfOneNetworkGiveOneRoute) {
    Unit("U1", "N1", "192.168.1.10");
    Unit("U2", "N1", "192.168.1.200", "255.255.255.128");
    Unit("U3", "N1");
    Unit("U4", "N1");
    MakeRouter();
    // The sections of two units are separated by a blank line, and the last one ends with a single
    // line break.
    EXPECT_EQ(Run(mrCancel), kHeader + "Unit :'U3'\r\n  Add route - radio path to 192.168.1.0\r\n\r\n" +
                                 "Unit :'U4'\r\n  Add route - radio path to 192.168.1.0\r\n");
}

// With a single unit there is nobody to route to, so neither the missing gateway warning nor the
// "already configured" message appears.
TEST_F(ProjectAutoRouterTest, OneUnitShowsNothing) {
    Unit("U1", "N1");
    MakeRouter();
    EXPECT_TRUE(Run(mrOk).isEmpty());
    EXPECT_TRUE(FUi.Requests().isEmpty());
}

TEST_F(ProjectAutoRouterTest, WithoutGatewaysTheUserIsWarnedFirst) {
    TUnitD8M* u1 = Unit("U1", "N1");
    Unit("U2", "N1");
    AddRoute(*u1, "Old", "172.16.0.0", "255.255.0.0", "Radio", true);
    // The route was added after Unit() had saved, so the unit is saved again before the snapshot
    // is taken.
    u1->SaveToProject(true, true);
    MakeRouter();
    const QByteArray before = SavedFile();
    // A refused warning ends the run at once: one request, no confirmation and an unchanged file.
    FUi.QueueResult(mrCancel);
    FRouter->Execute();
    ASSERT_EQ(FUi.Requests().size(), 1);
    EXPECT_EQ(FUi.Requests()[0].Type, TMsgDlgType::Warning);
    EXPECT_EQ(FUi.Requests()[0].Buttons, unsigned(mbOK | mbCancel));
    EXPECT_EQ(FUi.Requests()[0].Text, kNoGateways);
    EXPECT_EQ(SavedFile(), before);

    FUi.Clear();
    // Two answers are needed, the first for the warning and the second for the confirmation. With
    // no gateway left to reach, the automatic route is then deleted.
    FUi.QueueResult(mrOk);
    FUi.QueueResult(mrOk);
    FRouter->Execute();
    EXPECT_EQ(FUi.Requests().size(), 2) << "on to the confirmation";
    EXPECT_EQ(RouteNames(*u1), QStringList());
}

} // namespace
