/*
 * Decides which hair controller the runner wears, sends pick-up events to it, and moves the hair
 * between the runner and a carrier. Awake prepares the controllers and ends by choosing the worn
 * one, held in _currentIHairOperation; length, colour and care events go through that reference
 * and do nothing for the hair while it is empty. RefreshLength follows each length change and
 * updates the label and slap texts. The MoveHair methods re-parent _hairParent and animate it with
 * tweens, leaving follow-up work to the tween's completion.
 */
#include "runner/PlayerHairController.h"

#include "economy/HairSkins.h"
#include "effects/haptics.h"
#include "effects/tweens.h"
#include "interface/CameraFollower.h"
#include "spline/spline_follower.h"
#include "tween/shortcuts.h"
#include "engine/log.h"
#include "foundation/Halvix.h"
#include "minigames/CarrierController.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterSettings.h"
#include "runner/Extensions.h"
#include "runner/ItemService.h"
#include "runner/PlayerParticleController.h"
#include "runner/ProgressBar.h"
// The runner wears every hair kind: their types must be known wherever the runner's scene is loaded.
#include "runner/hair/LineHair.h"
#include "runner/hair/SphereHair.h"

namespace HalvixGames {

PlayerHairController::~PlayerHairController() = default;

// Looks the service up again whenever the cached reference is empty, so a service that was not
// there in Awake can still be found later. The result may be null, and callers test for it.
ItemService* PlayerHairController::GetItemService() {
    if (ItemService* cached = _itemService.get()) return cached;
    _itemService = Halvix::GetService<ItemService>();
    return _itemService.get();
}

HairSkinService* PlayerHairController::GetHairSkinService() {
    if (HairSkinService* cached = _hairSkinService.get()) return cached;
    _hairSkinService = Halvix::GetService<HairSkinService>();
    return _hairSkinService.get();
}

// Finds the data for the hair to wear: the selected shop skin if there is one, otherwise the first
// live controller's own data. The fallback is reported once per component through
// _reportedMissingSkin, so repeated calls do not fill the log. Null means that neither source
// exists. The pointer leads into an object owned elsewhere, so take a copy before changing that
// object.
const ::HalvixGames::HairData* PlayerHairController::HairData() {
    if (HairSkinService* skins = GetHairSkinService())
        if (HairSkinOrderItem* worn = skins->CurrentSelectedHairSkinOrderItem()) return &worn->HairData();
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList) {
        if (BaseHairController* controller = ref.get()) {
            if (!_reportedMissingSkin) {
                Engine::Debug::LogWarning("PlayerHairController: no worn hair skin; the first hair controller's own hair is worn.");
                _reportedMissingSkin = true;
            }
            return &controller->HairData();
        }
    }
    return nullptr;
}

// Holding a carrier has an effect beyond the reference: while it is set, a change of hair type
// also starts auto-grow on the new hair.
void PlayerHairController::SetCarrierController(::HalvixGames::CarrierController* value) { _carrierController = value; }

// The order counts. Controllers get the plane collider and the link back to this component first,
// then they are initialized, and SetCurrentHair comes last because it activates one of them.
void PlayerHairController::Awake() {
    _itemService = Halvix::GetService<ItemService>();
    _basePlayerController = GetComponent<BasePlayerController>();
    _playerParticleController = GetComponent<PlayerParticleController>();
    if (Effects::HairBonePlaneCollider* plane = _hairBonePlaneCollider.get()) {
        for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList) {
            if (BaseHairController* controller = ref.get())
                for (const Engine::Ref<Effects::HairBoneChain>& bone : controller->HairBoneList())
                    if (Effects::HairBoneChain* chain = bone.get()) chain->AddCollider(plane);
        }
    }
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList)
        if (BaseHairController* controller = ref.get()) controller->SetPlayerHairController(this);
    // A separate loop, so every controller already has its owner before the first Initialize runs.
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList)
        if (BaseHairController* controller = ref.get()) controller->Initialize();
    Engine::GameObject* hairParent = _hairParent.get();
    BasePlayerController* runner = _basePlayerController.get();
    const CharacterSettings* settings = runner ? runner->CharacterSettings() : nullptr;
    // Uniform scale: a HairSize of 1.5 gives (1.5, 1.5, 1.5). Without runner settings, the scale
    // from the scene stays.
    if (hairParent != nullptr && settings != nullptr)
        hairParent->transform()->SetLocalScale(Engine::Vector3::one * settings->HairSize());
    SetCurrentHair();
}

