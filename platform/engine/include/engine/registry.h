#pragma once
// Type registry: component types, plain structs, enums and designer data asset types, each with the fields
// content may author. A field table is usable by name at run time (get / set / convert to and from JSON and
// text), so configuration binders, importers and validators work from the same description as the loader.
//
// Registering a type, once, beside it:
//
//   class HairController : public Engine::Component {
//   public:
//       static void Describe(Engine::TypeBuilder<HairController>& t) {
//           t.Name("HalvixGames.Hair.HairController")
//               .Field("_hairData", &HairController::_hairData)
//               .Field("_speed", &HairController::_speed);
//       }
//   private:
//       Engine::Ref<HairDataSO> _hairData;
//       float _speed = 1.0f;
//   };
//   HX_REGISTER(HairController);  // in the header: every program that includes it knows the type
//
// Describe may also be a free function `void Describe(Engine::TypeBuilder<T>&)` found by argument-dependent
// look-up (for types you cannot edit), or the type can be registered directly with
// `Engine::Registry::Register<T>("Name").Field(...)`. Enums: a free `void DescribeEnum(Engine::EnumBuilder<E>&)`
// beside the enum, or `Engine::Registry::Enum<E>("Name", {{"Afro", E::Afro}, ...})`.
// `Registry::EnsureRegistered<T>()` (and TypeOf<T>) runs Describe on first use, so a type that is only used
// through a field of another type is registered on demand. Lookup by name (Find) only sees types registered
// so far: HX_REGISTER in the header, or an explicit EnsureRegistered call at start-up, makes that certain.
//
// Registration and look-ups are main-thread operations (static initialisers included).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/asset.h"
#include "engine/curve.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/template.h"

namespace Engine {

class TypeInfo;
class FieldInfo;
class ValueType;
class FieldReader;
class FieldWriter;
class FieldCopier;
namespace detail {
struct RegistryAccess;
}

/// What a field holds. References are weak handles (Ref<T>) to objects, components, templates or assets.
enum class FieldKind : std::uint8_t {
    Bool,
    Int,
    Int64,
    Float,
    Double,
    String,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Curve,
    Struct,
    List,
    ObjectRef,
    TransformRef,
    ComponentRef,
    TemplateRef,
    AssetRef,
};
/// "bool", "int", "int64", "float", "double", "string", "enum", "Vector2", ..., "AssetRef".
std::string_view FieldKindName(FieldKind kind);

/// What a registered type is.
enum class TypeCategory : std::uint8_t { Component, Struct, Asset, Enum };

/// What a reference field points at.
enum class RefCategory : std::uint8_t { GameObject, Transform, Component, Template, Asset };

/// How values of one C++ type are read from JSON, written to JSON and copied. One shared instance per type
/// (ValueTypeOf<V>()); `value` pointers always point at a V. Stateless; safe from callbacks.
class ValueType {
public:
    virtual ~ValueType() = default;
    virtual FieldKind kind() const = 0;
    /// "float", "List<Vector3>", "HalvixGames.Hair.HairType", "Ref<GameObject>", ...
    virtual std::string typeName() const = 0;
    /// Element type of a list; null otherwise.
    virtual const ValueType* element() const { return nullptr; }
    /// Registered type of a struct or enum (the target type of a reference when registered); null otherwise.
    virtual const TypeInfo* type() const { return nullptr; }
    /// Reads j into *value. On a problem: reports it through r, leaves a safe value and returns false.
    virtual bool Read(const nlohmann::json& j, void* value, FieldReader& r) const = 0;
    /// The JSON form of *value (the form Read accepts).
    virtual nlohmann::json Write(const void* value, FieldWriter& w) const = 0;
    /// *to = *from, with references mapped through c.
    virtual void Copy(const void* from, void* to, const FieldCopier& c) const = 0;
    /// True when values may contain references (directly or inside structs and lists).
    virtual bool holdsReferences() const { return false; }

    // --- references only ---
    virtual RefCategory refCategory() const { return RefCategory::GameObject; }
    /// The object a reference value points at (null when empty or dead).
    virtual Object* GetRef(const void* value) const {
        (void)value;
        return nullptr;
    }
    /// Points a reference value at target (which must pass Accept) or clears it.
    virtual void SetRef(void* value, Object* target) const {
        (void)value;
        (void)target;
    }
    /// target when it is of the referenced type (component and asset references), else null.
    virtual Object* Accept(Object* target) const { return target; }
};

/// Receives values read from content and reports problems at a JSON path. The loader and the run-time
/// setters derive from it. Not thread safe; one reader per load.
class FieldReader {
public:
    FieldReader() = default;
    virtual ~FieldReader() = default;
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    /// Reports a problem with the value at the current path.
    virtual void Error(std::string_view message) = 0;
    /// Reads a non-null reference at the current path into value (a Ref of refType). The default resolves
    /// template and asset paths ({"template": path}, {"asset": path}) and reports references to objects as
    /// errors (there is no file to find them in).
    virtual void ReadReference(const nlohmann::json& form, const ValueType& refType, void* value);

