/*
 * Gives each character animation kind its registered name and its animator parameter name. The two
 * lists are kept by hand, so a new enumerator needs an entry in both DescribeEnum and
 * AnimatorParameterName.
 */
#include "minigames/CharacterAnimType.h"

#include <string>

namespace HalvixGames {

// Pairs each name with its enumerator explicitly, so reordering the enumerators does not attach a
// name to the wrong kind.
void DescribeEnum(Engine::EnumBuilder<CharacterAnimType>& e) {
    e.Name(std::string(kCharacterAnimTypeTypeName))
        .Value("Run", CharacterAnimType::Run)
        .Value("Idle", CharacterAnimType::Idle)
        .Value("Slap", CharacterAnimType::Slap)
        .Value("Fall", CharacterAnimType::Fall)
        .Value("Activate", CharacterAnimType::Activate)
        .Value("KnockDown", CharacterAnimType::KnockDown)
        .Value("Deactivate", CharacterAnimType::Deactivate)
        .Value("JumpDown", CharacterAnimType::JumpDown)
        .Value("StandUp", CharacterAnimType::StandUp)
        .Value("Kneel", CharacterAnimType::Kneel)
        .Value("GirlAccepts", CharacterAnimType::GirlAccepts)
        .Value("ForAccessoryPopup", CharacterAnimType::ForAccessoryPopup)
        .Value("Floating", CharacterAnimType::Floating)
        .Value("FallDown", CharacterAnimType::FallDown)
        .Value("GetUp", CharacterAnimType::GetUp);
}

std::string_view AnimatorParameterName(CharacterAnimType kind) {
    // There is no default case, which lets compilers that check enum switches warn when an
    // enumerator has no entry here.
    switch (kind) {
        case CharacterAnimType::Run: return "Run";
        case CharacterAnimType::Idle: return "Idle";
        case CharacterAnimType::Slap: return "Slap";
        case CharacterAnimType::Fall: return "Fall";
        case CharacterAnimType::Activate: return "Activate";
        case CharacterAnimType::KnockDown: return "KnockDown";
        case CharacterAnimType::Deactivate: return "Deactivate";
        case CharacterAnimType::JumpDown: return "JumpDown";
        case CharacterAnimType::StandUp: return "";
        case CharacterAnimType::Kneel: return "Kneel";
        case CharacterAnimType::GirlAccepts: return "GirlAccepts";
        case CharacterAnimType::ForAccessoryPopup: return "ForAccessoryPopup";
        case CharacterAnimType::Floating: return "Floating";
        case CharacterAnimType::FallDown: return "FallDown";
        case CharacterAnimType::GetUp: return "GetUp";
    }
    // Reached when the value matches no enumerator, for example an arbitrary integer cast to the
    // type; without this return the function would run off its end.
    return "";
}

}  // namespace HalvixGames
