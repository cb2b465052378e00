/*
 * Checks the views that show and edit one field of a model object, most of them built from a named
 * view definition. A typed value goes to the field at once or is only reported, depending on the
 * edit mode, unless a validation handler or the script refuses it. Other tests follow what
 * definition and model supply: captions, units, hints, locks and the override flag. The classes at
 * the top provide what these paths need, namely a flag that cannot be written, a unit with two
 * versions and a temporary settings file.
 */
#include "FieldFrameTestSupport.h"
#include "common/Fixtures.h"

#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/IniUnit.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/FieldListDynamic.h"
#include "platform/ProgramFile.h"
#include "project/UnitObject.h"
#include "views/ScreenScale.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// A flag that refuses every write.
class TFieldRefusingFlag : public TFieldBoolean {
    T_DECLARE_CLASS(TFieldRefusingFlag)
public:
    // Throws before anything is stored, so the flag keeps its old value and the view has to show
    // that again.
    void SetAsBoolean(bool /*value*/) override { throw EApplication(QStringLiteral("Flag refused")); }
};
T_DEFINE_OBJECT_CLASS(TFieldRefusingFlag, TFieldBoolean)

// A unit whose type offers two configuration versions.
class TVersionedUnit : public TUnit {
    T_DECLARE_CLASS(TVersionedUnit)
protected:
    void CreateForType(TObject* owner, const QString& typeText) override {
        // The two lists pair up by position: 256 is "Firmware 1.0" and 257 is "Firmware 1.2". They
        // are set before the base call, so they are in place while the base class creates the
        // unit.
        SetDefaultConfigVersions("Firmware 1.0, Firmware 1.2", "256, 257", 256);
        TUnit::CreateForType(owner, typeText);
    }
};
T_DEFINE_OBJECT_CLASS(TVersionedUnit, TUnit)

// The settings the units read, beside a program in a temporary folder.
class TSettings {
public:
    TSettings() {
        // The file has to exist and the program path has to point into its folder before the
        // settings are initialised, so these steps keep their order.
        WriteTestFile(FDir.filePath(QStringLiteral("Tessora.INI")),
                      "[APPLICATION]\r\nTITLE=Tessora\r\nREGISTRY_KEY=Test\\Tessora\r\n");
        SetProgramFilePath(FDir.filePath(QStringLiteral("Tessora")));
        // A value returned here means that initialising failed. A constructor cannot end the test,
        // so the outcome is kept for the test to assert.
        Loaded = !InitialiseIniUnit().has_value();
    }
    ~TSettings() {
        // Runs while the temporary folder still exists, because the member FDir is destroyed only
        // after this body.
        FinaliseIniUnit();
        SetProgramFilePath(QString());
    }
    // The settings and the program path are global, so a copy would finalise them a second time.
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;
    bool Loaded = false;

private:
    QTemporaryDir FDir;
};

class FieldFrame : public FieldFrameTest {
protected:
    int ScriptChanges() {
        // Calls the script function "Count" of the definition "Edits". The count runs on from case
        // to case, so callers compare the values before and after a step.
        TScriptInterface* script = FrameDefinition("Edits")->Script()->ScriptInterface();
        return script->RunFunction(nullptr, "Count", {}).AsVariant().ToInteger();
    }
    // The number of 1901 records the project's views heard.
    int DocumentModified(const TFrame_ViewProbe& listener) const {
        return int(std::count_if(listener.Heard.begin(), listener.Heard.end(),
                                 [](const TViewNotification& r) { return r.Kind == vnDocumentModified; }));
    }
};

