#pragma once
// Analytics event parameters: an insertion-ordered dictionary from parameter name to a loosely typed value
// (null, bool, 32- and 64-bit integers, float, double, text, or an enumeration value with its member name).
// The order of entries is kept: log lines and the cloud analytics parameters follow it.
// Plain values; safe anywhere.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "sdk/call_log.h"
#include "sdk/cloud.h"

namespace HalvixGames::Framework::Analytics {

namespace detail {
/// An enumeration with a ToText(E) found by argument-dependent look-up.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { std::string(ToText(e)); };
template <NamedEnum E>
std::string EnumText(E e) {
    return std::string(ToText(e));
}
}  // namespace detail

/// An enumeration value kept with the name of its member.
struct EnumValue {
    std::string name;
    std::int64_t value = 0;
    friend bool operator==(const EnumValue&, const EnumValue&) = default;
};

class ParamValue {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.ParamValue";
    enum class Kind { Null, Bool, Int, Long, Float, Double, String, Enum };

    /// A null value.
    ParamValue() = default;
    ParamValue(std::nullptr_t) {}                    // NOLINT(google-explicit-constructor)
    ParamValue(bool v) : value_(v) {}                // NOLINT(google-explicit-constructor)
    ParamValue(float v) : value_(v) {}               // NOLINT(google-explicit-constructor)
    ParamValue(double v) : value_(v) {}              // NOLINT(google-explicit-constructor)
    ParamValue(std::string v) : value_(std::move(v)) {}  // NOLINT(google-explicit-constructor)
    ParamValue(std::string_view v) : value_(std::string(v)) {}  // NOLINT(google-explicit-constructor)
    /// A null pointer gives a null value.
    ParamValue(const char* v) {  // NOLINT(google-explicit-constructor)
        if (v != nullptr) value_ = std::string(v);
    }
    ParamValue(EnumValue v) : value_(std::move(v)) {}  // NOLINT(google-explicit-constructor)
    /// Signed types of up to 32 bits are Int, wider ones and unsigned ones Long; an unsigned value beyond the
    /// 64-bit signed range is kept as a Double.
    template <std::integral T>
        requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    ParamValue(T v) {  // NOLINT(google-explicit-constructor)
        if constexpr (std::is_signed_v<T> && sizeof(T) <= sizeof(std::int32_t)) {
            value_ = static_cast<int>(v);
        } else if constexpr (std::is_signed_v<T>) {
            value_ = static_cast<long long>(v);
        } else if (static_cast<unsigned long long>(v) <= static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
            value_ = static_cast<long long>(v);
        } else {
            value_ = static_cast<double>(v);
        }
    }
    /// An enumeration with a ToText(E) found by look-up keeps its member name.
    template <detail::NamedEnum E>
    ParamValue(E v)  // NOLINT(google-explicit-constructor)
        : value_(EnumValue{detail::EnumText(v), static_cast<std::int64_t>(v)}) {}

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool IsNull() const { return kind() == Kind::Null; }

    /// The value's text: "" for null, "True" / "False", invariant shortest numbers, the member name of an
    /// enumeration value, text as is.
    std::string ToText() const;
    /// The value as JSON: null, bool, integer, number (a float keeps its shortest digits), text; an
    /// enumeration value as its member name.
    Sdk::Args ToJson() const;

    /// The stored alternative (null when the kind differs).
    template <class T>
    const T* Get() const {
        return std::get_if<T>(&value_);
    }

    friend bool operator==(const ParamValue&, const ParamValue&) = default;

private:
    std::variant<std::monostate, bool, int, long long, float, double, std::string, EnumValue> value_;
};

class EventParams {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.EventParams";
    using Entry = std::pair<std::string, ParamValue>;

    EventParams() = default;
    /// Entries in the given order; a repeated name keeps its first place and takes the later value.
    EventParams(std::initializer_list<Entry> entries);

    /// Appends an entry; false (nothing changed) when the name is present already.
    bool Add(std::string name, ParamValue value);
    /// Replaces the value of a present name (keeping its place) or appends the entry.
    void Set(std::string name, ParamValue value);
    /// Removes an entry; false when absent.
    bool Remove(std::string_view name);
    /// The value of a name, or null. The pointer lives until the next change.
    const ParamValue* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    /// A JSON object with the entries in order.
    Sdk::Args ToJson() const;
    /// (name, text) pairs in order, for services that take text only. Null values are left out: they have
    /// no text form there.
    Sdk::TextParams ToTextParams() const;

    friend bool operator==(const EventParams&, const EventParams&) = default;

private:
    std::vector<Entry> entries_;
};

}  // namespace HalvixGames::Framework::Analytics
