// Type registry storage, field tables, and the value types of the built-in field kinds.

#include "engine/registry.h"


#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <typeindex>
#include <unordered_map>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/ui.h"  // the engine's own UI types register with this file

namespace Engine {

using nlohmann::json;

namespace detail {

// NewType, FinishType and the setters below reach the members of TypeInfo through here, so the
// access is gathered in one struct instead of being granted to each free function.
struct RegistryAccess {
    // The caller owns the result; NewType puts it into Storage::types, whose unique_ptr then
    // deletes it.
    static TypeInfo* Make() { return new TypeInfo(); }
    static void SetCategory(TypeInfo& t, TypeCategory c) { t.category_ = c; }
    static void SetCppType(TypeInfo& t, const std::type_info& type) { t.cppType_ = &type; }
    // Only the address is kept, so the base has to outlive the derived type. Types made by NewType
    // do, as they stay in Storage until it is destroyed.
    static void SetBase(TypeInfo& t, const TypeInfo& b) { t.base_ = &b; }
    static void SetFactories(TypeInfo& t, Component* (*addTo)(GameObject&),
                             std::unique_ptr<ScriptableObject> (*createAsset)(),
                             std::unique_ptr<Transform> (*createTransform)(), void* (*cast)(Object&)) {
        t.addTo_ = addTo;
        t.createAsset_ = createAsset;
        t.createTransform_ = createTransform;
        t.cast_ = cast;
    }
    static bool Named(const TypeInfo& t) { return !t.name_.empty(); }
    static void Name(TypeInfo& t, std::string n) { t.SetName(std::move(n)); }
};

namespace {

// types owns the TypeInfo objects and the three maps only point at them. A type enters byType when
// NewType makes it, but the two name maps only when SetName runs.
struct Storage {
    std::deque<std::unique_ptr<TypeInfo>> types;  // registration order, stable addresses
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::map<std::string, TypeInfo*, std::less<>> byName;
    // A multimap, because types from different namespaces may share their last name part;
    // Registry::Find has to see such a clash to refuse it.
    std::multimap<std::string, TypeInfo*, std::less<>> byShortName;
};

// Built on the first call, so a registration that runs during static initialisation finds it ready
// whatever the order of the source files.
Storage& Store() {
    static Storage s;
    return s;
}

// "Game.Ui.Button" gives "Button", and a name without a dot is returned whole. The result is a
// view into the argument and lives no longer than its text.
std::string_view ShortOf(std::string_view full) {
    const std::size_t dot = full.find_last_of('.');
    return dot == std::string_view::npos ? full : full.substr(dot + 1);
}

}  // namespace

// Makes at most one TypeInfo for a C++ type, which lets IsA compare addresses. On a repeated call
// the first object comes back and the category passed now is ignored.
TypeInfo& NewType(const std::type_info& cppType, TypeCategory category) {
    Storage& s = Store();
    // operator[] adds a null entry for a new type, and the reference is filled in further down. It
    // stays valid until then because nothing else is added to byType in between.
    auto& slot = s.byType[std::type_index(cppType)];
    if (slot) return *slot;  // the same C++ type seen through another path
    TypeInfo* t = RegistryAccess::Make();
    RegistryAccess::SetCategory(*t, category);
    RegistryAccess::SetCppType(*t, cppType);
    s.types.emplace_back(t);
    slot = t;
    return *t;
}

// Supplies a name derived from the C++ type only when none was set, so it belongs at the end of a
// registration, after a name of its own has had the chance to be given.
void FinishType(TypeInfo& info) {
    if (!RegistryAccess::Named(info)) RegistryAccess::Name(info, DottedTypeName(info.cppType()));
}

// A null function switches the matching ability off: AddTo then logs an error, while CreateAsset,
// CreateTransform and Cast return null.
void SetFactories(TypeInfo& info, Component* (*addTo)(GameObject&), std::unique_ptr<ScriptableObject> (*createAsset)(),
                  std::unique_ptr<Transform> (*createTransform)(), void* (*cast)(Object&)) {
    RegistryAccess::SetFactories(info, addTo, createAsset, createTransform, cast);
}

void SetBase(TypeInfo& info, const TypeInfo& base) { RegistryAccess::SetBase(info, base); }

namespace {
// Lets a field declared on a base class work on a pointer to the derived class. Each call first
// converts the instance with up_ and then forwards to the base field, because with several bases
// the base part may start at another address than the whole object.
class InheritedField final : public FieldInfo {
public:
    InheritedField(const FieldInfo& base, void* (*up)(void*)) : FieldInfo(base.name(), base.valueType()), base_(base), up_(up) {}
    void* Address(void* instance) const override { return base_.Address(up_(instance)); }
    bool Read(const json& j, void* instance, FieldReader& r) const override { return base_.Read(j, up_(instance), r); }
    json Write(const void* instance, FieldWriter& w) const override {
        // up_ takes a plain void*, so const is cast away for the address conversion only; the base
        // field's Write receives a const pointer again.
        return base_.Write(up_(const_cast<void*>(instance)), w);
    }
    void Copy(const void* from, void* to, const FieldCopier& c) const override {
        base_.Copy(up_(const_cast<void*>(from)), up_(to), c);
    }

private:
    // Held by reference, so the base type's field must stay alive as long as this one.
    const FieldInfo& base_;
    void* (*up_)(void*);
};
}  // namespace

// The new field gets its owner when the derived type takes it in AddField. Get and Set on an
// object therefore cast to the derived type before up_ goes on to the base.
std::unique_ptr<FieldInfo> InheritField(const FieldInfo& baseField, void* (*upcast)(void*)) {
    return std::make_unique<InheritedField>(baseField, upcast);
}

// Works for unregistered types too, so error messages can name any C++ type.
std::string NameOf(const std::type_info& type) {
    if (const TypeInfo* t = Registry::TypeOf(type)) return t->name();
    return DottedTypeName(type);
}

// Game objects, transforms and templates have fixed names. Components and assets leave the switch
// and are named after the concrete target type.
std::string RefTargetName(RefCategory category, const std::type_info& target) {
    switch (category) {
        case RefCategory::GameObject: return "GameObject";
        case RefCategory::Transform: return "Transform";
        case RefCategory::Template: return "Template";
        case RefCategory::Component:
        case RefCategory::Asset: break;
    }
    return NameOf(target);
}

// Describes an unexpected JSON value for an error message. Objects and lists are named by kind
// only, since their full text could be very long.
std::string Got(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::object: return "an object";
        case json::value_t::array: return "a list";
        case json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case json::value_t::string: {
            const std::string& s = j.get_ref<const std::string&>();
            // The limit of 37 leaves room for the three dots within the same 40.
            if (s.size() > 40) return QuotedJson(std::string(Utf8Prefix(s, 37)) + "...");
            return QuotedJson(s);
        }
        default: return JsonText(j);
    }
}

// Nested structs are read by recursion, from ReadStructJson through ReadFields to the fields and
// back, so a limit on the depth bounds the stack use. Depth 512 still passes and 513 is refused.
bool CheckDepth(FieldReader& r) {
    if (r.depth() <= 512) return true;
    r.Error("nested too deeply");
    return false;
}

// Accepts a member name or an integer. The integer is not compared with the known members, so a
// value without a name passes. Without type information no name can match, and only integers are
// accepted. On failure out keeps its value.
bool ReadEnumJson(const json& j, const TypeInfo* info, std::int64_t& out, FieldReader& r) {
    const std::string typeName = info ? info->name() : std::string("enum");
    if (j.is_string()) {
        const auto& name = j.get_ref<const std::string&>();
        if (info)
            if (auto v = info->EnumValue(name)) {
                out = *v;
                return true;
            }
        std::string members;
        if (info)
            for (const auto& m : info->enumMembers()) members += (members.empty() ? "" : ", ") + m.name;
        r.Error(typeName + " has no member \"" + name + "\"" + (members.empty() ? "" : " (members: " + members + ")"));
        return false;
    }
    if (j.is_number_integer()) {
        // Values above the largest int64, such as 9223372036854775808, would turn negative in the
        // conversion below, so they are refused first.
        if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            r.Error("enum value " + JsonText(j) + " is out of range for " + typeName);
            return false;
        }
        out = j.get<std::int64_t>();
        return true;
    }
    r.Error("expected a member name of " + typeName + ", got " + Got(j));
    return false;
}

