/*
 * Drives spin edit, combo box and check box frames, each built from a definition picked by ID, and
 * compares what the widgets show with what the fields hold. Values enter through SetValue on a
 * unit or through the widget itself, and are read back from the widget, from Value or from
 * IsValid. Several tests rest on the units' addresses 5, 7 and 9, which decide what counts as
 * unique or free. A null object with bmNewObject stands for an object that does not exist yet.
 */
#include "FieldKindsTestSupport.h"

#include "foundation/gui/SpinEdit.h"
#include "objectmodel/BooleanField.h"
#include "platform/Exception.h"
#include "views/FrameViewFieldCheckBox.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewFieldSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <set>

namespace {

using IntegerFieldFrames = FieldKindsTest;

} // namespace

// Where a field exists, 0..255 combined with 10..20 gives 10..20. Without one there is nothing to
// narrow, so a minimum of -5 stands although a byte could not hold it. The expected value 0 in the
// first row lies below the minimum of 10, so the range must not clamp what is shown.
TEST_F(IntegerFieldFrames, FieldParamsNarrowTheFieldsRangeAndReplaceItWithoutAField) {
    const struct {
        const char* view;
        std::uint8_t mode;
        int minimum;
        int maximum;
        int value;
    } cases[] = {
        // A byte field's 0..255 narrowed; the dflt of 30 lies outside and is ignored.
        {"ByteNarrow", bmOneObject, 10, 20, 0},
        // No field: the parameters replace the range as they are.
        {"Replace", bmNewObject, -5, 300, 7},
    };
    for (const auto& c : cases) {
        auto* frame = FrameOf<TFrame_ViewFieldSpinEdit>(c.view, Unit(0), c.mode);
        EXPECT_EQ(frame->SpinEdit->MinValue(), c.minimum) << c.view;
        EXPECT_EQ(frame->SpinEdit->MaxValue(), c.maximum) << c.view;
        EXPECT_EQ(frame->SpinEdit->Value(), c.value) << c.view;
    }
    // The ignored dflt leaves 0 as the default, not 30 and not the minimum of 10.
    EXPECT_EQ(FrameOf<TFrame_ViewFieldSpinEdit>("ByteNarrow", Unit(0))->DefaultValue(), 0);
}

TEST_F(IntegerFieldFrames, ShowHexWritesTheValueInAtLeastFourHexDigits) {
    // 255 is FF and is padded to 00FF. 70000 is 11170 in hex, five digits, so the width of four is
    // a minimum and nothing is cut off.
    SetValue(0, "Address", "255");
    auto* frame = FrameOf<TFrame_ViewFieldSpinEdit>("Hex", Unit(0));
    EXPECT_EQ(frame->Label_Units->text(), "00FF Hex");
    // The frame already exists here: it has to follow a change of the field without being loaded
    // again.
    SetValue(0, "Address", "70000");
    EXPECT_EQ(frame->SpinEdit->Value(), 70000);
    EXPECT_EQ(frame->Label_Units->text(), "11170 Hex");
    EXPECT_EQ(HexUnitsText(10), "000A Hex");
}

TEST_F(IntegerFieldFrames, AValueAnotherObjectHoldsIsRefusedOrWarnedAndTheOwnValueCounts) {
    auto* unique = FrameOf<TFrame_ViewFieldSpinEdit>("Unique", Unit(1));
    auto* warned = FrameOf<TFrame_ViewFieldSpinEdit>("UniqueWarn", Unit(1));
    // The search for duplicates has to leave out the edited unit itself, or every unchanged value
    // would be refused.
    EXPECT_TRUE(unique->IsValid()) << "the unit's own 7";
    EXPECT_TRUE(warned->IsValid());
    EXPECT_TRUE(warned->WarningText.isEmpty());

    // 5 is the address of Unit1. The same entry makes one frame invalid and leaves the other valid
    // with a warning text, so a caller that looks at IsValid alone does not notice the warning.
    unique->SpinEdit->SetValue(5);
    warned->SpinEdit->SetValue(5);
    EXPECT_FALSE(unique->IsValid());
    EXPECT_EQ(unique->ErrorText, "Value must be unique");
    EXPECT_EQ(unique->toolTip(), "Station address\nError: Value must be unique");
    EXPECT_TRUE(warned->IsValid());
    EXPECT_EQ(warned->WarningText, "WARNING: Value must be unique");
    EXPECT_EQ(warned->toolTip(), "Station address\nWARNING: Value must be unique");
    EXPECT_EQ(TextColourOf(warned->Label_FieldName), Qt::red);

    // No unit holds 8, so the error line must vanish from the tooltip and leave the hint alone.
    unique->SpinEdit->SetValue(8);
    EXPECT_TRUE(unique->IsValid());
    EXPECT_EQ(unique->toolTip(), "Station address");
}

