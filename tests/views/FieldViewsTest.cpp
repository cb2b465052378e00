/*
 * Checks how fields get their views: the registry from class names to view and definition classes,
 * the frame a field makes for itself, the check box that writes to its field, and the address
 * views that can show another unit's address. The definitions are looked up by ID in the fixture's
 * inline definitions, and units by index, with 0 for Unit1. Steps within a test build on each
 * other, since a value set through one view is read by the next.
 */
#include "FieldKindsTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/ConfigObjectTableView.h"
#include "definitions/XMLReferenceFieldView.h"
#include "objectmodel/AddressFields.h"
#include "views/FieldViews.h"
#include "views/FrameViewFieldCheckBox.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewFieldMACAddress.h"
#include "views/FrameViewFieldSpinEdit.h"
#include "views/FrameViewFieldString.h"
#include "views/ViewBuilder.h"

#include <QLineEdit>
#include <QTest>

namespace {

using FieldViews = FieldKindsTest;

// A check box config field made and bound as the view builder does.
TCheckBoxConfigField* BindCheckBox(QWidget* host, TObject* field, TXMLReferenceFieldView* definition) {
    auto* box = new TCheckBoxConfigField(host);
    box->BindField(host, field, definition);
    return box;
}

} // namespace

TEST_F(FieldViews, EachRegisteredNameBuildsItsClassAndReadsItsElementWithItsDefinitionClass) {
    const struct {
        const char* name;
        const char* definitionClass;
    } rows[] = {
        {"TFrame_ViewFieldString", ""},
        {"TCheckBoxConfigField", ""},
        {"TFrame_ViewFieldCheckBox", "TXMLReferenceCheckBoxView"},
        {"TFrame_ViewFieldComboBox", "TXMLRefFrameViewFieldComboBox"},
        {"TFrame_ViewFieldMACAddress", ""},
        {"TFrame_ViewFieldIOSelector", "TXMLRefFieldViewIOSelector"},
        {"TViewFieldDynamic", "TXMLReferenceFieldView"},
        {"TViewFieldInteger", ""},
        {"TTableIPAddressOverrideView", ""},
        {"TTableSubnetMaskOverrideView", ""},
        {"TFrame_ViewFieldDynamicInt", "TXMLReferenceFieldViewInt"},
        {"TFrame_ViewFieldSpinEdit", "TXMLReferenceFieldViewSpinEdit"},
        {"TViewFieldIPAddress", ""},
        {"TViewFieldSubnetMask", ""},
        {"TFrame_ViewFieldIPAddress", "TXMLRefFrameViewFieldIPAddress"},
        {"TFrame_ViewFieldIPAddressLookup", "TXMLRefFieldIPAddressLookupView"},
        {"TFrame_ViewFieldIPAddressLookupAndBoolean", "TXMLRefFieldIPAddressLookupAndBooleanView"},
        {"TFrame_ViewFieldIPNetworkAndSubnet", "TXMLReferenceIPNetworkAndSubnet"},
        {"TFrame_ViewFieldIPAddressAndSubnet", ""},
    };
    // The size check keeps the table complete: a class registered without a row here fails at once
    // instead of going untested.
    ASSERT_EQ(FieldViewClassRows().size(), std::size(rows));
    for (const auto& row : rows) {
        const TClassRefInfo* info = FindFieldViewClassInfo(row.name);
        ASSERT_NE(info, nullptr) << row.name;
        EXPECT_EQ(info->ClassRef->ClassName(), row.name);
        EXPECT_EQ(info->DataClass ? info->DataClass->ClassName() : QString(), row.definitionClass)
            << row.name;
        // The factory is tried only for descendants of TFrame_ViewFieldDynamic; the other classes
        // are checked by name alone. The built frame must report the row's own name, which catches
        // a registration that makes a base class instead.
        if (info->ClassRef->InheritsFrom(TFrame_ViewFieldDynamic::ClassRef())) {
            TFrame_ViewFieldDynamic* frame = TFrame_ViewFieldDynamic::BuildOfClassForField(
                *info->ClassRef, FHost.get(), nullptr, nullptr, nullptr, FHost.get());
            EXPECT_EQ(frame->ClassName(), row.name);
        }
    }
    // A definition's @Type picks the definition class.
    EXPECT_NE(dynamic_cast<TXMLReferenceFieldViewSpinEdit*>(FieldView("Hex")), nullptr);
    EXPECT_NE(dynamic_cast<TXMLReferenceCheckBoxView*>(FieldView("ModeBox")), nullptr);
    EXPECT_NE(dynamic_cast<TXMLRefFrameViewFieldComboBox*>(FieldView("Combo")), nullptr);
    EXPECT_NE(dynamic_cast<TXMLReferenceFieldViewInt*>(FieldView("Abstract")), nullptr);
}