// Falls back to the plain number when no member has the value; ReadEnumJson takes both forms, so
// either can be read back. Among members that share a value, the one added first gives the name.
json WriteEnumJson(const TypeInfo* info, std::int64_t value) {
    if (info)
        if (const std::string* n = info->EnumName(value)) return *n;
    return value;
}

// True means that the value was an object within the depth limit. Problems in single fields go to
// the reader while the remaining fields are still read, so a caller that needs full success has to
// ask the reader.
bool ReadStructJson(const json& j, const TypeInfo& info, void* instance, FieldReader& r) {
    if (!j.is_object()) {
        r.Error("expected an object with the fields of " + info.name() + ", got " + Got(j));
        return false;
    }
    if (!CheckDepth(r)) return false;
    info.ReadFields(j, instance, r);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Built-in value types

namespace {

/// A number, or one of the texts "NaN", "Infinity", "-Infinity" (JSON has no literal for them).
bool ReadNumber(const json& j, double& out, FieldReader& r) {
    if (j.is_number()) {
        out = j.get<double>();
        return true;
    }
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") {
            out = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        if (s == "Infinity") {
            out = std::numeric_limits<double>::infinity();
            return true;
        }
        if (s == "-Infinity") {
            out = -std::numeric_limits<double>::infinity();
            return true;
        }
    }
    r.Error("expected a number, got " + Got(j));
    return false;
}

bool ReadFloat(const json& j, float& out, FieldReader& r) {
    double d = 0.0;
    if (!ReadNumber(j, d, r)) return false;
    // Finite values beyond the float range, such as 1e39, are refused because the cast would be
    // undefined. Infinity and NaN get past the test on purpose, since a float can hold them.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        r.Error("number " + JsonText(j) + " is out of range for a float");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Must use the same three texts that ReadNumber recognises.
json DoubleJson(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    return d;
}

/// Floats are written through their shortest text so 0.1f reads "0.1", not 0.10000000149011612.
json FloatJson(float f) {
    if (!std::isfinite(f)) return DoubleJson(static_cast<double>(f));
    double d = static_cast<double>(f);
    TryParseDouble(ToText(f), d);
    return d;
}

// Handles the three ways the JSON library stores a number. For an int field, 7 and 7.0 are
// accepted, while 7.5 and 2147483648 are refused. out is written only on success.
template <class I>
bool ReadInteger(const json& j, I& out, FieldReader& r) {
    // One common type for the limits lets signed, unsigned and floating input be compared without
    // a sign conversion.
    constexpr auto lo = static_cast<long double>(std::numeric_limits<I>::min());
    constexpr auto hi = static_cast<long double>(std::numeric_limits<I>::max());
    // Has to come before the test below, because is_number_integer is true for unsigned values as
    // well.
    if (j.is_number_unsigned()) {
        const std::uint64_t u = j.get<std::uint64_t>();
        if (static_cast<long double>(u) > hi) {
            r.Error("number " + JsonText(j) + " is out of range for " + (sizeof(I) == 4 ? "an int" : "an int64"));
            return false;
        }
        out = static_cast<I>(u);
        return true;
    }
    if (j.is_number_integer()) {
        const std::int64_t v = j.get<std::int64_t>();
        if (static_cast<long double>(v) < lo || static_cast<long double>(v) > hi) {
            r.Error("number " + JsonText(j) + " is out of range for " + (sizeof(I) == 4 ? "an int" : "an int64"));
            return false;
        }
        out = static_cast<I>(v);
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Whole numbers written with a fraction part (3.0) are fine; the range test keeps the cast defined.
        if (std::isfinite(d) && std::floor(d) == d && static_cast<long double>(d) >= lo &&
            static_cast<long double>(d) < hi + 1.0L) {
            out = static_cast<I>(d);
            return true;
        }
        r.Error("expected an integer, got " + JsonText(j));
        return false;
    }
    r.Error("expected an integer, got " + Got(j));
    return false;
}

/// Reads N floats from [a, b, ...] (exactly N) or {"x": .., "y": ..} (missing keys keep out's values).
template <std::size_t N>
bool ReadFloats(const json& j, float (&out)[N], const char* const (&keys)[N], const char* what, FieldReader& r) {
    // Reading goes into a copy, so an error in the third number does not leave the first two
    // already changed in out.
    float tmp[N];
    for (std::size_t i = 0; i < N; ++i) tmp[i] = out[i];
    if (j.is_array()) {
        if (j.size() != N) {
            r.Error(std::string("expected ") + what + " as a list of " + std::to_string(N) + " numbers, got " +
                    std::to_string(j.size()) + " values");
            return false;
        }
        for (std::size_t i = 0; i < N; ++i) {
            // Adds the position to the reader's path for the time of this element, so an error
            // names the exact number and not just the field.
            FieldReader::Scope at(r, i);
            if (!ReadFloat(j[i], tmp[i], r)) return false;
        }
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            FieldReader::Scope at(r, it.key());
            // Looks for the key's place in keys, which is also its place in the result. k reaches
            // N when the key is unknown, and a misspelt key is then reported instead of being
            // ignored.
            std::size_t k = 0;
            while (k < N && it.key() != keys[k]) ++k;
            if (k == N) {
                r.Error(std::string("unknown key \"") + it.key() + "\" of " + what);
                return false;
            }
            if (!ReadFloat(it.value(), tmp[k], r)) return false;
        }
    } else {
        r.Error(std::string("expected ") + what + " as a list of " + std::to_string(N) + " numbers, got " + Got(j));
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) out[i] = tmp[i];
    return true;
}

// Copies by plain assignment. The FieldCopier is not used, because the value types built on this
// class hold no references to other objects that would need translating.
template <class T>
class SimpleType : public ValueType {
public:
    void Copy(const void* from, void* to, const FieldCopier&) const override {
        *static_cast<T*>(to) = *static_cast<const T*>(from);
    }
};

// Strict about the type: 0, 1 and the text "true" are refused. Loose spellings are accepted in
// FieldInfo::SetText, which turns them into a JSON boolean first.
class BoolValue final : public SimpleType<bool> {
public:
    FieldKind kind() const override { return FieldKind::Bool; }
    std::string typeName() const override { return "bool"; }
    bool Read(const json& j, void* v, FieldReader& r) const override {
        if (!j.is_boolean()) {
            r.Error("expected true or false, got " + Got(j));
            return false;
        }
        *static_cast<bool*>(v) = j.get<bool>();
        return true;
    }
    json Write(const void* v, FieldWriter&) const override { return *static_cast<const bool*>(v); }
};

template <class I>
class IntegerValue final : public SimpleType<I> {
public:
    FieldKind kind() const override { return sizeof(I) == 4 ? FieldKind::Int : FieldKind::Int64; }
    std::string typeName() const override { return sizeof(I) == 4 ? "int" : "int64"; }
    bool Read(const json& j, void* v, FieldReader& r) const override {
        return ReadInteger(j, *static_cast<I*>(v), r);
    }
    // Widening to int64 gives the same JSON number type for every I.
    json Write(const void* v, FieldWriter&) const override { return static_cast<std::int64_t>(*static_cast<const I*>(v)); }
};

class FloatValue final : public SimpleType<float> {
public:
    FieldKind kind() const override { return FieldKind::Float; }
    std::string typeName() const override { return "float"; }
    bool Read(const json& j, void* v, FieldReader& r) const override { return ReadFloat(j, *static_cast<float*>(v), r); }
    json Write(const void* v, FieldWriter&) const override { return FloatJson(*static_cast<const float*>(v)); }
};

class DoubleValue final : public SimpleType<double> {
public:
    FieldKind kind() const override { return FieldKind::Double; }
    std::string typeName() const override { return "double"; }
    bool Read(const json& j, void* v, FieldReader& r) const override {
        return ReadNumber(j, *static_cast<double*>(v), r);
    }
    json Write(const void* v, FieldWriter&) const override { return DoubleJson(*static_cast<const double*>(v)); }
};

// Takes only JSON text; a number or boolean is refused rather than converted.
class StringValue final : public SimpleType<std::string> {
public:
    FieldKind kind() const override { return FieldKind::String; }
    std::string typeName() const override { return "string"; }
    bool Read(const json& j, void* v, FieldReader& r) const override {
        if (!j.is_string()) {
            r.Error("expected a string, got " + Got(j));
            return false;
        }
        *static_cast<std::string*>(v) = j.get<std::string>();
        return true;
    }
    json Write(const void* v, FieldWriter&) const override { return *static_cast<const std::string*>(v); }
};

// The order in these tables is the order of the floats that ReadFloats fills, so entry i names the
// value that ends up in index i.
constexpr const char* kXY[2] = {"x", "y"};
constexpr const char* kXYZ[3] = {"x", "y", "z"};
constexpr const char* kXYZW[4] = {"x", "y", "z", "w"};
// A table of its own, because ReadFloats takes the expected length from the table and a list must
// have exactly that many numbers.
constexpr const char* kRGB[3] = {"r", "g", "b"};
constexpr const char* kRGBA[4] = {"r", "g", "b", "a"};

class Vector2Value final : public SimpleType<Vector2> {
public:
    FieldKind kind() const override { return FieldKind::Vector2; }
    std::string typeName() const override { return "Vector2"; }
    bool Read(const json& j, void* v, FieldReader& r) const override {
        // Starts from zeros and not from the field's present value, so a key left out of the
        // object form becomes 0: {"y": 3} gives (0, 3). The other vector types do the same.
        float f[2] = {0, 0};
        if (!ReadFloats(j, f, kXY, "a Vector2", r)) return false;
        *static_cast<Vector2*>(v) = Vector2(f[0], f[1]);
        return true;
    }
    json Write(const void* v, FieldWriter&) const override {
        const auto& p = *static_cast<const Vector2*>(v);
        return json::array({FloatJson(p.x), FloatJson(p.y)});
    }
};

class Vector3Value final : public SimpleType<Vector3> {
public:
    FieldKind kind() const override { return FieldKind::Vector3; }
    std::string typeName() const override { return "Vector3"; }
    bool Read(const json& j, void* v, FieldReader& r) const override {
        float f[3] = {0, 0, 0};
        if (!ReadFloats(j, f, kXYZ, "a Vector3", r)) return false;
        *static_cast<Vector3*>(v) = Vector3(f[0], f[1], f[2]);
        return true;
    }
    json Write(const void* v, FieldWriter&) const override {
        const auto& p = *static_cast<const Vector3*>(v);
        return json::array({FloatJson(p.x), FloatJson(p.y), FloatJson(p.z)});
    }
};

class Vector4Value final : public SimpleType<Vector4> {
public:
    FieldKind kind() const override { return FieldKind::Vector4; }
    std::string typeName() const override { return "Vector4"; }
    bool Read(const json& j, void* v, FieldReader& r) const override {
        float f[4] = {0, 0, 0, 0};
        if (!ReadFloats(j, f, kXYZW, "a Vector4", r)) return false;
        *static_cast<Vector4*>(v) = Vector4(f[0], f[1], f[2], f[3]);
        return true;
    }
    json Write(const void* v, FieldWriter&) const override {
        const auto& p = *static_cast<const Vector4*>(v);
        return json::array({FloatJson(p.x), FloatJson(p.y), FloatJson(p.z), FloatJson(p.w)});
    }
};

/// Euler degrees [x, y, z], or the quaternion itself as [x, y, z, w] or {"x","y","z","w"} (normalised).
class QuaternionValue final : public SimpleType<Quaternion> {
public:
    FieldKind kind() const override { return FieldKind::Quaternion; }
    std::string typeName() const override { return "Quaternion"; }
    bool Read(const json& j, void* v, FieldReader& r) const override {
        // The length of the list alone decides the meaning: three numbers are Euler angles, four
        // are a quaternion. An object is read as a quaternion in any case.
        if (j.is_array() && j.size() == 3) {
            float e[3] = {0, 0, 0};
            if (!ReadFloats(j, e, kXYZ, "Euler angles", r)) return false;
            // ReadFloats lets the texts "NaN" and "Infinity" through, and angles of that sort have
            // no rotation.
            if (!std::isfinite(e[0]) || !std::isfinite(e[1]) || !std::isfinite(e[2])) {
                r.Error("Euler angles must be finite numbers");
                return false;
            }
            *static_cast<Quaternion*>(v) = Quaternion::Euler(e[0], e[1], e[2]);
            return true;
        }
        if (!j.is_array() && !j.is_object()) {
            r.Error("expected a rotation as Euler angles [x, y, z] or a quaternion {x, y, z, w}, got " + Got(j));
            return false;
        }
        // w starts at 1, so an empty object is the identity. {"y": 1} becomes (0, 1, 0, 1) with
        // length 1.414, which is scaled below to about (0, 0.707, 0, 0.707), a turn of 90 degrees
        // around y.
        float q[4] = {0, 0, 0, 1};
        if (!ReadFloats(j, q, kXYZW, "a quaternion", r)) return false;
        // Summed in double, because the square of a large float would overflow a float.
        const double len = std::sqrt(static_cast<double>(q[0]) * q[0] + static_cast<double>(q[1]) * q[1] +
                                     static_cast<double>(q[2]) * q[2] + static_cast<double>(q[3]) * q[3]);
        // Written as a negation so that a NaN length is caught too. A length near zero gives no
        // direction to normalise.
        if (!(len > 1e-6) || !std::isfinite(len)) {
            r.Error("a quaternion needs a finite, non-zero length");
            return false;
        }
        // Unit values (as written) stay bit-exact; others are normalised so rotations never scale.
        const Quaternion raw(q[0], q[1], q[2], q[3]);
        *static_cast<Quaternion*>(v) = std::fabs(len - 1.0) <= 1e-6 ? raw : Quaternion::Normalize(raw);
        return true;
    }
    // Writes four numbers and not Euler angles, so that Read takes the list for a quaternion and
    // the rotation does not pass through an angle conversion.
    json Write(const void* v, FieldWriter&) const override {
        const auto& q = *static_cast<const Quaternion*>(v);
        return json::array({FloatJson(q.x), FloatJson(q.y), FloatJson(q.z), FloatJson(q.w)});
    }
};

// The value 0 to 15, or -1 for any other character, which the caller uses to refuse the text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// [r, g, b] or [r, g, b, a] in 0..1, {"r","g","b","a"}, or "#RRGGBB" / "#RRGGBBAA". Alpha defaults to 1.
class ColorValue final : public SimpleType<Color> {
public:
    FieldKind kind() const override { return FieldKind::Color; }
    std::string typeName() const override { return "Color"; }
    bool Read(const json& j, void* v, FieldReader& r) const override {
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
                // The last entry is the alpha used for the short form "#RRGGBB"; the long form
                // replaces it.
                int bytes[4] = {0, 0, 0, 255};
                bool ok = true;
                // Takes two digits for each step, past the leading '#'. "#FF8000" gives 255 at i =
                // 0, 128 at i = 2 and 0 at i = 4, and alpha stays 255.
                for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                    const int hi = HexDigit(s[i + 1]);
                    const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                    if (hi < 0 || lo < 0) ok = false;
                    else bytes[i / 2] = hi * 16 + lo;
                }
                if (ok) {
                    *static_cast<Color*>(v) = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
                    return true;
                }
            }
            r.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + Got(j));
            return false;
        }
        // A list of three needs its own branch, since the four-value read below would refuse its
        // length. Components are not limited to 0..1 in any of the number forms.
        if (j.is_array() && j.size() == 3) {
            float c[3] = {0, 0, 0};
            if (!ReadFloats(j, c, kRGB, "a colour", r)) return false;
            *static_cast<Color*>(v) = Color(c[0], c[1], c[2], 1.0f);
            return true;
        }
        if (j.is_array() || j.is_object()) {
            // Channels missing from the object form become 0, but a missing alpha becomes 1: {"r":
            // 1} is an opaque red.
            float c[4] = {0, 0, 0, 1};
            if (!ReadFloats(j, c, kRGBA, "a colour", r)) return false;
            *static_cast<Color*>(v) = Color(c[0], c[1], c[2], c[3]);
            return true;
        }
        r.Error("expected a colour [r, g, b, a] or \"#RRGGBBAA\", got " + Got(j));
        return false;
    }
    json Write(const void* v, FieldWriter&) const override {
        const auto& c = *static_cast<const Color*>(v);
        return json::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)});
    }
};

