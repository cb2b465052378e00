/*
 * Exercises a project on disk and in memory: creation, encryption, damaged data, renaming, numbers
 * that read back, the default network, notifications, the navigator tree and class registration.
 * Small subclasses observe the model from inside by counting document saves, logging view records
 * or keeping tree nodes as printable lines. The fixture's scripted UI answers password prompts
 * from a queue, so an answer has to be queued before the opening that asks for it. Several tests
 * destroy the project before they read or rewrite its file, and views are unregistered before they
 * go out of scope.
 */
#include "ProjectFixtures.h"

#include "definitions/QueryConfigObjList.h"
#include "definitions/XMLReferenceQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/KvAesWrapperUnt.h"
#include "foundation/PasswordToAESKey.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "project/NetworkObject.h"
#include "project/ProjectNavigator.h"
#include "project/UnitsObject.h"

#include "common/Fixtures.h"
#include "common/Printers.h"
#include "common/Raised.h"

#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace {

// Fifteen characters, within the 8 to 40 that the password prompt is expected to ask for.
const QString Password = QStringLiteral("Correct horse 1");

// A project whose document counts its saves.
class TCountingDocument : public TXMLProject {
public:
    using TXMLProject::TXMLProject;
    // Counts the call and still writes the file, so a test can check both the number of saves and
    // the saved text.
    void Save() override {
        ++Saves;
        TXMLProject::Save();
    }
    // Starts at zero with the document and also counts saves made while the project is created; a
    // test sets it back to 0 before the step it measures.
    int Saves = 0;
};

class TCountingProject : public TProject {
public:
    // The unchecked cast holds only because CreateXMLProject below builds a TCountingDocument;
    // both have to change together.
    TCountingDocument* Document() const { return static_cast<TCountingDocument*>(GetXMLProject()); }

protected:
    std::unique_ptr<TXMLProject> CreateXMLProject(TObject* owner) override {
        return std::make_unique<TCountingDocument>(owner);
    }
};

// A view that logs the kinds of the records it gets.
class TKindsView : public TObject, public IConfigObjView {
public:
    // The routine captures this view, so it must not run once the view is gone. The tests
    // unregister their views first.
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) { Kinds.append(record.Kind); };
    }
    QString GetViewName() const override { return QStringLiteral("Kinds"); }
    QList<int> Kinds;
};

// A navigator that records what is built: one line per node, indented by depth, with its item class.
class TRecordingNavigator : public TProjectNavigator {
public:
    // Stands behind the opaque TTreeNode handles. Children are borrowed pointers; the nodes
    // themselves belong to FNodes.
    struct TNode {
        QString Text;
        QString ItemClass;
        std::vector<TNode*> Children;
    };
    // An index of -1 makes Insert append the node as the last child.
    TTreeNode* AddChildNode(TTreeNode* parent) override { return Insert(parent, -1); }
    void AttachItem(TTreeNode*, QObject*) override {}
    QObject* NodeItem(TTreeNode*) const override { return nullptr; }
    int ChildIndex(TTreeNode*, TTreeNode*) const override { return -1; }
    void SetNodeDefinition(TTreeNode*, TXMLReferenceTreeView*) override {}
    // Only unlinks the children. They stay owned by FNodes until the navigator is destroyed, so a
    // handle kept from before still points at a live node.
    void ClearNode(TTreeNode* node) override { Node(node)->Children.clear(); }
    void SetNodeText(TTreeNode* node, const QString& text) override { Node(node)->Text = text; }
    // Keeps just the class name for Lines and returns null, as this navigator creates no item
    // objects.
    QObject* SetNodeItem(TTreeNode* node, TObjectBase*, const QString& itemClassName) override {
        Node(node)->ItemClass = itemClassName;
        return nullptr;
    }
    TTreeNode* InsertChildItem(TTreeNode* parent, int index, const QString& caption, TObjectBase*,
                               const QString& itemClassName) override {
        TTreeNode* node = Insert(parent, index);
        Node(node)->Text = caption;
        Node(node)->ItemClass = itemClassName;
        return node;
    }
    // The handle is a TNode address in disguise. It may only be turned back through Node and never
    // be used as a real TTreeNode.
    TTreeNode* Root() { return reinterpret_cast<TTreeNode*>(&FRoot); }
    QStringList Lines() const {
        QStringList lines;
        Walk(&FRoot, 0, lines);
        return lines;
    }

private:
    static TNode* Node(TTreeNode* node) { return reinterpret_cast<TNode*>(node); }
    // A negative index appends; any other must lie within the child count. Index 0 with children A
    // and B gives new, A, B. Nodes are allocated singly, so growth of FNodes moves the owning
    // pointers but not the nodes, and handles stay valid.
    TTreeNode* Insert(TTreeNode* parent, int index) {
        FNodes.push_back(std::make_unique<TNode>());
        auto& children = Node(parent)->Children;
        children.insert(index < 0 ? children.end() : children.begin() + index, FNodes.back().get());
        return reinterpret_cast<TTreeNode*>(FNodes.back().get());
    }
    // Depth first, parent before children, two spaces per level: a node at depth 1 with text Units
    // gives "  Units [TTreeViewUnitsNode]".
    static void Walk(const TNode* node, int depth, QStringList& lines) {
        lines.append(QString(depth * 2, QLatin1Char(' ')) + node->Text + " [" + node->ItemClass + "]");
        for (const TNode* child : node->Children)
            Walk(child, depth + 1, lines);
    }

