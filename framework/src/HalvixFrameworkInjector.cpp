/*
 * Boots the framework from a scene and wires its services into a dependency container. On waking,
 * the injector looks for a registered handler: if there is one, it at most runs the scene's
 * context, otherwise FirstBoot fills a framework container from the injector's own installers and
 * makes it the parent of the context's container. The handler and the SDK objects are created
 * during that installation. A handler that uses this container takes ownership of it; if none
 * does, the injector destroys it in OnDestroy.
 */
#include "framework/HalvixFrameworkInjector.h"

#include <algorithm>
#include <utility>

#include "engine/gameobject.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/text.h"
#include "framework/ExpBackoff.h"
#include "framework/HalvixRemoteConfig.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkHandler.h"
#include "framework/HalvixFrameworkSettings.h"
#include "framework/HalvixPopup.h"
#include "framework/HalvixPopupHandler.h"
#include "inject/signal_bus.h"
#include "services/analytics/AnalyticsInstaller.h"
#include "services/analytics/HalvixAnalytics.h"
#include "services/consent/GDPRInstaller.h"
#include "services/notifications/NotificationInstaller.h"
#include "services/notifications/NotificationService.h"
#include "services/rating/RatingInstaller.h"
#include "services/rating/RatingService.h"
#include "services/tracking/AppTrackingInstaller.h"
#include "services/tracking/AppTrackingService.h"

