/*
 * Runs the chests a runner meets: lid, effects, prize and the end of the stop. For the rewarded
 * kinds, a touch enters CollisionChest, which remembers the stop and asks for a video; OnAdResult
 * then either ends the stop or lets OnWatched open the lid, hand out the prize and end it. The
 * end-game chest needs no video and pays as soon as it is opened. Video and tween callbacks run
 * later, so they hold engine references and check them before touching the chest.
 */
#include "economy/Chests.h"

#include <utility>

#include "economy/CharacterUpgradeService.h"
#include "economy/Currency.h"
#include "effects/haptics.h"
#include "effects/particles.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "foundation/GameManager.h"
#include "foundation/Halvix.h"
#include "minigames/GameStates.h"
#include "runner/BasePlayerController.h"
#include "runner/Extensions.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

// Adds the amount to the saved "Money" balance. If the service or the currency is absent, the
// payment is logged and dropped, and the caller is not told.
void PayChestMoney(double amount) {
    CurrencyService* currencies = Halvix::GetService<CurrencyService>();
    HalvixCurrency* money = currencies ? currencies->GetCurrency("Money") : nullptr;
    if (money == nullptr) {
        Engine::Debug::LogError("Chest: there is no \"Money\" currency; " + Engine::Format("{0}", amount) + " not paid");
        return;
    }
    // With false, an active counter that listens to this currency counts up over about a second;
    // true would make it jump to the new value.
    money->AddCurrency(amount, false);
}

// --- ChestBase ---

void ChestBase::Start() {
    Engine::GameObject* body = skin.get();
    // Without a skin or a height there is nothing to bob. The negated comparison also turns away a
    // NaN duration, which "idleDuration <= 0" would let through.
    if (body == nullptr || idleHeight == 0.0f || !(idleDuration > 0.0f)) return;
    Engine::Transform* t = body->transform();
    // The skin swings between its placed height and idleHeight above it: placed at 0.5 with a
    // height of 0.2, it moves between 0.5 and 0.7. The loop has no end of its own;
    // PatrollTweenKill stops it.
    Tweening::LocalMoveY(t, t->localPosition().y + idleHeight, idleDuration)
        .SetEase(Tweening::Ease::InOutSine)
        .SetLoops(-1, Tweening::LoopType::Yoyo);
}

// Starts the lid turning and keeps the tween in openChestTween, which WhenLidOpen consults
// afterwards. The particle plays even when the chest has no lid.
void ChestBase::OpenChest() {
    // Brings an earlier lid tween to its end state first, so two tweens never turn the lid against
    // each other.
    openChestTween.Kill(true);
    PlayOpenChestParticle();
    Engine::GameObject* lid = chestTop.get();
    if (lid == nullptr) return;
    openChestTween = Tweening::LocalRotate(lid->transform(), Engine::Vector3(-90.0f, 0.0f, 0.0f), kLidDuration)
                         .SetEase(Tweening::Ease::OutBack)
                         .OnComplete([] { Effects::Haptics::Play(Effects::HapticPreset::HeavyImpact); });
}

// Runs the callback when the lid tween completes, or right now if no tween is under way, as with a
// chest that has no lid. Call it after OpenChest; before that there is no tween to wait for and
// the callback runs at once.
void ChestBase::WhenLidOpen(std::function<void()> then) {
    if (openChestTween.IsActive() && !openChestTween.IsComplete()) {
        openChestTween.OnComplete(std::move(then));
        return;
    }
    then();
}

// The base reaction is a shake and ignores the state; RewardedChest adds the video request on top.
void ChestBase::CollisionChest(BaseGameState*) {
    Tweening::ShakeScale(transform(), kShakeDuration, Engine::Vector3(0.1f, 0.1f, 0.1f), 10, 50.0f, true);
}

void ChestBase::PlayOpenChestParticle() { Extensions::PlayParticle(openChestParticle.get()); }

