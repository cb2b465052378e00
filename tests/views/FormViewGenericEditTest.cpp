/*
 * Opens the generic edit dialog over a list of two pumps, types into its frames, clicks a button
 * and reads the pumps back to see what was written. The objects passed to Open choose the mode: an
 * empty array enters a new pump, one object edits that pump, and two give a dialog that has
 * nothing to apply to. Typed values reach the pumps only through Apply, and a refused value leaves
 * both the list and the pumps as they were. The remaining tests check how the controls are laid
 * out and how a script finds them by name.
 */
#include "GenericViewsTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "views/FormViewGenericEdit.h"
#include "views/ScreenScale.h"

#include <QPushButton>

#include <memory>

namespace {

// The generic edit dialog of the definition "Edit" over the objects and the list of pumps, shown.
class GenericEditDialog : public GenericViewTest {
protected:
    // The form is built without an owner, so the returned pointer alone keeps it alive. The
    // builder returns the base type, hence the cast. The dialog is shown here because showing it
    // is what runs the script's OnCreatePost.
    std::unique_ptr<TForm_ViewGenericEdit> Open(const TObjectArray& objects) {
        TForm_View* form = TForm_View::BuildOfClassForObjectsAndDefinition(
            TForm_ViewGenericEdit::ClassRef(), nullptr, objects, FPumps, FormDefinition("Edit"));
        std::unique_ptr<TForm_ViewGenericEdit> dialog(qobject_cast<TForm_ViewGenericEdit*>(form));
        EXPECT_NE(dialog, nullptr);
        dialog->show();
        return dialog;
    }
    static void Type(TForm_ViewGenericEdit& dialog, const QString& frame, const QString& text) {
        EditFrame(&dialog, frame)->Type(text);
    }
    // Reads the speeds of all pumps in list order, so one comparison also shows that the pumps not
    // being edited kept theirs.
    QStringList Speeds() const {
        QStringList speeds;
        for (int i = 0; i < FPumps->Count(); ++i)
            speeds.append(Value(Pump(i), "Speed"));
        return speeds;
    }
    int ScriptCount(TForm_ViewGenericEdit& dialog) {
        return FormDefinition("Edit")
            ->Script()
            ->ScriptInterface()
            ->RunFunction(&dialog, "Count", {})
            .AsVariant()
            .ToInteger();
    }
};

} // namespace

TEST_F(GenericEditDialog, ANewItemIsAddedOnceWithTheEnteredValues) {
    EXPECT_EQ(FindViewClass("TForm_ViewGenericEdit"), &TForm_ViewGenericEdit::ClassRef());
    auto dialog = Open({});
    EXPECT_EQ(dialog->windowTitle(), "Pump (New)");
    EXPECT_TRUE(dialog->EditNew());
    EXPECT_EQ(dialog->BitBtn_OK->text(), "Apply");
    EXPECT_EQ(dialog->BitBtn_Cancel->text(), "Cancel");
    EXPECT_TRUE(dialog->Panel_ForceScrollBars->isHidden());
    EXPECT_EQ(ScriptCount(*dialog), 1) << "OnCreatePost runs when the dialog is shown";
    EXPECT_EQ(dialog->Margin(), 8);
    EXPECT_FALSE(dialog->BitBtn_OK->isEnabled()) << "the empty speed is no number";

    Type(*dialog, "Frame_Name", "P3");
    EXPECT_FALSE(dialog->BitBtn_OK->isEnabled());
    Type(*dialog, "Frame_Speed", "55");
    EXPECT_TRUE(dialog->BitBtn_OK->isEnabled()) << "correcting the value enables Apply at once";
    // Each change of text is checked again, so Apply also goes back to disabled when a good number
    // turns bad.
    Type(*dialog, "Frame_Speed", "5x");
    EXPECT_FALSE(dialog->BitBtn_OK->isEnabled());
    Type(*dialog, "Frame_Speed", "55");
    EXPECT_EQ(FPumps->Count(), 2) << "nothing is written before Apply";

    dialog->BitBtn_OK->click();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_FALSE(dialog->isVisible());
    // The new pump is appended at index 2. The assertion stops the test before Pump(2) is read
    // from a list that is too short.
    ASSERT_EQ(FPumps->Count(), 3);
    EXPECT_EQ(Value(Pump(2), "Name"), "P3");
    EXPECT_EQ(Value(Pump(2), "Speed"), "55");
}

TEST_F(GenericEditDialog, AnExistingObjectTakesTheValuesOnApplyOnly) {
    auto dialog = Open({Pump(0)});
    EXPECT_EQ(dialog->windowTitle(), "Pump (Edit)");
    EXPECT_EQ(dialog->BuildMode(), bmOneObject);
    EXPECT_EQ(dialog->Obj(), Pump(0));
    EXPECT_TRUE(dialog->BitBtn_OK->isEnabled());
    Type(*dialog, "Frame_Speed", "70");
    EXPECT_EQ(Value(Pump(0), "Speed"), "10") << "the frames edit a working copy";

    dialog->BitBtn_OK->click();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(Speeds(), QStringList({"70", "20"}));
    // The name was not typed into, so applying must write back the value it had.
    EXPECT_EQ(Value(Pump(0), "Name"), "P1");
}

