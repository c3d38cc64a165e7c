// Panels appearing and disappearing (hook and callback order, frame timing, children and extensions, the
// two directions interrupting each other), the panel service's registration and look-ups, creating panels
// from templates, and the loading panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "foundation/Halvix.h"
#include "interface/BasePanel.h"
#include "interface/LoadingPanel.h"
#include "interface/PanelService.h"
#include "test_support/temp_folder.h"
#include "tween/tweening.h"
#include "tween/ui_shortcuts.h"

using namespace HalvixGames;

namespace {

/// A panel that writes every hook and callback into a shared journal.
class ProbePanel : public BasePanel {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.ProbePanel";
    // Null until MakePanel points it at the fixture's journal_. The panels of a test share that
    // one journal, so the order of entries across panels can be checked too, with the label
    // telling them apart.
    std::vector<std::string>* journal = nullptr;
    std::string label = "panel";
    int initializeCalls = 0;

    // Entries read "label:what", for example "Child:PostAppear". Without a journal the call does
    // nothing, so the overrides below may run on a panel nobody is watching.
    void Note(const std::string& what) {
        if (journal) journal->push_back(label + ":" + what);
    }
    // The callbacks are journalled under "On..." names and the overridden hooks under the bare
    // ones, so both halves of a step leave separate entries and their order can be compared. The
    // lambdas read label when they run, not when they are subscribed.
    void Hook() {
        OnPreAppear().Subscribe([this] { Note("OnPreAppear"); });
        OnPostAppear().Subscribe([this] { Note("OnPostAppear"); });
        OnPreDisappear().Subscribe([this] { Note("OnPreDisappear"); });
        OnPostDisappear().Subscribe([this] { Note("OnPostDisappear"); });
    }
    static void Describe(Engine::TypeBuilder<ProbePanel>& t) { t.Name(std::string(kTypeName)).Base<BasePanel>(); }

protected:
    void Initialize() override { ++initializeCalls; }
    void PreAppear() override { Note("PreAppear"); }
    void PostAppear() override { Note("PostAppear"); }
    void PreDisappear() override { Note("PreDisappear"); }
    void PostDisappear() override { Note("PostDisappear"); }
};

// A second panel type without behaviour of its own, so that look-ups by type have something that
// must not match ProbePanel.
class OtherPanel : public BasePanel {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.OtherPanel";
    static void Describe(Engine::TypeBuilder<OtherPanel>& t) { t.Name(std::string(kTypeName)).Base<BasePanel>(); }
};

/// A canvas-group fade keyed by its instance id, stopping the other direction without completing it, as
/// the real extensions do. Records what the panel hands it.
class ProbeFade : public BasePanelExtension {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Tests.ProbeFade";
    IPanel* initializedWith = nullptr;
    int initializeCalls = 0;
    // One (delay, duration) pair for each call, kept as optionals: an empty one means the panel
    // passed nothing on, which a fallback number would hide.
    std::vector<std::pair<std::optional<float>, std::optional<float>>> appearArgs;
    std::vector<std::pair<std::optional<float>, std::optional<float>>> disappearArgs;