    TNode FRoot;
    std::vector<std::unique_ptr<TNode>> FNodes;
};

// Adds helpers for networks and for the queries that the default network lookup depends on.
class ProjectObjectTest : public ProjectTest {
protected:
    // The shipped persistent queries attached to the project, as the shell does at opening.
    void AttachPersistentQueries(TProject& project) {
        auto* list = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
            QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
        // The fixture has to keep the returned queries, since clearing FQueries makes the default
        // network lookup fail as if none had been attached.
        FQueries = AttachDefinitionQueries(&project, list);
    }
    // Adds the network through the list's value path. Nothing here stops a second network from
    // being flagged as default, which the default network test makes use of.
    static TObjectBase* AddNetwork(TProject& project, const QString& id, bool isDefault) {
        TFieldValueList values;
        values.AddValue(QStringLiteral("NetworkID"), Variant(id));
        values.AddValue(QStringLiteral("NetworkName"), Variant("Net " + id));
        values.AddValue(QStringLiteral("default"), Variant(isDefault ? 1 : 0));
        return project.GetNetworkList()->AddItemWithValueList(nullptr, values, true);
    }

    std::vector<std::unique_ptr<TQueryViewBase>> FQueries;
};

} // namespace

TEST_F(ProjectObjectTest, ANewProjectIsTheGoldenFileAndSavesAgainByteIdentical) {
    const QString path = PathOf("Golden.cdb");
    // Destroying the new project at once closes it before its file is read.
    NewProject("Golden").reset();
    const QByteArray written = FileBytes(path);
    QFile golden(FixturesFolder() + "/project/NewProject.xml");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The golden file is kept as UTF-8 while projects are written as UTF-16LE with a byte order
    // mark, so it is encoded the same way before the bytes are compared.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray expected = utf16.encode(QString::fromUtf8(golden.readAll()));
    EXPECT_EQ(written, expected) << FileText(path).toStdString();

    auto project = OpenProject(path);
    EXPECT_EQ(project->Name(), "Golden");
    EXPECT_EQ(project->GetCountryCodeDefault(), "AU");
    EXPECT_EQ(project->Units()->UnitCounter(), 0);
    EXPECT_EQ(project->Units()->DefaultRadioNetworkAddress()->GetValueStr(), "192.168.50.0");
    // Opening an unencrypted project must not prompt or show a message.
    EXPECT_TRUE(FUi.Requests().isEmpty());
    // Saving what was just read has to reproduce the file exactly, so any value that changes its
    // form between reading and writing shows up here.
    project->SaveToXML(true, true);
    project.reset();
    EXPECT_EQ(FileBytes(path), written);
}

