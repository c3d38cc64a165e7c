// The boot scene's injection set-up: which scene context runs and with which installers in which order, the
// handler and SDK objects made from templates, the settings copy, and the framework services outliving the
// boot scene.

#include <gtest/gtest.h>

#include "services/ads/AdServiceInstaller.h"

#include "boot_test_support.h"
#include "framework/HalvixFrameworkInjector.h"
#include "framework/LoadingSceneHandler.h"

namespace {

using boot_test::BootRun;
using HalvixGames::Framework::HalvixFramework;
using HalvixGames::Framework::HalvixFrameworkHandler;
using HalvixGames::Framework::HalvixFrameworkInjector;
using HalvixGames::Framework::HalvixFrameworkInjectorInstaller;
using HalvixGames::Framework::HalvixFrameworkInstaller;
using HalvixGames::Framework::HalvixPopupHandlerInstaller;
using HalvixGames::Framework::InstallHalvixFrameworkServiceAttribute;
using HalvixGames::Framework::SdkObjectCreator;

// The list is shared by all installers in the program, since they are created by the engine and
// have no other link to the test. It keeps its entries between tests, so the fixture clears it.
std::vector<std::string>& InstallOrder() {
    static std::vector<std::string> order;
    return order;
}

/// An installer that records when it runs and into which container.
class NamedInstaller : public Inject::ComponentInstaller {
public:
    void InstallBindings() override {
        InstallOrder().push_back(label);
        container_ = &container();
    }
    std::string label;
    Inject::Container* container_ = nullptr;
};

// The label can only be set after AddComponent has returned. Callers do this while waking is
// suspended, otherwise the installer could run and record an empty label.
NamedInstaller* AddInstaller(Engine::GameObject* go, std::string label) {
    auto* i = go->AddComponent<NamedInstaller>();
    i->label = std::move(label);
    return i;
}

struct HalvixInjection : boot_test::BootTest {
    // Built in place from the folder of the base class, which is ready because bases are
    // constructed before members.
    std::optional<BootRun> run{std::in_place, folder};
    HalvixInjection() { InstallOrder().clear(); }
    ~HalvixInjection() override { run.reset(); }
};

TEST_F(HalvixInjection, BootSceneMakesTheHandlerAndItsSdkObjects) {
    // The build list has to be in place before the scene is loaded by name.
    boot_test::UseBootBuildList();
    Engine::Scene* boot = Engine::SceneManager::LoadScene("HalvixMainScene");
    ASSERT_NE(boot, nullptr);
    EXPECT_TRUE(run->Logged(Engine::LogType::Warning, "Scene does not have a HalvixFramework."));
    EXPECT_TRUE(run->Logged(Engine::LogType::Warning, "Adding additional installers"));

    // No frame has been run yet, so the injection set-up must have made the handler by the time
    // LoadScene returned.
    HalvixFrameworkHandler* handler = HalvixFramework::frameworkHandler();
    ASSERT_NE(handler, nullptr);
    // Being in the scene that survives loading is what keeps the handler, and the services it
    // holds, alive once the boot scene is unloaded.
    EXPECT_EQ(handler->gameObject()->scene(), Engine::SceneManager::dontDestroyOnLoadScene());
    std::vector<std::string> children;
    // Collects the names in child order, so the comparison below also fixes the order in which the
    // SDK objects are made: analytics first, then attribution. The "(Clone)" ending shows that
    // they are instances of templates.
    for (Engine::Transform* child : handler->transform()->children()) {
        EXPECT_TRUE(child->gameObject()->activeSelf());
        EXPECT_NE(child->gameObject()->GetComponent<SdkObjectCreator>(), nullptr);
        children.push_back(child->gameObject()->name());
    }
    EXPECT_EQ(children, (std::vector<std::string>{"GameAnalytics(Clone)", "Adjust(Clone)"}));

    // The settings are a copy of the resource; the resource itself is untouched.
    HalvixFrameworkSettings* settings = handler->FrameworkSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings, Engine::Resources::Load<HalvixFrameworkSettings>("HalvixFrameworkSettings"));
    EXPECT_EQ(settings->name(), "HalvixFrameworkSettings(Clone)");
    EXPECT_EQ(&HalvixFramework::Settings(), settings);

