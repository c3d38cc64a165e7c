/*
 * Plays the end of a level: the runner is handed to a finish character, a platform is picked by
 * hair length, the character walks there and the win is reported with a score. OnEnter starts the
 * chain, and EndMiniGame, WalkTheCharacterToThePlatform and OnArrived pass it on through timed
 * waits and tween callbacks until WinGame. The choice travels in currentSelectedEndGamePlatform,
 * which must be set before the walk begins. A missing runner, finish character or platform
 * shortens the chain, which still runs on to WinGame. The won-menu hook and the score event are
 * statics shared by all finish states.
 */
#include "minigames/FinishGameState.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "interface/CameraFollower.h"
#include "physics/collider.h"
#include "runner/BasePlayerController.h"
#include "runner/PlayerHairController.h"
#include "runner/ProgressBar.h"
#include "runner/hair/BaseHairController.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

namespace {
// The hook lives in a function-local static, built on the first call, so it can be set at any
// point of start-up. There is one for the whole program.
std::function<void(int)>& WonMenuHook() {
    static std::function<void(int)> hook;
    return hook;
}
}  // namespace

// A new hook replaces the previous one. An empty function switches it off, because WinLevel tests
// the hook before calling it.
void FinishGameState::SetWonMenuInit(std::function<void(int)> init) { WonMenuHook() = std::move(init); }

// Returns -1 for an empty list or a hair length that is not finite. With scores 10, 20, 30 and 10
// per collectable the band is 5: length 24 is 4 away from 20 and gives index 1. Length 25 is
// exactly 5 away from both 20 and 30, so neither is in the band; the nearest is used and
// outsideBand becomes true.
int FinishGameState::ChoosePlatformIndex(const std::vector<float>& scores, float hairLength, float lengthPerCollectable,
                                         bool* outsideBand) {
    if (outsideBand != nullptr) *outsideBand = false;
    if (scores.empty() || !std::isfinite(hairLength)) return -1;
    const float band = 0.5f * lengthPerCollectable;
    int inBand = -1;
    int nearest = 0;
    for (int i = 0; i < static_cast<int>(scores.size()); ++i) {
        const float distance = std::abs(scores[static_cast<std::size_t>(i)] - hairLength);
        if (distance < band) inBand = i;  // the highest index within the band wins
        // The <= lets a later platform win a tie, so length 25 between scores 20 and 30 goes to
        // 30.
        if (distance <= std::abs(scores[static_cast<std::size_t>(nearest)] - hairLength)) nearest = i;
    }
    if (inBand >= 0) return inBand;
    if (outsideBand != nullptr) *outsideBand = true;
    return nearest;
}

// Picks the platform and also selects it and its neighbours in the generator, so a call has side
// effects. A null result is allowed: the walk is then skipped and the win still follows.
BaseEndGamePlatform* FinishGameState::GetCalculatedEndGamePlatform(float hairLength) {
    ::HalvixGames::EndGamePlatformGenerator* generator = endGamePlatformGenerator.get();
    if (generator == nullptr) {
        Engine::Debug::LogError(Engine::Format("{0}: no platform generator; the level is won where it stands", gameObject()->name()));
        return nullptr;
    }
    std::vector<float> scores;
    // An empty slot gets an infinite score instead of being skipped. That keeps the indices of
    // scores and platforms equal, and the slot loses to every finite score.
    for (const auto& platform : generator->EndGamePlatforms()) scores.push_back(platform ? platform->PlatformScore() : std::numeric_limits<float>::infinity());
    const ProgressBarSettings* bar = generator->ProgressSettings();
    bool outside = false;
    // Without progress settings the band is 0, no distance is below it, and the nearest platform
    // is taken with a warning.
    const int i = ChoosePlatformIndex(scores, hairLength, bar ? bar->LengthPerCollectable() : 0.0f, &outside);
    if (i < 0) {
        Engine::Debug::LogError(Engine::Format("{0}: no platform for the hair length {1}", gameObject()->name(), hairLength));
        return nullptr;
    }
    if (outside)
        Engine::Debug::LogWarning(Engine::Format("{0}: no platform score within the band of the hair length {1}; the nearest ({2}) is used",
                                                 gameObject()->name(), hairLength, scores[static_cast<std::size_t>(i)]));
    BaseEndGamePlatform* chosen = generator->EndGamePlatforms()[static_cast<std::size_t>(i)].get();
    generator->SelectPlatform(i);
    // The order of selection is the platform, then optionally the one two before it, then the one
    // just before it. If index 4 is the last platform, the calls are 4, 2, 3, or 4, 3 when
    // SelectsTwoBeforeLast() is false.
    if (chosen->IsLastPlatform() && SelectsTwoBeforeLast()) generator->SelectPlatform(i - 2);
    generator->SelectPlatform(i - 1);
    return chosen;
}