/// A list of keys, each [time, value], [time, value, inTangent, outTangent] or
/// {"time", "value", "inTangent", "outTangent"}; tangents may be "Infinity" / "-Infinity" (steps).
class CurveValue final : public SimpleType<AnimationCurve> {
public:
    FieldKind kind() const override { return FieldKind::Curve; }
    std::string typeName() const override { return "AnimationCurve"; }
    bool Read(const json& j, void* v, FieldReader& r) const override {
        if (!j.is_array()) {
            r.Error("expected a curve as a list of keys [time, value, inTangent, outTangent], got " + Got(j));
            return false;
        }
        // Keys gather here and reach the curve only after the last one has been read, so a bad key
        // leaves the old curve as it was.
        std::vector<Keyframe> keys;
        keys.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldReader::Scope at(r, i);
            const json& k = j[i];
            float f[4] = {0, 0, 0, 0};
            // Only a list of exactly two takes the short form, and its tangents stay 0. Every
            // other key goes to the four-value read, which refuses a list of three but lets an
            // object leave out keys, which then count as 0.
            if (k.is_array() && k.size() == 2) {
                float tv[2] = {0, 0};
                if (!ReadFloats(k, tv, kTV, "a curve key", r)) return false;
                f[0] = tv[0];
                f[1] = tv[1];
            } else if (!ReadFloats(k, f, kKey, "a curve key", r)) {
                return false;
            }
            // The time must be finite, while the value may be infinite but not NaN. Tangents are
            // not tested, since infinite ones mark steps.
            if (!std::isfinite(f[0]) || std::isnan(f[1])) {
                r.Error("a curve key needs a finite time and a value");
                return false;
            }
            keys.emplace_back(f[0], f[1], f[2], f[3]);
        }
        static_cast<AnimationCurve*>(v)->SetKeys(std::move(keys));
        return true;
    }
    // Always uses the four-number form, so that tangents are kept.
    json Write(const void* v, FieldWriter&) const override {
        json out = json::array();
        for (const Keyframe& k : static_cast<const AnimationCurve*>(v)->keys())
            out.push_back(json::array({FloatJson(k.time), FloatJson(k.value), FloatJson(k.inTangent), FloatJson(k.outTangent)}));
        return out;
    }