    // The count goes up before the guard, so it shows how often the panel called while the set-up
    // below runs once. An extension listed twice ends with a count of 2 and a single set-up.
    void Initialize(IPanel* iPanel) override {
        ++initializeCalls;
        if (IsInitialized()) return;
        initializedWith = iPanel;
        SetPanel(iPanel);
        SetCanvasGroup(GetComponent<Engine::CanvasGroup>());
        SetIsInitialized(true);
    }
    // The arguments are recorded as they came, and only then does the extension's own timing fill
    // the gaps. Appear(0.5, nullopt) on an extension authored with 0.25 s records (0.5, empty) and
    // runs with a delay of 0.5 and a duration of 0.25.
    void Appear(std::optional<float> delay, std::optional<float> duration) override {
        appearArgs.emplace_back(delay, duration);
        Run(true, delay.value_or(AppearDelay()), duration.value_or(AppearDuration()));
    }
    void Disappear(std::optional<float> delay, std::optional<float> duration) override {
        disappearArgs.emplace_back(delay, duration);
        Run(false, delay.value_or(DisappearDelay()), duration.value_or(DisappearDuration()));
    }
    static void Describe(Engine::TypeBuilder<ProbeFade>& t) { t.Name(std::string(kTypeName)).Base<BasePanelExtension>(); }

private:
    void Run(bool appear, float delay, float duration) {
        // Both directions use the same id, so this stops whichever one is running. A killed
        // sequence does not reach its closing callback, so the flag of the stopped direction stays
        // set until a later run of that direction ends.
        Tweening::Kill(InstanceID());
        // Set before the delay begins, so the extension counts as busy from the call on and not
        // just while the alpha changes.
        appear ? SetIsAppearing(true) : SetIsDisappearing(true);
        // Delay, fade and callback run one after the other, which means the flag drops after the
        // fade has reached its end value. The inner fade carries the id as well as the sequence
        // around it.
        Tweening::NewSequence()
            .SetId(InstanceID())
            .SetDelay(delay)
            .Append(Tweening::Fade(CanvasGroup(), appear ? 1.0f : 0.0f, duration).SetId(InstanceID()))
            .AppendCallback([this, appear] { appear ? SetIsAppearing(false) : SetIsDisappearing(false); });
    }
};

}  // namespace

HX_REGISTER(ProbePanel);
HX_REGISTER(OtherPanel);
HX_REGISTER(ProbeFade);

class HalvixPanels : public ::testing::Test {
protected:
    // The service registry is static and outlives a test, so it is emptied on both sides. The
    // members are built before this body and destroyed after the destructor's, so the runtime
    // exists during both calls.
    HalvixPanels() { Halvix::Clear(); }
    ~HalvixPanels() override { Halvix::Clear(); }

    // The canvas goes onto the service's own object and is remembered in canvas_, which the tests
    // about creating and stacking panels use as the expected parent.
    PanelService* MakeService() {
        Engine::GameObject* go = Engine::GameObject::Create("PanelService");
        canvas_ = go->AddComponent<Engine::Canvas>();
        return go->AddComponent<PanelService>();
    }
    /// A UI object with canvas, canvas group and rect; extensions are added before the panel so they are
    /// found on the panel's own object. Built inactive so the panel wakes with everything in place.
    template <class P = ProbePanel>
    P* MakePanel(const std::string& name, int extensions = 0, Engine::Transform* parent = nullptr,
                 std::vector<ProbeFade*>* made = nullptr) {
        Engine::GameObject* go = Engine::GameObject::Create(name, parent);
        go->SetActive(false);
        go->AddComponent<Engine::RectTransform>();
        go->AddComponent<Engine::Canvas>();
        go->AddComponent<Engine::CanvasGroup>();
        for (int i = 0; i < extensions; ++i) {
            auto* fade = go->AddComponent<ProbeFade>();
            // Equal, known durations let the tests work out on which side of a fade's end a moment
            // falls.
            fade->SetAppearDuration(0.25f);
            fade->SetDisappearDuration(0.25f);
            if (made) made->push_back(fade);
        }
        P* panel = go->AddComponent<P>();
        // The branch has to be dropped at compile time: OtherPanel has no journal, label or Hook,
        // so an ordinary if would not compile for it.
        if constexpr (std::is_same_v<P, ProbePanel>) {
            panel->journal = &journal_;
            panel->label = name;
            panel->Hook();
        }
        return panel;
    }
    // Split from MakePanel so that a test can set authored values, such as extension lists or
    // centring, before the panel initialises itself.
    static void Wake(BasePanel* panel) { panel->gameObject()->SetActive(true); }

    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    Engine::Canvas* canvas_ = nullptr;
    std::vector<std::string> journal_;
};

