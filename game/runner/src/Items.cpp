/*
 * Handles what happens when the runner touches an item, and keeps the lists through which other
 * code reaches all items of one kind. ItemService reads the items under the scene's container in
 * Initialize and sorts them by class; its other methods walk one of those lists. A pick-up's
 * TriggerEnter tells the runner's hair and particle components about the contact, then calls
 * BaseCollectable::TriggerEnter, which plays the effects and uses the piece up. Some kinds also
 * leave their list, so later walks pass them by. MoneyCollectable works apart from this, on raw
 * collider contacts with its own flag.
 */
#include <string>

#include "effects/haptics.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "foundation/Halvix.h"
#include "interface/SoundService.h"
#include "minigames/CarrierController.h"
#include "minigames/GameStates.h"
#include "runner/BaseItem.h"
#include "runner/BasePlayerController.h"
#include "runner/Collectables.h"
#include "runner/Extensions.h"
#include "runner/Gates.h"
#include "runner/ItemContainer.h"
#include "runner/ItemService.h"
#include "runner/PlayerHairController.h"
#include "runner/PlayerParticleController.h"
#include "runner/ProgressBar.h"

namespace HalvixGames {

// --- BaseItem ---

void BaseItem::Initialize() { _itemService = Halvix::GetService<ItemService>(); }
// The default hooks do nothing, so a subclass overrides only the contacts it reacts to.
void BaseItem::TriggerEnter(BasePlayerController*) {}
void BaseItem::TriggerExit(BasePlayerController*) {}
void BaseItem::TriggerStay(BasePlayerController*) {}

void BaseItem::Describe(Engine::TypeBuilder<BaseItem>& t) { t.Name(std::string(kTypeName)); }

// --- ItemContainer ---

const std::vector<Engine::Ref<BaseItem>>& ItemContainer::GetBaseItemList() {
    // The member list is rebuilt on each call and handed out by reference, so a later call also
    // changes what an earlier caller sees through its reference.
    _baseItemList.clear();
    std::vector<BaseItem*> found;
    gameObject()->GetComponentsInChildren<BaseItem>(found, false);
    _baseItemList.reserve(found.size());
    for (BaseItem* item : found) _baseItemList.emplace_back(item);
    return _baseItemList;
}

void ItemContainer::Describe(Engine::TypeBuilder<ItemContainer>& t) { t.Name(std::string(kTypeName)); }

// --- ItemService ---

namespace {

// Puts every live entry of the full list that is a T into out, in the same order. The test is a
// dynamic_cast, so an item matches through its own class or any base class, and one that fits two
// requested types lands in both lists. Emptying out first keeps a repeated fill from doubling the
// entries.
template <class T>
void FillTyped(const ItemList<BaseItem>& all, ItemList<T>& out) {
    out.clear();
    for (const Engine::Ref<BaseItem>& entry : all)
        if (BaseItem* item = entry.get())
            if (T* typed = dynamic_cast<T*>(item)) out.emplace_back(typed);
}

// Walks by index and re-reads the size, so an entry removing itself during the walk is safe.
template <class T, class Fn>
void ForEachLive(ItemList<T>& list, Fn&& fn) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (T* entry = list[i].get()) fn(*entry);
}

}  // namespace

void ItemService::Initialize() {
    BaseService<ItemService>::Initialize();

    Engine::GameObject* containerObject = Engine::Find(ItemContainer::kObjectName);
    // A missing object and an object without the component both end as null here and share the one
    // error below.
    ItemContainer* container = containerObject ? containerObject->GetComponent<ItemContainer>() : nullptr;
    if (container == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": the scene has no object \"" +
                                std::string(ItemContainer::kObjectName) +
                                "\" with an ItemContainer; the item lists stay empty.");
        // The service stays registered with its lists unfilled. Walks over empty lists do nothing,
        // so callers need no check of their own.
        return;
    }
    _itemContainer = container;
    _baseItemList = container->GetBaseItemList();

    // Each fill reads _baseItemList, so that list has to be set before the first of them. The
    // result is a snapshot: an item created under the container later is not in these lists unless
    // something adds it.
    FillTyped(_baseItemList, _gateControllerList);
    FillTyped(_baseItemList, _paintGateControllerList);
    FillTyped(_baseItemList, _hairTypeCollectableControllerList);
    FillTyped(_baseItemList, _hairLengthCollectableControllerList);
    FillTyped(_baseItemList, _hairCombCollectableControllerList);
    FillTyped(_baseItemList, _hairMessCollectableControllerList);
    FillTyped(_baseItemList, _hairSoapCollectableControllerList);
    FillTyped(_baseItemList, _hairDirtCollectableControllerList);
    FillTyped(_baseItemList, _slapGameStateList);
    FillTyped(_baseItemList, _chestGameStateList);
    FillTyped(_baseItemList, _showerGameStateList);
    FillTyped(_baseItemList, _balanceGameStateList);
    FillTyped(_baseItemList, _carrierGameStateList);
    FillTyped(_baseItemList, _carrierDropGameStateList);
}

