#pragma once
// The game's service locator: one entry per service class, keyed by the exact class a service registers
// under (BaseService<T> registers as T; a base class or interface never finds it). A look-up of a service
// that has not woken yet finds it in the loaded scenes and initialises it on the spot, so services may ask
// for each other from their Initialize whatever order the engine wakes them in.
// Entries are weak: a destroyed service reads as absent. Main thread only; every call is callback-safe.

#include <string>
#include <type_traits>

#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/object.h"
#include "foundation/HalvixSettings.h"
#include "foundation/SceneSearch.h"
#include "foundation/TypeNames.h"

namespace HalvixGames {

class Halvix {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Halvix";

    /// The game settings asset, loaded from the resource "HalvixSettings" on first use and kept (owned by
    /// the runtime's asset store). Null (error logged) when there is none; the next read tries again.
    static HalvixSettings* Settings();

    /// Registers service under T. A second registration of T is refused (information line
    /// "<full name> service is already registered.") and the first stays.
    template <class T>
    static void AddService(T* service) {
        static_assert(std::is_base_of_v<Engine::Component, T>, "services are engine components");
        if (service == nullptr) return;
        if (Lookup(KeyOf<T>()) != nullptr) {
            Engine::Debug::Log(FullNameOf<T>() + " service is already registered.");
            return;
        }
        Store(KeyOf<T>(), service);
    }

    /// The service registered as T; else the first live T in the loaded scenes, initialised (and thereby
    /// registered) now; else null with the information line "There is no service like : <full name>".
    template <class T>
    static T* GetService() {
        static_assert(std::is_base_of_v<Engine::Component, T>, "services are engine components");
        if (Engine::Component* c = Lookup(KeyOf<T>())) return static_cast<T*>(c);
        T* found = FindFirstObjectOfType<T>();
        if (found == nullptr) {
            Engine::Debug::Log("There is no service like : " + FullNameOf<T>());
            return nullptr;
        }
        if constexpr (requires(T& t) { t.Init(); }) found->Init();
        Engine::Component* c = Lookup(KeyOf<T>());
        return c ? static_cast<T*>(c) : nullptr;
    }

    /// True when a live service is registered as T. Never searches the scenes.
    template <class T>
    static bool HasService() {
        return Lookup(KeyOf<T>()) != nullptr;
    }

    /// Removes the registration of T when it is service (another instance's registration stays).
    template <class T>
    static void RemoveService(T* service) {
        static_assert(std::is_base_of_v<Engine::Component, T>, "services are engine components");
        Remove(KeyOf<T>(), service);
    }

    /// Drops every registration and the cached settings (a fresh run in the same process, tests).
    static void Clear();

private:
    using Key = const void*;
    template <class T>
    struct KeyTag {
        static constexpr char tag = 0;
    };
    template <class T>
    static Key KeyOf() {
        return &KeyTag<std::remove_cv_t<T>>::tag;
    }
    /// The live registered component of key, or null (a dead entry is dropped).
    static Engine::Component* Lookup(Key key);
    static void Store(Key key, Engine::Component* service);
    static void Remove(Key key, const Engine::Component* service);
};

}  // namespace HalvixGames
