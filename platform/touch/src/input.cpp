// Input state per runtime, the EarlyUpdate feed and finger delivery.

#include "touch/input.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <string>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/text.h"

namespace Touch {

// Turns raw finger events into tracked fingers, one state per engine runtime, and gives the static
// input calls their answers. Current() finds or creates the state of the running runtime and hooks
// its Feed() into the early-update phase. Feed() gathers queued and polled events, filters them,
// raises the accepted ones, applies them to the finger list and then delivers down, update and up.
// Calls made from a source or handler while a feed runs only queue work or mark entries, because
// the feed is still walking the lists.
std::string_view PhaseName(FingerPhase phase) {
    switch (phase) {
        case FingerPhase::Down: return "down";
        case FingerPhase::Move: return "move";
        case FingerPhase::Up: return "up";
    }
    return "down";
}

// The match is exact, and out is left untouched when the text is unknown.
bool ParsePhase(std::string_view text, FingerPhase& out) {
    if (text == "down") out = FingerPhase::Down;
    else if (text == "move") out = FingerPhase::Move;
    else if (text == "up") out = FingerPhase::Up;
    else return false;
    return true;
}

namespace {

// Runs before other early-update work so input sources that read fingers see this frame's state.
constexpr int kFeedHookOrder = -1000;

// A null source marks an entry removed while a feed was running; the next sweep in Feed() erases
// it. polls is the frame number handed to the source's next Poll, so it counts from when the
// source was added and not from the runtime's start.
struct AttachedSource {
    std::shared_ptr<Source> source;
    int polls = 0;
};

// Holds what the static Input calls read and change. Feed() is the one place where events reach
// the finger list, so between feeds the list stays as the last one left it, unless Reset() empties
// it.
class State {
public:
    explicit State(Engine::Runtime* rt) : runtime_(rt) {}

    Engine::Event<const Finger&> onUpdate, onDown, onUp;
    Engine::Event<std::span<const FingerEvent>> onFed;
    std::vector<AttachedSource> sources;
    std::vector<FingerEvent> pending;  // injected and released events, for the next feed
    std::vector<Finger> fingers;       // ascending index
    float referenceDpi = kDefaultReferenceDpi;
    // Id of the primary finger, or -1 while there is none. The two frame stamps below also start
    // at -1, which the "this frame" queries read as never.
    int primary = -1;
    int pressedFrame = -1;
    int releasedFrame = -1;
    Engine::Vector2 primaryPosition;
    // True from the start of gathering until the last delivery has returned. RemoveSource and
    // Reset check it so that they do not shrink a list the feed is iterating.
    bool feeding = false;
    // The transparent comparator lets a string_view be looked up without building a std::string
    // first.
    std::map<std::string, float, std::less<>> axes;
    std::map<std::string, int, std::less<>> heldButtons;  // name -> frame it was pressed in

    // Screen dpi 320 at the default reference of 160 gives 2, so fingers carry a deltaScale of 0.5
    // and a drag of 100 pixels counts as 50 units.
    float ScaleFactor() {
        const float dpi = Engine::Screen::dpi();
        // Written as a negated comparison so that zero and negative values are caught along with
        // NaN and infinity; the result is used as a divisor in Feed().
        if (!std::isfinite(dpi) || !(dpi > 0.0f)) {
            if (!warnedDpi_) {
                warnedDpi_ = true;
                Engine::Debug::LogWarning("Touch.Input: the screen reports dpi " + Engine::ToText(dpi) +
                                          "; finger deltas are not scaled (scale factor 1).");
            }
            return 1.0f;
        }
        return dpi / referenceDpi;
    }

    int CurrentFrame() const { return runtime_ ? runtime_->frameTime().frameCount : 0; }

    const Finger* Find(int index) const {
        for (const Finger& f : fingers)
            if (f.index == index) return &f;
        return nullptr;
    }
    Finger* Find(int index) {
        for (Finger& f : fingers)
            if (f.index == index) return &f;
        return nullptr;
    }

