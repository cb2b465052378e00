#include "ApplicationContext.h"

#include "platform/Exception.h"
#include "platform/netlink/NetlinkPcNetBackend.h"

// Registrations still to come, each from its own library's scope: more of the project model in its scope;
// more of the view framework (its other frames, forms and field views with their definition classes, the
// field editor frames of "FieldViews") in the views scope.

namespace {

bool& ContextExists() {
    static bool exists = false;
    return exists;
}

} // namespace

TApplicationContext::TInstanceGuard::TInstanceGuard() {
    if (ContextExists())
        throw Exception("The application context exists already");
    ContextExists() = true;
}

TApplicationContext::TInstanceGuard::~TInstanceGuard() {
    ContextExists() = false;
}

TApplicationContext::TApplicationContext()
    : FProject(FModel.ScriptExports()), FComms(std::make_unique<TNetlinkPcNetBackend>()),
      FViews(FModel.ScriptExports()) {}

TApplicationContext::~TApplicationContext() = default;

bool TApplicationContext::Exists() {
    return ContextExists();
}

std::optional<int> TApplicationContext::LoadSettings() {
    return InitialiseIniUnit();
}
