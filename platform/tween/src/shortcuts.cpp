// Transform, colour and value shortcuts, and the rotation, look-at, punch and shake plugins.

#include "tween/shortcuts.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/log.h"
#include "plugins.h"

namespace Tweening {

using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;
using detail::Core;
using detail::Plugin;

namespace {

// Turns calls on a transform, a colour accessor or a value callback into tweens. Transform
// shortcuts return an empty Tween if the transform is not alive; otherwise they pair a plugin with
// a new record and make the transform its target. Position, scale and quaternion tweens share
// ValuePlugin, while Euler rotation, look-at, punch and shake have plugins of their own here.
// Those capture the starting pose in Startup, or in ApplyFrom for Euler rotation, and Apply
// computes from that capture, so it must come first.
bool CheckTransform(const Transform* t, const char* what) {
    if (Engine::IsAlive(t)) return true;
    Engine::Debug::LogError(std::string("Tweening: ") + what + " needs a live transform; no tween made");
    return false;
}

// The lambdas and plugins keep the raw pointer and do not check it again, so each transform tween
// passes through here to name it as the target.
Tween Bound(Tween tween, Transform* t) { return tween.SetTarget(t); }

// Unlike To, this does not test for empty functions. Callers pass lambdas or have tested the
// callback themselves.
template <class T>
Tween ValueTween(std::function<T()> get, std::function<void(T)> set, T end, float duration, const char* what) {
    return detail::MakeTweener<detail::ValuePlugin<T>>(duration, what, std::move(get), std::move(set), end);
}

// Rotation through Euler angles, along the path given by the mode.
class EulerPlugin final : public Plugin {
public:
    EulerPlugin(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Vector3 eulers, RotateMode mode)
        : get_(std::move(get)), set_(std::move(set)), param_(eulers), mode_(mode) {}

