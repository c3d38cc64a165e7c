/*
 * Loads small scenes through the engine and checks when a SceneContext runs its installers, which
 * objects it injects, and when its services tick and are disposed. Each fixture test stores a
 * build function, which the scene builder calls while "Boot" is loading; pointers captured there
 * belong to that scene and go stale once it is unloaded. The installers and the service write to
 * one shared journal, so a test clears it before checking the next phase. The last test needs no
 * scene: it checks the context's registered fields and how a template copy carries them over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/template.h"
#include "inject/installer.h"
#include "inject/scene_context.h"

namespace {

using Inject::Container;
using Inject::SceneContext;

// The journal is static and outlives each test, so entries carry over unless SetUp or the test
// itself clears it.
std::vector<std::string>& ContextJournal() {
    static std::vector<std::string> j;
    return j;
}

struct ContextSettings {
    static constexpr std::string_view kTypeName = "Test.Settings";
    int level = 3;
};
// Bound by address, so it has static lifetime and outlives the containers that point to it. Tests
// compare this address to tell which container supplied the settings.
ContextSettings gSettings;

// Interfaces lists ITickable alone, yet the tests also expect Dispose to be reached when the
// scene's container goes away.
struct Service : Inject::ITickable, Inject::IDisposable {
    static constexpr std::string_view kTypeName = "Test.Service";
    using Interfaces = Inject::Types<Inject::ITickable>;
    void Construct(ContextSettings* s) { settings = s; }
    void Tick() override { ContextJournal().push_back("tick"); }
    void Dispose() override { ContextJournal().push_back("dispose service"); }
    ContextSettings* settings = nullptr;
};

// One installer class plays several parts, chosen by its label. A label other than "settings" or
// "services", such as "gone", binds nothing and only leaves a journal entry.
class LabelInstaller : public Inject::ComponentInstaller {
public:
    static void Describe(Engine::TypeBuilder<LabelInstaller>& t) {
        t.Name("Test.LabelInstaller").Field("label", &LabelInstaller::label);
    }
    void InstallBindings() override {
        ContextJournal().push_back("install " + label);
        if (label == "settings") container().Bind<ContextSettings>().FromInstance(&gSettings);
        if (label == "services") container().BindInterfacesAndSelfTo<Service>().AsSingle();
    }
    std::string label;
};
HX_REGISTER(LabelInstaller);

class ContextConsumer : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<ContextConsumer>& t) { t.Name("Test.Consumer"); }
    // Takes one dependency by pointer and one by reference, so both parameter forms are resolved.
    // The counter shows whether an object was injected more than once.
    void Construct(ContextSettings* s, Service& svc) {
        settings = s;
        service = &svc;
        ++constructs;
    }
    // Keeps what was injected by the time of waking; null here would mean that Awake ran before
    // Construct.
    void Awake() override { settingsAtAwake = settings; }
    ContextSettings* settings = nullptr;
    ContextSettings* settingsAtAwake = nullptr;
    Service* service = nullptr;
    int constructs = 0;
};
HX_REGISTER(ContextConsumer);
HX_INJECTABLE(ContextConsumer)

// Builds each scene from a function; the engine wakes its objects after the build, in hierarchy order.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ContextJournal().clear();
        Engine::SceneManager::SetBuildScenes({"Scenes/Boot.scene", "Scenes/Empty.scene"});
        // The lambda reads build when a scene loads, not now, so a test can assign it after SetUp.
        // "Empty" gets no objects and still reports success; loading it serves to unload "Boot".
        Engine::SceneManager::SetSceneBuilder([this](Engine::Scene& s) {
            if (s.name() == "Boot" && build) build();
            return true;
        });
    }

    // A context on the first root with installers "services" and "settings" on its object, listed in
    // the reverse of their component order.
    SceneContext* AddContext(bool autoRun) {
        Engine::GameObject* go = Engine::GameObject::Create("Context");
        auto* services = go->AddComponent<LabelInstaller>();
        services->label = "services";
        auto* settings = go->AddComponent<LabelInstaller>();
        settings->label = "settings";
        auto* ctx = go->AddComponent<SceneContext>();
        ctx->SetAutoRun(autoRun);
        // With this list the journal must start with "install settings"; running in component
        // order would start it with "install services".
        ctx->SetInstallers({settings, services});
        return ctx;
    }

    // Declared first, so the runtime exists before the log capture and is destroyed after it.
    Engine::Runtime runtime;
    Engine::LogCapture log;
    std::function<void()> build;
};

TEST_F(SceneTest, AutoRunInstallsInListOrderAndInjectsEverySceneObjectBeforeItWakes) {
    SceneContext* ctx = nullptr;
    ContextConsumer* player = nullptr;
    ContextConsumer* hand = nullptr;
    ContextConsumer* hidden = nullptr;
    build = [&] {
        ctx = AddContext(true);
        Engine::GameObject* p = Engine::GameObject::Create("Player");
        player = p->AddComponent<ContextConsumer>();
        // Hand is a child of Player, so the test also covers an object that is not a scene root.
        hand = Engine::GameObject::Create("Hand", p->transform())->AddComponent<ContextConsumer>();
        Engine::GameObject* h = Engine::GameObject::Create("Hidden");
        hidden = h->AddComponent<ContextConsumer>();
        // Deactivated while the scene is still being built, before anything wakes. Hidden must
        // therefore be injected without its Awake ever running.
        h->SetActive(false);
    };
    ASSERT_NE(Engine::SceneManager::LoadScene("Boot"), nullptr);
    ASSERT_TRUE(ctx && ctx->hasRun());
    // Comparing the whole journal also proves that each installer ran once and that nothing has
    // ticked yet.
    EXPECT_EQ(ContextJournal(), (std::vector<std::string>{"install settings", "install services"}));
    Container* c = ctx->container();
    ASSERT_NE(c, nullptr);
    Service* svc = c->Resolve<Service>();
    EXPECT_EQ(svc->settings, &gSettings);
    for (ContextConsumer* x : {player, hand, hidden}) {
        EXPECT_EQ(x->settings, &gSettings);
        EXPECT_EQ(x->service, svc);
        EXPECT_EQ(x->constructs, 1);
    }
    EXPECT_EQ(player->settingsAtAwake, &gSettings);
    EXPECT_EQ(hand->settingsAtAwake, &gSettings);
    EXPECT_FALSE(hidden->hasWoken());

    // Tickables run with the frame until the scene (and its context) goes.
    ContextJournal().clear();
    runtime.Step();
    EXPECT_EQ(ContextJournal(), (std::vector<std::string>{"tick"}));
    ContextJournal().clear();
    // Loading the other scene takes the context down with "Boot". The pointers captured in build
    // must not be used after this line.
    ASSERT_NE(Engine::SceneManager::LoadScene("Empty"), nullptr);
    EXPECT_EQ(ContextJournal(), (std::vector<std::string>{"dispose service"}));
    ContextJournal().clear();
    // Two more frames with no new entry show that the disposed service has also left the tick
    // loop.
    runtime.RunFrames(2);
    EXPECT_TRUE(ContextJournal().empty());
}

TEST_F(SceneTest, WithoutAutoRunNothingHappensUntilRunAndRunHappensOnce) {
    SceneContext* ctx = nullptr;
    ContextConsumer* player = nullptr;
    build = [&] {
        ctx = AddContext(false);
        player = Engine::GameObject::Create("Player")->AddComponent<ContextConsumer>();
    };
    Engine::SceneManager::LoadScene("Boot");
    ASSERT_NE(ctx, nullptr);
    EXPECT_FALSE(ctx->hasRun());
    EXPECT_EQ(ctx->container(), nullptr);
    EXPECT_TRUE(ContextJournal().empty());
    EXPECT_EQ(player->settings, nullptr);

    // The scene's container keeps a pointer to this local parent, which dies at the end of the
    // test, before the fixture's runtime. That is why the context is destroyed explicitly on the
    // last line.
    Container parent;
    ContextSettings parentSettings;
    parent.Bind<ContextSettings>().FromInstance(&parentSettings);
    parent.Bind<Service>().AsSingle();  // shadowed by the scene's own binding
    // Set before Run, because the container is created by Run; until then container() is null.
    ctx->SetParentContainer(&parent);
    ctx->Run();
    EXPECT_EQ(ctx->container()->parent(), &parent);
    // Both containers bind the settings, and the scene's own binding wins over the parent's.
    EXPECT_EQ(player->settings, &gSettings);
    EXPECT_EQ(player->service, ctx->container()->Resolve<Service>());
    EXPECT_NE(player->service, parent.Resolve<Service>());
    // A parent's binding takes its dependencies from the parent.
    EXPECT_EQ(parent.Resolve<Service>()->settings, &parentSettings);
    // The second call only logs a warning: constructs stays at 1, so nothing is injected again.
    ctx->Run();
    EXPECT_EQ(player->constructs, 1);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "has already run"));
    Engine::DestroyImmediate(ctx->gameObject());
}

TEST_F(SceneTest, MissingInstallerIsLoggedAndSkipped) {
    SceneContext* ctx = nullptr;
    build = [&] {
        ctx = AddContext(false);
        auto* gone = Engine::GameObject::Create("Gone")->AddComponent<LabelInstaller>();
        gone->label = "gone";
        std::vector<Engine::Ref<Inject::ComponentInstaller>> list = ctx->installers();
        // Put at the front so that the dead entry has index 0 and the two live installers come
        // after it, which shows that the run carries on past it.
        list.insert(list.begin(), gone);
        ctx->SetInstallers(list);
        // Destroyed after SetInstallers, so the context's list holds a reference whose target has
        // gone, not a null passed in.
        Engine::DestroyImmediate(gone->gameObject());
    };
    Engine::SceneManager::LoadScene("Boot");
    ctx->Run();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "lists a missing installer at index 0"));
    EXPECT_EQ(ContextJournal(), (std::vector<std::string>{"install settings", "install services"}));
    Engine::DestroyImmediate(ctx->gameObject());
}

TEST(SceneContextRegistry, AuthoredFieldsAreRegisteredAndCopiedWithTemplates) {
    Engine::Runtime runtime;
    // The type and its fields are looked up by string, so renaming them in the registration breaks
    // these lookups even where the C++ accessors stay the same.
    const Engine::TypeInfo* info = Engine::Registry::Find("Inject.SceneContext");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->FindField("_autoRun"), nullptr);
    EXPECT_EQ(info->FindField("_autoRun")->kind(), Engine::FieldKind::Bool);
    ASSERT_NE(info->FindField("_monoInstallers"), nullptr);
    EXPECT_EQ(info->FindField("_monoInstallers")->kind(), Engine::FieldKind::List);

    Engine::Template* t = Engine::Template::Create("Boot");
    auto* installer = t->root()->AddComponent<LabelInstaller>();
    installer->label = "settings";
    auto* ctx = t->root()->AddComponent<SceneContext>();
    ctx->SetAutoRun(false);
    ctx->SetInstallers({installer});
    Engine::GameObject* copy = Engine::Instantiate(t);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<SceneContext>();
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->autoRun());
    // Auto-run is off in the template, and the copy keeps that setting, so instantiating it does
    // not run the installers.
    EXPECT_FALSE(copied->hasRun());
    ASSERT_EQ(copied->installers().size(), 1u);
    EXPECT_EQ(copied->installers()[0].get(), copy->GetComponent<LabelInstaller>());  // points into the copy
}

}  // namespace
