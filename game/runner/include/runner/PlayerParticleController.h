#pragma once
// The visual feedback of the runner's hair: one authored effect per kind of pick-up, the landing puff when
// the hair settles on a carrier, and the hair-hit burst of the slap duels tinted in the hair's colour. It
// sits on the runner's object beside the runner and the runner's hair. Unset effects are skipped.
//
// Main thread only; every member may be called from inside callbacks (contacts, tween callbacks).

#include <string_view>

#include "effects/particles.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "runner/ColorData.h"
#include "runner/HairType.h"

namespace HalvixGames {

class BaseHairController;
class BasePlayerController;

class PlayerParticleController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.Player.PlayerParticleController";
    /// Tag of the hair-hit renderers that take the hair colour.
    static constexpr std::string_view Particle = "Particle";

    /// Takes the runner component of the same object.
    void Awake() override;

    /// Restarts the hair-collect effect.
    void OnHairLengthCollectableTriggerEnter();
    /// Restarts the hair-cut effect.
    void OnHairCutCollectableTriggerEnter();
    /// Starts the hair-change effect without stopping it first; the type is not used.
    void OnHairTypeCollectableTriggerEnter(HairType hairType);
    /// Tints the cut effect and the collect effect's direct children; null changes nothing.
    void OnHairColorCollectableTriggerEnter(const ColorData* colorData);
    /// The current hair's soap feedback; the dirt and dirt-smoke effects stop.
    void OnSoapCollectableTriggerEnter();
    /// Restarts the mess effect.
    void OnMessCollectableTriggerEnter();
    /// Restarts the dirt effect, then the dirt-smoke effect.
    void OnDirtCollectableTriggerEnter();
    /// Restarts the comb effect.
    void OnCombCollectableTriggerEnter();
    /// Restarts the landing effect.
    void OnHairLand();
    /// A new copy of the hair-hit template at position, its "Particle"-tagged renderers tinted with the
    /// hair colour when one can be found, then played. The copy ends by its own lifetime. Returns the copy
    /// (null without a template).
    Effects::ParticleSystem* OnHairHit(const Engine::Vector3& position);
    /// Makes the dirt-smoke effect's object a child of the controller's object.
    void MakeParticleChildrenOfHair(BaseHairController* baseHairController);

    /// Public: the finish seating plays it.
    Effects::ParticleSystem* HairChangeParticle() const { return _hairChangeParticle.get(); }

    /// Authoring in code (tests, scene building): the ten effects in declaration order.
    struct Effects10 {
        Effects::ParticleSystem* soap = nullptr;
        Effects::ParticleSystem* dirt = nullptr;
        Effects::ParticleSystem* dirtSmoke = nullptr;
        Effects::ParticleSystem* mess = nullptr;
        Effects::ParticleSystem* comb = nullptr;
        Effects::ParticleSystem* hairCut = nullptr;
        Effects::ParticleSystem* hairChange = nullptr;
        Effects::ParticleSystem* hairCollect = nullptr;
        Effects::ParticleSystem* hairHit = nullptr;
        Effects::ParticleSystem* hairLanding = nullptr;
    };
    void SetEffects(const Effects10& effects);

    static void Describe(Engine::TypeBuilder<PlayerParticleController>& t);

private:
    void ChangeParticleColor(const ColorData* colorData);
    BaseHairController* CurrentHair() const;

    Engine::Ref<Effects::ParticleSystem> _soapParticle;
    Engine::Ref<Effects::ParticleSystem> _dirtParticle;
    Engine::Ref<Effects::ParticleSystem> _dirtSmokeParticle;
    Engine::Ref<Effects::ParticleSystem> _messParticle;
    Engine::Ref<Effects::ParticleSystem> _combParticle;
    Engine::Ref<Effects::ParticleSystem> _hairCutParticle;
    Engine::Ref<Effects::ParticleSystem> _hairChangeParticle;
    Engine::Ref<Effects::ParticleSystem> _hairCollectParticle;
    Engine::Ref<Effects::ParticleSystem> _hairHitParticle;
    Engine::Ref<Effects::ParticleSystem> _hairLandingParticle;
    Engine::Ref<BasePlayerController> _basePlayerController;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::PlayerParticleController);
