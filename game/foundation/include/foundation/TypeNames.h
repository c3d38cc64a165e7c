#pragma once
// Dotted full names of types for log lines: a type declares its own beside it,
//     static constexpr std::string_view kTypeName = "HalvixGames.LevelSystem.LevelService";
// otherwise its registered name, else its C++ name with "::" written as ".".

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/registry.h"

namespace HalvixGames {

/// Full dotted name of T.
template <class T>
std::string FullNameOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (requires { std::string_view(U::kTypeName); })
        return std::string(std::string_view(U::kTypeName));
    else
        return Engine::detail::NameOf(typeid(U));
}

/// The last segment of T's full name ("LevelService").
template <class T>
std::string ShortNameOf() {
    const std::string full = FullNameOf<T>();
    const std::size_t dot = full.rfind('.');
    return dot == std::string::npos ? full : full.substr(dot + 1);
}

}  // namespace HalvixGames