    void Feed() {
        const int frame = CurrentFrame();
        const float dt = runtime_ ? runtime_->frameTime().unscaledDeltaTime : 0.0f;

        // Gather: queued events first (carried over and injected), then the sources in order.
        feeding = true;
        gathered_.clear();
        // Swapping leaves pending empty before any source is polled, so whatever a Poll injects,
        // or a removed source releases, lands in the next feed and not in this one.
        gathered_.swap(pending);
        // Sources added while polling start next frame; removed ones are nulled and swept below.
        const std::size_t count = sources.size();
        for (std::size_t i = 0; i < count; ++i) {
            std::shared_ptr<Source> src = sources[i].source;  // a Poll may remove its own source
            if (!src) continue;
            // Copied out, and written back by index below, because a Poll may add a source and
            // reallocate the vector. The index stays right since removal during a feed only nulls
            // the entry.
            const int polls = sources[i].polls;
            try {
                // If this throws, the events appended before the exception stay in the batch, the
                // poll still counts and the remaining sources are still polled.
                src->Poll(polls, gathered_);
            } catch (...) {
                Engine::Debug::LogException(std::current_exception());
            }
            sources[i].polls = polls + 1;
        }
        std::erase_if(sources, [](const AttachedSource& s) { return !s.source || s.source->finished(); });

        accepted_.clear();
        for (const FingerEvent& e : gathered_) {
            if (e.finger < 0 || e.finger >= kMaxFingers) {
                Engine::Debug::LogError("Touch.Input: finger id " + Engine::ToText(e.finger) + " is outside 0.." +
                                        Engine::ToText(kMaxFingers - 1) + "; event refused.");
                continue;
            }
            if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) {
                Engine::Debug::LogError("Touch.Input: finger " + Engine::ToText(e.finger) +
                                        " event with a non-finite position; event refused.");
                continue;
            }
            accepted_.push_back(e);
        }
        try {
            // Raised before the finger list changes, so listeners that look at the fingers here
            // still see those of the previous feed, including the ones lifted in it.
            onFed.Raise(std::span<const FingerEvent>(accepted_.data(), accepted_.size()));
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
        }

        // Fingers lifted last frame are gone; the others start the frame where they were.
        std::erase_if(fingers, [](const Finger& f) { return f.up; });
        // Computed once per feed: a reference dpi changed by a finger handler reaches the fingers'
        // deltaScale with the next feed.
        const float scale = 1.0f / ScaleFactor();
        for (Finger& f : fingers) {
            // Taken once, before any event applies, so several moves in one frame add up. A finger
            // at x 100 that moves to 110 and then 125 reports a delta of 25.
            f.lastScreenPosition = f.screenPosition;
            f.tap = false;
            // Ages advance before new fingers are inserted, which keeps a finger's age at 0 in the
            // frame it goes down.
            f.age += dt;
            f.deltaScale = scale;
        }

        // Events held back from the last frame were fed (and recorded) then; they apply first.
        applying_.clear();
        // Apply() may push to carried_ again, so the old entries are moved to a list of their own
        // before they are walked. With down, up, down carried over for one finger, the first two
        // apply now and the last waits another frame.
        applying_.swap(carried_);
        for (const FingerEvent& e : applying_) Apply(e, frame, scale);
        for (const FingerEvent& e : accepted_) Apply(e, frame, scale);

        // The three passes test independent flags. A finger that goes down and up within one frame
        // has both tap and up set, so it gets all three events in this feed.
        Deliver(onDown, [](const Finger& f) { return f.tap; });
        Deliver(onUpdate, [](const Finger&) { return true; });
        Deliver(onUp, [](const Finger& f) { return f.up; });
        deferred_.clear();
        // Must be cleared before the postponed Reset() runs, or that call would only postpone
        // itself again.
        feeding = false;
        if (resetRequested_) {
            resetRequested_ = false;
            Reset();
        }
    }

