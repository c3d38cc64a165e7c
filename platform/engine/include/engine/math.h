// Engine maths: vectors, quaternions, colours, scalar helpers, rects, bounds and 4x4 matrices.
//
// Conventions: left-handed coordinates, y up, z forward, angles in degrees. Euler angles apply
// z first, then x, then y (a rotation q = Ry * Rx * Rz). Everything here is header-inline,
// allocation-free and safe to call from anywhere, callbacks included.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <cstdint>
#include <limits>

namespace Engine {

// ---------------------------------------------------------------------------------------------
// Scalar helpers
// ---------------------------------------------------------------------------------------------
struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    // Multiply degrees by this before calling Sin, Cos or Tan. For example, 90 * Deg2Rad is about
    // 1.5708.
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    /// Smallest positive float (a denormal), as game code expects from "Epsilon".
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static float Abs(float f) { return std::fabs(f); }
    // Negating the smallest int overflows, which is undefined in C++, so that one value saturates
    // to the largest int: Abs(-2147483648) gives 2147483647.
    static int Abs(int v) { return v == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : (v < 0 ? -v : v); }
    // With a NaN the comparison is false and the second argument comes back, so the order matters:
    // Min(NaN, 1) is 1 while Min(1, NaN) is NaN. Max behaves the same way.
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float f) { return std::exp(f); }
    static float Log(float f) { return std::log(f); }
    static float Log10(float f) { return std::log10(f); }
    // The trigonometric helpers pass straight through to the standard library and so work in
    // radians, unlike the angle helpers further down, which take and return degrees.
    static float Sin(float f) { return std::sin(f); }
    static float Cos(float f) { return std::cos(f); }
    static float Tan(float f) { return std::tan(f); }
    // Input outside [-1, 1] gives NaN here and in Acos. The vector and quaternion code clamps or
    // bounds its dot products first, because rounding can push the cosine of two unit vectors
    // slightly past 1.
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }

    /// 1 for zero and positive values, -1 for negative ones (zero counts as positive).
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // A NaN value fails both comparisons and is returned as NaN, so clamping does not remove it.
    // Code that goes on to convert to an integer has to test for NaN itself, as Color32 does. The
    // caller must pass min <= max.
    static constexpr float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr int Clamp(int value, int min, int max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

    /// a + (b - a) * t with t clamped to [0, 1].
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    // Without the clamp, t outside [0, 1] extrapolates: from 10 to 20, t = 1.5 gives 25 and t =
    // -0.5 gives 5. The clamped Lerp of each type relies on the same formula.
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        // The test for a == b prevents a division by zero. A descending range works too, because
        // both differences change sign: a = 10, b = 0, value = 7.5 gives -2.5 / -10 = 0.25.
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }

    /// Steps current towards target by at most maxDelta, never overshooting.
    static float MoveTowards(float current, float target, float maxDelta) {
        // Returning target itself, rather than adding the last difference, makes the final step
        // land exactly, so a caller can test for arrival with ==. A negative maxDelta never passes
        // this test for a distance and moves current away from target.
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }

    /// t wrapped into [0, length]; length must be positive.
    static float Repeat(float t, float length) {
        // floor, unlike a truncating remainder, also wraps negative input upwards: t = -30 with
        // length 360 gives -30 - (-1 * 360) = 330. The clamp catches rounding that lands just
        // outside the range, which is why length itself can be returned.
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    /// t bouncing back and forth in [0, length].
    static float PingPong(float t, float length) {
        // One full cycle is there and back, hence twice the length. With length 3, t = 4 stays 4
        // and gives 3 - |4 - 3| = 2; t = 7 wraps to 1 and gives 3 - |1 - 3| = 1.
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    /// Shortest signed difference from current to target in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        // Repeat first brings the difference into one positive turn, then anything over half a
        // turn is taken the other way round. From 350 to 10 the difference -340 becomes 20; from
        // 10 to 350 it becomes 340 and then -20.
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }
    /// Lerp between angles in degrees along the shorter arc; t clamped.
    static float LerpAngle(float a, float b, float t) {
        float delta = Repeat(b - a, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        // The result is not wrapped back into one turn: from 350 to 10 with t = 1 it is 370, the
        // same direction as 10.
        return a + delta * Clamp01(t);
    }
    /// MoveTowards for angles in degrees, along the shorter arc.
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        const float delta = DeltaAngle(current, target);
        // Within reach the caller's own target is returned, not current + delta, so the value may
        // jump by whole turns: 350 towards 10 with maxDelta 30 gives 10, not 370.
        if (-maxDelta < delta && delta < maxDelta) return target;
        // The target is re-expressed next to current so that the plain MoveTowards goes the short
        // way: 350 towards 10 with maxDelta 5 aims at 370 and returns 355.
        return MoveTowards(current, current + delta, maxDelta);
    }

    /// Relative comparison: |b - a| < max(1e-6 * max(|a|, |b|), 8 * Epsilon).
    static bool Approximately(float a, float b) {
        // The tolerance scales with the larger operand, so 1000000 and 1000000.5 count as equal.
        // Against 0 the relative part is far smaller than the difference itself, and only values
        // below eight denormal steps pass; 1e-10 is not approximately 0.
        return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }

    /// Hermite smoothing between from and to; t clamped.
    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        // The polynomial 3t^2 - 2t^3 has zero slope at both ends, which gives the soft start and
        // stop. For t = 0.25 it yields 0.1875 - 0.03125 = 0.15625.
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }

    /// Critically damped spring towards target. deltaTime is the simulated frame length; a
    /// non-positive deltaTime leaves current and currentVelocity unchanged.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
        // Written as a negated comparison so that a NaN deltaTime returns here as well. It also
        // protects the division by deltaTime further down.
        if (!(deltaTime > 0.0f)) return current;
        // The lower limit keeps omega finite when a caller passes zero or a negative smoothTime.
        smoothTime = Max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        // A rational approximation of exp(-x), accurate for small x and still decaying for large
        // ones, so a long frame cannot make the spring blow up. For x = 1 it gives 1 / 2.715 =
        // 0.3683, against 0.3679 for the true value.
        const float expFactor = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        float change = current - target;
        const float originalTo = target;
        const float maxChange = maxSpeed * smoothTime;
        // Limiting the distance the spring sees is what enforces maxSpeed. The target is then
        // moved to match the limited distance, so the real one has to be kept in originalTo for
        // the overshoot test.
        change = Clamp(change, -maxChange, maxChange);
        target = current - change;
        // currentVelocity is carried between calls, so the caller must keep one variable per
        // smoothed value. From 0 to 10 at rest, with smoothTime 1, deltaTime 0.5 and unlimited
        // speed, change is -10, temp is -10, the velocity becomes 20 * 0.3683 = 7.37 and the
        // output 10 - 20 * 0.3683 = 2.63.
        const float temp = (currentVelocity + omega * change) * deltaTime;
        currentVelocity = (currentVelocity - omega * temp) * expFactor;
        float output = target + (change + temp) * expFactor;
        // Both sides agree when the step has reached or passed the real target from the side it
        // started on. The output then snaps to the target and the velocity becomes 0, so the value
        // does not oscillate around it.
        if ((originalTo - current > 0.0f) == (output > originalTo)) {
            output = originalTo;
            currentVelocity = (output - originalTo) / deltaTime;
        }
        return output;
    }

    /// f rounded to the nearest whole value, halves to even (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
    static float Round(float f) {
        // NaN and infinities have no fraction to examine, so they pass through unchanged.
        // RoundToInt deals with them before it calls this.
        if (!std::isfinite(f)) return f;
        const double d = f;
        // Working in double and deciding halves by hand makes the result independent of the
        // floating-point rounding mode.
        const double lower = std::floor(d);
        const double frac = d - lower;
        double r;
        if (frac > 0.5) r = lower + 1.0;
        else if (frac < 0.5) r = lower;
        else r = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
        return static_cast<float>(r);
    }

    /// Converts a whole-valued double to int with defined results: NaN -> 0, values beyond the
    /// int range saturate to INT_MIN / INT_MAX.
    static int SaturateToInt(double wholeValue) {
        if (std::isnan(wholeValue)) return 0;
        // Both int limits are exact in double, so these comparisons are precise. They must come
        // before the cast, because converting an out-of-range or NaN floating-point value to int
        // is undefined.
        if (wholeValue >= 2147483647.0) return std::numeric_limits<int>::max();
        if (wholeValue <= -2147483648.0) return std::numeric_limits<int>::min();
        return static_cast<int>(wholeValue);
    }
    /// Round half to even, as an int. NaN gives 0; infinities and out-of-range values saturate.
    static int RoundToInt(float f) {
        if (std::isnan(f)) return 0;
        if (std::isinf(f)) return f > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
        return SaturateToInt(Round(f));
    }
    /// Largest int <= f. NaN gives 0; infinities and out-of-range values saturate.
    static int FloorToInt(float f) { return SaturateToInt(std::floor(static_cast<double>(f))); }
    /// Smallest int >= f. NaN gives 0; infinities and out-of-range values saturate.
    static int CeilToInt(float f) { return SaturateToInt(std::ceil(static_cast<double>(f))); }

    // Subtracting 1 flips the lowest set bit and the bits under it, so the AND is zero when just
    // one bit was set: 8 & 7 is 0, while 6 & 5 is 4. The first test excludes zero and negative
    // values.
    static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
};