private:
    static constexpr const char* kTV[2] = {"time", "value"};
    static constexpr const char* kKey[4] = {"time", "value", "inTangent", "outTangent"};
};

}  // namespace

// Each of these functions returns one shared, constant object that is built on first use. The
// value types have no state of their own, so all fields of a kind can refer to the same one.
const ValueType& BoolType() {
    static const BoolValue t;
    return t;
}
const ValueType& IntType() {
    static const IntegerValue<int> t;
    return t;
}
// long and long long are different C++ types even where they have the same size, so each needs an
// instance that writes through the right pointer type.
const ValueType& LongType() {
    static const IntegerValue<long> t;
    return t;
}
const ValueType& LongLongType() {
    static const IntegerValue<long long> t;
    return t;
}
const ValueType& FloatType() {
    static const FloatValue t;
    return t;
}
const ValueType& DoubleType() {
    static const DoubleValue t;
    return t;
}
const ValueType& StringType() {
    static const StringValue t;
    return t;
}
const ValueType& Vector2Type() {
    static const Vector2Value t;
    return t;
}
const ValueType& Vector3Type() {
    static const Vector3Value t;
    return t;
}
const ValueType& Vector4Type() {
    static const Vector4Value t;
    return t;
}
const ValueType& QuaternionType() {
    static const QuaternionValue t;
    return t;
}
const ValueType& ColorType() {
    static const ColorValue t;
    return t;
}
const ValueType& CurveType() {
    static const CurveValue t;
    return t;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------------------
// Names

std::string_view FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Int64: return "int64";
        case FieldKind::Float: return "float";
        case FieldKind::Double: return "double";
        case FieldKind::String: return "string";
        case FieldKind::Enum: return "enum";
        case FieldKind::Vector2: return "Vector2";
        case FieldKind::Vector3: return "Vector3";
        case FieldKind::Vector4: return "Vector4";
        case FieldKind::Quaternion: return "Quaternion";
        case FieldKind::Color: return "Color";
        case FieldKind::Curve: return "AnimationCurve";
        case FieldKind::Struct: return "struct";
        case FieldKind::List: return "List";
        case FieldKind::ObjectRef: return "ObjectRef";
        case FieldKind::TransformRef: return "TransformRef";
        case FieldKind::ComponentRef: return "ComponentRef";
        case FieldKind::TemplateRef: return "TemplateRef";
        case FieldKind::AssetRef: return "AssetRef";
    }
    // Reached only by a value that is not one of the enumerators.
    return "?";
}