    // Keeps the reference dpi and the last primary position. When postponed by a running feed, it
    // also discards events that handlers queued after asking for it.
    void Reset() {
        if (feeding) {
            // The feed is walking these lists; finish it first.
            resetRequested_ = true;
            return;
        }
        sources.clear();
        pending.clear();
        carried_.clear();
        fingers.clear();
        axes.clear();
        heldButtons.clear();
        // A held primary finger counts as released in this frame, though no up event is delivered
        // for it.
        if (primary >= 0) releasedFrame = CurrentFrame();
        primary = -1;
    }

    Engine::HookHandle hook;

private:
    // Applies one checked event to the finger list. Example: finger 3 is down and one frame brings
    // up, down, move. The up marks it lifted, the down puts 3 in deferred_ and is carried, and the
    // move is carried behind it; the next feed drops the lifted finger and starts a new one from
    // the carried down.
    void Apply(const FingerEvent& e, int frame, float scale) {
        // A finger lifted earlier in this frame keeps its lift; what follows for it waits a frame.
        if (std::find(deferred_.begin(), deferred_.end(), e.finger) != deferred_.end()) {
            carried_.push_back(e);
            return;
        }
        Finger* f = Find(e.finger);
        if (f && f->up) {
            // Only a new down starts a deferral. A stray move or up after the lift has no touch to
            // belong to and is dropped.
            if (e.phase == FingerPhase::Down) {
                deferred_.push_back(e.finger);
                carried_.push_back(e);
            } else {
                Engine::Debug::LogWarning("Touch.Input: finger " + Engine::ToText(e.finger) + " " +
                                          std::string(PhaseName(e.phase)) + " after it was lifted; ignored.");
            }
            return;
        }
        switch (e.phase) {
            case FingerPhase::Down: {
                if (f) {
                    Engine::Debug::LogWarning("Touch.Input: finger " + Engine::ToText(e.finger) +
                                              " went down while already down; taken as a move.");
                    // The start position, age and tap flag stay as they were, so the touch
                    // continues and no second down event is delivered.
                    Place(*f, e.position);
                    return;
                }
                Finger n;
                n.index = e.finger;
                n.screenPosition = n.lastScreenPosition = n.startScreenPosition = e.position;
                n.isDown = true;
                n.tap = true;
                n.deltaScale = scale;
                // Inserts in index order, which the delivery order relies on. With fingers 0, 2
                // and 5 down, finger 3 goes in before 5. The insertion can move the elements, so
                // no Finger pointer may be kept across it.
                const auto at = std::lower_bound(fingers.begin(), fingers.end(), e.finger,
                                                 [](const Finger& a, int index) { return a.index < index; });
                fingers.insert(at, n);
                // A finger already touching is never promoted. If 0 is primary and is lifted while
                // 1 stays down, there is no primary until some finger newly goes down.
                if (primary < 0) {
                    primary = e.finger;
                    pressedFrame = frame;
                    primaryPosition = e.position;
                }
                return;
            }
            case FingerPhase::Move:
                if (!f) {
                    Engine::Debug::LogWarning("Touch.Input: finger " + Engine::ToText(e.finger) +
                                              " moved while not down; ignored.");
                    return;
                }
                Place(*f, e.position);
                return;
            case FingerPhase::Up:
                if (!f) {
                    Engine::Debug::LogWarning("Touch.Input: finger " + Engine::ToText(e.finger) +
                                              " lifted while not down; ignored.");
                    return;
                }
                // Must come before primary is cleared, since Place() updates primaryPosition only
                // for the current primary finger. The lift position thus also counts as movement
                // in the last update.
                Place(*f, e.position);
                f->isDown = false;
                f->up = true;
                if (primary == e.finger) {
                    primary = -1;
                    releasedFrame = frame;
                }
                return;
        }
    }

    void Place(Finger& f, Engine::Vector2 position) {
        f.screenPosition = position;
        if (primary == f.index) primaryPosition = position;
    }

