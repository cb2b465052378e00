/*
 * Supplies a small object tree and a set of view definitions for tests of the view base classes.
 * Objects resolve slash-separated paths through their named children and end at a field list, so
 * references such as /Units or Units/Kind can be followed without a real project. The fixture
 * loads the definitions, then builds a root holding a list of three units and a site without
 * fields. Tests can build more objects from the definitions and register queries on the root. The
 * project class is a static setting that lasts from the fixture's constructor to its destructor.
 */
#include "ViewBasesTestSupport.h"

T_DEFINE_OBJECT_CLASS(TVTObject, TObjectBase)
T_DEFINE_OBJECT_CLASS(TVTProject, TVTObject)
T_DEFINE_OBJECT_CLASS(TVTList, TObjectListBase)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewProbe, TFrame_View)
T_DEFINE_FORM_VIEW_CLASS(TForm_ViewProbe, TForm_View)

namespace {

// Object definitions for the selectors and view definitions for the bases.
const char* const kViewBasesDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<TessoraDef>
  <Object ID="Site">
    <Fields>
      <Item ID="Kind" Type="TFieldString"/>
      <Item ID="Level" Type="TFieldInteger"/>
      <Item ID="State" Type="TFieldEnum">
        <FieldRange><min>0</min><max>1</max><EnumT><Enum><ID>OFF</ID></Enum><Enum><ID>ON</ID></Enum></EnumT></FieldRange>
      </Item>
    </Fields>
  </Object>

  <FrameView ID="Plain"/>
  <FrameView ID="Editing" EditMode="WorkingCopy"><FrameView ID="Inner"/></FrameView>

  <FrameView ID="Grand">
    <ObjQueries><ObjQuery ID="GQ" Type="TConfigObjListQuery" StructRefID="/Units"/></ObjQueries>
    <ViewOverride><ObjQueries><ObjQuery ID="GT" Type="TConfigObjListQuery" StructRefID="/Units"/></ObjQueries></ViewOverride>
  </FrameView>
  <FrameView ID="Middle" QueryRefID="Nowhere"><ViewOverride/></FrameView>
  <FrameView ID="Leaf" QueryRefID="GQ" ProjectQueryRefID="PQ"><ViewOverride ProjectQueryRefID="OQ"/></FrameView>
  <FrameView ID="OwnTable" ControlName="Own">
    <ObjQueries><ObjQuery ID="Mine" Type="TConfigObjListQuery" StructRefID="/Units"/></ObjQueries>
    <ViewOverride><ObjQueries><ObjQuery ID="Rows" Type="TConfigObjListQuery" StructRefID="/Units"/></ObjQueries></ViewOverride>
  </FrameView>
  <FrameView ID="Posting" OnRefreshPost="Post">
    <Script><Code><![CDATA[
var posts;
posts = posts || 0;
function Post(Owner, View) { posts = posts + 1; }
function Posts() { return posts; }
]]></Code></Script>
  </FrameView>

  <FrameView ID="Named" ControlName="X"/>
  <FrameView ID="AsIs" ControlName="X" ControlNameAsIs="yes"/>
  <FrameView ID="ByExt" CtrlNameExt="Ext" StructRefID="Units/Kind"/>
  <FrameView ID="ByPath" StructRefID="Units/Kind"/>
  <FrameView ID="BadName" ControlName="Bad Name"/>
  <FrameView ID="Holder"><FrameView/></FrameView>

