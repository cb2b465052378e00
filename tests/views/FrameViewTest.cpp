/*
 * Checks the base behaviour of view frames and forms: edit modes, the search for queries,
 * notifications, creation by class reference, selection, the refresh script and the bubble hint.
 * Frames are nested through their parent widgets, and a child view looks up that chain for queries
 * and interfaces it does not have. Probe frames record what reaches them in Heard and count
 * definition query changes separately. Several tests then destroy views and require every register
 * they used to be empty again.
 */
#include "ViewBasesTestSupport.h"

#include "definitions/XMLReferenceScriptInterface.h"
#include "views/FormBubbleHint.h"

#include "common/Raised.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <random>

namespace {

// A frame class that has no instance maker of its own.
class TFrame_WithoutMaker : public TFrame_View {
    // Declared with the plain class macros, so it has a class reference but no maker. The test of
    // creation by reference needs exactly this combination to get the exception.
    T_DECLARE_CLASS(TFrame_WithoutMaker)
};
T_DEFINE_CLASS(TFrame_WithoutMaker, TFrame_View)

// The queries whose records reached the frame as their sender.
QSet<TObject*> Senders(const TFrame_ViewProbe& frame) {
    // A set drops order and repetition, so comparisons with it say who was heard but not how
    // often. Tests that care about the number look at Heard itself.
    QSet<TObject*> senders;
    for (const TViewNotification& record : frame.Heard)
        senders.insert(record.Obj);
    return senders;
}

class FrameView : public ViewBasesTest {};

} // namespace

