// Pointer events: a tap is a press, a release and a click, each delivered to the active and enabled
// handlers of the tapped object in component order; the engine's button clicks on a tap; a handler may
// destroy the object mid-tap; the drag threshold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event_system.h"
#include "engine/ui.h"
#include "test_content_types.h"

using namespace Engine;

namespace {

using Pointer = ct::ContentFixture;

// Records each pointer event it receives as its label and the phase. With several probes sharing
// one journal, the entries show the order of delivery across components.
class Probe : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    // Not owned, and used without a null check, so it must be set before the first event arrives.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    bool destroyOnDown = false;
    void OnPointerDown(const PointerEventData&) override {
        journal->push_back(label + " down");
        // Comes last in the handler: the journal entry is already written, and no member is
        // touched after the object has been destroyed.
        if (destroyOnDown) DestroyImmediate(gameObject());
    }
    void OnPointerUp(const PointerEventData&) override { journal->push_back(label + " up"); }
    void OnPointerClick(const PointerEventData&) override { journal->push_back(label + " click"); }
};

TEST_F(Pointer, ATapReachesEveryEnabledHandlerInOrderAndClicksTheButton) {
    std::vector<std::string> journal;
    GameObject* go = GameObject::Create("Play");
    auto* first = go->AddComponent<Probe>();
    auto* button = go->AddComponent<Button>();
    auto* second = go->AddComponent<Probe>();
    auto* off = go->AddComponent<Probe>();
    // The disabled probe gets a journal and a label too, so a wrong delivery would appear as an
    // "off" entry instead of going through a null pointer.
    first->journal = second->journal = off->journal = &journal;
    first->label = "first";
    second->label = "second";
    off->label = "off";
    off->SetEnabled(false);
    int clicks = 0;
    button->onClick().Subscribe([&clicks] { ++clicks; });

    EXPECT_TRUE(EventSystem::Tap(go));
    // Each phase goes to all enabled handlers before the next phase starts, so both "down" entries
    // come before the first "up".
    EXPECT_EQ(journal, (std::vector<std::string>{"first down", "second down", "first up", "second up", "first click",
                                                 "second click"}));
    EXPECT_EQ(clicks, 1);
    // Returns how many handlers were reached. This click also adds to the journal, which is why it
    // is cleared before the inactive case.
    EXPECT_EQ(EventSystem::SendPointerClick(go), 3) << "two probes and the button";

    go->SetActive(false);
    journal.clear();
    EXPECT_FALSE(EventSystem::Tap(go));
    EXPECT_FALSE(EventSystem::Tap(nullptr));
    EXPECT_TRUE(journal.empty());
}

TEST_F(Pointer, AHandlerMayDestroyTheTappedObject) {
    std::vector<std::string> journal;
    GameObject* go = GameObject::Create("Close");
    auto* closer = go->AddComponent<Probe>();
    closer->journal = &journal;
    closer->label = "closer";
    closer->destroyOnDown = true;
    // The tap counts as handled because the press reached a handler. The release and the click
    // find no object left, so "down" is the only entry.
    EXPECT_TRUE(EventSystem::Tap(go));
    EXPECT_EQ(journal, (std::vector<std::string>{"closer down"}));
}

TEST_F(Pointer, TheDragThresholdRefusesNegativeValuesAndTheCurrentSystemIsTheFirstEnabled) {
    EXPECT_EQ(EventSystem::current(), nullptr);
    auto* a = GameObject::Create("A")->AddComponent<EventSystem>();
    auto* b = GameObject::Create("B")->AddComponent<EventSystem>();
    EXPECT_EQ(a->pixelDragThreshold(), EventSystem::kDefaultPixelDragThreshold);
    a->SetPixelDragThreshold(-4);
    EXPECT_EQ(a->pixelDragThreshold(), 0);
    EXPECT_EQ(EventSystem::current(), a);
    // The current system is looked up by enabled state, so disabling the first one hands the role
    // to the second.
    a->SetEnabled(false);
    EXPECT_EQ(EventSystem::current(), b);
}

}  // namespace