    /// RAII step into a key or index of the current path.
    class Scope {
    public:
        Scope(FieldReader& r, std::string_view key) : r_(r) { r_.path_.push_back({key, 0, false}); }
        Scope(FieldReader& r, std::size_t index) : r_(r) { r_.path_.push_back({{}, index, true}); }
        ~Scope() { r_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FieldReader& r_;
    };
    /// The current path as a JSON pointer ("/objects/3/components/1/fields/_speed"; "" at the top).
    std::string Pointer() const;
    /// Nesting depth of the current path.
    std::size_t depth() const { return path_.size(); }

private:
    struct Segment {
        std::string_view key;  // keys point into the document being read, or at literals
        std::size_t index;
        bool isIndex;
    };
    std::vector<Segment> path_;
};

/// Turns references into JSON when values are written. The default writes {"template": path} and
/// {"asset": path} for templates and assets loaded from files and {"name": ...} (informational, not readable
/// back) for anything else.
class FieldWriter {
public:
    FieldWriter() = default;
    virtual ~FieldWriter() = default;
    FieldWriter(const FieldWriter&) = delete;
    FieldWriter& operator=(const FieldWriter&) = delete;
    /// JSON for a live reference target.
    virtual nlohmann::json WriteReference(const Object& target, const ValueType& refType);
};

/// Maps reference targets while values are copied (Instantiate points references into the copied tree).
class FieldCopier {
public:
    FieldCopier() = default;
    virtual ~FieldCopier() = default;
    FieldCopier(const FieldCopier&) = delete;
    FieldCopier& operator=(const FieldCopier&) = delete;
    /// The object a copied reference should point at (default: the same one).
    virtual Object* Remap(Object* target) const { return target; }
};

/// One authored field of a registered type. Owned by its TypeInfo (lives as long as the program).
/// `instance` pointers point at the owning registered type (use TypeInfo::Cast to get one from an Object).
class FieldInfo {
public:
    virtual ~FieldInfo() = default;
    FieldInfo(const FieldInfo&) = delete;
    FieldInfo& operator=(const FieldInfo&) = delete;

    const std::string& name() const { return name_; }
    const ValueType& valueType() const { return *type_; }
    FieldKind kind() const { return type_->kind(); }
    std::string typeName() const { return type_->typeName(); }
    /// The type the field belongs to (for inherited fields: the derived type).
    const TypeInfo& owner() const { return *owner_; }

    /// Address of the value inside instance; null for fields reached through a getter and setter.
    virtual void* Address(void* instance) const = 0;
    /// Reads j into the field (see ValueType::Read).
    virtual bool Read(const nlohmann::json& j, void* instance, FieldReader& r) const = 0;
    /// The field's JSON form.
    virtual nlohmann::json Write(const void* instance, FieldWriter& w) const = 0;
    /// Copies the field from one instance to another, mapping references through c.
    virtual void Copy(const void* from, void* to, const FieldCopier& c) const = 0;