// Relies on Awake having chosen the worn hair. If the label or the hair is missing, the label is
// left as it is.
void PlayerHairController::Start() {
    ProgressBarController* label = _progressBarController.get();
    BaseHairController* hair = _currentIHairOperation.get();
    if (label == nullptr || hair == nullptr) return;
    label->SetProgressBar(_basePlayerController.get());
    label->UpdateHairLengthText(hair->GetHairData().PartIndex());
}

// Puts on the starting hair and hides the other controllers. It expects no hair to be worn yet:
// with _currentIHairOperation already set, each controller would take the else branch and be
// hidden.
void PlayerHairController::SetCurrentHair() {
    const ::HalvixGames::HairData* worn = HairData();
    if (worn == nullptr) {
        Engine::Debug::LogError("PlayerHairController: no hair controller to wear; the runner shows no hair.");
        return;
    }
    // Copied because the pointer may lead into the very controller that is activated below; the
    // copy keeps the type and step fixed while that controller changes.
    const ::HalvixGames::HairData wornCopy(*worn);
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList) {
        BaseHairController* controller = ref.get();
        if (controller == nullptr) continue;
        // The empty-reference test lets only the first match win. With two braid controllers and a
        // worn braid, the first is activated and the second falls to the else branch and is
        // hidden.
        if (controller->HairData().HairType() == wornCopy.HairType() && _currentIHairOperation.get() == nullptr) {
            _currentIHairOperation = controller;
            ::HalvixGames::HairData::NoteLookChanged();
            controller->ActivateHair(wornCopy);
            if (ItemService* service = GetItemService()) {
                // The step is read back from the controller after activation, so the texts follow
                // what the hair really shows.
                service->ChangeSlapGameStateTextColor(controller->GetHairData().PartIndex());
                service->ChangeHairLengthCollectableSkins(wornCopy.HairType());
            }
        } else {
            controller->gameObject()->SetActive(false);
        }
    }
    if (_currentIHairOperation.get() == nullptr)
        Engine::Debug::LogError("PlayerHairController: no hair controller for the worn hair type; the runner shows no hair.");
    // The colour of the worn skin would come from the shop's colour items, which have no colour look-up
    // yet; the hair keeps the colour of its material.
}

// Reads the step from the worn hair itself, so it has to run after the change it reports. The
// service and the label are updated independently; either may be missing.
void PlayerHairController::RefreshLength() {
    BaseHairController* hair = _currentIHairOperation.get();
    if (hair == nullptr) return;
    const int step = hair->GetHairData().PartIndex();
    if (ItemService* service = GetItemService()) service->ChangeSlapGameStateTextColor(step);
    if (ProgressBarController* label = _progressBarController.get()) label->UpdateHairLengthText(step);
}

void PlayerHairController::OnHairLengthCollectableTriggerEnter() {
    BaseHairController* hair = _currentIHairOperation.get();
    if (hair == nullptr) return;
    hair->LenghtenHair();
    RefreshLength();
}

// Mirror of the length pick-up: shorten first, then refresh, since the refresh reads the new step.
void PlayerHairController::OnHairCutCollectableTriggerEnter() {
    BaseHairController* hair = _currentIHairOperation.get();
    if (hair == nullptr) return;
    hair->ShortenHair();
    RefreshLength();
}

// Changes to another hair kind while keeping the state of the worn one. The replacement is looked
// up before anything is hidden, so a missing kind leaves the runner as before.
void PlayerHairController::OnHairTypeCollectableTriggerEnter(HairType hairType) {
    BaseHairController* current = _currentIHairOperation.get();
    // The same type again is a no-op; going on would deactivate and reactivate the same hair.
    if (current != nullptr && current->GetHairData().HairType() == hairType) return;
    BaseHairController* next = nullptr;
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList) {
        BaseHairController* controller = ref.get();
        if (controller != nullptr && controller->HairData().HairType() == hairType) {
            next = controller;
            break;
        }
    }
    if (next == nullptr) {
        // Hiding the worn hair with nothing to show instead would leave the runner bald and unscored.
        Engine::Debug::LogError(std::string("PlayerHairController: no hair controller for the hair type ") +
                                std::string(HairTypeName(hairType)) + "; the hair stays as it is.");
        return;
    }
    ::HalvixGames::HairData carried = current ? ::HalvixGames::HairData(current->GetHairData()) : ::HalvixGames::HairData();
    // Only the type is replaced in the copied data. A braid at step 6 that meets an afro piece
    // becomes an afro at step 6; with no hair worn before, the data starts from its defaults.
    carried.SetHairType(hairType);
    if (current != nullptr) current->DeactivateHair();
    _currentIHairOperation = next;
    ::HalvixGames::HairData::NoteLookChanged();
    next->ActivateHair(carried);
    // Auto-grow belongs to the single controller, so while a carrier is held it has to be started
    // again on the new hair.
    if (_carrierController.get() != nullptr) next->ActivateAutoGrow();
    if (ProgressBarController* label = _progressBarController.get()) label->SetProgressBar(_basePlayerController.get());
}