TEST_F(FieldFrame, EditsFollowTheEditModeUnlessValidationOrTheScriptRefuses) {
    enum class TRefusal { None, Validate, Script };
    // ImmediateEdit writes 42 to the field and reports no change. WorkingCopy leaves 5 in the
    // field, shows 42 and reports once to the handler and once to the script. A refusal in either
    // mode, and ReadOnly in general, brings back 5 and reports nothing.
    const struct {
        const char* mode;
        TRefusal refusal;
        const char* stored;
        const char* shown;
        int changes;
        bool modified;
    } cases[] = {
        {"ReadOnly", TRefusal::None, "5", "5", 0, false},
        {"ReadOnly", TRefusal::Validate, "5", "5", 0, false},
        {"ReadOnly", TRefusal::Script, "5", "5", 0, false},
        {"ImmediateEdit", TRefusal::None, "42", "42", 0, true},
        {"ImmediateEdit", TRefusal::Validate, "5", "5", 0, false},
        {"ImmediateEdit", TRefusal::Script, "5", "5", 0, false},
        {"WorkingCopy", TRefusal::None, "5", "42", 1, false},
        {"WorkingCopy", TRefusal::Validate, "5", "5", 0, false},
        {"WorkingCopy", TRefusal::Script, "5", "5", 0, false},
    };
    QWidget host;
    auto* listener = TFrame_View::BuildForObject<TFrame_ViewProbe>(&host, FRoot.get());
    // The probe hears of document changes only for objects it watches, and the root is the object
    // used throughout this test.
    listener->RegistrationManager().Watch(FRoot.get());
    for (const auto& c : cases) {
        // The two refusals come from different places: the script's from a separate definition
        // whose name ends in "Refuse", the validation's from a handler set on the frame.
        const QString id = QString::fromLatin1(c.mode) + (c.refusal == TRefusal::Script ? "Refuse" : "");
        // The value is put back before the list is cleared, so notifications caused by the reset
        // do not count for the case.
        Field("Value")->SetValueStr("5");
        listener->Heard.clear();
        const int scriptBefore = ScriptChanges();
        auto* frame = Frame(id, Field("Value"), &host);
        frame->LoadFromObject();
        int onChange = 0;
        frame->SetOnChange([&](QObject* sender) {
            EXPECT_EQ(sender, frame);
            ++onChange;
        });
        if (c.refusal == TRefusal::Validate)
            frame->SetOnValidate([](QObject*, bool& allow) { allow = false; });
        frame->Type("42");
        const std::string label = id.toStdString() + (c.refusal == TRefusal::Validate ? " validate" : "");
        EXPECT_EQ(Field("Value")->GetValueStr(), c.stored) << label;
        EXPECT_EQ(frame->Edit_Value->text(), c.shown) << label;
        EXPECT_EQ(onChange, c.changes) << label;
        EXPECT_EQ(ScriptChanges() - scriptBefore, c.changes) << label;
        EXPECT_EQ(DocumentModified(*listener) > 0, c.modified) << label;
        EXPECT_FALSE(frame->IsUpdating()) << label;
        // Frames of earlier cases would still be bound to the same field, so each one goes before
        // the next is built.
        delete frame;
    }
    // A refusal by validation or script is silent: none of the nine cases opens a message.
    EXPECT_TRUE(FUi.Requests().isEmpty());
}

TEST_F(FieldFrame, AWriteTheFieldRefusesReachesTheErrorBoxAndShowsTheGuard) {
    QWidget host;
    auto* frame = Frame("ImmediateEdit", Field("Value"), &host);
    // Nothing stops this text before the write, so the field itself rejects it. Unlike the
    // refusals above, that is reported, in exactly one error box.
    frame->Type("many");
    EXPECT_EQ(Field("Value")->GetValueStr(), "5");
    ASSERT_EQ(FUi.Texts(TMsgDlgType::Error).size(), 1);
}

