#pragma once
// The per-frame state hash of the determinism tests: FNV-1a (64-bit) over the bytes of plain values, added
// in order. Two runs that add the same values in the same order give the same hash; one changed bit in any
// value changes it. Vectors and quaternions (anything with x, y and maybe z, w members) add their components
// in that order, so padding never takes part.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace HalvixGames::TestSupport {

class StateHash {
public:
    StateHash& Add(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
        return *this;
    }
    template <class T>
        requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
    StateHash& Add(T value) {
        return Add(&value, sizeof value);
    }
    StateHash& Add(std::string_view text) { return Add(text.data(), text.size()); }
    StateHash& Add(const std::string& text) { return Add(std::string_view(text)); }
    template <class V>
        requires(!std::is_arithmetic_v<V> && requires(const V& v) {
            v.x;
            v.y;
        })
    StateHash& Add(const V& v) {
        Add(v.x), Add(v.y);
        if constexpr (requires { v.z; }) Add(v.z);
        if constexpr (requires { v.w; }) Add(v.w);
        return *this;
    }

    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

/// "0x" and 16 hex digits: the form pinned values are written in.
inline std::string HexText(std::uint64_t value) {
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace HalvixGames::TestSupport
