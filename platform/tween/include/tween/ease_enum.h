#pragma once
// The built-in eases as an authorable enum ("Tweening.Ease"): content names an ease by its EaseName.

#include "engine/registry.h"
#include "tween/ease.h"

namespace Tweening {

inline constexpr std::string_view kEaseTypeName = "Tweening.Ease";
void DescribeEnum(Engine::EnumBuilder<Ease>& e);

}  // namespace Tweening

HX_REGISTER(Tweening::Ease);