TEST_F(ProjectObjectTest, AnEncryptedProjectHidesItsDataAndOpensOnlyWithItsPassword) {
    const QString path = PathOf("Secret.cdb");
    {
        auto project = NewProject("Secret", Password);
        AddNetwork(*project, "HiddenNet", true);
        project->GetXMLProject()->Save();
    }
    const QString text = FileText(path);
    EXPECT_FALSE(text.contains("<DB>")) << text.toStdString();
    EXPECT_FALSE(text.contains("Secret"));
    EXPECT_FALSE(text.contains("HiddenNet"));
    // The pattern lets only white space stand beside the DBE element inside the root, so data left
    // in plain form next to it would fail the match.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("<Tessora[^>]*>\\s*<DBE>([0-9A-F]+)</DBE>\\s*</Tessora>"))
            .match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    const QString hex = match.captured(1);
    // AES works on 16-byte blocks, and each byte takes two hexadecimal digits, so the text length
    // is a multiple of 32.
    EXPECT_EQ(hex.size() % 32, 0);
    // Decrypts independently of the project class, which shows that the hidden data really is the
    // DB section and not merely absent.
    TKvAesWrapper cipher;
    cipher.SetKey128(DeriveAESKeyFromPassword(Password));
    const QString plain = cipher.DecryptCompressedFromHex(hex);
    EXPECT_TRUE(plain.startsWith("<DB>")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("<Name>Secret</Name>"));
    EXPECT_TRUE(plain.contains("HiddenNet"));

    FUi.QueuePassword(true, "wrong password");
    EXPECT_EQ(RaisedText([&] { OpenProject(path); }), "EProjectPassword: Incorrect Password");
    // A cancelled prompt raises a user abort, distinct from a wrong password, and neither of them
    // puts up an error message.
    FUi.QueuePassword(false);
    EXPECT_EQ(RaisedText([&] { OpenProject(path); }), "EUserAbort: User Abort");
    EXPECT_TRUE(FUi.Texts(TMsgDlgType::Error).isEmpty());

    // Forgets the earlier prompts, so the count of two below covers just the next two openings.
    FUi.Clear();
    // The right password followed by 40 more characters, 55 in all, is beyond the prompt's limit
    // of 40. It has to be refused, not accepted for its correct beginning.
    FUi.QueuePassword(true, Password + QString(40, QLatin1Char('x')));
    EXPECT_EQ(RaisedText([&] { OpenProject(path); }), "EProjectPassword: Incorrect Password");
    FUi.QueuePassword(true, Password);
    auto project = OpenProject(path);
    ASSERT_EQ(FUi.Requests().size(), 2);
    for (const auto& request : FUi.Requests()) {
        EXPECT_EQ(request.Kind, TScriptedUiServices::TRequestKind::Password);
        EXPECT_EQ(request.Caption, "Enter Configuration Password");
        EXPECT_EQ(request.MaxLength, 40);
        EXPECT_EQ(request.MinLength, 8);
        EXPECT_FALSE(request.NewPassword);
    }
    EXPECT_EQ(project->Name(), "Secret");
    ASSERT_EQ(project->GetNetworkList()->Count(), 1);
    EXPECT_EQ(AsObjectBase(project->GetNetworkList()->GetItem(0))->FindField("NetworkID")->GetValueStr(),
              "HiddenNet");
    // A rename saves by itself, so the file read below shows that a later save stays encrypted
    // without the password being given again.
    project->Rename(nullptr, "Renamed");
    project.reset();
    const QString saved = FileText(path);
    EXPECT_TRUE(saved.contains("<DBE>"));
    EXPECT_FALSE(saved.contains("<DB>"));
    EXPECT_FALSE(saved.contains("Renamed"));
}

