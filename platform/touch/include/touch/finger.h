#pragma once
// A finger on the screen as the finger events deliver it, and the raw events input sources feed.
// Positions are screen pixels, origin at the bottom left, y up.

#include <string_view>

#include "engine/math.h"

namespace Touch {

/// One tracked finger. Input owns the live copies; handlers get a const reference that is valid during the
/// call only (copy it to keep it).
struct Finger {
    /// Finger id as the source gave it (0 = first finger).
    int index = 0;
    /// Position now.
    Engine::Vector2 screenPosition;
    /// Position at the previous update (the down position in the frame it went down).
    Engine::Vector2 lastScreenPosition;
    /// Where it went down.
    Engine::Vector2 startScreenPosition;
    /// True while touching; false in the frame it is lifted.
    bool isDown = false;
    /// Lifted in this frame (its last delivery).
    bool up = false;
    /// Went down in this frame.
    bool tap = false;
    /// Unscaled seconds since it went down (0 in that frame).
    float age = 0.0f;
    /// Pixels to scaled units: 1 / (screen dpi / reference dpi), taken when this update was made.
    float deltaScale = 1.0f;

    /// Movement in pixels since the previous update.
    Engine::Vector2 ScreenDelta() const { return screenPosition - lastScreenPosition; }
    /// Movement since the previous update in scaled units (pixels at the reference dpi), so a drag of the
    /// same physical length gives the same value on every screen density.
    Engine::Vector2 ScaledScreenDelta() const { return ScreenDelta() * deltaScale; }
    /// Movement in pixels since it went down.
    Engine::Vector2 SwipeScreenDelta() const { return screenPosition - startScreenPosition; }
};

enum class FingerPhase { Down, Move, Up };

/// "down", "move" or "up".
std::string_view PhaseName(FingerPhase phase);
/// Reads a phase name (exact, lower case); false when unknown.
bool ParsePhase(std::string_view text, FingerPhase& out);

/// Raw input: a finger went down, moved or was lifted at a position. Sources produce these; Input turns
/// them into Finger updates.
struct FingerEvent {
    int finger = 0;
    FingerPhase phase = FingerPhase::Down;
    Engine::Vector2 position;
    friend bool operator==(const FingerEvent& a, const FingerEvent& b) {
        return a.finger == b.finger && a.phase == b.phase && a.position.Equals(b.position);
    }
};

/// Finger ids run from 0 to kMaxFingers - 1; events for other ids are refused.
inline constexpr int kMaxFingers = 64;

}  // namespace Touch