namespace HalvixGames::Framework {
namespace {

/// Every scene context among the active objects of a scene, roots in order, each tree depth first.
void CollectContexts(Engine::GameObject* go, std::vector<Inject::SceneContext*>& out) {
    // An inactive object ends the walk for its whole subtree, so a context on an active child
    // below it is not found.
    if (!go->activeSelf()) return;
    go->GetComponents<Inject::SceneContext>(out);
    for (Engine::Transform* child : go->transform()->children()) CollectContexts(child->gameObject(), out);
}

std::vector<Inject::SceneContext*> ContextsOf(const Engine::Scene* scene) {
    std::vector<Inject::SceneContext*> out;
    if (scene == nullptr) return out;
    for (Engine::GameObject* root : scene->roots()) CollectContexts(root, out);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

void SdkObjectCreator::Describe(Engine::TypeBuilder<SdkObjectCreator>& t) { t.Name(std::string(kTypeName)); }

// ---------------------------------------------------------------------------------------------------------

void HalvixFrameworkInstaller::Describe(Engine::TypeBuilder<HalvixFrameworkInstaller>& t) {
    t.Name(std::string(kTypeName));
}

void HalvixFrameworkInstaller::InstallBindings() { Install(container()); }

void HalvixFrameworkInstaller::Install(Inject::Container& container) {
    // Transient gives each consumer an instance of its own instead of a shared one.
    container.BindInterfacesAndSelfTo<ExpBackoff>().AsTransient();
    GDPR::GDPRInstaller::Install(container);
    Rating::RatingInstaller::Install(container);
    Notifications::NotificationInstaller::Install(container);
    RemoteConfigInstaller::Install(container);
    AppTracking::AppTrackingInstaller::Install(container);
    Analytics::AnalyticsInstaller::Install(container);
}

// ---------------------------------------------------------------------------------------------------------

void HalvixFrameworkInjectorInstaller::Describe(Engine::TypeBuilder<HalvixFrameworkInjectorInstaller>& t) {
    // The template names also appear in the error messages of InstallBindings and have to change
    // together with them.
    t.Name(std::string(kTypeName))
        .Field("frameworkHandlerTemplate", &HalvixFrameworkInjectorInstaller::frameworkHandlerTemplate_)
        .Field("analyticsSdkTemplate", &HalvixFrameworkInjectorInstaller::analyticsSdkTemplate_)
        .Field("attributionSdkTemplate", &HalvixFrameworkInjectorInstaller::attributionSdkTemplate_);
}

// Null until a handler has been created, and again once that handler is gone.
HalvixFrameworkHandler* HalvixFrameworkInjectorInstaller::createdHandler() const { return createdHandler_.get(); }

// Adds the shared bindings that are still absent, then creates the handler while installation is
// going on. What the handler's Construct takes must be resolvable by then, so the order of the
// injector's installer components matters.
void HalvixFrameworkInjectorInstaller::InstallBindings() {
    Inject::Container& c = container();
    if (!c.HasBinding<Inject::SignalBus>()) Inject::SignalBusInstaller::Install(c);
    // An existing settings binding wins. Otherwise the run copy is tried first and an object with
    // the code defaults replaces it, so a missing resource does not stop the framework.
    if (!c.HasBinding<HalvixFrameworkSettings>()) {
        c.Bind<HalvixFrameworkSettings>()
            .FromMethod([]() -> HalvixFrameworkSettings* {
                if (HalvixFrameworkSettings* copy = HalvixFrameworkSettings::LoadRunCopy()) return copy;
                Engine::Debug::LogError(
                    "[HalvixFramework] The settings resource \"HalvixFrameworkSettings\" cannot be loaded; the "
                    "framework runs on the code defaults.");
                return Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
            })
            .AsSingle();
    }
    // The signal is declared on the bus object itself, so the bus is resolved at once. The check
    // avoids declaring the signal twice on a bus that was already set up.
    Inject::SignalBus* bus = c.Resolve<Inject::SignalBus>();
    if (!bus->IsDeclared<HalvixPopupOnCloseSignal>()) bus->DeclareSignal<HalvixPopupOnCloseSignal>();

    Engine::Template* handlerTemplate = frameworkHandlerTemplate_.get();
    c.BindFactory<Factory>().FromComponentInNewPrefab(handlerTemplate);
    // This factory takes the template as an argument of Create and so serves both SDK templates,
    // while the handler factory above is tied to one.
    c.BindFactory<SdkObjectFactory>().FromFactory<Inject::PrefabFactory<SdkObjectCreator>>();

    createdHandler_.reset();
    // Returning here also leaves out the SDK objects, which would have no handler to be attached
    // to.
    if (handlerTemplate == nullptr) {
        Engine::Debug::LogError(
            "HalvixFrameworkInjectorInstaller: frameworkHandlerTemplate is not set; the framework handler is not "
            "created.");
        return;
    }
    HalvixFrameworkHandler* handler = c.Resolve<Factory>()->Create();
    if (handler == nullptr) return;  // the factory logged why
    createdHandler_ = handler;

    SdkObjectFactory* sdkFactory = c.Resolve<SdkObjectFactory>();
    const std::pair<const char*, Engine::Template*> sdkTemplates[] = {
        {"analyticsSdkTemplate", analyticsSdkTemplate_.get()},
        {"attributionSdkTemplate", attributionSdkTemplate_.get()},
    };
    for (const auto& [field, sdkTemplate] : sdkTemplates) {
        if (sdkTemplate == nullptr) {
            Engine::Debug::LogError(std::string("HalvixFrameworkInjectorInstaller: ") + field +
                                    " is not set; that SDK object is not created.");
            continue;
        }
        SdkObjectCreator* sdk = sdkFactory->Create(sdkTemplate);
        // A failed SDK object is skipped without stopping the loop. The handler reference is
        // tested on each pass, as it reads as null once the handler is gone.
        if (sdk == nullptr || !createdHandler_) continue;
        sdk->gameObject()->SetActive(true);
        // As children of the handler, the SDK objects stay with it across scene changes.
        sdk->transform()->SetParent(createdHandler_->transform(), false);
    }
}

// ---------------------------------------------------------------------------------------------------------

void HalvixFrameworkInjector::Describe(Engine::TypeBuilder<HalvixFrameworkInjector>& t) {
    // The context can be preset through this field, which is why Context() looks at context_
    // before it searches the scene.
    t.Name(std::string(kTypeName)).Field("_context", &HalvixFrameworkInjector::context_);
}

void HalvixFrameworkInjector::SetContextAutoRun(Inject::SceneContext* context, bool isActive) {
    if (context == nullptr) return;
    context->SetAutoRun(isActive);
    Engine::Debug::Log("HalvixFrameworkInjector: automatic run of the scene context on \"" + context->name() +
                       "\" set to " + Engine::ToText(isActive) + ".");
}

// Returns the context of the injector's own scene and caches it. A cached context from a scene
// with another name is dropped and this call returns null; only the next call searches. A context
// found by searching has its automatic run switched off, so the injector decides when it runs.
Inject::SceneContext* HalvixFrameworkInjector::Context() {
    const Engine::Scene* own = gameObject()->scene();
    if (Inject::SceneContext* ctx = context_.get()) {
        if (own != nullptr && ctx->gameObject()->scene() != nullptr && ctx->gameObject()->scene()->name() == own->name())
            return ctx;
        context_.reset();
        return nullptr;
    }
    const std::vector<Inject::SceneContext*> found = ContextsOf(own);
    if (found.empty()) return nullptr;
    Inject::SceneContext* first = found.front();
    context_ = first;
    if (first->gameObject()->scene() != nullptr && own != nullptr && first->gameObject()->scene()->name() == own->name()) {
        SetContextAutoRun(first, false);
        return first;
    }
    context_.reset();
    return nullptr;
}

void HalvixFrameworkInjector::Awake() {
    const Engine::Scene* own = gameObject()->scene();
    const std::vector<Inject::SceneContext*> contexts = ContextsOf(own);
    if (contexts.size() >= 2) {
        Engine::Debug::LogWarning("HalvixFrameworkInjector: the scene \"" + (own ? own->name() : std::string()) +
                                  "\" has " + std::to_string(contexts.size()) +
                                  " scene contexts; the injector's context is disabled and none of them runs by "
                                  "itself.");
        for (Inject::SceneContext* ctx : contexts) SetContextAutoRun(ctx, false);
    }

    if (HalvixFramework::frameworkHandler() != nullptr) {
        Inject::SceneContext* ctx = Context();
        Inject::SceneContext* onOwnObject = GetComponent<Inject::SceneContext>();
        // A context on the injector's own object is not run here. For another one, hasRun()
        // prevents a second run.
        if (ctx == nullptr || (onOwnObject != nullptr && onOwnObject == ctx)) return;
        if (!ctx->hasRun()) ctx->Run();
        return;
    }
    FirstBoot();
}

void HalvixFrameworkInjector::FirstBoot() {
    Engine::Debug::LogWarning("Scene does not have a HalvixFramework.");
    Engine::Debug::LogWarning("Adding additional installers");

    Inject::SceneContext* ctx = Context();
    if (ctx == nullptr) {
        // A context of our own that must not run by itself when it wakes.
        Engine::WakeSuspender suspend;
        ctx = gameObject()->AddComponent<Inject::SceneContext>();
        ctx->SetAutoRun(false);
        // Remembered so that OnDestroy can remove this context before its parent container.
        context_ = ctx;
        suspend.Resume();
    }

    // The injector's installers first, in component order, then the context's own; each once.
    std::vector<Engine::Ref<Inject::ComponentInstaller>> ours;
    for (Inject::ComponentInstaller* installer : GetComponents<Inject::ComponentInstaller>()) ours.emplace_back(installer);
    std::vector<Engine::Ref<Inject::ComponentInstaller>> theirs;
    // With A and B on the injector and B, C, C in the context's list, theirs becomes just C.
    for (const Engine::Ref<Inject::ComponentInstaller>& r : ctx->installers()) {
        if (!r) continue;
        const bool listed = std::any_of(ours.begin(), ours.end(), [&](const auto& o) { return o == r; }) ||
                            std::any_of(theirs.begin(), theirs.end(), [&](const auto& o) { return o == r; });
        if (!listed) theirs.push_back(r);
    }

    // The injector's installers bind into the framework container, which outlives the boot scene; the
    // context's container is its child.
    frameworkContainer_ = std::make_unique<Inject::Container>(ctx->parentContainer());
    for (const Engine::Ref<Inject::ComponentInstaller>& r : ours)
        if (Inject::ComponentInstaller* installer = r.get()) frameworkContainer_->Install(*installer);
    // The parent must be set before Run, so that the context's installers can resolve the
    // framework's bindings. The reduced installer list keeps the injector's installers from
    // binding a second time in the child.
    ctx->SetParentContainer(frameworkContainer_.get());
    ctx->SetInstallers(std::move(theirs));
    ctx->Run();
    frameworkContainer_->ResolveRoots();

    // A created handler registers itself in Awake. The container comparison excludes a handler
    // that belongs to another container; after the move frameworkContainer_ is null.
    HalvixFrameworkHandler* handler = HalvixFramework::frameworkHandler();
    if (handler != nullptr && handler->Container() == frameworkContainer_.get())
        handler->AdoptContainer(std::move(frameworkContainer_));
}

void HalvixFrameworkInjector::OnDestroy() {
    // Null means that the handler owns the container or that no first boot took place here, so
    // nothing is left to destroy.
    if (!frameworkContainer_) return;
    // Nobody took the framework container over: the context's container (its child) must go first.
    if (Inject::SceneContext* ctx = context_.get()) Engine::DestroyImmediate(ctx);
    frameworkContainer_.reset();
}

}  // namespace HalvixGames::Framework
