/*
 * Tests the class registry on its own and then the program-wide registries that TClassRegistries
 * brings to an end. The first tests use a local TClassListRegistry and follow its sorting, its
 * positions and its handling of duplicates. The later ones register through the global functions,
 * so their state is shared, and the end of a TClassRegistries scope is what empties it for the
 * next test.
 */
#include "definitions/ClassListRegisterer.h"
#include "platform/Exception.h"

#include "common/Raised.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class TAlpha : public TObject {
    T_DECLARE_CLASS(TAlpha)
};
class TBeta : public TObject {
    T_DECLARE_CLASS(TBeta)
};
class TGamma : public TObject {
    T_DECLARE_CLASS(TGamma)
};
class TGammaDef : public TObject {
    T_DECLARE_CLASS(TGammaDef)
};
T_DEFINE_CLASS(TAlpha, TObject)
T_DEFINE_CLASS(TBeta, TObject)
T_DEFINE_CLASS(TGamma, TObject)
T_DEFINE_CLASS(TGammaDef, TObject)

} // namespace

TEST(ClassListRegistry, RegisterAddAndExactCaseLookup) {
    TClassListRegistry r;
    r.Register(&TGamma::ClassRef(), &TGammaDef::ClassRef());
    r.Register(&TAlpha::ClassRef());
    r.Register(nullptr);
    EXPECT_EQ(r.FindClass("TGamma"), &TGamma::ClassRef());
    EXPECT_EQ(r.FindClass("tgamma"), nullptr);
    EXPECT_EQ(r.FindInfo("TGamma")->DataClass, &TGammaDef::ClassRef());
    EXPECT_TRUE(r.Sorted());

    // Add accepts a class that is already present and leaves the count at 2, whereas Register
    // raises for the same class.
    r.Add(&TAlpha::ClassRef());
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(RaisedText([&] { r.Register(&TAlpha::ClassRef()); }),
              "Exception: Class 'TAlpha' registered more than once!");

    r.Register(&TBeta::ClassRef());
    // A registration leaves the list unsorted and the next lookup sorts it: TBeta, registered
    // last, is found at index 1 between TAlpha and TGamma.
    EXPECT_FALSE(r.Sorted());
    EXPECT_EQ(r.IndexOf("TBeta"), 1);
    EXPECT_EQ(r.IndexOf("AAA"), -1);
    int index = 0;
    // A failed search sets the index to where the name would belong: 0 for "AAA", before all
    // entries, and 3 for "TZ", after the last. A negative start counts from the beginning.
    EXPECT_EQ(r.FindFrom("AAA", index), nullptr);
    EXPECT_EQ(index, 0);
    index = 0;
    EXPECT_EQ(r.FindFrom("TZ", index), nullptr);
    EXPECT_EQ(index, 3);
    index = -5;
    EXPECT_EQ(r.FindFrom("TAlpha", index), &TAlpha::ClassRef());
    EXPECT_EQ(index, 0);
}

TEST(ClassListRegistry, AClassOfARegisteredNameTakesItsPlace) {
    TClassListRegistry r;
    r.Register(&TAlpha::ClassRef());
    r.Register(&TGamma::ClassRef(), &TGammaDef::ClassRef());
    // A different class reference with a registered name replaces the entry, and its data class
    // too. Registering the very same reference again is the duplicate that raises.
    const TClassRef standIn{"TGamma", nullptr};
    r.Register(&standIn);
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.FindClass("TGamma"), &standIn);
    EXPECT_EQ(r.FindInfo("TGamma")->DataClass, nullptr);
    EXPECT_EQ(r.FindClass("TAlpha"), &TAlpha::ClassRef());
    EXPECT_EQ(RaisedText([&] { r.Register(&standIn); }),
              "Exception: Class 'TGamma' registered more than once!");
}

TEST(ClassRegistries, SearchOrderAndLifetime) {
    {
        const TClassRegistries scope;
        RegisterBaseClass(TAlpha::ClassRef());
        RegisterObjectClass(TAlpha::ClassRef(), &TGammaDef::ClassRef());
        RegisterFieldViewClass(TBeta::ClassRef());
        // TAlpha is in the base and the object registry; the data class shows that the object
        // registry answers first.
        EXPECT_EQ(FindRegisteredClassInfo("TAlpha")->DataClass, &TGammaDef::ClassRef());
        EXPECT_EQ(FindRegisteredClass("TBeta"), &TBeta::ClassRef());
        EXPECT_EQ(FindFieldClass("TAlpha"), nullptr);
        EXPECT_THROW(RegisterViewClass(TAlpha::ClassRef()); RegisterViewClass(TAlpha::ClassRef()), Exception);
    }
    EXPECT_EQ(FindRegisteredClass("TAlpha"), nullptr);
    EXPECT_THROW(RegisterObjectClass(TAlpha::ClassRef()), Exception);
}

TEST(ClassRegistries, TheFieldViewRegistryIsCreatedByItsFirstRegistration) {
    // No TClassRegistries exists yet, but the registration is kept, is visible in the scope opened
    // later and ends with it.
    RegisterFieldViewClass(TGamma::ClassRef(), &TGammaDef::ClassRef());
    EXPECT_EQ(FindFieldViewClassInfo("TGamma")->DataClass, &TGammaDef::ClassRef());
    {
        const TClassRegistries scope;
        EXPECT_EQ(FindRegisteredClass("TGamma"), &TGamma::ClassRef());
    }
    EXPECT_EQ(FindFieldViewClass("TGamma"), nullptr);
}

TEST(ClassRegistries, ANameInTwoRegistriesIsAnsweredInSearchOrder) {
    using TRegister = std::function<void(const TClassRef&, const TClassRef*)>;
    // In search order; each registry marks its registrations with its own data class.
    const TRegister registers[] = {RegisterFieldClass, RegisterFieldViewClass, RegisterObjectClass,
                                   RegisterViewClass, RegisterBaseClass};
    const TClassRef marks[] = {{"TInField", nullptr},
                               {"TInFieldView", nullptr},
                               {"TInObject", nullptr},
                               {"TInView", nullptr},
                               {"TInBase", nullptr}};
    // Class i is registered in registries i + 1 and i, later one first.
    const TClassRef classes[] = {
        {"TShared0", nullptr}, {"TShared1", nullptr}, {"TShared2", nullptr}, {"TShared3", nullptr}};
    const TClassRegistries scope;
    // The later registry is filled first, so the order of registration cannot explain the answer.
    // TShared1, for example, is in the object and the field view registry and must come back with
    // the field view mark. The four neighbouring pairs together fix the order of all five
    // registries.
    for (int i = 0; i < 4; ++i) {
        registers[i + 1](classes[i], &marks[i + 1]);
        registers[i](classes[i], &marks[i]);
    }
    for (int i = 0; i < 4; ++i) {
        const QString name = classes[i].ClassName();
        ASSERT_NE(FindRegisteredClassInfo(name), nullptr) << i;
        EXPECT_EQ(FindRegisteredClassInfo(name)->DataClass, &marks[i]) << i;
        EXPECT_EQ(FindRegisteredClass(name), &classes[i]) << i;
    }
}
