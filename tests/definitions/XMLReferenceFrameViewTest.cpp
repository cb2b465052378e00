/*
 * Checks the view objects that the definition classes build from one XML fixture,
 * definitions/FrameViews.xml. The fixture class registers the extra classes and loads the document
 * before each test; a test then asks for a definition by element name and ID and compares its
 * accessors with the expected values. Child lists are compared as "ID:class" strings, so one
 * comparison covers order, identity and the class chosen. Much of the rest pins what comes back
 * for absent elements, indexes out of range and names in the wrong case.
 */
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLReferenceClassRegistry.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "platform/SysUtils.h"

#include "DefinitionDocumentTest.h"
#include "common/Printers.h"
#include "common/Raised.h"

namespace {

// Has no behaviour of its own; the tests need a distinct class reference that a field definition
// can resolve to, compared by address in FieldViewClass().
class TTestFieldViewClass : public TObject {
    T_DECLARE_CLASS(TTestFieldViewClass)
};
T_DEFINE_CLASS(TTestFieldViewClass, TObject)

class TTestTreeItem : public TObject {
    T_DECLARE_CLASS(TTestTreeItem)
};
T_DEFINE_CLASS(TTestTreeItem, TObject)

// Named by "RefClass" where the table builds directly, and where the factory picks it.
class TTestGroupBox : public TXMLReferenceFieldViewGroupBox {
    T_DECLARE_CLASS(TTestGroupBox)
public:
    using TXMLReferenceFieldViewGroupBox::TXMLReferenceFieldViewGroupBox;
};
T_DEFINE_REFERENCE_CLASS(TTestGroupBox, TXMLReferenceFieldViewGroupBox)

class ViewDefinitions : public DefinitionDocumentTest {
protected:
    // Registration comes before Load so that a class name met while definitions are being built
    // can already be found. Field view classes and tree item classes go in through their own
    // calls, apart from the reference classes.
    void SetUp() override {
        RegisterReferenceClass(TXMLReferenceControlObjectGUI::ClassRef());
        RegisterReferenceClass(TXMLReferenceFieldsView::ClassRef());
        RegisterReferenceClass(TTestGroupBox::ClassRef());
        RegisterFieldViewClass(TTestFieldViewClass::ClassRef());
        RegisterViewClass(TTestTreeItem::ClassRef());
        Load("definitions/FrameViews.xml");
    }
    // "ID:class" of each definition.
    static QStringList Described(const TXMLReferenceObjectArray& items) {
        // Keeps the order of the input, so an element built in the wrong place fails the
        // comparison just as a missing one does. The items must not be null.
        QStringList described;
        for (const TXMLReferenceObject* item : items)
            described.append(item->ID() + ":" + item->ClassName());
        return described;
    }
};

} // namespace