void ItemService::DeInitialize() { BaseService<ItemService>::DeInitialize(); }

// Both calls are needed. ChangeSkin hides only the skin recorded as current, so a skin that is
// visible in the scene without being recorded would stay on next to the new one if the full
// switch-off were left out.
void ItemService::ChangeHairLengthCollectableSkins(HairType hairType) {
    ForEachLive(_hairLengthCollectableControllerList, [hairType](HairLengthCollectableController& pickUp) {
        pickUp.DeactivateAllCollectableSkins();
        pickUp.ChangeSkin(hairType);
    });
}

// The index is the worn hair's step. PlayerHairController sends it when the first hair is put on
// and again after each length change.
void ItemService::ChangeSlapGameStateTextColor(int playerHairIndex) {
    ForEachLive(_slapGameStateList, [playerHairIndex](SlapGameState& state) { state.ChangeTextColor(playerHairIndex); });
}

// States without a carrier are skipped, here and in DeactivateCarriers.
void ItemService::ActivateCarriers() {
    ForEachLive(_carrierGameStateList, [](CarrierGameState& state) {
        if (CarrierController* carrier = state.CarrierController()) carrier->ActivateCarrier();
    });
}

void ItemService::DeactivateCarriers() {
    ForEachLive(_carrierGameStateList, [](CarrierGameState& state) {
        if (CarrierController* carrier = state.CarrierController()) carrier->DeactivateCarrier();
    });
}

void ItemService::Describe(Engine::TypeBuilder<ItemService>& t) { t.Name(std::string(kTypeName)); }

// --- pick-ups ---

namespace {
// The runner's hair and particle components sit on the runner's own object; a contact without a runner
// (or a runner without them) skips that reaction.
PlayerHairController* RunnerHairOf(BasePlayerController* runner) {
    return runner ? runner->gameObject()->GetComponent<PlayerHairController>() : nullptr;
}
PlayerParticleController* RunnerParticlesOf(BasePlayerController* runner) {
    return runner ? runner->gameObject()->GetComponent<PlayerParticleController>() : nullptr;
}
}  // namespace

// The shared end of a pick-up. The collider is switched off first, so the piece stops taking
// contacts while its effects still play. Only the skin object is destroyed here; the component
// itself remains and is marked as collected. Subclasses call this last, once the runner has
// reacted.
void BaseCollectable::TriggerEnter(BasePlayerController*) {
    if (Physics::Collider* collider = _collider.get()) collider->SetEnabled(false);
    Extensions::PlayParticle(_collisionParticle.get());
    // An empty name means the piece has no sound, so the sound service is not asked for one.
    if (!_collisionSound.empty()) SoundService::PlayByName(_collisionSound);
    if (Engine::GameObject* skin = _skin.get()) Engine::Destroy(skin);
    _isCollected = true;
}
void BaseCollectable::TriggerExit(BasePlayerController*) {}
// Kept out of TriggerEnter so that each kind decides for itself: HairTypeCollectableController is
// the one that does not call it.
void BaseCollectable::PlayLightHaptic() { Effects::Haptics::Play(Effects::HapticPreset::LightImpact); }
void BaseCollectable::TriggerStay(BasePlayerController*) {}

void BaseCollectable::Describe(Engine::TypeBuilder<BaseCollectable>& t) {
    t.Name(std::string(kTypeName)).Base<BaseItem>().Field("_skin", &BaseCollectable::_skin)
        .Field("_collider", &BaseCollectable::_collider)
        .Field("_collisionParticle", &BaseCollectable::_collisionParticle)
        .Field("_collisionSound", &BaseCollectable::_collisionSound);
}

void HairCollectableSkinData::Describe(Engine::TypeBuilder<HairCollectableSkinData>& t) {
    t.Name(std::string(kTypeName))
        .Field("_hairType", &HairCollectableSkinData::_hairType)
        .Field("_hairSkin", &HairCollectableSkinData::_hairSkin);
}

// Leaving the service's list comes first, so a later change of hair type no longer walks over a
// piece whose skins may already be destroyed. The hair component then lengthens the worn hair and
// refreshes the length display, and the base class uses the piece up. Without a service, only the
// removal is skipped.
void HairLengthCollectableController::TriggerEnter(BasePlayerController* basePlayerController) {
    if (ItemService* service = GetItemService())
        ItemService::RemoveFromList(service->HairLengthCollectableControllerList(), this);
    if (PlayerHairController* hair = RunnerHairOf(basePlayerController)) hair->OnHairLengthCollectableTriggerEnter();
    if (PlayerParticleController* particles = RunnerParticlesOf(basePlayerController))
        particles->OnHairLengthCollectableTriggerEnter();
    PlayLightHaptic();
    BaseCollectable::TriggerEnter(basePlayerController);
}

