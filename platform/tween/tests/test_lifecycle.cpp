// Lifetimes: changes from inside callbacks, global filters, targets that die, finish listeners, runtimes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tween_fixture.h"

using namespace Engine;
using namespace Tweening;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using tweentest::TweenTest;

namespace {

using TweenLifecycle = TweenTest;

TEST_F(TweenLifecycle, CallbackKillingAnotherTweenAndItselfAndCreatingNewOnes) {
    float a = 0, b = 0, c = 0, d = 0;
    Tween first, later, created;
    first = To(Get(a), Set(a), 1.0f, 1.0f).OnUpdate([&] {
        log.push_back("first");
        later.Kill();   // not yet visited in this pass
        first.Kill();   // itself, mid-update
        created = To(Get(c), Set(c), 1.0f, 0.0f).OnComplete(Note("created"));
    }).OnKill(Note("first-kill"));
    later = To(Get(b), Set(b), 1.0f, 1.0f).OnUpdate(Note("later")).OnKill(Note("later-kill"));
    Tween bystander = To(Get(d), Set(d), 1.0f, 1.0f).SetEase(Ease::Linear);
    Frames(1);
    EXPECT_THAT(log, ElementsAre("first", "later-kill", "first-kill"));
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(later.IsActive());
    EXPECT_FLOAT_EQ(b, 0.0f);
    EXPECT_TRUE(created.IsActive());  // made during the pass: waits for the next one
    EXPECT_FLOAT_EQ(c, 0.0f);
    EXPECT_FLOAT_EQ(d, 0.125f);       // the rest of the pass went on
    Frames(1);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_THAT(log, ElementsAre("first", "later-kill", "first-kill", "created"));
    EXPECT_FLOAT_EQ(d, 0.25f);
    EXPECT_EQ(TotalActiveTweens(), 1);
    EXPECT_TRUE(bystander.IsActive());
}

TEST_F(TweenLifecycle, OnCompleteMayRestartItsOwnTweenInsteadOfBeingAutoKilled) {
    float v = 0;
    int rounds = 0;
    Tween t;
    t = To(Get(v), Set(v), 1.0f, 0.25f).OnComplete([&] {
        if (++rounds < 3) t.Restart();
    });
    Frames(6);
    EXPECT_EQ(rounds, 3);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenLifecycle, KillAndCompleteByIdOrTarget) {
    GameObject* go = GameObject::Create("Chest");
    float v[5] = {};
    auto make = [&](int i) { return To(Get(v[i]), Set(v[i]), 1.0f, 1.0f).OnKill(Note("kill" + std::to_string(i))); };
    make(0).SetId("Finish");
    make(1).SetId(42);
    make(2).SetTarget(go);
    make(3).SetId(static_cast<const void*>(go->transform()));
    make(4).SetId("Other");
    Frames(1);
    EXPECT_TRUE(IsTweening("Finish"));
    EXPECT_TRUE(IsTweening(go));
    EXPECT_FALSE(IsTweening("Nope"));
    EXPECT_EQ(Kill("Finish"), 1);
    EXPECT_EQ(Kill(42, true), 1);  // completing first
    EXPECT_GT(v[0], 0.0f);  // left where it was
    EXPECT_LT(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1], 1.0f);
    EXPECT_EQ(Complete(go), 1);  // by target; auto-killed after completing
    EXPECT_FLOAT_EQ(v[2], 1.0f);
    EXPECT_EQ(Kill(go->transform()), 1);  // a pointer id
    EXPECT_EQ(Kill(std::string("Finish")), 0);
    EXPECT_THAT(log, ElementsAre("kill0", "kill1", "kill2", "kill3"));
    EXPECT_EQ(TotalActiveTweens(), 1);
    EXPECT_EQ(KillAll(), 1);
    EXPECT_EQ(TotalActiveTweens(), 0);
}

TEST_F(TweenLifecycle, PausedTweensResumeById) {
    float v = 0, w = 0;
    To(Get(v), Set(v), 1.0f, 1.0f).SetId("Finish").Pause();
    To(Get(w), Set(w), 1.0f, 1.0f).SetId("Finish").Pause();
    Frames(2);
    EXPECT_EQ(TotalPlayingTweens(), 0);
    EXPECT_EQ(TotalActiveTweens(), 2);
    EXPECT_FALSE(IsTweening("Finish", true));
    EXPECT_EQ(Play("Finish"), 2);
    EXPECT_EQ(Play("Finish"), 0);  // already playing
    EXPECT_EQ(TotalPlayingTweens(), 2);
    Frames(1);
    EXPECT_GT(v, 0.0f);
    EXPECT_EQ(PauseAll(), 2);
    EXPECT_EQ(Pause("Finish"), 0);
    EXPECT_EQ(PlayAll(), 2);
}

