#pragma once
// Ready-made tweens for transforms, colours and plain values. Every transform shortcut targets the
// transform (SetTarget), so it dies with it and global Kill / IsTweening by that transform find it. A null or
// destroyed transform logs an error and gives an empty handle. All are callback-safe.

#include <functional>

#include "engine/math.h"
#include "engine/transform.h"
#include "tween/tween.h"

namespace Tweening {

// --- position (world, or local to the parent); snapping rounds to whole units ---
Tween Move(Engine::Transform* t, const Engine::Vector3& end, float duration, bool snapping = false);
Tween MoveX(Engine::Transform* t, float end, float duration, bool snapping = false);
Tween MoveY(Engine::Transform* t, float end, float duration, bool snapping = false);
Tween MoveZ(Engine::Transform* t, float end, float duration, bool snapping = false);
Tween LocalMove(Engine::Transform* t, const Engine::Vector3& end, float duration, bool snapping = false);
Tween LocalMoveX(Engine::Transform* t, float end, float duration, bool snapping = false);
Tween LocalMoveY(Engine::Transform* t, float end, float duration, bool snapping = false);
Tween LocalMoveZ(Engine::Transform* t, float end, float duration, bool snapping = false);

// --- rotation ---
/// World rotation to Euler angles (degrees) along the path chosen by mode.
Tween Rotate(Engine::Transform* t, const Engine::Vector3& eulers, float duration, RotateMode mode = RotateMode::Fast);
/// Local rotation to Euler angles (degrees) along the path chosen by mode. LocalAxisAdd adds the angles
/// about the object's own axes (e.g. (0, 0, -180) turns half a turn further).
Tween LocalRotate(Engine::Transform* t, const Engine::Vector3& eulers, float duration,
                  RotateMode mode = RotateMode::Fast);
/// World / local rotation to a quaternion along the shorter arc.
Tween RotateQuaternion(Engine::Transform* t, const Engine::Quaternion& end, float duration);
Tween LocalRotateQuaternion(Engine::Transform* t, const Engine::Quaternion& end, float duration);
/// Turns the forward axis towards a world point (the target rotation is computed at start).
Tween LookAt(Engine::Transform* t, const Engine::Vector3& towards, float duration,
             const Engine::Vector3& up = Engine::Vector3::up);

// --- scale (local) ---
Tween Scale(Engine::Transform* t, float uniform, float duration);
Tween Scale(Engine::Transform* t, const Engine::Vector3& end, float duration);

// --- punch: out along `punch` and springing back to the start ---
// vibrato: oscillations over the duration (at least 1); elasticity 0..1: how far the bounce goes past the
// start (0 = never past it, 1 = as far as the punch).
Tween PunchPosition(Engine::Transform* t, const Engine::Vector3& punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f, bool snapping = false);
Tween PunchScale(Engine::Transform* t, const Engine::Vector3& punch, float duration, int vibrato = 10,
                 float elasticity = 1.0f);
/// punch in Euler degrees, applied about the object's own axes.
Tween PunchRotation(Engine::Transform* t, const Engine::Vector3& punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f);

// --- shake: random offsets around the start, ending on it ---
// strength: largest offset per axis (a float means the same on every axis); vibrato: shakes per second;
// randomness 0..180: degrees each shake may turn away from the opposite of the previous one; fadeOut: the
// offsets shrink to 0 over the duration. Offsets come from the library's own seeded generator.
Tween ShakePosition(Engine::Transform* t, float duration, const Engine::Vector3& strength, int vibrato = 10,
                    float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
Tween ShakePosition(Engine::Transform* t, float duration, float strength = 1.0f, int vibrato = 10,
                    float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
/// strength in Euler degrees, applied about the object's own axes.
Tween ShakeRotation(Engine::Transform* t, float duration, const Engine::Vector3& strength, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakeRotation(Engine::Transform* t, float duration, float strength = 90.0f, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakeScale(Engine::Transform* t, float duration, const Engine::Vector3& strength, int vibrato = 10,
                 float randomness = 90.0f, bool fadeOut = true);
Tween ShakeScale(Engine::Transform* t, float duration, float strength = 1.0f, int vibrato = 10,
                 float randomness = 90.0f, bool fadeOut = true);

// --- colours and plain values (for renderers, materials, labels: anything with a getter and a setter) ---
// Tweening::Color is a function: with both namespaces open, name the colour type Engine::Color.
/// Colour to a colour. Bind it to its owner with SetTarget so it dies with it.
Tween Color(std::function<Engine::Color()> getter, std::function<void(Engine::Color)> setter,
            const Engine::Color& end, float duration);
/// Colour alpha to a value (the other channels are read back each update, so they may change meanwhile).
Tween Fade(std::function<Engine::Color()> getter, std::function<void(Engine::Color)> setter, float endAlpha,
           float duration);
/// A float from `from` to `to`, handed to onValue each update.
Tween Value(float from, float to, float duration, std::function<void(float)> onValue);

}  // namespace Tweening
