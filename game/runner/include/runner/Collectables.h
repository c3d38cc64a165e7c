#pragma once
// Pick-ups: small track items the runner collects by running through them. Each kind leaves its registry
// list (where it has one), then runs the common pick-up step: its collider is switched off (the once-only
// rule: the engine reports no further contact) and its skin is destroyed.
//
// The hair and particle reactions of each kind belong to the runner's hair and particle components and are
// added with them; these classes carry the contact protocol, the registry bookkeeping and the skins.

#include <string_view>
#include <vector>

#include "effects/particles.h"
#include "engine/gameobject.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "physics/collider.h"
#include "runner/BaseItem.h"
#include "runner/HairType.h"

namespace HalvixGames {

class BaseCollectable : public BaseItem {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BaseCollectable";

    /// The common pick-up step: collider off (when set and alive), collision particle restarted (when set),
    /// skin destroyed. Each kind runs it last.
    void TriggerEnter(BasePlayerController* basePlayerController) override;
    /// Does nothing.
    void TriggerExit(BasePlayerController* basePlayerController) override;
    /// Does nothing.
    void TriggerStay(BasePlayerController* basePlayerController) override;

    /// The visible body (null once collected).
    Engine::GameObject* Skin() const { return _skin.get(); }
    /// The pick-up's trigger collider (may be null).
    Physics::Collider* GetCollider() const { return _collider.get(); }
    /// True once the common step ran.
    bool IsCollected() const { return _isCollected; }
    void SetSkin(Engine::GameObject* skin) { _skin = skin; }
    void SetCollider(Physics::Collider* collider) { _collider = collider; }

    static void Describe(Engine::TypeBuilder<BaseCollectable>& t);

protected:
    Engine::Ref<Engine::GameObject> _skin;
    Engine::Ref<Physics::Collider> _collider;
    Engine::Ref<Effects::ParticleSystem> _collisionParticle;
    /// The light-impact tap every kind but the hair type gives on contact.
    static void PlayLightHaptic();

private:
    bool _isCollected = false;
};

/// One skin of a hair-length pick-up: the object shown while the runner wears that hair type.
struct HairCollectableSkinData {
    static constexpr std::string_view kTypeName = "HalvixGames.HairCollectableSkinData";

    ::HalvixGames::HairType _hairType = ::HalvixGames::HairType::Afro;
    Engine::Ref<Engine::GameObject> _hairSkin;

    ::HalvixGames::HairType HairType() const { return _hairType; }
    Engine::GameObject* HairSkin() const { return _hairSkin.get(); }

    static void Describe(Engine::TypeBuilder<HairCollectableSkinData>& t);
};

/// Hair-length pick-up; shows the skin of the runner's hair type. Leaves the length list on contact.
class HairLengthCollectableController : public BaseCollectable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairLengthCollectableController";

    /// Leaves the registry's length list, then the common step.
    void TriggerEnter(BasePlayerController* basePlayerController) override;
    /// Hides the skin object of every record.
    void DeactivateAllCollectableSkins();
    /// Hides the current skin, then shows the skin of the first record of hairType (none: no skin shown).
    void ChangeSkin(HairType hairType);
    /// Switches the collider on (pick-ups thrown out during a slap duel become collectable).
    void ActivateTrigger();

    /// The skin shown now (null when none).
    Engine::GameObject* CurrentHairGO() const { return _currentHairGO.get(); }
    const std::vector<HairCollectableSkinData>& HairCollectableSkinDataList() const { return _hairCollectableSkinDataList; }

    static void Describe(Engine::TypeBuilder<HairLengthCollectableController>& t);

private:
    Engine::Ref<Engine::GameObject> _currentHairGO;
    std::vector<HairCollectableSkinData> _hairCollectableSkinDataList;
};

/// Scissors: one step shorter. In no registry list.
class HairCutCollectableController : public BaseCollectable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairCutCollectableController";
    /// Light haptic, then the common step.
    void TriggerEnter(BasePlayerController* basePlayerController) override;
    static void Describe(Engine::TypeBuilder<HairCutCollectableController>& t);
};