TEST_F(FieldFrame, NoChangeDisablesTheFrameUnlessANewObjectIsMade) {
    QWidget host;
    // The definition forbids changes. The frame is enabled only for a new object, whether or not a
    // field is bound to it.
    for (const std::uint8_t mode : {bmOneObject, bmSeveralObjects, bmNewObject}) {
        auto* frame = Frame("Fixed", mode == bmOneObject ? Field("Value") : nullptr, &host);
        frame->SetContainer(FUnits, mode);
        EXPECT_EQ(frame->isEnabled(), mode == bmNewObject) << int(mode);
        EXPECT_EQ(frame->Container(), FUnits);
        EXPECT_EQ(frame->BuildMode(), mode);
    }
    // The parameters in force: the first entry whose selector holds, or that has none.
    auto* chosen = Frame("Chosen", Field("Value"), &host);
    ASSERT_NE(chosen->GetFieldParams(), nullptr);
    EXPECT_TRUE(chosen->GetFieldParams()->NoChange());
    EXPECT_FALSE(chosen->IsReadOnly());
    // The same frame answers differently after Mode changes, so the parameters are chosen on each
    // call and not fixed when the frame is built.
    Field("Mode")->SetValueStr("off");
    EXPECT_TRUE(chosen->GetFieldParams()->ReadOnly());
    EXPECT_TRUE(chosen->IsReadOnly());

    auto* locked = Frame("Locked", Field("Value"), &host);
    EXPECT_FALSE(locked->IsLocked());
    // The lock is looked up when asked for as well: setting the flag locks the existing frame and
    // makes it read-only.
    static_cast<TFieldBoolean*>(Field("Lock"))->SetAsBoolean(true);
    EXPECT_TRUE(locked->IsLocked());
    EXPECT_TRUE(locked->IsReadOnly());
}

TEST_F(FieldFrame, FramesWithAndWithoutDefinitionShowTheirCaptionsAndValues) {
    QWidget host;
    TFieldDynamic* value = Field("Value");
    value->SetDisplayName("Set Point");
    value->SetUnits("ms");
    value->SetDeprecated(true);
    // Without a definition the caption comes from the field's display name, with a suffix because
    // the field is deprecated, and the mode falls back to immediate editing.
    auto* bare = TFrame_ViewFieldDynamic::BuildForField<TFrame_ViewFieldTestEdit>(&host, FStation, value,
                                                                                  nullptr, &host);
    EXPECT_EQ(bare->Label_FieldName->text(), "Set Point (Deprecated)");
    EXPECT_EQ(bare->Label_Units->text(), "ms");
    EXPECT_EQ(bare->GetFieldName(), "");
    EXPECT_EQ(bare->GetEditMode(), emImmediateEdit);
    // With neither a definition nor a field, the caption keeps a general text and the units stay
    // empty.
    auto* none = TFrame_ViewFieldDynamic::BuildForField<TFrame_ViewFieldTestEdit>(&host, FStation, nullptr,
                                                                                  nullptr, &host);
    EXPECT_EQ(none->Label_FieldName->text(), "Field Name");
    EXPECT_EQ(none->Label_Units->text(), "");

    // The caption in the definition wins over "Set Point" and carries no suffix, while the units
    // still come from the field.
    auto* hinted = Frame("Hinted", value, &host);
    EXPECT_EQ(hinted->objectName(), "Frame_Value");
    EXPECT_EQ(hinted->Label_FieldName->text(), "Set Value");
    EXPECT_EQ(hinted->Label_Units->text(), "ms");
    EXPECT_EQ(hinted->GetFieldCaption(), "Set Value");
    EXPECT_EQ(hinted->FieldViewDefinition(), FieldDefinition("Hinted"));
    hinted->LoadFromObject();
    const TFieldValueArray values = hinted->GetFieldValues();
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].FieldID, "Value");
    EXPECT_EQ(values[0].Value, Variant(QString("5")));
    EXPECT_EQ(values[0].IDReference, "5");
    EXPECT_EQ(bare->GetFieldValues().size(), 1);

    // A field of the frame changed elsewhere is shown again; other senders are ignored.
    hinted->RegisterViewedObject();
    value->SetValueStr("7");
    value->CommitChange(nullptr);
    EXPECT_EQ(hinted->Edit_Value->text(), "7");
    // The "x" exists only in the edit. A reload would replace it with 7, so its survival shows
    // that the commit of Mode was ignored.
    hinted->Edit_Value->setText("x");
    Field("Mode")->CommitChange(nullptr);
    EXPECT_EQ(hinted->Edit_Value->text(), "x");
}