TEST_F(TweenLifecycle, DestroyedTargetKillsItsTweensWithoutCompleting) {
    GameObject* go = GameObject::Create("Runner");
    Transform* tr = go->transform();
    Tween move = Move(tr, Vector3(10, 0, 0), 1.0f).OnComplete(Note("complete")).OnKill(Note("kill"));
    TweenStatus status = TweenStatus::Completed;
    move.AddFinishListener([&](TweenStatus s) { status = s; });
    Tween bound = To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f).SetTarget(go).OnKill(Note("bound-kill"));
    Frames(2);
    Destroy(go);
    Frames(1);  // the destroy takes effect at the end of this frame
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(bound.IsActive());
    EXPECT_THAT(log, UnorderedElementsAre("kill", "bound-kill"));
    EXPECT_EQ(status, TweenStatus::Killed);
    EXPECT_FALSE(IsTweening(tr));
    Frames(3);  // nothing writes into the freed object
}

// Many targets with several tweens each, some killed by hand or moved to another target first: a destroy
// kills exactly the live tweens bound to that object at the time, whatever was unlisted before.
TEST_F(TweenLifecycle, EachDestroyedTargetKillsExactlyItsOwnLiveTweens) {
    constexpr int kObjects = 300;  // enough for the target table to grow several times
    std::vector<GameObject*> objects;
    std::vector<std::vector<Tween>> tweens(kObjects);
    std::vector<int> kills(kObjects, 0);
    for (int i = 0; i < kObjects; ++i) objects.push_back(GameObject::Create("T" + std::to_string(i)));
    for (int i = 0; i < kObjects; ++i)
        for (int k = 0; k <= i % 3; ++k)
            tweens[i].push_back(To([] { return 0.0f; }, [](float) {}, 1.0f, 5.0f)
                                    .SetTarget(objects[i])
                                    .OnKill([&kills, i] { ++kills[i]; }));
    // The first tween of every fourth object killed by hand (first, middle or only one of its list).
    for (int i = 0; i < kObjects; i += 4) tweens[i][0].Kill();
    // The last tween of every fifth object with two or more moves to the next object.
    std::vector<int> movedTo(kObjects, -1);
    for (int i = 1; i + 1 < kObjects; i += 5)
        if (tweens[i].size() > 1) {
            tweens[i].back().SetTarget(objects[i + 1]);
            movedTo[i] = i + 1;
        }
    Frames(1);
    std::fill(kills.begin(), kills.end(), 0);
    for (int i = 0; i < kObjects; i += 3) DestroyImmediate(objects[i]);
    for (int i = 0; i < kObjects; ++i) {
        for (std::size_t k = 0; k < tweens[i].size(); ++k) {
            const bool killedBefore = i % 4 == 0 && k == 0;
            const bool moved = movedTo[i] >= 0 && k + 1 == tweens[i].size();
            const int owner = moved ? movedTo[i] : i;
            EXPECT_EQ(tweens[i][k].IsActive(), !killedBefore && owner % 3 != 0) << "object " << i << " tween " << k;
        }
    }
    // Kill callbacks ran once per tween that was live on a destroyed target (they count on the first owner).
    for (int i = 0; i < kObjects; ++i) {
        int expected = 0;
        for (std::size_t k = 0; k < tweens[i].size(); ++k) {
            const bool killedBefore = i % 4 == 0 && k == 0;
            const bool moved = movedTo[i] >= 0 && k + 1 == tweens[i].size();
            if (!killedBefore && (moved ? movedTo[i] : i) % 3 == 0) ++expected;
        }
        EXPECT_EQ(kills[i], expected) << "object " << i;
    }
    Frames(2);  // nothing writes into the freed objects
    Tweening::Clear();  // the kill callbacks count into locals of this test
}