// Shrinks the chest to nothing and then destroys its object. The destroy effect starts first,
// while the chest still has its full size.
void ChestBase::Disappear() {
    PlayDestroyChestParticle();
    // The object may be destroyed by something else during the shrink, so the callback looks it up
    // again instead of keeping a raw pointer.
    const Engine::Ref<Engine::GameObject> self = gameObject();
    Tweening::Scale(transform(), 0.0f, kDisappearDuration).SetEase(Tweening::Ease::InBack).OnComplete([self] {
        if (Engine::GameObject* object = self.get()) Engine::Destroy(object);
    });
}

// The idle bob runs on the skin's transform while the shake and the shrink run on the chest's own,
// so both targets have to be killed.
void ChestBase::PatrollTweenKill() {
    Tweening::Kill(transform());
    if (Engine::GameObject* body = skin.get()) Tweening::Kill(body->transform());
}

void ChestBase::PlayDestroyChestParticle() {
    Effects::ParticleSystem* particle = chestDestroyParticle.get();
    if (particle == nullptr) return;
    // Detached with its world pose kept, because a child would shrink with the chest and be
    // destroyed along with it.
    particle->transform()->SetParent(nullptr, true);
    Extensions::PlayParticle(particle);
}

// A plain chest holds no accessory, so nothing travels; Chest overrides this with the flight to
// the runner.
void ChestBase::TravelUpgradeableObjectInChest(Engine::Transform*) {}

::HalvixGames::CharacterUpgradeService* ChestBase::CharacterUpgradeService() {
    // Looked up on first use and kept. While the reference is empty, the next call tries again,
    // and the result can still be null.
    if (!_characterUpgradeService)
        _characterUpgradeService = Halvix::GetService<::HalvixGames::CharacterUpgradeService>();
    return _characterUpgradeService.get();
}

void ChestBase::Describe(Engine::TypeBuilder<ChestBase>& t) {
    t.Name(std::string(kTypeName))
        .Field("chestTop", &ChestBase::chestTop)
        .Field("skin", &ChestBase::skin)
        .Field("openChestParticle", &ChestBase::openChestParticle)
        .Field("chestDestroyParticle", &ChestBase::chestDestroyParticle)
        .Field("idleHeight", &ChestBase::idleHeight)
        .Field("idleDuration", &ChestBase::idleDuration);
}

// --- RewardedChest ---

void RewardedChest::CollisionChest(BaseGameState* state) {
    // The shake comes before the isClicked test, so a repeated touch still gets a reaction without
    // asking for a second video.
    ChestBase::CollisionChest(state);
    // Null when the state is not a chest stop; EndStop then has nothing to end and does nothing.
    chestGameState = dynamic_cast<ChestGameState*>(state);
    basePlayerController = state ? state->BasePlayerController() : nullptr;
    // Set while a video is pending and left set after a watched one, so a chest gives its prize
    // for one video. A declined video clears it again.
    if (isClicked) return;
    isClicked = true;
    const std::string placement(Placement());
    // Both references are captured by value, since the answer can come long after this call has
    // returned.
    const Engine::Ref<RewardedChest> self = this;
    const Engine::Ref<ChestGameState> stop = chestGameState;
    auto done = [self, stop](bool isWatched) {
        if (RewardedChest* chest = self.get()) {
            chest->OnAdResult(isWatched);
            return;
        }
        // The chest went while the advertisement ran: the stop still ends.
        if (ChestGameState* s = stop.get()) s->EndMiniGame(kEndDelayMs);
    };
    GameManager* manager = Halvix::HasService<GameManager>() ? Halvix::GetService<GameManager>() : nullptr;
    if (manager == nullptr) {
        Engine::Debug::LogWarning("Chest: there is no game manager to show the rewarded video " + placement);
        // No manager counts as a declined video, so the stop ends instead of waiting for an answer
        // that cannot come.
        done(false);
        return;
    }
    manager->ShowRewarded(placement, GameManager::PlacementParameters(placement), done);
}

// A watched video passes the duty of ending the stop to OnWatched, which does so once the prize is
// handed over. Otherwise the stop ends here.
void RewardedChest::OnAdResult(bool isWatched) {
    if (isWatched) {
        OnWatched();
        return;
    }
    outcome = "declined";
    // Cleared so that another touch can offer the video again.
    isClicked = false;
    EndStop();
}

