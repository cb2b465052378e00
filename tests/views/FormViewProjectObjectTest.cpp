/*
 * Checks the window that shows one item of a project, from its caption to its end. Open builds the
 * window for an object and gives it the item's text, and the window works out the project and unit
 * from that object. Renaming either one updates the caption, and discarding the unit or destroying
 * the project makes the window go as well. Deletion is deferred, so the tests hold the window in a
 * QPointer and call DeleteLaterNow before they expect it to be null.
 */
#include "project/ProjectFixtures.h"

#include "definitions/ClassListRegisterer.h"
#include "platform/WindowMessage.h"
#include "project/IPAddressInformationObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "views/FormViewProjectObject.h"
#include "views/FrameViewGeneric.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <memory>

namespace {

// The ID is the key by which the hosted frame's test finds this definition, so the two have to
// change together.
const char* const kProjectObjectViews = R"(<TessoraDef>
  <FrameView ID="Item" Type="TFrame_ViewGeneric"><Caption>Interfaces</Caption></FrameView>
</TessoraDef>)";

// Counts the focus-outs of the watched control.
class TFocusOutCounter : public QObject {
public:
    int Count = 0;

protected:
    // Returning false lets the event go on to the watched control, so counting does not alter its
    // behaviour.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            ++Count;
        return false;
    }
};

// A project "P" with the unit "U" and a window over a unit's item, an extra document with a generic frame.
class ProjectObjectWindow : public ProjectTest {
protected:
    ProjectObjectWindow() : FProject(NewProject("P")) {
        FUnit = FProject->Units()->AddNewUnit("D8B");
        FUnit->SetUnitName(nullptr, "U");
        FFrames.LoadFromText(QString::fromUtf8(kProjectObjectViews));
        FFrames.CreateReferenceManager();
    }
    // The window has no owner and its lifetime is part of what is tested, so the caller gets a
    // QPointer, which turns null once the window is deleted.
    QPointer<TForm_ViewProjectObject> Open(TObject* item, const QString& text) {
        auto* window = TForm_View::BuildForObject<TForm_ViewProjectObject>(nullptr, item);
        window->SetItemText(text);
        return window;
    }
    TObjectBase* Item() const {
        TObjectBase* item = FUnit->Interfaces();
        EXPECT_NE(item, nullptr);
        return item;
    }
    // Carries out the pending deleteLater calls of all objects, which would otherwise wait for an
    // event loop that these tests do not run.
    static void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<TProject> FProject;
    TUnitBase* FUnit = nullptr;
    TXMLApp FFrames{nullptr};
};

} // namespace

TEST_F(ProjectObjectWindow, TheCaptionJoinsProjectUnitAndItem) {
    // The unit panel shows only for an item below a unit. For a unit or a project the item panel
    // is hidden too, and the unit's caption stops at "P : U" without the text "Unit".
    const struct {
        TObject* item;
        const char* text;
        const char* caption;
        bool unitPanel;
        bool itemPanel;
    } cases[] = {
        {Item(), "Interfaces", "P : U : Interfaces", true, true},
        {FUnit, "Unit", "P : U", false, false},
        {FProject->Units(), "Units", "P : Units", false, true},
        {FProject.get(), "Project", "P : Project", false, false},
    };
    for (const auto& c : cases) {
        QPointer<TForm_ViewProjectObject> window = Open(c.item, c.text);
        EXPECT_EQ(window->windowTitle(), c.caption);
        EXPECT_EQ(window->Project(), FProject.get());
        EXPECT_EQ(window->Label_Project->text(), "P");
        EXPECT_EQ(window->Label_ProjectLabel->text(), "Project Name:");
        EXPECT_EQ(window->Label_UnitLabel->text(), "Unit Name:");
        EXPECT_EQ(window->Label_ItemLabel->text(), "Item:");
        EXPECT_EQ(window->Label_Item->text(), c.text);
        // isHidden tells whether the panel itself was hidden, so it also works while the window is
        // not on screen.
        EXPECT_EQ(!window->Panel_Unit->isHidden(), c.unitPanel) << c.caption;
        EXPECT_EQ(!window->Panel_ItemHeading->isHidden(), c.itemPanel) << c.caption;
        delete window.data();
    }
}

TEST_F(ProjectObjectWindow, NamesFollowAndTheWindowGoesWithItsUnit) {
    QPointer<TForm_ViewProjectObject> window = Open(Item(), "Interfaces");
    EXPECT_EQ(window->Unit(), FUnit);
    EXPECT_EQ(window->Units(), FProject->Units());
    FProject->Rename(nullptr, "Q");
    EXPECT_EQ(window->windowTitle(), "Q : U : Interfaces");
    FUnit->SetUnitName(nullptr, "V");
    EXPECT_EQ(window->windowTitle(), "Q : V : Interfaces");

    // Deleting the unit as the project does: out of the list, 1102, freed.
    TUnits* units = FProject->Units();
    units->NotifyUnitDeleted(FUnit);
    // RemoveUnit hands over ownership. The unit must outlive NotifyDiscarding, which hides the
    // window and makes it unregister.
    std::unique_ptr<TUnitBase> removed = units->RemoveUnit(FUnit);
    removed->NotifyDiscarding(nullptr);
    EXPECT_FALSE(window.isNull()) << "freed once control returns to the event loop";
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(removed->GetViews(QString()).isEmpty()) << "it unregistered first";
    // The unit is freed while the window still exists, so the window must have let go of it by
    // now.
    removed.reset();
    DeleteLaterNow();
    EXPECT_TRUE(window.isNull());
}

TEST_F(ProjectObjectWindow, TheWindowGoesWithItsProject) {
    QPointer<TForm_ViewProjectObject> window = Open(FProject->Units(), "Units");
    FProject.reset();
    DeleteLaterNow();
    EXPECT_TRUE(window.isNull());
}

TEST_F(ProjectObjectWindow, TheHostedFrameHasNoHeadingAndGetsTheIdleTick) {
    QPointer<TForm_ViewProjectObject> window = Open(Item(), "Interfaces");
    auto* definition = FFrames.Definitions()->FindOrCreateByPath<TXMLReferenceFrameView>(
        QStringLiteral("FrameView[@ID=\"Item\"]"), true);
    auto* frame = qobject_cast<TFrame_ViewGeneric*>(TFrame_View::BuildOfClassForDefinition(
        *definition->TypeClass(), window->Panel_Item, nullptr, Item(), definition));
    ASSERT_NE(frame, nullptr);
    window->SetHostedFrame(frame);
    EXPECT_TRUE(frame->Panel_Top->isHidden());
    // A scroll area owns its widget, so the frame goes with the window and is not deleted here.
    EXPECT_EQ(window->Panel_Item->widget(), frame);

    int ticks = 0;
    frame->SetOnIdleMessage([&ticks](QObject*) { ++ticks; });
    // The message goes to the window but the handler sits on the frame, so a tick is counted only
    // if the window passes it on.
    SendWindowMessage(window, WM_IDLE_TICK, 0, 0);
    EXPECT_EQ(ticks, 1);

    // Deactivation commits the value being typed.
    auto* edit = new QLineEdit(frame);
    TFocusOutCounter counter;
    edit->installEventFilter(&counter);
    edit->setFocus();
    // Called directly, without a change of the active window, so the one focus-out has to come
    // from FormDeactivate itself.
    window->FormDeactivate();
    EXPECT_EQ(counter.Count, 1);
    edit->removeEventFilter(&counter);

    window->close();
    DeleteLaterNow();
    EXPECT_TRUE(window.isNull()) << "closing frees the window";
}