// ---------------------------------------------------------------------------------------------------------
// Registry

const TypeInfo* Registry::Find(std::string_view name) {
    detail::Storage& s = detail::Store();
    // The full name comes first, so an exact match is found even when its text is also the short
    // name of other types.
    if (auto it = s.byName.find(name); it != s.byName.end()) return it->second;
    // With "A.Button" and "B.Button" registered, "Button" matches two entries and gives null,
    // while either full name still works.
    auto [lo, hi] = s.byShortName.equal_range(name);
    if (lo == hi || std::next(lo) != hi) return nullptr;  // unknown or ambiguous
    return lo->second;
}

// Null for a type that was never registered; unlike NewType, the look-up adds no entry.
const TypeInfo* Registry::TypeOf(const std::type_info& type) {
    detail::Storage& s = detail::Store();
    auto it = s.byType.find(std::type_index(type));
    return it == s.byType.end() ? nullptr : it->second;
}

// A snapshot in registration order; the pointers stay owned by the registry.
std::vector<const TypeInfo*> Registry::All() {
    std::vector<const TypeInfo*> out;
    for (const auto& t : detail::Store().types) out.push_back(t.get());
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// TypeInfo

std::string_view TypeInfo::shortName() const { return detail::ShortOf(name_); }

// A type counts as its own kind, so the walk begins with this and then follows the bases until
// there is none.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (t == &other) return true;
    return false;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo* f : fieldView_)
        if (f->name() == fieldName) return f;
    return nullptr;
}

