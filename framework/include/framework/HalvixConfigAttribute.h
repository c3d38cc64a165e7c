#pragma once
// Marks a registered field as bound to a remote-configuration key. The mark lives beside the type's field
// table: a type's Describe adds the field and its mark in one statement (ConfigField), so the binding, the
// in-app defaults and the debug editors all read the key from the same place as the loader reads the field.
// Main thread only (marks are made during registration).

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/registry.h"

namespace HalvixGames::Framework::Config::Attributes {

class HalvixConfigAttribute {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Config.Attributes.HalvixConfigAttribute";

    /// id: the remote key; isJson: the key holds JSON text for the whole field.
    explicit HalvixConfigAttribute(std::string id, bool isJson = false) : id_(std::move(id)), isJson_(isJson) {}

    /// The remote key (compared exactly, case included).
    const std::string& Id() const { return id_; }
    /// True when the key's value is JSON text.
    bool IsJson() const { return isJson_; }

    /// Marks the field `fieldName` of `type`; a second mark of the same field replaces the first.
    static void Attach(const Engine::TypeInfo& type, std::string_view fieldName, HalvixConfigAttribute attribute);
    /// The mark of a field, or null. The pointer stays valid for the whole run.
    static const HalvixConfigAttribute* Of(const Engine::FieldInfo& field);

private:
    std::string id_;
    bool isJson_;
};

/// Adds a data member to a type's field table and marks it with a remote key (for use in Describe).
template <class T, class V, class C>
    requires std::is_base_of_v<C, T>
Engine::TypeBuilder<T>& ConfigField(Engine::TypeBuilder<T>& t, std::string fieldName, V C::*member,
                                    HalvixConfigAttribute attribute) {
    t.Field(fieldName, member);
    HalvixConfigAttribute::Attach(t.info(), fieldName, std::move(attribute));
    return t;
}

}  // namespace HalvixGames::Framework::Config::Attributes