TEST_F(ViewDefinitions, FrameDispatchKeepsDocumentOrderAndTheFirstGridView) {
    TXMLReferenceFrameView* frame = Definition<TXMLReferenceFrameView>("FrameView", "Frame");
    ASSERT_NE(frame, nullptr);
    // Five children come back in order, with no grid view among them; Grid1 is reached through
    // GridViewDesc() instead and is still owned by the frame.
    EXPECT_EQ(Described(frame->Views()),
              QStringList({"F1:TXMLReferenceFieldView", "Form:TXMLReferenceFormView",
                           "Box:TXMLReferenceFieldViewGroupBox", "C2:TXMLReferenceControlObjectGUI",
                           "Sub:TXMLReferenceFrameView"}));
    EXPECT_EQ(frame->GetItems(), frame->Views());
    ASSERT_NE(frame->GridViewDesc(), nullptr);
    EXPECT_EQ(frame->GridViewDesc()->ID(), "Grid1");
    EXPECT_EQ(frame->GridViewDesc()->Owner(), frame);
    EXPECT_TRUE(frame->UsesPageControls());
    // The nested frame's PageControls() text is "on", yet UsesPageControls() is false, so a
    // non-empty text is not enough to switch page controls on.
    EXPECT_FALSE(AsXMLReferenceFrameView(frame->Views().last())->UsesPageControls());
    EXPECT_EQ(AsXMLReferenceFrameView(frame->Views().last())->PageControls(), "on");

    // Position 2 is "Box" in the list checked above; the cast is needed because Views() hands out
    // base class pointers.
    auto* box = dynamic_cast<TXMLReferenceFieldViewGroupBox*>(frame->Views().at(2));
    ASSERT_NE(box, nullptr);
    // C1 inside the box is a plain TXMLReferenceControlObject, while C2 directly in the frame is
    // the GUI class, which can hold views of its own.
    EXPECT_EQ(Described(box->Views()),
              QStringList({"C1:TXMLReferenceControlObject", "F2:TXMLReferenceFieldView"}));
    EXPECT_EQ(box->TopGap(), 4);
    EXPECT_EQ(box->LeftGap(), 0);
    // One sum stands in for three checks: with no negative gaps it is 0 only when all three are 0.
    EXPECT_EQ(box->BottomGap() + box->VerticalGap() + box->RightGap(), 0);

    auto* control = dynamic_cast<TXMLReferenceControlObjectGUI*>(frame->Views().at(3));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Described(control->Views()), QStringList({"InControl:TXMLReferenceFormView"}));

    TXMLReferenceFieldView* field = AsXMLReferenceFieldView(frame->Views().first());
    // Class references are compared by address, so this holds only for the very class registered
    // in SetUp.
    EXPECT_EQ(field->FieldViewClass(), &TTestFieldViewClass::ClassRef());
    EXPECT_EQ(field->FieldWidth(), 120);
    EXPECT_EQ(field->GetUnits(), "mA");
    // The cast helpers answer null for a view of another kind rather than raising, so callers can
    // use them as a type test.
    EXPECT_EQ(AsXMLReferenceFieldView(frame), nullptr);
    EXPECT_EQ(AsXMLReferenceFormView(frame), nullptr);
}

TEST_F(ViewDefinitions, FormIgnoresGridViewAndNestedFormView) {
    TXMLReferenceFormView* form = Definition<TXMLReferenceFormView>("FormView", "Form");
    ASSERT_NE(form, nullptr);
    // D and E are both group boxes, but E comes out as the registered subclass, which shows the
    // factory's choice of class at work.
    EXPECT_EQ(Described(form->Views()), QStringList({"A:TXMLReferenceFieldView", "B:TXMLReferenceFrameView",
                                                     "C:TXMLReferenceControlObject",
                                                     "D:TXMLReferenceFieldViewGroupBox", "E:TTestGroupBox"}));
    EXPECT_EQ(AsXMLReferenceFormView(form), form);
}