    bool Startup(Core& c) override {
        // ApplyFrom has already stored the start and the change. Reading the rotation again would
        // take the "from" pose just written as the start of a new change.
        if (c.fromApplied) return true;
        startQ_ = get_();
        startE_ = startQ_.eulerAngles();
        switch (mode_) {
            // An absolute target takes the short way on each axis: from 350 to 10 the change is
            // +20. A relative one is used as given, so 720 still makes two turns.
            case RotateMode::Fast:
                change_ = c.relative ? param_
                                     : Vector3(Engine::Mathf::DeltaAngle(startE_.x, param_.x),
                                               Engine::Mathf::DeltaAngle(startE_.y, param_.y),
                                               Engine::Mathf::DeltaAngle(startE_.z, param_.z));
                break;
            // No wrapping here: from 350 to 10 the change is -340, and from 0 to 720 it is two
            // full turns.
            case RotateMode::FastBeyond360: change_ = c.relative ? param_ : param_ - startE_; break;
            // The axis modes add param_ to the start by definition, so the relative flag makes no
            // difference to them.
            case RotateMode::WorldAxisAdd:
            case RotateMode::LocalAxisAdd: change_ = param_; break;
        }
        return true;
    }
    void Apply(Core& c, float e, int loop) override {
        (void)c;
        // Adding the loop index lets an incremental tween carry on where the last loop ended. With
        // a change of 90, loop 2 at e = 0.5 gives k = 2.5, a turn of 225 degrees.
        const float k = e + static_cast<float>(loop);
        switch (mode_) {
            case RotateMode::Fast:
            case RotateMode::FastBeyond360: set_(Quaternion::Euler(startE_ + change_ * k)); break;
            // Multiplying on the right turns about the axes of the start rotation; on the left, as
            // in the next case, about the fixed axes of the space the getter reads. For
            // LocalRotate that space is the parent's, not the world's.
            case RotateMode::LocalAxisAdd: set_(startQ_ * Quaternion::Euler(change_ * k)); break;
            case RotateMode::WorldAxisAdd: set_(Quaternion::Euler(change_ * k) * startQ_); break;
        }
    }
    // Reverses the roles: the current rotation becomes the end, and the start is derived from
    // param_. The relative flag matters only to the two Fast modes.
    bool ApplyFrom(Core& c, bool relative) override {
        (void)c;
        const Quaternion current = get_();
        const Vector3 currentE = current.eulerAngles();
        switch (mode_) {
            case RotateMode::Fast:
            case RotateMode::FastBeyond360: {
                startE_ = relative ? currentE + param_ : param_;
                startQ_ = Quaternion::Euler(startE_);
                if (mode_ == RotateMode::Fast) {
                    // The change runs from the given angles to the current ones, so at k = 1 Apply
                    // arrives back at the present rotation. From 350 to a current 10 it is again
                    // +20.
                    change_ = Vector3(Engine::Mathf::DeltaAngle(startE_.x, currentE.x),
                                      Engine::Mathf::DeltaAngle(startE_.y, currentE.y),
                                      Engine::Mathf::DeltaAngle(startE_.z, currentE.z));
                } else {
                    change_ = currentE - startE_;
                }
                break;
            }
            case RotateMode::LocalAxisAdd:
                // Solves start * Euler(param_) = current, so that Apply ends on the current
                // rotation at k = 1. The inverse must stand on the same side as the factor in
                // Apply; the world case therefore puts it on the left.
                startQ_ = current * Quaternion::Inverse(Quaternion::Euler(param_));
                change_ = param_;
                break;
            case RotateMode::WorldAxisAdd:
                startQ_ = Quaternion::Inverse(Quaternion::Euler(param_)) * current;
                change_ = param_;
                break;
        }
        // Writes the start pose at once instead of waiting for the first Apply.
        set_(startQ_);
        return true;
    }
    // Length of the Euler change in degrees, not the angle between the two rotations: a change of
    // (30, 40, 0) counts as 50.
    float Distance() const override { return change_.magnitude(); }

private:
    std::function<Quaternion()> get_;
    std::function<void(Quaternion)> set_;
    Vector3 param_;
    RotateMode mode_;
    Quaternion startQ_;
    Vector3 startE_;
    Vector3 change_;
};

// Turns a transform to face a point. The goal rotation is computed once in Startup, so moving the
// transform during the tween does not re-aim it.
class LookAtPlugin final : public Plugin {
public:
    LookAtPlugin(Transform* t, Vector3 towards, Vector3 up) : t_(t), towards_(towards), up_(up) {}
    bool Startup(Core& c) override {
        (void)c;
        start_ = t_->rotation();
        const Vector3 dir = towards_ - t_->position();
        // The limit is on the squared length, so it means a distance of 1e-6. Closer than that
        // there is no usable direction, and the end equals the start, which holds the rotation
        // still.
        end_ = dir.sqrMagnitude() > 1e-12f ? Quaternion::LookRotation(dir, up_) : start_;
        return true;
    }
    void Apply(Core& c, float e, int loop) override {
        (void)c;
        (void)loop;
        // Unclamped, so an ease that passes 1 swings beyond the goal and returns. The loop index
        // is ignored: incremental loops repeat the same turn.
        t_->SetRotation(Quaternion::SlerpUnclamped(start_, end_, e));
    }
    float Distance() const override { return Quaternion::Angle(start_, end_); }
    bool SupportsRelative() const override { return false; }

private:
    Transform* t_;  // the tween's target: only used while it is alive
    Vector3 towards_;
    Vector3 up_;
    Quaternion start_;
    Quaternion end_;
};

// Which local property is read in Startup and written in Apply. The offset is added to a position
// or scale, but taken as Euler degrees for a rotation.
enum class Channel { LocalPosition, LocalScale, LocalRotation };

// Punch and shake: an offset over time added to (or, for rotations, composed with) the start value.
class OscillationPlugin final : public Plugin {
public:
    // One set of settings for both motions: elasticity affects only punches, randomness and
    // fadeOut only shakes, and snapping only the position channel.
    struct Shape {
        bool shake = false;
        Vector3 amount;  // punch vector or shake strength
        int vibrato = 10;
        float elasticity = 1.0f;
        float randomness = 90.0f;
        bool fadeOut = true;
        bool snapping = false;
    };
    OscillationPlugin(Transform* t, Channel channel, const Shape& shape) : t_(t), channel_(channel), shape_(shape) {
        // PunchOffset divides by vibrato, so it must be at least 1.
        shape_.vibrato = std::max(1, shape_.vibrato);
        // std::clamp lets NaN through because its comparisons are false, hence the finite test
        // first.
        shape_.elasticity = std::clamp(std::isfinite(shape_.elasticity) ? shape_.elasticity : 1.0f, 0.0f, 1.0f);
        shape_.randomness = std::clamp(std::isfinite(shape_.randomness) ? shape_.randomness : 0.0f, 0.0f, 180.0f);
    }