TEST_F(HalvixPanels, AppearAndDisappearRunTheirStepsInOrderOverTwoFrames) {
    MakeService();
    ProbePanel* panel = MakePanel("A");
    Wake(panel);
    ASSERT_TRUE(panel->IsInitialized());
    EXPECT_FALSE(panel->IsVisible());
    // The switches start opposite to what a finished appear leaves, so the checks below prove that
    // the panel set them and did not just find them that way. Interactable is turned off too, to
    // show that it stays as it was.
    panel->Canvas()->SetEnabled(false);
    panel->CanvasGroup()->SetBlocksRaycasts(false);
    panel->CanvasGroup()->SetInteractable(false);

    panel->Appear();
    // The first steps run inside the call.
    EXPECT_EQ(journal_, (std::vector<std::string>{"A:PreAppear", "A:OnPreAppear"}));
    EXPECT_TRUE(panel->IsAppearing());
    EXPECT_TRUE(panel->Canvas()->enabled());
    // The canvas is on at once so that an animation can be seen, but the panel takes no touches
    // until it is fully there.
    EXPECT_FALSE(panel->CanvasGroup()->blocksRaycasts());
    runtime_.Step();
    // One frame is not enough even with nothing to wait for: the closing steps come in the second.
    EXPECT_FALSE(panel->IsVisible());
    runtime_.Step();
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_FALSE(panel->IsAppearing());
    EXPECT_TRUE(panel->CanvasGroup()->blocksRaycasts());
    EXPECT_FALSE(panel->CanvasGroup()->interactable());  // never touched by the sequences
    // The order mirrors itself: at the start the hook runs before the callback, at the end the
    // callback runs before the hook. Code that subscribes to OnPostAppear therefore sees the panel
    // before its own PostAppear has run.
    EXPECT_EQ(journal_, (std::vector<std::string>{"A:PreAppear", "A:OnPreAppear", "A:OnPostAppear", "A:PostAppear"}));

    journal_.clear();
    panel->Disappear();
    EXPECT_EQ(journal_, (std::vector<std::string>{"A:PreDisappear", "A:OnPreDisappear"}));
    EXPECT_TRUE(panel->IsDisappearing());
    EXPECT_FALSE(panel->CanvasGroup()->blocksRaycasts());  // off at the start of a disappear
    EXPECT_TRUE(panel->Canvas()->enabled());
    runtime_.RunFrames(2);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(panel->IsDisappearing());
    EXPECT_FALSE(panel->Canvas()->enabled());  // off last thing
    EXPECT_EQ(journal_, (std::vector<std::string>{"A:PreDisappear", "A:OnPreDisappear", "A:OnPostDisappear",
                                                  "A:PostDisappear"}));
}

TEST_F(HalvixPanels, RepeatedCallsOfARunningDirectionAreRefusedButAVisiblePanelAppearsAgain) {
    MakeService();
    ProbePanel* panel = MakePanel("A");
    Wake(panel);
    panel->Appear();
    // Both calls arrive while the first appear is still running. They are dropped along with their
    // timings, not queued, which is why each step is counted once after two frames.
    panel->Appear(0.3f);
    panel->AppearDelayed(0.2f);
    runtime_.RunFrames(2);
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "A:PreAppear"), 1);
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "A:PostAppear"), 1);

    journal_.clear();
    panel->Appear();  // already visible: the whole sequence again
    runtime_.RunFrames(2);
    EXPECT_EQ(journal_, (std::vector<std::string>{"A:PreAppear", "A:OnPreAppear", "A:OnPostAppear", "A:PostAppear"}));
    EXPECT_TRUE(panel->IsVisible());

    // A delay changes nothing for a panel without extensions or children.
    journal_.clear();
    // Ten seconds are asked for in total, yet two frames are enough, because the panel does not
    // wait out these timings itself.
    panel->Disappear(5.0f, 5.0f);
    runtime_.RunFrames(2);
    EXPECT_FALSE(panel->IsVisible());
}