TEST_F(ViewDefinitions, OnlyTheFirstOfFieldParamsAndFieldParamsLCounts) {
    TXMLReferenceFieldView* listAfter = Definition<TXMLReferenceFieldView>("FieldView", "ListAfter");
    // Here the list counts: Params() returns the list's current item, and the field has no params
    // object directly beneath it.
    ASSERT_NE(listAfter->ParamsList(), nullptr);
    EXPECT_EQ(listAfter->ParamsList()->ParamsItems().size(), 2);
    EXPECT_EQ(listAfter->Params(), listAfter->ParamsList()->Current());
    EXPECT_TRUE(listAfter->Params()->NoChange());
    EXPECT_EQ(listAfter->GetChildrenOfClass(TXMLReferenceFieldViewParams::ClassRef()).size(), 0);

    TXMLReferenceFieldView* paramsFirst = Definition<TXMLReferenceFieldView>("FieldView", "ParamsFirst");
    // The opposite case: with single params in force there is no list, and the params object
    // belongs to the field itself.
    EXPECT_EQ(paramsFirst->ParamsList(), nullptr);
    const TXMLReferenceFieldViewParams* params = paramsFirst->Params();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->Owner(), paramsFirst);
    // The flags are compared by position, so the expected values must stay in the same order as
    // the accessors.
    EXPECT_EQ(QList<bool>({params->NoChange(), params->Unique(), params->UniqueWarn(), params->InitNew(),
                           params->ReadOnly(), params->NoBlanks()}),
              QList<bool>({false, true, true, true, false, false}));
    Variant minValue, maxValue, defaultValue;
    // Fills all three arguments by reference. A limit that is not given comes back as a null
    // Variant, which differs from an empty or zero value.
    params->GetLimits(minValue, maxValue, defaultValue);
    EXPECT_EQ(minValue.ToString(), "0");
    EXPECT_EQ(maxValue.ToString(), "100");
    EXPECT_TRUE(defaultValue.IsNull());
    EXPECT_EQ(params->InitNode().NodeValue(), "5");
    // An absent node is a null node object, tested with IsNull(), not a null pointer.
    EXPECT_TRUE(params->Init2Node().IsNull());
    ASSERT_NE(params->EnumTypeView(), nullptr);
    EXPECT_EQ(params->EnumTypeView()->IndexOfID("X"), 0);
    // -1 means no width was given; F1 in the frame test reads 120.
    EXPECT_EQ(paramsFirst->FieldWidth(), -1);

    TXMLReferenceFieldView* none = Definition<TXMLReferenceFieldView>("FieldView", "NoParams");
    EXPECT_EQ(none->Params(), nullptr);
    EXPECT_EQ(none->ParamsList(), nullptr);
    EXPECT_EQ(none->FieldViewClass(), nullptr);
    EXPECT_EQ(none->FieldWidth(), -1);

    // Requested as a plain field view, but the object built is the registered
    // TXMLReferenceFieldsView, so a cast is needed to reach its inner FieldViews().
    auto* several =
        dynamic_cast<TXMLReferenceFieldsView*>(Definition<TXMLReferenceFieldView>("FieldView", "Several"));
    ASSERT_NE(several, nullptr);
    EXPECT_EQ(Described(several->FieldViews()),
              QStringList({"N1:TXMLReferenceFieldView", "N2:TXMLReferenceFieldView"}));
}

TEST_F(ViewDefinitions, EnumerationViewTextsValuesAndBadIndexes) {
    TXMLReferenceEnumTypeView* enumView = Definition<TXMLReferenceEnumTypeView>("EnumTV", "Enum");
    ASSERT_EQ(enumView->GetCount(), 3);
    // Captions are joined with CRLF and empty ones keep their place: "Caption", "" and "OnlyID"
    // give a blank line in the middle, so line numbers still match entry indexes.
    EXPECT_EQ(enumView->GetCaptions(), "Caption\r\n\r\nOnlyID");
    EXPECT_EQ(enumView->GetEntry(0)->DisplayText(), "Caption");
    EXPECT_EQ(enumView->GetEntry(1)->DisplayText(), "");
    // With no C on the entry, the display text falls back to its ID.
    EXPECT_EQ(enumView->GetEntry(2)->DisplayText(), "OnlyID");
    EXPECT_FALSE(enumView->GetEntry(2)->HasC());
    EXPECT_TRUE(enumView->GetEntry(2)->HasID());

    // ID lookups are case-sensitive; a miss gives "" for a caption and -1 for an index.
    EXPECT_EQ(enumView->GetCaptionByID("CID"), "Caption");
    EXPECT_EQ(enumView->GetCaptionByID("cid"), "");
    EXPECT_EQ(enumView->IndexOfID("OnlyID"), 2);
    EXPECT_EQ(enumView->IndexOfID("onlyid"), -1);
    EXPECT_EQ(enumView->IndexOfValue(7), 2);
    EXPECT_EQ(enumView->IndexOfValue(9), -1);
    // Indexes 0 and 1 give 3 and 0, while -1 and 3 lie outside the three entries and give -1.
    EXPECT_EQ(QList<int>({enumView->GetValue(0), enumView->GetValue(1), enumView->GetValue(-1),
                          enumView->GetValue(3)}),
              QList<int>({3, 0, -1, -1}));
    EXPECT_EQ(enumView->GetEntry(3), nullptr);
}