    // --- use by name at run time (no log lines: problems come back through `error`) ---
    /// The value as JSON (references as the default FieldWriter writes them).
    nlohmann::json GetValue(const void* instance) const;
    /// Sets from JSON. On failure the field keeps a safe value, *error says why and false is returned.
    bool SetValue(void* instance, const nlohmann::json& value, std::string* error = nullptr) const;
    /// Invariant text: numbers in shortest form, bools "True"/"False", strings as they are, enums by member
    /// name, everything else as compact JSON.
    std::string GetText(const void* instance) const;
    /// Converts text: strings verbatim; bools true/false in any case; numbers in invariant form; enums by
    /// member name or number; other kinds parse the text as JSON.
    bool SetText(void* instance, std::string_view text, std::string* error = nullptr) const;
    /// The same on an Object of the owner type (or a type derived from it); a wrong object is an error.
    nlohmann::json Get(const Object& obj) const;
    bool Set(Object& obj, const nlohmann::json& value, std::string* error = nullptr) const;
    std::string GetText(const Object& obj) const;
    bool SetText(Object& obj, std::string_view text, std::string* error = nullptr) const;
    /// Object pointers always take the checked forms above (a null object is an error).
    nlohmann::json GetValue(const Object* obj) const { return obj ? Get(*obj) : nlohmann::json(); }
    bool SetValue(Object* obj, const nlohmann::json& value, std::string* error = nullptr) const {
        return obj ? Set(*obj, value, error) : NullObject(error);
    }
    std::string GetText(const Object* obj) const { return obj ? GetText(*obj) : std::string(); }
    bool SetText(Object* obj, std::string_view text, std::string* error = nullptr) const {
        return obj ? SetText(*obj, text, error) : NullObject(error);
    }

protected:
    FieldInfo(std::string name, const ValueType& type) : name_(std::move(name)), type_(&type) {}

private:
    friend class TypeInfo;
    static bool NullObject(std::string* error) {
        if (error) *error = "the object is null";
        return false;
    }
    std::string name_;
    const ValueType* type_;
    const TypeInfo* owner_ = nullptr;
};

/// A registered type. Lives as long as the program; read-only after registration.
class TypeInfo {
public:
    struct EnumMember {
        std::string name;
        std::int64_t value;
    };

    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    /// Dotted full name ("HalvixGames.Hair.HairController").
    const std::string& name() const { return name_; }
    /// Last segment of the name ("HairController").
    std::string_view shortName() const;
    TypeCategory category() const { return category_; }
    const std::type_info& cppType() const { return *cppType_; }
    /// The registered base (set by TypeBuilder::Base), or null.
    const TypeInfo* base() const { return base_; }
    /// True for this type and the types derived from it through Base.
    bool IsA(const TypeInfo& other) const;

    /// Fields in registration order (inherited ones first).
    const std::vector<const FieldInfo*>& fields() const { return fieldView_; }
    const FieldInfo* FindField(std::string_view fieldName) const;

    /// Enum members in registration order.
    const std::vector<EnumMember>& enumMembers() const { return members_; }
    /// Name of a member value, or null.
    const std::string* EnumName(std::int64_t value) const;
    /// Value of a member name (exact, case-sensitive).
    std::optional<std::int64_t> EnumValue(std::string_view memberName) const;

    /// Components: adds a new instance to go (wake rules of AddComponent); null (error logged) when the type
    /// cannot be created (abstract, or not default-constructible). Callback-safe.
    Component* AddTo(GameObject& go) const;
    /// Assets: a new default instance (not owned by the asset store), or null when it cannot be created.
    std::unique_ptr<ScriptableObject> CreateAsset() const;
    /// Transform subclasses: a new default instance, or null.
    std::unique_ptr<Transform> CreateTransform() const;
    /// True when AddTo / CreateAsset / CreateTransform can make one.
    bool canCreate() const { return addTo_ || createAsset_ || createTransform_; }
    /// Pointer to obj as this type (the `instance` of FieldInfo), or null when obj is not one.
    void* Cast(Object& obj) const;
    const void* Cast(const Object& obj) const { return Cast(const_cast<Object&>(obj)); }

    /// Reads every key of a JSON object into fields (unknown keys and bad values reported, skipped).
    void ReadFields(const nlohmann::json& object, void* instance, FieldReader& r) const;
    /// Every field as one JSON object.
    nlohmann::json WriteFields(const void* instance, FieldWriter& w) const;
    /// Copies every field.
    void CopyFields(const void* from, void* to, const FieldCopier& c) const;
    /// True when some field may hold a reference.
    bool holdsReferences() const;

private:
    friend class Registry;
    template <class T>
    friend class TypeBuilder;
    template <class E>
    friend class EnumBuilder;
    friend struct detail::RegistryAccess;
    TypeInfo() = default;
    void AddField(std::unique_ptr<FieldInfo> field);
    void SetName(std::string fullName);
    void AddMember(std::string memberName, std::int64_t value);

