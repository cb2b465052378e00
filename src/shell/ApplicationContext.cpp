#include "ApplicationContext.h"

#include "platform/Exception.h"
#include "platform/netlink/NetlinkPcNetBackend.h"

// Registrations still to come, each from its own library's scope: more of the project model (register
// range lists, units) in its scope; more of the view framework (its frames, forms and field views with their
// definition classes) in its scope, then the script export modules other than "Common", filled by the
// layers whose classes they name.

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
    : FProject(FModel.ScriptExports()), FComms(std::make_unique<TNetlinkPcNetBackend>()) {}

TApplicationContext::~TApplicationContext() = default;

bool TApplicationContext::Exists() {
    return ContextExists();
}

std::optional<int> TApplicationContext::LoadSettings() {
    return InitialiseIniUnit();
}
