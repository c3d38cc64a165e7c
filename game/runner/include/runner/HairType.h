#pragma once
// Hair kinds and hair colours. The member names are authored in content and, for HairType, form part of
// stored hair-skin keys, so they must not be renamed.

#include <cstdint>
#include <string_view>

#include "engine/registry.h"

namespace HalvixGames {

/// Which hair controller kind wears a hair record. Afro is sphere hair (length by uniform scale); the others
/// are line hair (a chain of segments).
enum class HairType : std::int32_t { Afro = 0, Porch = 1, Braid = 2, Ponytail = 3, Afrobraid = 4 };
inline constexpr std::string_view kHairTypeTypeName = "HalvixGames.GameAssets.Scripts.HairType";
void DescribeEnum(Engine::EnumBuilder<HairType>& e);

/// Hair colours. EnemyRed is the colour of opponents' hair.
enum class ColorType : std::int32_t {
    Cyan = 0,
    Green = 1,
    Yellow = 2,
    Red = 3,
    Purple = 4,
    Pink = 5,
    Orange = 6,
    Brown = 7,
    EnemyRed = 8,
    Blue = 9,
    LightBlue = 10,
    LightGreen = 11,
    LightPink = 12,
};
inline constexpr std::string_view kColorTypeTypeName = "HalvixGames.GameAssets.Scripts.ColorType";
void DescribeEnum(Engine::EnumBuilder<ColorType>& e);

/// Member name of a hair type ("Afro"); "" for a value that names no member.
std::string_view HairTypeName(HairType type);
/// Member name of a colour type ("Cyan"); "" for a value that names no member.
std::string_view ColorTypeName(ColorType type);

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::HairType);
HX_REGISTER(HalvixGames::ColorType);