    std::string name_;
    TypeCategory category_ = TypeCategory::Struct;
    const std::type_info* cppType_ = &typeid(void);
    const TypeInfo* base_ = nullptr;
    std::vector<std::unique_ptr<FieldInfo>> fields_;
    std::vector<const FieldInfo*> fieldView_;
    std::vector<EnumMember> members_;
    Component* (*addTo_)(GameObject&) = nullptr;
    std::unique_ptr<ScriptableObject> (*createAsset_)() = nullptr;
    std::unique_ptr<Transform> (*createTransform_)() = nullptr;
    void* (*cast_)(Object&) = nullptr;
    mutable std::int8_t holdsRefs_ = -1;  // -1 unknown, 0 / 1; 2 while computing (recursive structs)
};

template <class T>
class TypeBuilder;
template <class E>
class EnumBuilder;

namespace detail {
template <class T>
struct TypeSlot {
    static inline TypeInfo* info = nullptr;
};
template <class T>
concept HasMemberDescribe = requires(TypeBuilder<T>& b) { T::Describe(b); };
template <class T>
concept HasFreeDescribe = requires(TypeBuilder<T>& b) { Describe(b); };
template <class E>
concept HasEnumDescribe = requires(EnumBuilder<E>& b) { DescribeEnum(b); };

template <class T>
constexpr TypeCategory CategoryOf() {
    if constexpr (std::is_enum_v<T>)
        return TypeCategory::Enum;
    else if constexpr (std::is_base_of_v<ScriptableObject, T>)
        return TypeCategory::Asset;
    else if constexpr (std::is_base_of_v<Component, T>)
        return TypeCategory::Component;
    else
        return TypeCategory::Struct;
}

/// Storage side of registration (registry.cpp).
TypeInfo& NewType(const std::type_info& cppType, TypeCategory category);
void FinishType(TypeInfo& info);
void SetFactories(TypeInfo& info, Component* (*addTo)(GameObject&), std::unique_ptr<ScriptableObject> (*createAsset)(),
                  std::unique_ptr<Transform> (*createTransform)(), void* (*cast)(Object&));
void SetBase(TypeInfo& info, const TypeInfo& base);
std::unique_ptr<FieldInfo> InheritField(const FieldInfo& baseField, void* (*upcast)(void*));
/// The registered name of T when registered, else its dotted C++ name.
std::string NameOf(const std::type_info& type);

template <class T>
void InstallFactories(TypeInfo& info) {
    Component* (*addTo)(GameObject&) = nullptr;
    std::unique_ptr<ScriptableObject> (*createAsset)() = nullptr;
    std::unique_ptr<Transform> (*createTransform)() = nullptr;
    void* (*cast)(Object&) = nullptr;
    if constexpr (std::is_base_of_v<Object, T>) {
        cast = [](Object& o) -> void* { return dynamic_cast<T*>(&o); };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            if constexpr (std::is_base_of_v<Transform, T>)
                createTransform = []() -> std::unique_ptr<Transform> { return std::make_unique<T>(); };
            else if constexpr (std::is_base_of_v<Component, T>)
                addTo = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
            else if constexpr (std::is_base_of_v<ScriptableObject, T>)
                createAsset = []() -> std::unique_ptr<ScriptableObject> { return std::make_unique<T>(); };
        }
    }
    SetFactories(info, addTo, createAsset, createTransform, cast);
}
}  // namespace detail

/// Global registry facade.
class Registry {
public:
    /// A type by full name, else by short name when exactly one registered type has it; null when unknown.
    static const TypeInfo* Find(std::string_view name);
    /// The registered type of a C++ type (its exact dynamic type for objects), or null.
    static const TypeInfo* TypeOf(const std::type_info& type);
    /// The registered type of obj's dynamic type, or null.
    static const TypeInfo* TypeOfObject(const Object& obj) { return TypeOf(typeid(obj)); }
    /// Registers T on first use (running its Describe) and returns it. Never null for class and enum types.
    template <class T>
    static const TypeInfo* EnsureRegistered();
    /// Same as EnsureRegistered.
    template <class T>
    static const TypeInfo* TypeOf() {
        return EnsureRegistered<T>();
    }
    /// Registers (or extends) T under a name without a Describe; chain Field / Property / Base.
    template <class T>
    static TypeBuilder<T> Register(std::string name);
    /// Registers an enum with its members.
    template <class E>
    static const TypeInfo* Enum(std::string name, std::initializer_list<std::pair<std::string_view, E>> members);
    /// Every registered type, in registration order.
    static std::vector<const TypeInfo*> All();
};

/// Fluent registration of a class type's name and fields. Field names are the authored keys.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

