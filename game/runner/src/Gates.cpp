/*
 * Runs the gates and obstacles that change the runner's hair or position on contact. Setup of the
 * hair gates goes from manager to group to gate, and a gate then asks back up that chain for the
 * record of its hair type. When one gate is passed, its group disables the sibling gates and later
 * fades out. Paint gates have a manager of their own, which deals out unlocked colours in Awake,
 * and they pass their colour to the hair and particle controllers. The block and the dirt spray
 * work without a manager: one pushes the runner sideways, the other reacts to particle hits.
 */
#include "runner/Gates.h"

#include <string>

#include "economy/CharacterUpgradeService.h"
#include "economy/HairSkins.h"
#include "effects/haptics.h"
#include "effects/tweens.h"
#include "engine/log.h"
#include "foundation/CollectionExtensions.h"
#include "foundation/Halvix.h"
#include "framework/HalvixFrameworkSettings.h"
#include "interface/CameraFollower.h"
#include "runner/BasePlayerController.h"
#include "runner/Extensions.h"
#include "runner/PlayerHairController.h"
#include "runner/PlayerParticleController.h"
#include "runner/RunnerSettingsSource.h"
#include "spline/spline_follower.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

namespace {

// The faded look of gates: each material of each live renderer (not on an object with a skipped tag) is
// replaced by a copy of the transparent material in the replaced colour, whose alpha then tweens to
// endAlpha. The tweens are bound to the copies and die with them.
void FadeRenderers(const std::vector<Engine::Ref<Effects::Renderer>>& renderers, const Effects::Material* transparent,
                   std::initializer_list<std::string_view> skippedTags, float endAlpha, float duration,
                   std::string_view owner) {
    // Checked before any renderer is touched, so without the transparent material the gate keeps
    // its look.
    if (transparent == nullptr) {
        Engine::Debug::LogError(std::string(owner) + ": no transparent material; the fade is skipped.");
        return;
    }
    for (const Engine::Ref<Effects::Renderer>& ref : renderers) {
        Effects::Renderer* renderer = ref.get();
        if (renderer == nullptr) continue;
        bool skipped = false;
        for (std::string_view tag : skippedTags) skipped = skipped || renderer->gameObject()->CompareTag(tag);
        if (skipped) continue;
        std::vector<Effects::Material*> faded;
        for (Effects::Material* material : renderer->sharedMaterials()) {
            // A separate copy per material slot lets slots keep different colours and fade without
            // altering the shared template.
            Effects::Material* copy = Engine::Instantiate(transparent);
            if (copy == nullptr) continue;
            // The copy starts with the replaced material's colour, and the tween takes its alpha
            // from there to endAlpha. An empty slot still gets a copy, in the template's own
            // colour.
            if (material != nullptr) copy->SetColor(material->color());
            Effects::Tweens::Fade(copy, endAlpha, duration).SetTarget(copy);
            faded.push_back(copy);
        }
        renderer->SetMaterials(faded);
    }
}

template <class T>
void CollectActive(const Engine::Component& root, std::vector<Engine::Ref<T>>& out) {
    // Cleared first, so that collecting again replaces the old entries instead of doubling them.
    out.clear();
    for (T* found : root.GetComponentsInChildren<T>(false)) out.emplace_back(found);
}

PlayerHairController* HairOf(BasePlayerController* runner) { return runner ? runner->PlayerHairController() : nullptr; }
PlayerParticleController* ParticlesOf(BasePlayerController* runner) {
    return runner ? runner->PlayerParticleController() : nullptr;
}

}  // namespace

// --- records ---

void GateData::Describe(Engine::TypeBuilder<GateData>& t) {
    t.Name(std::string(kTypeName))
        .Field("_gateText", &GateData::_gateText)
        .Field("_hairType", &GateData::_hairType)
        .Field("_skinMaterial", &GateData::_skinMaterial)
        .Field("_collectableTemplate", &GateData::_collectableTemplate);
}

void GateDataListSO::Describe(Engine::TypeBuilder<GateDataListSO>& t) {
    t.Name(std::string(kTypeName)).Field("_gateDataList", &GateDataListSO::_gateDataList);
}

// --- GateController ---

void GateController::Initialize(GateGroupController* gateGroupController) {
    _collider = GetComponent<Physics::Collider>();
    _gateGroupController = gateGroupController;
    _hairTypeCollectableController = GetComponent<HairTypeCollectableController>();
    // Must come last: the lookup goes through the group set above, and the type found is handed to
    // the pick-up component fetched above.
    ReplaceGateType(_hairType);
}