// Cuts the fraction off, so 12.9 scores 12. NaN, infinite, zero and negative lengths score 0.
int FinishGameState::ScoreFor(float hairLength) {
    if (!std::isfinite(hairLength) || hairLength <= 0) return 0;
    // Converting a float beyond the int range is undefined behaviour, so large lengths are capped
    // before the cast.
    if (hairLength >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(hairLength);
}

// A missing runner or bar counts as length 0, which ScoreFor turns into a score of 0.
float FinishGameState::HairLengthOf(const ::HalvixGames::BasePlayerController* runner) {
    const ProgressBarController* bar = runner ? runner->ProgressBarController() : nullptr;
    return bar ? bar->CurrentProgressBarValue() : 0.0f;
}

float FinishGameState::MoneyOf(const ::HalvixGames::BasePlayerController* runner) {
    const ProgressBarController* bar = runner ? runner->ProgressBarController() : nullptr;
    return bar ? bar->CurrentMoneyProgressBarValue() : 0.0f;
}

float FinishGameState::HairLength() const { return HairLengthOf(BasePlayerController()); }

int FinishGameState::Score() const { return ScoreFor(HairLength()); }

// Works only on its arguments; owner serves just for the log text. The old carrier has to be fully
// released before the finish character takes its place, because both use the same carrier slot of
// the runner.
void FinishGameState::HandOverToFinish(::HalvixGames::BasePlayerController* runner, Cameras::VirtualCamera* finishCamera,
                                       ::HalvixGames::CarrierController* finish, bool levelFinished,
                                       const Engine::Vector3& eulerAngles, std::string_view owner) {
    if (runner == nullptr) return;
    ::HalvixGames::CameraFollower* rig = runner->CameraFollower();
    if (rig != nullptr && finishCamera != nullptr) rig->SetNewCamera(CamType::Finish, finishCamera);
    // Only the bar's object is switched off. HairLength() still reads its value later, for the
    // platform choice and the score.
    if (ProgressBarController* bar = runner->ProgressBarController()) bar->gameObject()->SetActive(false);
    ::HalvixGames::PlayerHairController* hair = runner->PlayerHairController();
    if (hair != nullptr && levelFinished)
        if (BaseHairController* operation = hair->CurrentIHairOperation()) operation->OnLevelFinished();
    if (::HalvixGames::CarrierController* carried = runner->CarrierController()) {
        runner->ChangeState(kIdleStateName);
        // The hair comes back to the runner before its carrier leaves, so it never goes with it.
        if (hair != nullptr && hair->HairParent() != nullptr) hair->HairParent()->transform()->SetParent(runner->transform());
        // The colliders are taken out of the hair while the carrier is still at hand; after the
        // drop the runner's pointer to it is cleared.
        if (hair != nullptr) hair->RemoveHairBoneCollidersFromHairControllers(&carried->HairColliderList());
        carried->DropCharacter();
        runner->SetCarrierController(nullptr);
        if (hair != nullptr) hair->SetCarrierController(nullptr);
    }
    if (finish != nullptr) {
        runner->SetCarrierController(finish);
        if (hair != nullptr) hair->AddHairBoneCollidersToHairControllers(&finish->HairColliderList());
    } else {
        Engine::Debug::LogError(Engine::Format("{0}: no finish character; the hair stays on the runner", owner));
    }
    // Comes after the carrier swap, so the runner enters this state with the finish character
    // already set, if there is one.
    runner->ChangeState("FinishState");
    Tweening::Rotate(runner->transform(), eulerAngles, 0.1f).SetEase(Tweening::Ease::OutSine);
}

// The entered flag lets the sequence start once per object; a second entry runs only the base
// class part.
void FinishGameState::OnEnter() {
    BaseGameState::OnEnter();
    if (entered) return;
    entered = true;
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    Tweening::Play(std::string(kFinishTweenId));
    // With no runner there is nothing to animate, so the level is won at once, with score 0.
    if (runner == nullptr) {
        WinGame();
        return;
    }
    HandOverToFinish(runner, _finishCamera.get(), _carrierController.get(), EndsHairOperation(), transform()->eulerAngles(),
                     gameObject()->name());
    Tasks::StartRoutine(this, EndMiniGame(kEndDelayMs));
    if (Physics::Collider* collider = StateChangeCollider()) collider->SetEnabled(false);
}

Tasks::Routine FinishGameState::EndMiniGame(int delayMs) {
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    ::HalvixGames::CameraFollower* rig = runner ? runner->CameraFollower() : nullptr;
    if (rig != nullptr) rig->ChangeCamera(CamType::Finish);
    // Dividing by 1000.0 keeps the fraction: 1500 ms becomes 1.5 s, where an integer division
    // would give 1.
    co_await Tasks::WaitForSeconds(delayMs / 1000.0);
    // The length is read after the wait, so a change during the delay still counts towards the
    // choice.
    currentSelectedEndGamePlatform = GetCalculatedEndGamePlatform(HairLength());
    SeatTheHairToTheCharacter();
    co_await Tasks::WaitForSeconds(1.1);
    // The runner and its camera rig are fetched again, since either may have changed or gone while
    // the routine was suspended.
    runner = BasePlayerController();
    rig = runner ? runner->CameraFollower() : nullptr;
    if (rig != nullptr) {
        rig->ChangeCamera(CamType::Final);
        rig->SetCameraFollowAndLookAt(CamType::Final, runner->transform(), nullptr);
    }
    ::HalvixGames::CarrierController* finish = _carrierController.get();
    if (finish == nullptr) {
        WalkTheCharacterToThePlatform();
        co_return;
    }
    // The tween can outlive this state, so the callback holds a Ref and does nothing once the
    // state is gone.
    Engine::Ref<FinishGameState> self(this);
    Tweening::LocalRotate(finish->transform(), Engine::Vector3(0, 0, 0), 0.5f).OnComplete([self] {
        if (self) self->WalkTheCharacterToThePlatform();
    });
}

void FinishGameState::SeatTheHairToTheCharacter() { SeatHair(BasePlayerController(), _carrierController.get()); }

// Needs both runner and finish character; if one is missing, nothing moves. The runner is put on
// the character's position before the hair starts its move.
void FinishGameState::SeatHair(::HalvixGames::BasePlayerController* runner, ::HalvixGames::CarrierController* finish) {
    if (runner == nullptr || finish == nullptr) return;
    runner->transform()->SetPosition(finish->transform()->position());
    if (::HalvixGames::PlayerHairController* hair = runner->PlayerHairController()) hair->MoveHairForFinishGame(finish, 1.0f, 0.5f);
}

// The target is the midpoint of the platform's left and right points, so x of -2 and 4 gives 1. If
// either point is missing, the platform's own position is used.
void FinishGameState::WalkTheCharacterToThePlatform() {
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    const BaseEndGamePlatform* platform = currentSelectedEndGamePlatform.get();
    if (runner == nullptr || platform == nullptr) {
        // With no runner or no platform the arrival follows directly, so the win is not lost.
        OnArrived();
        return;
    }
    Engine::Vector3 target = platform->transform()->position();
    if (platform->RightPoint() != nullptr && platform->LeftPoint() != nullptr)
        target = (platform->RightPoint()->position() + platform->LeftPoint()->position()) * 0.5f;
    Engine::Ref<::HalvixGames::CarrierController> finish = _carrierController;
    Engine::Ref<FinishGameState> self(this);
    OnWalkStarting();
    // The third argument is a speed because of SetSpeedBased, so a farther platform takes longer
    // to reach. Linear easing keeps the pace even.
    Tweening::Move(runner->transform(), target, WalkSpeed())
        .SetSpeedBased()
        .SetEase(Tweening::Ease::Linear)
        .OnStart([finish] {
            if (finish) finish->ControlAnimation(CharacterAnimType::Run, true);
        })
        .OnComplete([self] {
            if (self) self->OnArrived();
        });
}

// Ends the run and schedules the win. A null platform takes the same branch as any platform but
// the last.
void FinishGameState::OnArrived() {
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (runner != nullptr) runner->ChangeState(kIdleStateName);
    ::HalvixGames::CarrierController* finish = _carrierController.get();
    if (finish != nullptr) finish->ControlAnimation(CharacterAnimType::Run, false);
    ::HalvixGames::EndGamePlatformGenerator* generator = endGamePlatformGenerator.get();
    const BaseEndGamePlatform* platform = currentSelectedEndGamePlatform.get();
    // The delayed call keeps a Ref, because the character may be gone by the time it runs.
    Engine::Ref<::HalvixGames::CarrierController> girl(finish);
    auto accepts = [girl] {
        if (girl) girl->ControlAnimation(CharacterAnimType::GirlAccepts);
    };
    const bool kneels = KneelsOnArrival();
    if (platform != nullptr && platform->IsLastPlatform()) {
        if (generator != nullptr && kneels) generator->SetContactedCarriersAnimation(CharacterAnimType::Kneel);
        OnLastPlatformReached(currentSelectedEndGamePlatform.get());
        if (Engine::GameObject* camera = finalEndGamePlatformCamera.get()) camera->SetActive(true);
        // Both delays count from the arrival: the accept animation at 0.5 s and the win at 3 s.
        Tasks::StartRoutine(this, DelayedCall(0.5f, accepts));
        Tasks::StartRoutine(this, DelayedCall(3.0f, [this] { WinGame(); }));
        return;
    }
    ::HalvixGames::CameraFollower* rig = runner ? runner->CameraFollower() : nullptr;
    if (rig != nullptr) {
        rig->ChangeCamera(CamType::FinalTwo);
        rig->SetCameraFollowAndLookAt(CamType::FinalTwo, runner->transform(), nullptr);
    }
    if (generator != nullptr && kneels) generator->SetContactedCarriersAnimation(CharacterAnimType::Kneel);
    // The turn takes 0.75 s; the win follows 2.5 s after it.
    if (finish != nullptr) Tweening::LocalRotate(finish->transform(), Engine::Vector3(0, 180, 0), 0.75f);
    // Also counted from the arrival, so the accept animation comes at 1.25 s and the win at 3.25
    // s.
    Tasks::StartRoutine(this, DelayedCall(0.75f + 0.5f, accepts));
    Tasks::StartRoutine(this, DelayedCall(0.75f + 2.5f, [this] { WinGame(); }));
}

// The action is taken by value, so the suspended routine owns its copy; a reference to the
// caller's temporary would dangle after the wait.
Tasks::Routine FinishGameState::DelayedCall(float seconds, std::function<void()> action) {
    co_await Tasks::WaitForSeconds(seconds);
    action();
}

Engine::Event<std::string_view, int>& FinishGameState::LevelScored() {
    static Engine::Event<std::string_view, int> scored;
    return scored;
}

void FinishGameState::WinLevel(std::string_view ending, int score) {
    WinLevel(ending, [score] { return score; });
}

// The score function runs after the game service has been told of the win, so it sees whatever
// that call changed. An empty function gives 0. The hook gets the score before the event's
// listeners do, and both are reached even without a game service.
void FinishGameState::WinLevel(std::string_view ending, const std::function<int()>& scoreAfterWin) {
    if (auto* game = Halvix::GetService<GameService>()) game->WinGame();
    const int score = scoreAfterWin ? scoreAfterWin() : 0;
    if (const auto& hook = WonMenuHook()) hook(score);
    LevelScored().Raise(ending, score);
}

// The won flag keeps the win from being reported twice. Score() is evaluated here, before WinLevel
// notifies the game service.
void FinishGameState::WinGame() {
    if (won) return;
    won = true;
    WinLevel(EndingName(), Score());
}

// Registers the four object references by name. The running state, such as entered, won and the
// chosen platform, is left out.
void FinishGameState::Describe(Engine::TypeBuilder<FinishGameState>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseGameState>()
        .Field("_finishCamera", &FinishGameState::_finishCamera)
        .Field("_carrierController", &FinishGameState::_carrierController)
        .Field("endGamePlatformGenerator", &FinishGameState::endGamePlatformGenerator)
        .Field("finalEndGamePlatformCamera", &FinishGameState::finalEndGamePlatformCamera);
}

}  // namespace HalvixGames