TEST_F(FieldFrame, HintsCarryTheDefinitionsHintTheStatusAndTheOverride) {
    QWidget host;
    auto* frame = Frame("Hinted", Field("Value"), &host);
    const QList<QWidget*> hinted{frame, frame->Label_Units, frame->CheckBox_Override, frame->Panel_FieldName,
                                 frame->Label_FieldName};
    // Compares the tool tip of each listed control with the frame's before returning it, so one
    // call checks that the hint appears on all of them.
    const auto toolTip = [&] {
        for (const QWidget* control : hinted)
            EXPECT_EQ(control->toolTip(), frame->toolTip()) << control->objectName().toStdString();
        return frame->toolTip();
    };
    frame->ErrorText = "Too big";
    frame->ShowStatusHint(true);
    EXPECT_EQ(toolTip(), "Between 0 and 1000\nError: Too big");
    frame->WarningText = "Rather big";
    // False asks for the warning, which gets no prefix. ErrorText is still set at this point and
    // must not appear.
    frame->ShowStatusHint(false);
    EXPECT_EQ(toolTip(), "Between 0 and 1000\nRather big");
    frame->WarningText.clear();
    frame->ShowStatusHint(false);
    EXPECT_EQ(toolTip(), "Between 0 and 1000");
    // Removes the definition's own hint too, which the calls with an empty status had left in
    // place.
    frame->ClearHint();
    EXPECT_EQ(toolTip(), "");

    // This definition has no hint, so the status stands alone without a line break before it.
    auto* plain = Frame("ImmediateEdit", Field("Value"), &host);
    plain->ErrorText = "Too big";
    plain->ShowStatusHint(true);
    EXPECT_EQ(plain->toolTip(), "Error: Too big");
    plain->ShowStatusHint(false);
    EXPECT_EQ(plain->toolTip(), "");

    auto* overridden = Frame("Overridden", Field("Value"), &host);
    // The name in the override hint comes from the object the query finds, so the query runs
    // before the hint is asked for.
    overridden->ExecuteTableQuery();
    ASSERT_TRUE(overridden->HasTableQuery());
    EXPECT_EQ(overridden->GetOverrideSourceName(), "3");
    overridden->UpdateOverrideHint();
    EXPECT_EQ(overridden->toolTip(), "Check to override '3' / 'Value'");
    // The wording follows the flag: while it is false the hint offers to override the source, and
    // once true to go back to it. The hint is rebuilt by the call, not by the change of the flag.
    static_cast<TFieldBoolean*>(Field("Flag"))->SetAsBoolean(true);
    overridden->UpdateOverrideHint();
    EXPECT_EQ(overridden->toolTip(), "Uncheck to use '3' / 'Value'");
    EXPECT_EQ(overridden->GetSelectionField(), FUnits->Item(0)->FindField("A"));
    EXPECT_EQ(overridden->GetConfigObject(), FUnits->Item(0));
}

