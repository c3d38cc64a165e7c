/*
 * Delivers pointer events directly to the handler components of a given object. The three Send
 * calls share one template, which selects components by handler interface and returns how many it
 * called; Tap chains them as down, up, click.
 */
#include "engine/event_system.h"

#include <vector>

#include "engine/gameobject.h"
#include "engine/object.h"

namespace Engine {

namespace {
template <class Handler, class Fn>
int Deliver(GameObject* go, Fn&& fn) {
    if (go == nullptr || !go->alive() || !go->activeInHierarchy()) return 0;
    // Weak copies: a handler may destroy the others (or their object) while the event is delivered.
    std::vector<Ref<Component>> handlers;
    // The handler interface is cross-cast to Component because the weak references track
    // components.
    for (Handler* h : go->GetComponents<Handler>())
        if (auto* c = dynamic_cast<Component*>(h)) handlers.emplace_back(c);
    int reached = 0;
    for (const Ref<Component>& ref : handlers) {
        Component* c = ref.get();
        // Checked right before each call, since an earlier handler may have destroyed or disabled
        // this one: if the first of three disables the second, the result is 2.
        if (c == nullptr || !c->isActiveAndEnabled()) continue;
        fn(*dynamic_cast<Handler*>(c));
        ++reached;
    }
    return reached;
}
}  // namespace

EventSystem* EventSystem::current() {
    for (EventSystem* e : FindObjectsOfType<EventSystem>())
        if (e->isActiveAndEnabled()) return e;
    return nullptr;
}

int EventSystem::SendPointerDown(GameObject* go, const PointerEventData& data) {
    return Deliver<IPointerDownHandler>(go, [&data](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

int EventSystem::SendPointerUp(GameObject* go, const PointerEventData& data) {
    return Deliver<IPointerUpHandler>(go, [&data](IPointerUpHandler& h) { h.OnPointerUp(data); });
}

int EventSystem::SendPointerClick(GameObject* go, const PointerEventData& data) {
    return Deliver<IPointerClickHandler>(go, [&data](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

bool EventSystem::Tap(GameObject* go, const PointerEventData& data) {
    if (go == nullptr || !go->alive() || !go->activeInHierarchy()) return false;
    // A down or up handler may destroy the object; the reference then reads null and the remaining
    // sends return 0.
    Ref<GameObject> ref(go);
    SendPointerDown(go, data);
    SendPointerUp(ref.get(), data);
    SendPointerClick(ref.get(), data);
    // True even when no handler was reached, as only the state at the start counts.
    return true;
}

void EventSystem::Describe(TypeBuilder<EventSystem>& t) {
    t.Name("Engine.UI.EventSystem")
        .Property("pixelDragThreshold", &EventSystem::pixelDragThreshold, &EventSystem::SetPixelDragThreshold);
}

}  // namespace Engine
