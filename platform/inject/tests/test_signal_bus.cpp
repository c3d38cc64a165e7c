/*
 * Checks a signal bus that delivers typed signals to lambdas and member functions. A signal type
 * has to be declared before it can be subscribed to or fired, and the tests cover the errors for
 * breaking that order. Others change the subscriber list in the middle of a fire, destroy a
 * subscribed component, recurse, or throw from a handler, and then check that the bus still
 * delivers as expected. The last one links a child container's bus to its parent's and follows
 * signals across the two.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "inject/container.h"
#include "inject/signal_bus.h"

namespace {

using Inject::InjectError;
using Inject::SignalBus;
using Inject::SignalToken;

struct PopupClosed {
    // This name appears in the bus's error and log messages, which the tests match literally, so
    // changing it breaks them.
    static constexpr std::string_view kTypeName = "Test.PopupClosed";
    int id = 0;
};
struct LevelStarted {
    static constexpr std::string_view kTypeName = "Test.LevelStarted";
};

// Catches InjectError only; any other exception escapes and fails the calling test. The "<no
// error>" result matches none of the expected texts, so a call that wrongly succeeds shows up as a
// readable mismatch.
std::string SignalErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const InjectError& e) {
        return e.what();
    }
    return "<no error>";
}

// Offers one method that takes the signal and one that takes nothing, to cover both member handler
// forms.
struct Listener {
    std::vector<int> seen;
    int plain = 0;
    void OnClosed(const PopupClosed& s) { seen.push_back(s.id); }
    void OnAny() { ++plain; }
};

TEST(SignalBus, DeclaredSignalsReachEveryKindOfHandlerInSubscriptionOrder) {
    SignalBus bus;
    bus.DeclareSignal<PopupClosed>();
    EXPECT_TRUE(bus.IsDeclared<PopupClosed>());
    EXPECT_FALSE(bus.IsDeclared<LevelStarted>());

    std::vector<std::string> order;
    Listener listener;
    bus.Subscribe<PopupClosed>([&](const PopupClosed& s) { order.push_back("lambda " + std::to_string(s.id)); });
    bus.Subscribe<PopupClosed>([&] { order.push_back("no-arg"); });
    bus.Subscribe<PopupClosed>(&listener, &Listener::OnClosed);
    bus.Subscribe<PopupClosed>(&listener, &Listener::OnAny);
    // The same listener counts twice here, since each of its methods is a separate subscription.
    EXPECT_EQ(bus.SubscriberCount<PopupClosed>(), 4u);

    bus.Fire(PopupClosed{7});
    EXPECT_EQ(order, (std::vector<std::string>{"lambda 7", "no-arg"}));
    EXPECT_EQ(listener.seen, (std::vector<int>{7}));
    EXPECT_EQ(listener.plain, 1);
}

TEST(SignalBus, UndeclaredAndDoubleDeclaredSignalsAreErrorsNamingTheSignal) {
    SignalBus bus;
    EXPECT_EQ(SignalErrorOf([&] { bus.Fire(LevelStarted{}); }),
              "Inject: signal Test.LevelStarted was fired but is not declared on the signal bus");
    EXPECT_NE(SignalErrorOf([&] { bus.Subscribe<LevelStarted>([] {}); }).find("subscribed to"), std::string::npos);
    // TryFire ignores an undeclared signal, where Fire throws for the same one.
    EXPECT_NO_THROW(bus.TryFire(LevelStarted{}));
    bus.DeclareSignal<LevelStarted>();
    EXPECT_EQ(SignalErrorOf([&] { bus.DeclareSignal<LevelStarted>(); }),
              "Inject: signal Test.LevelStarted is already declared on this signal bus");
    // Once declared, a signal with no subscribers can be fired without an error.
    EXPECT_NO_THROW(bus.Fire(LevelStarted{}));
}

TEST(SignalBus, HandlersChangedDuringAFireFollowTheSnapshotRule) {
    SignalBus bus;
    bus.DeclareSignal<PopupClosed>();
    std::vector<std::string> calls;
    // Both tokens are declared ahead of the handlers because the lambdas capture them by
    // reference. They get their values from the Subscribe calls below, before the first fire reads
    // them.
    SignalToken second;
    SignalToken self;
    bus.Subscribe<PopupClosed>([&](const PopupClosed&) {
        calls.push_back("first");
        // Added during the fire: not called by it.
        bus.Subscribe<PopupClosed>([&] { calls.push_back("added"); });
        // Removed during the fire before its turn: not called.
        bus.Unsubscribe<PopupClosed>(second);
    });
    second = bus.Subscribe<PopupClosed>([&] { calls.push_back("second"); });
    self = bus.Subscribe<PopupClosed>([&] {
        calls.push_back("self");
        EXPECT_TRUE(bus.Unsubscribe(self));  // removing itself mid-call is safe
    });
    // Starts with three subscribers. "first" adds one and removes "second", then "self" removes
    // itself: 3 + 1 - 1 - 1 leaves 2.
    bus.Fire(PopupClosed{1});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
    EXPECT_EQ(bus.SubscriberCount<PopupClosed>(), 2u);  // first + the one it added

    calls.clear();
    // "first" now unsubscribes the token of "second" again, although it is already gone; this has
    // to be harmless for the fire to go on.
    bus.Fire(PopupClosed{2});
    // The first handler adds another each time; only the one from the previous fire is called.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(SignalBus, UnsubscribeByTokenAndByMember) {
    SignalBus bus;
    bus.DeclareSignal<PopupClosed>();
    bus.DeclareSignal<LevelStarted>();
    Listener a;
    Listener b;
    const SignalToken t = bus.Subscribe<PopupClosed>([] {});
    // The typed form checks the token against the signal type. A mismatch removes nothing, so the
    // same token still works on the next line.
    EXPECT_FALSE(bus.Unsubscribe<LevelStarted>(t));  // wrong signal type
    EXPECT_TRUE(bus.Unsubscribe<PopupClosed>(t));
    EXPECT_FALSE(bus.Unsubscribe(t));  // already removed
    // A default-made token refers to no subscription, so there is nothing to remove.
    EXPECT_FALSE(bus.Unsubscribe(SignalToken{}));

    // The same member twice is two subscriptions; each unsubscribe removes one.
    bus.Subscribe<PopupClosed>(&a, &Listener::OnClosed);
    bus.Subscribe<PopupClosed>(&a, &Listener::OnClosed);
    bus.Subscribe<PopupClosed>(&b, &Listener::OnClosed);
    bus.Subscribe<PopupClosed>(&a, &Listener::OnAny);
    bus.Fire(PopupClosed{1});
    // Two subscriptions of the same member give two calls for one fire, so seen is {1, 1}.
    EXPECT_EQ(a.seen.size(), 2u);
    EXPECT_TRUE(bus.Unsubscribe<PopupClosed>(&a, &Listener::OnClosed));
    // One OnClosed subscription of a is left, so id 2 is added once and seen becomes {1, 1, 2}.
    bus.Fire(PopupClosed{2});
    EXPECT_EQ(a.seen, (std::vector<int>{1, 1, 2}));
    EXPECT_TRUE(bus.Unsubscribe<PopupClosed>(&a, &Listener::OnClosed));
    // Both subscriptions have been removed by now, so a third attempt finds no match and returns
    // false.
    EXPECT_FALSE(bus.Unsubscribe<PopupClosed>(&a, &Listener::OnClosed));
    bus.Fire(PopupClosed{3});
    EXPECT_EQ(a.seen, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(b.seen, (std::vector<int>{1, 2, 3}));  // other owner untouched
    EXPECT_EQ(a.plain, 3);                            // other method untouched
}

class CloseWatcher : public Engine::Component {
public:
    void OnClosed(const PopupClosed&) { ++calls; }
    // Static, so the count can still be read after the component that was called has been
    // destroyed.
    static inline int calls = 0;
};

TEST(SignalBus, MemberHandlersOfDestroyedComponentsAreDropped) {
    Engine::Runtime runtime;
    SignalBus bus;
    bus.DeclareSignal<PopupClosed>();
    CloseWatcher::calls = 0;
    Engine::GameObject* go = Engine::GameObject::Create("watcher");
    auto* w = go->AddComponent<CloseWatcher>();
    bus.Subscribe<PopupClosed>(w, &CloseWatcher::OnClosed);
    bus.Fire(PopupClosed{});
    Engine::DestroyImmediate(go);
    // The handler's owner is dead and nobody unsubscribed it. The bus has to notice this itself:
    // the call count stays at 1 and the subscriber is gone afterwards.
    bus.Fire(PopupClosed{});
    EXPECT_EQ(CloseWatcher::calls, 1);
    EXPECT_EQ(bus.SubscriberCount<PopupClosed>(), 0u);
}

TEST(SignalBus, RecursionIsBoundedAndExceptionsLeaveTheBusUsable) {
    Engine::Runtime runtime;
    Engine::LogCapture log;
    SignalBus bus;
    bus.DeclareSignal<PopupClosed>();
    int depth = 0;
    bus.Subscribe<PopupClosed>([&](const PopupClosed& s) {
        ++depth;
        bus.Fire(PopupClosed{s.id + 1});  // would never end
    });
    bus.Fire(PopupClosed{0});
    // The handler fires from within itself with ids 0, 1, 2 and so on. At the limit the bus logs
    // an error and refuses the next fire without throwing, so the nested calls unwind normally and
    // depth equals the limit.
    EXPECT_EQ(depth, SignalBus::kMaxFireDepth);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Test.PopupClosed fired recursively"));

    SignalBus other;
    other.DeclareSignal<LevelStarted>();
    int after = 0;
    bool fail = true;
    other.Subscribe<LevelStarted>([&] {
        if (fail) throw std::runtime_error("handler failed");
    });
    other.Subscribe<LevelStarted>([&] { ++after; });
    // The exception passes out through Fire and stops delivery, so the second handler is not
    // reached and after stays 0.
    EXPECT_THROW(other.Fire(LevelStarted{}), std::runtime_error);
    EXPECT_EQ(after, 0);
    fail = false;
    // Firing again on the same bus must reach both handlers, which shows that the interrupted fire
    // left no state behind that blocks later ones.
    other.Fire(LevelStarted{});
    EXPECT_EQ(after, 1);
}

TEST(SignalBus, InstallerBindsOneBusPerContainerAndChildBusesForwardToTheParent) {
    Inject::Container root;
    Inject::SignalBusInstaller::Install(root);
    Inject::SignalBusInstaller::Install(root);  // harmless twice
    SignalBus* rootBus = root.Resolve<SignalBus>();
    EXPECT_EQ(root.Resolve<SignalBus>(), rootBus);
    rootBus->DeclareSignal<PopupClosed>();

    Inject::Container child(&root);
    EXPECT_EQ(child.Resolve<SignalBus>(), rootBus);  // no own bus: the parent's
    Inject::SignalBusInstaller::Install(child);
    // Resolved again after the install: the child's own binding now hides the parent's bus it
    // returned before.
    SignalBus* childBus = child.Resolve<SignalBus>();
    ASSERT_NE(childBus, rootBus);
    EXPECT_EQ(childBus->parent(), rootBus);
    childBus->DeclareSignal<LevelStarted>();

    int rootSeen = 0;
    int childSeen = 0;
    // PopupClosed is declared on the root bus only, so this subscription made through the child
    // ends up on the root's channel.
    const SignalToken t = childBus->Subscribe<PopupClosed>([&] { ++childSeen; });
    rootBus->Subscribe<PopupClosed>([&] { ++rootSeen; });
    childBus->Fire(PopupClosed{});  // forwarded: one channel, both handlers
    rootBus->Fire(PopupClosed{});
    // Two fires, one from each bus, reach each handler once apiece. A count of 1 would mean the
    // buses were separate, and 4 that a forwarded signal was delivered twice.
    EXPECT_EQ(childSeen, 2);
    EXPECT_EQ(rootSeen, 2);
    EXPECT_TRUE(childBus->IsDeclared<PopupClosed>());
    // Declarations are visible from child to parent but not the other way: the root does not know
    // the child's LevelStarted, and firing it there throws.
    EXPECT_FALSE(rootBus->IsDeclared<LevelStarted>());
    EXPECT_THROW(rootBus->Fire(LevelStarted{}), InjectError);
    // The token came from the child bus but its handler sits on the root's channel, so the removal
    // has to be forwarded too. The root's next fire then leaves childSeen at 2.
    EXPECT_TRUE(childBus->Unsubscribe(t));
    rootBus->Fire(PopupClosed{});
    EXPECT_EQ(childSeen, 2);
}

}  // namespace