TEST_F(FieldViews, FieldsMakeTheDefaultFrameOfTheirKind) {
    const struct {
        const char* field;
        const char* frame;
    } cases[] = {{"Name", "TFrame_ViewFieldString"},
                 {"On", "TFrame_ViewFieldCheckBox"},
                 {"Address", "TFrame_ViewFieldSpinEdit"},
                 {"Level", ""},
                 {"Hardware", ""}};
    for (const auto& c : cases) {
        QObject* made = Field(0, c.field)->CreateFrameView(FHost.get());
        // The cast gives null both when the field makes no view and when it makes one of another
        // kind, so the rows Level and Hardware only say that no TFrame_ViewFieldDynamic comes
        // back.
        auto* frame = dynamic_cast<TFrame_ViewFieldDynamic*>(made);
        EXPECT_EQ(frame ? frame->ClassName() : QString(), c.frame) << c.field;
        if (frame) {
            EXPECT_EQ(frame->FieldDynamic(), Field(0, c.field));
        }
    }
}

TEST_F(FieldViews, AScriptReadsTheShownValueOfAFieldFrame) {
    auto* frame = FrameOf<TFrame_ViewFieldString>("Name", Unit(0));
    frame->Edit_FieldValue->setText("Typed");
    // setText does not emit textEdited, which Qt keeps for edits by the user, so the signal is
    // emitted by hand.
    Q_EMIT frame->Edit_FieldValue->textEdited("Typed");
    EXPECT_EQ(Seen(), "Typed");
}

TEST_F(FieldViews, ACheckBoxConfigFieldFollowsItsFieldAndEditMode) {
    auto* unbound = BindCheckBox(FHost.get(), nullptr, FieldView("ConfigBox"));
    EXPECT_TRUE(unbound->isChecked()) << "dflt 1 without a field";
    EXPECT_EQ(unbound->text(), "Enabled");
    EXPECT_EQ(unbound->GetFieldName(), "On");

    auto* box = BindCheckBox(FHost.get(), Field(0, "On"), FieldView("ConfigBox"));
    EXPECT_FALSE(box->isChecked()) << "the field's value wins";
    int changes = 0;
    // The handler is set after binding, so the count covers the click alone.
    box->SetOnChange([&](QObject*) { ++changes; });
    box->click();
    EXPECT_EQ(Value(0, "On"), "1");
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(box->GetFieldValues().size(), 1);
    EXPECT_TRUE(box->GetFieldValues().first().Value.ToBoolean());

    // The click above left On at 1, so this box starts checked. Its own click would switch it off;
    // ReadOnly restores the check mark and the field still holds 1.
    auto* readOnly = BindCheckBox(FHost.get(), Field(0, "On"), FieldView("ConfigBoxReadOnly"));
    readOnly->click();
    EXPECT_TRUE(readOnly->isChecked()) << "ReadOnly puts the old state back";
    EXPECT_EQ(Value(0, "On"), "1");
    // ConfigBox is the definition that accepted a click above, so here the refusal comes from the
    // field Fixed itself.
    auto* fixed = BindCheckBox(FHost.get(), Field(0, "Fixed"), FieldView("ConfigBox"));
    fixed->click();
    EXPECT_FALSE(fixed->isChecked());
    EXPECT_TRUE(fixed->UpdateVisibility());
}

