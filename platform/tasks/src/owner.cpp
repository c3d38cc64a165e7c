/*
 * Identifies the object or scene that a task or routine is tied to, and answers whether it still
 * exists and may run. The scheduler looks up owners by kind and key.
 */
#include "tasks/owner.h"

#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/scene.h"

namespace Tasks {

Owner::Owner(Engine::Object* object) {
    if (!object) return;
    // Set before the liveness check: an already dead object must stay an Object owner, since a
    // None owner counts as alive.
    kind_ = Kind::Object;
    key_ = object->GetInstanceID();
    object_ = Engine::Ref<Engine::Object>(object);  // empty when already dead
    if (!object_) return;
    if (auto* go = dynamic_cast<Engine::GameObject*>(object))
        gameObject_ = go;
    else if (auto* c = dynamic_cast<Engine::Component*>(object))
        gameObject_ = c->gameObject();
}

Owner::Owner(Engine::Scene* scene) {
    if (!scene) return;
    kind_ = Kind::Scene;
    key_ = scene->handle();
    scene_ = scene;
}

bool Owner::IsAlive() const {
    switch (kind_) {
        case Kind::None:
            return true;
        case Kind::Object:
            return object_.get() != nullptr;
        case Kind::Scene:
            return scene_ != nullptr && scene_->isLoaded();
    }
    return false;
}

bool Owner::IsActive() const {
    if (!IsAlive()) return false;
    // Objects without a game object count as active while alive.
    if (kind_ == Kind::Object && gameObject_) return gameObject_->activeInHierarchy();
    return true;
}

}  // namespace Tasks
