// FindObjectOfType asks the type index before it walks the hierarchy: it must answer as the walk alone does,
// also in the states where the two could part: asleep, inactive parents, destroys pending or done, the scene
// that survives loads, and a look-up from a teardown hook while the objects around it are being destroyed.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

class SearchTarget : public Engine::Component {};
class SearchTargetKind : public SearchTarget {};

// Compares the two look-ups from inside its own OnDisable (a teardown hook).
class SearchTeardownProbe : public Engine::Component {
public:
    std::function<void()> onDisable;
    void OnDisable() override {
        if (onDisable) onDisable();
    }
};

// The hierarchy walk alone, without the index.
SearchTarget* WalkForSearchTarget(bool includeInactive) {
    SearchTarget* found = nullptr;
    Engine::detail::ForEachObject(includeInactive, [&](Engine::GameObject& go) {
        found = go.GetComponent<SearchTarget>();
        return found != nullptr;
    });
    return found;
}

void ExpectSearchAnswersAsTheWalk(const char* when) {
    for (bool inactive : {false, true})
        EXPECT_EQ(Engine::FindObjectOfType<SearchTarget>(inactive), WalkForSearchTarget(inactive))
            << when << (inactive ? " (inactive too)" : "");
}

TEST(FindObjectOfType, AnswersAsTheWalkDoesWhateverStateTheObjectsAreIn) {
    Engine::Runtime runtime;
    ExpectSearchAnswersAsTheWalk("nothing");
    Engine::GameObject* parent = Engine::GameObject::Create("Parent");
    Engine::GameObject* child = Engine::GameObject::Create("Child", parent->transform());
    child->SetActive(false);
    child->AddComponent<SearchTargetKind>();
    ExpectSearchAnswersAsTheWalk("an asleep object");
    child->SetActive(true);
    ExpectSearchAnswersAsTheWalk("awake");
    EXPECT_NE(Engine::FindObjectOfType<SearchTarget>(), nullptr);
    parent->SetActive(false);
    ExpectSearchAnswersAsTheWalk("under an inactive parent");
    parent->SetActive(true);
    Engine::GameObject* second = Engine::GameObject::Create("Second");
    second->AddComponent<SearchTarget>();
    ExpectSearchAnswersAsTheWalk("two, the first in order wins");
    Engine::Destroy(child);
    ExpectSearchAnswersAsTheWalk("a destroy pending");
    runtime.Step();
    ExpectSearchAnswersAsTheWalk("the destroy done");
    Engine::DontDestroyOnLoad(second);
    ExpectSearchAnswersAsTheWalk("in the scene that survives loads");
    Engine::DestroyImmediate(second);
    ExpectSearchAnswersAsTheWalk("all gone");
    EXPECT_EQ(Engine::FindObjectOfType<SearchTarget>(true), nullptr);

    // From a teardown hook: a sibling destroyed before, an object of the same tree being destroyed with it.
    Engine::GameObject* before = Engine::GameObject::Create("Before");
    before->AddComponent<SearchTarget>();
    Engine::GameObject* root = Engine::GameObject::Create("Root");
    Engine::GameObject* inTree = Engine::GameObject::Create("InTree", root->transform());
    inTree->AddComponent<SearchTarget>();
    int looks = 0;
    root->AddComponent<SearchTeardownProbe>()->onDisable = [&looks] {
        ++looks;
        ExpectSearchAnswersAsTheWalk("inside a teardown hook");
    };
    Engine::DestroyImmediate(before);
    Engine::DestroyImmediate(root);
    EXPECT_EQ(looks, 1);
    ExpectSearchAnswersAsTheWalk("after the teardown");
}

}  // namespace