TEST_F(HalvixPanels, ExtensionsGetTheUnchangedTimingsAndAreWaitedFor) {
    MakeService();
    std::vector<ProbeFade*> fades;
    ProbePanel* panel = MakePanel("A", 1, nullptr, &fades);
    // An authored extension on another object follows the own-object ones; listed twice, it is in twice.
    Engine::GameObject* remoteObject = Engine::GameObject::Create("Remote");
    remoteObject->AddComponent<Engine::CanvasGroup>();
    auto* remote = remoteObject->AddComponent<ProbeFade>();
    remote->SetAppearDuration(0.1f);
    // Set before Wake, since the panel gathers and initialises its extensions when it wakes.
    panel->extensions() = {remote, remote};
    Wake(panel);

    // One fade on the panel's own object plus two listed entries for the same remote fade make
    // three.
    ASSERT_EQ(panel->Extensions().size(), 3u);
    EXPECT_EQ(panel->Extensions()[0].get(), fades[0]);
    EXPECT_EQ(panel->Extensions()[1].get(), remote);
    EXPECT_EQ(fades[0]->initializedWith, panel);
    EXPECT_EQ(remote->initializeCalls, 2);
    EXPECT_EQ(remote->Panel(), panel);

    panel->Appear(0.5f, std::nullopt);
    ASSERT_EQ(fades[0]->appearArgs.size(), 1u);
    EXPECT_EQ(fades[0]->appearArgs[0].first, std::optional<float>(0.5f));
    EXPECT_EQ(fades[0]->appearArgs[0].second, std::nullopt);
    // Being listed twice, the remote fade is also started twice. Its second start kills the first
    // by the shared instance id, so one run is left.
    EXPECT_EQ(remote->appearArgs.size(), 2u);

    // The fade starts after 0.5 s and lasts its own 0.25 s; the panel shows once it has ended.
    runtime_.RunFor(0.70f);
    EXPECT_TRUE(fades[0]->IsAppearing());
    EXPECT_FALSE(panel->IsVisible());
    runtime_.RunFor(0.10f);
    EXPECT_FALSE(fades[0]->IsAppearing());
    runtime_.Step();
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_FLOAT_EQ(panel->CanvasGroup()->alpha(), 1.0f);
}

TEST_F(HalvixPanels, ChildPanelsAppearWithTheParentAndAreWaitedFor) {
    MakeService();
    ProbePanel* parent = MakePanel("Parent");
    std::vector<ProbeFade*> fades;
    ProbePanel* child = MakePanel("Child", 1, parent->transform(), &fades);
    // The child is named in the list before the parent wakes, as the extensions are in the test
    // above.
    parent->panels() = {child};
    Wake(child);
    Wake(parent);
    ASSERT_EQ(parent->Panels().size(), 1u);

    // Only the duration is given, and it replaces the child fade's authored 0.25 s. The whole
    // chain thus needs 0.5 s and a few frames, which the 0.6 s below cover.
    parent->Appear(std::nullopt, 0.5f);
    EXPECT_TRUE(child->IsAppearing());
    EXPECT_EQ(fades[0]->appearArgs.at(0).second, std::optional<float>(0.5f));  // the parent's duration
    runtime_.RunFor(0.6f);
    EXPECT_TRUE(child->IsVisible());
    EXPECT_TRUE(parent->IsVisible());
    // The parent's end comes after the child's.
    const auto at = [this](const std::string& what) { return std::find(journal_.begin(), journal_.end(), what); };
    EXPECT_LT(at("Child:PostAppear"), at("Parent:OnPostAppear"));
    EXPECT_LT(at("Parent:OnPostAppear"), at("Parent:PostAppear"));

    // A destroyed child is no longer waited for.
    Engine::DestroyImmediate(child->gameObject());
    // The parent's list was not edited, so an entry whose panel is gone must not hold it back. Two
    // frames are again enough, as for a panel with no children.
    parent->Disappear();
    runtime_.RunFrames(2);
    EXPECT_FALSE(parent->IsVisible());
}

TEST_F(HalvixPanels, AnInterruptedDirectionEndsAndTheNextCallOfItIsAccepted) {
    MakeService();
    std::vector<ProbeFade*> fades;
    ProbePanel* panel = MakePanel("A", 1, nullptr, &fades);
    Wake(panel);

    panel->Appear();
    // One frame puts the fade under way, so the disappear below interrupts a running animation.
    runtime_.Step();
    panel->Disappear();  // kills the fade-in: the extension's appear flag is never cleared by it
    EXPECT_TRUE(fades[0]->IsAppearing());
    runtime_.RunFor(0.5f);
    // ProbeFade does not clear its appear flag after being killed, so a panel that just waited for
    // that flag would stay in its appear for good.
    EXPECT_FALSE(panel->IsAppearing());
    EXPECT_FALSE(panel->IsDisappearing());
    EXPECT_FALSE(panel->IsVisible());  // the disappear ended last
    EXPECT_FALSE(panel->Canvas()->enabled());

    // Both directions are free again.
    panel->Appear();
    runtime_.RunFor(0.5f);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_FLOAT_EQ(panel->CanvasGroup()->alpha(), 1.0f);
}

