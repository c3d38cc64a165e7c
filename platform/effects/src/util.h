#pragma once
// Small helpers shared by the effects sources.

#include <cmath>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace Effects::detail {

/// "Effects.AudioSource on \"Music\": <text>" as a warning line.
inline void WarnOn(const Engine::Object& obj, std::string_view text) {
    const Engine::TypeInfo* type = Engine::Registry::TypeOfObject(obj);
    std::string line = type ? type->name() : std::string("Effects object");
    line += " on \"";
    line += obj.name();
    line += "\": ";
    line += text;
    Engine::Debug::LogWarning(line);
}

inline bool Finite(float v) { return std::isfinite(v); }

}  // namespace Effects::detail
