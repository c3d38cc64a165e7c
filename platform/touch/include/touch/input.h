#pragma once
// Input: the fingers of the current runtime and their per-frame events.
//
// Each frame, in the engine's EarlyUpdate phase, Input takes this frame's raw events (those injected since
// the last frame first, then each source's in the order the sources were added), raises fed() with them,
// applies them to the fingers and delivers:
//   1. OnFingerDown for every finger that went down this frame,
//   2. OnFingerUpdate for every finger that touches, and once more for each finger lifted this frame,
//   3. OnFingerUp for every finger lifted this frame,
// each pass in ascending finger index. Component Update code of the same frame sees the new state.
//
// Event rules: "down" for a finger already down is taken as a move (warning); "move" or "up" for a finger
// that is not down is ignored (warning); a "down" for a finger lifted earlier in the same frame, and every
// later event of that finger, waits for the next frame, so the lift is still delivered. Events with a bad
// finger id or a non-finite position are refused (error) and never reach the fingers or a recording.
//
// The primary pointer (what UI code calls the pointer) is the first finger that goes down while no finger is
// primary; it stays primary until lifted. Pressed / released "this frame" are true only during the frame of
// the feed that saw it.
//
// State is per runtime: a new Runtime starts with no fingers, no sources and no subscribers. Without a
// runtime nothing is ever delivered. Everything here is main-thread only and may be called from inside
// finger handlers (events injected from a handler are fed next frame; subscriptions made during a delivery
// are first called by the next one). Do not hold the Event references across runtimes.

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "touch/finger.h"

namespace Touch {

/// Produces raw finger events once per frame.
class Source {
public:
    virtual ~Source() = default;
    /// Appends this frame's events to out. frame counts this source's polls from 0 (the first feed after
    /// it was added is frame 0). Called by Input only.
    virtual void Poll(int frame, std::vector<FingerEvent>& out) = 0;
    /// True when nothing more will come; Input drops a finished source after polling it.
    virtual bool finished() const { return false; }
    /// Called when the source is removed by RemoveSource: appends events that end what it started (an
    /// autopilot lifts its fingers). Default none.
    virtual void Release(std::vector<FingerEvent>& out) { (void)out; }
};

/// Pixels per inch that scaled units are measured at, unless set otherwise (density-independent pixels).
inline constexpr float kDefaultReferenceDpi = 160.0f;

class Input {
public:
    /// Every finger update: each frame while a finger touches and once in the frame it is lifted.
    static Engine::Event<const Finger&>& OnFingerUpdate();
    /// A finger went down (before its first OnFingerUpdate).
    static Engine::Event<const Finger&>& OnFingerDown();
    /// A finger was lifted (after its last OnFingerUpdate).
    static Engine::Event<const Finger&>& OnFingerUp();
    /// Raised once per feed with the accepted events of the frame (possibly none), before they are applied.
    /// Recorders listen here. The span is valid during the call only.
    static Engine::Event<std::span<const FingerEvent>>& fed();

    /// Adds a source (shared: the caller may keep a handle to watch it). Null is ignored.
    static void AddSource(std::shared_ptr<Source> source);
    /// Removes a source; its Release events are fed next frame. False when it is not attached.
    static bool RemoveSource(const Source* source);
    /// Number of attached sources.
    static int sourceCount();

    /// Queues a raw event for the next feed (tests, tools). Bad events are refused at the feed.
    static void Inject(const FingerEvent& event);
    static void Down(int finger, Engine::Vector2 position) { Inject({finger, FingerPhase::Down, position}); }
    static void Move(int finger, Engine::Vector2 position) { Inject({finger, FingerPhase::Move, position}); }
    static void Up(int finger, Engine::Vector2 position) { Inject({finger, FingerPhase::Up, position}); }

    /// Fingers touching, plus those lifted this frame, in ascending index. Valid until the next feed.
    static const std::vector<Finger>& Fingers();
    /// The finger with this id, or null.
    static const Finger* GetFinger(int index);
    /// Number of fingers touching now (lifted ones not counted).
    static int touchCount();

    /// The primary pointer went down during this frame's feed.
    static bool PrimaryPressedThisFrame();
    /// The primary pointer was lifted during this frame's feed.
    static bool PrimaryReleasedThisFrame();
    /// The primary pointer is down.
    static bool PrimaryHeld();
    /// Last position of the primary pointer in pixels (kept after it is lifted; zero before any touch).
    static Engine::Vector2 PrimaryPosition();

    /// Dpi that scaled units are measured at. Positive and finite only (error logged otherwise, value kept).
    static float referenceDpi();
    static void SetReferenceDpi(float dpi);
    /// Screen dpi / reference dpi; 1 when the screen reports no usable dpi (warning once per runtime).
    static float scaleFactor();

    /// Named axes and buttons ("Horizontal", "Jump", ...), set by whatever stands for a keyboard, mouse or
    /// pad (tests, demo drivers). An axis never set reads 0; a button never pressed reads up. Non-finite
    /// axis values are refused (error logged, value kept).
    static void SetAxis(std::string_view name, float value);
    static float GetAxis(std::string_view name);
    /// Holds or releases a button; pressing one that is up makes GetButtonDown true for this frame.
    static void SetButton(std::string_view name, bool held);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);

    /// Forgets fingers, queued events, sources, axes and buttons (subscribers stay). The primary pointer is
    /// released.
    static void Reset();
};

}  // namespace Touch