    bool Startup(Core& c) override {
        switch (channel_) {
            case Channel::LocalPosition: startV_ = t_->localPosition(); break;
            case Channel::LocalScale: startV_ = t_->localScale(); break;
            case Channel::LocalRotation: startQ_ = t_->localRotation(); break;
        }
        // The number of shake points depends on the record's duration, which the constructor does
        // not receive. The points then stay fixed, so later loops replay the same shake.
        if (shape_.shake) BuildShake(c.duration);
        return true;
    }
    void Apply(Core& c, float e, int loop) override {
        (void)c;
        (void)loop;
        // Keeps an overshooting ease inside the curve. Past 1 the punch decay would turn negative,
        // and below 0 ShakeOffset would convert a negative number to an unsigned index.
        const float t = std::clamp(e, 0.0f, 1.0f);
        const Vector3 offset = shape_.shake ? ShakeOffset(t) : PunchOffset(t);
        switch (channel_) {
            case Channel::LocalPosition: {
                // The offset goes on the captured start, not on the current position, so it cannot
                // build up from frame to frame; other changes to this property during the tween
                // are overwritten. Snapping rounds the sum, so a start of 0.4 rests at 0.
                Vector3 p = startV_ + offset;
                if (shape_.snapping) p = detail::Snap(p);
                t_->SetLocalPosition(p);
                break;
            }
            case Channel::LocalScale: t_->SetLocalScale(startV_ + offset); break;
            // Composed on the right, so the offset turns about the axes of the starting rotation.
            case Channel::LocalRotation: t_->SetLocalRotation(startQ_ * Quaternion::Euler(offset)); break;
        }
    }
    float Distance() const override { return shape_.amount.magnitude(); }
    bool SupportsRelative() const override { return false; }

private:
    // A sine wave with vibrato full swings; full size up to the first peak, then shrinking linearly to 0 at
    // the end. The swings past the start are scaled by the elasticity.
    Vector3 PunchOffset(float t) const {
        const float v = static_cast<float>(shape_.vibrato);
        // A quarter of one cycle, where the sine first reaches 1. With vibrato 10 that is 0.025;
        // at t = 0.125 the sine peaks again and decay is 0.875 / 0.975, about 0.9. It is at most
        // 0.25, so the divisor below stays at 0.75 or more.
        const float firstPeak = 0.25f / v;
        const float decay = t <= firstPeak ? 1.0f : (1.0f - t) / (1.0f - firstPeak);
        float w = std::sin(2.0f * Engine::Mathf::PI * v * t);
        // Negative halves are the swings past the start: elasticity 0 removes them and 0.5 halves
        // them.
        if (w < 0.0f) w *= shape_.elasticity;
        return shape_.amount * (w * decay);
    }

    // Straight segments between precomputed shake points (start and end at no offset).
    Vector3 ShakeOffset(float t) const {
        const std::size_t n = points_.size();
        if (n == 0) return Vector3::zero;
        // n points make n + 1 segments. With 3 points, t = 0.625 gives x = 2.5: segment 2, halfway
        // between points_[1] and points_[2].
        const float x = t * static_cast<float>(n + 1);
        // At t = 1 the floor is n + 1, one segment too many. Held at n, f becomes 1 and the result
        // is the zero offset at the end.
        const auto seg = static_cast<std::size_t>(std::min(std::floor(x), static_cast<float>(n)));
        const float f = x - static_cast<float>(seg);
        const Vector3 a = seg == 0 ? Vector3::zero : points_[seg - 1];
        const Vector3 b = seg >= n ? Vector3::zero : points_[seg];
        return Vector3::LerpUnclamped(a, b, f);
    }