  <FrameView ID="NoSelector"/>
  <FrameView ID="EmptySelector"><Selector/></FrameView>
  <FrameView ID="SecondOfTwo" RescaleDisable="yes">
    <Selector><Sel FieldRef="Kind" FieldVal="b"/><Sel FieldRef="Kind" FieldVal="a"/></Selector>
  </FrameView>
  <FrameView ID="NotOnMatch"><Selector><Sel FieldRef="Kind" FieldVal="a" Not="yes"/></Selector></FrameView>
  <FrameView ID="NotOnMissing"><Selector><Sel FieldRef="Nothing" FieldVal="a" Not="yes"/></Selector></FrameView>
  <FrameView ID="ChildrenFail">
    <Selector><Sel FieldRef="Kind" FieldVal="a"><Sel FieldRef="Level" FieldVal="4"/><Sel FieldRef="State" EnumID="OFF"/></Sel></Selector>
  </FrameView>
  <FrameView ID="ChildMatches">
    <Selector><Sel FieldRef="Kind" FieldVal="a"><Sel FieldRef="Level" FieldVal="4"/><Sel FieldRef="State" EnumID="ON"/></Sel></Selector>
  </FrameView>
  <FrameView ID="EnumIDMatch"><Selector><Sel FieldRef="State" EnumID="ON"/></Selector></FrameView>
  <FrameView ID="EnumValMatch"><Selector><Sel FieldRef="Level" EnumVal="5"/></Selector></FrameView>
  <FrameView ID="FieldValBeatsEnumID"><Selector><Sel FieldRef="Kind" FieldVal="a" EnumID="b"/></Selector></FrameView>
  <FrameView ID="NoComparison"><Selector><Sel FieldRef="Kind"/></Selector></FrameView>
  <FrameView ID="NoFieldRef"><Selector><Sel FieldVal="a"/></Selector></FrameView>
  <FrameView ID="ControlRef"><Selector><Sel CntrlRef="Button" FieldRef="Kind" FieldVal="a"/></Selector></FrameView>
  <FrameView ID="ControlRefNot"><Selector><Sel CntrlRef="Button" FieldRef="Kind" FieldVal="b" Not="yes"/></Selector></FrameView>
  <FrameView ID="Absolute"><Selector><Sel FieldRef="/Kind" FieldVal="a"/></Selector></FrameView>
  <FrameView ID="PresetEnumID"><Selector><Sel FieldRef="State" EnumID="ON"/></Selector></FrameView>
  <FrameView ID="PresetEnumVal"><Selector><Sel FieldRef="Level" EnumVal="5"/></Selector></FrameView>
  <FrameView ID="PresetEnumValOther"><Selector><Sel FieldRef="Level" EnumVal="6"/></Selector></FrameView>
  <FrameView ID="FirstRow">
    <ViewOverride><ObjQueries><ObjQuery ID="Rows" Type="TConfigObjListQuery" StructRefID="/Units"/></ObjQueries></ViewOverride>
    <Selector><Sel FieldRefOverride="A" FieldVal="3"/></Selector>
  </FrameView>
  <FrameView ID="FirstRowOther">
    <ViewOverride><ObjQueries><ObjQuery ID="Rows" Type="TConfigObjListQuery" StructRefID="/Units"/></ObjQueries></ViewOverride>
    <Selector><Sel FieldRefOverride="A" FieldVal="2"/></Selector>
  </FrameView>

  <FormView ID="Dialog" ControlName="Form_Dialog" ProjectQueryRefID="PQ" OnCreatePost="Created">
    <Caption>Edit Site</Caption>
    <Script><Code><![CDATA[
var created;
created = created || 0;
function Created(Owner, Form) { created = created + 1; }
function Count() { return created; }
]]></Code></Script>
    <ObjQueries><ObjQuery ID="FQ" Type="TConfigObjListQuery" StructRefID="/Units"/></ObjQueries>
    <ViewOverride><ObjQueries><ObjQuery ID="FT" Type="TConfigObjListQuery" StructRefID="/Units"/></ObjQueries></ViewOverride>
  </FormView>
  <FormView ID="Batch">
    <ViewOverride><ObjQueries><ObjQuery ID="BT" Type="TConfigObjListQuery" StructRefID="/Units"/></ObjQueries></ViewOverride>
  </FormView>
</TessoraDef>
)";

} // namespace

// Splits at the last slash: the left part names the owning object and the right part its field.
// "Units/Kind" asks the object Units for Kind, while a name without a slash is looked up in this
// object's own list. An owner that cannot be found gives null.
TFieldDynamic* TVTObject::FindField(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return FieldList()->FindField(path);
    TObjectBasic* owner = FindObject(path.left(slash));
    return owner ? owner->FindField(path.mid(slash + 1)) : nullptr;
}

