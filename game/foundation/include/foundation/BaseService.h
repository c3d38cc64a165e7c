#pragma once
// Base of every game service: an engine component that registers itself in Halvix under its own class T
// when it wakes (or when a look-up of T finds it first) and unregisters when it is destroyed.
//
//   class LevelService : public HalvixGames::BaseService<LevelService> {
//   public:
//       static constexpr std::string_view kTypeName = "HalvixGames.LevelSystem.LevelService";
//       void Initialize() override { ... }   // other services may be asked for from here
//   };
//
// Services set themselves up in Initialize (not Awake) and tear down in DeInitialize (not OnDestroy).

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "foundation/Halvix.h"
#include "foundation/HalvixSettings.h"
#include "foundation/IService.h"

namespace HalvixGames {

template <class T>
class BaseService : public Engine::Component, public IService {
public:
    /// Registers as T and runs Initialize, once per instance (later calls do nothing). Initialize runs
    /// even when the registration is refused as a duplicate. Called by the wake step and by the locator.
    void Init() {
        if (isInitialized_) return;
        isInitialized_ = true;
        Halvix::AddService<T>(static_cast<T*>(this));
        Initialize();
    }

    /// Prefix of this service's save keys; "Halvix." unless overridden.
    virtual std::string SaveKeyPrefix() const { return "Halvix."; }
    /// Set-up of the service; does nothing unless overridden.
    void Initialize() override {}
    /// Tear-down of the service; does nothing unless overridden.
    void DeInitialize() override {}

    /// The game settings asset (read from Halvix on first use and cached); null when there is none.
    HalvixSettings* Settings() {
        if (!settings_) settings_ = Halvix::Settings();
        return settings_.get();
    }
    /// True from the first Init on; never reset, so an instance is never initialised twice.
    bool IsInitialized() const { return isInitialized_; }

    void Awake() final { Init(); }
    void OnDestroy() final {
        Halvix::RemoveService<T>(static_cast<T*>(this));
        DeInitialize();
    }

private:
    bool isInitialized_ = false;
    Engine::Ref<HalvixSettings> settings_;
};

}  // namespace HalvixGames