void GateController::ReplaceGateType(::HalvixGames::HairType hairType) {
    // The record is reached by way of group, manager and list. A missing link ends in the same
    // null as an unknown type, so the error below covers both cases.
    const GateGroupController* group = _gateGroupController.get();
    const GateManager* manager = group ? group->GetGateManager() : nullptr;
    const GateData* data = manager ? manager->FindGateData(hairType) : nullptr;
    if (data == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": no gate record for the hair type " +
                                std::string(HairTypeName(hairType)) + " on " + gameObject()->name() +
                                "; the gate keeps its look.");
        return;
    }
    SetGateControllerData(*data);
}

void GateController::SetGateControllerData(const GateData& data) {
    // Each part of the look is optional; a missing label, renderer or pick-up is passed over and
    // the rest is still applied.
    if (Effects::TextMesh3D* label = _gateText.get()) label->SetText(data._gateText);
    // Only the colour is taken from the record's material. The renderer keeps a material of its
    // own, so tinting one gate leaves the record as it was.
    if (const Effects::Material* tint = data._skinMaterial.get())
        if (Effects::Renderer* skin = _skinRenderer.get())
            if (Effects::Material* own = skin->material()) own->SetColor(tint->color());
    // The new type goes to the pick-up component. The gate's own _hairType is not changed here and
    // keeps the value Initialize started from.
    if (HairTypeCollectableController* pickUp = _hairTypeCollectableController.get()) pickUp->SetHairType(data._hairType);
    // The old collectable is removed before the early return below, so a record without a template
    // does not leave the previous type on display.
    if (Engine::GameObject* previous = createdCollectable.get()) Engine::Destroy(previous);
    createdCollectable.reset();
    Engine::GameObject* skin = _skin.get();
    const Engine::Template* payload = data._collectableTemplate.get();
    if (skin == nullptr || payload == nullptr) return;
    Engine::GameObject* created = Engine::Instantiate(payload, skin->transform(), true);
    if (created == nullptr) return;
    // The new object is a child of the skin and is set to the skin's world rotation and position,
    // so a pose stored in the template does not shift it.
    created->transform()->SetRotation(skin->transform()->rotation());
    created->transform()->SetPosition(skin->transform()->position());
    createdCollectable = created;
}

void GateController::DisableCollider() {
    if (Physics::Collider* collider = _collider.get(); collider != nullptr && collider->enabled())
        collider->SetEnabled(false);
}

void GateController::TriggerEnter(BasePlayerController* basePlayerController) {
    // The group is told first, so the colliders of the sibling gates are switched off before the
    // hair type is applied.
    if (GateGroupController* group = _gateGroupController.get()) group->OnGatePassed();
    if (HairTypeCollectableController* pickUp = _hairTypeCollectableController.get())
        pickUp->TriggerEnter(basePlayerController);
    PlayLightHaptic();
    BaseCollectable::TriggerEnter(basePlayerController);
}

void GateController::Describe(Engine::TypeBuilder<GateController>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseCollectable>()
        .Field("_hairType", &GateController::_hairType)
        .Field("_gateText", &GateController::_gateText)
        .Field("_skinRenderer", &GateController::_skinRenderer);
}

// --- GateGroupController ---

void GateGroupController::Initialize(GateManager* gateManager) {
    _gateManager = gateManager;
    // Gates are set up before the renderers are collected, because a gate may create a collectable
    // under its skin during Initialize and its renderers should be found too. Renderers destroyed
    // later are skipped by FadeRenderers.
    CollectActive(*this, _gateControllerList);
    for (const Engine::Ref<GateController>& ref : _gateControllerList)
        if (GateController* gate = ref.get()) gate->Initialize(this);
    CollectActive(*this, _childRendererList);
}

void GateGroupController::OnGatePassed() {
    // Lets a group close once. A second gate reporting in would otherwise queue another fade on
    // top of the first.
    if (_closed) return;
    _closed = true;
    // A weak reference, since the group may be destroyed before the delay has run out.
    const Engine::Ref<GateGroupController> self(this);
    Extensions::AddDelay(
        [](const Engine::Ref<GateGroupController>& group) {
            if (GateGroupController* g = group.get()) g->ChangeMaterialToTransparent();
        },
        kFadeDelay, self);
    // Colliders go off at once, while the fade waits for kFadeDelay.
    for (const Engine::Ref<GateController>& ref : _gateControllerList)
        if (GateController* gate = ref.get()) gate->DisableCollider();
}