TEST_F(FrameView, EditModesOfNamesDefinitionsFramesAndForms) {
    // Surrounding blanks and letter case do not matter. Empty and unknown texts both give
    // emInherit, so a misspelt mode is not reported but falls back to the inherited one.
    const struct {
        const char* text;
        TViewEditMode mode;
    } names[] = {{"WorkingCopy", emWorkingCopy},
                 {" workingcopy ", emWorkingCopy},
                 {"ReadOnly", emReadOnly},
                 {"immediateedit", emImmediateEdit},
                 {"", emInherit},
                 {"Other", emInherit}};
    for (const auto& name : names)
        EXPECT_EQ(EditModeFromText(name.text), name.mode) << name.text;

    // A definition without a mode takes its owning view definition's, and keeps 3 at the top.
    EXPECT_EQ(Frame("Plain")->EditMode(), emInherit);
    // value(0) yields null instead of asserting when there is no nested view, and the check below
    // then reports it. The nested view inherits the working copy mode from "Editing".
    auto* inner = dynamic_cast<TXMLReferenceFrameView*>(Frame("Editing")->Views().value(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->EditMode(), emWorkingCopy);

    std::unique_ptr<TFrame_View> plain(TFrame_View::Build<TFrame_View>(nullptr));
    // Before anything is bound a frame is read-only and does not count as created for a view.
    EXPECT_EQ(plain->GetEditMode(), emReadOnly);
    EXPECT_FALSE(plain->IsCreatedForView());
    // The mode passed in wins over the definition. Here both the argument and the definition say
    // emInherit, which ends as immediate editing; passing emReadOnly below keeps the frame
    // read-only.
    plain->BindDefinition(Frame("Plain"), FSite, nullptr, nullptr, emInherit);
    EXPECT_EQ(plain->GetEditMode(), emImmediateEdit);
    plain->BindDefinition(Frame("Plain"), FSite, nullptr, nullptr, emReadOnly);
    EXPECT_EQ(plain->GetEditMode(), emReadOnly);
    // Setting an object resets the mode to immediate editing, even after a read-only binding. Code
    // that needs another mode must not set the object afterwards.
    plain->SetObject(FSite);
    EXPECT_EQ(plain->GetEditMode(), emImmediateEdit);

    std::unique_ptr<TFrame_View> forObject(TFrame_View::BuildForObject<TFrame_View>(nullptr, FSite));
    EXPECT_EQ(forObject->GetEditMode(), emImmediateEdit);
    EXPECT_TRUE(forObject->IsCreatedForView());
    std::unique_ptr<TFrame_View> forObjects(
        TFrame_View::BuildForObjects<TFrame_View>(nullptr, {FUnits->Item(1)}, nullptr));
    EXPECT_EQ(forObjects->GetEditMode(), emImmediateEdit);
    // With a list of objects and no definition, the object in the list becomes the viewed one.
    EXPECT_EQ(forObjects->GetViewedObject(), FUnits->Item(1));

    std::unique_ptr<TForm_View> form(TForm_View::BuildForObject<TForm_View>(nullptr, FSite));
    std::unique_ptr<TForm_View> owned(TForm_View::BuildOwned<TForm_View>(nullptr, FSite, FUnits));
    std::unique_ptr<TForm_View> defined(
        TForm_View::BuildForObjectAndDefinition<TForm_View>(nullptr, FSite, Form("Dialog")));
    // Forms differ from frames here: whichever of these builders makes them, they start on a
    // working copy.
    for (const TForm_View* each : {form.get(), owned.get(), defined.get()})
        EXPECT_EQ(each->GetEditMode(), emWorkingCopy);
}

TEST_F(FrameView, QueriesAreFoundUpAThreeLevelViewTree) {
    // Two queries share the ID "PQ" on purpose. The leaf must end up with the one made later.
    TConfigObjListQuery* older = ProjectQuery("PQ");
    TConfigObjListQuery* newer = ProjectQuery("PQ");
    TConfigObjListQuery* other = ProjectQuery("Other");
    TConfigObjListQuery* overrideQuery = ProjectQuery("OQ");
    TPresetHost host;
    // Each frame is the parent widget of the next, and this nesting is the path the searches
    // climb: leaf, middle, grand and finally the host.
    auto* grand = TFrame_View::BuildForDefinition<TFrame_ViewProbe>(&host, nullptr, FSite, Frame("Grand"));
    auto* middle = TFrame_View::BuildForDefinition<TFrame_ViewProbe>(grand, nullptr, FSite, Frame("Middle"));
    auto* leaf = TFrame_View::BuildForDefinition<TFrame_ViewProbe>(middle, nullptr, FSite, Frame("Leaf"));

    TQueryViewBase* gq = grand->DefinitionQuery();
    TQueryViewBase* gt = grand->OwnedTableQuery();
    ASSERT_NE(gq, nullptr);
    ASSERT_NE(gt, nullptr);
    EXPECT_EQ(gq->GetID(), "GQ");
    EXPECT_EQ(gt->GetID(), "GT");
    EXPECT_EQ(grand->TableQuery(), gt);
    // An empty ID asks for whatever table query the view owns, so it matches GT. Table and
    // definition queries are looked up separately: "GQ" is no table query, and an empty ID finds
    // no definition query.
    EXPECT_EQ(grand->FindTableQuery(""), gt);
    EXPECT_EQ(grand->FindTableQuery("GT"), gt);
    EXPECT_EQ(grand->FindTableQuery("GQ"), nullptr);
    EXPECT_EQ(grand->FindDefinitionQuery("GQ"), gq);
    EXPECT_EQ(grand->FindDefinitionQuery(""), nullptr);

    // The middle view borrows the table query and offers it to nobody.
    EXPECT_EQ(middle->NamedQuery(), nullptr);
    EXPECT_EQ(middle->BorrowedTableQuery(), gt);
    EXPECT_EQ(middle->TableQuery(), gt);
    // Using a table query does not mean offering it. If the middle view answered here, a child
    // would take a borrowed query for one that its parent owns.
    EXPECT_EQ(middle->FindTableQuery(""), nullptr);
    EXPECT_EQ(middle->FindTableQueryByID(""), nullptr);

    // The leaf climbs past it to its grandparent.
    EXPECT_EQ(leaf->GetParentView(), static_cast<IConfigObjView*>(middle));
    EXPECT_EQ(middle->GetParentView(), static_cast<IConfigObjView*>(grand));
    EXPECT_EQ(grand->GetParentView(), nullptr);
    EXPECT_EQ(leaf->NamedQuery(), gq);
    EXPECT_EQ(leaf->BorrowedTableQuery(), gt);
    EXPECT_EQ(leaf->ProjectQuery(), newer);
    EXPECT_EQ(leaf->OverrideProjectQuery(), overrideQuery);
    // The leaf only refers to queries of others, so both of its own are null.
    EXPECT_EQ(leaf->DefinitionQuery(), nullptr);
    EXPECT_EQ(leaf->OwnedTableQuery(), nullptr);

    // Only the watched queries reach the view.
    for (TQueryViewBase* query :
         std::initializer_list<TQueryViewBase*>{gq, gt, older, newer, other, overrideQuery})
        query->Notify(MakeViewNotification(vnValueChanged, FUnits, 0));
    // All the queries were notified, but the leaf hears only its named, table and project queries.
    // The older namesake, the unrelated query and the override stay silent.
    EXPECT_EQ(Senders(*leaf), QSet<TObject*>({gq, gt, newer}));
    EXPECT_EQ(Senders(*middle), QSet<TObject*>({gt}));
    EXPECT_EQ(Senders(*grand), QSet<TObject*>({gt}));
    // The grand view's own definition query reaches it through a separate callback, so it is
    // counted here and missing from the senders above.
    EXPECT_EQ(grand->DefinitionQueryChanges, 1);

    // A borrowed table query serves the borrower's selectors once run.
    EXPECT_EQ(leaf->GetTableQueryFirstObject(), nullptr);
    // Before this call the borrowed query has no first object. Running it from the leaf executes
    // the query that the grand view owns.
    leaf->ExecuteTableQuery();
    EXPECT_EQ(leaf->GetTableQueryFirstObject(), FUnits->Item(0));
    EXPECT_TRUE(leaf->HasTableQuery());

    // An interface the frames lack is asked up the chain.
    EXPECT_EQ(GetInterfaceVia<IChildViewHandler>(leaf), static_cast<IChildViewHandler*>(&host));
    EXPECT_EQ(leaf->ParentHandler(), static_cast<IChildViewHandler*>(&host));
}

TEST_F(FrameView, AFrameBuiltFromItsDefinitionBindsItsQueriesAndHearsItsObject) {
    QWidget host;
    auto* frame = TFrame_View::BuildForDefinition<TFrame_ViewProbe>(&host, FUnits, FSite, Frame("OwnTable"));
    EXPECT_EQ(frame->objectName(), "Own");
    EXPECT_EQ(frame->parentWidget(), &host);
    EXPECT_TRUE(frame->KeepSizeMode());
    EXPECT_EQ(frame->Container(), FUnits);
    EXPECT_EQ(frame->Definition(), Frame("OwnTable"));
    EXPECT_EQ(frame->EffectiveDefinition(), Frame("OwnTable"));
    // Both queries are bound when the frame is built, but each has to be executed before its rows
    // are read.
    frame->ExecuteDefinitionQuery();
    frame->ExecuteTableQuery();
    EXPECT_EQ(frame->DefinitionQuery()->GetCount(), 3);
    EXPECT_EQ(frame->GetTableQueryFirstObject(), FUnits->Item(0));

    // The frame has to be registered with its object before the notification is sent; exactly one
    // record then arrives, with the object as its sender.
    frame->RegisterViewedObject();
    FSite->Notify(FSite, vnValueChanged, nullptr);
    ASSERT_EQ(frame->Heard.size(), 1);
    EXPECT_EQ(frame->Heard[0].Kind, vnValueChanged);
    EXPECT_EQ(frame->Heard[0].Obj, FSite);
    // The own table query is watched; the definition query only calls back.
    frame->OwnedTableQuery()->Notify(MakeViewNotification(vnObjectChanged, FUnits, 0));
    EXPECT_EQ(Senders(*frame), QSet<TObject*>({FSite, frame->OwnedTableQuery()}));
    frame->DefinitionQuery()->Notify(MakeViewNotification(vnObjectChanged, FUnits, 0));
    EXPECT_EQ(frame->DefinitionQueryChanges, 1);

    // This ends the watch on the object as well as the one on the table query, so neither of the
    // two notifications below is recorded.
    frame->UnregisterViewedObjects();
    frame->Heard.clear();
    FSite->Notify(FSite, vnValueChanged, nullptr);
    frame->OwnedTableQuery()->Notify(MakeViewNotification(vnObjectChanged, FUnits, 0));
    EXPECT_TRUE(frame->Heard.isEmpty());
    EXPECT_EQ(FSite->ViewRegister().Count(), 0);

    // Views register with the frame and are told what it tells them.
    TFrame_ViewProbe* watcher = TFrame_View::BuildForObject<TFrame_ViewProbe>(&host, FSite);
    // A frame can be watched like a model object. The watcher's registration has to vanish when
    // the watcher is deleted, or the frame would later notify a view that no longer exists.
    watcher->RegistrationManager().Watch(frame);
    frame->ViewRegister().Notify(frame, vnNameChanged, nullptr);
    ASSERT_EQ(watcher->Heard.size(), 1);
    EXPECT_EQ(watcher->Heard[0].Obj, frame);
    delete watcher;
    EXPECT_EQ(frame->ViewRegister().Count(), 0);
}

TEST_F(FrameView, FramesAndFormsDestroyedInAnyOrderLeaveNoRegistration) {
    // The seed fixes the shuffle, so a failing order can be repeated from the seed printed with
    // the failure.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        TConfigObjListQuery* project = ProjectQuery("PQ");
        auto host = std::make_unique<QWidget>();
        auto* grand =
            TFrame_View::BuildForDefinition<TFrame_ViewProbe>(host.get(), nullptr, FSite, Frame("Grand"));
        auto* middle =
            TFrame_View::BuildForDefinition<TFrame_ViewProbe>(grand, nullptr, FSite, Frame("Middle"));
        auto* leaf = TFrame_View::BuildForDefinition<TFrame_ViewProbe>(middle, nullptr, FSite, Frame("Leaf"));
        auto* item = TFrame_View::BuildForObject<TFrame_ViewProbe>(host.get(), FUnits->Item(1));
        auto* dialog =
            TForm_View::BuildForObjectAndDefinition<TForm_ViewProbe>(host.get(), FSite, Form("Dialog"));
        auto* owned = TForm_View::BuildOwned<TForm_ViewProbe>(host.get(), FSite, FUnits);
        for (TFrame_View* frame : {grand, middle, leaf, item})
            frame->RegisterViewedObject();
        // These watches cross the parent tree: leaf watches item, item watches grand, dialog
        // watches leaf and owned watches dialog. Depending on the order, either the watcher or the
        // watched view goes first, and both cases have to clean up.
        leaf->RegistrationManager().Watch(item);
        item->RegistrationManager().Watch(grand);
        dialog->RegistrationManager().Watch(FUnits);
        dialog->RegistrationManager().Watch(leaf);
        owned->RegistrationManager().Watch(dialog);
        owned->RegisterView(leaf); // a form made by CreateOwned has no register
        EXPECT_EQ(owned->ViewRegister(), nullptr);
        EXPECT_EQ(project->ViewRegister().Count(), 2);

        // Deleting a parent widget also deletes its child frames. QPointer turns null for them, so
        // a later delete in the loop does nothing instead of freeing them twice; if grand goes
        // first, middle and leaf are already gone.
        QList<QPointer<QObject>> views{grand, middle, leaf, item, dialog, owned};
        std::shuffle(views.begin(), views.end(), std::mt19937(seed));
        for (const QPointer<QObject>& view : views)
            delete view.data();

        // The project queries outlive the views and stay registered with the root, and each round
        // adds another. The expected count is therefore their number and not zero.
        EXPECT_EQ(FRoot->ViewRegister().Count(), int(FProjectQueries.size())) << seed;
        for (TObjectBasic* object : {static_cast<TObjectBasic*>(FSite), static_cast<TObjectBasic*>(FUnits),
                                     static_cast<TObjectBasic*>(FUnits->Item(1))})
            EXPECT_EQ(object->ViewRegister().Count(), 0) << seed;
        for (const auto& query : FProjectQueries)
            EXPECT_EQ(query->ViewRegister().Count(), 0) << seed;
        EXPECT_TRUE(host->children().isEmpty()) << seed;
    }
}