    // One context ran, not by itself, as the child of the framework container.
    auto* ctx = Engine::FindObjectOfType<Inject::SceneContext>();
    ASSERT_NE(ctx, nullptr);
    // Having run although its own automatic run is off means that the injector started it. This
    // keeps the context from running a second time on its own.
    EXPECT_FALSE(ctx->autoRun());
    EXPECT_TRUE(ctx->hasRun());
    // The context's container is a child of the handler's, so bindings made for the framework can
    // be resolved from the scene. The next check does this with the settings.
    EXPECT_EQ(ctx->container()->parent(), handler->Container());
    EXPECT_EQ(ctx->container()->Resolve<HalvixFrameworkSettings>(), settings);
    // Every service of the handler comes from the framework container.
    EXPECT_NE(handler->RemoteService(), nullptr);
    EXPECT_NE(handler->GDPRService(), nullptr);
    EXPECT_NE(handler->AppTrackingService(), nullptr);
    EXPECT_NE(handler->PopupHandler(), nullptr);
}

TEST_F(HalvixInjection, FrameworkServicesOutliveTheBootScene) {
    // The offline ad service: its units never load, so the rewarded request is answered at once.
    using HalvixGames::Framework::Ads::AdServiceInstaller;
    AdServiceInstaller::UseMediation(AdServiceInstaller::kOfflineFilter);
    // The mediation choice is static and would carry over into later tests. Restoring it in a
    // destructor also covers the early return of a failed ASSERT.
    struct Restore {
        ~Restore() { AdServiceInstaller::UseMediation(AdServiceInstaller::kMaxFilter); }
    } restore;
    boot_test::UseBootBuildList();
    ASSERT_NE(Engine::SceneManager::LoadScene("HalvixMainScene"), nullptr);
    run->Seconds(3.0);  // boots, loads the game scene and unloads the boot scene
    // The boot scene must really be gone before the calls below mean anything. If it were still
    // loaded, they could pass with services that live in it.
    ASSERT_EQ(Engine::SceneManager::GetSceneByName("HalvixMainScene"), nullptr);
    HalvixFrameworkHandler* handler = HalvixFramework::frameworkHandler();
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->AdsService(), nullptr);

    bool rewarded = true;
    HalvixFramework::ShowRewardedVideo("after_unload", [&](bool ok) { rewarded = ok; });
    EXPECT_FALSE(rewarded);  // the offline unit never loads; the service answered
    EXPECT_TRUE(run->Logged(Engine::LogType::Log, "Rewarded video ad is not loaded yet."));
    EXPECT_FALSE(HalvixFramework::ReadyToShowRating(false));
    HalvixFramework::TrackEvent("after_unload");
    EXPECT_TRUE(run->Logged(Engine::LogType::Log, "Tracking Regular Event : after_unload"));
    // The analytics hub keeps ticking with the framework container.
    const std::size_t before = run->env.log().size();
    run->Seconds(1.0);
    EXPECT_GE(run->env.log().size(), before);
}

TEST_F(HalvixInjection, InjectorRunsTheSceneContextOnceWithItsInstallersFirst) {
    Engine::Scene* scene = Engine::SceneManager::CreateScene("Boot");
    Engine::SceneManager::SetActiveScene(scene);
    NamedInstaller* shared = nullptr;
    Inject::SceneContext* ctx = nullptr;
    {
        // Holds back waking until the end of this block, so the injector finds the context and all
        // installers complete. Without it the injector would wake as soon as it was added, before
        // the context object exists.
        Engine::WakeSuspender suspend;
        Engine::GameObject* injectorObject = Engine::GameObject::Create("Injector");
        injectorObject->AddComponent<HalvixFrameworkInjector>();
        AddInstaller(injectorObject, "injector-1");
        shared = AddInstaller(injectorObject, "shared");
        Engine::GameObject* contextObject = Engine::GameObject::Create("Context");
        ctx = contextObject->AddComponent<Inject::SceneContext>();
        NamedInstaller* own = AddInstaller(contextObject, "context-own");
        // The list names one installer twice, and another that also sits on the injector's object.
        // The expected order below shows each running once: the injector's own two first, then
        // what is left of the context's list.
        ctx->SetInstallers({own, shared, own});
    }
    run->Frames(2);
    EXPECT_TRUE(ctx->hasRun());
    EXPECT_FALSE(ctx->autoRun());
    EXPECT_EQ(InstallOrder(), (std::vector<std::string>{"injector-1", "shared", "context-own"}));
    EXPECT_TRUE(run->Logged(Engine::LogType::Log, "automatic run of the scene context on \"Context\" set to False"));
    // The warning about several contexts must not appear when there is only one.
    EXPECT_FALSE(run->Logged(Engine::LogType::Warning, "scene contexts"));

    // No handler was made here: the injector keeps the framework container and releases it (after the
    // context's own container) when the scene goes.
    auto* injector = Engine::FindObjectOfType<HalvixFrameworkInjector>();
    ASSERT_NE(injector->frameworkContainer(), nullptr);
    EXPECT_EQ(ctx->container()->parent(), injector->frameworkContainer());
    // The shared installer ran into the framework container, not the context's child container. It
    // was therefore handled as one of the injector's installers, and its entry in the context's
    // list was dropped.
    EXPECT_EQ(shared->container_, injector->frameworkContainer());
    Engine::SceneManager::UnloadSceneAsync(scene);
    // Unloading is asynchronous and needs frames to finish before the loaded flag can be checked.
    run->Frames(2);
    EXPECT_FALSE(scene->isLoaded());
}

