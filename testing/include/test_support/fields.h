#pragma once
// Authoring from tests: sets a described field of a registered object by name, as a scene file would.
// A missing field or a refused value fails the test at the call.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/registry.h"

namespace HalvixGames::TestSupport {

/// Points the reference field `field` of `owner` at `target` (null clears it).
template <class O, class T>
void SetRef(O& owner, const char* field, T* target) {
    const Engine::TypeInfo* info = Engine::Registry::TypeOf<O>();
    const Engine::FieldInfo* f = info->FindField(field);
    ASSERT_NE(f, nullptr) << field;
    f->valueType().SetRef(f->Address(info->Cast(owner)), target);
}

/// Sets the value field `field` of `owner` from its JSON form.
template <class O, class V>
void SetField(O& owner, const char* field, const V& value) {
    const Engine::FieldInfo* f = Engine::Registry::TypeOf<O>()->FindField(field);
    ASSERT_NE(f, nullptr) << field;
    std::string error;
    ASSERT_TRUE(f->Set(owner, nlohmann::json(value), &error)) << field << ": " << error;
}

}  // namespace HalvixGames::TestSupport
