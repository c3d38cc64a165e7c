// Authored animation curves: keyframes joined by cubic Hermite segments, clamped at both ends.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {

/// One key of a curve. Tangents are slopes (value per unit of time); an infinite tangent makes
/// the segment on that side a step that holds the left key's value.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v) : time(t), value(v) {}
    constexpr Keyframe(float t, float v, float inSlope, float outSlope)
        : time(t), value(v), inTangent(inSlope), outTangent(outSlope) {}
};

/// A value over time. Before the first key it reads the first key's value, after the last key the
/// last key's value; an empty curve reads 0. Plain value type; safe to use from callbacks.
class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Keys are sorted by time; of keys sharing a time the first one is kept.
    explicit AnimationCurve(std::vector<Keyframe> keyframes) { SetKeys(std::move(keyframes)); }

    /// Straight line from (t0, v0) to (t1, v1). Equal times give a single key holding v1.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1) {
        if (t0 == t1) return AnimationCurve({Keyframe(t0, v1)});
        const float slope = (v1 - v0) / (t1 - t0);
        return AnimationCurve({Keyframe(t0, v0, 0.0f, slope), Keyframe(t1, v1, slope, 0.0f)});
    }
    /// Flat-tangent S curve from (t0, v0) to (t1, v1). Equal times give a single key holding v1.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1) {
        if (t0 == t1) return AnimationCurve({Keyframe(t0, v1)});
        return AnimationCurve({Keyframe(t0, v0, 0.0f, 0.0f), Keyframe(t1, v1, 0.0f, 0.0f)});
    }
    /// value between t0 and t1 (and, clamped, everywhere else).
    static AnimationCurve Constant(float t0, float t1, float value) {
        if (t0 == t1) return AnimationCurve({Keyframe(t0, value)});
        return AnimationCurve({Keyframe(t0, value), Keyframe(t1, value)});
    }

    /// Value at time t.
    float Evaluate(float t) const {
        if (keys_.empty()) return 0.0f;
        if (std::isnan(t)) return keys_.front().value;
        if (t <= keys_.front().time) return keys_.front().value;
        if (t >= keys_.back().time) return keys_.back().value;
        // First key with time > t; the segment is [it-1, it].
        const auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                                         [](float time, const Keyframe& k) { return time < k.time; });
        const Keyframe& a = *(it - 1);
        const Keyframe& b = *it;
        const float dt = b.time - a.time;
        if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
        const float s = (t - a.time) / dt;
        const float s2 = s * s;
        const float s3 = s2 * s;
        const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
        const float h10 = s3 - 2.0f * s2 + s;
        const float h01 = -2.0f * s3 + 3.0f * s2;
        const float h11 = s3 - s2;
        return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
    }

    /// Inserts key in time order; returns its index, or -1 (curve unchanged) when a key already has that
    /// time or the time is NaN.
    int AddKey(const Keyframe& key) {
        if (std::isnan(key.time)) return -1;
        const auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                                         [](const Keyframe& k, float time) { return k.time < time; });
        if (it != keys_.end() && it->time == key.time) return -1;
        const auto index = it - keys_.begin();
        keys_.insert(it, key);
        return static_cast<int>(index);
    }
    /// Adds a key with flat tangents.
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }

    /// Replaces key index with key (re-sorted); returns its new index, or -1 when index is out of range
    /// or another key has that time (curve unchanged).
    int MoveKey(int index, const Keyframe& key) {
        if (index < 0 || index >= length()) return -1;
        const Keyframe old = keys_[static_cast<std::size_t>(index)];
        keys_.erase(keys_.begin() + index);
        const int at = AddKey(key);
        if (at < 0) keys_.insert(keys_.begin() + index, old);
        return at;
    }
    /// Removes key index; an out-of-range index is ignored.
    void RemoveKey(int index) {
        if (index >= 0 && index < length()) keys_.erase(keys_.begin() + index);
    }
    /// Replaces all keys (sorted by time; duplicates of a time and NaN times dropped).
    void SetKeys(std::vector<Keyframe> keyframes) {
        keyframes.erase(std::remove_if(keyframes.begin(), keyframes.end(),
                                       [](const Keyframe& k) { return std::isnan(k.time); }),
                        keyframes.end());
        std::stable_sort(keyframes.begin(), keyframes.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
        keyframes.erase(std::unique(keyframes.begin(), keyframes.end(),
                                    [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
                        keyframes.end());
        keys_ = std::move(keyframes);
    }

    /// The keys in time order.
    const std::vector<Keyframe>& keys() const { return keys_; }
    /// Number of keys.
    int length() const { return static_cast<int>(keys_.size()); }
    /// Key by index; an out-of-range index reads a default key.
    Keyframe operator[](int index) const {
        if (index < 0 || index >= length()) return Keyframe();
        return keys_[static_cast<std::size_t>(index)];
    }

private:
    std::vector<Keyframe> keys_;
};

}  // namespace Engine