    // Fills points_ with random offsets, one per planned shake. The draws come from the Manager's
    // shared generator, so adding or reordering one changes what later users of that generator
    // get.
    void BuildShake(float duration) {
        Engine::RandomGenerator& rng = detail::Manager::Get().random;
        // Vibrato counts shakes per unit of duration: 10 over 0.5 gives 5 points. A zero duration
        // still gets one, and the upper limit bounds the memory used.
        const float count = std::round(static_cast<float>(shape_.vibrato) * std::max(0.0f, duration));
        const std::size_t n = static_cast<std::size_t>(std::clamp(count, 1.0f, 10000.0f));
        points_.assign(n, Vector3::zero);
        Vector3 dir = rng.onUnitSphere();
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) {
                // Roughly opposite to the previous shake, turned by up to `randomness` degrees.
                const float angle = rng.Range(-shape_.randomness, shape_.randomness);
                // The axis is random too, so the direction may turn by less than `angle`. With
                // randomness 0 the shakes flip exactly back and forth. Rotating keeps dir at unit
                // length.
                dir = Quaternion::AngleAxis(angle, rng.onUnitSphere()) * -dir;
            }
            // Fades in even steps without reaching 0 at the last point: 4 points get 0.8, 0.6, 0.4
            // and 0.2. ShakeOffset covers the rest of the way to zero.
            const float amp = shape_.fadeOut ? 1.0f - static_cast<float>(i + 1) / static_cast<float>(n + 1) : 1.0f;
            // Scaled per axis, so a strength of 0 on one axis keeps that axis still. dir itself
            // stays unscaled for the next step.
            points_[i] = Vector3::Scale(dir, shape_.amount) * amp;
        }
    }

    Transform* t_;  // the tween's target: only used while it is alive
    Channel channel_;
    Shape shape_;
    // Only one of startV_ and startQ_ is filled, depending on the channel.
    Vector3 startV_;
    Quaternion startQ_;
    // Built by BuildShake in Startup; stays empty for punches.
    std::vector<Vector3> points_;
};

Tween Oscillation(Transform* t, Channel channel, const OscillationPlugin::Shape& shape, float duration,
                  const char* what) {
    if (!CheckTransform(t, what)) return {};
    return Bound(detail::MakeTweener<OscillationPlugin>(duration, what, t, channel, shape), t);
}

// Tweens one component, with axis 0, 1 or 2 for x, y or z. Snapping rounds only that component.
Tween AxisMove(Transform* t, int axis, bool local, float end, float duration, bool snapping, const char* what) {
    if (!CheckTransform(t, what)) return {};
    std::function<float()> get = [t, axis, local] { return (local ? t->localPosition() : t->position())[axis]; };
    std::function<void(float)> set = [t, axis, local](float v) {
        // Reads the whole position again on each write, so tweens on different axes can run
        // together on one transform. Holding an old copy would undo the others' progress.
        Vector3 p = local ? t->localPosition() : t->position();
        p[axis] = v;
        if (local) t->SetLocalPosition(p);
        else t->SetPosition(p);
    };
    return Bound(ValueTween(std::move(get), std::move(set), end, duration, what).SetSnapping(snapping), t);
}

}  // namespace

// --- position ---