// Switches the objects off but leaves _currentHairGO as it is; ChangeSkin is what moves that
// reference.
void HairLengthCollectableController::DeactivateAllCollectableSkins() {
    for (const HairCollectableSkinData& record : _hairCollectableSkinDataList)
        if (Engine::GameObject* skin = record.HairSkin()) skin->SetActive(false);
}

// Shows the skin recorded for the given hair type. If two records share a type, the first one
// wins. If no record matches, next stays null, the current skin is hidden and the piece shows
// none.
void HairLengthCollectableController::ChangeSkin(::HalvixGames::HairType hairType) {
    Engine::GameObject* next = nullptr;
    for (const HairCollectableSkinData& record : _hairCollectableSkinDataList) {
        if (record.HairType() == hairType) {
            next = record.HairSkin();
            break;
        }
    }
    // Hiding has to come before showing. When the requested type is already the current one, both
    // pointers name the same object: off and then on leaves it visible, while the reverse order
    // would leave it hidden.
    if (Engine::GameObject* current = _currentHairGO.get()) current->SetActive(false);
    _currentHairGO = next;
    if (next != nullptr) next->SetActive(true);
}

// Undoes only the collider switch-off of BaseCollectable::TriggerEnter; the _isCollected mark is
// not touched.
void HairLengthCollectableController::ActivateTrigger() {
    if (Physics::Collider* collider = _collider.get()) collider->SetEnabled(true);
}

// Lists only the fields this class adds. The skin, collider, particle and sound fields are
// described by BaseCollectable, named here as the base.
void HairLengthCollectableController::Describe(Engine::TypeBuilder<HairLengthCollectableController>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseCollectable>()
        .Field("_currentHairGO", &HairLengthCollectableController::_currentHairGO)
        .Field("_hairCollectableSkinDataList", &HairLengthCollectableController::_hairCollectableSkinDataList);
}

// Shortens the worn hair through the hair component. ItemService keeps no list of this kind, so
// there is nothing to leave first.
void HairCutCollectableController::TriggerEnter(BasePlayerController* basePlayerController) {
    if (PlayerHairController* hair = RunnerHairOf(basePlayerController)) hair->OnHairCutCollectableTriggerEnter();
    if (PlayerParticleController* particles = RunnerParticlesOf(basePlayerController)) particles->OnHairCutCollectableTriggerEnter();
    PlayLightHaptic();
    BaseCollectable::TriggerEnter(basePlayerController);
}
void HairCutCollectableController::Describe(Engine::TypeBuilder<HairCutCollectableController>& t) {
    t.Name(std::string(kTypeName)).Base<BaseCollectable>();
}

// The hair component passes this on to the worn hair's ManageComb. The step display is not
// refreshed on this path, unlike for the length and cut pieces.
void HairCombCollectableController::TriggerEnter(BasePlayerController* basePlayerController) {
    if (ItemService* service = GetItemService())
        ItemService::RemoveFromList(service->HairCombCollectableControllerList(), this);
    if (PlayerHairController* hair = RunnerHairOf(basePlayerController)) hair->OnCombCollectableTriggerEnter();
    if (PlayerParticleController* particles = RunnerParticlesOf(basePlayerController)) particles->OnCombCollectableTriggerEnter();
    PlayLightHaptic();
    BaseCollectable::TriggerEnter(basePlayerController);
}
void HairCombCollectableController::Describe(Engine::TypeBuilder<HairCombCollectableController>& t) {
    t.Name(std::string(kTypeName)).Base<BaseCollectable>();
}

// Same sequence as the comb piece, ending in the worn hair's ManageMess.
void HairMessCollectableController::TriggerEnter(BasePlayerController* basePlayerController) {
    if (ItemService* service = GetItemService())
        ItemService::RemoveFromList(service->HairMessCollectableControllerList(), this);
    if (PlayerHairController* hair = RunnerHairOf(basePlayerController)) hair->OnMessCollectableTriggerEnter();
    if (PlayerParticleController* particles = RunnerParticlesOf(basePlayerController)) particles->OnMessCollectableTriggerEnter();
    PlayLightHaptic();
    BaseCollectable::TriggerEnter(basePlayerController);
}
void HairMessCollectableController::Describe(Engine::TypeBuilder<HairMessCollectableController>& t) {
    t.Name(std::string(kTypeName)).Base<BaseCollectable>();
}