TEST_F(HalvixPanels, APanelStoppedMidWayByDeactivationCanAppearAgain) {
    MakeService();
    ProbePanel* panel = MakePanel("A");
    Wake(panel);
    panel->Appear();
    // Comes before a single frame has passed, so the opening steps have run and the closing ones
    // have not.
    panel->SetActive(false);  // its routines end with the deactivation
    runtime_.RunFrames(3);
    // Nothing is left running that could clear the flag, so it stays set however many frames pass.
    EXPECT_TRUE(panel->IsAppearing());
    EXPECT_FALSE(panel->IsVisible());

    panel->SetActive(true);
    // The flag left over from the stopped run must not get this call refused as a repeat. Refusing
    // on the flag alone would lock the panel out for good after a deactivation.
    panel->Appear();
    runtime_.RunFrames(2);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_FALSE(panel->IsAppearing());
}

TEST_F(HalvixPanels, InitialisationCentresOnceAndRunsTheHookOnce) {
    MakeService();
    ProbePanel* panel = MakePanel("A");
    panel->SetCenterOnCamera(true);
    // Off centre on purpose, and set while the panel is still asleep, so the zero position below
    // can only come from its initialisation.
    panel->GetComponent<Engine::RectTransform>()->SetAnchoredPosition({40.0f, -12.0f});
    Wake(panel);
    EXPECT_EQ(panel->RectTransform()->anchoredPosition(), Engine::Vector2(0.0f, 0.0f));
    EXPECT_EQ(panel->initializeCalls, 1);
    // Switching the object off and on again must not run the set-up a second time.
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_EQ(panel->initializeCalls, 1);

    // Missing canvas and canvas group: the switches are skipped.
    Engine::GameObject* bare = Engine::GameObject::Create("Bare");
    // Here the object is active when the panel is added, so it wakes without a canvas or a canvas
    // group to find.
    auto* plain = bare->AddComponent<OtherPanel>();
    EXPECT_EQ(plain->Canvas(), nullptr);
    plain->SetInteractable(false);
    plain->Appear();
    runtime_.RunFrames(2);
    EXPECT_TRUE(plain->IsVisible());
}

TEST_F(HalvixPanels, TheStateRevisionMovesWithEveryFlagAWatcherReadsAndEveryListChange) {
    // Watchers of the panel list skip their look while the revision stands still: each change that a look
    // could see must move it, including one undone before the watcher looks again.
    PanelService* service = MakeService();
    ProbePanel* panel = MakePanel("A");
    // Each call compares with the previous call and then takes the new value as its base, so every
    // check below covers just the code since the check before it. The first base is taken after
    // MakePanel and before the panel wakes. Adding or moving a call changes what the next one
    // measures.
    auto moved = [last = BasePanel::StateRevision()]() mutable {
        const std::uint64_t now = BasePanel::StateRevision();
        const bool changed = now != last;
        last = now;
        return changed;
    };
    Wake(panel);  // registers with the service
    EXPECT_TRUE(moved());
    EXPECT_EQ(service->Panels().size(), 1u);
    panel->Appear();  // appearing
    EXPECT_TRUE(moved());
    runtime_.Step();
    EXPECT_FALSE(moved());  // nothing a watcher reads changed in this frame
    runtime_.Step();        // visible, no longer appearing
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(moved());
    // An idle, visible panel must not move the revision, or watchers would look again every frame
    // for nothing.
    runtime_.RunFrames(3);
    EXPECT_FALSE(moved());
    panel->Disappear();
    // The disappear both starts and ends between two looks. The revision tells that something
    // moved, not how often or what.
    runtime_.RunFrames(2);  // hidden
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_TRUE(moved());
    // Removing and adding again leaves the same single panel in the list, so a watcher comparing
    // contents could miss it. Each of the two steps moves the revision by itself.
    service->Remove(panel);
    EXPECT_TRUE(moved());
    service->Add(panel);
    EXPECT_TRUE(moved());
}

