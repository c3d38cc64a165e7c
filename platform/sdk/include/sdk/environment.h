#pragma once
// Environment: the whole state of the SDK stand-ins (call log, faults and every SDK's own state).
//
// The stand-ins' static calls work on the current environment. A process-wide one exists from the first
// use; a test creates its own on the stack, which becomes current until it is destroyed (then the one
// before is current again), so every test starts from fresh SDKs, an empty log and no faults.
// Destroying an environment cancels the calls still hanging in it; delayed answers that come after it is
// gone are cancelled instead of touching it.
//
// Create environments after the Engine::Runtime they use and destroy them in reverse order of creation.
// Main thread only.

#include <memory>

#include "sdk/call_log.h"
#include "sdk/faults.h"

namespace Sdk {

namespace detail {
struct State;
}

class Environment {
public:
    static constexpr const char* kTypeName = "Sdk.Environment";

    /// Fresh SDKs; becomes current.
    Environment();
    /// Restores the environment that was current before; cancels calls still hanging here.
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    /// The current environment (never null).
    static Environment& Current();

    /// The call log of this environment.
    CallLog& log();
    /// The faults of this environment.
    Faults& faults();

    /// The SDKs' state (for the stand-ins' own sources).
    detail::State& state() { return *state_; }
    const std::shared_ptr<detail::State>& sharedState() const { return state_; }

private:
    struct ProcessTag {};
    explicit Environment(ProcessTag);

    std::shared_ptr<detail::State> state_;
    Environment* previous_ = nullptr;
    bool pushed_ = false;
};

}  // namespace Sdk