// Colours the worn hair and fades the particle materials to the same colour over a duration of
// 0.4, so that loose hair matches. The materials change even when no hair is worn.
void PlayerHairController::OnHairColorCollectableTriggerEnter(const ColorData* colorData) {
    if (colorData == nullptr) return;
    if (BaseHairController* hair = _currentIHairOperation.get()) hair->ChangeColor(*colorData);
    for (const Engine::Ref<Effects::Material>& ref : _hairParticleMaterialList)
        if (Effects::Material* material = ref.get()) Effects::Tweens::Color(material, colorData->Color(), 0.4f).SetTarget(material);
}

// Soap, mess, dirt and comb go straight to the worn hair. None of the four calls RefreshLength, so
// the length label stays untouched.
void PlayerHairController::OnSoapCollectableTriggerEnter() {
    if (BaseHairController* hair = _currentIHairOperation.get()) hair->ManageSoap();
}
void PlayerHairController::OnMessCollectableTriggerEnter() {
    if (BaseHairController* hair = _currentIHairOperation.get()) hair->ManageMess();
}
void PlayerHairController::OnDirtCollectableTriggerEnter() {
    if (BaseHairController* hair = _currentIHairOperation.get()) hair->ManageDirt();
}
void PlayerHairController::OnCombCollectableTriggerEnter() {
    if (BaseHairController* hair = _currentIHairOperation.get()) hair->ManageComb();
}

// Flies the hair to a carrier and attaches it only on arrival. Until then the hair keeps its old
// parent and _carrierController keeps its old value; the completion callback does the hand-over
// and lets the runner run again.
void PlayerHairController::MoveHair(::HalvixGames::CarrierController* carrierController, float duration) {
    Engine::GameObject* hairParent = _hairParent.get();
    if (carrierController == nullptr || hairParent == nullptr) {
        Engine::Debug::LogError("PlayerHairController: MoveHair needs a carrier and the hair parent; the hair stays.");
        return;
    }
    Engine::Transform* hair = hairParent->transform();
    Engine::Transform* target = carrierController->HairTargetTransform();
    // A carrier without a hair target uses its own transform, both for the flight here and for the
    // attachment later.
    if (target == nullptr) target = carrierController->transform();
    // The goal is sampled once. If the carrier moves during the flight, the hair still heads for
    // this position.
    const Engine::Vector3 end = target->position();
    const Engine::Quaternion carrierRotation = carrierController->transform()->rotation();
    BasePlayerController* runner = _basePlayerController.get();
    const CharacterSettings* settings = runner ? runner->CharacterSettings() : nullptr;
    // Height has its own tween so that the authored curve can shape the arc while X and Z move
    // independently. A curve without keys is skipped and the default easing stays.
    Tweening::Tween moveY = Tweening::MoveY(hair, end.y, duration);
    if (_hairPlaceMovementYEaseCurve.length() > 0) moveY.SetEase(_hairPlaceMovementYEaseCurve);
    Tweening::Sequence sequence = Tweening::NewSequence();
    sequence.Join(Tweening::MoveX(hair, end.x, duration))
        .Join(moveY)
        .Join(Tweening::MoveZ(hair, end.z, duration))
        .Join(Tweening::LocalRotateQuaternion(hair, Engine::Quaternion::identity, duration))
        .Join(Tweening::RotateQuaternion(hair, carrierRotation, duration));
    if (settings != nullptr) sequence.Join(Tweening::Scale(hair, settings->HairSizeWithHuman(), duration));
    if (ProgressBarController* label = _progressBarController.get()) label->ChangeLerpSpeed(kCarrierLabelLerpSpeed);
    // The callback runs later, when either object may be gone. It therefore holds references and
    // looks them up again instead of keeping raw pointers.
    Engine::Ref<PlayerHairController> self(this);
    Engine::Ref<::HalvixGames::CarrierController> carrier(carrierController);
    sequence.OnComplete([self, carrier] {
        PlayerHairController* me = self.get();
        ::HalvixGames::CarrierController* held = carrier.get();
        Engine::GameObject* parent = me ? me->_hairParent.get() : nullptr;
        if (me == nullptr || held == nullptr || parent == nullptr) return;
        me->_carrierController = held;
        BasePlayerController* owner = me->_basePlayerController.get();
        // The carrier goes under the runner and the hair under the carrier, so moving the runner
        // carries both along.
        if (owner != nullptr) held->transform()->SetParent(owner->transform());
        Engine::Transform* hairTarget = held->HairTargetTransform();
        parent->transform()->SetParent(hairTarget ? hairTarget : held->transform());
        if (PlayerParticleController* particles = me->_playerParticleController.get()) particles->OnHairLand();
        // All controllers receive the carrier's colliders, not only the worn one, so they are
        // still in place after a change of hair type.
        me->AddHairBoneCollidersToHairControllers(&held->HairColliderList());
        if (ProgressBarController* label = me->_progressBarController.get()) label->SetDefault();
        // The run state starts only now, after the hair has landed and been attached.
        if (owner != nullptr) owner->ChangeState(BasePlayerController::kRunStateName);
        Effects::Haptics::Play(Effects::HapticPreset::MediumImpact);
        Engine::Transform* carrierTransform = held->transform();
        Tweening::Sequence settle = Tweening::NewSequence();
        // The carrier slides to the runner's centre in X and Z and straightens over 0.5. Its local
        // height is left alone.
        settle.Join(Tweening::LocalMoveZ(carrierTransform, 0.0f, 0.5f))
            .Join(Tweening::LocalMoveX(carrierTransform, 0.0f, 0.5f))
            .Join(Tweening::LocalRotateQuaternion(carrierTransform, Engine::Quaternion::identity, 0.5f));
        settle.SetTarget(held);
    });
    sequence.SetTarget(this);
}

