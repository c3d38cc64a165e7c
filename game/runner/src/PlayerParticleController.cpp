/*
 * Turns the runner's pickup, landing and hit events into particle playback. Most handlers take one
 * effect from its field and hand it to the play and stop helpers in Extensions. The dirt and soap
 * handlers work as a pair on the same two effects: dirt starts them and soap stops them. A colour
 * pickup plays nothing and only recolours the cut and collect effects.
 */
#include "runner/PlayerParticleController.h"

#include "engine/gameobject.h"
#include "engine/transform.h"
#include "runner/BasePlayerController.h"
#include "runner/Extensions.h"
#include "runner/PlayerHairController.h"
#include "runner/hair/BaseHairController.h"

namespace HalvixGames {

void PlayerParticleController::Awake() { _basePlayerController = GetComponent<BasePlayerController>(); }

// The component is looked up on each call, so the answer follows the hair that is current at that
// moment. Callers must expect null when the object has no PlayerHairController.
BaseHairController* PlayerParticleController::CurrentHair() const {
    const PlayerHairController* hair = GetComponent<PlayerHairController>();
    return hair ? hair->CurrentIHairOperation() : nullptr;
}

void PlayerParticleController::OnHairLengthCollectableTriggerEnter() { Extensions::PlayParticle(_hairCollectParticle.get()); }

void PlayerParticleController::OnHairCutCollectableTriggerEnter() { Extensions::PlayParticle(_hairCutParticle.get()); }

// The hair type plays no part in the choice: one shared effect covers them all.
void PlayerParticleController::OnHairTypeCollectableTriggerEnter(HairType hairType) {
    (void)hairType;
    if (Effects::ParticleSystem* particle = _hairChangeParticle.get()) particle->Play();
}

void PlayerParticleController::OnHairColorCollectableTriggerEnter(const ColorData* colorData) { ChangeParticleColor(colorData); }

// The soap effect belongs to the current hair rather than to this object, so with no hair only the
// dirt is stopped. Both dirt effects have to be stopped here because a dirt pickup starts both.
void PlayerParticleController::OnSoapCollectableTriggerEnter() {
    if (BaseHairController* hair = CurrentHair()) hair->PlaySoapParticle();
    Extensions::StopParticle(_dirtParticle.get());
    Extensions::StopParticle(_dirtSmokeParticle.get());
}

void PlayerParticleController::OnMessCollectableTriggerEnter() { Extensions::PlayParticle(_messParticle.get()); }

void PlayerParticleController::OnDirtCollectableTriggerEnter() {
    Extensions::PlayParticle(_dirtParticle.get());
    Extensions::PlayParticle(_dirtSmokeParticle.get());
}

void PlayerParticleController::OnCombCollectableTriggerEnter() { Extensions::PlayParticle(_combParticle.get()); }

void PlayerParticleController::OnHairLand() { Extensions::PlayParticle(_hairLandingParticle.get()); }

Effects::ParticleSystem* PlayerParticleController::OnHairHit(const Engine::Vector3& position) {
    Effects::ParticleSystem* copy = Extensions::SpawnAndPlayParticle(_hairHitParticle.get(), nullptr, position);
    // The shop's colour items offer no colour look-up by colour type yet, so the burst keeps the colours of
    // its template.
    return copy;
}

// Only the smoke is moved under the hair. The early return matters for a null hair: the smoke then
// keeps the parent it has.
void PlayerParticleController::MakeParticleChildrenOfHair(BaseHairController* baseHairController) {
    Effects::ParticleSystem* smoke = _dirtSmokeParticle.get();
    if (smoke == nullptr || baseHairController == nullptr) return;
    smoke->transform()->SetParent(baseHairController->transform());
}

void PlayerParticleController::ChangeParticleColor(const ColorData* colorData) {
    if (colorData == nullptr) return;
    if (Effects::ParticleSystem* cut = _hairCutParticle.get()) cut->SetStartColor(colorData->Color());
    Effects::ParticleSystem* collect = _hairCollectParticle.get();
    if (collect == nullptr) return;
    // The collect effect is coloured through its direct children. Its own root system and deeper
    // descendants keep their colours, and a child without a particle system is passed over.
    Engine::Transform* parent = collect->transform();
    for (int i = 0; i < parent->childCount(); ++i) {
        Engine::Transform* child = parent->GetChild(i);
        if (child == nullptr) continue;
        if (auto* system = child->gameObject()->GetComponent<Effects::ParticleSystem>()) system->SetStartColor(colorData->Color());
    }
}

// Replaces the whole set without checks, so an entry left empty overwrites the effect that was
// there before.
void PlayerParticleController::SetEffects(const Effects10& effects) {
    _soapParticle = effects.soap;
    _dirtParticle = effects.dirt;
    _dirtSmokeParticle = effects.dirtSmoke;
    _messParticle = effects.mess;
    _combParticle = effects.comb;
    _hairCutParticle = effects.hairCut;
    _hairChangeParticle = effects.hairChange;
    _hairCollectParticle = effects.hairCollect;
    _hairHitParticle = effects.hairHit;
    _hairLandingParticle = effects.hairLanding;
}

void PlayerParticleController::Describe(Engine::TypeBuilder<PlayerParticleController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_soapParticle", &PlayerParticleController::_soapParticle)
        .Field("_dirtParticle", &PlayerParticleController::_dirtParticle)
        .Field("_dirtSmokeParticle", &PlayerParticleController::_dirtSmokeParticle)
        .Field("_messParticle", &PlayerParticleController::_messParticle)
        .Field("_combParticle", &PlayerParticleController::_combParticle)
        .Field("_hairCutParticle", &PlayerParticleController::_hairCutParticle)
        .Field("_hairChangeParticle", &PlayerParticleController::_hairChangeParticle)
        .Field("_hairCollectParticle", &PlayerParticleController::_hairCollectParticle)
        .Field("_hairHitParticle", &PlayerParticleController::_hairHitParticle)
        .Field("_hairLandingParticle", &PlayerParticleController::_hairLandingParticle);
}

}  // namespace HalvixGames
