#pragma once
// Type keys and readable type names for the injection container and the signal bus, plus the error type.
//
// Type keys are the address of a per-type static, so look-ups hash a pointer, never a string.
// Type names: a type may declare its own name beside it,
//     static constexpr std::string_view kTypeName = "HalvixGames.Framework.RatingService";
// otherwise its name in the engine's type registry is used when registered, else the demangled C++ name
// with "::" written as "." ("Game::Foo" -> "Game.Foo"). A derived type that does not declare kTypeName
// shows the name its base declared, so declare it on every such type that is bound or resolved.
// Names are only computed for error messages, never on a resolution.

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace Inject {

/// Thrown for every container and signal-bus misuse: missing bindings, cycles, ambiguous look-ups,
/// undeclared signals. The message names the types involved.
class InjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A list of types, used to declare interfaces (`using Interfaces = Inject::Types<ITickable, IFoo>;`) and
/// injected constructor arguments (`using ConstructorArgs = Inject::Types<Settings&, Tracker*>;`).
template <class... T>
struct Types {};

/// Opaque per-type key (compare and hash only).
using TypeId = const void*;

namespace detail {
template <class T>
struct TypeKey {
    static constexpr char tag = 0;
};
/// Registered name, else the demangled name with "::" written as ".".
std::string ReadableName(const std::type_info& info);
}  // namespace detail

/// The key of T (cv and reference qualifiers ignored).
template <class T>
constexpr TypeId TypeIdOf() noexcept {
    return &detail::TypeKey<std::remove_cvref_t<T>>::tag;
}

/// Readable name of T: its declared kTypeName, else its registered or demangled dotted name.
template <class T>
std::string TypeName() {
    using U = std::remove_cvref_t<T>;
    if constexpr (requires { std::string_view(U::kTypeName); }) {
        return std::string(std::string_view(U::kTypeName));
    } else {
        return detail::ReadableName(typeid(U));
    }
}

/// Pointer to TypeName<T>, stored where a name is only needed for error messages.
using NameFn = std::string (*)();

}  // namespace Inject