// Stops the piece's running particle before the contact is passed on, so it does not play on
// beside the collision particle that the base class starts.
void HairSoapCollectableController::TriggerEnter(BasePlayerController* basePlayerController) {
    Extensions::StopParticle(collisionParticleToClose.get());
    if (PlayerHairController* hair = RunnerHairOf(basePlayerController)) hair->OnSoapCollectableTriggerEnter();
    if (PlayerParticleController* particles = RunnerParticlesOf(basePlayerController)) particles->OnSoapCollectableTriggerEnter();
    PlayLightHaptic();
    BaseCollectable::TriggerEnter(basePlayerController);
}
void HairSoapCollectableController::Describe(Engine::TypeBuilder<HairSoapCollectableController>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseCollectable>()
        .Field("haveParticleToClose", &HairSoapCollectableController::haveParticleToClose)
        .Field("collisionParticleToClose", &HairSoapCollectableController::collisionParticleToClose);
}

// As with soap, the running particle is stopped first; the piece then leaves its list before the
// runner reacts.
void HairDirtCollectableController::TriggerEnter(BasePlayerController* basePlayerController) {
    Extensions::StopParticle(collisionParticleToClose.get());
    if (ItemService* service = GetItemService())
        ItemService::RemoveFromList(service->HairDirtCollectableControllerList(), this);
    if (PlayerHairController* hair = RunnerHairOf(basePlayerController)) hair->OnDirtCollectableTriggerEnter();
    if (PlayerParticleController* particles = RunnerParticlesOf(basePlayerController)) particles->OnDirtCollectableTriggerEnter();
    PlayLightHaptic();
    BaseCollectable::TriggerEnter(basePlayerController);
}
void HairDirtCollectableController::Describe(Engine::TypeBuilder<HairDirtCollectableController>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseCollectable>()
        .Field("haveParticleToClose", &HairDirtCollectableController::haveParticleToClose)
        .Field("collisionParticleToClose", &HairDirtCollectableController::collisionParticleToClose);
}

// Passes the new type to two places: the length pieces in the service's list change to the
// matching skin, and the runner changes to that hair. _hairType is this piece's own setting, so
// one contact sends the same type to both.
void HairTypeCollectableController::TriggerEnter(BasePlayerController* basePlayerController) {
    if (ItemService* service = GetItemService()) service->ChangeHairLengthCollectableSkins(_hairType);
    if (PlayerHairController* hair = RunnerHairOf(basePlayerController)) hair->OnHairTypeCollectableTriggerEnter(_hairType);
    if (PlayerParticleController* particles = RunnerParticlesOf(basePlayerController))
        particles->OnHairTypeCollectableTriggerEnter(_hairType);
    BaseCollectable::TriggerEnter(basePlayerController);
}
void HairTypeCollectableController::Describe(Engine::TypeBuilder<HairTypeCollectableController>& t) {
    t.Name(std::string(kTypeName)).Base<BaseCollectable>().Field("_hairType", &HairTypeCollectableController::_hairType);
}

// --- money piece ---

void MoneyCollectable::OnTriggerEnter(Physics::Collider& other) {
    // Makes the piece pay out once. Touching the skin's destruction alone would not be enough,
    // since this component can still receive contacts afterwards.
    if (CollisionControl) return;
    // The runner is found above the touching collider, not only at its root: in a level made from a
    // template the runner sits under the level's root object.
    auto* runner = other.gameObject()->GetComponentInParent<BasePlayerController>();
    // Contacts with anything other than a runner leave before the flag is set, so they do not use
    // the piece up.
    if (runner == nullptr) return;
    if (Effects::ParticleSystem* particle = collisionParticle.get()) {
        // Detached so the effect outlives the piece.
        particle->transform()->SetParent(nullptr);
        Extensions::PlayParticle(particle);
    }
    if (Engine::GameObject* body = skin.get()) Engine::Destroy(body);
    Effects::Haptics::Play(Effects::HapticPreset::LightImpact);
    PlayerHairController* hair = runner->gameObject()->GetComponent<PlayerHairController>();
    // The value reaches the label through the runner's hair component. If either is absent, no
    // amount is passed on, but the piece still counts as taken.
    if (ProgressBarController* label = hair ? hair->ProgressBar() : nullptr) label->SetCurrentMoneyProgressBarValue(impactValue);
    CollisionControl = true;
}

void MoneyCollectable::Describe(Engine::TypeBuilder<MoneyCollectable>& t) {
    t.Name(std::string(kTypeName))
        .Field("CollisionControl", &MoneyCollectable::CollisionControl)
        .Field("impactValue", &MoneyCollectable::impactValue)
        .Field("collisionParticle", &MoneyCollectable::collisionParticle)
        .Field("skin", &MoneyCollectable::skin);
}

}  // namespace HalvixGames