    /// Sets the dotted full name (log lines and content use it; the short name works too when unique).
    TypeBuilder& Name(std::string fullName) {
        info_->SetName(std::move(fullName));
        return *this;
    }
    /// Adds a data member (a member of a base class works too). A second field of the same name replaces it.
    template <class V, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Field(std::string fieldName, V C::*member);
    /// Adds a field read through a getter and written through a setter (setters may validate or clamp).
    /// Reference kinds are not allowed here.
    template <class G, class S>
    TypeBuilder& Property(std::string fieldName, G getter, S setter);
    /// Inherits the fields of a registered base class B (added before any field of T).
    template <class B>
        requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
    TypeBuilder& Base();
    const TypeInfo& info() const { return *info_; }

private:
    TypeInfo* info_;
};

/// Fluent registration of an enum's name and members.
template <class E>
class EnumBuilder {
public:
    explicit EnumBuilder(TypeInfo& info) : info_(&info) {}
    EnumBuilder& Name(std::string fullName) {
        info_->SetName(std::move(fullName));
        return *this;
    }
    EnumBuilder& Value(std::string memberName, E value) {
        info_->AddMember(std::move(memberName), static_cast<std::int64_t>(value));
        return *this;
    }
    const TypeInfo& info() const { return *info_; }

private:
    TypeInfo* info_;
};

/// The shared ValueType of V. Supported: bool, int, int64 (long / long long), float, double, std::string,
/// enums, Vector2/3/4, Quaternion, Color, AnimationCurve, registered plain structs, std::vector of any of
/// these, and Ref<GameObject>, Ref<Transform>, Ref<component or interface>, Ref<Template>, Ref<asset type>.
template <class V>
const ValueType& ValueTypeOf();

// =============================================================================================================
// Implementation

namespace detail {
template <class>
inline constexpr bool kAlwaysFalse = false;
template <class>
struct IsStdVector : std::false_type {};
template <class E, class A>
struct IsStdVector<std::vector<E, A>> : std::true_type {};
template <class>
struct RefTarget {
    using type = void;
    static constexpr bool value = false;
};
template <class T>
struct RefTarget<Ref<T>> {
    using type = T;
    static constexpr bool value = true;
};

// Built-in value types (registry.cpp).
const ValueType& BoolType();
const ValueType& IntType();
const ValueType& LongType();
const ValueType& LongLongType();
const ValueType& FloatType();
const ValueType& DoubleType();
const ValueType& StringType();
const ValueType& Vector2Type();
const ValueType& Vector3Type();
const ValueType& Vector4Type();
const ValueType& QuaternionType();
const ValueType& ColorType();
const ValueType& CurveType();

/// Short description of a JSON value for error lines: "\"fast\"", "2.5", "an object", ...
std::string Got(const nlohmann::json& j);
/// Common reads used by the templates below.
bool ReadEnumJson(const nlohmann::json& j, const TypeInfo* info, std::int64_t& out, FieldReader& r);
nlohmann::json WriteEnumJson(const TypeInfo* info, std::int64_t value);
bool ReadStructJson(const nlohmann::json& j, const TypeInfo& info, void* instance, FieldReader& r);
bool CheckDepth(FieldReader& r);
/// Reference name for error lines and type names: "GameObject", "Transform", "Template", or the target's
/// registered / C++ name.
std::string RefTargetName(RefCategory category, const std::type_info& target);

template <class E>
class EnumValueType final : public ValueType {
public:
    using U = std::underlying_type_t<E>;
    FieldKind kind() const override { return FieldKind::Enum; }
    std::string typeName() const override { return Registry::EnsureRegistered<E>()->name(); }
    const TypeInfo* type() const override { return Registry::EnsureRegistered<E>(); }
    bool Read(const nlohmann::json& j, void* value, FieldReader& r) const override {
        std::int64_t v = 0;
        if (!ReadEnumJson(j, type(), v, r)) return false;
        if constexpr (std::is_signed_v<U>) {
            if (v < static_cast<std::int64_t>(std::numeric_limits<U>::min()) ||
                v > static_cast<std::int64_t>(std::numeric_limits<U>::max())) {
                r.Error("enum value " + std::to_string(v) + " is out of range for " + typeName());
                return false;
            }
        } else {
            if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<U>::max())) {
                r.Error("enum value " + std::to_string(v) + " is out of range for " + typeName());
                return false;
            }
        }
        *static_cast<E*>(value) = static_cast<E>(static_cast<U>(v));
        return true;
    }
    nlohmann::json Write(const void* value, FieldWriter&) const override {
        return WriteEnumJson(type(), static_cast<std::int64_t>(*static_cast<const E*>(value)));
    }
    void Copy(const void* from, void* to, const FieldCopier&) const override {
        *static_cast<E*>(to) = *static_cast<const E*>(from);
    }
};

