#pragma once
// A component of which the first instance of a scene wins: a later one that wakes while the winner is
// alive destroys its whole scene object (children included). The winner is not cleared when it dies; it
// then reads as null, so the first instance of a later scene takes over. Main thread only.

#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/object.h"

namespace HalvixGames {

template <class T>
class SingletonDestroyable : public Engine::Component {
public:
    /// The winning instance, or null once it is destroyed (or before any woke). Callback-safe.
    static T* Instance() { return instance_.get(); }

    /// Overrides must call this first and do nothing more when the object is being destroyed
    /// (gameObject()->isPendingDestroy()).
    void Awake() override {
        if (instance_) {
            Engine::Destroy(gameObject());
            return;
        }
        instance_ = Engine::FindObjectOfType<T>();
    }

private:
    static inline Engine::Ref<T> instance_;
};

}  // namespace HalvixGames