// A kill callback run by one destroy that destroys another target at once and tweens a third: the nested
// destroy kills its own tweens, the outer one goes on with the rest of its list, the new tween lives.
TEST_F(TweenLifecycle, KillCallbacksMayDestroyOtherTargetsAndMakeTweens) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
    Tween made;
    auto keep = [] { return 0.0f; };
    auto drop = [](float) {};
    Tween a1 = To(keep, drop, 1.0f, 5.0f).SetTarget(a).OnKill([&] {
        log.push_back("a1");
        DestroyImmediate(b);
        made = To(keep, drop, 1.0f, 5.0f).SetTarget(c);
    });
    Tween b1 = To(keep, drop, 1.0f, 5.0f).SetTarget(b).OnKill(Note("b1"));
    Tween b2 = To(keep, drop, 1.0f, 5.0f).SetTarget(b).OnKill(Note("b2"));
    Tween a2 = To(keep, drop, 1.0f, 5.0f).SetTarget(a).OnKill(Note("a2"));
    Tween c1 = To(keep, drop, 1.0f, 5.0f).SetTarget(c).OnKill(Note("c1"));
    Frames(1);
    DestroyImmediate(a);
    EXPECT_THAT(log, UnorderedElementsAre("a1", "b1", "b2", "a2"));
    EXPECT_FALSE(a2.IsActive());
    EXPECT_FALSE(b2.IsActive());
    EXPECT_TRUE(c1.IsActive());
    EXPECT_TRUE(made.IsActive());
    log.clear();
    DestroyImmediate(c);
    EXPECT_THAT(log, ElementsAre("c1"));
    EXPECT_FALSE(made.IsActive());
}

TEST_F(TweenLifecycle, UnloadingASceneKillsTheTweensOfItsObjects) {
    Scene* level = SceneManager::CreateScene("Level");
    SceneManager::SetActiveScene(level);
    Transform* inLevel = GameObject::Create("Gate")->transform();
    SceneManager::SetActiveScene(SceneManager::GetSceneAt(0));
    Transform* kept = GameObject::Create("Camera")->transform();
    Tween gate = LocalMoveY(inLevel, 3.0f, 5.0f).SetLoops(-1, LoopType::Yoyo);
    Tween camera = LocalMoveY(kept, 3.0f, 5.0f);
    Frames(1);
    SceneManager::UnloadSceneAsync(level);
    Frames(2);
    EXPECT_FALSE(gate.IsActive());
    EXPECT_TRUE(camera.IsActive());
}

TEST_F(TweenLifecycle, TargetDestroyedInsideASequenceStopsOnlyThatChild) {
    GameObject* go = GameObject::Create("Wig");
    float v = 0;
    Tween child = LocalMoveX(go->transform(), 5.0f, 1.0f);
    Sequence s = NewSequence().Append(child).Join(To(Get(v), Set(v), 1.0f, 1.0f).SetEase(Ease::Linear));
    Frames(2);
    DestroyImmediate(go);
    Frames(2);
    EXPECT_TRUE(s.IsActive());
    EXPECT_FLOAT_EQ(v, 0.5f);
    Frames(4);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenLifecycle, ShortcutsOnMissingTransformsMakeNoTween) {
    LogCapture capture;
    GameObject* go = GameObject::Create("Gone");
    Transform* tr = go->transform();
    DestroyImmediate(go);
    EXPECT_FALSE(Move(tr, Vector3::one, 1.0f).IsActive());
    EXPECT_FALSE(Scale(nullptr, 2.0f, 1.0f).IsActive());
    EXPECT_EQ(capture.Count("needs a live transform"), 2u);
}

TEST_F(TweenLifecycle, FinishListenersReportCompletedOrKilledExactlyOnce) {
    float v = 0;
    std::vector<TweenStatus> seen;
    auto listen = [&](TweenStatus s) { seen.push_back(s); };
    Tween done = To(Get(v), Set(v), 1.0f, 0.25f).AddFinishListener(listen).AddFinishListener(listen);
    Tween killed = To(Get(v), Set(v), 1.0f, 5.0f).AddFinishListener(listen);
    Tween kept = To(Get(v), Set(v), 1.0f, 0.25f).SetAutoKill(false);
    Frames(3);
    EXPECT_THAT(seen, ElementsAre(TweenStatus::Completed, TweenStatus::Completed));
    killed.Kill();
    killed.Kill();
    EXPECT_THAT(seen, ElementsAre(TweenStatus::Completed, TweenStatus::Completed, TweenStatus::Killed));
    // Already complete: told at once. Inactive handle: told Killed at once.
    seen.clear();
    kept.AddFinishListener(listen);
    done.AddFinishListener(listen);
    EXPECT_THAT(seen, ElementsAre(TweenStatus::Completed, TweenStatus::Killed));
    // Killing with completion reports Completed.
    seen.clear();
    To(Get(v), Set(v), 1.0f, 5.0f).AddFinishListener(listen).Kill(true);
    EXPECT_THAT(seen, ElementsAre(TweenStatus::Completed));
}

