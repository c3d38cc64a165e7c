#pragma once
// Value plugins: how each kind of value is read, interpolated and written.

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "core.h"
#include "engine/math.h"

namespace Tweening::detail {

// --- per-type arithmetic ---
inline float Add(float a, float b) { return a + b; }
inline Engine::Vector2 Add(Engine::Vector2 a, Engine::Vector2 b) { return a + b; }
inline Engine::Vector3 Add(Engine::Vector3 a, Engine::Vector3 b) { return a + b; }
inline Engine::Vector4 Add(Engine::Vector4 a, Engine::Vector4 b) { return a + b; }
inline Engine::Color Add(Engine::Color a, Engine::Color b) { return a + b; }
inline Engine::Quaternion Add(Engine::Quaternion a, Engine::Quaternion b) { return a * b; }

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Engine::Vector2 Lerp(Engine::Vector2 a, Engine::Vector2 b, float t) { return Engine::Vector2::LerpUnclamped(a, b, t); }
inline Engine::Vector3 Lerp(Engine::Vector3 a, Engine::Vector3 b, float t) { return Engine::Vector3::LerpUnclamped(a, b, t); }
inline Engine::Vector4 Lerp(Engine::Vector4 a, Engine::Vector4 b, float t) { return Engine::Vector4::LerpUnclamped(a, b, t); }
inline Engine::Color Lerp(Engine::Color a, Engine::Color b, float t) { return Engine::Color::LerpUnclamped(a, b, t); }
inline Engine::Quaternion Lerp(Engine::Quaternion a, Engine::Quaternion b, float t) {
    return Engine::Quaternion::SlerpUnclamped(a, b, t);
}

inline float Distance(float a, float b) { return std::fabs(b - a); }
inline float Distance(Engine::Vector2 a, Engine::Vector2 b) { return (b - a).magnitude(); }
inline float Distance(Engine::Vector3 a, Engine::Vector3 b) { return (b - a).magnitude(); }
inline float Distance(Engine::Vector4 a, Engine::Vector4 b) { return (b - a).magnitude(); }
inline float Distance(Engine::Color a, Engine::Color b) {
    const Engine::Color d = b - a;
    return std::sqrt(d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a);
}
inline float Distance(Engine::Quaternion a, Engine::Quaternion b) { return Engine::Quaternion::Angle(a, b); }

// Value after `loops` whole loops of an incremental tween.
inline float Offset(float v, float start, float end, int loops) { return v + (end - start) * static_cast<float>(loops); }
template <class V>
V Offset(V v, V start, V end, int loops) {
    return v + (end - start) * static_cast<float>(loops);
}
inline Engine::Quaternion Offset(Engine::Quaternion v, Engine::Quaternion start, Engine::Quaternion end, int loops) {
    float angle = 0.0f;
    Engine::Vector3 axis;
    (end * Engine::Quaternion::Inverse(start)).ToAngleAxis(angle, axis);
    return Engine::Quaternion::AngleAxis(angle * static_cast<float>(loops), axis) * v;
}

inline float Snap(float v) { return Engine::Mathf::Round(v); }
inline Engine::Vector2 Snap(Engine::Vector2 v) { return {Snap(v.x), Snap(v.y)}; }
inline Engine::Vector3 Snap(Engine::Vector3 v) { return {Snap(v.x), Snap(v.y), Snap(v.z)}; }
inline Engine::Vector4 Snap(Engine::Vector4 v) { return {Snap(v.x), Snap(v.y), Snap(v.z), Snap(v.w)}; }
inline Engine::Color Snap(Engine::Color v) { return v; }
inline Engine::Quaternion Snap(Engine::Quaternion v) { return v; }

struct NoFloatSetter {};

/// The setter of To(float*): a plain store to the float named by the closure (the pass writes it inline).
void StoreFloat(const void* closure, float value);

/// Getter / setter tween of one value type.
template <class T>
class ValuePlugin final : public Plugin {
public:
    ValuePlugin(std::function<T()> get, std::function<void(T)> set, T end, const FloatSetter& direct = {})
        : set_(std::move(set)), param_(end), get_(std::move(get)) {
        if constexpr (std::is_same_v<T, float>) direct_ = direct;
        else (void)direct;
    }

    bool Startup(Core& c) override {
        if (!c.fromApplied) {
            start_ = get_();
            end_ = c.relative ? Add(start_, param_) : param_;
        }
        return true;
    }
    void Apply(Core& c, float e, int loop) override {
        T v = Lerp(start_, end_, e);
        if (loop != 0) v = Offset(v, start_, end_, loop);
        set_(c.snapping ? Snap(v) : v);
    }
    bool ApplyFrom(Core& c, bool relative) override {
        const T current = get_();
        end_ = current;
        start_ = relative ? Add(current, param_) : param_;
        set_(c.snapping ? Snap(start_) : start_);
        return true;
    }
    float Distance() const override { return detail::Distance(start_, end_); }

    // For the float lane of the tween pass (valid after Startup).
    T start() const { return start_; }
    T end() const { return end_; }
    /// The setter as a plain call: the copy made at creation, or else a call through the owned std::function
    /// (which lives as long as this plugin).
    FloatSetter LaneSetter() const
        requires std::is_same_v<T, float>
    {
        if (direct_.call) return direct_;
        FloatSetter f;
        const std::function<void(float)>* fn = &set_;
        f.call = [](const void* closure, float value) {
            (**static_cast<const std::function<void(float)>* const*>(closure))(value);
        };
        std::memcpy(f.closure, static_cast<const void*>(&fn), sizeof fn);
        return f;
    }

private:
    // What Apply reads first: with the vtable pointer they share the record's second cache line (floats).
    std::function<void(T)> set_;
    T start_{};
    T end_{};
    T param_;
    std::function<T()> get_;
    [[no_unique_address]] std::conditional_t<std::is_same_v<T, float>, FloatSetter, NoFloatSetter> direct_;
};

/// A new tweener record (a bad duration is logged and read as 0).
Core* CreateTweener(float duration, const char* what);

/// Makes a tweener around a plugin of type P built from args.
template <class P, class... A>
Tween MakeTweener(float duration, const char* what, A&&... args) {
    Core* c = CreateTweener(duration, what);
    c->EmplacePlugin<P>(std::forward<A>(args)...);
    c->floatValue = std::is_same_v<P, ValuePlugin<float>>;
    return Manager::Get().HandleOf(*c);
}

}  // namespace Tweening::detail
