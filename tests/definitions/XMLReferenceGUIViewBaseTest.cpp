/*
 * Checks what GUI views read for themselves and what they take from the views that own them, using
 * definitions/Views.xml. The fixture class loads the document, builds a root manager over it and
 * fetches a frame and the panel inside it; tests reach further views by XPath from these. Scripts
 * and selectors are looked up through the owners, missing fields are recorded in an error list on
 * the view, and an override's class depends on what the definition names.
 */
#include "definitions/XMLReferenceGUIViewBase.h"
#include "shell/ApplicationContext.h"
#include "definitions/XMLReferenceClassRegistry.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "objectmodel/ErrorListObject.h"

#include "common/Fixtures.h"
#include "common/Printers.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing but its class name, which is enough to show whether a grid built the subclass or
// the base override.
class TTestViewOverride : public TXMLReferenceGUIViewBaseOverride {
    T_DECLARE_CLASS(TTestViewOverride)
public:
    using TXMLReferenceGUIViewBaseOverride::TXMLReferenceGUIViewBaseOverride;
};
T_DEFINE_REFERENCE_CLASS(TTestViewOverride, TXMLReferenceGUIViewBaseOverride)

class GUIViewDefinitions : public testing::Test {
protected:
    // The steps depend on each other: the root is created over the loaded document, the frame is
    // found from the root and the panel from the frame. A failed assertion here leaves SetUp
    // early, and GoogleTest then skips the test body, so tests can use FFrame unchecked.
    void SetUp() override {
        RegisterReferenceClass(TTestViewOverride::ClassRef());
        FDocument.LoadFromFile(FixturesFolder() + QStringLiteral("/definitions/Views.xml"));
        FRoot = TXMLReferenceObjectManager::Create(&FDocument, &FDocument);
        FFrame = View<TXMLReferenceGUIViewBase>(FRoot.get(), "Frame[@ID=\"Frame\"]");
        ASSERT_NE(FFrame, nullptr);
        FPanel = View<TXMLReferenceGUIViewBase>(FFrame, "Panel");
    }
    // The path is relative to the object passed in, so "Panel" asked of the frame means the
    // frame's own panel.
    template <class T> T* View(TXMLReferenceBase* from, const QString& xpath) {
        return from->FindOrCreateByPath<T>(xpath, true);
    }
    // Field("Named") asks the panel for Field[@ID="Named"].
    TXMLReferenceGUIViewBase* Field(const QString& id) {
        return View<TXMLReferenceGUIViewBase>(FPanel, QStringLiteral("Field[@ID=\"%1\"]").arg(id));
    }

    // Members are destroyed in reverse order, so the root goes before the document it was created
    // over, and the context goes last. Keep this order when adding members.
    TApplicationContext FContext;
    TXmlDocument FDocument;
    std::unique_ptr<TXMLReferenceObjectManager> FRoot;
    // Not owned by the fixture: found through FRoot and not to be deleted here.
    TXMLReferenceGUIViewBase* FFrame = nullptr;
    TXMLReferenceGUIViewBase* FPanel = nullptr;
};

} // namespace

TEST_F(GUIViewDefinitions, ReadsTheViewWords) {
    EXPECT_TRUE(FFrame->RescaleDisable());
    EXPECT_EQ(FFrame->QueryXPath(), "/TessoraDef/Query");
    EXPECT_EQ(FFrame->QueryRefID(), "Q1");
    EXPECT_EQ(FFrame->ProjectQueryRefID(), "PQ");
    EXPECT_EQ(FFrame->OnChangeAllow(), "+Allow");
    EXPECT_EQ(FFrame->OnChanged(), "Changed");
    EXPECT_EQ(FFrame->OnRefreshPost(), "Refreshed");
    EXPECT_EQ(FFrame->OnCreatePost(), "Created");
    EXPECT_EQ(FFrame->Hint(), "A hint");
    EXPECT_EQ(FFrame->NotifyOnObj(), TStringArray({"../A", "B"}));
    // The panel shows the values when nothing is given: false and an empty list.
    EXPECT_FALSE(FPanel->RescaleDisable());
    EXPECT_TRUE(FPanel->NotifyOnObj().isEmpty());
}

TEST_F(GUIViewDefinitions, AViewWithoutScriptUsesTheNearestOwningViewsScript) {
    TXMLRefScriptObjectView* script = FFrame->Script();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->Owner(), FFrame);
    // The same object is returned, not a copy, and the check on the panel's children below shows
    // that asking does not create a script there.
    EXPECT_EQ(FPanel->Script(), script);
    EXPECT_EQ(Field("Named")->Script(), script);
    EXPECT_EQ(FPanel->FirstChildOfClass(TXMLRefScriptInterface::ClassRef()), nullptr);
    // With no script on the view or its owners the result is null.
    EXPECT_EQ(View<TXMLReferenceGUIViewBase>(FRoot.get(), "Frame[@ID=\"Bare\"]")->Script(), nullptr);
}

