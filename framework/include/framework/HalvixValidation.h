#pragma once
// Declarative validation of framework data: attributes placed on registered fields say what a valid value
// is; a validator walks an object's attributed public fields, asks each attribute about the field's value,
// descends into the value and collects messages under the short name of the type that holds the field.
//
// There are two attribute families with the same class names: the settings family
// (HalvixGames::Framework::Settings::Attributes, read by SettingsValidator) and the framework family
// (HalvixGames::Framework::Validation::Attributes, read by HalvixValidate). Each validator sees only its
// own family. Both are written once here, over one walk.
//
// Values are read through the field tables as JSON, so a validator can also check a JSON view of an
// object (hairrun validate checks the authored asset with its placeholder texts read as absent). A JSON
// null is a missing value. Texts are never null in this engine: a text field that was never set holds "".
//
// Attributes are attached while types register (from Describe) and live for the whole run. The walk has
// no state; it may be called from anywhere on the main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/registry.h"

namespace HalvixGames::Framework::ValidationCore {

/// A member's value as an attribute sees it: the JSON form and the member's declared type.
struct MemberValue {
    /// The value; null pointer or JSON null: missing.
    const nlohmann::json* value = nullptr;
    /// The member's declared type (null when unknown).
    const Engine::ValueType* type = nullptr;

    bool IsNull() const { return value == nullptr || value->is_null(); }
};

/// Messages by name: names keep their first-use order, messages their order of arrival.
class ValidationResult {
public:
    /// Appends message under name, creating the list on first use.
    void AddError(const std::string& name, const std::string& message);
    /// True exactly when no message was added.
    bool IsValid() const { return errors_.empty(); }
    /// Every name with its messages, in first-use order.
    const std::vector<std::pair<std::string, std::vector<std::string>>>& Errors() const { return errors_; }
    /// The messages under name (empty when none).
    std::vector<std::string> ErrorsOf(std::string_view name) const;
    /// Copies every message of other into this one, under the same names.
    void Merge(const ValidationResult& other);

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> errors_;
};

/// Whether a member is part of the type's public surface. Validators look at public members only.
enum class Visibility : std::uint8_t { Public, NonPublic };

/// The attribute table of one family: attributes by (owning type, field name), in attach order.
template <class Attribute>
class AttributeTable {
public:
    struct Entry {
        std::shared_ptr<const Attribute> attribute;
        Visibility visibility = Visibility::Public;
    };

