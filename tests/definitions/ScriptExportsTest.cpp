/*
 * Checks the registry that describes which native classes, functions and properties scripts may
 * use, and how those descriptions reach an engine. Modules are added to a registry, exports to a
 * module, and Register then copies into an engine the exports whose flags fit a given mask. The
 * results are mostly checked from inside a script, by asking typeof for the registered names.
 * Ownership matters too: the list type frees its items, and the program's registry is reachable
 * through Instance only while it lives.
 */
#include "definitions/ClassListRegisterer.h"
#include "definitions/ClassListRegistererCommon.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TExported : public TObject {
    T_DECLARE_CLASS(TExported)
};
T_DEFINE_CLASS(TExported, TObject)

// Counts its destruction; the last one destroyed notes its tag.
class TTracked : public TObject {
public:
    // Keeps a reference to the log, so the log has to outlive the object, whose destructor still
    // writes to it.
    TTracked(QStringList& log, QString tag) : FLog(log), FTag(std::move(tag)) {}
    ~TTracked() override { FLog.append(FTag); }

private:
    QStringList& FLog;
    QString FTag;
};

// The value is captured by copy, so the handler stays valid after this function returns.
TScriptHandler Returning(int value) {
    return [value](TScriptCall&) { return TScriptValue(value); };
}

TScriptValue Call(TScriptEngine& engine, const QString& text, const QString& function,
                  TScriptArgs args = {}) {
    // Sets and compiles the text on every call, so exports have to be registered in the engine
    // before this helper is used.
    engine.SetLines(text);
    EXPECT_TRUE(engine.Compile()) << engine.ErrorMsg().toStdString();
    engine.Execute();
    return engine.CallFunction(function, args);
}

} // namespace

TEST(ListSelfDestruct, FreesItsItemsLastFirst) {
    QStringList log;
    {
        // The list owns what is added and frees it when the inner block ends. The null entry is
        // accepted and skipped, and b goes before a because deletion runs from the end.
        TListSelfDestruct list;
        list.Add(new TTracked(log, "a"));
        list.Add(nullptr);
        list.Add(new TTracked(log, "b"));
    }
    EXPECT_EQ(log, QStringList({"b", "a"}));
}

TEST(ExportListRegistry, FindsModulesAndClassExportsByExactName) {
    TExportListRegistry registry;
    TModuleExport* first = registry.AddModule("Mod", 0xFF);
    // A second module of the same name is allowed; lookup then returns the one added first.
    registry.AddModule("Mod", 0xFF);
    TClassExport* e = first->AddClassExport(0xF0, TExported::ClassRef(), "TObject");
    EXPECT_EQ(registry.FindModule("Mod"), first);
    EXPECT_EQ(registry.FindModule("mod"), nullptr);
    EXPECT_EQ(registry.FindClassExport("Mod", TExported::ClassRef()), e);
    EXPECT_EQ(registry.FindClassExport("Mod", TObject::ClassRef()), nullptr);
    EXPECT_EQ(registry.FindClassExport("Other", TExported::ClassRef()), nullptr);
    // The declaration of the cast function is built from the exported class and the name of its
    // ancestor.
    EXPECT_EQ(e->CastFunction().Declaration(), "Function GetTExported(obj :TObject):TExported;");
    // Exporting the same class again is refused with null, also when it is asked for through the
    // class export and not the module.
    EXPECT_EQ(e->AddClassExport(0xF0, TExported::ClassRef(), "TObject"), nullptr);
}

TEST(ExportListRegistry, ItemsRegisterOnlyWhenTheMaskSharesABit) {
    TExportListRegistry registry;
    TModuleExport* module = registry.AddModule("Mod", 0x01);
    // The two masks have no bit in common, so a single include mask can let one function through
    // and hold the other back. The module's own 0x01 does not keep Shown out.
    module->AddFunctionExport(0xF0, "Function Shown :Integer;", Returning(1));
    module->AddFunctionExport(0x0F, "Function Hidden :Integer;", Returning(2));
    TScriptEngine engine;
    module->Register({&engine, nullptr}, IncludeMask);
    const QString text = "function F() { return [typeof Shown, typeof Hidden].join(); }";
    EXPECT_EQ(Call(engine, text, "F").AsVariant(), Variant(QString("function,undefined")));

    TScriptEngine none;
    // A mask of 0 shares no bit with anything, so nothing is registered.
    module->Register({&none, nullptr}, 0);
    EXPECT_EQ(Call(none, text, "F").AsVariant(), Variant(QString("undefined,undefined")));
}

TEST(ExportListRegistry, KnownClassGetsItsCastAgainButNoMembers) {
    TExportListRegistry registry;
    TClassExport* e = registry.AddModule("Mod", 0xFF)->AddClassExport(0xF0, TExported::ClassRef(), "TObject");
    e->AddMethodExport(0xF0, "Function Answer :Integer;", Returning(42));
    e->AddPropertyExport(0xF0, "Size", "Integer", [](TObject*) { return TScriptValue(3); });
    TScriptEngine engine;
    // The class is made known beforehand, so RegisterClass finds it taken: it adds the cast
    // function but leaves the members out, and o.Answer stays undefined.
    ASSERT_NE(engine.AddClass(TExported::ClassRef(), "TObject"), nullptr);
    e->RegisterClass(&engine, IncludeMask, "TObject");
    TExported object;
    const QString text = "function F(o) { return [typeof o.Answer, GetTExported(o) === o].join(); }";
    EXPECT_EQ(Call(engine, text, "F", {TScriptValue::Object(&object)}).AsVariant(),
              Variant(QString("undefined,true")));

    TScriptEngine fresh;
    e->Register({&fresh, nullptr}, IncludeMask);
    // In an engine that does not know the class yet, the same export brings its members: 42 from
    // Answer plus 3 from Size gives 45.
    EXPECT_EQ(
        Call(fresh, "function F(o) { return o.Answer() + o.Size; }", "F", {TScriptValue::Object(&object)})
            .AsVariant(),
        Variant(45));
}

TEST(ExportListRegistry, ProgramRegistryHoldsTheElevenModulesWhileItLives) {
    {
        // Declared before the registry, so it exists first and is destroyed last. The inner block
        // ends both before Instance is checked for null.
        const TClassRegistries registries;
        TExportListRegistryTessora registry;
        EXPECT_EQ(TExportListRegistry::Instance(), &registry);
        EXPECT_EQ(registry.Count(), 11);
        for (const char* name : {"Common", "Fields", "FieldViews", "ConfigObjs", "ConfigViews", "ConfigQuery",
                                 "Script", "UnitObject", "UnitClassD8", "ProjectObject", "NetworkObject"})
            EXPECT_NE(registry.FindModule(name), nullptr) << name;
        EXPECT_EQ(registry.Fields().Flags(), 0xF4);
        EXPECT_FALSE(registry.ExceptionFeature().Record().HasException());
    }
    EXPECT_EQ(TExportListRegistry::Instance(), nullptr);
}