TEST_F(GUIViewDefinitions, SelectorIDIsFoundUpTheOwnersAndWinsOverASelectorChild) {
    TXMLReferenceSelector* outer = FFrame->SelectorDefs()->FindSelector("Outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->ClassName(), "TXMLReferenceViewSelector");
    EXPECT_EQ(FPanel->FindSelector("Outer"), outer);
    // Being able to find "Outer" does not make it the panel's selector; a view has to name it
    // through SelectorID().
    EXPECT_EQ(FPanel->Selector(), nullptr);

    TXMLReferenceGUIViewBase* named = Field("Named");
    EXPECT_EQ(named->SelectorID(), "Outer");
    EXPECT_EQ(named->Selector(), outer);
    // No selector object exists under the field, so the one returned above is the frame's.
    EXPECT_EQ(named->FirstChildOfClass(TXMLReferenceSelector::ClassRef()), nullptr);

    TXMLReferenceGUIViewBase* unknown = Field("Unknown");
    // An ID that matches nothing is still readable, but the selector is null, with no error
    // raised.
    EXPECT_EQ(unknown->SelectorID(), "Nope");
    EXPECT_EQ(unknown->Selector(), nullptr);
}

TEST_F(GUIViewDefinitions, InlineSelectorConditions) {
    TXMLReferenceSelector* selector = Field("Inline")->Selector();
    ASSERT_NE(AsXMLReferenceViewSelector(selector), nullptr);
    ASSERT_EQ(selector->Conditions().size(), 1);
    const auto* condition = dynamic_cast<TXMLReferenceViewSelect*>(selector->Conditions()[0]);
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(condition->FieldRef(), "Other");
    EXPECT_EQ(condition->CntrlRef(), "edOther");
    EXPECT_EQ(condition->Compare(), TSelectCompare::FieldVal);
    EXPECT_TRUE(condition->HasEnumID());
    EXPECT_FALSE(condition->Not());
    // Conditions nest: a condition has its own Conditions(), and the inner one here has no
    // comparison and reads as None.
    ASSERT_EQ(condition->Conditions().size(), 1);
    const auto* nested = dynamic_cast<TXMLReferenceViewSelect*>(condition->Conditions()[0]);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->FieldRef(), "Nested");
    EXPECT_FALSE(nested->HasEnumVal());
    EXPECT_EQ(nested->Compare(), TSelectCompare::None);
}

TEST_F(GUIViewDefinitions, CheckFieldPresentRecordsOneEntryPerMissingField) {
    EXPECT_TRUE(FFrame->CheckFieldPresent(FPanel, "Name"));
    // No error list exists until the first missing field is recorded, so callers must expect null.
    EXPECT_EQ(FFrame->ErrorList(), nullptr);
    EXPECT_FALSE(FFrame->CheckFieldPresent(nullptr, "Name"));
    // Repeated on purpose: the second miss still returns false but adds no entry, so the count
    // below stays 1.
    EXPECT_FALSE(FFrame->CheckFieldPresent(nullptr, "Name"));
    const TErrorListObject* errors = FFrame->ErrorList();
    ASSERT_NE(errors, nullptr);
    ASSERT_EQ(errors->Count(), 1);
    EXPECT_EQ(errors->CountErrors(), 1);
    const TErrorMessageObject* message = errors->GetErrorMessage(0);
    EXPECT_EQ(message->Text(), "'TXMLReferenceGUIViewBase' field view defintion for 'Name'");
    // The key holds the field name, which sets entries for different fields apart.
    EXPECT_EQ(message->Key(), "FieldMissing:Name");
    EXPECT_EQ(message->ViewDefinition(), FFrame);
    EXPECT_FALSE(FFrame->CheckFieldPresent(nullptr, "Other"));
    // "Other" adds a second entry, seen through the pointer taken earlier, so the list is extended
    // and not replaced.
    EXPECT_EQ(errors->Count(), 2);
}

TEST_F(GUIViewDefinitions, ViewOverrideTakesOnlyAnOverrideRefClass) {
    auto* grid = View<TXMLReferenceGUIViewBaseWithOverride>(FRoot.get(), "Grid[@ID=\"WithOverride\"]");
    EXPECT_EQ(grid->LockFieldRef(), "Locked");
    const TXMLReferenceGUIViewBaseOverride* override = grid->ViewOverride();
    ASSERT_NE(override, nullptr);
    EXPECT_EQ(override->ClassName(), "TXMLReferenceGUIViewBaseOverride");
    EXPECT_EQ(override->Owner(), grid);
    EXPECT_EQ(override->SelectionFieldID(), "NetworkID");
    EXPECT_EQ(override->SelectorFieldID(), "Sel");
    EXPECT_EQ(override->OverrideOnFieldID(), "Own");
    EXPECT_TRUE(override->DisplayField());
    EXPECT_TRUE(override->OverrideInvert());
    EXPECT_EQ(override->ProjectQueryRefID(), "Networks");

    // Pairs a grid's ID with the override class expected: a class that is no override falls back
    // to the base one, while a registered subclass is built as named.
    struct Case {
        const char* grid;
        const char* created;
    };
    for (const Case c : {Case{"NotAnOverrideClass", "TXMLReferenceGUIViewBaseOverride"},
                         Case{"OverrideSubclass", "TTestViewOverride"}}) {
        auto* other = View<TXMLReferenceGUIViewBaseWithOverride>(
            FRoot.get(), QStringLiteral("Grid[@ID=\"%1\"]").arg(QLatin1String(c.grid)));
        // Streaming the ID makes a failure inside the loop say which grid it came from.
        ASSERT_NE(other->ViewOverride(), nullptr) << c.grid;
        EXPECT_EQ(other->ViewOverride()->ClassName(), QString::fromLatin1(c.created)) << c.grid;
        EXPECT_FALSE(other->ViewOverride()->DisplayField());
    }
}