// An encrypted project whose data is damaged is named with the reason when the password is right; a
// wrong password on it is still only a wrong password.
TEST_F(ProjectObjectTest, ADamagedEncryptedProjectIsNamedWithTheReasonNotAsAWrongPassword) {
    const QString path = PathOf("Damaged.cdb");
    {
        auto project = NewProject("Damaged", Password);
        AddNetwork(*project, "HiddenNet", true);
        project->GetXMLProject()->Save();
    }
    // Writes the encoding that project files use. A failed ASSERT in here leaves only the lambda,
    // not the test.
    const auto WriteUtf16 = [](const QString& file, const QString& text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        const QByteArray bytes = utf16.encode(text);
        ASSERT_EQ(out.write(bytes), bytes.size());
    };
    const QString whole = FileText(path);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("<DBE>([0-9A-F]+)</DBE>")).match(whole);
    ASSERT_TRUE(match.hasMatch());
    const QString hex = match.captured(1);
    TKvAesWrapper cipher;
    cipher.SetKey128(DeriveAESKeyFromPassword(Password));
    QString flipped = hex;
    // Rounds the middle down to the start of a 32-digit block and goes five digits in. For 352
    // digits: 352 / 2 = 176, 176 / 32 = 5, 5 * 32 = 160, so index 165.
    const qsizetype middle = hex.size() / 2 / 32 * 32 + 5;
    // Swaps in another valid digit, so the length and digit checks still pass and the damage only
    // shows once the data is decrypted.
    flipped[middle] = flipped[middle] == u'0' ? u'1' : u'0';
    struct TCase {
        const char* Name;
        QString Hex;
        QString Reason;
    };
    // The cases run from the outermost check to the innermost. Dropping one digit from a multiple
    // of 32 leaves an odd count. The G goes in at index 40 and is reported as position 41, counted
    // from one. The short text still ends on a block boundary, so it decrypts and then fails to
    // decompress. The last case is encrypted properly with the right key, but its elements are
    // never closed.
    const TCase cases[] = {
        {"a digit lost", hex.left(hex.size() - 1),
         "its encrypted data has an odd number of hexadecimal digits"},
        {"a character that is no digit", QString(hex).replace(40, 1, u'G'),
         "its encrypted data holds a character that is no hexadecimal digit at 41."},
        {"cut short", hex.left(hex.size() / 2 / 32 * 32), "its compressed data is damaged ("},
        {"a digit changed", flipped, "its compressed data is damaged ("},
        {"no XML inside", cipher.EncryptCompressedToHex(QStringLiteral("<DB><Units>")),
         "its decrypted data is no readable XML ("},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts again from the undamaged text, so damage does not add up from one case
        // to the next.
        WriteUtf16(path, QString(whole).replace(hex, c.Hex));
        const QByteArray before = FileBytes(path);
        FUi.QueuePassword(true, Password);
        const QString raised = RaisedText([&] { OpenProject(path); });
        // Compares only the beginning, because a reason ending in an opening bracket is followed
        // by details that this test leaves open.
        EXPECT_TRUE(raised.startsWith("EProjectLoadXML: Error loading project file '" + path +
                                      "'\r\n\r\nThe file is damaged: " + c.Reason))
            << raised.toStdString();
        EXPECT_EQ(FileBytes(path), before) << "the file stays as it is";
    }
    WriteUtf16(path, whole);
    FUi.QueuePassword(true, "wrong password");
    EXPECT_EQ(RaisedText([&] { OpenProject(path); }), "EProjectPassword: Incorrect Password");
}

TEST_F(ProjectObjectTest, NamesRenamesAndSavesOnlyWhenPending) {
    // Two calls in a row give different names, although no project was created in between.
    EXPECT_EQ(NewProjectName(), "Project0");
    EXPECT_EQ(NewProjectName(), "Project1");

    auto project = NewProject<TCountingProject>("Plant");
    TCountingDocument& document = *project->Document();
    // Discards the saves made during creation, so the checks below count only what the renames
    // cause.
    document.Saves = 0;
    TKindsView view;
    project->RegisterView(&view);
    // Renaming to the current name is no change: it neither saves nor notifies.
    project->Rename(&view, "Plant");
    EXPECT_EQ(document.Saves, 0);
    EXPECT_TRUE(view.Kinds.isEmpty());
    EXPECT_EQ(RaisedText([&] { project->Rename(nullptr, {}); }),
              "EProject_Name: The project name is not long enough");
    EXPECT_EQ(project->Name(), "Plant");
    TKindsView other;
    project->RegisterView(&other);
    // The view passed as the origin of the change is left out of the name notification, while the
    // other registered view receives it.
    project->Rename(&view, "Plant 2");
    EXPECT_EQ(document.Saves, 1);
    EXPECT_FALSE(view.Kinds.contains(vnNameChanged));
    EXPECT_TRUE(other.Kinds.contains(vnNameChanged));
    EXPECT_TRUE(FileText(document.FileName()).contains("<Name>Plant 2</Name>"));

    document.Saves = 0;
    project->SaveIfPending();
    EXPECT_EQ(document.Saves, 0);
    other.Kinds.clear();
    project->SetNote("first\nsecond", nullptr);
    // Only the last two records are compared: the note change has to come first, then the
    // modification it causes.
    EXPECT_EQ(other.Kinds.mid(other.Kinds.size() - 2),
              QList<int>({vnProjectNoteChanged, vnDocumentModified}));
    EXPECT_TRUE(project->SavePending());
    project->SaveIfPending();
    // The second call finds nothing pending, because the first one saved and cleared the state;
    // hence one save in total.
    project->SaveIfPending();
    EXPECT_EQ(document.Saves, 1);
    EXPECT_FALSE(project->SavePending());
    // Both views live on the stack and are destroyed before this function's project variable, so
    // they have to leave the project first.
    project->UnregisterView(&view);
    project->UnregisterView(&other);
    project.reset();

    auto reopened = OpenProject(PathOf("Plant.cdb"));
    // Line breaks come back as carriage return and line feed, whichever form the note was set with
    // here.
    EXPECT_EQ(reopened->GetNote(), "first\r\nsecond");
}

