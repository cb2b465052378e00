/*
 * Checks the mapping container of a unit against real projects: its lists, their limits and
 * register uses, the resolving of address-only destinations, and the project and module files.
 * Most tests add units and mappings through the fixture, act on the container, then look at the
 * destination reference, the register uses and the notifications sent to a view. A destination
 * given only by address uses no registers on the target until it is resolved to one interface,
 * silently or by dialog. Small doubles replace the navigator, a view and the selection dialog; the
 * dialog double keeps its state in statics that tests set and read.
 */
#include "mappings/Mappings2Object.h"

#include "MappingTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "foundation/Exceptions.h"
#include "mappings/ModbusTCPObject.h"
#include "mappings/SerialObject.h"
#include "project/IPAddressTranslation.h"
#include "project/ProjectNavigator.h"
#include "project/UnitClassD8Parts.h"

#include "common/Raised.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A navigator that logs each node made through the project model's interface.
class TLoggingNavigator : public TProjectNavigator {
public:
    // The interface has to be implemented in full, but the tests read only what InsertChildItem
    // logs; the other methods do nothing and return neutral values.
    TTreeNode* AddChildNode(TTreeNode*) override { return nullptr; }
    void AttachItem(TTreeNode*, QObject*) override {}
    QObject* NodeItem(TTreeNode*) const override { return nullptr; }
    int ChildIndex(TTreeNode*, TTreeNode*) const override { return -1; }
    void SetNodeDefinition(TTreeNode*, TXMLReferenceTreeView*) override {}
    void ClearNode(TTreeNode*) override {}
    void SetNodeText(TTreeNode*, const QString&) override {}
    QObject* SetNodeItem(TTreeNode*, TObjectBase*, const QString&) override { return nullptr; }
    TTreeNode* InsertChildItem(TTreeNode*, int index, const QString& caption, TObjectBase* object,
                               const QString& itemClassName) override {
        // One entry reads index, caption and item class, such as "0 Mappings
        // TTreeViewUnitMappings". The object goes into the second list at the same position.
        Log.append(QString::number(index) + " " + caption + " " + itemClassName);
        Objects.append(object);
        return nullptr;
    }
    QStringList Log;
    QList<TObjectBase*> Objects;
};

// A view that keeps the kinds and values of the records it gets.
class TRecordView : public TObject, public IConfigObjView {
public:
    // The routine captures this, so a test has to unregister the view before it goes out of scope.
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) {
            // Kind and value are joined by a colon, so kind 1301 with value 0 is kept as "1301:0".
            Records.append(QString::number(record.Kind) + ":" + QString::number(record.Value));
        };
    }
    QString GetViewName() const override { return QStringLiteral("records"); }
    QStringList Records;
};

// The stand-in of the destination selection dialog: chooses the first candidate of every row.
struct TSelectionDialog {
    // The constructor resets Rows and Shown but not Result, so a test sets the answer it wants
    // before the call that shows the dialog.
    static inline int Result = mrOk;
    static inline int Rows = -1;
    static inline int Shown = 0;

    explicit TSelectionDialog(const TClassRef& formClass) : FClass(formClass) {
        Rows = -1;
        Shown = 0;
        // The maker runs first and keeps the translation found in the request, because the runner
        // gets only the made object and has no other way to reach the rows.
        FClass.SetFactory<TFormViewMaker>([](const TFormViewRequest& request) -> QObject* {
            Translation = AsIPAddressToNetworkDeviceTranslation(request.Object);
            return new QObject(); // the container frees it
        });
        // The first candidate is selected in each row whatever Result is. With mrCancel the rows
        // therefore carry selections too, which lets a test prove that a cancelled dialog applies
        // none of them.
        FClass.SetFactory<TFormModalRunner>([](QObject*) {
            ++Shown;
            Rows = Translation ? Translation->GetCount() : -1;
            for (int row = 0; Translation && row < Translation->GetCount(); ++row)
                Translation->SetSelectedIndex(row, 0);
            return Result;
        });
        RegisterViewClass(FClass);
    }
    // The class reference is static and outlives the test, so both factories are emptied again;
    // otherwise a later test would get this dialog without having asked for it.
    ~TSelectionDialog() {
        FClass.SetFactory<TFormViewMaker>({});
        FClass.SetFactory<TFormModalRunner>({});
    }
    // Not owned: it points at the object of the last request and is only meant to be used while
    // that dialog runs.
    static inline TIPAddressToNetworkDeviceTranslation* Translation = nullptr;

private:
    const TClassRef& FClass;
};