TEST_F(TweenLifecycle, ClearKillsEverythingAndReleasesListeners) {
    float v = 0;
    int killed = 0;
    TweenStatus status = TweenStatus::Completed;
    To(Get(v), Set(v), 1.0f, 1.0f).SetLoops(-1).OnKill([&] { ++killed; }).AddFinishListener([&](TweenStatus s) {
        status = s;
    });
    NewSequence().Append(To(Get(v), Set(v), 2.0f, 1.0f).OnKill([&] { ++killed; }));
    SetDefaultEase(Ease::InBack);
    Frames(1);
    Clear();
    EXPECT_EQ(killed, 2);
    EXPECT_EQ(status, TweenStatus::Killed);
    EXPECT_EQ(TotalActiveTweens(), 0);
    EXPECT_EQ(DefaultEase(), Ease::OutQuad);
}

TEST_F(TweenLifecycle, ClearFromInsideACallbackIsSafe) {
    float v = 0, w = 0;
    To(Get(v), Set(v), 1.0f, 1.0f).OnUpdate([] { Clear(); });
    Tween other = To(Get(w), Set(w), 1.0f, 1.0f);
    Frames(2);
    EXPECT_FALSE(other.IsActive());
    EXPECT_FLOAT_EQ(w, 0.0f);
    EXPECT_EQ(TotalActiveTweens(), 0);
}

TEST_F(TweenLifecycle, ManualUpdateFromInsideAPassIsRefused) {
    LogCapture capture;
    float v = 0;
    To(Get(v), Set(v), 1.0f, 1.0f).SetEase(Ease::Linear).OnUpdate([] { Tweening::Update(1.0f, 1.0f); });
    Frames(1);
    EXPECT_TRUE(capture.Contains(LogType::Error, "inside a tween pass"));
    EXPECT_FLOAT_EQ(v, 0.125f);
}

TEST(TweenRuntime, TweensOfARuntimeThatWentAwayAreDroppedWithoutCallbacks) {
    auto v = std::make_shared<float>(0.0f);
    int calls = 0;
    Tween survivor;
    {
        Runtime first;
        GameObject* go = GameObject::Create("Hair");
        survivor = LocalMove(go->transform(), Vector3(1, 2, 3), 5.0f).OnKill([&] { ++calls; });
        To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 5.0f).OnKill([&] { ++calls; });
        first.RunFrames(2, 0.125f);
    }
    Runtime second;
    EXPECT_FALSE(survivor.IsActive());
    EXPECT_EQ(TotalActiveTweens(), 0);
    EXPECT_EQ(calls, 0);
    // The new runtime drives new tweens.
    float w = 0;
    To([&] { return w; }, [&](float x) { w = x; }, 1.0f, 0.25f);
    second.RunFrames(2, 0.125f);
    EXPECT_FLOAT_EQ(w, 1.0f);
    Clear();
}

// Starts a tween from its OnDestroy, which runs while its runtime tears down.
class TweenOnDestroy : public Component {
public:
    int* kills = nullptr;
    Tween* made = nullptr;
    void OnDestroy() override {
        *made = Value(0.0f, 1.0f, 1.0f, [](float) {}).OnKill([k = kills] { ++*k; });
    }
};

TEST(TweenRuntime, TweensMadeDuringTeardownNeverRunInTheNextRuntime) {
    int kills = 0;
    Tween made;
    {
        Runtime dying;
        auto* c = GameObject::Create("Owner")->AddComponent<TweenOnDestroy>();
        c->kills = &kills;
        c->made = &made;
    }
    Runtime next;
    float v = 0;
    To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.25f);
    EXPECT_FALSE(made.IsActive());
    EXPECT_EQ(TotalActiveTweens(), 1);
    next.RunFrames(2, 0.125f);
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_EQ(kills, 0);
    Clear();
}

TEST(TweenRuntime, WithoutARuntimeTweensRunOnlyByHand) {
    Clear();
    float v = 0;
    To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tweening::Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    Tweening::Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_EQ(TotalActiveTweens(), 0);
}

}  // namespace