// Declared early because Vector2 has a constructor from Vector3. That constructor's body has to
// wait until Vector3 is complete and therefore stands after it.
struct Vector3;

// ---------------------------------------------------------------------------------------------
// Vector2
// ---------------------------------------------------------------------------------------------
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x0, float y0) : x(x0), y(y0) {}
    /// Drops z.
    constexpr Vector2(const Vector3& v);  // NOLINT(google-explicit-constructor): engine code converts freely

    // The constants can only be declared here, since a class cannot hold constexpr objects of its
    // own type while it is still incomplete. Their inline constexpr definitions follow the struct,
    // and the other types here do the same.
    static const Vector2 zero, one, up, down, left, right;

    /// Component by index 0..1; an out-of-range index is clamped into range.
    constexpr float operator[](int i) const { return i <= 0 ? x : y; }
    // The clamping applies to writes too: v[5] = 1 sets y.
    constexpr float& operator[](int i) { return i <= 0 ? x : y; }

    // Cheaper than magnitude because it needs no square root. Comparing it with a squared limit
    // gives the same answer as comparing lengths, and the methods below use that.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    /// Unit-length copy; zero when the length is 1e-5 or less.
    Vector2 normalized() const {
        // The length test also fails for NaN, so a vector with a NaN component normalises to zero
        // instead of spreading NaN.
        const float m = magnitude();
        return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
    }
    void Normalize() { *this = normalized(); }
    void Set(float nx, float ny) { x = nx; y = ny; }
    /// Exact component equality (operator== is the tolerant one).
    constexpr bool Equals(const Vector2& o) const { return x == o.x && y == o.y; }

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
    // There is no check for zero: dividing by 0 gives infinities or NaN. Callers that may have a
    // zero length test it first, as MoveTowards does.
    friend constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float d) { x *= d; y *= d; return *this; }
    constexpr Vector2& operator/=(float d) { x /= d; y /= d; return *this; }
    /// Equal when the squared distance is below 1e-10.
    friend constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-10f; }
    // Tolerant equality covers a distance of about 1e-5 and is not transitive, so it does not suit
    // hashing or sorted keys; use Equals there. A vector with a NaN component is unequal even to
    // itself.
    friend constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        const Vector2 d = target - current;
        const float sq = d.sqrMagnitude();
        // Comparing squares avoids the root when the step reaches the target. The sq == 0 test
        // stands on its own so that a negative step from the target itself does not divide by
        // zero; from elsewhere a negative step moves away.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
        const float dist = std::sqrt(sq);
        // Dividing by the distance gives the unit direction, which is then scaled to the step.
        // From (0, 0) to (3, 4) with a step of 2, the distance is 5 and the result (1.2, 1.6).
        return current + d / dist * maxDistanceDelta;
    }
    // Expects maxLength >= 0, since squaring in the test loses its sign. Vectors within the limit
    // come back bit for bit unchanged; (3, 4) limited to 2 becomes (1.2, 1.6).
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        const float sq = v.sqrMagnitude();
        if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
        return v;
    }
    /// Unsigned angle in degrees, 0..180; 0 when either vector is (near) zero.
    static float Angle(Vector2 from, Vector2 to) {
        const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // Rounding can make the quotient slightly larger than 1 for parallel vectors, and acos
        // would then return NaN. The clamp turns that into an exact 0 or 180 degrees.
        return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    /// Signed angle in degrees, positive counter-clockwise (from x towards y).
    static float SignedAngle(Vector2 from, Vector2 to) {
        // The sign comes from the z component of the cross product. From (1, 0) to (0, 1) it is 1,
        // giving +90. For parallel vectors it is zero and counts as positive, so opposite
        // directions give +180.
        return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
    }
    // Assumes normal has unit length; otherwise the reflected part is scaled by its squared
    // length. (1, -1) off (0, 1) gives f = 2 and the result (1, 1).
    static constexpr Vector2 Reflect(Vector2 direction, Vector2 normal) {
        const float f = -2.0f * Dot(normal, direction);
        return {f * normal.x + direction.x, f * normal.y + direction.y};
    }
    /// Rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

// ---------------------------------------------------------------------------------------------
// Vector3
// ---------------------------------------------------------------------------------------------
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x0, float y0, float z0 = 0.0f) : x(x0), y(y0), z(z0) {}
    /// z = 0.
    constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}  // NOLINT(google-explicit-constructor)

    // forward is +z, matching the left-handed, y-up convention, and LookRotation turns this axis
    // towards its target.
    static const Vector3 zero, one, up, down, left, right, forward, back;

    /// Component by index 0..2; an out-of-range index is clamped into range.
    constexpr float operator[](int i) const { return i <= 0 ? x : (i == 1 ? y : z); }
    constexpr float& operator[](int i) { return i <= 0 ? x : (i == 1 ? y : z); }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // The squares are summed in float, so components beyond roughly 1.8e19 overflow to an infinite
    // length.
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    /// Unit-length copy; zero when the length is 1e-5 or less.
    Vector3 normalized() const {
        const float m = magnitude();
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    void Normalize() { *this = normalized(); }
    void Set(float nx, float ny, float nz) { x = nx; y = ny; z = nz; }
    /// Exact component equality (operator== is the tolerant one).
    constexpr bool Equals(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(float d) { x *= d; y *= d; z *= d; return *this; }
    constexpr Vector3& operator/=(float d) { x /= d; y /= d; z /= d; return *this; }
    /// Equal when the squared distance is below 1e-10.
    friend constexpr bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 1e-10f; }
    friend constexpr bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // In these coordinates Cross(right, up) is forward: (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
    // Swapping the operands flips the sign, so the order of arguments decides which way a normal
    // faces. Parallel inputs give zero.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Magnitude(Vector3 v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(Vector3 v) { return v.sqrMagnitude(); }
    static Vector3 Normalize(Vector3 v) { return v.normalized(); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    /// Steps current towards target by at most maxDistanceDelta, never overshooting.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
        // The same stepping scheme as in Vector2: arrival returns the target exactly, and a zero
        // distance never reaches the division.
        const Vector3 d = target - current;
        const float sq = d.sqrMagnitude();
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
        const float dist = std::sqrt(sq);
        return current + d / dist * maxDistanceDelta;
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        const float sq = v.sqrMagnitude();
        if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
        return v;
    }
    /// Unsigned angle in degrees, 0..180; 0 when either vector is (near) zero.
    static float Angle(Vector3 from, Vector3 to) {
        // One root of the product replaces two separate roots, and the inputs need not be
        // normalised.
        const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    /// Angle in degrees, signed by which side of axis the turn from -> to goes.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        // Only the sign of the dot product with axis is used, so axis may have any length. From
        // (0, 0, 1) to (1, 0, 0) the cross product is (0, 1, 0), so the angle is +90 about up and
        // -90 about down.
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    /// Projection of v onto the line along onNormal; zero when onNormal is (near) zero.
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        const float sq = Dot(onNormal, onNormal);
        if (sq < 1e-12f) return Vector3();
        // Dividing by the squared length makes up for onNormal not being unit length. Projecting
        // (3, 4, 0) onto (0, 2, 0) gives 8 / 4 = 2 times (0, 2, 0), which is (0, 4, 0).
        return onNormal * (Dot(v, onNormal) / sq);
    }
    // Removing the part along the normal leaves the part in the plane: (3, 4, 0) with normal (0,
    // 2, 0) gives (3, 0, 0). A near-zero normal projects to nothing, so v is returned unchanged.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
    static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal) {
        // Like the 2D version this needs a unit normal; the result then keeps the length of
        // direction.
        return normal * (-2.0f * Dot(normal, direction)) + direction;
    }
    static constexpr Vector3 Min(Vector3 a, Vector3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    /// Spherical interpolation: the direction turns along the arc, the length is lerped. t clamped.
    static Vector3 Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t) {
        const float lenA = a.magnitude();
        const float lenB = b.magnitude();
        // A vector with almost no length has no usable direction to turn from or to, so the
        // interpolation falls back to a straight line.
        if (lenA < 1e-6f || lenB < 1e-6f) return LerpUnclamped(a, b, t);
        const Vector3 da = a / lenA;
        const Vector3 db = b / lenB;
        // Both inputs are unit length here, so the dot product is the cosine of the angle between
        // them. It is clamped to stay within the domain of acos.
        const float dot = Mathf::Clamp(Dot(da, db), -1.0f, 1.0f);
        const float length = lenA + (lenB - lenA) * t;
        // For nearly equal directions the difference used to build perp is mostly rounding noise.
        // A straight interpolation, renormalised, follows the same tiny arc without that problem.
        if (dot > 0.9999f) return LerpUnclamped(da, db, t).normalized() * length;
        Vector3 perp;
        if (dot < -0.9999f) {
            // Opposite directions: any axis at right angles works; pick one stable for the input.
            perp = Cross(da, std::fabs(da.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0)).normalized();
        } else {
            // Taking away from db its part along da leaves the direction at right angles to da, in
            // the plane of the turn. It forms a 2D basis with da in which the arc is a plain
            // cosine and sine.
            perp = (db - da * dot).normalized();
        }
        // The turn covers the fraction t of the whole angle. From (1, 0, 0) to (0, 3, 0) at t =
        // 0.5, theta is 45 degrees and length is 2, giving about (1.414, 1.414, 0); a straight
        // interpolation would give (0.5, 1.5, 0).
        const float theta = std::acos(dot) * t;
        return (da * std::cos(theta) + perp * std::sin(theta)) * length;
    }
    /// Makes normal unit length and tangent unit length and at right angles to it.
    static void OrthoNormalize(Vector3& normal, Vector3& tangent) {
        // normal has to be finished first because tangent is projected against it. normal keeps
        // its direction and tangent is the one adjusted; a tangent parallel to normal has nothing
        // left after the projection and becomes zero.
        normal.Normalize();
        tangent = ProjectOnPlane(tangent, normal).normalized();
    }
};

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};