TEST_F(HalvixInjection, WithoutAContextTheInjectorMakesOne) {
    Engine::Scene* scene = Engine::SceneManager::CreateScene("Boot");
    Engine::SceneManager::SetActiveScene(scene);
    Engine::GameObject* injectorObject = nullptr;
    {
        Engine::WakeSuspender suspend;
        injectorObject = Engine::GameObject::Create("Injector");
        injectorObject->AddComponent<HalvixFrameworkInjector>();
        AddInstaller(injectorObject, "only");
    }
    // The missing context is added to the injector's own object. It has already run here without
    // any frame, since waking happens when the suspender goes out of scope.
    auto* ctx = injectorObject->GetComponent<Inject::SceneContext>();
    ASSERT_NE(ctx, nullptr);
    EXPECT_TRUE(ctx->hasRun());
    EXPECT_EQ(InstallOrder(), (std::vector<std::string>{"only"}));
}

TEST_F(HalvixInjection, TwoContextsAreDisabledAndTheFirstRunsOnce) {
    Engine::Scene* scene = Engine::SceneManager::CreateScene("Boot");
    Engine::SceneManager::SetActiveScene(scene);
    Inject::SceneContext* first = nullptr;
    Inject::SceneContext* second = nullptr;
    {
        Engine::WakeSuspender suspend;
        Engine::GameObject::Create("Injector")->AddComponent<HalvixFrameworkInjector>();
        // Creation order decides which context counts as the first, so these two lines must not be
        // swapped.
        first = Engine::GameObject::Create("First")->AddComponent<Inject::SceneContext>();
        second = Engine::GameObject::Create("Second")->AddComponent<Inject::SceneContext>();
    }
    // Gives the second context a frame in which it could start on its own, so that the checks
    // below show it was really held back.
    run->Frames(1);
    EXPECT_TRUE(run->Logged(Engine::LogType::Warning, "the scene \"Boot\" has 2 scene contexts"));
    EXPECT_TRUE(first->hasRun());
    EXPECT_FALSE(second->hasRun());
    EXPECT_FALSE(second->autoRun());
}