TEST_F(FieldFrame, ADeprecatedFieldOfAUnitIsNotUsedInItsFinalVersion) {
    // Declared before the unit, so the settings are there when the unit is created and are
    // finalised only after it is destroyed.
    TSettings settings;
    ASSERT_TRUE(settings.Loaded);
    auto unit = TUnitBase::BuildForType<TVersionedUnit>(nullptr, "TST");
    ASSERT_EQ(unit->ConfigVersionOptions(), QStringList({"Firmware 1.0", "Firmware 1.2"}));
    const auto addField = [&](const QString& name, std::int32_t finalVersion) {
        auto field = TFieldDynamic::BuildNamed<TFieldInteger>(unit.get(), name);
        field->SetDeprecated(true);
        field->SetCfgVersions(-1, finalVersion);
        // The plain pointer is read before the handle goes to the list. Callers use it after the
        // handle is out of scope, so it relies on the list keeping the field.
        TFieldDynamic* added = field.get();
        unit->FieldList()->AddField(field);
        return added;
    };
    QWidget host;
    // The final version is looked up among those the unit offers. 257 is found and named, 300
    // matches none and leaves the hint alone, and a field that is not deprecated has its hint
    // cleared.
    const struct {
        const char* name;
        std::int32_t finalVersion;
        bool deprecated;
        const char* hint;
    } cases[] = {{"Old", 257, true, "Not used in Firmware 1.2"},
                 {"Older", 256, true, "Not used in Firmware 1.0"},
                 {"Unknown", 300, true, "kept"},
                 {"Current", 257, false, ""}};
    for (const auto& c : cases) {
        TFieldDynamic* field = addField(c.name, c.finalVersion);
        field->SetDeprecated(c.deprecated);
        auto* frame = TFrame_ViewFieldDynamic::BuildForField<TFrame_ViewFieldTestEdit>(&host, unit.get(),
                                                                                       field, nullptr, &host);
        // The text set beforehand tells three outcomes of SetContainer apart: replaced by a
        // version, left as "kept", or cleared.
        frame->SetHintText("kept");
        frame->SetContainer(nullptr, bmOneObject);
        EXPECT_EQ(frame->toolTip(), c.hint) << c.name;
        EXPECT_EQ(frame->Label_FieldName->toolTip(), c.hint) << c.name;
    }
    // A deprecated field outside a unit has no hint.
    Field("Value")->SetDeprecated(true);
    auto* outside = Frame("Hinted", Field("Value"), &host);
    outside->SetHintText("kept");
    outside->SetContainer(nullptr, bmOneObject);
    EXPECT_EQ(outside->toolTip(), "");
}

TEST_F(FieldFrame, TheOverrideFollowsItsFlagAndTheEditMode) {
    QWidget host;
    auto* flag = static_cast<TFieldBoolean*>(Field("Flag"));
    // Both definitions used here read the same flag. This one counts the override as active while
    // the flag is false, the other while it is true.
    auto* inverted = Frame("Inverted", Field("Value"), &host);
    EXPECT_EQ(inverted->OverrideFlagField(), flag);
    EXPECT_TRUE(inverted->IsOverrideActive());
    flag->SetAsBoolean(true);
    EXPECT_FALSE(inverted->IsOverrideActive());
    auto* plain = Frame("Overridden", Field("Value"), &host);
    EXPECT_TRUE(plain->IsOverrideActive());
    flag->SetAsBoolean(false);
    EXPECT_FALSE(plain->IsOverrideActive());
    EXPECT_FALSE(Frame("ImmediateEdit", Field("Value"), &host)->HasTableQuery());

    // The box shown moves the name panel to its right.
    plain->SetOverrideVisible(true);
    EXPECT_FALSE(plain->CheckBox_Override->isHidden());
    // The panel starts behind the box with a gap of 4 units, scaled to the screen like the other
    // measures.
    EXPECT_EQ(plain->Panel_FieldName->x(), plain->CheckBox_Override->width() + ScaleValue(4));
    EXPECT_EQ(plain->CheckBox_Override->y(), plain->Panel_FieldName->y());

    // ImmediateEdit: a click writes and commits the flag, the flag's change refreshes the frame.
    plain->RegisterViewedObject();
    int reports = 0;
    plain->SetOnChange([&](QObject*) { ++reports; });
    // The flag is false before the click. In this mode the change goes into the model, so no
    // report reaches OnChange.
    plain->CheckBox_Override->click();
    EXPECT_TRUE(flag->GetAsBoolean());
    EXPECT_EQ(reports, 0);
    // While the frame updates, clicks are ignored.
    plain->RunUpdating([&] { plain->CheckBox_Override->click(); });
    EXPECT_TRUE(flag->GetAsBoolean());

    // A refused write shows the stored state again and reaches the error box.
    auto refusing = TFieldDynamic::BuildNamed<TFieldRefusingFlag>(FStation, "Refusing");
    // The flag joins the station before the frame is built, and the assertion below makes sure
    // that the frame found one to write to.
    FStation->FieldList()->AddField(refusing);
    auto* guarded = Frame("Refusing", Field("Value"), &host);
    ASSERT_NE(guarded->OverrideFlagField(), nullptr);
    // The exception from the write must not leave the click handler, and its text arrives
    // unchanged in the error box.
    guarded->CheckBox_Override->click();
    EXPECT_EQ(FUi.Texts(TMsgDlgType::Error), QStringList{"Flag refused"});
}

