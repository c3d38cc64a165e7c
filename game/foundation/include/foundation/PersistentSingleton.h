#pragma once
// A component found or created on demand (as a scene object named "<ShortName> (Singleton)"), optionally
// kept across scene changes, and shut down for the rest of the run once the live instance is destroyed or
// the application quits. Init runs once per instance; DeInit when the live instance goes.
//
// A second component of the type that wakes while another is live logs an error and destroys itself
// (the component only); it does not shut the live instance down.
//
// The per-type state lives for the whole process. Main thread only; the lock guards find-or-create against
// re-entrant use from Init.

#include <mutex>
#include <string>

#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/object.h"
#include "foundation/TypeNames.h"

namespace HalvixGames {

template <class T>
class PersistentSingleton : public Engine::Component {
public:
    /// The live instance: found in the loaded scenes or created now. Null (information line
    /// "[Singleton] Instance '<full name>' already destroyed. Returning null.") once shut down.
    static T* Instance() {
        if (isShuttingDown_) {
            Engine::Debug::Log("[Singleton] Instance '" + FullNameOf<T>() + "' already destroyed. Returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (!instance_) {
            instance_ = Engine::FindObjectOfType<T>();
            if (!instance_) {
                Engine::GameObject* go = Engine::GameObject::Create(ShortNameOf<T>() + " (Singleton)");
                // The new component's wake step makes it the instance and runs its Init.
                T* created = go->AddComponent<T>();
                if (!instance_) instance_ = created;
            } else if (!isInitialized_) {
                isInitialized_ = true;
                instance_->Init();
            }
        }
        return instance_.get();
    }

    /// Reads Instance; with keepAcrossScenes its scene object survives scene changes. Returns Instance.
    static T* Instantiate(bool keepAcrossScenes) {
        if (keepAcrossScenes) {
            if (T* live = Instance()) Engine::DontDestroyOnLoad(live->gameObject());
        }
        return Instance();
    }

    static bool IsInitialized() { return isInitialized_; }
    static bool IsShuttingDown() { return isShuttingDown_; }
    /// True while a live instance exists and the type is not shut down.
    static bool HasInstance() { return static_cast<bool>(instance_) && !isShuttingDown_; }

    /// Forgets the per-type state (several runs in one process, tests). Not for game code.
    static void ResetForNewRun() {
        instance_.reset();
        isInitialized_ = false;
        isShuttingDown_ = false;
    }

    /// Set-up of the instance; once per instance.
    virtual void Init() {}
    /// Tear-down of the live instance when it is destroyed.
    virtual void DeInit() {}

    /// Wake step: becomes the instance, or refuses itself as a duplicate.
    void Awake() final {
        T* self = static_cast<T*>(this);
        if (!instance_) {
            instance_ = self;
        } else if (instance_.get() != self) {
            Engine::Debug::LogError("Another instance of " + FullNameOf<T>() + " already exists! Destroying self...");
            refused_ = true;
            Engine::DestroyImmediate(this);
            return;
        }
        if (!isInitialized_) {
            isInitialized_ = true;
            Init();
        }
    }

    /// Destruction hook; overrides must call it. A refused duplicate leaves the live instance alone.
    void OnDestroy() override {
        if (refused_) return;
        isShuttingDown_ = true;
        isInitialized_ = false;
        if (T* live = instance_.get()) live->DeInit();
        instance_.reset();
    }

    /// Application-quit hook; overrides must call it.
    void OnApplicationQuit() override {
        isShuttingDown_ = true;
        isInitialized_ = false;
    }

private:
    bool refused_ = false;
    static inline Engine::Ref<T> instance_;
    static inline bool isInitialized_ = false;
    static inline bool isShuttingDown_ = false;
    static inline std::recursive_mutex lock_;
};

/// The name the interface's singleton components use for the same found-or-created base.
template <class T>
using SingletonMonobehavior = PersistentSingleton<T>;

}  // namespace HalvixGames