TEST_F(ViewDefinitions, FieldSetAccessorsAndColumnIndexes) {
    TXMLRefGridViewDesc* grid = Definition<TXMLRefGridViewDesc>("GridView", "Grid");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->GridScript(), nullptr);
    EXPECT_EQ(grid->Script(), grid->GridScript());
    TXMLReferenceFieldSets* sets = grid->FieldSets();
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->GetFieldSetCount(), 2);
    // With two sets the valid indexes are 0 and 1. Anything outside gives null, a count of 0 or an
    // empty string, depending on the accessor, so callers need no range check first.
    EXPECT_EQ(sets->GetFieldSet(-1), nullptr);
    EXPECT_EQ(sets->GetFieldSet(2), nullptr);
    EXPECT_EQ(sets->GetFieldSet(0)->LockFieldRef(), "Locked");
    EXPECT_EQ(QList<int>({sets->GetColumnCount(0), sets->GetColumnCount(1), sets->GetColumnCount(2)}),
              QList<int>({3, 2, 0}));
    EXPECT_EQ(sets->GetColumnFieldName(0, 1), "Address");
    EXPECT_EQ(sets->GetColumnCaption(0, 1), "Address caption");
    EXPECT_EQ(sets->GetColumnCaption(1, 0), "");
    // Set 0 has three columns, so column 3 is one past the end.
    EXPECT_EQ(sets->GetColumnFieldName(0, 3), "");
    EXPECT_EQ(sets->GetColumnCaption(-1, 0), "");
    EXPECT_EQ(sets->GetFieldDef(0, -1), nullptr);
    EXPECT_EQ(sets->GetFieldCaption(0, "Name"), "Name caption");
    // Field names are matched case-sensitively, as IDs are.
    EXPECT_EQ(sets->GetFieldCaption(0, "name"), "");
    EXPECT_EQ(sets->GetFieldCaption(5, "Name"), "");

    TXMLReferenceFieldDef* column = sets->GetFieldDef(0, 0);
    ASSERT_EQ(AsXMLReferenceFieldDef(column), column);
    EXPECT_EQ(column->FieldWidth(), 40);
    // The column at position 0 still reads -1, so ColumnIndex() must not be taken for the position
    // in the set.
    EXPECT_EQ(column->ColumnIndex(), -1);
    ASSERT_NE(column->EnumTypeView(), nullptr);
    EXPECT_EQ(column->EnumTypeView()->GetCaptions(), "A");

    TIntegerArrayArray indexes;
    // Builds one row per field set, numbering its columns from 0: three columns give {0, 1, 2} and
    // two give {0, 1}.
    sets->BuildColumnIndexes(indexes);
    EXPECT_EQ(indexes, TIntegerArrayArray({{0, 1, 2}, {0, 1}}));
    // Hiding overwrites the slot with -1 and removes nothing, so later calls can still use the
    // original column numbers. The last two calls name a set and a column that do not exist and
    // change nothing.
    TXMLReferenceFieldSets::HideColumn(indexes, 0, 1);
    TXMLReferenceFieldSets::HideColumn(indexes, 1, 0);
    TXMLReferenceFieldSets::HideColumn(indexes, 2, 0);
    TXMLReferenceFieldSets::HideColumn(indexes, 0, 3);
    EXPECT_EQ(indexes, TIntegerArrayArray({{0, -1, 2}, {-1, 1}}));
    // Drops the -1 slots but keeps the surviving column numbers: {0, -1, 2} becomes {0, 2}.
    // Positions then no longer equal column numbers, so hiding has to come before compacting.
    TXMLReferenceFieldSets::CompactColumnIndexes(indexes);
    EXPECT_EQ(indexes, TIntegerArrayArray({{0, 2}, {1}}));
}

TEST_F(ViewDefinitions, GridViewFailureNamesTheCaughtMessage) {
    QString conversion;
    // Takes the conversion message from a real failure instead of spelling it out, so the test
    // does not depend on its wording.
    try {
        StrToInt("abc");
    } catch (const Exception& e) {
        conversion = e.Message();
    }
    // Also catches StrToInt not raising at all, which would leave the text empty and weaken the
    // comparison below.
    ASSERT_FALSE(conversion.isEmpty());
    // The raised text carries the exception class, the grid's own message, a blank line and then
    // the message of the inner error.
    EXPECT_EQ(RaisedText([this] { Definition<TXMLRefGridViewDesc>("GridView", "BadGrid"); }),
              "EXMLRefGridView: Error loading Grid View Description \r\n\r\n" + conversion);
}