TEST_F(ProjectObjectTest, TheUnitCounterAndSystemAddressRoundTripAndUnreadableTextsOpenAsZero) {
    const QString path = PathOf("Numbers.cdb");
    {
        auto project = NewProject("Numbers");
        project->Units()->SetUnitCounter(7);
        project->SetSystemAddress(99);
        project->SaveToXML(true, true);
    }
    auto reopened = OpenProject(path);
    EXPECT_EQ(reopened->Units()->UnitCounter(), 7);
    EXPECT_EQ(reopened->SystemAddress(), 99);
    // Closes the project before its file is edited by hand below.
    reopened.reset();
    QString text = FileText(path);
    text.replace("<SystemAddress>99</SystemAddress>", "<SystemAddress>abc</SystemAddress>");
    text.replace("<IDNumb>7</IDNumb>", "<IDNumb>x</IDNumb>");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text is written back as UTF-8, so the declared encoding has to change with it; otherwise
    // the declaration would contradict the bytes.
    WriteAll(file, text.toUtf8().replace("encoding=\"UTF-16\"", "encoding=\"UTF-8\""));
    file.close();
    reopened = OpenProject(path);
    // Text that is no number reads as 0 and does not stop the project from opening.
    EXPECT_EQ(reopened->SystemAddress(), 0);
    EXPECT_EQ(reopened->Units()->UnitCounter(), 0);
}

TEST_F(ProjectObjectTest, TheDefaultNetworkComesFromTheAttachedQuery) {
    auto project = NewProject("Networks");
    EXPECT_EQ(RaisedText([&] { project->GetDefaultRadioNetwork(); }),
              "Exception: Internal Error - Could not find Default Radio Network Query");
    AttachPersistentQueries(*project);
    // With the query attached, a project without networks gives null; the lookup raises only when
    // the query itself cannot be found.
    EXPECT_EQ(project->GetDefaultRadioNetwork(), nullptr);
    AddNetwork(*project, "A", false);
    TObjectBase* chosen = AddNetwork(*project, "B", true);
    EXPECT_EQ(project->GetDefaultRadioNetwork(), chosen);
    AddNetwork(*project, "C", true);
    // The query's current result is still the one default network.
    EXPECT_EQ(project->GetDefaultRadioNetwork(), chosen);
    // The order of these two calls matters. The first after adding C still returns B; the second
    // raises, though nothing was changed in between.
    EXPECT_EQ(RaisedText([&] { project->GetDefaultRadioNetwork(); }),
              "Exception: No Default System Radio Network selected !\r\n\r\nSelect or create a new default "
              "Radio Network on the System Radio Networks page");
    // Destroying the queries takes them off the project, so the lookup fails as it did at the
    // start.
    FQueries.clear();
    EXPECT_EQ(RaisedText([&] { project->GetDefaultRadioNetwork(); }),
              "Exception: Internal Error - Could not find Default Radio Network Query");
}

TEST_F(ProjectObjectTest, TheDefaultNetworksSystemAddressStaysTheProjects) {
    auto project = NewProject("System");
    auto* network = AsNetwork(AddNetwork(*project, "A", true));
    ASSERT_NE(network, nullptr);
    network->SystemAddressField()->SetAsInteger(1234);
    // After this call the default network's address, 1234, has to be found both in the project and
    // in its XML node.
    network->SetAsDefault();
    EXPECT_EQ(project->SystemAddress(), 1234);
    EXPECT_EQ(TXMLBase::ReadText(project->GetXMLProject()->Nodes().SystemAddress), "1234");
    // The rename brings about the save that carries the address into the file.
    project->Rename(nullptr, "System 2");
    project.reset();
    EXPECT_EQ(OpenProject(PathOf("System.cdb"))->SystemAddress(), 1234);
}