TEST_F(GenericEditDialog, CancelAndSeveralObjectsWriteNothing) {
    auto cancelled = Open({Pump(0)});
    Type(*cancelled, "Frame_Speed", "70");
    cancelled->BitBtn_Cancel->click();
    // Cancel gives 2, which keeps it apart from the 0 of a dialog that has not been closed.
    EXPECT_EQ(cancelled->result(), 2);
    EXPECT_EQ(Speeds(), QStringList({"10", "20"}));

    auto several = Open({Pump(0), Pump(1)});
    EXPECT_EQ(several->BuildMode(), bmSeveralObjects);
    EXPECT_EQ(several->windowTitle(), "Pump (Edit)");
    Type(*several, "Frame_Name", "Both");
    Type(*several, "Frame_Speed", "30");
    ASSERT_TRUE(several->BitBtn_OK->isEnabled());
    several->BitBtn_OK->click();
    EXPECT_TRUE(several->isVisible()) << "nothing to apply to: the dialog stays open";
    EXPECT_EQ(several->result(), 0);
    EXPECT_EQ(Speeds(), QStringList({"10", "20"}));
    // Apply on several objects is silent: it shows no message, although the dialog stays open.
    EXPECT_EQ(FUi.Requests().size(), 0);
}

TEST_F(GenericEditDialog, ARefusedValueIsShownAndChangesNothing) {
    for (const bool newItem : {false, true}) {
        // Without this the second pass would read the first pass's error as well, and the joined
        // text would not match.
        FUi.Clear();
        auto dialog = newItem ? Open({}) : Open({Pump(0)});
        Type(*dialog, "Frame_Name", "Changed");
        // 500 is a number, unlike 5x, so Apply can still be clicked, and it is the range 0 .. 100
        // that refuses it. The valid name typed before it must not be written either.
        Type(*dialog, "Frame_Speed", "500");
        dialog->BitBtn_OK->click();
        EXPECT_EQ(FUi.Texts(TMsgDlgType::Error).join("|").toStdString(),
                  "'Speed' Error: Out side valid range (0 .. 100)");
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_EQ(dialog->result(), 0);
        EXPECT_EQ(FPumps->Count(), 2);
        EXPECT_EQ(Value(Pump(0), "Name"), "P1");
        EXPECT_EQ(Speeds(), QStringList({"10", "20"}));
    }
}

TEST_F(GenericEditDialog, FieldsStackBelowEachOtherAndTheButtonsBelowThem) {
    auto dialog = Open({Pump(0)});
    // The two spellings differ from Frame_Name and Frame_Speed on purpose: the lookup ignores
    // letter case.
    QWidget* name = dialog->FindTopLevelControl("frame_name");
    QWidget* speed = dialog->FindTopLevelControl("FRAME_SPEED");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(dialog->FindTopLevelControl("Frame_Other"), nullptr);
    EXPECT_EQ(name->pos(), QPoint(ScaleValue(20), ScaleValue(10)));
    // Each frame starts one scaled gap of 10 below the one before. Unscaled, a first frame 24 high
    // at y 10 would put the second at 10 + 24 + 10 = 44.
    EXPECT_EQ(speed->y(), name->y() + name->height() + ScaleValue(10));
    EXPECT_EQ(dialog->LastTopLevelControl(), speed);
    const QPushButton* ok = dialog->BitBtn_OK;
    const QPushButton* cancel = dialog->BitBtn_Cancel;
    EXPECT_EQ(ok->y(), ScaleValue(10) + speed->y() + speed->height());
    EXPECT_EQ(cancel->y(), ok->y());
    EXPECT_EQ(dialog->height(), ScaleValue(10) + ok->y() + ok->height());
    const QWidget* widest = dialog->WidestTopLevelControl();
    // The widest frame sets the width of the dialog, and Cancel is then placed from the right
    // edge, so its position depends on the width being settled first.
    EXPECT_EQ(dialog->width(), ScaleValue(20) + widest->x() + widest->width());
    EXPECT_EQ(cancel->x(), dialog->width() - cancel->width() - ScaleValue(10));
    EXPECT_TRUE(EditFrame(dialog.get(), "Frame_Name")->IsParentOf(dialog->focusWidget()))
        << "the first editor has the focus";
}

TEST_F(GenericEditDialog, AScriptFindsAFieldControlInAnyLetterCase) {
    auto dialog = Open({});
    TScriptInterface* script = FormDefinition("Edit")->Script()->ScriptInterface();
    const TScriptValue found = script->RunFunction(
        dialog.get(), "Find", {TScriptValue::Object(dialog.get()), TScriptValue("fRaMe_SpEeD")});
    EXPECT_EQ(found.AsObject(), EditFrame(dialog.get(), "Frame_Speed"));
    // An unknown name gives the script a null value, which it can test for.
    EXPECT_TRUE(
        script
            ->RunFunction(dialog.get(), "Find", {TScriptValue::Object(dialog.get()), TScriptValue("Nothing")})
            .IsNull());
}
