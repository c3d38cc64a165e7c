/*
 * Drives the characters of the mini-games: animator parameters, ragdoll physics, a carrier that
 * can be shown, hidden or dropped, and an enemy that wears hair. Both concrete controllers build
 * on the shared base, whose Initialize looks up the animator and the rigidbody and puts the
 * ragdoll to rest, so it has to run before the other methods are of use. Callbacks that run later
 * hold engine references instead of bare pointers and skip an object destroyed meanwhile.
 */
#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "minigames/BaseHumanController.h"
#include "minigames/CarrierController.h"
#include "minigames/EnemyController.h"
#include "physics/collider.h"
#include "runner/Extensions.h"
#include "tween/shortcuts.h"
#include "tween/tween.h"

namespace HalvixGames {

namespace {

// The position in this table is the key: the constructor appends the hash of entry i at index i. A
// kind that is not listed has no hash, and ControlAnimation then does nothing for it.
constexpr CharacterAnimType kHashedKinds[] = {
    CharacterAnimType::Run,         CharacterAnimType::Idle,      CharacterAnimType::Slap,
    CharacterAnimType::Fall,        CharacterAnimType::Activate,  CharacterAnimType::KnockDown,
    CharacterAnimType::Deactivate,  CharacterAnimType::JumpDown,  CharacterAnimType::Kneel,
    CharacterAnimType::GirlAccepts, CharacterAnimType::ForAccessoryPopup, CharacterAnimType::Floating,
    CharacterAnimType::FallDown,    CharacterAnimType::GetUp,
};

}  // namespace

// --- BaseHumanController ---

BaseHumanController::BaseHumanController() {
    _animatorHashList.reserve(std::size(kHashedKinds));
    for (CharacterAnimType kind : kHashedKinds) _animatorHashList.push_back(Effects::Animator::StringToHash(AnimatorParameterName(kind)));
}

void BaseHumanController::Initialize() {
    FindAnimator();
    _rigidbody = GetComponent<Physics::Rigidbody>();
    DeactivateRagdoll();
}

// Finds the kind's position in kHashedKinds and reads the hash at the same position; Slap, for
// example, sits at index 2 and takes _animatorHashList[2]. Zero means no hash, and both
// ControlAnimation overloads read it that way.
int BaseHumanController::HashOf(CharacterAnimType kind) const {
    for (std::size_t i = 0; i < std::size(kHashedKinds); ++i)
        if (kHashedKinds[i] == kind && i < _animatorHashList.size()) return _animatorHashList[i];
    return 0;
}

// Pairs kinematic bodies with ContinuousSpeculative detection, while ActivateRagdoll pairs free
// bodies with Continuous; a change to one method needs the matching change in the other.
void BaseHumanController::DeactivateRagdoll() {
    for (const Engine::Ref<Physics::Rigidbody>& entry : _ragdollRigidbodyList) {
        if (Physics::Rigidbody* body = entry.get()) {
            body->SetIsKinematic(true);
            body->SetCollisionDetectionMode(Physics::CollisionDetectionMode::ContinuousSpeculative);
        }
    }
}

void BaseHumanController::ActivateRagdoll() {
    for (const Engine::Ref<Physics::Rigidbody>& entry : _ragdollRigidbodyList) {
        if (Physics::Rigidbody* body = entry.get()) {
            // An animator left on would go on posing the bones against the physics. The call
            // stands inside the loop, so a character without a live ragdoll body keeps its
            // animator running.
            SetAnimatorEnabled(false);
            body->SetIsKinematic(false);
            body->SetCollisionDetectionMode(Physics::CollisionDetectionMode::Continuous);
        }
    }
}

// The impulse is not shared out among the bodies: direction (0, 2, 0) with force 5 gives each live
// body (0, 10, 0). Kinematic bodies do not respond to forces, so ActivateRagdoll has to come
// first.
void BaseHumanController::ApplyForceToRagdoll(const Engine::Vector3& direction, float force) {
    for (const Engine::Ref<Physics::Rigidbody>& entry : _ragdollRigidbodyList)
        if (Physics::Rigidbody* body = entry.get()) body->AddForce(direction * force, Physics::ForceMode::Impulse);
}

// As triggers the parts still report overlaps but no longer push against anything.
void BaseHumanController::MakeRagdollTrigger() {
    for (const Engine::Ref<Physics::Rigidbody>& entry : _ragdollRigidbodyList)
        if (Physics::Rigidbody* body = entry.get())
            if (Physics::Collider* collider = body->GetComponent<Physics::Collider>()) collider->SetIsTrigger(true);
}

void BaseHumanController::ControlAnimation(CharacterAnimType characterAnimType) {
    const int hash = HashOf(characterAnimType);
    if (hash != 0) FireAnimatorTrigger(hash);
}

void BaseHumanController::ControlAnimation(CharacterAnimType characterAnimType, bool isActive) {
    const int hash = HashOf(characterAnimType);
    if (hash != 0) SetAnimatorBool(hash, isActive);
}

// Blends one animator layer from 0 to the given weight. The tween and _currentWeight are shared by
// all layers, so a new call kills a running blend even when that one belongs to another layer.
void BaseHumanController::SetLayerWeight(int layerIndex, float weight, float duration) {
    _currentWeight = 0.0f;
    if (_layerWeightTween.IsActive()) _layerWeightTween.Kill();
    // The tween may outlive the component, so both callbacks go through this reference: with the
    // component gone the getter answers 0 and the setter does nothing.
    Engine::Ref<BaseHumanController> self(this);
    _layerWeightTween = Tweening::To(
                            [self] {
                                const BaseHumanController* me = self.get();
                                return me ? me->_currentWeight : 0.0f;
                            },
                            [self, layerIndex](float value) {
                                BaseHumanController* me = self.get();
                                if (me == nullptr) return;
                                me->_currentWeight = value;
                                if (Effects::Animator* animator = me->_animator.get()) animator->SetLayerWeight(layerIndex, value);
                            },
                            weight, duration)
                            .SetTarget(this);
}

void BaseHumanController::Describe(Engine::TypeBuilder<BaseHumanController>& t) {
    t.Name(std::string(kTypeName)).Field("_ragdollRigidbodyList", &BaseHumanController::_ragdollRigidbodyList);
}

// --- CarrierController ---

void CarrierController::Initialize() { BaseHumanController::Initialize(); }

void CarrierController::ActivateCarrier() {
    gameObject()->SetActive(true);
    Tweening::Scale(transform(), kShownScale, kShowHideDuration).SetEase(Tweening::Ease::OutBack);
}

// Shrinks first and switches the object off only when the tween completes, since an inactive
// object would vanish at once.
void CarrierController::DeactivateCarrier() {
    Engine::Ref<Engine::GameObject> self = gameObject();
    Tweening::Scale(transform(), 0.0f, kShowHideDuration).SetEase(Tweening::Ease::InBack).OnComplete([self] {
        if (Engine::GameObject* go = self.get()) go->SetActive(false);
    });
}

void CarrierController::OnTakeOverCarrier() {
    Effects::ParticleSystem* indicator = _indicatorParticle.get();
    if (indicator == nullptr) return;
    Engine::Ref<Engine::GameObject> indicatorObject = indicator->gameObject();
    Tweening::Scale(indicator->transform(), 0.0f, kIndicatorHideDuration)
        .SetEase(Tweening::Ease::InBack)
        .OnComplete([indicatorObject] {
            if (Engine::GameObject* go = indicatorObject.get()) go->SetActive(false);
        });
}

// Detaches the carrier with its world pose kept, so it stays where it was let go instead of
// following its former parent, and then schedules its removal.
void CarrierController::DropCharacter() {
    transform()->SetParent(nullptr, true);
    Engine::Ref<Engine::GameObject> self = gameObject();
    const Tasks::RoutineHandle removal = Extensions::AddDelay(
        [](Engine::Ref<Engine::GameObject> target) {
            if (Engine::GameObject* go = target.get()) Engine::Destroy(go);
        },
        kRemoveAfterDropDelay, self);
    // Without the scene's delayed-call host the engine's own delayed destroy still removes the carrier.
    if (!removal) Engine::Destroy(gameObject(), kRemoveAfterDropDelay);
}

// Frees the carrier's own body and the ragdoll, then drops the carrier. With isRagdollTrigger the
// parts fall through the world instead of landing on it. The call is final, because DropCharacter
// schedules the destruction of the object.
void CarrierController::FallCharacter(bool isRagdollTrigger) {
    if (Physics::Rigidbody* body = Rigidbody()) {
        body->SetIsKinematic(false);
        body->SetCollisionDetectionMode(Physics::CollisionDetectionMode::Continuous);
    }
    ActivateRagdoll();
    if (isRagdollTrigger) MakeRagdollTrigger();
    DropCharacter();
}

void CarrierController::Describe(Engine::TypeBuilder<CarrierController>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseHumanController>()
        .Field("_indicatorParticle", &CarrierController::_indicatorParticle)
        .Field("_hairTargetTransform", &CarrierController::_hairTargetTransform)
        .Field("_hairBoneColliderList", &CarrierController::_hairBoneColliderList);
}

// --- EnemyController ---

void EnemyController::Initialize() {
    BaseHumanController::Initialize();
    SetUpHair();
}

// The pointer leads into the asset, which keeps ownership; it is null when no asset is assigned,
// and SetUpHair then leaves the hair untouched.
const ::HalvixGames::HairData* EnemyController::HairData() const {
    const HairDataSO* asset = _hairData.get();
    return asset ? &asset->HairData() : nullptr;
}

// Picks the controller that matches the hair type, activates it and switches the other
// controllers' objects off. Material instances are then requested from all live controllers, the
// inactive ones included, and the colour is set after that.
void EnemyController::SetUpHair() {
    const ::HalvixGames::HairData* hairData = HairData();
    if (hairData == nullptr) return;
    BaseHairController* current = Extensions::GetBaseHairController(_baseHairControllerList, hairData->HairType());
    _currentIHairOperation = current;
    if (current == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": \"" + name() + "\" has no hair controller for " +
                                std::string(HairTypeName(hairData->HairType())) + "; it shows no hair.");
        return;
    }
    current->ActivateHair(*hairData);
    current->SetCurrentHairData(current->GetHairData());
    for (const Engine::Ref<BaseHairController>& entry : _baseHairControllerList)
        if (BaseHairController* other = entry.get(); other != nullptr && other != current) other->gameObject()->SetActive(false);
    for (const Engine::Ref<BaseHairController>& entry : _baseHairControllerList)
        if (BaseHairController* controller = entry.get()) controller->CreateMaterialInstance();
    current->ChangeColor(ColorData(_hairColor, ColorType::EnemyRed));
    current->ControlHairPhysics(false);
}

void EnemyController::DisableAfterSlap() {
    if (Effects::ParticleSystem* particle = _disappearParticle.get()) {
        // Deactivating the enemy takes its children with it, so the particle is detached first and
        // can play on after the enemy is gone.
        particle->transform()->SetParent(nullptr, true);
        Extensions::PlayParticle(particle);
    }
    gameObject()->SetActive(false);
}

void EnemyController::Describe(Engine::TypeBuilder<EnemyController>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseHumanController>()
        .Field("DisappearParticle", &EnemyController::_disappearParticle)
        .Field("HairColor", &EnemyController::_hairColor)
        .Field("HairData", &EnemyController::_hairData)
        .Field("HairParent", &EnemyController::_hairParent)
        .Field("BaseHairControllerList", &EnemyController::_baseHairControllerList);
}

}  // namespace HalvixGames
