/*
 * Builds forms through the different builders and checks what each one binds: the viewed object or
 * objects, the container, the owner, the definition and its queries. A form built with a
 * definition takes its title and name from it, finds its queries by ID and hears their notices
 * until it unregisters. Forms built as owned, or as a list's add form, have no view register. The
 * last test reaches the same construction through class references and factories, the way the
 * model does without naming a form type.
 */
#include "ViewBasesTestSupport.h"

#include "definitions/XMLReferenceScriptInterface.h"

#include <QTimer>

namespace {

class FormView : public ViewBasesTest {};

} // namespace

TEST_F(FormView, ADefinedFormNamesItselfAndBindsItsQueries) {
    // The project query is set up before the form is built, so the form can bind to it while it is
    // being created.
    ProjectQuery("PQ");
    TConfigObjListQuery* project = ProjectQuery("PQ");
    QWidget host;
    auto* form = TForm_View::BuildForObjectAndDefinition<TForm_ViewProbe>(&host, FSite, Form("Dialog"));
    EXPECT_EQ(form->windowTitle(), "Edit Site");
    EXPECT_EQ(form->objectName(), "Form_Dialog");
    EXPECT_TRUE(form->IsCreatedForView());
    EXPECT_EQ(form->Obj(), FSite);
    EXPECT_EQ(form->Container(), nullptr);
    EXPECT_EQ(form->Owner(), &host);
    ASSERT_NE(form->DefinitionQuery(), nullptr);
    ASSERT_NE(form->TableQuery(), nullptr);
    EXPECT_EQ(form->FindDefinitionQuery("FQ"), form->DefinitionQuery());
    EXPECT_EQ(form->FindQueryByID("FQ"), form->DefinitionQuery());
    EXPECT_EQ(form->FindTableQuery(""), form->TableQuery());
    EXPECT_EQ(form->FindTableQueryByID("FT"), form->TableQuery());
    // The finders keep to their own kind: FQ is the definition query, so asking for it as a table
    // query gives null although FindQueryByID knows it.
    EXPECT_EQ(form->FindTableQuery("FQ"), nullptr);
    EXPECT_EQ(form->ProjectQuery(), project);
    // Binding the queries and running them are separate steps, so the counts are read only after
    // this call.
    form->ExecuteQueryViews();
    EXPECT_EQ(form->DefinitionQuery()->GetCount(), 3);
    EXPECT_EQ(form->TableQuery()->GetCount(), 3);

    // The form hears its project query and its table query until it leaves the project query.
    project->Notify(MakeViewNotification(vnValueChanged, FUnits, 0));
    form->TableQuery()->Notify(MakeViewNotification(vnValueChanged, FUnits, 0));
    // One notice from each query, kept in the order they were sent. The assertion guards the two
    // indexed reads below.
    ASSERT_EQ(form->Heard.size(), 2);
    EXPECT_EQ(form->Heard[0].Obj, project);
    EXPECT_EQ(form->Heard[1].Obj, form->TableQuery());
    form->UnregisterViewedObjects();
    // Cleared after leaving the query, so whatever is in the list afterwards can only come from
    // the next notice.
    form->Heard.clear();
    project->Notify(MakeViewNotification(vnValueChanged, FUnits, 0));
    EXPECT_TRUE(form->Heard.isEmpty());
    EXPECT_EQ(project->ViewRegister().Count(), 0);

    form->RunOnCreatePost();
    TScriptInterface* script = Form("Dialog")->Script()->ScriptInterface();
    // The form is not shown here, so RunOnCreatePost was called by hand, and a count of 1 means
    // the script ran once.
    EXPECT_EQ(script->RunFunction(nullptr, "Count", {}).AsVariant().ToInteger(), 1);

    form->resize(300, 200);
    form->FixSizeConstraints();
    EXPECT_EQ(form->minimumSize(), QSize(300, 200));
}

TEST_F(FormView, TheTableQueryNeedsOneObject) {
    QWidget host;
    auto* single =
        TForm_View::BuildForObjectsAndDefinition<TForm_View>(&host, {FSite}, FUnits, Form("Batch"));
    // An array of one is still an array: Obj stays null and the object is found in Objs. The table
    // query is bound all the same, because it depends on there being exactly one object.
    EXPECT_EQ(single->Obj(), nullptr);
    EXPECT_EQ(single->Objs(), TObjectArray({FSite}));
    EXPECT_EQ(single->Container(), FUnits);
    EXPECT_NE(single->TableQuery(), nullptr);
    EXPECT_EQ(single->GetViewedObjectOfClass(TVTObject::ClassRef()), FSite);
    EXPECT_EQ(single->GetViewedObjectOfClass(TVTList::ClassRef()), nullptr);
    auto* two = TForm_View::BuildForObjectsAndDefinition<TForm_View>(&host, {FSite, FUnits->Item(0)}, FUnits,
                                                                     Form("Batch"));
    EXPECT_EQ(two->TableQuery(), nullptr);
    EXPECT_EQ(two->DefinitionQuery(), nullptr);
}