TEST_F(HalvixPanels, ServiceLooksUpTheLatestLivePanelOfAType) {
    PanelService* service = MakeService();
    ProbePanel* first = MakePanel("First");
    ProbePanel* second = MakePanel("Second");
    OtherPanel* other = MakePanel<OtherPanel>("Other");
    // Waking is what registers a panel, so the list order is first, other, second, whatever the
    // order of creation. Get searches for the latest match, which makes second the answer here.
    Wake(first);
    Wake(other);
    Wake(second);
    EXPECT_EQ(service->Panels().size(), 3u);
    EXPECT_EQ(service->Get<ProbePanel>(), second);
    EXPECT_EQ(service->Get<OtherPanel>(), other);
    EXPECT_EQ(service->Get<LoadingPanel>(), nullptr);
    EXPECT_EQ(service->GetAll<ProbePanel>(), (std::vector<ProbePanel*>{first, second}));
    service->Add(first);  // already listed
    EXPECT_EQ(service->Panels().size(), 3u);

    EXPECT_FALSE(service->IsAnyVisible());
    // Goes to one panel, the same one Get returns, and not to every panel of the type: first stays
    // hidden.
    service->Show<ProbePanel>();
    runtime_.RunFrames(2);
    EXPECT_TRUE(service->IsVisible<ProbePanel>());
    EXPECT_FALSE(first->IsVisible());
    EXPECT_FALSE(service->IsVisible<OtherPanel>());
    EXPECT_TRUE(service->IsAnyVisible());
    service->Hide<ProbePanel>();
    runtime_.RunFrames(2);
    EXPECT_FALSE(service->IsAnyVisible());
    service->Hide<LoadingPanel>();  // no such panel: nothing
    service->Show<LoadingPanel>();
    EXPECT_FALSE(service->IsVisible<LoadingPanel>());

    // The destroyed panel leaves the list, from three to two, and the look-up falls back to the
    // older panel of the type.
    Engine::DestroyImmediate(second->gameObject());
    EXPECT_EQ(service->Get<ProbePanel>(), first);
    EXPECT_EQ(service->Panels().size(), 2u);
}

TEST_F(HalvixPanels, LookupsFollowTheListWhenItChangesBetweenThem) {
    // The lookups keep each panel's cast between calls; every change of the list must still show.
    PanelService* service = MakeService();
    ProbePanel* first = MakePanel("First");
    OtherPanel* other = MakePanel<OtherPanel>("Other");
    Wake(first);
    Wake(other);
    // These first look-ups matter as preparation: they give the service casts to keep, so the
    // later ones would show it if a stale result were reused.
    EXPECT_EQ(service->GetAll<ProbePanel>(), (std::vector<ProbePanel*>{first}));
    // Asking for the interface matches both types, in registration order.
    EXPECT_EQ(service->GetAll<IPanel>(), (std::vector<IPanel*>{first, other}));
    EXPECT_EQ(service->Get<OtherPanel>(), other);

    ProbePanel* second = MakePanel("Second");
    Wake(second);  // registers itself
    EXPECT_EQ(service->GetAll<ProbePanel>(), (std::vector<ProbePanel*>{first, second}));
    EXPECT_EQ(service->Get<ProbePanel>(), second);

    service->Remove(first);
    EXPECT_EQ(service->GetAll<ProbePanel>(), (std::vector<ProbePanel*>{second}));
    EXPECT_EQ(service->GetAll<IPanel>(), (std::vector<IPanel*>{other, second}));
    // Adding again puts the panel at the end and does not restore its old place, so it also
    // becomes the latest of its type.
    service->Add(first);
    EXPECT_EQ(service->GetAll<ProbePanel>(), (std::vector<ProbePanel*>{second, first}));

    // A panel that goes without the service hearing of it is skipped: its entry is gone, not its cast.
    Halvix::Clear();
    Engine::DestroyImmediate(first->gameObject());
    EXPECT_EQ(service->Panels().size(), 3u);
    EXPECT_EQ(service->GetAll<ProbePanel>(), (std::vector<ProbePanel*>{second}));
    // The dead panel was the latest entry, so the search has to step over it and go on to the one
    // before.
    EXPECT_EQ(service->Get<ProbePanel>(), second);
    Engine::DestroyImmediate(second->gameObject());
    EXPECT_EQ(service->Get<ProbePanel>(), nullptr);
    EXPECT_EQ(service->GetAll<IPanel>(), (std::vector<IPanel*>{other}));
}