void GateGroupController::SetGateControllerType(const std::vector<HairSkinOrderItem*>& items) {
    std::string name;
    // Gates and items are paired by index up to the shorter list. With three gates and two items,
    // the first two gates change and the third keeps its type.
    for (std::size_t i = 0; i < _gateControllerList.size() && i < items.size(); ++i) {
        GateController* gate = _gateControllerList[i].get();
        const HairSkinOrderItem* item = items[i];
        if (gate == nullptr || item == nullptr) continue;
        const HairType type = item->HairData().HairType();
        gate->ReplaceGateType(type);
        // The group's object is named after the types it offers, joined in gate order. If no pair
        // is valid, the old name stays.
        name += HairTypeName(type);
        gameObject()->SetName(name);
    }
}

void GateGroupController::ChangeMaterialToTransparent() {
    // Objects tagged Particle or Text are left out of the fade and keep their materials.
    FadeRenderers(_childRendererList, _transparentMaterial.get(), {Particle, Text}, kFadeAlpha, kFadeDuration, kTypeName);
}

void GateGroupController::Describe(Engine::TypeBuilder<GateGroupController>& t) {
    t.Name(std::string(kTypeName)).Field("_transparentMaterial", &GateGroupController::_transparentMaterial);
}

// --- GateManager ---

void GateManager::Initialize() {
    CollectActive(*this, _gateGroupControllerList);
    // The groups must be initialized before the types are replaced, since that step works on the
    // gate lists they collect here.
    for (const Engine::Ref<GateGroupController>& ref : _gateGroupControllerList)
        if (GateGroupController* group = ref.get()) group->Initialize(this);
    const HalvixFrameworkSettings* settings = RunnerSettingsSource();
    // Without settings, or with hair progress inactive, the gates keep the types they were set up
    // with.
    if (settings != nullptr && settings->HairProgressSystemActive()) GateReplaceType();
}

void GateManager::GateReplaceType() {
    ::HalvixGames::HairSkinService* skins = HairSkinService();
    // A missing service or order gives an empty list and is handled like having nothing unlocked.
    const HairSkinOrder* order = skins ? skins->HairSkinOrder() : nullptr;
    const std::vector<HairSkinOrderItem*> unlocked = order ? order->GetUnlockHairSkinOrderItems() : std::vector<HairSkinOrderItem*>{};
    if (unlocked.empty()) {
        Engine::Debug::LogWarning(std::string(kTypeName) + ": no unlocked hair skin; the gates keep their types.");
        return;
    }
    std::vector<int> order_;
    for (int i = 0; i < static_cast<int>(_gateGroupControllerList.size()); ++i) order_.push_back(i);
    // Indices are shuffled instead of the groups, so _gateGroupControllerList keeps its order.
    CollectionExtensions::Shuffle(order_);
    for (std::size_t i = 0; i < order_.size(); ++i) {
        GateGroupController* group = _gateGroupControllerList[static_cast<std::size_t>(order_[i])].get();
        if (group == nullptr) continue;
        // The remainder deals the unlocked skins in turn. Five groups and three skins give 0, 1,
        // 2, 0, 1, so with enough groups each skin appears at least once, while the shuffle
        // decides where.
        HairSkinOrderItem* first = unlocked[i % unlocked.size()];
        HairSkinOrderItem* second = first;
        // The second gate gets a random skin other than the first, so the player has a real
        // choice. With a single unlocked skin both gates offer the same one.
        if (unlocked.size() > 1) {
            std::vector<HairSkinOrderItem*> others;
            for (HairSkinOrderItem* item : unlocked)
                if (item != first) others.push_back(item);
            second = CollectionExtensions::GetRandom(others);
        }
        group->SetGateControllerType({first, second});
    }
}

const GateData* GateManager::FindGateData(::HalvixGames::HairType hairType) const {
    const GateDataListSO* list = _gateDataListSO.get();
    return list ? Extensions::GetGateData(list->GateDataList(), hairType) : nullptr;
}

::HalvixGames::HairSkinService* GateManager::HairSkinService() {
    // Looked up on first use and then kept. While the lookup yields null, the next call tries
    // again.
    if (!_hairSkinService) _hairSkinService = Halvix::GetService<::HalvixGames::HairSkinService>();
    return _hairSkinService.get();
}

