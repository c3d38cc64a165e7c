#pragma once
// SceneContext: the component that sets up a scene's container.
//
// Run() makes the container (its parent: the one set with SetParentContainer, or none), runs the listed
// installers in list order (each injected first), injects every component of the context's scene (roots in
// root order, each tree pre-order, inactive objects included, components already injected skipped), then
// resolves the container's roots (NonLazy bindings, tickables, initializables). It runs once.
//
// With autoRun (the default) Run happens in the context's Awake. Scene objects wake in hierarchy order, so
// put the context (and anything that must adjust it before it runs) before the objects it injects: those
// that wake earlier get their Construct after their Awake. The container lives until the context is
// destroyed (with its scene).
//
// Authored fields (registered with the engine's type registry as "Inject.SceneContext"):
//   "_autoRun"         bool, default true
//   "_monoInstallers"  list of references to ComponentInstaller components, run in list order

#include <memory>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "inject/container.h"
#include "inject/installer.h"

namespace Inject {

class SceneContext : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "Inject.SceneContext";
    /// Registry description (name and authored fields).
    static void Describe(Engine::TypeBuilder<SceneContext>& t);

    SceneContext();
    ~SceneContext() override;

    /// Whether Awake runs the context.
    bool autoRun() const { return autoRun_; }
    /// Settable at any time; only matters before Awake.
    void SetAutoRun(bool value) { autoRun_ = value; }

    /// The installer list (weak references; a destroyed one is skipped with an error line).
    const std::vector<Engine::Ref<ComponentInstaller>>& installers() const { return installers_; }
    void SetInstallers(std::vector<Engine::Ref<ComponentInstaller>> installers) { installers_ = std::move(installers); }

    /// Parent of the container Run makes (not owned; must outlive this context). Ignored after Run.
    void SetParentContainer(Container* parent) { parent_ = parent; }
    Container* parentContainer() const { return parent_; }

    /// Installs, injects the scene and resolves roots (see the header comment). A second call logs a
    /// warning and does nothing. Errors thrown by installers or resolutions propagate.
    void Run();
    /// True once Run started.
    bool hasRun() const { return ran_; }
    /// The scene container; null before Run. Owned by this context.
    Container* container() const { return container_.get(); }

    void Awake() override;
    void OnDestroy() override;

private:
    bool autoRun_ = true;
    std::vector<Engine::Ref<ComponentInstaller>> installers_;
    Container* parent_ = nullptr;
    std::unique_ptr<Container> container_;
    bool ran_ = false;
};

}  // namespace Inject

HX_REGISTER(Inject::SceneContext);