// A function-local static gives one class reference for the whole process, so the registered
// reference stays valid after the dialog double is gone.
const TClassRef& SelectionDialogClass() {
    static const TClassRef formClass(QStringLiteral("TForm_ViewIPDeviceSelection"), &TObject::ClassRef());
    return formClass;
}

} // namespace

// ---- lists ----

TEST_F(MappingTest, EachFamilyHasItsThreeLists) {
    TUnitD8M* unit = AddUnit(QStringLiteral("A"));
    TMappings2& mesh = Mappings(*unit);
    EXPECT_EQ(mesh.Name(), "Mappings2");
    // The older unit is built directly and not added to the project, which is enough to look at
    // its plain lists.
    auto older = TUnitBase::BuildForType<TUnitD8>(FProject->Units(), QStringLiteral("D8"));
    TMappings2& plain = *older->Mappings();
    // One row per list index. Both families use the same table names, and their read lists even
    // share a name, so only the container and the item class tell a plain read list from a mesh
    // one.
    const struct {
        TMappings2* Container;
        int Index;
        const char* Name;
        const char* Table;
        const char* ItemClass;
    } cases[] = {
        {&plain, TMappings2::BlockWrite, "BlockWriteMappingsL", "WriteMapping", "TMappingBlockWrite"},
        {&plain, TMappings2::BlockRead, "BlockReadMappings", "ReadMapping", "TMappingBlockRead"},
        {&plain, TMappings2::GatherScatter, "GatherScatterMappingsL", "ScatterMapping",
         "TMappingGatherScatter"},
        {&mesh, TMappings2::BlockWriteMesh, "BlockWriteMappings", "WriteMapping", "TMappingBlockWriteMesh"},
        {&mesh, TMappings2::BlockReadMesh, "BlockReadMappings", "ReadMapping", "TMappingBlockReadMesh"},
        {&mesh, TMappings2::GatherScatterMesh, "GatherScatterMappings", "ScatterMapping",
         "TMappingGatherScatterMesh"},
    };
    for (const auto& c : cases) {
        TMappingList* list = c.Container->List(c.Index);
        ASSERT_TRUE(list) << c.Name;
        EXPECT_EQ(list->Name(), QLatin1String(c.Name));
        EXPECT_EQ(list->TableName(), QLatin1String(c.Table));
        EXPECT_EQ(list->ItemClass()->ClassName(), QLatin1String(c.ItemClass));
        EXPECT_EQ(list->Parent(), c.Container);
        // The same index is asked of the other container, which has to answer null: a plain index
        // finds nothing in a mesh unit, and a mesh index nothing in a plain one.
        TMappings2* other = c.Container == &plain ? &mesh : &plain;
        EXPECT_EQ(other->List(c.Index), nullptr) << "a unit never holds both";
    }
    EXPECT_EQ(mesh.MaxCount(), 600);
    AddWrite(*unit, Address(1), 40001, 1);
    AddRead(*unit, Address(1), 40001, 1);
    AddRead(*unit, Address(1), 40002, 1);
    // The count runs over the lists of the container: one write and two reads make 3, far below
    // the 600 that would fill it.
    EXPECT_EQ(mesh.Count(), 3);
    EXPECT_FALSE(mesh.IsFull());
}

namespace {

// A mesh write list whose release of register uses fails.
class TFailingReleaseList : public TMappingsBlockWriteMesh {
    T_DECLARE_CLASS(TFailingReleaseList)
public:
    // The inherited release runs first and the exception comes after it. The register uses are
    // thus already given back when the failure reaches DeleteAt, and the test can tell a failed
    // release from a release that never ran.
    void BeforeDeleteAt(int index) override {
        TMappingsBlockWriteMesh::BeforeDeleteAt(index);
        throw Exception(QStringLiteral("release failed"));
    }
};
T_DEFINE_OBJECT_CLASS(TFailingReleaseList, TMappingsBlockWriteMesh)

} // namespace