/// True when every component is a finite number (the checks that refuse NaN and infinity from outside input).
inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The z component is lost without notice, and since the conversion is implicit it can happen
// simply by passing a Vector3 where a Vector2 is expected.
constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

// ---------------------------------------------------------------------------------------------
// Vector4
// ---------------------------------------------------------------------------------------------
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    // z and w default to 0, so a point meant for a 4x4 matrix must be given w = 1 explicitly or it
    // will not be translated.
    constexpr Vector4(float x0, float y0, float z0 = 0.0f, float w0 = 0.0f) : x(x0), y(y0), z(z0), w(w0) {}
    /// w = 0.
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}  // NOLINT(google-explicit-constructor)
    /// Drops w.
    constexpr operator Vector3() const { return {x, y, z}; }  // NOLINT(google-explicit-constructor)

    static const Vector4 zero, one;

    /// Component by index 0..3; an out-of-range index is clamped into range.
    constexpr float operator[](int i) const { return i <= 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float& operator[](int i) { return i <= 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector4 normalized() const {
        const float m = magnitude();
        // The same small-length rule as for the shorter vectors, measured over all four components
        // including w.
        return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : Vector4();
    }
    void Normalize() { *this = normalized(); }
    constexpr bool Equals(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    friend constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend constexpr Vector4 operator*(float d, Vector4 a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend constexpr Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
    constexpr Vector4& operator+=(Vector4 o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    constexpr Vector4& operator-=(Vector4 o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    constexpr Vector4& operator*=(float d) { x *= d; y *= d; z *= d; w *= d; return *this; }
    constexpr Vector4& operator/=(float d) { x /= d; y /= d; z /= d; w /= d; return *this; }
    // The difference in w counts towards the tolerance too, so two equal positions with different
    // w are not equal.
    friend constexpr bool operator==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < 1e-10f; }
    friend constexpr bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    static float Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
        const Vector4 d = target - current;
        const float sq = d.sqrMagnitude();
        // The zero test again protects the division by the square root below, including for a
        // negative step.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
        return current + d / std::sqrt(sq) * maxDistanceDelta;
    }
    static Vector4 Project(Vector4 a, Vector4 b) {
        const float sq = Dot(b, b);
        // Below a length of about 1e-6, b gives no direction to project on, and dividing by sq
        // would magnify rounding errors.
        if (sq < 1e-12f) return Vector4();
        return b * (Dot(a, b) / sq);
    }
    static constexpr Vector4 Min(Vector4 a, Vector4 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(Vector4 a, Vector4 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }
};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

// ---------------------------------------------------------------------------------------------
// Integer vectors (arithmetic wraps on overflow instead of being undefined)
// ---------------------------------------------------------------------------------------------
namespace detail {
// Unsigned arithmetic wraps modulo 2^32 by definition, whereas signed overflow is undefined.
// Converting back gives the two's complement value, so WrapAdd(2147483647, 1) is -2147483648.
constexpr int WrapAdd(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }
constexpr int WrapSub(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b)); }
constexpr int WrapMul(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }
}  // namespace detail

// A 2D vector of whole numbers that converts implicitly to Vector2 but not back. Going from floats
// needs an explicit choice between RoundToInt, FloorToInt and CeilToInt, because they differ for
// negative and half values.
struct Vector2Int {
    int x = 0;
    int y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x0, int y0) : x(x0), y(y0) {}
    /// Floats as float vector.
    constexpr operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }  // NOLINT

    static const Vector2Int zero, one, up, down, left, right;

    constexpr int operator[](int i) const { return i <= 0 ? x : y; }
    constexpr int& operator[](int i) { return i <= 0 ? x : y; }
    // The result wraps for long vectors and may even be negative: (50000, 0) gives 2500000000,
    // which wraps to -1794967296. Use magnitude when components can exceed roughly 32000.
    constexpr int sqrMagnitude() const { return detail::WrapAdd(detail::WrapMul(x, x), detail::WrapMul(y, y)); }
    float magnitude() const {
        // Squaring in double keeps large components from wrapping as they do in sqrMagnitude, so
        // (50000, 0) has the length 50000.
        return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
    }

    friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) {
        return {detail::WrapAdd(a.x, b.x), detail::WrapAdd(a.y, b.y)};
    }
    friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) {
        return {detail::WrapSub(a.x, b.x), detail::WrapSub(a.y, b.y)};
    }
    // Subtracting from zero with wrapping keeps the smallest int defined; it has no positive
    // counterpart and negates to itself.
    friend constexpr Vector2Int operator-(Vector2Int a) { return {detail::WrapSub(0, a.x), detail::WrapSub(0, a.y)}; }
    friend constexpr Vector2Int operator*(Vector2Int a, int d) { return {detail::WrapMul(a.x, d), detail::WrapMul(a.y, d)}; }
    friend constexpr Vector2Int operator*(int d, Vector2Int a) { return a * d; }
    // Comparison is exact here, unlike the tolerant operator of the float vectors, so it agrees
    // with any hash made from the components.
    friend constexpr bool operator==(Vector2Int a, Vector2Int b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(Vector2Int a, Vector2Int b) { return !(a == b); }

    /// Halves to even; non-finite and out-of-range components as Mathf::RoundToInt.
    static Vector2Int RoundToInt(Vector2 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
    // Rounds towards negative infinity, which keeps grid cells even in size across zero: -0.5 goes
    // to -1 and 0.5 to 0. RoundToInt would give 0 for both.
    static Vector2Int FloorToInt(Vector2 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
    static Vector2Int CeilToInt(Vector2 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }
    static constexpr Vector2Int Min(Vector2Int a, Vector2Int b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2Int Max(Vector2Int a, Vector2Int b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
};

inline constexpr Vector2Int Vector2Int::zero{0, 0};
inline constexpr Vector2Int Vector2Int::one{1, 1};
inline constexpr Vector2Int Vector2Int::up{0, 1};
inline constexpr Vector2Int Vector2Int::down{0, -1};
inline constexpr Vector2Int Vector2Int::left{-1, 0};
inline constexpr Vector2Int Vector2Int::right{1, 0};

// The 3D counterpart of Vector2Int, with the same wrapping arithmetic, exact equality and one-way
// implicit conversion to floats.
struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int x0, int y0, int z0 = 0) : x(x0), y(y0), z(z0) {}
    /// Floats as float vector.
    constexpr operator Vector3() const {  // NOLINT(google-explicit-constructor)
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    static const Vector3Int zero, one, up, down, left, right, forward, back;

    constexpr int operator[](int i) const { return i <= 0 ? x : (i == 1 ? y : z); }
    constexpr int& operator[](int i) { return i <= 0 ? x : (i == 1 ? y : z); }
    float magnitude() const {
        // The squares are summed in double so that large components neither wrap nor lose the
        // small ones.
        return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                                            static_cast<double>(z) * z));
    }

    friend constexpr Vector3Int operator+(Vector3Int a, Vector3Int b) {
        return {detail::WrapAdd(a.x, b.x), detail::WrapAdd(a.y, b.y), detail::WrapAdd(a.z, b.z)};
    }
    friend constexpr Vector3Int operator-(Vector3Int a, Vector3Int b) {
        return {detail::WrapSub(a.x, b.x), detail::WrapSub(a.y, b.y), detail::WrapSub(a.z, b.z)};
    }
    // Subtracting from the zero vector reuses the wrapping subtraction for each component.
    friend constexpr Vector3Int operator-(Vector3Int a) { return Vector3Int() - a; }
    friend constexpr Vector3Int operator*(Vector3Int a, int d) {
        return {detail::WrapMul(a.x, d), detail::WrapMul(a.y, d), detail::WrapMul(a.z, d)};
    }
    friend constexpr Vector3Int operator*(int d, Vector3Int a) { return a * d; }
    friend constexpr bool operator==(Vector3Int a, Vector3Int b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    friend constexpr bool operator!=(Vector3Int a, Vector3Int b) { return !(a == b); }

    /// Halves to even; non-finite and out-of-range components as Mathf::RoundToInt.
    static Vector3Int RoundToInt(Vector3 v) {
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
    }
    static Vector3Int FloorToInt(Vector3 v) {
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
    }
    static Vector3Int CeilToInt(Vector3 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)}; }
};