Tween Move(Transform* t, const Vector3& end, float duration, bool snapping) {
    if (!CheckTransform(t, "Move")) return {};
    // Writes all three components, so it overrides any axis tween running on the same position.
    return Bound(ValueTween<Vector3>([t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, end,
                                     duration, "Move")
                     .SetSnapping(snapping),
                 t);
}
Tween MoveX(Transform* t, float end, float duration, bool snapping) { return AxisMove(t, 0, false, end, duration, snapping, "MoveX"); }
Tween MoveY(Transform* t, float end, float duration, bool snapping) { return AxisMove(t, 1, false, end, duration, snapping, "MoveY"); }
Tween MoveZ(Transform* t, float end, float duration, bool snapping) { return AxisMove(t, 2, false, end, duration, snapping, "MoveZ"); }

Tween LocalMove(Transform* t, const Vector3& end, float duration, bool snapping) {
    if (!CheckTransform(t, "LocalMove")) return {};
    return Bound(ValueTween<Vector3>([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); },
                                     end, duration, "LocalMove")
                     .SetSnapping(snapping),
                 t);
}
Tween LocalMoveX(Transform* t, float end, float duration, bool snapping) { return AxisMove(t, 0, true, end, duration, snapping, "LocalMoveX"); }
Tween LocalMoveY(Transform* t, float end, float duration, bool snapping) { return AxisMove(t, 1, true, end, duration, snapping, "LocalMoveY"); }
Tween LocalMoveZ(Transform* t, float end, float duration, bool snapping) { return AxisMove(t, 2, true, end, duration, snapping, "LocalMoveZ"); }

// --- rotation ---

Tween Rotate(Transform* t, const Vector3& eulers, float duration, RotateMode mode) {
    if (!CheckTransform(t, "Rotate")) return {};
    return Bound(detail::MakeTweener<EulerPlugin>(
                     duration, "Rotate", std::function<Quaternion()>([t] { return t->rotation(); }),
                     std::function<void(Quaternion)>([t](Quaternion q) { t->SetRotation(q); }), eulers, mode),
                 t);
}

Tween LocalRotate(Transform* t, const Vector3& eulers, float duration, RotateMode mode) {
    if (!CheckTransform(t, "LocalRotate")) return {};
    return Bound(detail::MakeTweener<EulerPlugin>(
                     duration, "LocalRotate", std::function<Quaternion()>([t] { return t->localRotation(); }),
                     std::function<void(Quaternion)>([t](Quaternion q) { t->SetLocalRotation(q); }), eulers, mode),
                 t);
}

