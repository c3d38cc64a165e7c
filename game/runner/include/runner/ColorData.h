#pragma once
// Hair colour records and the palette asset.

#include <string_view>
#include <vector>

#include "engine/asset.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "runner/HairType.h"

namespace HalvixGames {

/// A hair colour: the colour hair controllers and particles show, and its colour type (copied into the hair
/// record by ChangeColor). The shop's colour items own the authored instances.
class ColorData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.Data.ColorData";

    /// Authored records are read into a default one.
    ColorData() = default;
    ColorData(const Engine::Color& color, ::HalvixGames::ColorType colorType) : _color(color), _colorType(colorType) {}

    const Engine::Color& Color() const { return _color; }
    void SetColor(const Engine::Color& value) { _color = value; }
    ::HalvixGames::ColorType ColorType() const { return _colorType; }
    void SetColorType(::HalvixGames::ColorType value) { _colorType = value; }

    friend bool operator==(const ColorData&, const ColorData&) = default;

    static void Describe(Engine::TypeBuilder<ColorData>& t);

private:
    Engine::Color _color = Engine::Color::white;
    ::HalvixGames::ColorType _colorType = ::HalvixGames::ColorType::Cyan;
};

/// An authored pair of a dark and a light colour for one colour type.
class ColorPair {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.Data.ColorPair";

    ColorPair() = default;
    ColorPair(const Engine::Color& dark, const Engine::Color& light, ::HalvixGames::ColorType colorType)
        : _darkColor(dark), _lightColor(light), _colorType(colorType) {}

    const Engine::Color& DarkColor() const { return _darkColor; }
    void SetDarkColor(const Engine::Color& value) { _darkColor = value; }
    const Engine::Color& LightColor() const { return _lightColor; }
    void SetLightColor(const Engine::Color& value) { _lightColor = value; }
    ::HalvixGames::ColorType ColorType() const { return _colorType; }
    void SetColorType(::HalvixGames::ColorType value) { _colorType = value; }

    friend bool operator==(const ColorPair&, const ColorPair&) = default;

    static void Describe(Engine::TypeBuilder<ColorPair>& t);

private:
    Engine::Color _darkColor = Engine::Color(0, 0, 0, 0);
    Engine::Color _lightColor = Engine::Color(0, 0, 0, 0);
    ::HalvixGames::ColorType _colorType = ::HalvixGames::ColorType::Cyan;
};

/// Designer data asset: the painting palette. Read only by Extensions::GetColor.
class PaintColorSO : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PaintColorSO";

    /// The authored pairs (owned by the asset).
    const std::vector<ColorPair>& ColorPairList() const { return _colorPairList; }
    std::vector<ColorPair>& ColorPairList() { return _colorPairList; }

    static void Describe(Engine::TypeBuilder<PaintColorSO>& t);

private:
    std::vector<ColorPair> _colorPairList;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ColorData);
HX_REGISTER(HalvixGames::ColorPair);
HX_REGISTER(HalvixGames::PaintColorSO);