// Covers two rules: a full list is noticed only by an explicit check, and a deletion is completed
// even if the step before it throws.
TEST_F(MappingTest, TheLimitIsTheCallersAndADeleteRunsWhateverTheRelease) {
    TUnitD8M* unit = AddUnit(QStringLiteral("A"));
    TMappingsBlockWriteMesh* writes = Mappings(*unit).BlockWriteMeshList();
    // With a limit of 1 the second add below goes over it and still returns a mapping. Code that
    // must respect the limit has to call CheckNotFull before it adds.
    writes->SetMaxCount(1);
    AddWrite(*unit, Address(TMapping2::LocalHost), 40001, 1);
    ASSERT_TRUE(AddWrite(*unit, Address(TMapping2::LocalHost), 40002, 1)) << "the add itself does not check";
    EXPECT_EQ(RaisedText([&] { writes->CheckNotFull(); }),
              "EMappingsLimit: Maximum number of mappings (1) Reached\r\n\r\nCan not add a mapping of this "
              "mapping type");

    // The list hangs below the unit's container, so its mappings count their registers on that
    // unit. The destination is the unit itself, and remote register 40101 with count 2 uses 40101
    // and 40102; the checks look at the second one.
    auto failing = TObjectBasic::BuildWithParent<TFailingReleaseList>(unit->Mappings());
    failing->AddMapping(nullptr, false, true, Address(TMapping2::LocalHost), 0, 0, 2, 40101, 1, "F", 1, false,
                        false, 0, 600, false);
    EXPECT_EQ(Uses(*unit, 40102), 1);
    // The exception still reaches the caller, yet the mapping is gone and the use of 40102 has
    // dropped from 1 to 0. A caller that catches it must not delete the item again.
    EXPECT_EQ(RaisedText([&] { failing->DeleteAt(nullptr, 0, false); }), "Exception: release failed");
    EXPECT_EQ(failing->Count(), 0) << "deleted all the same";
    EXPECT_EQ(Uses(*unit, 40102), 0);
}