TEST_F(FrameView, TheModelBuildsFrameClassesByReference) {
    QWidget host;
    // The caller has only a class reference, and the frame it gets must match one built directly:
    // bound to the object, parented to the host and editing at once.
    QObject* made = FSite->CreateFrameViewOfClass(&host, &TFrame_ViewProbe::ClassRef());
    auto* probe = dynamic_cast<TFrame_ViewProbe*>(made);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Obj(), FSite);
    EXPECT_EQ(probe->parentWidget(), &host);
    EXPECT_EQ(probe->GetEditMode(), emImmediateEdit);
    EXPECT_TRUE(probe->objectName().startsWith("Frame_ViewProbe"));

    // A second maker, found through the class reference, builds a frame for a list of objects.
    const auto* objects = TFrame_ViewProbe::ClassRef().InheritedFactory<TFrameViewObjectsMaker>();
    ASSERT_NE(objects, nullptr);
    QObject* plain = (*objects)(
        TFrameViewObjectsRequest{{TFrame_ViewProbe::ClassRef(), &host, {FUnits->Item(2)}, nullptr, nullptr}});
    auto* several = dynamic_cast<TFrame_ViewProbe*>(plain);
    ASSERT_NE(several, nullptr);
    EXPECT_EQ(several->Objects(), TObjectArray({FUnits->Item(2)}));
    EXPECT_EQ(several->GetViewedObject(), FUnits->Item(2));
    // With a definition in the request the frame also takes its name and its query, while the
    // object list stays as given.
    QObject* bound = (*objects)(TFrameViewObjectsRequest{
        {TFrame_ViewProbe::ClassRef(), &host, {FUnits->Item(2)}, FSite, Frame("OwnTable")}});
    auto* defined = dynamic_cast<TFrame_ViewProbe*>(bound);
    ASSERT_NE(defined, nullptr);
    EXPECT_EQ(defined->objectName(), "Own");
    EXPECT_EQ(defined->Objects(), TObjectArray({FUnits->Item(2)}));
    EXPECT_NE(defined->DefinitionQuery(), nullptr);

    // A frame class without a maker raises an exception, whereas a class outside the view layer
    // quietly returns null. Callers have to expect both outcomes.
    EXPECT_EQ(RaisedText([&] { FSite->CreateFrameViewOfClass(&host, &TFrame_WithoutMaker::ClassRef()); }),
              "Exception: Frame class 'TFrame_WithoutMaker' cannot be created");
    // A class the view layer does not build yields nothing.
    EXPECT_EQ(FSite->CreateFrameViewOfClass(&host, &TVTObject::ClassRef()), nullptr);
}