    template <class Pred>
    void Deliver(Engine::Event<const Finger&>& ev, Pred pred) {
        if (ev.empty()) return;
        // Handlers cannot change the finger list (events they inject wait for the next feed).
        for (const Finger& f : fingers) {
            if (!pred(f)) continue;
            // Caught per finger, so an exception while one is delivered does not keep the later
            // ones from their event.
            try {
                ev.Raise(f);
            } catch (...) {
                Engine::Debug::LogException(std::current_exception());
            }
        }
    }

    Engine::Runtime* runtime_;
    std::vector<FingerEvent> gathered_;
    std::vector<FingerEvent> accepted_;
    std::vector<int> deferred_;          // fingers whose later events wait for the next frame this feed
    std::vector<FingerEvent> carried_;   // those events (already fed: not raised through fed() again)
    std::vector<FingerEvent> applying_;
    bool warnedDpi_ = false;
    bool resetRequested_ = false;
};

// The runtime pointer serves only as a key to compare. The weak handle keeps this list from
// prolonging a state's life and tells whether the entry is still valid.
struct Link {
    Engine::Runtime* runtime;
    std::weak_ptr<State> state;
};

std::vector<Link>& Links() {
    static std::vector<Link>* links = new std::vector<Link>();  // never destroyed: used during static teardown
    return *links;
}

// Returns the state of the current runtime, creating and hooking it on first use. Without a
// runtime it returns a shared detached state, so queries still have something to read.
State& Current() {
    Engine::Runtime* rt = Engine::Runtime::Current();
    if (rt == nullptr) {
        static State* detached = new State(nullptr);  // never fed
        return *detached;
    }
    // The last answer while its runtime is current and its state lives: most calls ask for the same one,
    // and a check of the weak handle costs less than taking a strong reference.
    static Engine::Runtime* lastRuntime = nullptr;
    static State* lastState = nullptr;
    static std::weak_ptr<State>* lastWeak = new std::weak_ptr<State>();  // never destroyed, as Links()
    // The pointer match alone is not enough: a new runtime may be allocated at the address of a
    // destroyed one. The expired check then forces a fresh lookup, and lastState is not
    // dereferenced.
    if (rt == lastRuntime && !lastWeak->expired()) return *lastState;
    auto& links = Links();
    for (const Link& l : links)
        if (l.runtime == rt)
            if (auto s = l.state.lock()) {
                lastRuntime = rt;
                lastState = s.get();
                *lastWeak = s;
                return *s;
            }
    // Entries of ended runtimes are dropped whenever a new state is made, so the list does not
    // grow with each runtime.
    std::erase_if(links, [](const Link& l) { return l.state.expired(); });
    auto state = std::make_shared<State>(rt);
    // The hook holds the only strong reference: the state ends with the runtime's hooks.
    state->hook = rt->AddPhaseHook(
        Engine::Phase::EarlyUpdate,
        [state] { state->Feed(); },
        kFeedHookOrder);
    links.push_back({rt, state});
    lastRuntime = rt;
    lastState = state.get();
    *lastWeak = state;
    return *state;
}

}  // namespace

Engine::Event<const Finger&>& Input::OnFingerUpdate() { return Current().onUpdate; }
Engine::Event<const Finger&>& Input::OnFingerDown() { return Current().onDown; }
Engine::Event<const Finger&>& Input::OnFingerUp() { return Current().onUp; }
Engine::Event<std::span<const FingerEvent>>& Input::fed() { return Current().onFed; }

void Input::AddSource(std::shared_ptr<Source> source) {
    if (!source) return;
    if (Engine::Runtime::Current() == nullptr) {
        Engine::Debug::LogError("Touch.Input: no engine runtime exists; the input source is not added.");
        return;
    }
    Current().sources.push_back({std::move(source), 0});
}

