#pragma once
// The hair-type gate and the colour gate as track items. Their dealing, fades and hair changes come with
// the gates themselves; the registry sorts them into its lists.

#include <string_view>

#include "engine/registry.h"
#include "runner/BaseItem.h"

namespace HalvixGames {

/// Hair-type gate (one of a group; the first contact switches off the colliders of the whole group).
class GateController : public BaseItem {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GateController";
    static void Describe(Engine::TypeBuilder<GateController>& t);
};

/// Colour gate (its collider is switched off on the first contact).
class PaintGateController : public BaseItem {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PaintGateController";
    static void Describe(Engine::TypeBuilder<PaintGateController>& t);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::GateController);
HX_REGISTER(HalvixGames::PaintGateController);