// The pointer leads into members_, so it should not be kept across a later AddMember, which may
// move the entries.
const std::string* TypeInfo::EnumName(std::int64_t value) const {
    for (const auto& m : members_)
        if (m.value == value) return &m.name;
    return nullptr;
}

std::optional<std::int64_t> TypeInfo::EnumValue(std::string_view memberName) const {
    for (const auto& m : members_)
        if (m.name == memberName) return m.value;
    return std::nullopt;
}

// Logs when the type has no such function, whereas the create functions below return null without
// a message and leave the report to the caller.
Component* TypeInfo::AddTo(GameObject& go) const {
    if (!addTo_) {
        Debug::LogError("Type " + name_ + " cannot be added as a component (abstract, not a component, or not "
                        "default-constructible).");
        return nullptr;
    }
    return addTo_(go);
}

std::unique_ptr<ScriptableObject> TypeInfo::CreateAsset() const {
    return createAsset_ ? createAsset_() : nullptr;
}

std::unique_ptr<Transform> TypeInfo::CreateTransform() const {
    return createTransform_ ? createTransform_() : nullptr;
}

// FieldInfo's object versions of Get, Set, GetText and SetText rely on null here to recognise an
// object that does not have the field.
void* TypeInfo::Cast(Object& obj) const { return cast_ ? cast_(obj) : nullptr; }

