#pragma once
// Animation kinds of the human figures. The animator parameter of a kind has the kind's name; Run is a
// bool parameter, the others are triggers. StandUp has no parameter: a request for it does nothing.

#include <cstdint>
#include <string_view>

#include "engine/registry.h"

namespace HalvixGames {

enum class CharacterAnimType : std::int32_t {
    Run = 0,
    Idle = 1,
    Slap = 2,
    Fall = 3,
    Activate = 4,
    KnockDown = 5,
    Deactivate = 6,
    JumpDown = 7,
    StandUp = 8,
    Kneel = 9,
    GirlAccepts = 10,
    ForAccessoryPopup = 11,
    Floating = 12,
    FallDown = 13,
    GetUp = 14,
};
inline constexpr std::string_view kCharacterAnimTypeTypeName = "HalvixGames.CharacterAnimType";
void DescribeEnum(Engine::EnumBuilder<CharacterAnimType>& e);

/// The animator parameter name of a kind ("Run"); "" for StandUp and for values that name no kind.
std::string_view AnimatorParameterName(CharacterAnimType kind);

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::CharacterAnimType);
