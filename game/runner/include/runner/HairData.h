#pragma once
// The hair state record and the level's hair asset.
//
// HairData is a value record. Every hair controller owns its own copy; activating a controller or setting
// its data stores a fresh copy, so authored records (hair skins, a level's HairDataSO) never change in play.
// Length is a step number 0..14 (PartIndex); the blend value is the progress of that step in the unit of
// the hair family (line hair: blend weight 100 = drawn in, 0 = grown; sphere hair: 0 at rest, up to 0.05
// while growing on a carrier).

#include <cstdint>
#include <string_view>

#include "engine/asset.h"
#include "engine/registry.h"
#include "runner/HairType.h"

namespace HalvixGames {

class HairData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.Characters.HairData";
    /// Highest length step.
    static constexpr int kMaxPartIndex = 14;

    /// Default record (not dirty, not messy, step 0, blend 0, Afro, Cyan); authored records are read into it.
    HairData() = default;
    /// Copies all six fields as they are, a step outside 0..14 included (authored data is not clamped).
    HairData(const HairData& hairData) = default;
    HairData& operator=(const HairData& hairData) {
        _isDirty = hairData._isDirty;
        _isMessy = hairData._isMessy;
        _partIndex = hairData._partIndex;
        _blendValue = hairData._blendValue;
        _hairType = hairData._hairType;
        _colorType = hairData._colorType;
        NoteLookChanged();
        return *this;
    }

    /// Moves (process-wide) whenever a record's type, colour or dirt may have been written (its setters,
    /// an assignment, ResetData) or a runner wears another hair controller: a watcher of a runner's look
    /// need read it again only once it moved. Records read from content are new ones and do not move it.
    static std::uint64_t LookRevision() { return s_lookRevision; }
    static void NoteLookChanged() { ++s_lookRevision; }

    bool IsDirty() const { return _isDirty; }
    void SetIsDirty(bool value) {
        _isDirty = value;
        NoteLookChanged();
    }
    bool IsMessy() const { return _isMessy; }
    void SetIsMessy(bool value) { _isMessy = value; }
    /// Current length step as stored.
    int PartIndex() const { return _partIndex; }
    /// Stores the step clamped into 0..14 (the only path that clamps).
    void SetPartIndex(int value);
    float BlendValue() const { return _blendValue; }
    void SetBlendValue(float value) { _blendValue = value; }
    ::HalvixGames::HairType HairType() const { return _hairType; }
    void SetHairType(::HalvixGames::HairType value) {
        _hairType = value;
        NoteLookChanged();
    }
    ::HalvixGames::ColorType ColorType() const { return _colorType; }
    void SetColorType(::HalvixGames::ColorType value) {
        _colorType = value;
        NoteLookChanged();
    }

    /// Not dirty, not messy, step 0, blend 100, Braid, Brown.
    void ResetData();

    friend bool operator==(const HairData&, const HairData&) = default;

    static void Describe(Engine::TypeBuilder<HairData>& t);

private:
    bool _isDirty = false;
    bool _isMessy = false;
    int _partIndex = 0;
    float _blendValue = 0.0f;
    ::HalvixGames::HairType _hairType = ::HalvixGames::HairType::Afro;
    ::HalvixGames::ColorType _colorType = ::HalvixGames::ColorType::Cyan;  // every field is copied by operator=
    static inline std::uint64_t s_lookRevision = 0;
};

/// Designer data asset holding one authored hair record (a level's own hair). Never written in play.
class HairDataSO : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.HairDataSO";

    /// The authored record (owned by the asset); readers keep copies.
    const ::HalvixGames::HairData& HairData() const { return _hairData; }
    /// Replaces the record (content tools and tests; play never writes it).
    void SetHairData(const ::HalvixGames::HairData& value) { _hairData = value; }

    static void Describe(Engine::TypeBuilder<HairDataSO>& t);

private:
    ::HalvixGames::HairData _hairData;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::HairData);
HX_REGISTER(HalvixGames::HairDataSO);
