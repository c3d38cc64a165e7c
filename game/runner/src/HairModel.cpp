/*
 * Registers the hair and colour data types with the engine's type and enum builders, and turns the
 * two enums into text. Each enum's names are written twice, once in its DescribeEnum and once in
 * its name function, so a new value has to be added in both places. HairData limits its step in a
 * setter, while its Describe gives access to the raw members. The remaining Describe functions
 * list the fields of the hair and colour assets under their member names.
 */
#include <string>

#include "engine/math.h"
#include "runner/ColorData.h"
#include "runner/HairData.h"
#include "runner/HairType.h"

namespace HalvixGames {

void DescribeEnum(Engine::EnumBuilder<HairType>& e) {
    e.Name(std::string(kHairTypeTypeName))
        .Value("Afro", HairType::Afro)
        .Value("Porch", HairType::Porch)
        .Value("Braid", HairType::Braid)
        .Value("Ponytail", HairType::Ponytail)
        .Value("Afrobraid", HairType::Afrobraid);
}

void DescribeEnum(Engine::EnumBuilder<ColorType>& e) {
    e.Name(std::string(kColorTypeTypeName))
        .Value("Cyan", ColorType::Cyan)
        .Value("Green", ColorType::Green)
        .Value("Yellow", ColorType::Yellow)
        .Value("Red", ColorType::Red)
        .Value("Purple", ColorType::Purple)
        .Value("Pink", ColorType::Pink)
        .Value("Orange", ColorType::Orange)
        .Value("Brown", ColorType::Brown)
        .Value("EnemyRed", ColorType::EnemyRed)
        .Value("Blue", ColorType::Blue)
        .Value("LightBlue", ColorType::LightBlue)
        .Value("LightGreen", ColorType::LightGreen)
        .Value("LightPink", ColorType::LightPink);
}

// The switch has no default, so a compiler that warns about unhandled enum values can point to a
// missing HairType here. The returned view refers to a string literal and stays valid for the
// whole run.
std::string_view HairTypeName(HairType type) {
    switch (type) {
        case HairType::Afro: return "Afro";
        case HairType::Porch: return "Porch";
        case HairType::Braid: return "Braid";
        case HairType::Ponytail: return "Ponytail";
        case HairType::Afrobraid: return "Afrobraid";
    }
    // Reached only by a value that no case lists, for example one cast from a stray integer. The
    // caller gets an empty name, not an error.
    return "";
}

std::string_view ColorTypeName(ColorType type) {
    switch (type) {
        case ColorType::Cyan: return "Cyan";
        case ColorType::Green: return "Green";
        case ColorType::Yellow: return "Yellow";
        case ColorType::Red: return "Red";
        case ColorType::Purple: return "Purple";
        case ColorType::Pink: return "Pink";
        case ColorType::Orange: return "Orange";
        case ColorType::Brown: return "Brown";
        case ColorType::EnemyRed: return "EnemyRed";
        case ColorType::Blue: return "Blue";
        case ColorType::LightBlue: return "LightBlue";
        case ColorType::LightGreen: return "LightGreen";
        case ColorType::LightPink: return "LightPink";
    }
    return "";
}

// Out-of-range steps are pulled to the nearest end, not refused: -3 is stored as 0, and a step
// above kMaxPartIndex as kMaxPartIndex.
void HairData::SetPartIndex(int value) { _partIndex = Engine::Mathf::Clamp(value, 0, kMaxPartIndex); }

// Writes the members directly and calls NoteLookChanged once, after the last of them, so the note
// comes when the whole default is in place: a brown braid at step 0, neither dirty nor messy, with
// blend value 100.
void HairData::ResetData() {
    _isDirty = false;
    _isMessy = false;
    _partIndex = 0;
    _blendValue = 100.0f;
    _hairType = ::HalvixGames::HairType::Braid;
    _colorType = ::HalvixGames::ColorType::Brown;
    NoteLookChanged();
}

// Authored records are read field by field, so a step outside 0..14 in content is kept as written.
void HairData::Describe(Engine::TypeBuilder<HairData>& t) {
    t.Name(std::string(kTypeName))
        .Field("_isDirty", &HairData::_isDirty)
        .Field("_isMessy", &HairData::_isMessy)
        .Field("_partIndex", &HairData::_partIndex)
        .Field("_blendValue", &HairData::_blendValue)
        .Field("_hairType", &HairData::_hairType)
        .Field("_colorType", &HairData::_colorType);
}

void HairDataSO::Describe(Engine::TypeBuilder<HairDataSO>& t) {
    t.Name(std::string(kTypeName)).Field("_hairData", &HairDataSO::_hairData);
}

void ColorData::Describe(Engine::TypeBuilder<ColorData>& t) {
    t.Name(std::string(kTypeName)).Field("_color", &ColorData::_color).Field("_colorType", &ColorData::_colorType);
}

void ColorPair::Describe(Engine::TypeBuilder<ColorPair>& t) {
    t.Name(std::string(kTypeName))
        .Field("_darkColor", &ColorPair::_darkColor)
        .Field("_lightColor", &ColorPair::_lightColor)
        .Field("_colorType", &ColorPair::_colorType);
}

void PaintColorSO::Describe(Engine::TypeBuilder<PaintColorSO>& t) {
    t.Name(std::string(kTypeName)).Field("_colorPairList", &PaintColorSO::_colorPairList);
}

}  // namespace HalvixGames