TEST_F(HalvixPanels, CreateCopiesTheFirstMatchingTemplateOnTopAndHidden) {
    PanelService* service = MakeService();
    // Gives the canvas a child beforehand. Without it the copy would be first and last at once,
    // and the check for the topmost place would prove nothing.
    Engine::GameObject* sibling = Engine::GameObject::Create("Sibling", canvas_->transform());
    (void)sibling;

    Engine::GameObject* holder = Engine::GameObject::Create("Templates");
    // Templates under an inactive parent do not wake, which keeps them out of the service's list.
    holder->SetActive(false);
    auto makeTemplate = [&](const std::string& name, Engine::Vector3 local) {
        Engine::GameObject* go = Engine::GameObject::Create(name, holder->transform());
        // A different position for each template shows which one was copied and that the copy
        // keeps its local position under the new parent.
        go->transform()->SetLocalPosition(local);
        go->AddComponent<Engine::CanvasGroup>();
        return go->AddComponent<OtherPanel>();
    };
    OtherPanel* firstTemplate = makeTemplate("PopupA", {1, 2, 0});
    OtherPanel* secondTemplate = makeTemplate("PopupB", {3, 4, 0});
    service->PanelTemplates() = {firstTemplate, secondTemplate};
    EXPECT_TRUE(service->Panels().empty());  // templates never register

    // With no arguments the service picks the first template of the type and puts the copy under
    // its own canvas.
    OtherPanel* copy = service->Create<OtherPanel>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "PopupA(Clone)");
    EXPECT_EQ(copy->transform()->parent(), canvas_->transform());
    EXPECT_EQ(copy->transform()->GetSiblingIndex(), canvas_->transform()->childCount() - 1);
    EXPECT_EQ(copy->transform()->localPosition(), Engine::Vector3(1, 2, 0));
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_EQ(service->Get<OtherPanel>(), copy);  // registered itself when it woke

    // A template given by the caller, under another canvas; a template of the wrong type gives nothing.
    auto* otherCanvas = Engine::GameObject::Create("OtherCanvas")->AddComponent<Engine::Canvas>();
    OtherPanel* fromB = service->Create<OtherPanel>(otherCanvas, secondTemplate);
    ASSERT_NE(fromB, nullptr);
    EXPECT_EQ(fromB->name(), "PopupB(Clone)");
    EXPECT_EQ(fromB->transform()->parent(), otherCanvas->transform());
    EXPECT_EQ(service->Create<ProbePanel>(), nullptr);
    // The template is an OtherPanel asked for as a ProbePanel. The answer is null, as it is when
    // no template matches, and neither case logs an error.
    EXPECT_EQ(service->Create<ProbePanel>(static_cast<IPanel*>(secondTemplate)), nullptr);
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0u);
}

TEST_F(HalvixPanels, PanelsWorkWithoutAServiceAndCreateNoneWhenDestroyed) {
    ProbePanel* panel = MakePanel("Lonely");
    Wake(panel);
    // The missing service is reported in the log, but the panel still initialises and can appear.
    EXPECT_TRUE(log_.Contains("There is no service like : HalvixGames.PanelSystem.PanelService"));
    panel->Appear();
    runtime_.RunFrames(2);
    EXPECT_TRUE(panel->IsVisible());

    PanelService* service = MakeService();
    ProbePanel* registered = MakePanel("Registered");
    Wake(registered);
    EXPECT_EQ(service->Get<ProbePanel>(), registered);
    // The service goes first, so the panel is destroyed with nothing left to sign off from. The
    // log is cleared in between, since the first half of the test has already written the message
    // checked for below.
    Engine::DestroyImmediate(service->gameObject());
    log_.Clear();
    Engine::DestroyImmediate(registered->gameObject());
    EXPECT_FALSE(Halvix::HasService<PanelService>());
    EXPECT_FALSE(log_.Contains("There is no service like"));
}