inline constexpr Vector3Int Vector3Int::zero{0, 0, 0};
inline constexpr Vector3Int Vector3Int::one{1, 1, 1};
inline constexpr Vector3Int Vector3Int::up{0, 1, 0};
inline constexpr Vector3Int Vector3Int::down{0, -1, 0};
inline constexpr Vector3Int Vector3Int::left{-1, 0, 0};
inline constexpr Vector3Int Vector3Int::right{1, 0, 0};
inline constexpr Vector3Int Vector3Int::forward{0, 0, 1};
inline constexpr Vector3Int Vector3Int::back{0, 0, -1};

// ---------------------------------------------------------------------------------------------
// Quaternion
// ---------------------------------------------------------------------------------------------
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // w starts at 1 and the rest at 0, so a default quaternion is no rotation. The functions below
    // return it as their fallback for unusable input.
    float w = 1.0f;

    /// Identity.
    constexpr Quaternion() = default;
    // Stores the components as given, without normalising. Rotating vectors and TRS expect unit
    // length, so hand-made values should go through Normalize.
    constexpr Quaternion(float x0, float y0, float z0, float w0) : x(x0), y(y0), z(z0), w(w0) {}

    static const Quaternion identity;

    constexpr float operator[](int i) const { return i <= 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float& operator[](int i) { return i <= 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    void Set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }
    constexpr bool Equals(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    // For unit quaternions this is the cosine of half the angle between the two rotations. q and
    // -q describe the same rotation, which is why the interpolation and Angle look at its sign or
    // absolute value.
    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    /// Composition: (a * b) rotates by b first, then by a.
    friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
        // The Hamilton product. The order matters: (a * b) * v equals a * (b * v), so for a child
        // rotation the parent goes on the left.
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    /// Rotates a point (q assumed unit length).
    friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
        // v' = v + w t + q.xyz x t, with t = 2 (q.xyz x v)
        const Vector3 u(q.x, q.y, q.z);
        // This form needs two cross products and no matrix. Turning (0, 0, 1) by 90 degrees about
        // y, with q = (0, 0.7071, 0, 0.7071), t is (1.414, 0, 0); the w part adds (1, 0, 0), the
        // second cross product adds (0, 0, -1), and the result is (1, 0, 0).
        const Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * q.w + Vector3::Cross(u, t);
    }
    // The new rotation goes on the right, so it is applied before the existing one, that is, about
    // the object's own axes.
    Quaternion& operator*=(Quaternion o) { return *this = *this * o; }
    /// Same rotation within the dot-product tolerance used by game engines (dot > 0.999999).
    friend constexpr bool operator==(Quaternion a, Quaternion b) { return Dot(a, b) > 0.999999f; }
    // The dot product is used with its sign, so q and -q compare as different although they rotate
    // alike. When the question is whether two rotations match, Angle is 0 for both forms.
    friend constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

    /// Unit-length copy; identity when the length is (near) zero.
    static Quaternion Normalize(Quaternion q) {
        const float m = std::sqrt(Dot(q, q));
        // The finite test catches NaN and infinite components, which pass the first comparison.
        // Identity is returned so that a broken value does not spread through later products.
        if (m < 1e-12f || !std::isfinite(m)) return Quaternion();
        return {q.x / m, q.y / m, q.z / m, q.w / m};
    }
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    /// Inverse rotation (conjugate over the squared length); identity for a zero quaternion.
    static Quaternion Inverse(Quaternion q) {
        const float n = Dot(q, q);
        // n is a squared length, so this limit is the same length of 1e-12 that Normalize uses.
        // For a unit quaternion n is 1 and the result is the plain conjugate.
        if (n < 1e-24f) return Quaternion();
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }

    /// Rotation of angle degrees about axis (normalised here; a zero axis gives identity).
    static Quaternion AngleAxis(float angle, Vector3 axis) {
        const float m = axis.magnitude();
        if (m < 1e-6f) return Quaternion();
        const float half = angle * Mathf::Deg2Rad * 0.5f;
        // Dividing the sine by the axis length normalises the axis in the same step. For 90
        // degrees about (0, 2, 0), s is 0.7071 / 2 = 0.3536, so y becomes 0.7071 and w 0.7071.
        const float s = std::sin(half) / m;
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
    }
    /// Angle in degrees and unit axis of a rotation; the axis is x for (near) identity.
    void ToAngleAxis(float& angle, Vector3& axis) const {
        const Quaternion q = Normalize(*this);
        const float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
        // w is the cosine of half the angle, so the result runs from 0 to 360. A negative w reads
        // as more than half a turn: -0.7071 gives 2 * 135 = 270 degrees.
        angle = 2.0f * std::acos(cw) * Mathf::Rad2Deg;
        // This is the sine of half the angle, the factor by which the axis was scaled. Near zero
        // there is no rotation to read an axis from, so a fixed one is returned instead of
        // dividing by almost nothing.
        const float s = std::sqrt(std::max(0.0f, 1.0f - cw * cw));
        if (s < 1e-6f) axis = Vector3(1, 0, 0);
        else axis = Vector3(q.x / s, q.y / s, q.z / s);
    }

    /// Rotation from Euler angles in degrees: z first, then x, then y.
    static Quaternion Euler(float ex, float ey, float ez) {
        // Halving the angle and converting to radians are combined in one factor, pi / 360. The
        // work is done in double so that chaining Euler and eulerAngles loses as little as
        // possible.
        const double hx = static_cast<double>(ex) * (3.14159265358979323846 / 360.0);
        const double hy = static_cast<double>(ey) * (3.14159265358979323846 / 360.0);
        const double hz = static_cast<double>(ez) * (3.14159265358979323846 / 360.0);
        const double sx = std::sin(hx), cx = std::cos(hx);
        const double sy = std::sin(hy), cy = std::cos(hy);
        const double sz = std::sin(hz), cz = std::cos(hz);
        // Expanded Ry * Rx * Rz.
        return {static_cast<float>(cy * sx * cz + sy * cx * sz),
                static_cast<float>(sy * cx * cz - cy * sx * sz),
                static_cast<float>(cy * cx * sz - sy * sx * cz),
                static_cast<float>(cy * cx * cz + sy * sx * sz)};
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }

    /// Euler angles in degrees, each in [0, 360), that rebuild this rotation through Euler().
    /// At the poles (x = +-90) z is reported as 0 and y carries the whole turn.
    Vector3 eulerAngles() const {
        const double n = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                                   static_cast<double>(z) * z + static_cast<double>(w) * w);
        // The negated comparison also catches NaN. Input that cannot be normalised reports zero
        // angles, matching the identity that Normalize gives for it.
        if (!(n > 1e-12) || !std::isfinite(n)) return Vector3();
        const double qx = x / n, qy = y / n, qz = z / n, qw = w / n;
        // These are the elements of the rotation matrix, named by row and column. For Ry * Rx * Rz
        // they work out as m02 = sin y cos x, m22 = cos y cos x, m12 = -sin x, m10 = cos x sin z
        // and m11 = cos x cos z, and the angles are read back from these.
        const double m02 = 2.0 * (qx * qz + qw * qy);
        const double m12 = 2.0 * (qy * qz - qw * qx);
        const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
        const double m10 = 2.0 * (qx * qy + qw * qz);
        const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
        const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        const double m20 = 2.0 * (qx * qz - qw * qy);
        // The root gives cos x without its sign, so x is limited to -90..90 before wrapping. A
        // larger tilt comes back as an equivalent triple: Euler(120, 0, 0) reads as about (60,
        // 180, 180).
        const double cosX = std::sqrt(m02 * m02 + m22 * m22);
        const double rx = std::atan2(-m12, cosX);
        double ry, rz;
        // When cos x vanishes, all four elements used here are close to zero and atan2 would
        // return noise for y and z.
        if (cosX > 1e-6) {
            ry = std::atan2(m02, m22);
            rz = std::atan2(m10, m11);
        } else {
            // Looking straight up or down, y and z turn about the same line, so one must be
            // chosen. With z set to 0 the matrix is Ry * Rx, where m00 = cos y and -m20 = sin y.
            ry = std::atan2(-m20, m00);
            rz = 0.0;
        }
        constexpr double toDeg = 180.0 / 3.14159265358979323846;
        return {WrapDegrees(rx * toDeg), WrapDegrees(ry * toDeg), WrapDegrees(rz * toDeg)};
    }
    void SetEulerAngles(Vector3 e) { *this = Euler(e); }

    /// Rotation whose forward (z) is along forward and whose up is as close to upwards as possible.
    /// A zero forward gives identity; an upwards parallel to forward turns from z to forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3(0, 1, 0)) {
        const float fm = forward.magnitude();
        if (fm < 1e-6f || !std::isfinite(fm)) return Quaternion();
        const Vector3 f = forward / fm;
        // upwards needs no particular length, because the cross product is normalised afterwards.
        // In this left-handed system up x forward points right: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
        Vector3 r = Vector3::Cross(upwards, f);
        const float rm = r.magnitude();
        // A short cross product means upwards is zero or parallel to forward, so there is no
        // defined right side. The shortest turn from z is used and the roll follows from it.
        if (rm < 1e-6f) return FromToRotation(Vector3(0, 0, 1), f);
        r = r / rm;
        // f and r are unit length and at right angles, so u is unit length without normalising. It
        // is the part of upwards that is perpendicular to the view direction.
        const Vector3 u = Vector3::Cross(f, r);
        return FromBasis(r, u, f);
    }

    /// Shortest rotation turning direction from onto direction to; identity if either is zero.
    static Quaternion FromToRotation(Vector3 from, Vector3 to) {
        const Vector3 a = from.normalized();
        const Vector3 b = to.normalized();
        if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return Quaternion();
        const float d = Vector3::Dot(a, b);
        // Directions that already agree need no turn, and returning early gives an exact identity.
        if (d >= 1.0f - 1e-6f) return Quaternion();
        // For opposite directions both the cross product and 1 + d vanish, so the general formula
        // has nothing to normalise. Any axis at right angles to a serves for the half turn.
        if (d <= -1.0f + 1e-6f) {
            Vector3 axis = Vector3::Cross(Vector3(1, 0, 0), a);
            // If a lies along x, its cross product with x is almost zero, so y is used instead. a
            // cannot be close to both axes.
            if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3(0, 1, 0), a);
            axis.Normalize();
            return {axis.x, axis.y, axis.z, 0.0f};
        }
        const Vector3 c = Vector3::Cross(a, b);
        // The cross product has length sin(angle) and the last part is 1 + cos(angle). Their ratio
        // is the tangent of half the angle, so normalising gives the half-angle quaternion with no
        // trigonometric call. For a right angle, (c, 1) becomes 0.7071 for both parts.
        return Normalize(Quaternion(c.x, c.y, c.z, 1.0f + d));
    }
    void SetFromToRotation(Vector3 from, Vector3 to) { *this = FromToRotation(from, to); }
    void SetLookRotation(Vector3 view, Vector3 up = Vector3(0, 1, 0)) { *this = LookRotation(view, up); }

    /// Angle in degrees between two rotations: 0 when dot > 0.999999, else 2 acos(min(|dot|, 1)).
    static float Angle(Quaternion a, Quaternion b) {
        const float dot = std::min(std::fabs(Dot(a, b)), 1.0f);
        // The dot product is a half-angle cosine, hence the factor of 2. Rotations less than about
        // 0.16 degrees apart report exactly 0, which RotateTowards uses as its test for arrival.
        return dot > 0.999999f ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
    }

    /// Component-wise interpolation along the shorter way, normalised; t clamped.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t) {
        // Negating b leaves its rotation the same but puts it in the same half of the 4D sphere as
        // a. Without this the interpolation could go the long way round.
        if (Dot(a, b) < 0.0f) b = Quaternion(-b.x, -b.y, -b.z, -b.w);
        return Normalize(Quaternion(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                                    a.w + (b.w - a.w) * t));
    }
    /// Spherical interpolation along the shorter arc; t clamped.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
        // The angle computed below is right only for unit input, so both are normalised first.
        // After the sign flip d is never negative, and the arc covers at most 180 degrees of
        // rotation.
        a = Normalize(a);
        b = Normalize(b);
        float d = Dot(a, b);
        if (d < 0.0f) {
            b = Quaternion(-b.x, -b.y, -b.z, -b.w);
            d = -d;
        }
        // At this point the half angle is under about 1.8 degrees and its sine, used as a divisor
        // below, is getting small. Linear interpolation, normalised, is practically the same
        // there.
        if (d > 0.9995f) {
            return Normalize(Quaternion(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                                        a.w + (b.w - a.w) * t));
        }
        const float theta = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
        const float s = std::sin(theta);
        // The weights keep the turning speed constant as t advances. For rotations 90 degrees
        // apart theta is 45 degrees, and at t = 0.5 both weights are sin 22.5 / sin 45 = 0.541.
        const float wa = std::sin((1.0f - t) * theta) / s;
        const float wb = std::sin(t * theta) / s;
        return Normalize(Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                                    a.w * wa + b.w * wb));
    }
    /// Turns from towards to by at most maxDegreesDelta degrees (a negative delta turns away).
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
        const float angle = Angle(from, to);
        // Returning here prevents a division by zero and makes the last step end exactly on to.
        if (angle == 0.0f) return to;
        // The step becomes a fraction of the whole angle, capped at 1 so that it does not
        // overshoot: 30 of 90 degrees gives t = 1/3. A negative step gives a negative t, which
        // only the unclamped interpolation accepts.
        return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
    }