void RewardedChest::EndStop() {
    if (ChestGameState* stop = chestGameState.get()) stop->EndMiniGame(kEndDelayMs);
}

void RewardedChest::ShowRewardedIcon(bool visible) {
    if (Engine::GameObject* icon = rewardedIcon.get()) icon->SetActive(visible);
}

void RewardedChest::Describe(Engine::TypeBuilder<RewardedChest>& t) {
    t.Name(std::string(kTypeName)).Base<ChestBase>().Field("rewardedIcon", &RewardedChest::rewardedIcon);
}

// --- Chest ---

void Chest::Init() {
    // Hides the accessory until the lid opens and remembers the holder's first child as the model
    // that will fly. A holder without children leaves no model, which
    // TravelUpgradeableObjectInChest handles.
    if (Engine::Transform* target = upgradeableObjectSpawnTarget.get()) {
        target->gameObject()->SetActive(false);
        spawnHandler = target->childCount() > 0 ? target->GetChild(0)->gameObject() : nullptr;
    }
    ShowRewardedIcon(true);
}

void Chest::OpenChest() {
    ChestBase::OpenChest();
    ShowRewardedIcon(false);
    Engine::Transform* target = upgradeableObjectSpawnTarget.get();
    if (target == nullptr) return;
    target->gameObject()->SetActive(true);
    // The placed height is read before the holder is lowered, as it is where the rise must end:
    // placed at 0.8, it drops to -0.25 and climbs back to 0.8 in half a second.
    const float place = target->localPosition().y;
    Engine::Vector3 start = target->localPosition();
    start.y = -0.25f;
    target->SetLocalPosition(start);
    Tweening::LocalMoveY(target, place, 0.5f).SetEase(Tweening::Ease::OutSine);
}

void Chest::OnWatched() {
    OpenChest();
    const Engine::Ref<Chest> self = this;
    WhenLidOpen([self] {
        Chest* chest = self.get();
        if (chest == nullptr) return;
        ::HalvixGames::CharacterUpgradeService* service = chest->CharacterUpgradeService();
        // With no service or no selected point, a null target goes on, and the travel method
        // finishes the stop without a flight.
        UpgradeableObjectController* point = service ? service->GetSelectedUpgradeableObjectController() : nullptr;
        chest->TravelUpgradeableObjectInChest(point ? point->transform() : nullptr);
    });
}

// Moves the model from the chest to the attachment point on the runner, then swaps it for the real
// accessory. Whether or not a flight is possible, the path leads to FinishFlight, which ends the
// stop.
void Chest::TravelUpgradeableObjectInChest(Engine::Transform* target) {
    ::HalvixGames::CharacterUpgradeService* service = CharacterUpgradeService();
    Engine::GameObject* model = spawnHandler.get();
    // No flight is possible without both ends. A missing model still lets the accessory be
    // attached directly; a missing target attaches nothing and discards the model.
    if (target == nullptr || model == nullptr) {
        if (target == nullptr) Engine::Debug::LogWarning("Chest: the offered accessory has no attachment point on the runner");
        if (model != nullptr) Engine::Destroy(model);
        if (service != nullptr && target != nullptr) service->AttachTheAccessoryToTheHairOfTheCharacter();
        FinishFlight();
        return;
    }
    if (service != nullptr)
        if (UpgradeableObjectController* point = service->GetSelectedUpgradeableObjectController()) point->DisappearOldObject();
    // Parented to the target with its world pose kept, the model starts where it is seen now, and
    // local zero becomes the attachment point even while the runner moves.
    model->transform()->SetParent(target, true);
    travelUpgradeObjectSequence.Kill();
    const Engine::Ref<Engine::GameObject> flying = model;
    const Engine::Ref<::HalvixGames::CharacterUpgradeService> upgrades = service;
    Tweening::Tween move = Tweening::LocalMove(model->transform(), Engine::Vector3(0.0f, 0.0f, 0.0f), 0.5f)
                               .SetEase(Tweening::Ease::OutSine)
                               .OnComplete([flying, upgrades] {
                                   // These references do not depend on the chest, so the accessory
                                   // is attached even if the chest is gone by then.
                                   if (Engine::GameObject* m = flying.get()) Engine::Destroy(m);
                                   if (::HalvixGames::CharacterUpgradeService* s = upgrades.get())
                                       s->AttachTheAccessoryToTheHairOfTheCharacter();
                               });
    Tweening::Sequence sequence = Tweening::NewSequence();
    // The joined tweens start together: the turn is done after 0.25 seconds, the move and the
    // scaling after 0.5, which is the length of the whole flight.
    sequence.Append(move)
        .Join(Tweening::LocalRotate(model->transform(), target->localEulerAngles(), 0.25f))
        .Join(Tweening::Scale(model->transform(), Engine::Vector3(1.0f, 1.0f, 1.0f), 0.5f).SetEase(Tweening::Ease::InSine))
        .SetTarget(this);
    // A flight cut short (the chest or the model went) still ends the stop.
    const Engine::Ref<Chest> self = this;
    sequence.AddFinishListener([self](Tweening::TweenStatus) {
        if (Chest* chest = self.get()) chest->FinishFlight();
    });
    travelUpgradeObjectSequence = sequence;
}