TEST_F(FormView, OwnedFormsHaveNoRegisterAndFindTheirParentThroughTheOwner) {
    TPresetHost host;
    auto* frame = TFrame_View::BuildForObject<TFrame_ViewProbe>(&host, FSite);
    // Declared after host, so the form is destroyed while its owner still exists.
    std::unique_ptr<TForm_View> owned(
        TForm_View::BuildOwnedForDefinition<TForm_View>(frame, FSite, FUnits, Form("Dialog")));
    EXPECT_EQ(owned->ViewRegister(), nullptr);
    // With no register there is nothing to add to or remove from. The two calls only have to
    // return.
    owned->RegisterView(frame);
    owned->UnregisterView(frame);
    EXPECT_NE(owned->DefinitionQuery(), nullptr);
    EXPECT_EQ(owned->Container(), FUnits);
    // A window's Parent is nil: the owner leads on.
    EXPECT_EQ(owned->GetParentView(), static_cast<IConfigObjView*>(frame));
    // The search climbs from the form through its owner, the frame, to the host, which is the one
    // that handles child views.
    EXPECT_EQ(GetInterfaceVia<IChildViewHandler>(owned.get()), static_cast<IChildViewHandler*>(&host));

    std::unique_ptr<TForm_View> plain(TForm_View::Build<TForm_View>(nullptr));
    EXPECT_FALSE(plain->IsCreatedForView());
    EXPECT_NE(plain->ViewRegister(), nullptr);
    EXPECT_EQ(plain->GetParentView(), nullptr);
    plain->BindQueryViews();
    EXPECT_EQ(plain->DefinitionQuery(), nullptr);
}

TEST_F(FormView, TheModelBuildsFormClassesByReference) {
    QWidget host;
    // The model returns a plain QObject, hence the cast. The pointer is declared after host, so
    // the form is deleted first.
    std::unique_ptr<QObject> made(FSite->CreateFormViewOfClass(&host, &TForm_ViewProbe::ClassRef()));
    auto* probe = dynamic_cast<TForm_ViewProbe*>(made.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Obj(), FSite);
    EXPECT_EQ(probe->Owner(), &host);

    FUnits->SetAddFormClass(&TForm_ViewProbe::ClassRef());
    std::unique_ptr<QObject> addForm = FUnits->CreateAddForm(&host);
    auto* adding = dynamic_cast<TForm_ViewProbe*>(addForm.get());
    ASSERT_NE(adding, nullptr);
    EXPECT_EQ(adding->Obj(), nullptr);
    EXPECT_EQ(adding->Container(), FUnits);
    EXPECT_EQ(adding->ViewRegister(), nullptr);
    const auto* runner = TForm_ViewProbe::ClassRef().InheritedFactory<TFormModalRunner>();
    ASSERT_NE(runner, nullptr);
    // The timer fires inside the loop that the runner starts, where setting the result ends the
    // loop. The same 1 comes back from the runner.
    QTimer::singleShot(0, adding, [adding] { adding->SetModalResult(1); });
    EXPECT_EQ((*runner)(adding), 1);

    const auto* objects = TForm_ViewProbe::ClassRef().InheritedFactory<TFormViewObjectsMaker>();
    ASSERT_NE(objects, nullptr);
    // The request carries a list of objects and a single object side by side, and the form keeps
    // both: Objs holds the unit while Obj is the site.
    std::unique_ptr<QObject> defined((*objects)(TFormViewObjectsRequest{
        {TForm_ViewProbe::ClassRef(), &host, {FUnits->Item(0)}, FSite, Form("Dialog")}}));
    auto* form = dynamic_cast<TForm_ViewProbe*>(defined.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Obj(), FSite);
    EXPECT_EQ(form->Objs(), TObjectArray({FUnits->Item(0)}));
    EXPECT_EQ(form->windowTitle(), "Edit Site");
    EXPECT_NE(form->TableQuery(), nullptr);
}
