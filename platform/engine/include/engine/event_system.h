#pragma once
// Pointer events of the headless interface. Components take part by implementing the handler interfaces;
// the event system delivers a press, a release or a click to every active and enabled component of the
// target object that implements the handler, in component order. A tap is a press, a release and a click,
// delivered in that order within one call. The engine's Button and Toggle are click handlers, so a tap on
// their object works them as Click() does.
//
// EventSystem is also the component that keeps the interface's drag threshold in pixels.
// Main thread only; delivery walks a copy of the handler list, so handlers may add, remove or destroy
// components (their own object included) while an event is delivered.

#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Engine {

class GameObject;

/// What a pointer event carries.
struct PointerEventData {
    int pointerId = 0;
    /// Screen position in pixels.
    Vector2 position;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

class EventSystem : public Component {
public:
    static constexpr int kDefaultPixelDragThreshold = 10;

    /// Pixels a pointer must move before a press turns into a drag.
    int pixelDragThreshold() const { return pixelDragThreshold_; }
    /// Negative values read as 0.
    void SetPixelDragThreshold(int pixels) { pixelDragThreshold_ = pixels < 0 ? 0 : pixels; }

    /// The first active and enabled event system in the loaded scenes, or null.
    static EventSystem* current();

    /// Delivers a press, a release and a click to go. False (nothing delivered) when go is null or not
    /// active in the hierarchy; true otherwise, also when nothing on it handles the events.
    static bool Tap(GameObject* go, const PointerEventData& eventData = {});
    /// One event to go's handlers; the number of handlers it reached (0 for a null or inactive object).
    static int SendPointerDown(GameObject* go, const PointerEventData& eventData = {});
    static int SendPointerUp(GameObject* go, const PointerEventData& eventData = {});
    static int SendPointerClick(GameObject* go, const PointerEventData& eventData = {});

    static void Describe(TypeBuilder<EventSystem>& t);

private:
    int pixelDragThreshold_ = kDefaultPixelDragThreshold;
};

}  // namespace Engine

HX_REGISTER(Engine::EventSystem);