// Resolves a path one step at a time, each child handling what remains. From Site, "/Units" goes
// to the root unchanged; the root drops the slash and finds its child Units. Since an empty path
// means the object itself, "/" names the root.
TObjectBasic* TVTObject::FindObject(const QString& path) {
    // Only the root strips the slash. Other objects pass the path on whole, so that it is read
    // from the top and not from their own children.
    if (path.startsWith(QLatin1Char('/')))
        return GetRoot() == this ? FindObject(path.mid(1)) : GetRoot()->FindObject(path);
    if (path.isEmpty())
        return this;
    QString head;
    QString rest;
    SplitObjectPath(path, head, rest);
    // The first child with the name decides the result. If the rest of the path fails below it, a
    // later child of the same name is not tried.
    for (const auto& [name, child] : Children)
        if (name == head)
            return rest.isEmpty() ? child : child->FindObject(rest);
    return nullptr;
}

TFieldInteger* TVTObject::AddField(const QString& name, int value) {
    auto field = TFieldDynamic::BuildNamed<TFieldInteger>(this, name);
    field->SetValueStr(QString::number(value));
    // The pointer is taken before the list receives the field, because the local holder may be
    // empty afterwards.
    TFieldInteger* added = field.get();
    FieldList()->AddField(field);
    return added;
}

// The item gets its name and its field A before it joins the list, so nothing finds it half
// filled. The release passes ownership to the list, and the returned pointer is only borrowed.
TVTObject* TVTList::AddItem(const QString& name, int a) {
    auto item = TObjectBasic::BuildWithParent<TVTObject>(this);
    item->SetName(name);
    item->AddField("A", a);
    TVTObject* added = item.get();
    Items().Add(item.release());
    return added;
}

ViewBasesTest::ViewBasesTest()
    : FApp(std::make_unique<TXMLApp>(nullptr)), FRoot(TObjectBasic::Build<TVTProject>()) {
    // The root already exists at this point, as the initializer list built it. The setting
    // outlives the fixture unless it is reset, which the destructor does.
    TObjectBasic::SetProjectClass(&TVTProject::ClassRef());
    FApp->LoadFromText(QString::fromUtf8(kViewBasesDefinitions));
    FApp->CreateReferenceManager();
    FRoot->SetName("Root");
    FUnits = FRoot->AddChild("Units", TObjectBasic::BuildWithParent<TVTList>(FRoot.get()));
    // Path lookup compares the name stored with the child entry, while SetName gives the object
    // its own name. The two are kept equal so that both ways of naming agree.
    FUnits->SetName("Units");
    // The values of A fall as the index rises: U0 has 3, U1 has 2 and U2 has 1. List order and
    // ascending order by A are therefore opposite, and a test can tell which one it got. With U0
    // as the first row, a selector on A matches 3 and not 2.
    for (int i = 0; i < 3; ++i)
        FUnits->AddItem("U" + QString::number(i), 3 - i);
    FSite = FRoot->AddChild("Site", TObjectBasic::BuildWithParent<TVTObject>(FRoot.get()));
    FSite->SetName("Site");
}

// This body runs before the members are destroyed, so the project class is already cleared when
// the root and its children go.
ViewBasesTest::~ViewBasesTest() {
    TObjectBasic::SetProjectClass(nullptr);
}

// Builds an object from the Object definition with this id, and the caller owns the result. An
// unknown id is recorded as a failure but does not stop here, so the null definition is still
// passed on.
std::unique_ptr<TObjectBase> ViewBasesTest::BuildObject(const QString& id, TObject* parent) {
    auto* definition = FApp->Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>(
        QStringLiteral("Object[@ID=\"%1\"]").arg(id), true);
    EXPECT_NE(definition, nullptr) << id.toStdString();
    return TObjectBasic::BuildFromDefinition<TObjectBase>(parent, definition, FApp.get(), FApp.get());
}

// Makes a query over the root's Units and registers it there. The id is what a view's
// ProjectQueryRefID refers to, so a query made as "PQ" fits the definitions that name PQ.
TConfigObjListQuery* ViewBasesTest::ProjectQuery(const QString& id) {
    FProjectQueries.push_back(TQueryViewBase::BuildFromXML<TConfigObjListQuery>(
        nullptr, FRoot.get(), QStringLiteral("<ObjQuery ID=\"%1\" StructRefID=\"Units\"/>").arg(id)));
    // The root is given a plain pointer and the fixture keeps the query itself. Adding more
    // queries may move the holders but not the queries, so pointers returned earlier stay usable.
    FRoot->RegisterView(FProjectQueries.back().get());
    return FProjectQueries.back().get();
}
