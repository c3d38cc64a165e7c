#pragma once
// One-value event types for wiring components in authored scenes: each carries one argument of its kind.
// No game code raises them. Pictures are the engine's sprite references (the stand-in has no textures).

#include <string>
#include <string_view>

#include "effects/audio.h"
#include "engine/event.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/transform.h"
#include "engine/ui.h"

namespace HalvixGames {

#define HX_VALUE_EVENT(Name, Arg)                                                  \
    struct Name : Engine::Event<Arg> {                                             \
        static constexpr std::string_view kTypeName = "HalvixGames.Events." #Name; \
    }

HX_VALUE_EVENT(BoolEvent, bool);
HX_VALUE_EVENT(IntEvent, int);
HX_VALUE_EVENT(FloatEvent, float);
HX_VALUE_EVENT(StringEvent, const std::string&);
HX_VALUE_EVENT(Vector2Event, Engine::Vector2);
HX_VALUE_EVENT(Vector3Event, Engine::Vector3);
HX_VALUE_EVENT(QuaternionEvent, Engine::Quaternion);
HX_VALUE_EVENT(ColorEvent, Engine::Color);
HX_VALUE_EVENT(TextureEvent, const Engine::Sprite&);
HX_VALUE_EVENT(AudioClipEvent, Effects::AudioClip*);
HX_VALUE_EVENT(GameObjectEvent, Engine::GameObject*);
HX_VALUE_EVENT(TransformEvent, Engine::Transform*);

#undef HX_VALUE_EVENT

}  // namespace HalvixGames