    static void Attach(const Engine::TypeInfo& type, std::string_view fieldName, std::shared_ptr<const Attribute> attribute,
                       Visibility visibility) {
        Table().push_back({&type, std::string(fieldName), Entry{std::move(attribute), visibility}});
    }
    /// The public attributes of a field, in attach order.
    static std::vector<const Attribute*> PublicOf(const Engine::FieldInfo& field) {
        std::vector<const Attribute*> out;
        for (const Row& row : Table())
            if (row.type == &field.owner() && row.field == field.name() && row.entry.visibility == Visibility::Public)
                out.push_back(row.entry.attribute.get());
        return out;
    }
    /// Every attribute of a field, public or not.
    static std::vector<Entry> AllOf(const Engine::FieldInfo& field) {
        std::vector<Entry> out;
        for (const Row& row : Table())
            if (row.type == &field.owner() && row.field == field.name()) out.push_back(row.entry);
        return out;
    }

private:
    struct Row {
        const Engine::TypeInfo* type;
        std::string field;
        Entry entry;
    };
    // Function-local: types register during static initialisation of other files.
    static std::vector<Row>& Table() {
        static std::vector<Row> rows;
        return rows;
    }
};

/// "HalvixGames.Framework.X" -> "X".
std::string ShortTypeName(std::string_view dottedName);
/// The value a platform pair holds for the running platform ("android" on Android, "iOS" elsewhere);
/// null when value is not a pair of that form.
const nlohmann::json* PlatformValue(const nlohmann::json& pair);
/// True when type is the text pair type or derives from it.
bool IsPlatformStringType(const Engine::ValueType* type);

/// The walk shared by both families: `value` is an object of `type` in its JSON form.
template <class Attribute>
ValidationResult Walk(const Engine::TypeInfo* type, const nlohmann::json* value) {
    ValidationResult result;
    if (value == nullptr || value->is_null()) {
        result.AddError("Object Validation", "Object is null.");
        return result;
    }
    // Values that are not registered structs (texts, numbers, lists) have no attributed members.
    if (type == nullptr || !value->is_object()) return result;
    const std::string holder = ShortTypeName(type->name());
    for (const Engine::FieldInfo* field : type->fields()) {
        const std::vector<const Attribute*> attributes = AttributeTable<Attribute>::PublicOf(*field);
        if (attributes.empty()) continue;
        const auto it = value->find(field->name());
        const nlohmann::json* member = it == value->end() ? nullptr : &*it;
        const MemberValue mv{member, &field->valueType()};
        for (const Attribute* attribute : attributes)
            if (!attribute->IsValid(mv)) result.AddError(holder, attribute->FormatErrorMessage(field->name()));
        const Engine::TypeInfo* memberType =
            field->kind() == Engine::FieldKind::Struct ? field->valueType().type() : nullptr;
        result.Merge(Walk<Attribute>(memberType, member));
    }
    return result;
}

// --- the three attribute kinds, written once for both families ---

/// Valid when the value is present.
template <class Base>
class Required : public Base {
public:
    bool IsValid(const MemberValue& value) const override { return !value.IsNull(); }
    std::string FormatErrorMessage(const std::string& name) const override { return "The " + name + " is null."; }
};

/// Valid for a non-empty text, or a text pair whose value for the running platform is non-empty.
template <class Base>
class RequiredString : public Base {
public:
    bool IsValid(const MemberValue& value) const override {
        if (value.IsNull()) return false;
        if (value.value->is_string()) return !value.value->get_ref<const std::string&>().empty();
        if (IsPlatformStringType(value.type)) {
            const nlohmann::json* v = PlatformValue(*value.value);
            return v != nullptr && v->is_string() && !v->get_ref<const std::string&>().empty();
        }
        return false;
    }
    std::string FormatErrorMessage(const std::string& name) const override {
        return "The " + name + " is empty or null.";
    }
};

/// Valid for a 32-bit integer within the set bounds, and non-zero unless CanBeZero.
template <class Base>
class RequiredInt : public Base {
public:
    std::int32_t Min() const { return min_; }
    /// Also marks the lower bound as set.
    RequiredInt& SetMin(std::int32_t v) { min_ = v; hasMin_ = true; return *this; }
    std::int32_t Max() const { return max_; }
    /// Also marks the upper bound as set.
    RequiredInt& SetMax(std::int32_t v) { max_ = v; hasMax_ = true; return *this; }
    bool CanBeZero() const { return canBeZero_; }
    RequiredInt& SetCanBeZero(bool v) { canBeZero_ = v; return *this; }
    bool HasMin() const { return hasMin_; }
    bool HasMax() const { return hasMax_; }

    bool IsValid(const MemberValue& value) const override {
        if (value.IsNull() || value.type == nullptr || value.type->kind() != Engine::FieldKind::Int) return false;
        if (!value.value->is_number_integer()) return false;
        const auto n = value.value->get<std::int64_t>();
        return IsNumberValid(n) && !IsNumberZero(n);
    }
    std::string FormatErrorMessage(const std::string& name) const override {
        return "The " + name + " does not fit given conditions";
    }

    /// The range rule (an unset bound does not apply).
    bool IsNumberValid(std::int64_t n) const { return (!hasMin_ || n >= min_) && (!hasMax_ || n <= max_); }
    /// The zero rule: true when n is a zero that is not allowed.
    bool IsNumberZero(std::int64_t n) const { return n == 0 && !canBeZero_; }

private:
    std::int32_t min_ = 0;
    std::int32_t max_ = 0;
    bool hasMin_ = false;
    bool hasMax_ = false;
    bool canBeZero_ = false;
};

}  // namespace HalvixGames::Framework::ValidationCore

// ---------------------------------------------------------------------------------------------------------
// The settings family, read by SettingsValidator
// ---------------------------------------------------------------------------------------------------------