TEST_F(MappingTest, CountsForTheProgrammingChecks) {
    TUnitD8M* unit = AddUnit(QStringLiteral("A"));
    // The same values serve all three kinds of list; different numbers of mappings, 2, 3 and 1,
    // make sure that no count is mistaken for another.
    TModbusMappingValues tcp;
    tcp.Group = 1;
    unit->ModbusTCP()->ClientMappings()->AddMapping(nullptr, tcp);
    unit->ModbusTCP()->ClientMappings()->AddMapping(nullptr, tcp);
    for (int i = 0; i < 3; ++i)
        unit->RS232()->RTUMappings()->AddRTUMapping(nullptr, tcp);
    unit->RS485()->RTUMappings()->AddRTUMapping(nullptr, tcp);
    AddWrite(*unit, Address(1), 40001, 1)->SetEnabled(false);
    // Names of 32 and 31 characters stand on either side of the limit: only the longer one counts
    // as long, so LongNames is 1.
    AddRead(*unit, Address(1), 40001, 1)->SetName(QString(32, QLatin1Char('n')));
    AddScatter(*unit, Address(1), {{1, 40001}}, QString(31, QLatin1Char('n')));
    const TMappingCounts counts = Mappings(*unit).GetCounts();
    const struct {
        const char* What;
        int Count;
        int Expected;
    } cases[] = {
        {"ModbusTCP", counts.ModbusTCP, 2}, {"RS232", counts.RS232, 3},         {"RS485", counts.RS485, 1},
        {"Disabled", counts.Disabled, 1},   {"LongNames", counts.LongNames, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Count, c.Expected) << c.What;
}

// ---- resolving destinations ----

TEST_F(MappingTest, AUniqueInterfaceResolvesSilently) {
    // The two units differ in their radio addresses but share the default Ethernet address, which
    // gives one destination that is unique in the project and one that is ambiguous.
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    TUnitD8M* b = AddUnit(QStringLiteral("B"));
    TMappingBlockWriteMesh* toRadio = AddWrite(*a, Address(b->Radio()->GetIPAddress()), 40201, 1);
    TMappingBlockWriteMesh* toShared = AddWrite(*a, Address(b->Ethernet()->GetIPAddress()), 40202, 1);
    ASSERT_EQ(a->Ethernet()->GetIPAddress(), b->Ethernet()->GetIPAddress()) << "both units' Ethernet default";
    EXPECT_TRUE(Mappings(*a).HasUnresolvedMeshDestinations());
    // As long as the destination is only an address, no register is counted on the unit that
    // carries it.
    EXPECT_EQ(Uses(*b, 40201), 0);

    // Clears any change mark left by adding units and mappings, so that the next check sees only
    // what resolving does.
    FProject->SaveIfPending();
    EXPECT_TRUE(Mappings(*a).ResolveFromProjectDevices(false));
    EXPECT_FALSE(FProject->SavePending()) << "marked only with notify";
    EXPECT_EQ(toRadio->GetDestinationReference(), b->GetCaption());
    EXPECT_EQ(toRadio->GetDestinationIPDeviceID(), "IPRadio0");
    EXPECT_EQ(Uses(*b, 40201), 1) << "the destination's registers are used now";
    EXPECT_FALSE(toShared->HasDestinationReference()) << "two interfaces carry the address";

    // A fresh resolvable mapping is needed here, since the first one is already settled and would
    // leave nothing to report with notify set. The shared address stays open, as the next lines
    // show.
    AddWrite(*a, Address(b->Radio()->GetIPAddress()), 40203, 1);
    EXPECT_TRUE(Mappings(*a).ResolveFromProjectDevices(true));
    EXPECT_TRUE(FProject->SavePending());
    EXPECT_TRUE(Mappings(*a).HasUnresolvedMeshDestinations());
    // This search looks only at the interfaces of the unit that holds the mapping. The address was
    // read from B, but A carries it too, so the mapping now points at A itself.
    EXPECT_TRUE(Mappings(*a).ResolveFromUnitDevices(false));
    EXPECT_EQ(toShared->GetDestinationUnit(), a) << "unique among the own unit's interfaces";
    EXPECT_FALSE(Mappings(*a).HasUnresolvedMeshDestinations());
}

TEST_F(MappingTest, TheDialogOffersOneRowPerResolvableAddress) {
    // Has to exist before the first call that may open the dialog, because its constructor
    // installs the factories and registers the class.
    TSelectionDialog dialog(SelectionDialogClass());
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    TUnitD8M* b = AddUnit(QStringLiteral("B"));
    TRecordView view;
    Mappings(*a).RegisterView(&view);

    // Without open destinations the call answers mrOk and shows no dialog, but views still hear
    // the count of 0.
    EXPECT_EQ(Mappings(*a).ResolveDestinationsByDialog(nullptr), mrOk);
    EXPECT_EQ(TSelectionDialog::Shown, 0) << "nothing to choose";
    EXPECT_EQ(view.Records, QStringList({"1301:0"}));

    const std::uint32_t shared = b->Ethernet()->GetIPAddress();
    AddWrite(*a, Address(shared), 40201, 1);
    AddScatter(*a, Address(shared), {{1, 40202}});
    AddRead(*a, Address(0x0A0A0A0A), 40001, 1);
    Mappings(*a).CountUnresolvedDestinations();
    EXPECT_EQ(Mappings(*a).UnresolvedCount(), 1) << "an address no interface carries is not counted";

    TSelectionDialog::Result = mrCancel;
    // The runner has selected a candidate even here, so the missing reference below shows that
    // selections are applied only after mrOk.
    EXPECT_EQ(Mappings(*a).ResolveDestinationsByDialog(nullptr), mrCancel);
    EXPECT_EQ(TSelectionDialog::Rows, 1) << "two mappings to one address make one row";
    EXPECT_EQ(Mappings(*a).UnresolvedCount(), 1) << "a cancelled dialog keeps the rows offered";
    EXPECT_FALSE(Mappings(*a).BlockWriteMeshList()->Mapping(0)->HasDestinationReference());

    TSelectionDialog::Result = mrOk;
    // The same single row now settles both mappings that share the address. The read still has no
    // interface to go to, but it was never part of the count, which falls to 0.
    EXPECT_EQ(Mappings(*a).CheckDestinations(nullptr), mrOk);
    EXPECT_EQ(Mappings(*a).UnresolvedCount(), 0);
    TMapping2* write = Mappings(*a).BlockWriteMeshList()->Mapping(0);
    EXPECT_TRUE(write->HasDestinationReference());
    EXPECT_EQ(write->GetDestinationIPDeviceID(), "eth0");
    EXPECT_TRUE(Mappings(*a).GatherScatterMeshList()->Mapping(0)->HasDestinationReference());
    // Both units are candidates, so the check asks the mapping for the unit chosen instead of
    // assuming which one came first.
    EXPECT_EQ(Uses(*write->GetDestinationUnit(), 40201), 1);
    EXPECT_EQ(view.Records.last(), "1301:0");
    Mappings(*a).UnregisterView(&view);

    // A container without a parent has no unit and therefore no project to search: the dialog call
    // answers mrCancel and the silent one false.
    auto loose = TMappings2::Build<TMappingsD8M>(nullptr);
    EXPECT_EQ(loose->ResolveDestinationsByDialog(nullptr), mrCancel) << "no unit";
    EXPECT_FALSE(loose->ResolveFromProjectDevices(true));
}

TEST_F(MappingTest, ANewUnitResolvesAndRecountsWhatItCan) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    TMappingBlockWriteMesh* write = AddWrite(*a, Address(0xC0A832F0), 40201, 1);
    Mappings(*a).CountUnresolvedDestinations();
    EXPECT_EQ(Mappings(*a).UnresolvedCount(), 0);
    TRecordView view;
    Mappings(*a).RegisterView(&view);

    auto unit = FProject->Units()->CreateUnit(QStringLiteral("D8M"));
    // The address is set before the unit joins the project, since the existing mappings are
    // resolved while AddUnit runs. The test itself calls no resolve method.
    AsUnitD8M(unit.get())->Radio()->SetIPAddressValue(0xC0A832F0);
    TUnitBase* b = FProject->Units()->AddUnit(std::move(unit));
    EXPECT_EQ(write->GetDestinationUnit(), b) << "1501 of the units list";
    EXPECT_TRUE(view.Records.contains("1301:0"));

    // A notification handed to the container is passed on to its own views with kind and value
    // kept, which the view logs as "1550:5".
    Mappings(*a).HandleNotification(MakeViewNotification(vnIODescriptionChanged, a, 5), nullptr);
    EXPECT_EQ(view.Records.last(), "1550:5");
    Mappings(*a).UnregisterView(&view);
}