// Slerps between two orientations, so it cannot express several full turns; Rotate with
// FastBeyond360 can.
Tween RotateQuaternion(Transform* t, const Quaternion& end, float duration) {
    if (!CheckTransform(t, "RotateQuaternion")) return {};
    return Bound(ValueTween<Quaternion>([t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, end,
                                        duration, "RotateQuaternion"),
                 t);
}

Tween LocalRotateQuaternion(Transform* t, const Quaternion& end, float duration) {
    if (!CheckTransform(t, "LocalRotateQuaternion")) return {};
    return Bound(ValueTween<Quaternion>([t] { return t->localRotation(); },
                                        [t](Quaternion q) { t->SetLocalRotation(q); }, end, duration,
                                        "LocalRotateQuaternion"),
                 t);
}

Tween LookAt(Transform* t, const Vector3& towards, float duration, const Vector3& up) {
    if (!CheckTransform(t, "LookAt")) return {};
    return Bound(detail::MakeTweener<LookAtPlugin>(duration, "LookAt", t, towards, up), t);
}

// --- scale ---

Tween Scale(Transform* t, float uniform, float duration) { return Scale(t, Vector3(uniform, uniform, uniform), duration); }

Tween Scale(Transform* t, const Vector3& end, float duration) {
    if (!CheckTransform(t, "Scale")) return {};
    return Bound(ValueTween<Vector3>([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, end,
                                     duration, "Scale"),
                 t);
}

// --- punch ---

Tween PunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato, float elasticity, bool snapping) {
    // shake stays false, which selects PunchOffset and leaves randomness and fadeOut without
    // effect.
    OscillationPlugin::Shape s;
    s.amount = punch;
    s.vibrato = vibrato;
    s.elasticity = elasticity;
    s.snapping = snapping;
    return Oscillation(t, Channel::LocalPosition, s, duration, "PunchPosition");
}

Tween PunchScale(Transform* t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    OscillationPlugin::Shape s;
    s.amount = punch;
    s.vibrato = vibrato;
    s.elasticity = elasticity;
    return Oscillation(t, Channel::LocalScale, s, duration, "PunchScale");
}

Tween PunchRotation(Transform* t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    OscillationPlugin::Shape s;
    // For the rotation channel the punch vector is in Euler degrees.
    s.amount = punch;
    s.vibrato = vibrato;
    s.elasticity = elasticity;
    return Oscillation(t, Channel::LocalRotation, s, duration, "PunchRotation");
}

// --- shake ---

namespace {
// Elasticity keeps its default because only PunchOffset reads it.
OscillationPlugin::Shape ShakeShape(const Vector3& strength, int vibrato, float randomness, bool snapping, bool fadeOut) {
    OscillationPlugin::Shape s;
    s.shake = true;
    s.amount = strength;
    s.vibrato = vibrato;
    s.randomness = randomness;
    s.snapping = snapping;
    s.fadeOut = fadeOut;
    return s;
}
}  // namespace

Tween ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato, float randomness, bool snapping,
                    bool fadeOut) {
    return Oscillation(t, Channel::LocalPosition, ShakeShape(strength, vibrato, randomness, snapping, fadeOut), duration,
                       "ShakePosition");
}
Tween ShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness, bool snapping,
                    bool fadeOut) {
    // With equal strengths each shake point lies at distance strength, times the fade, from the
    // start, whatever its direction.
    return ShakePosition(t, duration, Vector3(strength, strength, strength), vibrato, randomness, snapping, fadeOut);
}
Tween ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrato, float randomness, bool fadeOut) {
    // Snapping is passed as false because Apply rounds only positions; the strength here is in
    // degrees.
    return Oscillation(t, Channel::LocalRotation, ShakeShape(strength, vibrato, randomness, false, fadeOut), duration,
                       "ShakeRotation");
}
Tween ShakeRotation(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return ShakeRotation(t, duration, Vector3(strength, strength, strength), vibrato, randomness, fadeOut);
}
Tween ShakeScale(Transform* t, float duration, const Vector3& strength, int vibrato, float randomness, bool fadeOut) {
    return Oscillation(t, Channel::LocalScale, ShakeShape(strength, vibrato, randomness, false, fadeOut), duration,
                       "ShakeScale");
}
Tween ShakeScale(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return ShakeScale(t, duration, Vector3(strength, strength, strength), vibrato, randomness, fadeOut);
}

// --- colours and values ---

Tween Color(std::function<Engine::Color()> getter, std::function<void(Engine::Color)> setter, const Engine::Color& end,
            float duration) {
    return To(std::move(getter), std::move(setter), end, duration);
}

Tween Fade(std::function<Engine::Color()> getter, std::function<void(Engine::Color)> setter, float endAlpha,
           float duration) {
    if (!getter || !setter) {
        Engine::Debug::LogError("Tweening: Fade needs a getter and a setter; no tween made");
        return {};
    }
    std::function<float()> get = [getter] { return getter().a; };
    // Fetches the colour again on each write and replaces only alpha, so changes made to red,
    // green or blue during the fade survive.
    std::function<void(float)> set = [getter, setter](float a) {
        Engine::Color c = getter();
        c.a = a;
        setter(c);
    };
    return ValueTween(std::move(get), std::move(set), endAlpha, duration, "Fade");
}

Tween Value(float from, float to, float duration, std::function<void(float)> onValue) {
    if (!onValue) {
        Engine::Debug::LogError("Tweening: Value needs a value callback; no tween made");
        return {};
    }
    // The constant getter makes `from` the start whenever Startup runs. From 10 to 20 ends at 20,
    // or at 30 if the tween is made relative.
    return ValueTween<float>([from] { return from; }, std::move(onValue), to, duration, "Value");
}

}  // namespace Tweening