namespace HalvixGames::Framework::Settings::Attributes::Abstract {

class HalvixValidationAttribute {
public:
    virtual ~HalvixValidationAttribute() = default;
    virtual bool IsValid(const ValidationCore::MemberValue& value) const = 0;
    virtual std::string FormatErrorMessage(const std::string& name) const = 0;
};

}  // namespace HalvixGames::Framework::Settings::Attributes::Abstract

namespace HalvixGames::Framework::Settings::Attributes {

using HalvixRequiredAttribute = ValidationCore::Required<Abstract::HalvixValidationAttribute>;
using HalvixRequiredStringAttribute = ValidationCore::RequiredString<Abstract::HalvixValidationAttribute>;
using HalvixRequiredIntAttribute = ValidationCore::RequiredInt<Abstract::HalvixValidationAttribute>;

/// Places an attribute of this family on a registered field.
template <class A>
void Attach(const Engine::TypeInfo& type, std::string_view fieldName, A attribute,
            ValidationCore::Visibility visibility = ValidationCore::Visibility::Public) {
    ValidationCore::AttributeTable<Abstract::HalvixValidationAttribute>::Attach(
        type, fieldName, std::make_shared<const A>(std::move(attribute)), visibility);
}

}  // namespace HalvixGames::Framework::Settings::Attributes

namespace HalvixGames::Framework::Settings::Extensions {
using ValidationResult = ValidationCore::ValidationResult;
}

// ---------------------------------------------------------------------------------------------------------
// The framework family, read by HalvixValidate
// ---------------------------------------------------------------------------------------------------------

namespace HalvixGames::Framework::Validation::Attributes {

class HalvixValidationAttribute {
public:
    virtual ~HalvixValidationAttribute() = default;
    virtual bool IsValid(const ValidationCore::MemberValue& value) const = 0;
    virtual std::string FormatErrorMessage(const std::string& name) const = 0;
};

using HalvixRequiredAttribute = ValidationCore::Required<HalvixValidationAttribute>;
using HalvixRequiredStringAttribute = ValidationCore::RequiredString<HalvixValidationAttribute>;
using HalvixRequiredIntAttribute = ValidationCore::RequiredInt<HalvixValidationAttribute>;

/// Places an attribute of this family on a registered field.
template <class A>
void Attach(const Engine::TypeInfo& type, std::string_view fieldName, A attribute,
            ValidationCore::Visibility visibility = ValidationCore::Visibility::Public) {
    ValidationCore::AttributeTable<HalvixValidationAttribute>::Attach(
        type, fieldName, std::make_shared<const A>(std::move(attribute)), visibility);
}

}  // namespace HalvixGames::Framework::Validation::Attributes

namespace Effects {
class Texture2D;
}

namespace HalvixGames::Framework::Validation {

/// Writes two textures into a third, one above the other: the second at the bottom from row 0, the first
/// from the row above the second's top. Each is placed at x = 0 when it is the wider one, otherwise
/// centred by half the width difference (whole pixels). Pixels that fall outside the combined texture are
/// dropped; nothing is uploaded.
void CombineTextures(Effects::Texture2D& combinedTexture, const Effects::Texture2D& firstTexture2D,
                     const Effects::Texture2D& secondTexture2D);

using ValidationResult = ValidationCore::ValidationResult;

/// Validates a registered object against the framework family. A null object gives "Object is null."
/// under "Object Validation"; an unregistered type has no attributed members (valid, empty result).
template <class T>
ValidationResult HalvixValidate(const T* obj) {
    if (obj == nullptr) return ValidationCore::Walk<Attributes::HalvixValidationAttribute>(nullptr, nullptr);
    const Engine::TypeInfo* type = Engine::Registry::TypeOf<T>();
    if (type == nullptr) return {};
    Engine::FieldWriter writer;
    const nlohmann::json fields = type->WriteFields(obj, writer);
    return ValidationCore::Walk<Attributes::HalvixValidationAttribute>(type, &fields);
}
template <class T>
ValidationResult HalvixValidate(const T& obj) {
    return HalvixValidate(&obj);
}

}  // namespace HalvixGames::Framework::Validation
