/*
 * Keeps one registry behind a function-local static, shared by registration, lookup and release,
 * with no locking of its own.
 */
#include "XMLReferenceClassRegistry.h"

#include "ClassListRegistry.h"
#include "XMLReferenceBaseObject.h"

#include <memory>

namespace {

std::unique_ptr<TClassListRegistry>& ReferenceClasses() {
    static std::unique_ptr<TClassListRegistry> registry;
    return registry;
}

} // namespace

void RegisterReferenceClass(const TClassRef& classRef) {
    // Runs before the registry is touched, so a refused class neither creates the registry nor
    // enters it.
    CheckDefinitionClassCreatable(classRef);
    auto& registry = ReferenceClasses();
    if (!registry)
        registry = std::make_unique<TClassListRegistry>();
    registry->Add(&classRef);
}

const TClassRef* FindReferenceClass(const QString& name) {
    const auto& registry = ReferenceClasses();
    return registry ? registry->FindClass(name) : nullptr;
}

void FreeReferenceClassRegistry() {
    ReferenceClasses().reset();
}