void GateManager::Describe(Engine::TypeBuilder<GateManager>& t) {
    t.Name(std::string(kTypeName)).Field("_gateDataListSO", &GateManager::_gateDataListSO);
}

// --- GateBlock ---

void GateBlock::TriggerEnter(BasePlayerController* runner) {
    // One push per block. The flag is also a described field, so a block can start out already
    // marked as used.
    if (CollisionControl) return;
    // Has to be stored before SimulateCollision, which reads the runner from this field.
    basePlayerController = runner;
    SimulateCollision();
    CollisionControl = true;
}

void GateBlock::SimulateCollision() {
    BasePlayerController* runner = basePlayerController.get();
    Splines::SplineFollower* follower = runner ? runner->SplineFollower() : nullptr;
    if (follower == nullptr) return;
    currentOffset.x = follower->motionOffset().x;
    currentOffset.y = 0.0f;
    // The runner is pushed to a fixed offset on the side it is already on. At x = 0.4 the target
    // is +kPushOffset; at -0.4 or exactly 0 it is -kPushOffset.
    modifiedOffset.x = currentOffset.x > 0.0f ? kPushOffset : -kPushOffset;
    const Engine::Ref<BasePlayerController> weak(runner);
    const Engine::Ref<GateBlock> self(this);
    Tweening::Value(currentOffset.x, modifiedOffset.x, kPushDuration,
                    [weak, self](float value) {
                        BasePlayerController* r = weak.get();
                        // Both references are weak because the tween runs on after this call.
                        // Without the runner a step does nothing; without the block the push goes
                        // on and just the block's copy of the offset is no longer updated.
                        if (r == nullptr) return;
                        if (GateBlock* block = self.get()) block->currentOffset.x = value;
                        // The runner's steering value, the follower's offset and the camera take
                        // the same value in each step. Leaving one out would let them drift apart
                        // during the push.
                        r->SetCurrentHorizontalValue(value);
                        Splines::SplineFollower* f = r->SplineFollower();
                        if (f == nullptr) return;
                        f->SetMotionOffset(Engine::Vector2(value, 0.0f));
                        if (CameraFollower* rig = r->CameraFollower()) rig->SetHorizontalPosition(f);
                    })
        .SetEase(Tweening::Ease::Linear)
        .SetTarget(runner);
}

void GateBlock::Describe(Engine::TypeBuilder<GateBlock>& t) {
    t.Name(std::string(kTypeName)).Field("CollisionControl", &GateBlock::CollisionControl);
}

// --- HairDirtGateController ---

void HairDirtGateController::Awake() { _basePlayerController = Engine::FindObjectOfType<BasePlayerController>(); }

void HairDirtGateController::OnParticleCollision(Engine::GameObject& other) {
    // The object that was hit only has to carry a BasePlayerController; the effects go to the
    // runner found in Awake.
    if (other.GetComponent<BasePlayerController>() == nullptr) return;
    if (BasePlayerController* runner = _basePlayerController.get()) {
        if (PlayerHairController* hair = HairOf(runner)) hair->OnDirtCollectableTriggerEnter();
        if (PlayerParticleController* particles = ParticlesOf(runner)) particles->OnDirtCollectableTriggerEnter();
    }
    Effects::Haptics::Play(Effects::HapticPreset::LightImpact);
    // Reached only after a hit on a runner. Hits on other objects return above and leave the
    // spray's collision on.
    if (Effects::ParticleSystem* spray = _particle.get()) spray->collision().enabled = false;
}

void HairDirtGateController::ReportHit(Physics::Collider& other) {
    Effects::ParticleSystem* spray = _particle.get();
    // A reported contact counts only while the spray is playing, and is then passed on as a
    // particle collision.
    if (spray != nullptr && spray->isPlaying()) spray->SendParticleCollision(other.gameObject());
}

void HairDirtGateController::Describe(Engine::TypeBuilder<HairDirtGateController>& t) {
    t.Name(std::string(kTypeName)).Field("_particle", &HairDirtGateController::_particle);
}

// --- PaintGateController ---

void PaintGateController::Initialize(PaintGateManager* paintGateManager) {
    _paintGateManager = paintGateManager;
    // These lists must be filled before SetPaintGateController, which tints the collected particle
    // systems, and before TriggerEnter, which stops them and fades the renderers.
    CollectActive(*this, _rendererList);
    CollectActive(*this, _particleSystemList);
}

