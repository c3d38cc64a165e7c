#pragma once
// Tweens for the effects components, built on the tween library. Each tween is bound to its owner
// (SetTarget): it dies with the material, source, renderer, animator or label, and global Kill /
// IsTweening by that owner find it. The value is read and written through a weak handle, so a tween
// never touches a destroyed owner. A null or destroyed owner logs an error and gives an empty handle.
// Main-thread; all are callback-safe.

#include <string>
#include <string_view>

#include "engine/math.h"
#include "tween/tween.h"

namespace Effects {

class Material;
class AudioSource;
class SkinnedMeshRenderer;
class Animator;
class TextMesh3D;

namespace Tweens {

/// Main colour of a material to a colour.
Tweening::Tween Color(Material* material, const Engine::Color& end, float duration);
/// A named colour of a material to a colour (the property is added when missing).
Tweening::Tween Color(Material* material, std::string_view property, const Engine::Color& end, float duration);
/// Alpha of a material's main colour.
Tweening::Tween Fade(Material* material, float endAlpha, float duration);
/// Alpha of a named colour.
Tweening::Tween Fade(Material* material, std::string_view property, float endAlpha, float duration);
/// Volume of a source (clamped by the source to 0..1).
Tweening::Tween Volume(AudioSource* source, float end, float duration);
/// Pitch of a source (clamped by the source to -3..3).
Tweening::Tween Pitch(AudioSource* source, float end, float duration);
/// One blend-shape weight (an index outside the range logs an error, empty handle).
Tweening::Tween BlendShapeWeight(SkinnedMeshRenderer* renderer, int index, float end, float duration);
/// One layer weight (an index outside the range logs an error, empty handle).
Tweening::Tween LayerWeight(Animator* animator, int layer, float end, float duration);
/// Colour of a 3D text label.
Tweening::Tween TextColor(TextMesh3D* label, const Engine::Color& end, float duration);

}  // namespace Tweens
}  // namespace Effects