TEST_F(IntegerFieldFrames, ANewObjectDrawsAFreeValueBelowTheMaximumAndNoneWhenAllAreTaken) {
    std::set<int> drawn;
    // Each pass builds a new frame, because the initial value is drawn while the frame is being
    // built.
    for (int i = 0; i < 20; ++i)
        drawn.insert(FrameOf<TFrame_ViewFieldSpinEdit>("Draw", nullptr, bmNewObject)->SpinEdit->Value());
    EXPECT_TRUE(
        std::includes(std::set<int>{6, 8}.begin(), std::set<int>{6, 8}.end(), drawn.begin(), drawn.end()))
        << "5, 7 and 9 are taken and 10 is the maximum";

    auto* draw = FrameOf<TFrame_ViewFieldSpinEdit>("Draw", nullptr, bmNewObject);
    for (int i = 0; i < 200; ++i) {
        // This is the raw draw, which may return a taken address such as 7; only the bounds are
        // checked, with 5 included and 10 excluded.
        const int value = draw->RandomValueInRange();
        EXPECT_GE(value, 5);
        EXPECT_LT(value, 10);
    }
    // Only 5 lies in 5 .. 6 - 1 and it is taken: no initial value, and the draw ends.
    auto* full = FrameOf<TFrame_ViewFieldSpinEdit>("DrawFull", nullptr, bmNewObject);
    // The search reports a full range with an empty optional, and the editor then stays at 0.
    EXPECT_FALSE(full->FreeValueInList(FUnits).has_value());
    EXPECT_EQ(full->SpinEdit->Value(), 0);

    EXPECT_EQ(FrameOf<TFrame_ViewFieldSpinEdit>("InitOnly", nullptr, bmNewObject)->SpinEdit->Value(), 42);
    // The error comes out of building the frame, so no frame is returned.
    EXPECT_THROW(Frame("BadInit", nullptr, bmNewObject), EConvertError);
}

TEST_F(IntegerFieldFrames, TheIntegerBaseNamedByADefinitionRaisesTheAbstractError) {
    // Building from the abstract class succeeds; only the call of IsValid raises.
    TFrame_ViewFieldDynamic* frame = Frame("Abstract", Unit(1));
    ASSERT_NE(frame, nullptr);
    EXPECT_THROW(frame->IsValid(), EAbstractError);
}

TEST_F(IntegerFieldFrames, ComboItemsFromTheEnumerationViewWriteItsValues) {
    // The stored value is 9 but the item index is 2: the enumeration maps between the two, and
    // each direction is checked.
    SetValue(0, "Kind", "9");
    auto* frame = FrameOf<TFrame_ViewFieldComboBox>("Combo", Unit(0));
    ASSERT_EQ(frame->ComboBox->count(), 3);
    EXPECT_EQ(frame->ComboBox->itemText(0), "NONE") << "an entry without a caption shows its ID";
    EXPECT_EQ(frame->ComboBox->itemText(1), "Five");
    EXPECT_EQ(frame->ItemIndex(), 2);
    EXPECT_TRUE(frame->IsValid());

    frame->ComboBox->setCurrentIndex(1);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
    // test emits it to have the value written.
    Q_EMIT frame->ComboBox->activated(1);
    EXPECT_EQ(Value(0, "Kind"), "5");
    EXPECT_EQ(frame->GetValue().ToInteger(), 5);

    // 3 is not among the enumeration's values, so no item is selected and the frame asks for a
    // selection while the field keeps its 3.
    SetValue(0, "Kind", "3");
    EXPECT_EQ(frame->ItemIndex(), -1);
    EXPECT_FALSE(frame->IsValid());
    EXPECT_EQ(frame->ComboBox->toolTip(), "A selection is required");
    EXPECT_EQ(TextColourOf(frame->Label_FieldName), Qt::red);

    // Without an enumeration view the item index is the value.
    auto* plain = FrameOf<TFrame_ViewFieldComboBox>("ComboPlain", Unit(0));
    plain->ComboBox->addItems({"a", "b", "c"});
    plain->ComboBox->setCurrentIndex(2);
    Q_EMIT plain->ComboBox->activated(2);
    EXPECT_EQ(Value(0, "Level"), "2");
}

