#include "foundation/Halvix.h"

#include <unordered_map>

#include "engine/resources.h"

namespace HalvixGames {

namespace {

std::unordered_map<const void*, Engine::Ref<Engine::Component>>& Services() {
    static std::unordered_map<const void*, Engine::Ref<Engine::Component>> services;
    return services;
}

Engine::Ref<HalvixSettings>& CachedSettings() {
    static Engine::Ref<HalvixSettings> settings;
    return settings;
}

}  // namespace

HalvixSettings* Halvix::Settings() {
    Engine::Ref<HalvixSettings>& cached = CachedSettings();
    if (!cached) cached = Engine::Resources::Load<HalvixSettings>(HalvixSettings::kResourceName);
    return cached.get();
}

void Halvix::Clear() {
    Services().clear();
    CachedSettings().reset();
}

Engine::Component* Halvix::Lookup(Key key) {
    auto& services = Services();
    const auto it = services.find(key);
    if (it == services.end()) return nullptr;
    if (Engine::Component* c = it->second.get()) return c;
    // A service destroyed without unregistering (it never woke) reads as absent.
    services.erase(it);
    return nullptr;
}

void Halvix::Store(Key key, Engine::Component* service) { Services()[key] = Engine::Ref<Engine::Component>(service); }

void Halvix::Remove(Key key, const Engine::Component* service) {
    auto& services = Services();
    const auto it = services.find(key);
    if (it == services.end()) return;
    // Only the registered instance (or a dead entry) is removed: a refused duplicate going away must not
    // unregister the live service of its type.
    if (it->second.raw() == service || !it->second) services.erase(it);
}

}  // namespace HalvixGames