void TypeInfo::ReadFields(const json& object, void* instance, FieldReader& r) const {
    if (!object.is_object()) {
        r.Error("expected an object with the fields of " + name_ + ", got " + detail::Got(object));
        return;
    }
    // Goes by the keys present in the JSON, so a field that is not mentioned keeps its value. An
    // unknown key or a bad value is reported and the loop carries on, so one read can report
    // several problems.
    for (auto it = object.begin(); it != object.end(); ++it) {
        FieldReader::Scope at(r, it.key());
        const FieldInfo* f = FindField(it.key());
        if (!f) {
            r.Error("unknown field \"" + it.key() + "\" of " + name_);
            continue;
        }
        try {
            f->Read(it.value(), instance, r);
        } catch (const json::exception& e) {
            // A fault of the JSON library on odd input: the field keeps what it has, the rest still reads.
            r.Error(std::string("cannot be read (") + e.what() + ")");
        }
    }
}

json TypeInfo::WriteFields(const void* instance, FieldWriter& w) const {
    json out = json::object();
    // The JSON object sorts its keys, so the output is ordered by field name and not by
    // registration.
    for (const FieldInfo* f : fieldView_) out[f->name()] = f->Write(instance, w);
    return out;
}

// Both pointers must lead to instances of this type, as each field works out its address from
// them.
void TypeInfo::CopyFields(const void* from, void* to, const FieldCopier& c) const {
    for (const FieldInfo* f : fieldView_) f->Copy(from, to, c);
}

bool TypeInfo::holdsReferences() const {
    // holdsRefs_ caches the answer: 0 and 1 are final, 2 means that the work is under way, and the
    // -1 set by AddField means that it has to be worked out again.
    if (holdsRefs_ == 0 || holdsRefs_ == 1) return holdsRefs_ == 1;
    if (holdsRefs_ == 2) return false;  // a struct reached through its own list while being computed
    // Marked before the loop, because a field's value type may ask this same type again and would
    // otherwise recurse without end.
    holdsRefs_ = 2;
    bool any = false;
    for (const FieldInfo* f : fieldView_) any = any || f->valueType().holdsReferences();
    holdsRefs_ = any ? 1 : 0;
    return any;
}

// Adds a field, or replaces the one with the same name, which lets a derived class redefine an
// inherited field. The replacement keeps the old position in the field order.
void TypeInfo::AddField(std::unique_ptr<FieldInfo> field) {
    field->owner_ = this;
    // A new field can change whether the type holds references, so the cached answer is dropped.
    holdsRefs_ = -1;
    for (auto& existing : fields_) {
        if (existing->name() == field->name()) {
            // The view has to be redirected while the old field still exists: the assignment below
            // destroys it, and its address could no longer be found through existing.
            for (auto& v : fieldView_)
                if (v == existing.get()) v = field.get();
            existing = std::move(field);
            return;
        }
    }
    // The raw pointer is taken before the move, which empties field. The object itself does not
    // move, so the pointer stays good.
    fieldView_.push_back(field.get());
    fields_.push_back(std::move(field));
}

// Names a type or renames it, and keeps both name maps in step. An empty or unchanged name does
// nothing.
void TypeInfo::SetName(std::string fullName) {
    if (fullName.empty() || fullName == name_) return;
    detail::Storage& s = detail::Store();
    if (!name_.empty()) {
        // Another type may hold the full name after a clash, so the entry is erased only when it
        // points to this type.
        if (auto it = s.byName.find(name_); it != s.byName.end() && it->second == this) s.byName.erase(it);
        // shortName() is taken from name_, so the old short entry has to be removed before name_
        // changes below.
        auto [lo, hi] = s.byShortName.equal_range(std::string(shortName()));
        for (auto it = lo; it != hi; ++it)
            if (it->second == this) {
                s.byShortName.erase(it);
                break;
            }
    }
    name_ = std::move(fullName);
    // emplace does not replace an existing entry, so on a clash the type named first keeps the
    // full name and this one is only reported.
    auto [it, inserted] = s.byName.emplace(name_, this);
    if (!inserted && it->second != this)
        Debug::LogError("Registry: two types are named " + name_ + " (" + DottedTypeName(it->second->cppType()) +
                        " and " + DottedTypeName(*cppType_) + "); look-ups by name find the first.");
    s.byShortName.emplace(std::string(shortName()), this);
}

// A name that exists already gets the new value instead of a second entry, so EnumValue has one
// answer for each name.
void TypeInfo::AddMember(std::string memberName, std::int64_t value) {
    for (auto& m : members_)
        if (m.name == memberName) {
            m.value = value;
            return;
        }
    members_.push_back({std::move(memberName), value});
}

// ---------------------------------------------------------------------------------------------------------
// FieldReader / FieldInfo run-time use

std::string FieldReader::Pointer() const {
    // Builds a JSON Pointer. In that notation '/' separates the parts, so inside a key it becomes
    // "~1", and '~' becomes "~0": key "a/b" followed by index 2 gives "/a~1b/2". An empty path
    // gives empty text.
    std::string out;
    for (const Segment& s : path_) {
        out.push_back('/');
        if (s.isIndex) {
            out += std::to_string(s.index);
            continue;
        }
        for (char c : s.key) {
            if (c == '~')
                out += "~0";
            else if (c == '/')
                out += "~1";
            else
                out.push_back(c);
        }
    }
    return out;
}