class HalvixLoadingPanel : public HalvixPanels {
protected:
    HalvixLoadingPanel() {
        // The folder has to exist first, because ofstream does not create directories. The stream
        // is a temporary that closes at the end of its statement, so the settings are fully
        // written before the root points at them.
        std::filesystem::create_directories(root_ / "resources");
        std::ofstream(root_ / "resources" / "HalvixSettings.json")
            << R"({"type": "HalvixGames.HalvixSettings", "fields": {
                   "loadingSprite": {"name": "Spinner", "size": [64, 64], "pivot": [32, 32]},
                   "loadingColor": [0.2, 0.4, 0.6, 1]}})";
        Engine::Resources::SetRoot(root_.string());
    }
    // The root is static state, so it is moved away from the temporary folder here, before root_
    // itself is destroyed.
    ~HalvixLoadingPanel() override { Engine::Resources::SetRoot(""); }
    TestSupport::TempFolder root_{"levels-a-panels"};
};

TEST_F(HalvixLoadingPanel, ShowsTheSettingsPictureAndMovesOnTopWithItsCamera) {
    PanelService* service = MakeService();
    Engine::GameObject* go = Engine::GameObject::Create("Loading", canvas_->transform());
    // Kept inactive while images and camera are assigned, because the panel applies the settings
    // picture when it wakes.
    go->SetActive(false);
    go->AddComponent<Engine::Canvas>();
    auto* image = Engine::GameObject::Create("Image", go->transform())->AddComponent<Engine::Image>();
    auto* colored = Engine::GameObject::Create("Colored", go->transform())->AddComponent<Engine::Image>();
    Engine::GameObject* cameraObject = Engine::GameObject::Create("TempCamera");
    auto* camera = cameraObject->AddComponent<Cameras::Camera>();
    // Starts switched off, so finding it on later shows that the panel did it.
    cameraObject->SetActive(false);
    auto* loading = go->AddComponent<LoadingPanel>();
    loading->SetLoadingImage(image);
    loading->SetColoredLoadingImage(colored);
    loading->SetTempCamera(camera);
    go->SetActive(true);

    EXPECT_EQ(image->spriteName(), "Spinner");
    EXPECT_EQ(colored->spriteName(), "Spinner");
    EXPECT_EQ(colored->color(), Engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
    // Both images get the sprite, but just the coloured one takes the settings colour; this one
    // keeps its white.
    EXPECT_EQ(image->color(), Engine::Color::white);
    EXPECT_EQ(service->Get<LoadingPanel>(), loading);

    // A newer sibling takes the topmost place, so the panel has to move itself back up when shown.
    Engine::GameObject::Create("Later", canvas_->transform());
    EXPECT_NE(go->transform()->GetSiblingIndex(), canvas_->transform()->childCount() - 1);
    service->Show<LoadingPanel>();
    // Checked without stepping a frame: the move and the camera switch both happen inside the Show
    // call.
    EXPECT_EQ(go->transform()->GetSiblingIndex(), canvas_->transform()->childCount() - 1);
    EXPECT_TRUE(cameraObject->activeSelf());
    runtime_.RunFrames(2);
    EXPECT_TRUE(service->IsVisible<LoadingPanel>());

    // Pushes the panel down once more, to show that hiding brings it to the top as well and keeps
    // it there while it goes.
    Engine::GameObject::Create("Later2", canvas_->transform());
    service->Hide<LoadingPanel>();
    EXPECT_TRUE(cameraObject->activeSelf());  // still on while hiding
    runtime_.RunFrames(2);
    EXPECT_FALSE(loading->IsVisible());
    EXPECT_FALSE(cameraObject->activeSelf());
    EXPECT_EQ(go->transform()->GetSiblingIndex(), canvas_->transform()->childCount() - 1);

    // Without a camera the switching is skipped.
    loading->SetTempCamera(nullptr);
    loading->Appear();
    runtime_.RunFrames(2);
    EXPECT_TRUE(loading->IsVisible());
}