template <class S>
class StructValueType final : public ValueType {
public:
    FieldKind kind() const override { return FieldKind::Struct; }
    std::string typeName() const override { return Registry::EnsureRegistered<S>()->name(); }
    const TypeInfo* type() const override { return Registry::EnsureRegistered<S>(); }
    bool Read(const nlohmann::json& j, void* value, FieldReader& r) const override {
        return ReadStructJson(j, *type(), value, r);
    }
    nlohmann::json Write(const void* value, FieldWriter& w) const override { return type()->WriteFields(value, w); }
    void Copy(const void* from, void* to, const FieldCopier& c) const override {
        if constexpr (std::is_copy_assignable_v<S>) {
            *static_cast<S*>(to) = *static_cast<const S*>(from);
            if (type()->holdsReferences()) type()->CopyFields(from, to, c);
        } else {
            type()->CopyFields(from, to, c);
        }
    }
    bool holdsReferences() const override { return type()->holdsReferences(); }
};

template <class E>
class ListValueType final : public ValueType {
public:
    FieldKind kind() const override { return FieldKind::List; }
    std::string typeName() const override { return "List<" + ValueTypeOf<E>().typeName() + ">"; }
    const ValueType* element() const override { return &ValueTypeOf<E>(); }
    bool Read(const nlohmann::json& j, void* value, FieldReader& r) const override {
        auto& list = *static_cast<std::vector<E>*>(value);
        if (!j.is_array()) {
            r.Error("expected a list, got " + Got(j));
            return false;
        }
        if (!CheckDepth(r)) return false;
        const ValueType& et = ValueTypeOf<E>();
        list.clear();
        list.resize(j.size());
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldReader::Scope at(r, i);
            if constexpr (std::is_same_v<E, bool>) {
                bool b = false;
                ok = et.Read(j[i], &b, r) && ok;
                list[i] = b;
            } else {
                ok = et.Read(j[i], &list[i], r) && ok;
            }
        }
        return ok;
    }
    nlohmann::json Write(const void* value, FieldWriter& w) const override {
        const auto& list = *static_cast<const std::vector<E>*>(value);
        const ValueType& et = ValueTypeOf<E>();
        nlohmann::json out = nlohmann::json::array();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if constexpr (std::is_same_v<E, bool>) {
                const bool b = list[i];
                out.push_back(et.Write(&b, w));
            } else {
                out.push_back(et.Write(&list[i], w));
            }
        }
        return out;
    }
    void Copy(const void* from, void* to, const FieldCopier& c) const override {
        const auto& src = *static_cast<const std::vector<E>*>(from);
        auto& dst = *static_cast<std::vector<E>*>(to);
        if constexpr (std::is_copy_assignable_v<E>) {
            dst = src;
            if (!holdsReferences()) return;
        } else {
            dst.clear();
            dst.resize(src.size());
        }
        if constexpr (!std::is_same_v<E, bool>) {
            const ValueType& et = ValueTypeOf<E>();
            for (std::size_t i = 0; i < src.size(); ++i) et.Copy(&src[i], &dst[i], c);
        }
    }
    bool holdsReferences() const override { return ValueTypeOf<E>().holdsReferences(); }
};

template <class T>
class RefValueType final : public ValueType {
public:
    static constexpr RefCategory kCategory = std::is_same_v<T, GameObject>        ? RefCategory::GameObject
                                             : std::is_same_v<T, Transform>       ? RefCategory::Transform
                                             : std::is_same_v<T, Template>        ? RefCategory::Template
                                             : std::is_base_of_v<ScriptableObject, T> ? RefCategory::Asset
                                                                                  : RefCategory::Component;
    FieldKind kind() const override {
        switch (kCategory) {
            case RefCategory::GameObject: return FieldKind::ObjectRef;
            case RefCategory::Transform: return FieldKind::TransformRef;
            case RefCategory::Template: return FieldKind::TemplateRef;
            case RefCategory::Asset: return FieldKind::AssetRef;
            case RefCategory::Component: break;
        }
        return FieldKind::ComponentRef;
    }
    std::string typeName() const override { return "Ref<" + RefTargetName(kCategory, typeid(T)) + ">"; }
    const TypeInfo* type() const override {
        if constexpr (std::is_base_of_v<Component, T> || std::is_base_of_v<ScriptableObject, T>)
            return Registry::TypeOf(typeid(T));
        else
            return nullptr;
    }
    bool Read(const nlohmann::json& j, void* value, FieldReader& r) const override {
        static_cast<Ref<T>*>(value)->reset();
        if (j.is_null()) return true;
        r.ReadReference(j, *this, value);
        return true;
    }
    nlohmann::json Write(const void* value, FieldWriter& w) const override {
        const Object* o = GetRef(value);
        return o ? w.WriteReference(*o, *this) : nlohmann::json();
    }
    void Copy(const void* from, void* to, const FieldCopier& c) const override {
        Object* o = GetRef(from);
        SetRef(to, o ? c.Remap(o) : nullptr);
    }
    bool holdsReferences() const override { return true; }
    RefCategory refCategory() const override { return kCategory; }
    Object* GetRef(const void* value) const override {
        const T* p = static_cast<const Ref<T>*>(value)->get();
        return p ? const_cast<Object*>(detail::AsObject(p)) : nullptr;
    }
    void SetRef(void* value, Object* target) const override {
        *static_cast<Ref<T>*>(value) = Ref<T>(target ? dynamic_cast<T*>(target) : nullptr);
    }
    Object* Accept(Object* target) const override { return target && dynamic_cast<T*>(target) ? target : nullptr; }
};