namespace {
/// Keeps the first problem as text instead of logging it.
class CollectingReader final : public FieldReader {
public:
    // Later errors are dropped, as the first is usually the cause and SetValue has room for one
    // message only.
    void Error(std::string_view message) override {
        if (!failed) {
            const std::string at = Pointer();
            first = at.empty() ? std::string(message) : at + ": " + std::string(message);
        }
        failed = true;
    }
    bool failed = false;
    std::string first;
};

}  // namespace

json FieldInfo::GetValue(const void* instance) const {
    FieldWriter w;
    return Write(instance, w);
}

// error is written only on failure. A struct or list may already be partly changed by then,
// because reading goes on after a bad field.
bool FieldInfo::SetValue(void* instance, const json& value, std::string* error) const {
    CollectingReader r;
    {
        // Puts the field's name into the path, so a message begins with it, as in "/speed:
        // expected a number, got true".
        FieldReader::Scope at(r, name_);
        // The result of Read is ignored in favour of r.failed, since a struct's Read returns true
        // even when one of its inner fields reported an error.
        Read(value, instance, r);
    }
    if (r.failed && error) *error = r.first;
    return !r.failed;
}

// The counterpart of SetText: plain text for simple kinds and JSON text for the structured ones.
std::string FieldInfo::GetText(const void* instance) const {
    const json j = GetValue(instance);
    switch (kind()) {
        case FieldKind::String: return j.get<std::string>();
        case FieldKind::Bool: return ToText(j.get<bool>());
        case FieldKind::Int:
        case FieldKind::Int64: return ToText(j.get<long long>());
        case FieldKind::Float:
            // Non-finite values arrive as text already. Others go back to float first, so that
            // ToText prints the digits of a float and not of a double.
            return j.is_string() ? j.get<std::string>() : ToText(static_cast<float>(j.get<double>()));
        case FieldKind::Double: return j.is_string() ? j.get<std::string>() : ToText(j.get<double>());
        case FieldKind::Enum: return j.is_string() ? j.get<std::string>() : ToText(j.get<long long>());
        default: return JsonText(j);
    }
}

// Turns the text into JSON that suits the field's kind and leaves the range and type checks to
// SetValue, so that typed text and files follow the same rules.
bool FieldInfo::SetText(void* instance, std::string_view text, std::string* error) const {
    auto fail = [&](std::string why) {
        if (error) *error = name_ + ": " + why;
        return false;
    };
    const std::string_view t = Trim(text);
    switch (kind()) {
        // Uses the untrimmed text, since spaces at the ends belong to a string value.
        case FieldKind::String: return SetValue(instance, json(std::string(text)), error);
        case FieldKind::Bool:
            if (EqualsIgnoreCase(t, "true")) return SetValue(instance, json(true), error);
            if (EqualsIgnoreCase(t, "false")) return SetValue(instance, json(false), error);
            return fail("expected True or False, got " + QuotedJson(text));
        case FieldKind::Int:
        case FieldKind::Int64: {
            long long v = 0;
            // Parsed as long long even for an int field: 3000000000 gets through here and is then
            // refused by the range check in ReadInteger.
            if (!TryParseLong(t, v)) return fail("expected an integer, got " + QuotedJson(text));
            return SetValue(instance, json(v), error);
        }
        case FieldKind::Float:
        case FieldKind::Double: {
            // Passed on as text, because JSON numbers cannot express these and ReadNumber knows
            // the names.
            if (t == "NaN" || t == "Infinity" || t == "-Infinity") return SetValue(instance, json(std::string(t)), error);
            double v = 0.0;
            if (!TryParseDouble(t, v)) return fail("expected a number, got " + QuotedJson(text));
            return SetValue(instance, json(v), error);
        }
        case FieldKind::Enum: {
            long long v = 0;
            // Text that parses as a number is taken as the value itself, and anything else has to
            // be a member name.
            if (TryParseLong(t, v)) return SetValue(instance, json(v), error);
            return SetValue(instance, json(std::string(t)), error);
        }
        // Vectors, colours, lists and references are typed as JSON, for instance [1, 2] for a
        // Vector2.
        default: {
            json j;
            std::string why;
            if (!ParseJson(text, j, &why)) return fail(why);
            return SetValue(instance, j, error);
        }
    }
}

// Gives JSON null when the object is not of the owning type; there is no error message in that
// case.
json FieldInfo::Get(const Object& obj) const {
    const void* inst = owner_ ? owner_->Cast(obj) : nullptr;
    return inst ? GetValue(inst) : json();
}

namespace {
// Always returns false, so that Set and SetText can fill in the message and fail in one
// expression.
bool WrongObject(const FieldInfo& f, const Object& obj, std::string* error) {
    if (error)
        *error = "\"" + obj.name() + "\" is a " + detail::NameOf(typeid(obj)) + ", not a " + f.owner().name();
    return false;
}
}  // namespace

bool FieldInfo::Set(Object& obj, const json& value, std::string* error) const {
    void* inst = owner_ ? owner_->Cast(obj) : nullptr;
    return inst ? SetValue(inst, value, error) : WrongObject(*this, obj, error);
}

// Empty text can mean a wrong object as well as an empty string value; a caller that must tell
// them apart has to check the type first.
std::string FieldInfo::GetText(const Object& obj) const {
    const void* inst = owner_ ? owner_->Cast(obj) : nullptr;
    return inst ? GetText(inst) : std::string();
}

bool FieldInfo::SetText(Object& obj, std::string_view text, std::string* error) const {
    void* inst = owner_ ? owner_->Cast(obj) : nullptr;
    return inst ? SetText(inst, text, error) : WrongObject(*this, obj, error);
}

}  // namespace Engine