TEST_F(FieldViews, AnAddressViewFindsItsOverrideSourceOnlyWithAViewOverride) {
    SetValue(0, "IP", "10.0.0.5");
    SetValue(1, "IP", "10.0.0.7");
    const auto view = BuildViewObjectOfClass(QStringLiteral("TViewFieldIPAddress"), Unit(1), Field(1, "IP"),
                                             FieldView("IPView"));
    auto* source = dynamic_cast<IFieldSourceView*>(view.get());
    ASSERT_NE(source, nullptr);
    view->Refresh();
    EXPECT_EQ(source->GetViewField(), Field(1, "IP"));
    EXPECT_EQ(source->GetSourceField(), Field(0, "IP"));
    EXPECT_EQ(static_cast<TViewFieldIPAddress*>(view.get())->SourceIPAddress(), Field(0, "IP"));

    const auto plain = BuildViewObjectOfClass(QStringLiteral("TViewFieldSubnetMask"), Unit(1), Field(1, "IP"),
                                              FieldView("IPPlain"));
    ASSERT_NE(plain, nullptr);
    plain->Refresh();
    EXPECT_EQ(dynamic_cast<IFieldSourceView*>(plain.get())->GetSourceField(), nullptr);
    EXPECT_EQ(static_cast<TViewFieldDynamic*>(plain.get())->GetValue().ToString(), "10.0.0.7");
}

TEST_F(FieldViews, AnAddressCellSortsByItsSourceAndWithoutAnOverrideByItsOwnAddress) {
    // The addresses are chosen so that following a source changes the order: unit 1 holds the
    // lowest, its source unit 0 the highest, and unit 2 lies between them.
    SetValue(0, "IP", "10.0.0.9");
    SetValue(1, "IP", "10.0.0.1");
    SetValue(2, "IP", "10.0.0.5");
    TConfigObjTableView table(nullptr, nullptr);
    for (int i = 0; i < 3; ++i)
        table.AddRowForObject(Unit(i), -1);
    auto row = [&](int index) { return dynamic_cast<TConfigObjRowView*>(table.GetRow(index)); };
    ASSERT_NE(row(0), nullptr);
    auto column = [&](const char* id) {
        return FApp->Definitions()->FindOrCreateByPath<TXMLReferenceFieldDef>(
            QStringLiteral("FDef[@ID=\"%1\"]").arg(QLatin1String(id)), true);
    };
    TXMLReferenceFieldDef* overridden = column("IPColumn");
    TXMLReferenceFieldDef* plainColumn = column("IPPlainColumn");
    ASSERT_NE(overridden, nullptr);
    ASSERT_NE(plainColumn, nullptr);

    // Units 1 and 2 follow Unit1 (10.0.0.9) through their flag; Unit1 shows its own.
    SetValue(1, "Own", "no");
    TTableIPAddressOverrideView followed(row(1), overridden);
    TTableIPAddressOverrideView own(row(2), plainColumn);
    TTableSubnetMaskOverrideView mask(row(0), plainColumn);
    EXPECT_EQ(followed.GetEffectiveField(), Field(0, "IP"));
    EXPECT_EQ(own.GetEffectiveField(), Field(2, "IP"));
    EXPECT_EQ(followed.CompareTo(&own), 1) << "10.0.0.9 against 10.0.0.5";
    EXPECT_EQ(own.CompareTo(&followed), -1);
    EXPECT_EQ(mask.CompareTo(&own), 1) << "the mask cell is an address cell";
    TConfigObjTableItemView other(row(2), plainColumn);
    EXPECT_EQ(followed.CompareTo(&other), 0) << "only cells of its class";
    EXPECT_TRUE(followed.GetFlag());
    // Clearing the flag on the cell must also leave the field it views no longer marked as
    // updated.
    followed.ClearFlag();
    EXPECT_FALSE(followed.GetFlag());
    EXPECT_FALSE(followed.ViewField()->Updated());
}