private:
    static float WrapDegrees(double deg) {
        // fmod keeps the sign of its input, so -90 stays -90 and needs the extra turn to become
        // 270.
        double r = std::fmod(deg, 360.0);
        if (r < 0.0) r += 360.0;
        float f = static_cast<float>(r);
        if (f >= 360.0f || f == 0.0f) f = 0.0f;  // no 360 from a tiny negative angle, no -0
        return f;
    }
    /// Rotation mapping x, y, z onto the orthonormal columns r, u, f.
    static Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
        // The vectors are the columns of the matrix, so the names read as row then column. The
        // vectors must be orthonormal and form a proper rotation, not a mirrored one.
        const float m00 = r.x, m01 = u.x, m02 = f.x;
        const float m10 = r.y, m11 = u.y, m12 = f.y;
        const float m20 = r.z, m21 = u.z, m22 = f.z;
        const float trace = m00 + m11 + m22;
        Quaternion q;
        // The trace equals 4w^2 - 1, so with a positive trace w is large enough to divide by and s
        // is 4w. Identity has trace 3, s = 4 and w = 1.
        if (trace > 0.0f) {
            const float s = std::sqrt(trace + 1.0f) * 2.0f;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            // With w small, the largest diagonal element tells which of x, y and z is largest, and
            // that one is computed first. This keeps s well away from zero. A half turn about y
            // has diagonal (-1, 1, -1), takes the next branch with s = 4 and gives y = 1.
            const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        // Evens out rounding in the input columns so that the result is unit length.
        return Normalize(q);
    }
    friend struct Matrix4x4;
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// Tests each component but not the length, so a zero quaternion passes.
inline bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------
struct Color32;

