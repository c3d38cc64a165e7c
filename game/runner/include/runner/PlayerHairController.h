#pragma once
// The runner's hair: sits on the runner's object beside the runner and its particle component, holds one
// hair controller per hair type under one hair parent and keeps exactly the one of the worn skin visible.
// Every pick-up and gate reaches the hair through it: it forwards the effect to the visible controller and
// tells the item registry and the length label the new step. The track game states use it to hand the hair
// onto a carrier and back.
//
// Life: set up once when it wakes (bone plane collider, owner links, controller set-up, hair size, the worn
// hair); at Start it binds the length label and shows the start length. Main thread only; every member may
// be called from inside callbacks (contacts, tween callbacks) unless its line says otherwise.

#include <string_view>
#include <utility>
#include <vector>

#include "effects/hair_bones.h"
#include "effects/material.h"
#include "engine/component.h"
#include "engine/curve.h"
#include "engine/gameobject.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "runner/ColorData.h"
#include "runner/HairData.h"
#include "runner/HairType.h"
#include "runner/ProgressBar.h"
#include "runner/hair/BaseHairController.h"

namespace HalvixGames {

class BasePlayerController;
class CarrierController;
class HairSkinService;
class ItemService;
class PlayerParticleController;
class ProgressBarController;

class PlayerHairController : public Engine::Component, public IHairControllerOwner {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.PlayerHairController";
    /// Follow rate of the label while the hair moves onto a carrier.
    static constexpr float kCarrierLabelLerpSpeed = 20.0f;

    ~PlayerHairController() override;

    /// The wake set-up (see the file note).
    void Awake() override;
    /// Binds the length label to the runner and counts it to the start length.
    void Start() override;

    // --- effects of pick-ups and gates ---

    /// One step longer, then the slap-duel labels and the length label get the new step.
    void OnHairLengthCollectableTriggerEnter();
    /// One step shorter, then the same two refreshes.
    void OnHairCutCollectableTriggerEnter();
    /// Switches to the controller of hairType keeping step, blend, dirt, mess and colour; nothing when the
    /// current hair already has that type. Re-binds the label to the new hair.
    void OnHairTypeCollectableTriggerEnter(HairType hairType);
    /// Recolours the current hair and tweens every particle material to the colour over 0.4 s.
    void OnHairColorCollectableTriggerEnter(const ColorData* colorData);
    /// Whole-hair effects; nothing without a current hair.
    void OnSoapCollectableTriggerEnter();
    void OnMessCollectableTriggerEnter();
    void OnDirtCollectableTriggerEnter();
    void OnCombCollectableTriggerEnter();

    // --- carrier hand-over ---

    /// Moves the hair parent onto the carrier's hair target over duration (bound to this component); on
    /// completion the carrier is held, the carrier becomes a child of the runner and the hair a child of
    /// its hair target, the landing effect plays, the carrier's bone colliders join every hair, the label
    /// snaps back and the runner re-enters its run state. Null carrier or no hair parent: nothing (error).
    void MoveHair(::HalvixGames::CarrierController* carrierController, float duration);
    /// Seats the hair on the finish character at scaleValue and eases it down onto the hair target.
    void MoveHairForFinishGame(::HalvixGames::CarrierController* carrierController, float scaleValue, float duration);
    /// Takes the hair off the carrier back above the runner (1 s), then snaps the label back.
    void MoveHairBackToPlayer();
    /// The runner's carrier falls away as a ragdoll; the camera turns to its view without a carrier.
    void FallCarrier();
    /// The runner's carrier is dropped and the hair comes back.
    void DropCharacter();

    /// Bone colliders onto / off every controller of the list, visible or not.
    void AddHairBoneCollidersToHairControllers(const HairBoneColliderList* colliders);
    void RemoveHairBoneCollidersFromHairControllers(const HairBoneColliderList* colliders);
    /// The same two, by the names the mini-games and the booster use (the list may be empty).
    void AddHairCollidersToHairControllers(const HairBoneColliderList& colliders) {
        AddHairBoneCollidersToHairControllers(&colliders);
    }
    void RemoveHairCollidersFromHairControllers(const HairBoneColliderList& colliders) {
        RemoveHairBoneCollidersFromHairControllers(&colliders);
    }

    /// Carrier growth reaches the label through here (IHairControllerOwner).
    void UpdateAutoGrowHairLengthText(int partIndex, float blendValue, float amount) override;

    // --- properties ---

    /// The visible controller (null before set-up or when no controller matches the worn hair).
    BaseHairController* CurrentIHairOperation() const { return _currentIHairOperation.get(); }
    /// The hair data of the worn skin (the hair skin service's choice); without one, the first
    /// controller's own data (an error is logged once). Null when neither exists.
    const ::HalvixGames::HairData* HairData();
    Engine::GameObject* HairParent() const { return _hairParent.get(); }
    void SetHairParent(Engine::GameObject* value) { _hairParent = value; }
    ::HalvixGames::CarrierController* CarrierController() const { return _carrierController.get(); }
    void SetCarrierController(::HalvixGames::CarrierController* value);
    const std::vector<Engine::Ref<BaseHairController>>& BaseHairControllerList() const { return _baseHairControllerList; }
    void SetBaseHairControllerList(std::vector<Engine::Ref<BaseHairController>> value) {
        _baseHairControllerList = std::move(value);
    }
    void SetHairParticleMaterialList(std::vector<Engine::Ref<Effects::Material>> value) {
        _hairParticleMaterialList = std::move(value);
    }
    void SetHairBonePlaneCollider(Effects::HairBonePlaneCollider* value) { _hairBonePlaneCollider = value; }
    BasePlayerController* GetBasePlayerController() const { return _basePlayerController.get(); }
    PlayerParticleController* GetPlayerParticleController() const { return _playerParticleController.get(); }
    /// The length label the runner handed over at wake (the runner owns it). Null when none.
    ProgressBarController* ProgressBar() const { return _progressBarController.get(); }
    void SetProgressBar(ProgressBarController* value) { _progressBarController = value; }

    static void Describe(Engine::TypeBuilder<PlayerHairController>& t);

private:
    /// Makes the controller of the worn hair current and visible, hides the others.
    void SetCurrentHair();
    /// Slap-duel labels and the length label get the current step.
    void RefreshLength();
    ItemService* GetItemService();
    HairSkinService* GetHairSkinService();

    Engine::Ref<ItemService> _itemService;
    Engine::Ref<Engine::GameObject> _hairParent;
    Engine::Ref<BaseHairController> _currentIHairOperation;
    Engine::AnimationCurve _hairFallMovementYEaseCurve;
    Engine::AnimationCurve _hairPlaceMovementYEaseCurve;
    Engine::Ref<Effects::HairBonePlaneCollider> _hairBonePlaneCollider;
    Engine::Ref<::HalvixGames::CarrierController> _carrierController;
    std::vector<Engine::Ref<BaseHairController>> _baseHairControllerList;
    std::vector<Engine::Ref<Effects::Material>> _hairParticleMaterialList;
    Engine::Ref<BasePlayerController> _basePlayerController;
    Engine::Ref<PlayerParticleController> _playerParticleController;
    Engine::Ref<HairSkinService> _hairSkinService;
    Engine::Ref<ProgressBarController> _progressBarController;
    bool _reportedMissingSkin = false;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::PlayerHairController);
