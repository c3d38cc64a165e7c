/*
 * Runs a chest stop from placing the chest to sending the runner on. Start places the chest after
 * a short delay; OnEnter halts the runner, pushes it back and then lets the chest act through
 * CollisionChest. EndMiniGame starts the closing routine, which removes the chest, restarts the
 * runner and takes the stop away. Hair auto-growth is off from entry until OnExit, and chestBase
 * links all the steps, so the chest has to be placed before the runner arrives.
 */
#include <string>

#include "economy/CharacterUpgradeService.h"
#include "economy/Chests.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/template.h"
#include "foundation/Halvix.h"
#include "minigames/GameStates.h"
#include "runner/BasePlayerController.h"
#include "runner/PlayerHairController.h"
#include "tasks/waits.h"

namespace HalvixGames {

namespace {

void SetHairAutoGrow(BasePlayerController* runner, bool on) {
    PlayerHairController* hair = runner ? runner->PlayerHairController() : nullptr;
    IHairOperation* operation = hair ? hair->CurrentIHairOperation() : nullptr;
    if (operation == nullptr) return;
    if (on) {
        operation->ActivateAutoGrow();
    } else {
        operation->DeactivateAutoGrow();
    }
}

}  // namespace

void ChestGameState::Start() {
    BaseGameState::Start();
    // The routine is started only on an active, enabled component; otherwise no chest is placed
    // from here.
    if (isActiveAndEnabled()) Tasks::StartRoutine(this, SpawnAfterDelay());
}

Tasks::Routine ChestGameState::SpawnAfterDelay() {
    co_await Tasks::WaitForSeconds(kSpawnDelay);
    SpawnChest();
}

void ChestGameState::SpawnChest() {
    // Keeps one chest per stop: a repeated call leaves the first in place.
    if (chestBase) return;
    ::HalvixGames::CharacterUpgradeService* service = CharacterUpgradeService();
    const UpgradeableObject* offer = service ? service->GetUpgradeableObject() : nullptr;
    // The offered accessory's own chest comes first. With no service or no offer the money chest
    // is used, and it also replaces an offer that lacks a chest, with a warning.
    Engine::Template* chestTemplate = offer ? offer->ChestTemplate() : moneyChestTemplate.get();
    if (offer != nullptr && chestTemplate == nullptr) {
        Engine::Debug::LogWarning(name() + ": the offered accessory " + offer->ObjectID() + " has no chest; the money chest stands in");
        chestTemplate = moneyChestTemplate.get();
    }
    if (chestTemplate == nullptr) {
        Engine::Debug::LogError(name() + ": no chest template to place");
        return;
    }
    Engine::Transform* parent = chestSpawnTarget ? chestSpawnTarget.get() : transform();
    Engine::GameObject* copy = Engine::Instantiate(chestTemplate, parent);
    ChestBase* chest = copy ? copy->GetComponent<ChestBase>() : nullptr;
    if (chest == nullptr) {
        Engine::Debug::LogError(name() + ": the chest template " + chestTemplate->name() + " has no chest on its root");
        // A copy without a ChestBase on its root cannot be driven by this stop, so it is destroyed
        // rather than left on the track.
        if (copy != nullptr) Engine::Destroy(copy);
        return;
    }
    chestBase = chest;
    chest->Init();
}

void ChestGameState::OnEnter() {
    BaseGameState::OnEnter();
    ChestBase* chest = chestBase.get();
    // Returns before the runner is idled or its growth stopped, so an empty stop does not hold it
    // up. The collider still goes off.
    if (chest == nullptr) {
        Engine::Debug::LogWarning(name() + ": there is no chest at this stop; the runner runs on");
        _outcome = "no chest";
        if (Physics::Collider* collider = StateChangeCollider()) collider->SetEnabled(false);
        return;
    }
    chest->PatrollTweenKill();
    if (Physics::Collider* collider = StateChangeCollider()) collider->SetEnabled(false);
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (runner != nullptr) runner->ChangeState(kIdleStateName);
    SetHairAutoGrow(runner, false);
    PushBack();
    const Engine::Ref<ChestGameState> self = this;
    // Runs once the push-back is over. The chest is looked up again then, and if it has gone in
    // the meantime the stop ends itself, since otherwise the runner would stay idle.
    auto touch = [self] {
        ChestGameState* stop = self.get();
        if (stop == nullptr) return;
        if (ChestBase* c = stop->chestBase.get()) {
            c->CollisionChest(stop);
        } else {
            stop->EndMiniGame(ChestBase::kEndDelayMs);
        }
    };
    // Without a runner PushBack builds no sequence, so there may be nothing to wait for and the
    // chest acts at once.
    if (pushBackSequence.IsActive()) {
        pushBackSequence.OnComplete(touch);
    } else {
        touch();
    }
}

void ChestGameState::OnExit() {
    BaseGameState::OnExit();
    SetHairAutoGrow(BasePlayerController(), true);
}

void ChestGameState::EndMiniGame(int delay) {
    // The first call wins; later calls, whatever their delay, neither restart the ending nor
    // change the outcome.
    if (_ending) return;
    _ending = true;
    // Read now, because the closing routine makes the chest disappear.
    if (const ChestBase* chest = chestBase.get()) _outcome = chest->Outcome();
    Tasks::StartRoutine(this, EndAfter(delay));
}

Tasks::Routine ChestGameState::EndAfter(int delay) {
    // The delay is in milliseconds: 1500 waits 1.5 s, and zero or a negative value counts as no
    // delay. Dividing by 1000.0 keeps the fraction.
    co_await Tasks::WaitForSeconds(delay > 0 ? delay / 1000.0 : 0.0);
    if (ChestBase* chest = chestBase.get()) chest->Disappear();
    co_await Tasks::WaitForSeconds(kRunOnDelayMs / 1000.0);
    if (::HalvixGames::BasePlayerController* runner = BasePlayerController()) runner->ChangeState(kRunStateName);
    Disappear();
    // Called directly so that hair growth resumes with the run, without waiting for the slot to
    // change state.
    OnExit();
}

::HalvixGames::CharacterUpgradeService* ChestGameState::CharacterUpgradeService() {
    // Looked up on first use and then kept; while the lookup finds nothing, each call tries again.
    if (!_characterUpgradeService)
        _characterUpgradeService = Halvix::GetService<::HalvixGames::CharacterUpgradeService>();
    return _characterUpgradeService.get();
}

std::string ChestGameState::SectionOutcome() const { return _outcome; }

void ChestGameState::Describe(Engine::TypeBuilder<ChestGameState>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseGameState>()
        .Field("chestSpawnTarget", &ChestGameState::chestSpawnTarget)
        .Field("moneyChestTemplate", &ChestGameState::moneyChestTemplate);
}

}  // namespace HalvixGames