// A colour with float channels. Nothing limits them to [0, 1], so arithmetic may go outside that
// range; the clamping takes place on conversion to Color32. A default Color is transparent black,
// whereas the constructor with three channels gives an opaque one.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r0, float g0, float b0, float a0 = 1.0f) : r(r0), g(g0), b(b0), a(a0) {}
    /// Each channel / 255.
    constexpr Color(const Color32& c);  // NOLINT(google-explicit-constructor)
    /// From 8-bit channel values (0..255, clamped).
    static constexpr Color FromBytes(int r8, int g8, int b8, int a8 = 255) {
        return {Mathf::Clamp(r8, 0, 255) / 255.0f, Mathf::Clamp(g8, 0, 255) / 255.0f,
                Mathf::Clamp(b8, 0, 255) / 255.0f, Mathf::Clamp(a8, 0, 255) / 255.0f};
    }

    static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;

    constexpr float operator[](int i) const { return i <= 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    constexpr float& operator[](int i) { return i <= 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    constexpr bool Equals(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    /// Same colour with another alpha.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // The weights reflect how bright each channel looks to the eye and add up to 1, so white gives
    // 1. Alpha is ignored.
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    // Alpha is scaled along with the other channels, so halving a colour also makes it half
    // transparent. Use WithAlpha afterwards to keep the opacity.
    friend constexpr Color operator*(Color x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
    friend constexpr Color operator*(float d, Color x) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
    friend constexpr Color operator/(Color x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
    /// Equal within the vector tolerance (squared distance below 1e-10).
    friend constexpr bool operator==(Color x, Color y) {
        return Vector4::Dot(Vector4(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a),
                            Vector4(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a)) < 1e-10f;
    }
    friend constexpr bool operator!=(Color x, Color y) { return !(x == y); }

    static constexpr Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    /// Channel-wise lerp, t clamped.
    static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

    /// Colour from hue, saturation and value (each 0..1), alpha 1.
    static Color HSVToRGB(float h, float s, float v) {
        // The hue wraps, so 1.25 is the same as 0.25, and is then stretched over six sectors of
        // the colour wheel. An infinite hue turns into NaN here and is caught by the next test.
        h = Mathf::Repeat(h, 1.0f) * 6.0f;
        if (!(h >= 0.0f)) h = 0.0f;  // NaN hue reads as red rather than an undefined conversion
        // Repeat can return its upper limit, making h exactly 6, so the sector is capped at 5.
        // Then f is 1 and q equals p, which is again the red of sector 0.
        const int sector = h >= 5.0f ? 5 : static_cast<int>(h);
        // f is the position inside the sector. p is the weakest channel, while q falls and t rises
        // across the sector. Hue 0.5 at full saturation and value gives h = 3, f = 0, p = 0 and q
        // = 1, so case 3 returns (0, 1, 1), which is cyan.
        const float f = h - static_cast<float>(sector);
        const float p = v * (1.0f - s);
        const float q = v * (1.0f - s * f);
        const float t = v * (1.0f - s * (1.0f - f));
        switch (sector) {
            case 0: return {v, t, p, 1.0f};
            case 1: return {q, v, p, 1.0f};
            case 2: return {p, v, t, 1.0f};
            case 3: return {p, q, v, 1.0f};
            case 4: return {t, p, v, 1.0f};
            default: return {v, p, q, 1.0f};
        }
    }
};

// A colour with one byte per channel and exact equality. It converts implicitly to and from Color;
// a byte value survives the trip through Color, because dividing by 255, multiplying again and
// rounding returns the same number.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r0, std::uint8_t g0, std::uint8_t b0, std::uint8_t a0) : r(r0), g(g0), b(b0), a(a0) {}
    /// Each channel clamped to [0, 1], times 255, rounded (NaN reads as 0).
    Color32(const Color& c)  // NOLINT(google-explicit-constructor)
        : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

    constexpr bool operator==(const Color32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color32& o) const { return !(*this == o); }

    /// Channel-wise lerp, t clamped.
    static Color32 Lerp(Color32 x, Color32 y, float t) {
        // Clamp01 lets NaN through, and converting NaN to a byte is undefined, so it is replaced
        // by 0 first. With t in [0, 1] each result stays between the two bytes.
        t = std::isnan(t) ? 0.0f : Mathf::Clamp01(t);
        return {LerpByte(x.r, y.r, t), LerpByte(x.g, y.g, t), LerpByte(x.b, y.b, t), LerpByte(x.a, y.a, t)};
    }

private:
    static std::uint8_t ToByte(float v) {
        if (!(v > 0.0f)) return 0;  // NaN and negatives
        // The upper limit is applied before scaling, so infinity becomes 255. Halves go to the
        // even neighbour: 0.5 * 255 = 127.5 gives 128.
        return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Min(v, 1.0f) * 255.0f));
    }
    static std::uint8_t LerpByte(std::uint8_t x, std::uint8_t y, float t) {
        // The cast drops the fraction instead of rounding, so halfway from 0 to 255 is 127, not
        // the 128 that converting a Color of 0.5 gives. Subtracting as floats allows y to be below
        // x.
        return static_cast<std::uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t);
    }
};

