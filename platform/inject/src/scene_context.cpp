/*
 * Builds the container of one scene and starts it, from Awake or by a direct call to Run. The
 * order in Run matters: installers bind first, then the scene's components are injected from those
 * bindings, and the roots are resolved last, so Initialize meets injected components.
 */
#include "inject/scene_context.h"

#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace Inject {

void SceneContext::Describe(Engine::TypeBuilder<SceneContext>& t) {
    t.Name(std::string(kTypeName))
        .Field("_autoRun", &SceneContext::autoRun_)
        .Field("_monoInstallers", &SceneContext::installers_);
}

SceneContext::SceneContext() = default;

SceneContext::~SceneContext() = default;

void SceneContext::Awake() {
    if (autoRun_) Run();
}

void SceneContext::OnDestroy() {
    // Stops the tickables and disposes what the container made; engine objects stay with their scene.
    container_.reset();
}

void SceneContext::Run() {
    if (ran_) {
        Engine::Debug::LogWarning("Inject: the scene context on '" + name() + "' has already run");
        return;
    }
    // Set before the work starts, so an installer that calls Run again gets the warning and not a
    // second container. It is not cleared in OnDestroy.
    ran_ = true;
    container_ = std::make_unique<Container>(parent_);
    Container& c = *container_;

    // Copy: an installer may change the list.
    const std::vector<Engine::Ref<ComponentInstaller>> list = installers_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        ComponentInstaller* installer = list[i].get();
        if (!installer) {
            Engine::Debug::LogError("Inject: the scene context on '" + name() + "' lists a missing installer at index " +
                                    std::to_string(i) + "; skipped");
            continue;
        }
        c.Install(*installer);
    }

    if (Engine::GameObject* go = gameObject()) {
        if (Engine::Scene* scene = go->scene()) {
            // Copy: injection may create objects.
            const std::vector<Engine::GameObject*> roots = scene->GetRootGameObjects();
            // Held as references, so a root destroyed while an earlier one is injected reads as
            // null, which InjectGameObject ignores.
            std::vector<Engine::Ref<Engine::GameObject>> refs(roots.begin(), roots.end());
            for (const Engine::Ref<Engine::GameObject>& root : refs) c.InjectGameObject(root.get());
        }
    }
    c.ResolveRoots();
}

}  // namespace Inject
