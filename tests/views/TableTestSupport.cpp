/*
 * Sets up what the table tests share: an application loaded from inline definitions, an owner
 * object built from them and the record list inside that owner. Tests fill the list through the
 * fixture and read the names back in order, while probe rows log what editors and grids ask of
 * them. A probe form adds a record from its show event and closes itself, so a modal add can
 * finish without a user. The view classes are registered before the definitions that name them are
 * loaded, and the list pointer stays usable only while the owner object lives.
 */
#include "TableTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "objectmodel/BooleanField.h"
#include "views/CellEditors.h"
#include "views/GridsOverride.h"
#include "views/ViewsRegistrations.h"

#include <QTimer>

T_DEFINE_LIST_ITEM_CLASS(TRowProbe, TListViewItem)
T_DEFINE_FORM_VIEW_CLASS(TForm_ViewAddOne, TForm_View)

namespace {

// A record list and the table definitions over it.
const char* const kTableDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<TessoraDef>
  <Object ID="Owner">
    <Table ID="Rows" MaxRows="20">
      <RecordDef ID="Row">
        <Fields>
          <Item ID="Name" Type="TFieldString"/>
          <Item ID="IsDefault" Type="TFieldBoolean"/>
          <Item ID="Locked" Type="TFieldBoolean"/>
        </Fields>
      </RecordDef>
    </Table>
  </Object>

  <GridView ID="Plain">
    <FieldSets><FieldSet><FDef><FN>Name</FN><FC>Name</FC></FDef></FieldSet></FieldSets>
  </GridView>
  <GridView ID="Numbered">
    <FieldSets>
      <FieldSet>
        <FDef><FN>RowNumber</FN><FC>#</FC></FDef>
        <FDef><FN>RecordIndex</FN><FC>Index</FC></FDef>
        <FDef><FN>Name</FN><FC>Name</FC></FDef>
      </FieldSet>
    </FieldSets>
  </GridView>
  <GridView ID="Filtered">
    <Script><Code>var seen; seen = seen || 0; function OnGridViewShowRow(Owner, Item, Row) { seen = seen + 1; return seen != 2; }</Code></Script>
    <FieldSets><FieldSet><FDef><FN>Name</FN><FC>Name</FC></FDef></FieldSet></FieldSets>
  </GridView>

  <FrameView ID="Manager" RefClass="TXMLReferenceFrameViewTableManager" pum_DisplayDefault="yes"
             AllowRowMove="yes" pum_DefaultFieldName="IsDefault">
    <Caption>Records</Caption>
    <GridView>
      <FieldSets>
        <FieldSet LockFieldRef="Locked">
          <FDef><FN>RecordIndex</FN><FC>#</FC></FDef>
          <FDef><FN>Name</FN><FC>Name</FC></FDef>
        </FieldSet>
      </FieldSets>
    </GridView>
    <FormView ID="Edit" Type="TForm_ViewAddOne"><Caption>Record</Caption></FormView>
    <Sort><SortField>Name</SortField></Sort>
  </FrameView>
  <FrameView ID="MissingLock" RefClass="TXMLReferenceFrameViewTableManager" pum_DisplayDefault="yes"
             pum_DefaultFieldName="IsDefault">
    <GridView>
      <FieldSets><FieldSet LockFieldRef="Nowhere"><FDef><FN>Name</FN><FC>Name</FC></FDef></FieldSet></FieldSets>
    </GridView>
  </FrameView>
  <FrameView ID="Scripted" RefClass="TXMLReferenceFrameViewTableManager" pum_DisplayDefault="yes"
             pum_DefaultFieldName="IsDefault" OnAllowDeleteItem="AllowDelete">
    <Script><Code><![CDATA[
var allow;
var confirm;
if (allow === undefined) { allow = true; confirm = false; }
function Answer(a, c) { allow = a; confirm = c; }
function AllowDelete(Sender, Obj, Item, Var) { Var.Delete = allow; Var.Confirm = confirm; }
]]></Code></Script>
    <GridView>
      <FieldSets><FieldSet><FDef><FN>Name</FN><FC>Name</FC></FDef></FieldSet></FieldSets>
    </GridView>
  </FrameView>
</TessoraDef>
)";

} // namespace