constexpr Color::Color(const Color32& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
// This yellow is not (1, 1, 0): the channels correspond to the bytes 255, 235 and 4.
inline constexpr Color Color::yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

// ---------------------------------------------------------------------------------------------
// Rect (2D, x/y is the minimum corner)
// ---------------------------------------------------------------------------------------------
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    // width and height may be negative. The accessors for minimum and maximum sort the edges, so
    // code that needs real edges should use them rather than x and y.
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x0, float y0, float w0, float h0) : x(x0), y(y0), width(w0), height(h0) {}
    constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
    // The arguments are not sorted. Passing them the wrong way round stores a negative size, which
    // the edge accessors then undo.
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    // With x = 5 and width = -3 the edges are 5 and 2, so xMin is 2 and xMax is 5.
    constexpr float xMin() const { return Mathf::Min(x, x + width); }
    constexpr float xMax() const { return Mathf::Max(x, x + width); }
    constexpr float yMin() const { return Mathf::Min(y, y + height); }
    constexpr float yMax() const { return Mathf::Max(y, y + height); }
    // Returns the stored corner, which differs from min() when a size is negative.
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }

    /// Inside when min <= p < max on both axes (a negative width or height is treated as flipped).
    constexpr bool Contains(Vector2 p) const {
        // Leaving out the upper edges means that two rectangles side by side never both contain a
        // point on their shared border. A rectangle without area contains nothing.
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    /// Strict overlap of the interiors.
    constexpr bool Overlaps(const Rect& o) const {
        // Rectangles that merely share an edge do not overlap, unlike Bounds, where touching
        // counts.
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    // Compares the stored fields exactly, so a flipped rectangle differs from an unflipped one
    // covering the same area.
    constexpr bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------------------------------------
// Bounds (axis-aligned box)
// ---------------------------------------------------------------------------------------------
struct Bounds {
    Vector3 center;
    // Half the edge lengths, which must not be negative: otherwise min() would exceed max() and
    // Contains would reject every point.
    Vector3 extents;

    constexpr Bounds() = default;
    /// size is the full edge lengths.
    constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr void SetSize(Vector3 s) { extents = s * 0.5f; }
    constexpr void SetMinMax(Vector3 mn, Vector3 mx) {
        // extents must be set first because center is derived from it. Growing a box from (-1, -1,
        // -1)..(1, 1, 1) to reach (3, 0, 0) gives extents (2, 1, 1) and center (1, 0, 0). A
        // default box is a point at the origin, so encapsulating into it keeps the origin inside.
        extents = (mx - mn) * 0.5f;
        center = mn + extents;
    }
    /// Grows to include point.
    constexpr void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
    /// Grows to include the whole of other.
    constexpr void Encapsulate(const Bounds& other) {
        // Two opposite corners are enough, because both boxes are aligned to the axes.
        Encapsulate(other.center - other.extents);
        Encapsulate(other.center + other.extents);
    }
    /// Grows every edge length by amount.
    constexpr void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    /// Inside or on the surface.
    constexpr bool Contains(Vector3 p) const {
        const Vector3 mn = min(), mx = max();
        return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
    }
    /// Touching counts as intersecting.
    constexpr bool Intersects(const Bounds& o) const {
        const Vector3 amn = min(), amx = max(), bmn = o.min(), bmx = o.max();
        // The boxes meet when their intervals meet on all three axes; a gap on a single axis is
        // enough to separate them.
        return amn.x <= bmx.x && amx.x >= bmn.x && amn.y <= bmx.y && amx.y >= bmn.y && amn.z <= bmx.z &&
               amx.z >= bmn.z;
    }
    /// Nearest point of the box to p (p itself when inside).
    constexpr Vector3 ClosestPoint(Vector3 p) const { return Vector3::Max(min(), Vector3::Min(max(), p)); }
    // Zero for points inside or on the surface. Being squared, it should be compared with a
    // squared radius.
    constexpr float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
    // Uses the tolerant comparison of Vector3 for both fields, so boxes within about 1e-5 are
    // equal.
    constexpr bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
    constexpr bool operator!=(const Bounds& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------------------------------------
// Ray and Plane
// ---------------------------------------------------------------------------------------------
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3(0, 0, 1);  ///< always unit length (zero stays zero)

    constexpr Ray() = default;
    /// direction is normalised.
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    // distance is in world units because the direction has unit length. Code that assigns
    // direction directly has to normalise it, or the distances from Plane::Raycast change scale.
    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// Points p with Dot(normal, p) + distance == 0.
struct Plane {
    // Must stay declared before distance: members are initialised in declaration order, and the
    // constructor from a point computes distance from the normalised normal. With normal (0, 2, 0)
    // and point (5, 3, 0) this gives (0, 1, 0) and -3.
    Vector3 normal = Vector3(0, 1, 0);
    float distance = 0.0f;

    constexpr Plane() = default;
    /// Plane through point with the given normal (normalised).
    Plane(Vector3 inNormal, Vector3 point) : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, point)) {}
    // d is stored as given, so it must refer to the unit normal, not to the length of inNormal. It
    // is the negated offset along the normal: the plane y = 3 facing up has d = -3.
    Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
    /// Plane through three points, facing by the left-hand rule (a, b, c clockwise seen from the front).
    static Plane FromPoints(Vector3 a, Vector3 b, Vector3 c) { return Plane(Vector3::Cross(b - a, c - a), a); }

    /// Signed distance: positive on the side the normal points to.
    constexpr float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
    // Points exactly on the plane count as not being on the front side.
    constexpr bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0.0f; }
    // Moves p back along the normal by its signed distance, which works from either side because
    // the sign carries the direction.
    constexpr Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
    /// Distance along the ray to the plane in enter. False when the ray runs parallel (enter 0) or
    /// the plane is behind the origin (enter negative).
    bool Raycast(const Ray& ray, float& enter) const {
        // Putting origin + direction * enter into the plane equation and solving for enter gives
        // toPlane / along. From (0, 5, 0) looking down at the plane y = 0, along is -1 and toPlane
        // is -5, so enter is 5.
        const float along = Vector3::Dot(ray.direction, normal);
        const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
        // Against zero the tolerance shrinks to a few denormal steps, so this mainly prevents a
        // division by zero. A ray at a very flat angle still gets a result, with a large enter.
        if (Mathf::Approximately(along, 0.0f)) {
            enter = 0.0f;
            return false;
        }
        enter = toPlane / along;
        // An origin lying exactly on the plane gives 0 and therefore false. Either side of the
        // plane can be hit.
        return enter > 0.0f;
    }
};

// ---------------------------------------------------------------------------------------------
// Matrix4x4 (column vectors: p' = M * p; m[row][col])
// ---------------------------------------------------------------------------------------------
struct Matrix4x4 {
    // Rows are contiguous in memory, although vectors are treated as columns; code that hands the
    // array to an interface expecting columns first must transpose it. A default matrix is all
    // zeros, not identity.
    float m[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};

    static const Matrix4x4 identity, zero;

    /// Element at row, col (0..3; out-of-range indexes are clamped).
    constexpr float operator()(int row, int col) const { return m[ClampIndex(row)][ClampIndex(col)]; }
    constexpr float& operator()(int row, int col) { return m[ClampIndex(row)][ClampIndex(col)]; }

    // For a TRS matrix, columns 0 to 2 are the scaled axes and column 3 is the translation.
    constexpr Vector4 GetColumn(int c) const {
        c = ClampIndex(c);
        return {m[0][c], m[1][c], m[2][c], m[3][c]};
    }
    constexpr Vector4 GetRow(int r) const {
        r = ClampIndex(r);
        return {m[r][0], m[r][1], m[r][2], m[r][3]};
    }
    constexpr void SetColumn(int c, Vector4 v) {
        c = ClampIndex(c);
        m[0][c] = v.x; m[1][c] = v.y; m[2][c] = v.z; m[3][c] = v.w;
    }
    constexpr void SetRow(int r, Vector4 v) {
        r = ClampIndex(r);
        m[r][0] = v.x; m[r][1] = v.y; m[r][2] = v.z; m[r][3] = v.w;
    }

    // As vectors stand on the right, a * b applies b first and then a. A parent matrix therefore
    // goes on the left of its child's local matrix.
    friend constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
        Matrix4x4 r;
#if defined(__GNUC__)
        // The vector types and memcpy cannot be used in constant expressions, so compile-time
        // products take the plain loop further down. Both paths must give equal results.
        if (!std::is_constant_evaluated()) {
            // Row i of the product is the sum over k of a[i][k] times row k of b, four lanes at once; each lane
            // adds in the order of the loop below (no fused multiply-add), so the results are the same bits.
            using Row = float __attribute__((vector_size(16)));
            Row rows[4];
            // Copying avoids assuming 16-byte alignment for the float array, which a direct vector
            // load through a cast pointer would need.
            for (int k = 0; k < 4; ++k) std::memcpy(&rows[k], b.m[k], sizeof(Row));
            for (int i = 0; i < 4; ++i) {
                // Each scalar is spread over all four lanes. Keep the order of the additions:
                // floating-point addition is not associative, so regrouping could change the last
                // bits and make this path differ from the loop.
                const Row sum = a.m[i][0] * rows[0] + a.m[i][1] * rows[1] + a.m[i][2] * rows[2] + a.m[i][3] * rows[3];
                std::memcpy(r.m[i], &sum, sizeof(Row));
            }
            return r;
        }
#endif
        // Used at compile time, and at run time by compilers without the vector extension.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        return r;
    }
    friend constexpr Vector4 operator*(const Matrix4x4& a, Vector4 v) {
        return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z + a.m[0][3] * v.w,
                a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z + a.m[1][3] * v.w,
                a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z + a.m[2][3] * v.w,
                a.m[3][0] * v.x + a.m[3][1] * v.y + a.m[3][2] * v.z + a.m[3][3] * v.w};
    }
    // Exact comparison of every element, with no tolerance; a matrix containing NaN is unequal to
    // itself.
    constexpr bool operator==(const Matrix4x4& o) const {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (m[i][j] != o.m[i][j]) return false;
        return true;
    }
    constexpr bool operator!=(const Matrix4x4& o) const { return !(*this == o); }

    /// Full projective transform of a point (divides by w; w == 0 leaves the xyz as computed).
    constexpr Vector3 MultiplyPoint(Vector3 p) const {
        // w is set to 1 so that the translation column takes part. For a TRS matrix the resulting
        // w is 1, and MultiplyPoint3x4 gives the same result with less work.
        const Vector4 r = *this * Vector4(p.x, p.y, p.z, 1.0f);
        if (r.w == 0.0f) return {r.x, r.y, r.z};
        return {r.x / r.w, r.y / r.w, r.z / r.w};
    }
    /// Affine transform of a point (ignores the bottom row).
    constexpr Vector3 MultiplyPoint3x4(Vector3 p) const {
        // The translation is added as it is and there is no division, so this suits TRS matrices
        // but not projections.
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    /// Transform of a direction (no translation).
    constexpr Vector3 MultiplyVector(Vector3 v) const {
        // Scale still applies, so the length may change. Surface normals under uneven scaling need
        // the inverse transpose instead, because this would tilt them.
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }

    constexpr Matrix4x4 transpose() const {
        Matrix4x4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
        return r;
    }

    /// Translation, rotation and scale: M = T * R * S.
    static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s) {
        // q must be unit length: the products below are the standard rotation matrix terms, which
        // assume it, and any other length would add scaling and skew.
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        Matrix4x4 r;
        // Each column of the rotation is multiplied by one scale component. That is R * S, so the
        // scale works along the object's own axes before the rotation.
        r.m[0][0] = (1.0f - 2.0f * (yy + zz)) * s.x;
        r.m[1][0] = (2.0f * (xy + wz)) * s.x;
        r.m[2][0] = (2.0f * (xz - wy)) * s.x;
        r.m[0][1] = (2.0f * (xy - wz)) * s.y;
        r.m[1][1] = (1.0f - 2.0f * (xx + zz)) * s.y;
        r.m[2][1] = (2.0f * (yz + wx)) * s.y;
        r.m[0][2] = (2.0f * (xz + wy)) * s.z;
        r.m[1][2] = (2.0f * (yz - wx)) * s.z;
        r.m[2][2] = (1.0f - 2.0f * (xx + yy)) * s.z;
        r.m[0][3] = pos.x;
        r.m[1][3] = pos.y;
        r.m[2][3] = pos.z;
        // The rest of the bottom row stays 0, which keeps the matrix affine: points keep w = 1 and
        // directions w = 0.
        r.m[3][3] = 1.0f;
        return r;
    }
    static Matrix4x4 Translate(Vector3 v) { return TRS(v, Quaternion(), Vector3(1, 1, 1)); }
    static Matrix4x4 Rotate(Quaternion q) { return TRS(Vector3(), q, Vector3(1, 1, 1)); }
    static Matrix4x4 Scale(Vector3 s) { return TRS(Vector3(), Quaternion(), s); }

    constexpr Vector3 GetPosition() const { return {m[0][3], m[1][3], m[2][3]}; }
    /// Column lengths of the upper 3x3 (sign of a mirroring scale is not recovered).
    Vector3 lossyScale() const {
        // The columns are the rotated axes times their scale, so their lengths give the scale
        // back. Lengths are never negative, so a scale of -2 reads as 2.
        return {Vector3(m[0][0], m[1][0], m[2][0]).magnitude(), Vector3(m[0][1], m[1][1], m[2][1]).magnitude(),
                Vector3(m[0][2], m[1][2], m[2][2]).magnitude()};
    }
    /// Rotation part of a TRS matrix.
    Quaternion rotation() const {
        // LookRotation normalises the z and y columns, which removes positive scale. The x column
        // is not consulted, so a mirrored x axis leaves the result unchanged, and a zero z scale
        // gives identity.
        return Quaternion::LookRotation(Vector3(m[0][2], m[1][2], m[2][2]), Vector3(m[0][1], m[1][1], m[2][1]));
    }

    constexpr float determinant() const {
        // s0 to s5 are the 2x2 determinants of the two upper rows and c0 to c5 those of the two
        // lower rows. Pairing each with its complement gives the 4x4 determinant from twelve small
        // ones, and inverse uses the same set.
        const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
        const float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
        const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
        const float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
        const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
        const float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
        const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
        const float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
        const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
        const float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
        const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
        const float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
        return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    }

    /// General inverse; the zero matrix when this one is singular (or not finite).
    Matrix4x4 inverse() const {
        const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
        const float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
        const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
        const float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
        const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
        const float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
        const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
        const float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
        const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
        const float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
        const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
        const float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
        const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
        // The comparison with zero is exact, so a nearly singular matrix is still inverted, with
        // large and imprecise elements. The zero matrix as a result lets the caller detect
        // failure, since no invertible matrix has it as its inverse.
        if (det == 0.0f || !std::isfinite(det)) return Matrix4x4();
        const float inv = 1.0f / det;
        Matrix4x4 r;
        // Each element is a cofactor, already transposed, divided by the determinant. Reusing the
        // 2x2 determinants leaves three products per element. The signs alternate like a
        // chessboard, so a changed term must keep its place in that pattern.
        r.m[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * inv;
        r.m[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * inv;
        r.m[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * inv;
        r.m[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * inv;
        r.m[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * inv;
        r.m[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * inv;
        r.m[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * inv;
        r.m[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * inv;
        r.m[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * inv;
        r.m[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * inv;
        r.m[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * inv;
        r.m[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * inv;
        r.m[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * inv;
        r.m[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * inv;
        r.m[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * inv;
        r.m[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * inv;
        return r;
    }

    /// Inverse of a TRS matrix built from its parts: S^-1 * R^-1 * T^-1. A zero scale axis maps to 0.
    static Matrix4x4 InverseTRS(Vector3 pos, Quaternion q, Vector3 s) {
        // A zero scale has no reciprocal, and 0 flattens that axis instead of producing
        // infinities. The general inverse would give up on such a matrix and return all zeros.
        const Vector3 inv(s.x != 0.0f ? 1.0f / s.x : 0.0f, s.y != 0.0f ? 1.0f / s.y : 0.0f,
                          s.z != 0.0f ? 1.0f / s.z : 0.0f);
        const Matrix4x4 ri = Rotate(Quaternion::Inverse(q));
        // Undoing T * R * S reverses the order, so the inverse scale stands on the left. Both
        // factors are affine, so the bottom row of the product is already (0, 0, 0, 1).
        Matrix4x4 r = Scale(inv) * ri;
        // The translation is undone before rotation and scale, so -pos has to go through both.
        // With pos (5, 0, 0), no rotation and scale 2, x = 1 maps to 7; here t.x is -2.5, and 7 *
        // 0.5 - 2.5 returns 1.
        const Vector3 t = r.MultiplyVector(-pos);
        r.m[0][3] = t.x;
        r.m[1][3] = t.y;
        r.m[2][3] = t.z;
        return r;
    }

private:
    // Keeps every access inside the 4x4 array: a wrong index reads or writes an edge element
    // instead of memory outside it.
    static constexpr int ClampIndex(int i) { return i < 0 ? 0 : (i > 3 ? 3 : i); }
};

// The lambda runs at compile time, because a default matrix is all zeros and the diagonal has to
// be filled in before the constant is fixed.
inline constexpr Matrix4x4 Matrix4x4::identity = [] {
    Matrix4x4 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
    return r;
}();
inline constexpr Matrix4x4 Matrix4x4::zero{};

}  // namespace Engine
