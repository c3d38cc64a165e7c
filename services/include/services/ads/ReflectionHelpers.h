#pragma once
// A small type look-up: types register once with the module they belong to and the bases they derive
// from, and can then be listed by base. The ad-service installer picks its concrete classes this way (the
// class deriving from each role in a module whose name contains the mediation's filter).
// Registration order stands for load order. Main thread only.

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace HalvixGames::Framework::Ads {

struct TypeRecord {
    std::string fullName;  ///< dotted full name
    std::string module;    ///< the module (assembly) it belongs to
    std::type_index type;
    std::vector<std::type_index> bases;  ///< every base it can be assigned to (itself not included)
};

class ReflectionHelpers {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.ReflectionHelpers";

    /// Registers T with its bases; a second registration of T is ignored.
    template <class T, class... Bases>
    static void Register(std::string fullName, std::string module) {
        Add(TypeRecord{std::move(fullName), std::move(module), std::type_index(typeid(T)),
                       {std::type_index(typeid(Bases))...}});
    }
    /// Every registered proper subclass of `base`, in registration order.
    static std::vector<const TypeRecord*> GetAllDerivedTypes(std::type_index base);
    template <class Base>
    static std::vector<const TypeRecord*> GetAllDerivedTypes() {
        return GetAllDerivedTypes(std::type_index(typeid(Base)));
    }
    /// Every registered type assignable to `iface`, the interface itself included when registered.
    static std::vector<const TypeRecord*> GetTypesWithInterface(std::type_index iface);
    template <class Interface>
    static std::vector<const TypeRecord*> GetTypesWithInterface() {
        return GetTypesWithInterface(std::type_index(typeid(Interface)));
    }

private:
    static void Add(TypeRecord record);
};

}  // namespace HalvixGames::Framework::Ads