// InitItem takes no argument, so the heading choice reaches it through the static flag, which must
// be set before the row is built. It is cleared straight afterwards so that rows built later start
// as data rows. The texts arrive last and cannot be used by InitItem.
std::unique_ptr<TRowProbe> TRowProbe::Make(const QStringList& texts, bool heading) {
    MakeHeading = heading;
    auto row = TListViewItem::BuildWithIndex<TRowProbe>(nullptr, nullptr, -1, nullptr);
    MakeHeading = false;
    row->Texts = texts;
    return row;
}

// The position arguments are ignored: only the content is logged, spin values as decimal text. An
// editor of another kind leaves no entry.
void TRowProbe::CellEdited(QObject* editor, int, int, int) {
    if (const TEditTemp* text = AsEditTemp(editor))
        Edited.append(text->text());
    else if (const TSpinEditTemp* spin = AsSpinEditTemp(editor))
        Edited.append(QString::number(spin->Value()));
}

// The field id picks the text while the column only places the editor, so the two may differ. A
// request for row 2, column 1 logs "2,1"; an id beyond the texts opens an empty editor.
void TRowProbe::EditCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, int column,
                         int fieldId) {
    EditedCells.append(QStringLiteral("%1,%2").arg(gridRow).arg(column));
    LastEditor = CreateTextEditor(nullptr, this, Texts.value(fieldId), AsDrawGrid(grid), gridRow, column,
                                  CurrentLine(), properties, [this](QObject*) { EditorClosed(); });
}

void TForm_ViewAddOne::showEvent(QShowEvent* event) {
    TForm_View::showEvent(event);
    // The zero timer lets showEvent return before the form closes. With the form as context
    // object, the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (TObjectListBase* list = AsObjectListBase(Container())) {
            std::unique_ptr<TObjectBase> item = list->CreateItem();
            item->FindField(QStringLiteral("Name"))->SetValueStr(NextName);
            list->AddObject(std::move(item), false);
        }
        // Reached even when the container is not a list, so the form closes in that case too, with
        // no record added.
        SetModalResult(mrOk);
    });
}

TableTest::TableTest() : FApp(std::make_unique<TXMLApp>(nullptr)) {
    RegisterViewsClasses();
    RegisterViewClass(TForm_ViewAddOne::ClassRef());
    FApp->LoadFromText(QString::fromUtf8(kTableDefinitions));
    FApp->CreateReferenceManager();
    FOwner = TObjectBasic::BuildFromDefinition<TObjectBase>(
        nullptr,
        FApp->Definitions()->FindOrCreateByPath<TXMLReferenceBaseObject>("Object[@ID=\"Owner\"]", true),
        FApp.get(), FApp.get());
    FRows = AsObjectListBase(FOwner->FindObjectBase(QStringLiteral("Rows")));
}

// Members go in reverse order of declaration, so the owner object is destroyed before the
// application it was built with.
TableTest::~TableTest() = default;

// The fields are filled while the item is still held here, because the move hands it to the list.
// The returned pointer is borrowed from the list.
TObjectBase* TableTest::Put(const QString& name, bool isDefault, bool locked) {
    std::unique_ptr<TObjectBase> item = FRows->CreateItem();
    item->FindField(QStringLiteral("Name"))->SetValueStr(name);
    AsFieldBoolean(item->FindField(QStringLiteral("IsDefault")))->SetAsBoolean(isDefault);
    AsFieldBoolean(item->FindField(QStringLiteral("Locked")))->SetAsBoolean(locked);
    return AsObjectBase(FRows->AddObject(std::move(item), false));
}

QStringList TableTest::Names() const {
    QStringList names;
    for (int i = 0; i < FRows->Count(); ++i)
        names.append(AsObjectBase(FRows->GetItem(i))->FindField(QStringLiteral("Name"))->GetValueStr());
    return names;
}