void Chest::FinishFlight() {
    // Both the direct path and the sequence's finish listener can arrive here; the flag keeps the
    // stop from ending twice and the purchase from being repeated.
    if (flightFinished) return;
    flightFinished = true;
    ::HalvixGames::CharacterUpgradeService* service = CharacterUpgradeService();
    const UpgradeableObjectHandler* worn = service ? service->CurrentUpgradeableObjectHandler() : nullptr;
    outcome = worn ? "accessory " + worn->ObjectID() : "opened, nothing attached";
    EndStop();
    if (service != nullptr) service->BuySelectedUpgradeableObject();
}

void Chest::Describe(Engine::TypeBuilder<Chest>& t) {
    t.Name(std::string(kTypeName)).Base<RewardedChest>().Field("upgradeableObjectSpawnTarget", &Chest::upgradeableObjectSpawnTarget);
}

// --- MoneyChest ---

void MoneyChest::Init() {
    // The money stays hidden until OpenChest shows it.
    if (Engine::GameObject* money = moneyGOParent.get()) money->SetActive(false);
    ShowRewardedIcon(true);
}

void MoneyChest::OpenChest() {
    ChestBase::OpenChest();
    ShowRewardedIcon(false);
    if (Engine::GameObject* money = moneyGOParent.get()) money->SetActive(true);
}

void MoneyChest::OnWatched() {
    OpenChest();
    const Engine::Ref<MoneyChest> self = this;
    // Payment waits for the lid. The outcome text is set before EndStop, so it is in place when
    // the stop is told to end.
    WhenLidOpen([self] {
        MoneyChest* chest = self.get();
        if (chest == nullptr) return;
        PayChestMoney(chest->impactValue);
        chest->outcome = "money " + Engine::Format("{0}", chest->impactValue);
        chest->EndStop();
    });
}

void MoneyChest::Describe(Engine::TypeBuilder<MoneyChest>& t) {
    t.Name(std::string(kTypeName))
        .Base<RewardedChest>()
        .Field("impactValue", &MoneyChest::impactValue)
        .Field("moneyGOParent", &MoneyChest::moneyGOParent);
}

// --- EndGameChest ---

void EndGameChest::OpenChest() {
    ChestBase::OpenChest();
    // Stops the idle bob and any shake still running, so the opened chest stands still.
    PatrollTweenKill();
    if (Engine::GameObject* money = moneyTarget.get()) money->SetActive(true);
    // Paid at once, without waiting for the lid.
    PayChestMoney(impactValue);
}

void EndGameChest::Describe(Engine::TypeBuilder<EndGameChest>& t) {
    t.Name(std::string(kTypeName))
        .Base<ChestBase>()
        .Field("moneyTarget", &EndGameChest::moneyTarget)
        .Field("impactValue", &EndGameChest::impactValue);
}

}  // namespace HalvixGames