TEST_F(ProjectObjectTest, ChangesOfTheUnitsReachTheProjectAsModifications) {
    auto project = NewProject<TCountingProject>("Units");
    // Clears whatever creation left pending, so the next check can only be met by the
    // notification.
    project->SaveIfPending();
    EXPECT_FALSE(project->SavePending());
    project->HandleNotification(MakeViewNotification(vnUnitsUpgraded, project->Units(), -1), nullptr);
    EXPECT_TRUE(project->SavePending());
    project->SaveIfPending();
    TKindsView view;
    project->RegisterView(&view);
    // A modification record handed to the project does not mark it for saving, unlike the units'
    // upgrade above.
    project->HandleNotification(MakeViewNotification(vnDocumentModified, nullptr, -1), nullptr);
    EXPECT_FALSE(project->SavePending());
    project->GetXMLProject()->SetModified();
    // The document's change reaches views as a single value change, and the project still has
    // nothing to save.
    EXPECT_EQ(view.Kinds, QList<int>({vnValueChanged}));
    EXPECT_FALSE(project->SavePending());
    project->UnregisterView(&view);
}

TEST_F(ProjectObjectTest, TheNavigatorListsAddressesFirstAndUnitsLast) {
    auto project = NewProject("Tree");
    // The adder is set globally, not per project, so it is taken out again after the tree is
    // built. It stands in for the definitions and adds one node between the address list and the
    // units.
    SetTreeViewDefinitionsAdder([](const TTreeViewDefinitionsRequest& request) {
        auto& tree = static_cast<TProjectNavigator&>(request.Tree);
        return TTreeNodeArray{tree.AddChildItem(request.ParentNode, QStringLiteral("System Radio Networks"),
                                                &request.Object, QStringLiteral("TTreeViewItem"))};
    });
    TRecordingNavigator navigator;
    project->BuildProjectNavigatorTree(nullptr, navigator, navigator.Root());
    // Building twice into the same root has to replace the first tree; otherwise the expected
    // lines would appear with their children doubled.
    project->BuildProjectNavigatorTree(nullptr, navigator, navigator.Root());
    SetTreeViewDefinitionsAdder({});
    EXPECT_EQ(
        navigator.Lines(),
        QStringList({"Tree [TTreeViewProjectNode]", "  IP Address List [TTreeViewUnitsIPAddressListNode]",
                     "  System Radio Networks [TTreeViewItem]", "  Units [TTreeViewUnitsNode]"}));
    // The temporary unique_ptr owns the frame and deletes it at the end of the statement.
    EXPECT_NE(std::unique_ptr<QObject>(project->CreateViewFrame(nullptr)), nullptr)
        << "the shell's project page";
    EXPECT_NE(std::unique_ptr<QObject>(project->Units()->CreateViewFrame(nullptr)), nullptr)
        << "the units page";
}

TEST_F(ProjectObjectTest, StartUpRegistersTheProjectAndNetworkClasses) {
    // Compares addresses: the registered project class has to be the very TProject class object,
    // not just one of the same name.
    EXPECT_EQ(TObjectBasic::ProjectClass(), &TProject::ClassRef());
    for (const char* name : {"TNetwork", "TNetworkList", "TNetworkGroup"})
        EXPECT_NE(FindObjectClass(QLatin1String(name)), nullptr) << name;
    auto project = NewProject("Classes");
    ASSERT_NE(project->GetSystemNetworks(), nullptr);
    ASSERT_NE(project->GetNetworkList(), nullptr);
    TObjectBase* network = AddNetwork(*project, "A", false);
    EXPECT_NE(AsNetwork(network), nullptr);
    EXPECT_EQ(network->GetProject(), project.get());
    EXPECT_EQ(project->Units()->GetProject(), project.get());
    // The units object has to be the project's first child, so code that adds children must keep
    // it in front.
    EXPECT_EQ(AsUnits(project->Children()->First()), project->Units());
    TExportListRegistryTessora& exports = FContext.ScriptExports();
    // Pairs each class with the script module that has to export it: the network classes under
    // ConfigObjs, the project and its units under ProjectObject.
    for (const auto& [module, cls] :
         {std::pair{"ConfigObjs", &TNetwork::ClassRef()}, std::pair{"ConfigObjs", &TNetworkGroup::ClassRef()},
          std::pair{"ConfigObjs", &TNetworkList::ClassRef()}, std::pair{"ProjectObject", &TUnits::ClassRef()},
          std::pair{"ProjectObject", &TProject::ClassRef()}})
        EXPECT_NE(exports.FindClassExport(QLatin1String(module), *cls), nullptr)
            << cls->ClassName().toStdString();
}
