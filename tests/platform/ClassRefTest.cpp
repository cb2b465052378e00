/*
 * Checks the run-time class data, per-class factories and record of live instances behind TObject,
 * and the UTF-8 text of exceptions. TDog derives from TAnimal, which gives the tests a chain to
 * walk up to TObject. Instances are told apart by address together with an ID, because an address
 * can be used again after its object is gone.
 */
#include "platform/ClassRef.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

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
    // Stays set on the class after this test, as nothing here removes it.
    TAnimal::ClassRef().SetFactory<Make>([](int) -> TObject* { return new TAnimal; });
    // Factory looks at the class itself only, while InheritedFactory goes on to its ancestors.
    ASSERT_EQ(TDog::ClassRef().Factory<Make>(), nullptr);
    const auto* factory = TDog::ClassRef().InheritedFactory<Make>();
    ASSERT_NE(factory, nullptr);
    const std::unique_ptr<TObject> made((*factory)(1));
    // The inherited factory makes what it was written to make, a TAnimal, even when reached
    // through TDog.
    EXPECT_EQ(made->ClassName(), QStringLiteral("TAnimal"));
    // The signature is part of the key, so a factory taking int does not answer a request for one
    // without arguments.
    EXPECT_EQ(TDog::ClassRef().InheritedFactory<TObject*()>(), nullptr);
}

TEST(LiveInstances, TracksLifetimeAndRejectsReusedAddresses) {
    auto dog = std::make_unique<TDog>();
    const TObject* address = dog.get();
    // Taken now, since the object cannot be asked once it is destroyed.
    const auto id = dog->InstanceId();
    EXPECT_TRUE(LiveInstances::IsAlive(address, id));
    dog.reset();
    EXPECT_FALSE(LiveInstances::IsAlive(address));
    EXPECT_FALSE(LiveInstances::IsAlive(address, id));
    EXPECT_FALSE(LiveInstances::IsAlive(nullptr));
}

// A live object inside another at an offset that is a multiple of 8 but not of 16.
struct TPair {
    // Its 8 bytes push Inner off the start of the allocation.
    std::uint64_t Tag = 0;
    TDog Inner;
};

TEST(LiveInstances, TellsEveryObjectApartWhereverItLives) {
    std::vector<std::unique_ptr<TDog>> dogs;
    for (int i = 0; i < 100000; ++i)
        dogs.push_back(std::make_unique<TDog>());
    const TDog onStack;
    const auto pair = std::make_unique<TPair>();
    EXPECT_TRUE(LiveInstances::IsAlive(&onStack, onStack.InstanceId()));
    EXPECT_TRUE(LiveInstances::IsAlive(&pair->Inner, pair->Inner.InstanceId()));
    // Tag lies at the start of the pair, where no object begins, so being near a live one is not
    // enough.
    EXPECT_FALSE(LiveInstances::IsAlive(reinterpret_cast<const TObject*>(&pair->Tag)));

    std::vector<std::pair<const TObject*, std::uint64_t>> freed;
    // Frees every other object, 50000 in all, so each survivor has freed neighbours.
    for (std::size_t i = 0; i < dogs.size(); i += 2) {
        freed.emplace_back(dogs[i].get(), dogs[i]->InstanceId());
        dogs[i].reset();
    }
    for (std::size_t i = 1; i < dogs.size(); i += 2)
        ASSERT_TRUE(LiveInstances::IsAlive(dogs[i].get(), dogs[i]->InstanceId())) << i;
    int reused = 0;
    for (const auto& [address, id] : freed) {
        ASSERT_FALSE(LiveInstances::IsAlive(address, id));
        reused += LiveInstances::IsAlive(address) ? 1 : 0;
    }
    EXPECT_EQ(reused, 0) << "no object was made since";
    // May land on a freed address, and must count as alive there.
    const auto again = std::make_unique<TDog>();
    EXPECT_TRUE(LiveInstances::IsAlive(again.get()));
    EXPECT_TRUE(LiveInstances::IsAlive(again.get(), again->InstanceId()));
}

TEST(Exception, CarriesMessageAsUtf8) {
    const EConvertError e(QStringLiteral("caf\u00e9"));
    // U+00E9 takes two bytes in UTF-8.
    EXPECT_STREQ(e.what(), "caf\xc3\xa9");
    EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
}
