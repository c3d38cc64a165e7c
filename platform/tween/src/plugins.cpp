// Generic getter / setter tweens.

#include "plugins.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/log.h"

namespace Tweening::detail {

// Builds tweens that read their start through a getter and write interpolated values through a
// setter. The typed overloads forward to one template, which answers an empty function with an
// empty Tween and otherwise has MakeTweener create a record, install a ValuePlugin and return the
// handle. The float pointer entry also supplies a plain function with closure bytes, a second
// route to the same float. Record creation logs a NaN, infinite or negative duration and goes on
// with 0, so -1 still yields a tween.
Core* CreateTweener(float duration, const char* what) {
    if (!std::isfinite(duration) || duration < 0.0f) {
        Engine::Debug::LogError(std::string("Tweening: ") + what + ": bad duration " + std::to_string(duration) +
                                "; 0 used");
        duration = 0.0f;
    }
    Core* c = Manager::Get().Create(Kind::Tweener);
    c->duration = duration;
    return c;
}

namespace {
// Tests both functions before MakeTweener runs, so a refused call leaves no record in the Manager.
// The getter is not called here: ValuePlugin reads it in Startup or ApplyFrom, so the start is the
// value current then.
template <class T>
Tween Make(std::function<T()> get, std::function<void(T)> set, T end, float duration, const FloatSetter& direct = {}) {
    if (!get || !set) {
        Engine::Debug::LogError("Tweening: To needs a getter and a setter; no tween made");
        return {};
    }
    return MakeTweener<ValuePlugin<T>>(duration, "To", std::move(get), std::move(set), end, direct);
}
}  // namespace

Tween CreateValueTween(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                       const FloatSetter& direct) {
    return Make(std::move(get), std::move(set), end, duration, direct);
}
// The closure holds the bytes of a float*, not a float. Copying them out with memcpy makes no
// demand on the alignment of the buffer.
void StoreFloat(const void* closure, float value) {
    float* target;
    std::memcpy(&target, closure, sizeof target);
    *target = value;
}

Tween CreateValueTween(std::function<Engine::Vector2()> get, std::function<void(Engine::Vector2)> set,
                       Engine::Vector2 end, float duration) {
    return Make(std::move(get), std::move(set), end, duration);
}
Tween CreateValueTween(std::function<Engine::Vector3()> get, std::function<void(Engine::Vector3)> set,
                       Engine::Vector3 end, float duration) {
    return Make(std::move(get), std::move(set), end, duration);
}
Tween CreateValueTween(std::function<Engine::Vector4()> get, std::function<void(Engine::Vector4)> set,
                       Engine::Vector4 end, float duration) {
    return Make(std::move(get), std::move(set), end, duration);
}
Tween CreateValueTween(std::function<Engine::Color()> get, std::function<void(Engine::Color)> set,
                       Engine::Color end, float duration) {
    return Make(std::move(get), std::move(set), end, duration);
}
Tween CreateValueTween(std::function<Engine::Quaternion()> get, std::function<void(Engine::Quaternion)> set,
                       Engine::Quaternion end, float duration) {
    return Make(std::move(get), std::move(set), end, duration);
}

}  // namespace Tweening::detail

namespace Tweening {

Tween To(float* value, float endValue, float duration) {
    if (!value) {
        Engine::Debug::LogError("Tweening: To needs a float to tween; no tween made");
        return {};
    }
    // Both routes must reach the same float, since Apply writes through the std::function while
    // LaneSetter prefers this direct call. Neither checks the pointer later, so the float has to
    // outlive the tween.
    detail::FloatSetter direct;
    direct.call = &detail::StoreFloat;
    std::memcpy(direct.closure, static_cast<const void*>(&value), sizeof value);
    return detail::CreateValueTween([value] { return *value; }, [value](float x) { *value = x; }, endValue, duration,
                                    direct);
}

}  // namespace Tweening