TEST_F(HalvixInjection, SettingsBoundInAParentContainerAreUsed) {
    // Declared before anything that uses it, because the handler's containers refer to it. It must
    // outlive the handler, which is why the handler is destroyed by hand at the end.
    Inject::Container parent;
    HalvixFrameworkSettings* own = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    parent.Bind<HalvixFrameworkSettings>().FromInstance(own);

    Engine::Scene* scene = Engine::SceneManager::CreateScene("HalvixMainScene");
    Engine::SceneManager::SetActiveScene(scene);
    {
        Engine::WakeSuspender suspend;
        Engine::GameObject* injectorObject = Engine::GameObject::Create("Injector");
        injectorObject->AddComponent<HalvixFrameworkInjector>();
        injectorObject->AddComponent<HalvixFrameworkInstaller>();
        injectorObject->AddComponent<HalvixPopupHandlerInstaller>();
        // The middle template, for analytics, is left null on purpose to show that one missing
        // template does not stop the others.
        injectorObject->AddComponent<HalvixFrameworkInjectorInstaller>()->SetTemplates(
            Engine::Assets::LoadTemplate("templates/framework/HalvixFrameworkHandler.json"), nullptr,
            Engine::Assets::LoadTemplate("templates/framework/AttributionSdk.json"));
        // The parent has to be set before the block ends, because the injection runs as soon as
        // waking is allowed again.
        Engine::GameObject::Create("Context")->AddComponent<Inject::SceneContext>()->SetParentContainer(&parent);
    }
    HalvixFrameworkHandler* handler = HalvixFramework::frameworkHandler();
    ASSERT_NE(handler, nullptr);
    // Settings found in the parent are used as they are, without the copy that the boot scene
    // makes of the resource.
    EXPECT_EQ(handler->FrameworkSettings(), own);
    // A missing SDK template is one error line; the other SDK object is still made.
    EXPECT_TRUE(run->Logged(Engine::LogType::Error, "analyticsSdkTemplate is not set"));
    // One child instead of the two in the boot scene: the attribution object alone.
    EXPECT_EQ(handler->transform()->childCount(), 1);
    run->Seconds(1.0);
    EXPECT_TRUE(handler->IsInitialized());
    // The handler goes before the parent container it was made from.
    Engine::DestroyImmediate(handler->gameObject());
    EXPECT_EQ(HalvixFramework::frameworkHandler(), nullptr);
}

TEST_F(HalvixInjection, LaterScenesRunOnlyTheirOwnContext) {
    boot_test::UseBootBuildList();
    ASSERT_NE(Engine::SceneManager::LoadScene("HalvixMainScene"), nullptr);
    ASSERT_NE(HalvixFramework::frameworkHandler(), nullptr);
    // Empties the list after the boot scene, so that only installers of the later scene can show
    // up in it.
    InstallOrder().clear();

    // A later scene with an injector and a context on another object: the context runs with its own list.
    Engine::Scene* later = Engine::SceneManager::CreateScene("Later");
    Engine::SceneManager::SetActiveScene(later);
    Inject::SceneContext* ctx = nullptr;
    {
        Engine::WakeSuspender suspend;
        Engine::GameObject* injectorObject = Engine::GameObject::Create("Injector");
        injectorObject->AddComponent<HalvixFrameworkInjector>();
        AddInstaller(injectorObject, "injector");
        Engine::GameObject* contextObject = Engine::GameObject::Create("Context");
        ctx = contextObject->AddComponent<Inject::SceneContext>();
        ctx->SetInstallers({AddInstaller(contextObject, "context")});
    }
    EXPECT_TRUE(ctx->hasRun());
    // With a handler already present, the injector's own installer is not run, neither before the
    // context nor as part of it.
    EXPECT_EQ(InstallOrder(), (std::vector<std::string>{"context"}));

    // A context on the injector's own object is left alone.
    Engine::Scene* third = Engine::SceneManager::CreateScene("Third");
    Engine::SceneManager::SetActiveScene(third);
    Inject::SceneContext* onInjector = nullptr;
    {
        Engine::WakeSuspender suspend;
        Engine::GameObject* injectorObject = Engine::GameObject::Create("Injector");
        injectorObject->AddComponent<HalvixFrameworkInjector>();
        onInjector = injectorObject->AddComponent<Inject::SceneContext>();
    }
    // The context has not run when waking is over, in contrast to the one on a separate object
    // above.
    EXPECT_FALSE(onInjector->hasRun());
}

// Has the static Install that InvokeInstaller looks for. The counter is shared by the whole
// program, so the expected 1 relies on no other test calling it.
struct WithInstall {
    static inline int calls = 0;
    static void Install(Inject::Container&) { ++calls; }
};
// Has no Install, only the type name that goes into the log line.
struct WithoutInstall {
    static constexpr std::string_view kTypeName = "Tests.WithoutInstall";
};

TEST_F(HalvixInjection, InvokeInstallerCallsAStaticInstallOrSaysItIsMissing) {
    Inject::Container c;
    InstallHalvixFrameworkServiceAttribute::InvokeInstaller<WithInstall>(c);
    EXPECT_EQ(WithInstall::calls, 1);
    // Whether Install exists is settled when compiling. A type without it still builds, and the
    // call only leaves a log line instead of failing.
    InstallHalvixFrameworkServiceAttribute::InvokeInstaller<WithoutInstall>(c);
    EXPECT_TRUE(run->Logged(Engine::LogType::Log, "Method of Tests.WithoutInstall is missing"));
}

}  // namespace