TEST_F(FrameView, SelectionVisibilityAndAnObjectSetLater) {
    auto siteA = BuildObject("Site");
    siteA->FindField("Kind")->SetValueStr("a");
    auto siteB = BuildObject("Site");
    siteB->FindField("Kind")->SetValueStr("c");
    // Declared after the two sites, so the host and the frame in it are destroyed before the
    // object that the frame may still refer to.
    QWidget host;
    auto* frame =
        TFrame_View::BuildForDefinition<TFrame_ViewProbe>(&host, nullptr, siteA.get(), Frame("SecondOfTwo"));
    // This has to be read before IsSelected is first called: being found selected is what turns
    // RescaleDisable on.
    EXPECT_FALSE(frame->RescaleDisable());
    EXPECT_TRUE(frame->IsSelected());
    EXPECT_TRUE(frame->RescaleDisable());
    frame->UpdateVisibility();
    EXPECT_FALSE(frame->isHidden());
    // The selectors look at the object set later, not at the one they saw first.
    frame->SetObject(siteB.get());
    EXPECT_FALSE(frame->IsSelected());
    // IsSelected only gives the answer; hiding or showing the widget takes a call to
    // UpdateVisibility.
    frame->UpdateVisibility();
    EXPECT_TRUE(frame->isHidden());
    // The first site is destroyed while the frame already views the second, so nothing in the
    // frame may still depend on it. Without an object a frame that has selectors is not selected.
    siteA.reset();
    frame->SetObject(nullptr);
    EXPECT_FALSE(frame->IsSelected());

    std::unique_ptr<TFrame_View> bare(TFrame_View::Build<TFrame_View>(nullptr));
    // A frame without a definition has no selectors to fail, so it counts as selected.
    EXPECT_TRUE(bare->IsSelected());
}