/// Comb: combs the mess out. Leaves the comb list on contact.
class HairCombCollectableController : public BaseCollectable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairCombCollectableController";
    void TriggerEnter(BasePlayerController* basePlayerController) override;
    static void Describe(Engine::TypeBuilder<HairCombCollectableController>& t);
};

/// Mess: tangles the hair. Leaves the mess list on contact.
class HairMessCollectableController : public BaseCollectable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairMessCollectableController";
    void TriggerEnter(BasePlayerController* basePlayerController) override;
    static void Describe(Engine::TypeBuilder<HairMessCollectableController>& t);
};

/// Soap: washes the dirt off. Stays in its list.
class HairSoapCollectableController : public BaseCollectable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairSoapCollectableController";
    /// Stops the particle to close (whatever haveParticleToClose says), washes the hair, light haptic, then
    /// the common step.
    void TriggerEnter(BasePlayerController* basePlayerController) override;
    static void Describe(Engine::TypeBuilder<HairSoapCollectableController>& t);

    /// Authored; nothing reads it.
    bool haveParticleToClose = false;
    /// Stopped on contact when set.
    Engine::Ref<Effects::ParticleSystem> collisionParticleToClose;
};

/// Dirt: makes the hair dirty. Leaves the dirt list on contact.
class HairDirtCollectableController : public BaseCollectable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairDirtCollectableController";
    void TriggerEnter(BasePlayerController* basePlayerController) override;
    static void Describe(Engine::TypeBuilder<HairDirtCollectableController>& t);

    /// Authored; nothing reads it.
    bool haveParticleToClose = false;
    /// Stopped on contact when set.
    Engine::Ref<Effects::ParticleSystem> collisionParticleToClose;
};

/// Hair type: re-skins every length pick-up with its hair type (also when the runner wears it already).
class HairTypeCollectableController : public BaseCollectable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairTypeCollectableController";

    /// Registry re-skin with the pick-up's hair type, then the common step.
    void TriggerEnter(BasePlayerController* basePlayerController) override;
    ::HalvixGames::HairType HairType() const { return _hairType; }
    /// Set by the gate that carries the pick-up.
    void SetHairType(::HalvixGames::HairType hairType) { _hairType = hairType; }

    static void Describe(Engine::TypeBuilder<HairTypeCollectableController>& t);

private:
    ::HalvixGames::HairType _hairType = ::HalvixGames::HairType::Afro;
};

/// A money piece of the finish platforms: not an item; it listens to its own collider. Taken at most once,
/// and only by a runner: it adds impactValue to the money total of the runner's length label.
class MoneyCollectable : public Engine::Component, public Physics::ITriggerListener {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.MoneyCollectable";

    /// Ignored once taken or when the touching hierarchy's root carries no runner.
    void OnTriggerEnter(Physics::Collider& other) override;

    /// True once a runner has taken the piece.
    bool CollisionControl = false;
    /// The money the piece adds.
    float impactValue = 0.0f;
    /// Detached to the scene root and played on taking.
    Engine::Ref<Effects::ParticleSystem> collisionParticle;
    /// Destroyed on taking.
    Engine::Ref<Engine::GameObject> skin;

    static void Describe(Engine::TypeBuilder<MoneyCollectable>& t);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BaseCollectable);
HX_REGISTER(HalvixGames::HairCollectableSkinData);
HX_REGISTER(HalvixGames::HairLengthCollectableController);
HX_REGISTER(HalvixGames::HairCutCollectableController);
HX_REGISTER(HalvixGames::HairCombCollectableController);
HX_REGISTER(HalvixGames::HairMessCollectableController);
HX_REGISTER(HalvixGames::HairSoapCollectableController);
HX_REGISTER(HalvixGames::HairDirtCollectableController);
HX_REGISTER(HalvixGames::HairTypeCollectableController);
HX_REGISTER(HalvixGames::MoneyCollectable);