bool Input::RemoveSource(const Source* source) {
    if (!source) return false;
    State& s = Current();
    for (auto it = s.sources.begin(); it != s.sources.end(); ++it) {
        if (it->source.get() != source) continue;
        // Keeps the source alive through Release() even if the list held the last strong
        // reference.
        std::shared_ptr<Source> keep = std::move(it->source);  // leaves a null entry while feeding
        if (!s.feeding) s.sources.erase(it);
        // Goes straight into the queue, and is checked for id and position at the feed like other
        // events.
        keep->Release(s.pending);
        return true;
    }
    return false;
}

int Input::sourceCount() { return static_cast<int>(Current().sources.size()); }

void Input::Inject(const FingerEvent& event) {
    if (Engine::Runtime::Current() == nullptr) {
        Engine::Debug::LogError("Touch.Input: no engine runtime exists; the finger event is dropped.");
        return;
    }
    Current().pending.push_back(event);
}

void Input::SetAxis(std::string_view name, float value) {
    if (!std::isfinite(value)) {
        Engine::Debug::LogError("Touch.Input: the axis \"" + std::string(name) + "\" cannot take a value that is not a number.");
        return;
    }
    auto& axes = Current().axes;
    if (auto it = axes.find(name); it != axes.end()) it->second = value;
    else axes.emplace(std::string(name), value);
}

float Input::GetAxis(std::string_view name) {
    const auto& axes = Current().axes;
    const auto it = axes.find(name);
    return it != axes.end() ? it->second : 0.0f;
}

void Input::SetButton(std::string_view name, bool held) {
    auto& buttons = Current().heldButtons;
    const auto it = buttons.find(name);
    if (!held) {
        if (it != buttons.end()) buttons.erase(it);
    } else if (it == buttons.end()) {
        // Stamped only on the change from up to held. Holding again in frame 25 a button pressed
        // in frame 20 keeps the 20, so GetButtonDown does not fire a second time.
        buttons.emplace(std::string(name), Current().CurrentFrame());
    }
}

bool Input::GetButton(std::string_view name) { return Current().heldButtons.contains(name); }

bool Input::GetButtonDown(std::string_view name) {
    const auto& buttons = Current().heldButtons;
    const auto it = buttons.find(name);
    return it != buttons.end() && it->second == Current().CurrentFrame();
}

const std::vector<Finger>& Input::Fingers() { return Current().fingers; }

const Finger* Input::GetFinger(int index) { return std::as_const(Current()).Find(index); }

int Input::touchCount() {
    int n = 0;
    // The list still holds fingers lifted in the last feed, so isDown is tested instead of taking
    // the size.
    for (const Finger& f : Current().fingers)
        if (f.isDown) ++n;
    return n;
}

bool Input::PrimaryPressedThisFrame() {
    State& s = Current();
    // Compares frame stamps, so the answer turns false by itself when the frame count advances. A
    // lift and a new press in one feed make both this and the released query true.
    return s.pressedFrame >= 0 && s.pressedFrame == s.CurrentFrame();
}

bool Input::PrimaryReleasedThisFrame() {
    State& s = Current();
    return s.releasedFrame >= 0 && s.releasedFrame == s.CurrentFrame();
}

bool Input::PrimaryHeld() { return Current().primary >= 0; }

Engine::Vector2 Input::PrimaryPosition() { return Current().primaryPosition; }

float Input::referenceDpi() { return Current().referenceDpi; }

void Input::SetReferenceDpi(float dpi) {
    if (!std::isfinite(dpi) || !(dpi > 0.0f)) {
        Engine::Debug::LogError("Touch.Input: reference dpi " + Engine::ToText(dpi) +
                                " refused (must be positive and finite); it stays " +
                                Engine::ToText(Current().referenceDpi) + ".");
        return;
    }
    Current().referenceDpi = dpi;
}

float Input::scaleFactor() { return Current().ScaleFactor(); }

void Input::Reset() { Current().Reset(); }

}  // namespace Touch
