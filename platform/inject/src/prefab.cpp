// Template copies with injection (the parts of the container that use the engine's Instantiate).

#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/template.h"
#include "inject/container.h"

namespace Inject {

namespace detail {

void ReportMissingTemplate(const std::string& what) {
    Engine::Debug::LogError("Inject: cannot make " + what + ": its template is missing");
}

// The name is read before the copy is destroyed; the caller must not touch the copy afterwards.
void ReportMissingComponent(const std::string& typeName, Engine::GameObject& copy) {
    Engine::Debug::LogError("Inject: the copy '" + copy.name() + "' has no " + typeName + "; the copy is destroyed");
    Engine::DestroyImmediate(&copy);
}

// Gives no cause itself and points at the log, so the cause has to be logged before this is
// thrown.
void ThrowPrefabFailed(const std::string& typeName) {
    throw InjectError("Inject: could not make " + typeName + " from its template (see the error above)");
}

}  // namespace detail

// Fills in the parent, leaves the other parameters at their defaults and forwards, so the check
// and the injection live in one overload.
Engine::GameObject* Container::InstantiatePrefab(const Engine::Template* original, Engine::Transform* parent) {
    Engine::InstantiateParams params;
    params.parent = parent;
    return InstantiatePrefab(original, params);
}

Engine::GameObject* Container::InstantiatePrefab(const Engine::GameObject* original, Engine::Transform* parent) {
    Engine::InstantiateParams params;
    params.parent = parent;
    return InstantiatePrefab(original, params);
}

namespace {
// Chains injection in front of the caller's beforeWake, so that callback sees a copy whose
// components are already injected. The callback is copied into the lambda because the new
// beforeWake replaces it. The container is captured by reference and must outlive the use of the
// returned parameters.
Engine::InstantiateParams WithInjection(Container& c, const Engine::InstantiateParams& params) {
    Engine::InstantiateParams p = params;
    p.beforeWake = [&c, user = params.beforeWake](Engine::GameObject& copy) {
        c.InjectGameObject(&copy);
        if (user) user(copy);
    };
    return p;
}
}  // namespace

Engine::GameObject* Container::InstantiatePrefab(const Engine::Template* original,
                                                 const Engine::InstantiateParams& params) {
    // The life check comes first, so root() is not called on a dead template. A template without a
    // root is refused the same way: logged, with null returned.
    if (!Engine::IsAlive(original) || !original->root()) {
        Engine::Debug::LogError("Inject: cannot instantiate a missing template");
        return nullptr;
    }
    return Engine::Instantiate(original, WithInjection(*this, params));
}

Engine::GameObject* Container::InstantiatePrefab(const Engine::GameObject* original,
                                                 const Engine::InstantiateParams& params) {
    if (!Engine::IsAlive(original)) {
        Engine::Debug::LogError("Inject: cannot instantiate a missing object");
        return nullptr;
    }
    return Engine::Instantiate(original, WithInjection(*this, params));
}

}  // namespace Inject