TEST_F(FrameView, TheRefreshPostRoutineGetsTheViewTwice) {
    QWidget host;
    auto* frame = TFrame_View::BuildForDefinition<TFrame_View>(&host, nullptr, FSite, Frame("Posting"));
    frame->RunOnRefreshPost();
    frame->RunOnRefreshPost();
    TScriptInterface* script = Frame("Posting")->Script()->ScriptInterface();
    // The count lives in the script of the definition, so it is read back through that same script
    // interface. After the two calls above it stands at 2.
    EXPECT_EQ(script->RunFunction(nullptr, "Posts", {}).AsVariant().ToInteger(), 2);
    // Without a routine nothing runs.
    auto* quiet = TFrame_View::BuildForDefinition<TFrame_View>(&host, nullptr, FSite, Frame("Plain"));
    quiet->RunOnRefreshPost();
}

TEST_F(FrameView, TheBubbleHintAppearsBelowTheControlWhichGetsTheFocus) {
    QWidget host;
    host.setGeometry(100, 100, 400, 300);
    auto* frame = TFrame_View::BuildForObject<TFrame_View>(&host, FSite);
    auto* edit = new QLineEdit(frame);
    edit->setGeometry(10, 20, 120, 24);
    host.show();
    // Qt reports a focus widget only within the active window, so the host has to be shown and
    // activated before the hint can move the focus.
    QApplication::setActiveWindow(&host);
    frame->ShowBubbleHint("Value out of range", true, 100, 200, edit);
    TForm_BubbleHint* bubble = TForm_BubbleHint::Shared();
    EXPECT_TRUE(bubble->isVisible());
    // The true flag adds the paragraph about ESC; with false the text appears exactly as given.
    EXPECT_EQ(bubble->findChild<QLabel*>("Label_Hint")->text(),
              "Value out of range\n\nPress ESC to revert to the current value.");
    EXPECT_EQ(bubble->size(), QSize(255, 135));
    EXPECT_EQ(bubble->x(), edit->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // The bubble is a shared instance, so the second hint replaces the text in the same window,
    // and the pointer fetched earlier stays usable.
    frame->ShowBubbleHint("Read only", false, 100, 200, edit);
    EXPECT_EQ(bubble->findChild<QLabel*>("Label_Hint")->text(), "Read only");
    delete bubble;
}