void PaintGateController::SetPaintGateController(const UpgradeableColorObject* item) {
    // A null item leaves the gate without a new colour. _hasColor is set only past this point, and
    // TriggerEnter relies on it.
    if (item == nullptr) return;
    _colorData = item->ColorData();
    _hasColor = true;
    if (Engine::GameObject* skin = _skin.get())
        if (auto* renderer = skin->GetComponent<Effects::Renderer>())
            if (Effects::Material* own = renderer->material()) own->SetColor(_colorData.Color());
    for (const Engine::Ref<Effects::ParticleSystem>& ref : _particleSystemList)
        if (Effects::ParticleSystem* particles = ref.get()) particles->main().startColor = _colorData.Color();
}

void PaintGateController::TriggerEnter(BasePlayerController* basePlayerController) {
    for (const Engine::Ref<Effects::ParticleSystem>& ref : _particleSystemList) Extensions::StopParticle(ref.get());
    // Switched off on the first contact, so the gate does not go on colouring the runner.
    if (Physics::Collider* collider = _collider.get()) collider->SetEnabled(false);
    Extensions::PlayParticle(_collisionParticle.get());
    PlayLightHaptic();
    FadeRenderers(_rendererList, _transparentMaterial.get(), {Particle}, GateGroupController::kFadeAlpha,
                  GateGroupController::kFadeDuration, kTypeName);
    // Checked after the effects above, so a gate without a colour still plays its burst and haptic
    // but passes nothing to the hair.
    if (!_hasColor) {
        Engine::Debug::LogWarning(std::string(kTypeName) + ": " + gameObject()->name() +
                                  " never got a colour; the hair keeps its colour.");
        return;
    }
    // The controllers receive a pointer to this gate's own record, which is valid only as long as
    // the gate exists.
    if (PlayerHairController* hair = HairOf(basePlayerController)) hair->OnHairColorCollectableTriggerEnter(&_colorData);
    if (PlayerParticleController* particles = ParticlesOf(basePlayerController))
        particles->OnHairColorCollectableTriggerEnter(&_colorData);
}

void PaintGateController::Describe(Engine::TypeBuilder<PaintGateController>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseCollectable>()
        .Field("_transparentMaterial", &PaintGateController::_transparentMaterial);
}

// --- PaintGateManager ---

void PaintGateManager::Awake() {
    CollectActive(*this, _paintGateControllerList);
    const std::vector<UpgradeableColorObject*> colours = GetUpgradeableColorObjectList();
    // Returning here also skips Initialize for the gates, so their renderer and particle lists are
    // not filled by this manager. The warning is given only if there are gates to tint.
    if (colours.empty()) {
        if (!_paintGateControllerList.empty())
            Engine::Debug::LogWarning(std::string(kTypeName) + ": no unlocked colour; the colour gates stay untinted.");
        return;
    }
    std::vector<int> order;
    for (int i = 0; i < static_cast<int>(_paintGateControllerList.size()); ++i) order.push_back(i);
    CollectionExtensions::Shuffle(order);
    for (std::size_t i = 0; i < order.size(); ++i) {
        PaintGateController* gate = _paintGateControllerList[static_cast<std::size_t>(order[i])].get();
        if (gate == nullptr) continue;
        gate->Initialize(this);
        // Colours are dealt in turn over the shuffled gates. Five gates and two colours give 0, 1,
        // 0, 1, 0, so the counts differ by at most one.
        gate->SetPaintGateController(colours[i % colours.size()]);
    }
}

std::vector<UpgradeableColorObject*> PaintGateManager::GetUpgradeableColorObjectList() const {
    std::vector<UpgradeableColorObject*> out;
    const CharacterUpgradeService* service = Halvix::GetService<CharacterUpgradeService>();
    if (service == nullptr) return out;
    // Good colours come before Epic ones, and the dealing in Awake starts at the front. With three
    // gates and four Good colours, no Epic colour is used.
    out = service->GetActiveColorItemList(ShopType::Good);
    for (UpgradeableColorObject* item : service->GetActiveColorItemList(ShopType::Epic)) out.push_back(item);
    return out;
}

void PaintGateManager::Describe(Engine::TypeBuilder<PaintGateManager>& t) { t.Name(std::string(kTypeName)); }

}  // namespace HalvixGames