// ---- navigator ----

TEST_F(MappingTest, TheNodeComesFirst) {
    TUnitD8M* unit = AddUnit(QStringLiteral("A"));
    TLoggingNavigator navigator;
    // The log is in the order of insertion, so its first entry shows both that the node is made
    // first and that it is placed at index 0.
    unit->AddMappingNavigatorNodes(nullptr, navigator, nullptr);
    ASSERT_FALSE(navigator.Log.isEmpty());
    EXPECT_EQ(navigator.Log.first().toStdString(), "0 Mappings TTreeViewUnitMappings")
        << "first of the unit's parts";
    EXPECT_EQ(navigator.Objects.first(), unit->Mappings());
}

// ---- files ----

TEST_F(MappingTest, MappingsRoundTripThroughTheProjectFile) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    TUnitD8M* b = AddUnit(QStringLiteral("B"));
    // Two destinations are resolved to B's radio and one is the local host, so the file has to
    // carry both forms.
    AddWrite(*a, Radio(*b), 40201, 2, QStringLiteral("Out"), true);
    AddRead(*a, Address(TMapping2::LocalHost), 40001, 3);
    AddScatter(*a, Radio(*b), {{1, 40301}, {2, 40302}});
    // Writing the module file stamps the configuration version into the project first.
    const QByteArray cfg = Write(*a, 257);
    TXMLProject& document = *FProject->GetXMLProject();
    FProject->SaveToXML(true, false);
    document.Save();
    const QString path = document.FileName();
    // These bytes are the baseline for the second save below, so they are read only after the
    // stamp and the save are done.
    const QByteArray saved = FileBytes(path);
    const QString text = FileText(path);
    EXPECT_TRUE(text.contains(QRegularExpression("<KAVROMesh>\\s*<WriteMapping>\\s*<tr d=\"N\">")));
    EXPECT_TRUE(text.contains("<UnitID d=\"C\">UID2</UnitID>")) << "the reference in place of the address";
    EXPECT_TRUE(text.contains("<IPDeviceID>IPRadio0</IPDeviceID>"));
    // The first project is released before the file is opened again, so that whatever the checks
    // find was read from the file.
    FProject.reset();

    FProject = OpenProject(path);
    TUnitBase* reopened = FProject->Units()->GetUnit(0);
    ASSERT_TRUE(reopened);
    TMappings2& mappings = Mappings(*reopened);
    EXPECT_EQ(mappings.Count(), 3);
    auto* write = dynamic_cast<TMappingBlockWriteMesh*>(mappings.BlockWriteMeshList()->Mapping(0));
    ASSERT_TRUE(write);
    EXPECT_EQ(write->GetName(), "Out");
    EXPECT_TRUE(write->GetAck());
    EXPECT_EQ(write->GetDestinationUnit(), FProject->Units()->GetUnit(1));
    EXPECT_TRUE(mappings.BlockReadMeshList()->Mapping(0)->IsLocalDestination());
    // The write covers 40201 and 40202 on B; finding the second register in use shows that the
    // count was loaded, not just the start.
    EXPECT_EQ(Uses(*FProject->Units()->GetUnit(1), 40202), 1) << "the loaded mappings count their registers";
    // The read covers 40001 to 40003 locally. 40003 is the one register beyond the write's local
    // 40001 and 40002, so its single use can only come from the read.
    EXPECT_EQ(Uses(*reopened, 40003), 1);
    // Saving what was just loaded, without a change, has to give the same bytes; a value lost or
    // reformatted on loading would show up here.
    FProject->SaveToXML(true, false);
    FProject->GetXMLProject()->Save();
    EXPECT_TRUE(FileBytes(path) == saved) << "byte-stable";
    EXPECT_EQ(Write(*reopened, 257).toStdString(), cfg.toStdString());
}

