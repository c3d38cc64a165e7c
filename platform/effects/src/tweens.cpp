/*
 * Builds tweens that move one value of a material, audio source, skinned mesh, animator or text
 * label towards an end value. Each factory first checks its target and gives back a default handle
 * when the check fails. Otherwise it wraps the target in an Engine::Ref, captures that in a getter
 * and a setter, hands both to the tween library and binds the tween to the target with SetTarget.
 * The lambdas run long after the factory has returned, so they look the target up again on every
 * call and do nothing, or read a neutral value, once it is gone.
 */
#include "effects/tweens.h"

#include <string>

#include "effects/animator.h"
#include "effects/audio.h"
#include "effects/material.h"
#include "effects/renderer.h"
#include "effects/text_mesh.h"
#include "engine/log.h"
#include "engine/text.h"
#include "tween/shortcuts.h"

namespace Effects::Tweens {

namespace {
// Tests for null before asking alive(), so a null target is never dereferenced. The name in what
// ends up in the log line: Volume on a null source logs "Effects.Tweens.Volume: the target is null
// or destroyed."
template <class T>
bool Usable(const T* owner, const char* what) {
    if (owner != nullptr && owner->alive()) return true;
    Engine::Debug::LogError(std::string("Effects.Tweens.") + what + ": the target is null or destroyed.");
    return false;
}

/// A colour tween on a material property through a weak handle, bound to the material.
Tweening::Tween ColorOn(Material* m, std::string property, const Engine::Color& end, float duration) {
    Engine::Ref<Material> ref(m);
    // Captures its own copy of the property name, because the tween outlives the caller's
    // arguments. Clear is only the answer for a material that is gone.
    auto get = [ref, property]() { return ref ? ref->GetColor(property) : Engine::Color::clear; };
    auto set = [ref, property](Engine::Color c) {
        if (Material* mm = ref.get()) mm->SetColor(property, c);
    };
    return Tweening::Color(get, set, end, duration).SetTarget(m);
}

// Takes just an end alpha, yet the getter and setter still carry whole colours, since
// Tweening::Fade works on the same colour pair that ColorOn builds.
Tweening::Tween FadeOn(Material* m, std::string property, float alpha, float duration) {
    Engine::Ref<Material> ref(m);
    auto get = [ref, property]() { return ref ? ref->GetColor(property) : Engine::Color::clear; };
    auto set = [ref, property](Engine::Color c) {
        if (Material* mm = ref.get()) mm->SetColor(property, c);
    };
    return Tweening::Fade(get, set, alpha, duration).SetTarget(m);
}
}  // namespace

Tweening::Tween Color(Material* material, const Engine::Color& end, float duration) {
    if (!Usable(material, "Color")) return {};
    return ColorOn(material, std::string(Material::kMainColor), end, duration);
}

Tweening::Tween Color(Material* material, std::string_view property, const Engine::Color& end, float duration) {
    if (!Usable(material, "Color")) return {};
    // The view need not outlive this call, so the name becomes an owned string before the lambdas
    // capture it.
    return ColorOn(material, std::string(property), end, duration);
}

Tweening::Tween Fade(Material* material, float endAlpha, float duration) {
    if (!Usable(material, "Fade")) return {};
    return FadeOn(material, std::string(Material::kMainColor), endAlpha, duration);
}

Tweening::Tween Fade(Material* material, std::string_view property, float endAlpha, float duration) {
    if (!Usable(material, "Fade")) return {};
    return FadeOn(material, std::string(property), endAlpha, duration);
}

Tweening::Tween Volume(AudioSource* source, float end, float duration) {
    if (!Usable(source, "Volume")) return {};
    Engine::Ref<AudioSource> ref(source);
    // The start value is read through this getter and not passed in, so the fade begins from the
    // source's own volume.
    return Tweening::To([ref]() { return ref ? ref->volume() : 0.0f; },
                        [ref](float v) {
                            if (AudioSource* s = ref.get()) s->SetVolume(v);
                        },
                        end, duration)
        .SetTarget(source);
}

Tweening::Tween Pitch(AudioSource* source, float end, float duration) {
    if (!Usable(source, "Pitch")) return {};
    Engine::Ref<AudioSource> ref(source);
    return Tweening::To([ref]() { return ref ? ref->pitch() : 0.0f; },
                        [ref](float v) {
                            if (AudioSource* s = ref.get()) s->SetPitch(v);
                        },
                        end, duration)
        .SetTarget(source);
}

Tweening::Tween BlendShapeWeight(SkinnedMeshRenderer* renderer, int index, float end, float duration) {
    if (!Usable(renderer, "BlendShapeWeight")) return {};
    // Checked up front so that a wrong index gives one error line and an empty handle, not a tween
    // that silently does nothing.
    if (index < 0 || index >= renderer->blendShapeCount()) {
        Engine::Debug::LogError("Effects.Tweens.BlendShapeWeight: \"" + renderer->name() + "\" has no blend shape " +
                                Engine::ToText(index) + ".");
        return {};
    }
    Engine::Ref<SkinnedMeshRenderer> ref(renderer);
    return Tweening::To(
               [ref, index]() {
                   SkinnedMeshRenderer* r = ref.get();
                   // The count is compared again because it can shrink while the tween runs. The
                   // index was found non-negative above, so only the upper bound needs another
                   // look.
                   return r && index < r->blendShapeCount() ? r->GetBlendShapeWeight(index) : 0.0f;
               },
               [ref, index](float v) {
                   SkinnedMeshRenderer* r = ref.get();
                   if (r && index < r->blendShapeCount()) r->SetBlendShapeWeight(index, v);
               },
               end, duration)
        .SetTarget(renderer);
}

Tweening::Tween LayerWeight(Animator* animator, int layer, float end, float duration) {
    if (!Usable(animator, "LayerWeight")) return {};
    // Valid layers run from 0 to layerCount() - 1. With two layers, asking for layer 5 logs "has
    // no layer 5" and returns an empty handle.
    if (layer < 0 || layer >= animator->layerCount()) {
        Engine::Debug::LogError("Effects.Tweens.LayerWeight: \"" + animator->name() + "\" has no layer " +
                                Engine::ToText(layer) + ".");
        return {};
    }
    Engine::Ref<Animator> ref(animator);
    return Tweening::To(
               [ref, layer]() {
                   Animator* a = ref.get();
                   return a && layer < a->layerCount() ? a->GetLayerWeight(layer) : 0.0f;
               },
               [ref, layer](float v) {
                   Animator* a = ref.get();
                   // Layers may be replaced during the tween. A layer that no longer exists is
                   // skipped here, which keeps the setter from logging a refused call on every
                   // step.
                   if (a && layer < a->layerCount()) a->SetLayerWeight(layer, v);
               },
               end, duration)
        .SetTarget(animator);
}

Tweening::Tween TextColor(TextMesh3D* label, const Engine::Color& end, float duration) {
    if (!Usable(label, "TextColor")) return {};
    Engine::Ref<TextMesh3D> ref(label);
    return Tweening::Color([ref]() { return ref ? ref->color() : Engine::Color::clear; },
                           [ref](Engine::Color c) {
                               if (TextMesh3D* l = ref.get()) l->SetColor(c);
                           },
                           end, duration)
        .SetTarget(label);
}

}  // namespace Effects::Tweens