template <class T, class V>
class MemberField final : public FieldInfo {
public:
    MemberField(std::string n, V T::*member) : FieldInfo(std::move(n), ValueTypeOf<V>()), member_(member) {}
    void* Address(void* instance) const override { return &(static_cast<T*>(instance)->*member_); }
    bool Read(const nlohmann::json& j, void* instance, FieldReader& r) const override {
        return valueType().Read(j, Address(instance), r);
    }
    nlohmann::json Write(const void* instance, FieldWriter& w) const override {
        return valueType().Write(&(static_cast<const T*>(instance)->*member_), w);
    }
    void Copy(const void* from, void* to, const FieldCopier& c) const override {
        valueType().Copy(&(static_cast<const T*>(from)->*member_), Address(to), c);
    }

private:
    V T::*member_;
};

template <class T, class V, class G, class S>
class PropertyField final : public FieldInfo {
public:
    PropertyField(std::string n, G getter, S setter)
        : FieldInfo(std::move(n), ValueTypeOf<V>()), getter_(getter), setter_(setter) {}
    void* Address(void*) const override { return nullptr; }
    bool Read(const nlohmann::json& j, void* instance, FieldReader& r) const override {
        V v = std::invoke(getter_, *static_cast<const T*>(instance));
        const bool ok = valueType().Read(j, &v, r);
        if (ok) std::invoke(setter_, *static_cast<T*>(instance), std::move(v));
        return ok;
    }
    nlohmann::json Write(const void* instance, FieldWriter& w) const override {
        const V v = std::invoke(getter_, *static_cast<const T*>(instance));
        return valueType().Write(&v, w);
    }
    void Copy(const void* from, void* to, const FieldCopier&) const override {
        std::invoke(setter_, *static_cast<T*>(to), V(std::invoke(getter_, *static_cast<const T*>(from))));
    }

private:
    G getter_;
    S setter_;
};
}  // namespace detail

template <class T>
template <class V, class C>
    requires std::is_base_of_v<C, T>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string fieldName, V C::*member) {
    V T::*m = member;
    info_->AddField(std::make_unique<detail::MemberField<T, V>>(std::move(fieldName), m));
    return *this;
}

template <class T>
template <class G, class S>
TypeBuilder<T>& TypeBuilder<T>::Property(std::string fieldName, G getter, S setter) {
    using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
    static_assert(!detail::RefTarget<V>::value, "reference fields must be data members (Field)");
    static_assert(std::is_invocable_v<S, T&, V>, "the setter must take the getter's value type");
    info_->AddField(std::make_unique<detail::PropertyField<T, V, G, S>>(std::move(fieldName), getter, setter));
    return *this;
}

template <class T>
template <class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
TypeBuilder<T>& TypeBuilder<T>::Base() {
    const TypeInfo* base = Registry::EnsureRegistered<B>();
    detail::SetBase(*info_, *base);
    for (const FieldInfo* f : base->fields())
        info_->AddField(detail::InheritField(
            *f, [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); }));
    return *this;
}