TEST_F(FieldFrame, AWorkingCopyOverrideClickOnlyReports) {
    QWidget host;
    auto* frame = TFrame_ViewFieldDynamic::BuildForField<TFrame_ViewFieldTestEdit>(
        &host, FStation, Field("Value"), FieldDefinition("Overridden"), &host);
    // Binding again keeps the definition and the field but switches to a working copy, so the same
    // click that wrote the flag in the previous test now leaves it false.
    frame->BindDefinition(FieldDefinition("Overridden"), Field("Value"), &host, FStation, emWorkingCopy);
    int changes = 0;
    frame->SetOnChange([&](QObject*) { ++changes; });
    frame->CheckBox_Override->click();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(static_cast<TFieldBoolean*>(Field("Flag"))->GetAsBoolean());
}

TEST_F(FieldFrame, NarrowLabelsAlignAtTenAndWideOnesAtTheWidest) {
    QWidget host;
    auto* first = Frame("ImmediateEdit", Field("Value"), &host);
    auto* second = Frame("WorkingCopy", Field("Value"), &host);
    for (auto* frame : {first, second}) {
        // An empty label of width 0 needs far less than 10, so the lower bound decides the width
        // of both panels.
        frame->Label_FieldName->setText("");
        frame->Label_FieldName->resize(0, 10);
        frame->Label_FieldName->move(1, 1);
    }
    QLabel other(&host);
    other.resize(400, 10);
    // The plain label is 400 wide but is no field frame, so it does not affect the panels.
    // MaxControlWidth below does count it, and answers 10 for an empty list.
    AlignFieldFrameLabels({first, &other, second});
    EXPECT_EQ(first->Panel_FieldName->width(), 10);
    EXPECT_EQ(second->Panel_FieldName->width(), 10);
    EXPECT_EQ(MaxControlWidth({}), 10);
    EXPECT_EQ(MaxControlWidth({first, &other}), 400);

    second->Label_FieldName->resize(60, 10);
    second->Panel_FieldName->move(5, 0);
    AlignFieldFrameLabels({first, second});
    // The label's offset of 1 is counted on both sides: 1 + 60 + 1 = 62.
    EXPECT_EQ(second->GetRequiredLabelWidth(), 62);
    EXPECT_EQ(first->Panel_FieldName->width(), 62);
    // This panel starts at 5, so it gets 62 - 5 = 57 and ends at the same position 62 within its
    // frame.
    EXPECT_EQ(second->Panel_FieldName->width(), 57);
}

TEST_F(FieldFrame, FocusAndTheModelsFieldFrames) {
    QWidget host;
    auto* frame = Frame("ImmediateEdit", Field("Value"), &host);
    EXPECT_TRUE(frame->CanFocusEditor());
    frame->Edit_Value->setEnabled(false);
    EXPECT_FALSE(frame->CanFocusEditor());
    // Called while the editor is disabled, to show that the request is then harmless and simply
    // returns.
    frame->FocusEditor();

    // The model creates the view from a class reference and hands it back as a plain QObject, so
    // the cast below confirms that the requested class was built.
    QObject* made = Field("Value")->CreateFrameViewOfClass(&host, &TFrame_ViewFieldTestEdit::ClassRef());
    auto* modelFrame = dynamic_cast<TFrame_ViewFieldTestEdit*>(made);
    ASSERT_NE(modelFrame, nullptr);
    EXPECT_EQ(modelFrame->FieldDynamic(), Field("Value"));
    EXPECT_EQ(modelFrame->ConfigurationObject(), FStation);
    EXPECT_EQ(modelFrame->OwnerComponent(), &host);
    EXPECT_EQ(modelFrame->parentWidget(), &host);
    // No definition is passed and the field has no display name set here, so the caption is the
    // field's own name.
    EXPECT_EQ(modelFrame->Label_FieldName->text(), "Value");
}

} // namespace