TEST_F(ViewDefinitions, TableManagerReadsItsWordsAfterTheFrame) {
    // Registry names are case-sensitive: the spelling with a small "t" in "table" finds nothing.
    EXPECT_NE(FindReferenceClass("TXMLReferenceFrameViewTableManager"), nullptr);
    EXPECT_EQ(FindReferenceClass("TXMLReferenceFrameViewtableManager"), nullptr);
    TXMLReferenceFrameViewTableManager* table =
        AsXMLReferenceTableManagerView(Definition<TXMLReferenceFrameView>("FrameView", "Table"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->DisplayDefault());
    EXPECT_FALSE(table->AllowRowMove());
    EXPECT_EQ(table->DefaultFieldName(), "IsDefault");
    EXPECT_EQ(table->OnAllowDeleteItem(), "AllowDelete");
    ASSERT_NE(table->Sort(), nullptr);
    EXPECT_EQ(table->Sort()->SortField(), "Name");
    EXPECT_EQ(Described(table->Views()), QStringList({"T1:TXMLReferenceFieldView"}));
    // An ordinary frame is not a table manager, so the helper gives null.
    EXPECT_EQ(AsXMLReferenceTableManagerView(Definition<TXMLReferenceFrameView>("FrameView", "Frame")),
              nullptr);
}

TEST_F(ViewDefinitions, TreeViewNodes) {
    TXMLReferenceTreeView* root = Definition<TXMLReferenceTreeView>("TVNView", "Root");
    ASSERT_EQ(AsXMLReferenceTreeView(root), root);
    // Image indexes that are not given read as -1; here just the selected index, 2, is set.
    EXPECT_EQ(QList<int>({root->ImgIndex(), root->SelIndex(), root->StateIndex(), root->ExpandedIndex()}),
              QList<int>({-1, 2, -1, -1}));
    EXPECT_EQ(root->Caption(), "Network");
    EXPECT_EQ(root->ParentNode(), "Project");
    EXPECT_EQ(root->SiblingNode(), "Units");
    EXPECT_EQ(root->TreeItemClass(), &TTestTreeItem::ClassRef());
    // Child nodes are tree views themselves, so the same accessors work at the next level down.
    ASSERT_EQ(Described(root->Nodes()),
              QStringList({"Child:TXMLReferenceTreeView", "Child2:TXMLReferenceTreeView"}));
    EXPECT_EQ(AsXMLReferenceTreeView(root->Nodes().first())->ImgIndex(), 5);
}

TEST_F(ViewDefinitions, UnitFrameViewReadsItsElementsAfterTheFrame) {
    TXMLReferenceUnitFrameView* unit = Definition<TXMLReferenceUnitFrameView>("UnitFrameView", "Unit");
    ASSERT_EQ(AsXMLReferenceUnitFrameView(unit), unit);
    // HasSubClassFieldRef() tells an empty reference from an absent one: the text here is "" yet
    // the flag is true, while the "Bare" unit below gives false.
    EXPECT_TRUE(unit->HasSubClassFieldRef());
    EXPECT_EQ(unit->SubClassFieldRef(), "");
    EXPECT_EQ(unit->SubClassTrans(), nullptr);
    EXPECT_EQ(unit->Prog(), nullptr);
    EXPECT_EQ(Described(unit->Views()), QStringList({"U1:TXMLReferenceFieldView"}));
    ASSERT_NE(unit->MonitorComms(), nullptr);
    EXPECT_EQ(unit->MonitorComms()->ClassName(), "TXMLRefUnitMonitorCommForm");
    // The monitor form keeps its own view list: M1 appears here and not among the unit's Views(),
    // which hold U1 alone.
    EXPECT_EQ(Described(unit->MonitorComms()->Views()), QStringList({"M1:TXMLReferenceFieldView"}));

    TXMLReferenceUnitFrameView* bare = Definition<TXMLReferenceUnitFrameView>("UnitFrameView", "Bare");
    EXPECT_FALSE(bare->HasSubClassFieldRef());
    EXPECT_EQ(bare->MonitorComms(), nullptr);
    EXPECT_EQ(AsXMLReferenceUnitFrameView(Definition<TXMLReferenceFrameView>("FrameView", "Frame")), nullptr);
}