TEST_F(IntegerFieldFrames, AnIDReferenceComboOffersTheLookupQuerysRows) {
    // The reference is stored as the row's text, so choosing item 0 writes "Unit1" and not an
    // index.
    SetValue(2, "Key", "Unit2");
    auto* frame = FrameOf<TFrame_ViewFieldComboBox>("ComboRef", Unit(2));
    ASSERT_EQ(frame->ComboBox->count(), 3);
    EXPECT_EQ(frame->ComboBox->itemText(0), "Unit1");
    EXPECT_EQ(frame->ComboBox->currentText(), "Unit2");
    frame->ComboBox->setCurrentIndex(0);
    Q_EMIT frame->ComboBox->activated(0);
    EXPECT_EQ(Value(2, "Key"), "Unit1");
}

TEST_F(IntegerFieldFrames, TheStoredFlagChoosesOwnValueOrSourceWhateverOverrideInvertSays) {
    // The source is the first unit of the query: Unit1 (Address 5, Kind 5, On).
    SetValue(0, "Kind", "5");
    SetValue(0, "On", "yes");
    SetValue(1, "Kind", "9");
    // Unit(1) holds address 7, Kind 9 (item 2) and an unchecked On; the source holds 5, Kind 5
    // (item 1) and a checked one. All three values differ, so a frame that reads the wrong side
    // fails. The inverted rows expect the same results as the plain ones.
    const struct {
        const char* spin;
        const char* combo;
        const char* box;
        bool flag;
        int address;
        int index;
        bool checked;
    } cases[] = {
        {"SpinOverride", "ComboOverride", "BoxOverride", true, 7, 2, false},
        {"SpinOverride", "ComboOverride", "BoxOverride", false, 5, 1, true},
        {"SpinOverrideInverted", "ComboOverrideInverted", "BoxOverrideInverted", true, 7, 2, false},
        {"SpinOverrideInverted", "ComboOverrideInverted", "BoxOverrideInverted", false, 5, 1, true},
    };
    for (const auto& c : cases) {
        // The flag is stored before the frames are built, since they read it to choose the side
        // they show.
        SetValue(1, "Own", c.flag ? "yes" : "no");
        auto* spin = FrameOf<TFrame_ViewFieldSpinEdit>(c.spin, Unit(1));
        auto* combo = FrameOf<TFrame_ViewFieldComboBox>(c.combo, Unit(1));
        auto* box = FrameOf<TFrame_ViewFieldCheckBox>(c.box, Unit(1));
        const std::string row = std::string(c.spin) + (c.flag ? " own" : " source");
        EXPECT_EQ(spin->SpinEdit->Value(), c.address) << row;
        EXPECT_EQ(combo->ItemIndex(), c.index) << row;
        EXPECT_EQ(box->CheckBox->isChecked(), c.checked) << row;
        for (TFrame_ViewFieldDynamic* frame :
             {static_cast<TFrame_ViewFieldDynamic*>(spin), static_cast<TFrame_ViewFieldDynamic*>(combo),
              static_cast<TFrame_ViewFieldDynamic*>(box)}) {
            EXPECT_FALSE(frame->CheckBox_Override->isHidden()) << row;
            EXPECT_EQ(frame->CheckBox_Override->isChecked(), c.flag) << row;
            // The source's value is shown read-only: the editor is enabled only while the unit's
            // own value counts.
            EXPECT_EQ(frame->EditorControl()->isEnabled(), c.flag) << row;
        }
    }
}

TEST_F(IntegerFieldFrames, AShownOverrideBoxFitsItsCaptionAndKeepsTheRowInsideTheFrame) {
    for (const char* id : {"SpinOverride", "ComboOverride", "BoxOverride"}) {
        TFrame_ViewFieldDynamic* frame = Frame(id, Unit(1));
        ASSERT_NE(frame, nullptr) << id;
        // Qt holds back resize events of a hidden widget until it is shown, so geometry is
        // measured after this.
        FHost->show();
        const QCheckBox* box = frame->CheckBox_Override;
        ASSERT_FALSE(box->isHidden()) << id;
        EXPECT_GE(box->width(), box->sizeHint().width()) << id;
        EXPECT_GE(frame->EditorControl()->x(), box->x() + box->width()) << id;
        // Only direct children are measured, because their x is relative to the frame; a deeper
        // widget's x is relative to its own parent.
        for (const QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isHidden()) {
                EXPECT_LE(child->x() + child->width(), frame->width())
                    << id << " " << child->objectName().toStdString();
            }
    }
}