// Unlike MoveHair, this attaches the hair to the carrier at once and then plays a short drop in
// local space. It leaves the runner's state alone.
void PlayerHairController::MoveHairForFinishGame(::HalvixGames::CarrierController* carrierController, float scaleValue,
                                                 float duration) {
    Engine::GameObject* hairParent = _hairParent.get();
    if (carrierController == nullptr || hairParent == nullptr) {
        Engine::Debug::LogError("PlayerHairController: MoveHairForFinishGame needs a carrier and the hair parent; the hair stays.");
        return;
    }
    _carrierController = carrierController;
    if (BasePlayerController* runner = _basePlayerController.get())
        carrierController->transform()->SetParent(runner->transform());
    Engine::Transform* hairTarget = carrierController->HairTargetTransform();
    Engine::Transform* hair = hairParent->transform();
    hair->SetParent(hairTarget ? hairTarget : carrierController->transform());
    // The hair is inactive while its position, rotation and scale jump to the starting pose, so
    // the jump itself is not shown.
    hairParent->SetActive(false);
    hair->SetLocalPosition(Engine::Vector3(0.0f, 0.5f, -0.25f));
    hair->SetLocalRotation(Engine::Quaternion::identity);
    hair->SetLocalScale(Engine::Vector3::one * scaleValue);
    hairParent->SetActive(true);
    PlayerParticleController* particles = _playerParticleController.get();
    if (particles != nullptr) Extensions::PlayParticle(particles->HairChangeParticle());
    Tweening::Sequence sequence = Tweening::NewSequence();
    sequence.Join(Tweening::LocalMoveX(hair, 0.0f, 0.0f))
        .Join(Tweening::LocalMoveZ(hair, 0.0f, duration).SetEase(Tweening::Ease::OutSine))
        .Join(Tweening::LocalMoveY(hair, 0.0f, duration).SetEase(Tweening::Ease::InSine));
    // The particle component is optional, so the reference may be empty. The haptic on landing
    // plays either way.
    Engine::Ref<PlayerParticleController> particlesRef(particles);
    sequence.OnComplete([particlesRef] {
        if (PlayerParticleController* p = particlesRef.get()) p->OnHairLand();
        Effects::Haptics::Play(Effects::HapticPreset::MediumImpact);
    });
    sequence.SetTarget(this);
}

