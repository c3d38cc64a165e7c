// Cloud platform: app start and the dependency check.

#include "sdk/cloud.h"
#include "state.h"

namespace Sdk {

namespace {
// Joined with a dot to the call name, so this gives "cloud.app.check_dependencies", the spelling
// the list in KnownCalls() uses.
constexpr std::string_view kCloudAppSdk = "cloud.app";
}

std::string_view ToText(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators; the switch has no default case.
    return "UnavailableOther";
}

Tasks::Task<DependencyStatus> CloudApp::CheckAndFixDependencies() {
    // Recorded separately from the answer. Call() would be wrong here, since it throws an injected
    // failure straight at the caller instead of leaving it to the task.
    detail::Record(kCloudAppSdk, "check_dependencies");
    return detail::Answer<DependencyStatus>(kCloudAppSdk, "check_dependencies",
                                            [](detail::State& s) { return s.cloud.dependencyStatus; });
}

bool CloudApp::HasDefaultInstance() {
    // Throws under a fail fault, so the flag below is not read then.
    detail::Call(kCloudAppSdk, "default_instance");
    return detail::Current().cloud.defaultInstance;
}

// Test-side setter: it writes the state directly, so it leaves no record and no fault applies to
// it.
void CloudApp::SetDependencyStatus(DependencyStatus status) { detail::Current().cloud.dependencyStatus = status; }

void CloudApp::SetDefaultInstanceExists(bool exists) { detail::Current().cloud.defaultInstance = exists; }

}  // namespace Sdk
