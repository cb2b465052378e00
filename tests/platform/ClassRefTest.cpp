#include "platform/ClassRef.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TAnimal : public TObject {
    T_DECLARE_CLASS(TAnimal)
};
class TDog : public TAnimal {
    T_DECLARE_CLASS(TDog)
};
T_DEFINE_CLASS(TAnimal, TObject)
T_DEFINE_CLASS(TDog, TAnimal)

} // namespace

TEST(ClassRef, NamesParentsAndInheritance) {
    const TDog dog;
    EXPECT_EQ(dog.ClassName(), QStringLiteral("TDog"));
    EXPECT_EQ(TDog::ClassRef().ClassParent(), &TAnimal::ClassRef());
    EXPECT_TRUE(dog.Is<TAnimal>());
    EXPECT_TRUE(dog.Is<TObject>());
    EXPECT_FALSE(TAnimal::ClassRef().InheritsFrom(TDog::ClassRef()));
    EXPECT_TRUE(EConvertError::ClassRef().InheritsFrom(Exception::ClassRef()));
}

TEST(ClassRef, FactoriesAreInheritedBySignature) {
    using Make = TObject*(int);
    TAnimal::ClassRef().SetFactory<Make>([](int) -> TObject* { return new TAnimal; });
    ASSERT_EQ(TDog::ClassRef().Factory<Make>(), nullptr);
    const auto* factory = TDog::ClassRef().InheritedFactory<Make>();
    ASSERT_NE(factory, nullptr);
    const std::unique_ptr<TObject> made((*factory)(1));
    EXPECT_EQ(made->ClassName(), QStringLiteral("TAnimal"));
    EXPECT_EQ(TDog::ClassRef().InheritedFactory<TObject*()>(), nullptr);
}

TEST(LiveInstances, TracksLifetimeAndRejectsReusedAddresses) {
    auto dog = std::make_unique<TDog>();
    const TObject* address = dog.get();
    const auto id = dog->InstanceId();
    EXPECT_TRUE(LiveInstances::IsAlive(address, id));
    dog.reset();
    EXPECT_FALSE(LiveInstances::IsAlive(address));
    EXPECT_FALSE(LiveInstances::IsAlive(address, id));
    EXPECT_FALSE(LiveInstances::IsAlive(nullptr));
}

TEST(Exception, CarriesMessageAsUtf8) {
    const EConvertError e(QStringLiteral("caf\u00e9"));
    EXPECT_STREQ(e.what(), "caf\xc3\xa9");
    EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
}