template <class T>
const TypeInfo* Registry::EnsureRegistered() {
    using U = std::remove_cv_t<T>;
    static_assert(std::is_class_v<U> || std::is_enum_v<U>, "only classes and enums are registered");
    if (TypeInfo* existing = detail::TypeSlot<U>::info) return existing;
    TypeInfo& info = detail::NewType(typeid(U), detail::CategoryOf<U>());
    detail::TypeSlot<U>::info = &info;
    if constexpr (std::is_enum_v<U>) {
        if constexpr (detail::HasEnumDescribe<U>) {
            EnumBuilder<U> b(info);
            DescribeEnum(b);
        }
    } else {
        detail::InstallFactories<U>(info);
        TypeBuilder<U> b(info);
        if constexpr (detail::HasMemberDescribe<U>)
            U::Describe(b);
        else if constexpr (detail::HasFreeDescribe<U>)
            Describe(b);
    }
    detail::FinishType(info);
    return &info;
}

template <class T>
TypeBuilder<T> Registry::Register(std::string name) {
    static_assert(std::is_class_v<T>, "Register is for classes; use Registry::Enum for enums");
    TypeInfo* info = detail::TypeSlot<T>::info;
    if (!info) {
        info = &detail::NewType(typeid(T), detail::CategoryOf<T>());
        detail::TypeSlot<T>::info = info;
        detail::InstallFactories<T>(*info);
        info->SetName(std::move(name));
        detail::FinishType(*info);
    } else {
        info->SetName(std::move(name));
    }
    return TypeBuilder<T>(*info);
}

template <class E>
const TypeInfo* Registry::Enum(std::string name, std::initializer_list<std::pair<std::string_view, E>> members) {
    static_assert(std::is_enum_v<E>);
    TypeInfo* info = detail::TypeSlot<E>::info;
    if (!info) {
        info = &detail::NewType(typeid(E), TypeCategory::Enum);
        detail::TypeSlot<E>::info = info;
    }
    EnumBuilder<E> b(*info);
    b.Name(std::move(name));
    for (const auto& m : members) b.Value(std::string(m.first), m.second);
    detail::FinishType(*info);
    return info;
}

template <class V>
const ValueType& ValueTypeOf() {
    using U = std::remove_cv_t<V>;
    if constexpr (std::is_same_v<U, bool>)
        return detail::BoolType();
    else if constexpr (std::is_same_v<U, int>)
        return detail::IntType();
    else if constexpr (std::is_same_v<U, long>)
        return detail::LongType();
    else if constexpr (std::is_same_v<U, long long>)
        return detail::LongLongType();
    else if constexpr (std::is_same_v<U, float>)
        return detail::FloatType();
    else if constexpr (std::is_same_v<U, double>)
        return detail::DoubleType();
    else if constexpr (std::is_same_v<U, std::string>)
        return detail::StringType();
    else if constexpr (std::is_same_v<U, Vector2>)
        return detail::Vector2Type();
    else if constexpr (std::is_same_v<U, Vector3>)
        return detail::Vector3Type();
    else if constexpr (std::is_same_v<U, Vector4>)
        return detail::Vector4Type();
    else if constexpr (std::is_same_v<U, Quaternion>)
        return detail::QuaternionType();
    else if constexpr (std::is_same_v<U, Color>)
        return detail::ColorType();
    else if constexpr (std::is_same_v<U, AnimationCurve>)
        return detail::CurveType();
    else if constexpr (std::is_enum_v<U>) {
        static const detail::EnumValueType<U> t;
        return t;
    } else if constexpr (detail::IsStdVector<U>::value) {
        static const detail::ListValueType<typename U::value_type> t;
        return t;
    } else if constexpr (detail::RefTarget<U>::value) {
        using T = typename detail::RefTarget<U>::type;
        static_assert(std::is_polymorphic_v<T> && !std::is_same_v<T, Object>,
                      "Ref fields point at GameObject, Transform, a component or interface, Template or an asset type");
        static const detail::RefValueType<T> t;
        return t;
    } else if constexpr (std::is_class_v<U> && !std::is_base_of_v<Object, U>) {
        static const detail::StructValueType<U> t;
        return t;
    } else {
        static_assert(detail::kAlwaysFalse<U>, "this field type is not supported by the registry");
    }
}

}  // namespace Engine

#define HX_REGISTRY_CONCAT_(a, b) a##b
#define HX_REGISTRY_CONCAT(a, b) HX_REGISTRY_CONCAT_(a, b)
/// Registers a type (its Describe) during static initialisation of every file that includes this line.
/// Put it at namespace scope right after the type.
#define HX_REGISTER(...)                                                                         \
    [[maybe_unused]] static const bool HX_REGISTRY_CONCAT(hxRegistered_, __COUNTER__) =          \
        (::Engine::Registry::EnsureRegistered<__VA_ARGS__>() != nullptr)