// Takes the hair off the carrier and returns it above the runner. Both carrier references, the
// runner's and this component's, are cleared before the animation starts, so a change of hair type
// during the flight no longer starts auto-grow.
void PlayerHairController::MoveHairBackToPlayer() {
    Engine::GameObject* hairParent = _hairParent.get();
    BasePlayerController* runner = _basePlayerController.get();
    if (hairParent == nullptr || runner == nullptr) {
        Engine::Debug::LogError("PlayerHairController: MoveHairBackToPlayer needs the runner and the hair parent.");
        return;
    }
    Engine::Transform* hair = hairParent->transform();
    hair->SetParent(runner->transform());
    runner->SetCarrierController(nullptr);
    _carrierController = nullptr;
    if (::HalvixGames::CameraFollower* camera = runner->CameraFollower()) camera->UpdateCameraTransform(false);
    const CharacterSettings* settings = runner->CharacterSettings();
    Tweening::Sequence sequence = Tweening::NewSequence();
    if (Splines::SplineFollower* follower = runner->SplineFollower()) {
        Engine::Ref<Splines::SplineFollower> followerRef(follower);
        // The starting angles are kept apart from the live value, because each step blends from
        // them. With a start of (0, 30, 0), t = 0.5 sets (0, 15, 0); blending from the live value
        // would bend the turn.
        const Engine::Vector3 from = follower->rotationOffset();
        // One value from 0 to 1 carries the three angles to 0 together.
        sequence.Append(Tweening::Value(0.0f, 1.0f, 0.1f, [followerRef, from](float t) {
            if (Splines::SplineFollower* f = followerRef.get()) f->SetRotationOffset(Engine::Vector3::Lerp(from, Engine::Vector3(), t));
        }));
    }
    // Appended after the turn, so with a spline follower the hair moves from 0.1 to 1.1, and
    // without one from 0 to 1. The joined tweens start together, and the rotation ends earlier,
    // after 0.75.
    sequence.Append(Tweening::LocalMoveX(hair, 0.0f, 1.0f))
        .Join(Tweening::LocalMoveY(hair, 2.5f, 1.0f))
        .Join(Tweening::LocalMoveZ(hair, 0.0f, 1.0f))
        .Join(Tweening::LocalRotateQuaternion(hair, Engine::Quaternion::identity, 0.75f));
    if (settings != nullptr) sequence.Join(Tweening::Scale(hair, settings->HairSize(), 1.0f));
    // The callback captures only the label, which is all it needs, and tests it again on
    // completion.
    Engine::Ref<ProgressBarController> label(_progressBarController);
    sequence.OnComplete([label] {
        if (ProgressBarController* bar = label.get()) bar->SetDefault();
    });
    sequence.SetTarget(this);
}

// Works on the runner's carrier, not on the one stored here, and then drops the stored one. The
// hair is not moved back by this method.
void PlayerHairController::FallCarrier() {
    BasePlayerController* runner = _basePlayerController.get();
    if (runner != nullptr) {
        if (::HalvixGames::CarrierController* carrier = runner->CarrierController()) carrier->FallCharacter(true);
        if (::HalvixGames::CameraFollower* camera = runner->CameraFollower()) camera->UpdateCameraTransform(false);
    }
    _carrierController = nullptr;
}

// The carrier has to drop the character first: MoveHairBackToPlayer clears the runner's carrier
// reference, and after that there would be no carrier to ask.
void PlayerHairController::DropCharacter() {
    if (BasePlayerController* runner = _basePlayerController.get())
        if (::HalvixGames::CarrierController* carrier = runner->CarrierController()) carrier->DropCharacter();
    MoveHairBackToPlayer();
}

// Covers hidden controllers too. RemoveHairBoneCollidersFromHairControllers walks the same list,
// so a set added here can be taken away from each of them again.
void PlayerHairController::AddHairBoneCollidersToHairControllers(const HairBoneColliderList* colliders) {
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList)
        if (BaseHairController* controller = ref.get()) controller->AddHairBoneCollider(colliders);
}

void PlayerHairController::RemoveHairBoneCollidersFromHairControllers(const HairBoneColliderList* colliders) {
    for (const Engine::Ref<BaseHairController>& ref : _baseHairControllerList)
        if (BaseHairController* controller = ref.get()) controller->RemoveHairBoneCollider(colliders);
}

// Passes the values of a growing hair straight to the label. Slap texts are not updated on this
// path; RefreshLength does that.
void PlayerHairController::UpdateAutoGrowHairLengthText(int partIndex, float blendValue, float amount) {
    if (ProgressBarController* label = _progressBarController.get())
        label->UpdateAutoGrowHairLengthText(partIndex, blendValue, amount);
}

// Lists the references set in content. The runner, particle and service references are left out
// because Awake finds them itself.
void PlayerHairController::Describe(Engine::TypeBuilder<PlayerHairController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_hairParent", &PlayerHairController::_hairParent)
        .Field("_hairPlaceMovementYEaseCurve", &PlayerHairController::_hairPlaceMovementYEaseCurve)
        .Field("_hairBonePlaneCollider", &PlayerHairController::_hairBonePlaneCollider)
        .Field("_baseHairControllerList", &PlayerHairController::_baseHairControllerList)
        .Field("_hairParticleMaterialList", &PlayerHairController::_hairParticleMaterialList);
}

}  // namespace HalvixGames