TEST_F(MappingTest, EmptyListsWriteEmptyTablesAndPlainListsStayInTheProject) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    const QByteArray bytes = Write(*a, 259);
    // The bytes are parsed again so that attributes and children can be checked without depending
    // on the layout of the text.
    TXMLConfig document(nullptr);
    document.LoadFromBytes(bytes);
    const TXmlNode group = TXMLBase::FindNamedChild(document.DocumentElement(), QStringLiteral("group"), true,
                                                    true, 0, "KAVROMesh");
    // A table is written even for an empty list, with its lock and row limit but no row element.
    for (const char* name : {"WriteMapping", "ReadMapping", "ScatterMapping"}) {
        const TXmlNode table = TXMLBase::FindNamedChild(group, QStringLiteral("table"), true, true, 0, name);
        ASSERT_TRUE(table) << name;
        EXPECT_EQ(table.AttributeValue(QStringLiteral("lock")), "replace");
        EXPECT_EQ(table.AttributeValue(QStringLiteral("maxrows")), "200");
        EXPECT_FALSE(table.FirstChild()) << name << " has no rows";
    }

    auto older = TUnitBase::BuildForType<TUnitD8>(FProject->Units(), QStringLiteral("D8"));
    TXMLProject project(nullptr);
    project.LoadFromText(QStringLiteral("<Unit/>"));
    project.SetFileName(PathOf(QStringLiteral("Older.cdb")));
    // The node is attached before the mapping is added, so that the mapping has a place in the
    // project document to be written to.
    older->AttachProjectNode(&project, project.DocumentElement());
    auto* writes = dynamic_cast<TMappingsBlockWrite*>(older->Mappings()->List(TMappings2::BlockWrite));
    ASSERT_TRUE(
        writes->AddMapping(nullptr, false, true, nullptr, 0, 0, 1, 1, 1, "P", 1, false, false, 0, 60, false));
    EXPECT_TRUE(
        project.DocumentElement().Xml().contains("<KAVROProtocol><WriteMapping><tr><Enabled d=\"C\">1"))
        << "no new-item tag outside the module file";
    // The plain list holds a mapping at this point, so the absence of its table is a property of
    // the module writer and not of an empty list.
    EXPECT_FALSE(Write(*older, 257).contains("WriteMapping")) << "plain lists stay out of the module file";
}
