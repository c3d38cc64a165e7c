/*
 * Runs two slap scenes: a duel met during the run, and the last slap at the finish. In the duel,
 * SlapGameState compares hair steps on entry and starts one of two routines that play out the loss
 * or the win, scatter hair pieces and return the runner to the run state. At the finish,
 * SlapCharacterPicker has to settle which enemy stands there before FinishSlapGameState asks for
 * it. A tap meter then drives the slap, and hair step plus meter bonus choose the platform the
 * enemy lands on and how long it flies. SlapEndGamePlatform shatters its glass when something
 * enters its trigger.
 */
#include <cmath>
#include <string>

#include "effects/haptics.h"
#include "effects/renderer.h"
#include "effects/tweens.h"
#include "engine/asset.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/text.h"
#include "engine/runtime.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"
#include "interface/CameraFollower.h"
#include "minigames/FinishGameState.h"
#include "minigames/FinishSlapGameState.h"
#include "minigames/GameStates.h"
#include "physics/world.h"
#include "touch/input.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterStates.h"
#include "runner/Collectables.h"
#include "runner/ItemService.h"
#include "runner/PlayerHairController.h"
#include "runner/PlayerParticleController.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

namespace {

// Yields null when either link of the chain is missing, so callers test one pointer. The routines
// below call it again after their waits instead of keeping an earlier result.
BaseHairController* RunnerHair(BasePlayerController* runner) {
    PlayerHairController* hair = runner ? runner->PlayerHairController() : nullptr;
    return hair ? hair->CurrentIHairOperation() : nullptr;
}

// A runner without hair counts as step 0 and therefore loses to an opponent whose index is 0 or
// more.
int RunnerStep(BasePlayerController* runner) {
    BaseHairController* hair = RunnerHair(runner);
    return hair ? hair->GetHairData().PartIndex() : 0;
}

}  // namespace

// Writes the opponent's length on the label as soon as the section is set up. Without a label or
// hair data the label is left as it is.
void SlapGameState::Initialize() {
    BaseGameState::Initialize();
    const ::HalvixGames::EnemyController* enemy = _enemyController.get();
    const HairData* data = enemy ? enemy->HairData() : nullptr;
    if (Effects::TextMesh3D* label = _enemyHairLengthText.get(); label != nullptr && data != nullptr)
        label->SetText(LengthText(data->PartIndex()));
}

// Turns a hair step into the length shown to the player. With an initial length of 10 and 5 per
// collectable, step 3 gives 10 + 5 * 3 = 25, followed by the postfix. Without settings the bare
// step number is shown.
std::string SlapGameState::LengthText(int partIndex) const {
    const ProgressBarSettings* settings = _progressBarSettings.get();
    if (settings == nullptr) return std::to_string(partIndex);
    const float length = settings->InitialLength() + settings->LengthPerCollectable() * static_cast<float>(partIndex);
    return Engine::ToText(length) + settings->PostFix();
}

// Green means the runner would win now. The test is strict, to agree with OnEnter, where a tie
// goes to the opponent: against step 4, a runner at 5 sees green and one at 4 sees red. Missing
// hair data also gives red.
void SlapGameState::ChangeTextColor(int playerHairIndex) {
    Effects::TextMesh3D* label = _enemyHairLengthText.get();
    if (label == nullptr) return;
    const ::HalvixGames::EnemyController* enemy = _enemyController.get();
    const HairData* data = enemy ? enemy->HairData() : nullptr;
    label->SetColor(data != nullptr && data->PartIndex() < playerHairIndex ? _greenTextColor : _redTextColor);
}

void SlapGameState::OnExit() {
    BaseGameState::OnExit();
    if (ItemService* items = GetItemService()) ItemService::RemoveFromList(items->SlapGameStateList(), this);
}

// The way out when there is nothing to fight with or against. No slap routine is started, so
// neither side is hit and no pieces are thrown.
void SlapGameState::SkipDuel() {
    _outcome = DuelOutcome::Skipped;
    if (ItemService* items = GetItemService()) ItemService::RemoveFromList(items->SlapGameStateList(), this);
    Disappear();
    PushBackThenRun();
}

// Settles the result on entry from the two hair steps; the routines started at the end merely act
// it out, so hair changes during the animation can't alter the winner. A runner without a carrier,
// or a section without a usable opponent, goes through SkipDuel instead.
void SlapGameState::OnEnter() {
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (runner == nullptr) return;
    ::HalvixGames::CarrierController* carrier = runner->CarrierController();
    ::HalvixGames::EnemyController* enemy = _enemyController.get();
    if (carrier == nullptr) {
        SkipDuel();
        return;
    }
    // The comparison below needs the opponent's HairData, so an opponent without it is treated
    // like none at all. Unlike a missing carrier, this case is logged.
    if (enemy == nullptr || enemy->HairData() == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": \"" + name() + "\" has " +
                                (enemy ? "an opponent without hair data" : "no opponent") +
                                "; the runner is pushed back instead of a duel.");
        SkipDuel();
        return;
    }
    // Growth is paused so the hair stays as it was for the slap. Within this class, RunnerWin is
    // the place that turns it on again.
    if (BaseHairController* hair = RunnerHair(runner)) hair->DeactivateAutoGrow();
    if (Effects::Animator* ring = _boxingRingAnimator.get()) {
        ring->gameObject()->SetActive(true);
        ring->SetTrigger(kRingTrigger);
    }
    if (Engine::GameObject* marker = _ringParticle.get()) {
        // The callback runs 0.2 s later, when the marker may already be destroyed, so it holds a
        // weak reference and checks it before use.
        const Engine::Ref<Engine::GameObject> weak(marker);
        Tweening::Scale(marker->transform(), 0.0f, 0.2f).SetEase(Tweening::Ease::InBack).OnComplete([weak] {
            if (Engine::GameObject* m = weak.get()) m->SetActive(false);
        });
    }
    runner->ChangeState(SlapState::kStateName);
    if (BaseHairController* enemyHair = enemy->CurrentIHairOperation()) enemyHair->ControlHairPhysics(true);
    // The >= gives ties to the opponent: 4 against 4 is lost, while 4 against a runner at 5 is
    // won.
    if (enemy->HairData()->PartIndex() >= RunnerStep(runner)) {
        _outcome = DuelOutcome::OpponentWon;
        Tasks::StartRoutine(Tasks::Owner(this), OpponentSlap());
        return;
    }
    _outcome = DuelOutcome::RunnerWon;
    // The runner's swing starts right here, so RunnerWin has only to wait for the hit. On the
    // losing side, OpponentSlap waits before it starts the opponent's swing.
    carrier->ControlAnimation(CharacterAnimType::Slap);
    if (BaseHairController* hair = RunnerHair(runner)) hair->PlayHairSlapAnimation();
    Tasks::StartRoutine(Tasks::Owner(this), RunnerWin());
}

// The field holds milliseconds and the waits take seconds: 250 becomes 0.25. Zero and negative
// values mean no delay.
float SlapGameState::SpawnDelaySeconds() const {
    return _spawnHairPartsDelay > 0 ? static_cast<float>(_spawnHairPartsDelay) / 1000.0f : 0.0f;
}

// Plays the opponent's swing after a frame and 0.4 s, shrinks the runner's label away, then hands
// over to OpponentWin, which times the hit from the start of that swing.
Tasks::Routine SlapGameState::OpponentSlap() {
    co_await Tasks::NextFrame();
    co_await Tasks::WaitForSeconds(0.4f);
    if (::HalvixGames::EnemyController* enemy = _enemyController.get()) {
        enemy->ControlAnimation(CharacterAnimType::Slap);
        if (BaseHairController* hair = enemy->CurrentIHairOperation()) hair->PlayHairSlapAnimation();
    }
    if (::HalvixGames::BasePlayerController* runner = BasePlayerController())
        if (ProgressBarController* label = runner->ProgressBarController()) label->ScaleTransform(0.0f, Tweening::Ease::InBack, 0.3f);
    co_await OpponentWin();
}

// Acts out the lost duel: the runner's carrier goes limp 0.6 s after the swing, the pieces fly,
// the ring fades, and then the character is dropped, the hair is cut and the run resumes. The
// runner can be destroyed during a wait, so the weak reference is read again after each one, and
// the routine ends if it is gone.
Tasks::Routine SlapGameState::OpponentWin() {
    co_await Tasks::NextFrame();
    co_await Tasks::WaitForSeconds(0.6f);
    Engine::Ref<::HalvixGames::BasePlayerController> weak(BasePlayerController());
    ::HalvixGames::BasePlayerController* runner = weak.get();
    if (runner == nullptr) co_return;
    Engine::Transform* body = runner->transform();
    // Points to the right and backwards, as seen by the one who is hit. The sum isn't normalised:
    // two unit axes at right angles give a length of about 1.41, which matters when tuning
    // _ragdollForce.
    _ragdollForceDirection = body->right() - body->forward();
    Effects::Haptics::Play(Effects::HapticPreset::HeavyImpact);
    if (::HalvixGames::CarrierController* carrier = runner->CarrierController()) {
        carrier->ActivateRagdoll();
        carrier->ApplyForceToRagdoll(_ragdollForceDirection, _ragdollForce);
    }
    if (ProgressBarController* label = runner->ProgressBarController()) label->ChangeTextColor(false);
    PlayerHairController* hair = runner->PlayerHairController();
    if (PlayerParticleController* particles = runner->PlayerParticleController())
        if (Engine::GameObject* root = hair ? hair->HairParent() : nullptr) particles->OnHairHit(root->transform()->position());
    co_await Tasks::WaitForSeconds(SpawnDelaySeconds());
    if ((runner = weak.get()) == nullptr) co_return;
    // Drawn once and used twice, for the pieces thrown here and for the cuts in the loop further
    // down. Two separate draws would let the two numbers drift apart.
    const int count = Engine::Random::Range(kMinPieces, kMaxPieces + 1);
    SpawnHairParts(count, true, runner->transform());
    MakeGateTransparent();
    co_await Tasks::WaitForSeconds(0.7f);
    if ((runner = weak.get()) == nullptr) co_return;
    hair = runner->PlayerHairController();
    if (hair != nullptr) hair->DropCharacter();
    runner->ChangeBaseGameState(nullptr);
    if (::HalvixGames::EnemyController* enemy = _enemyController.get()) enemy->DisableAfterSlap();
    if (ItemService* items = GetItemService()) items->ActivateCarriers();
    if (BaseHairController* current = RunnerHair(runner)) current->ResetBlendValue();
    // One cut per piece requested: a count of 4 calls the hair controller four times.
    // SectionOutcome reports the same number through _pieceCount.
    for (int i = 0; i < count; ++i)
        if (PlayerHairController* h = runner->PlayerHairController()) h->OnHairCutCollectableTriggerEnter();
    co_await Tasks::WaitForSeconds(1.0f);
    if ((runner = weak.get()) != nullptr) runner->ChangeState(kRunStateName);
}

// Acts out the won duel. The opponent goes limp and pieces fly, but the runner keeps carrier and
// hair, so there is no drop and no cutting loop as in OpponentWin.
Tasks::Routine SlapGameState::RunnerWin() {
    co_await Tasks::NextFrame();
    co_await Tasks::WaitForSeconds(0.8f);
    Engine::Ref<::HalvixGames::BasePlayerController> weak(BasePlayerController());
    ::HalvixGames::EnemyController* enemy = _enemyController.get();
    // Both are needed from here on: the opponent takes the hit, and the runner supplies the
    // particle controller that shows it.
    if (enemy == nullptr || weak.get() == nullptr) co_return;
    Engine::Transform* body = enemy->transform();
    _ragdollForceDirection = body->right() - body->forward();
    Effects::Haptics::Play(Effects::HapticPreset::HeavyImpact);
    enemy->ActivateRagdoll();
    enemy->ApplyForceToRagdoll(_ragdollForceDirection, _ragdollForce);
    if (PlayerParticleController* particles = weak->PlayerParticleController())
        if (Engine::GameObject* root = enemy->HairParent()) particles->OnHairHit(root->transform()->position());
    co_await Tasks::WaitForSeconds(SpawnDelaySeconds());
    ::HalvixGames::BasePlayerController* runner = weak.get();
    if (runner == nullptr) co_return;
    SpawnHairParts(Engine::Random::Range(kMinPieces, kMaxPieces + 1), false, runner->transform());
    MakeGateTransparent();
    co_await Tasks::WaitForSeconds(0.5f);
    if ((runner = weak.get()) == nullptr) co_return;
    if (::HalvixGames::CarrierController* carrier = runner->CarrierController())
        carrier->ControlAnimation(CharacterAnimType::Run, true);
    if (BaseHairController* hair = RunnerHair(runner)) hair->ActivateAutoGrow();
    runner->ChangeState(kRunStateName);
    runner->ChangeBaseGameState(nullptr);
    // The runner is already running again during these 2 s, so the opponent is cleared away behind
    // it. The opponent is read from the field again because the earlier pointer dates from before
    // the waits.
    co_await Tasks::WaitForSeconds(2.0f);
    if (::HalvixGames::EnemyController* opponent = _enemyController.get()) opponent->DisableAfterSlap();
}

// Throws count pieces from characterTransform, which both callers set to the runner's transform.
// isPlayerGetSlapped selects the force settings, the throw direction and whether the pieces can
// later be collected.
void SlapGameState::SpawnHairParts(int count, bool isPlayerGetSlapped, Engine::Transform* characterTransform) {
    // Stored before the checks, so this is the number asked for. _pieces can end up shorter,
    // because a piece that can't be created is skipped.
    _pieceCount = count;
    _pieces.clear();
    const Engine::Template* source = _hairPartTemplate.get();
    if (source == nullptr || characterTransform == nullptr) {
        if (count > 0) Engine::Debug::LogError(std::string(kTypeName) + ": \"" + name() + "\" has no hair piece template.");
        return;
    }
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    // The pieces take the runner's rotation because the force below is built from each piece's own
    // right and forward axes. With another rotation they would fly off at a different angle.
    const Engine::Quaternion rotation = runner ? runner->transform()->rotation() : characterTransform->rotation();
    BaseHairController* runnerHair = RunnerHair(runner);
    const ForceData& force = isPlayerGetSlapped ? _playerSlapForceData : _enemySlapForceData;
    // Flips both horizontal directions. With xr = 2 and zr = 3, a slapped runner (s = -1) gets
    // pieces going 2 to the right and 3 backwards, in line with the ragdoll's push; a winning
    // runner (s = 1) gets them 2 to the left and 3 forwards.
    const float s = isPlayerGetSlapped ? -1.0f : 1.0f;
    for (int i = 0; i < count; ++i) {
        Engine::GameObject* piece = Engine::Instantiate(source, characterTransform->position(), rotation);
        if (piece == nullptr) continue;
        _pieces.emplace_back(piece);
        Engine::Transform* t = piece->transform();
        t->SetLocalScale(Engine::Vector3(0.0f, 0.0f, 0.0f));
        Tweening::Scale(t, kPieceScale, kPieceGrowDuration).SetEase(Tweening::Ease::OutSine).SetTarget(piece);
        if (auto* pickUp = piece->GetComponentInChildren<HairLengthCollectableController>(true)) {
            // All skins go off first so that just the chosen one shows. The runner's hair type is
            // used even when the opponent lost the hair, so the pieces match what the runner
            // wears.
            pickUp->DeactivateAllCollectableSkins();
            if (runnerHair != nullptr) pickUp->ChangeSkin(runnerHair->GetHairData().HairType());
            // Pieces of a beaten opponent become collectable after a delay, which gives them time
            // to fly clear of the runner. For a slapped runner, the trigger isn't switched on
            // here.
            if (!isPlayerGetSlapped) {
                const Engine::Ref<HairLengthCollectableController> weak(pickUp);
                Tweening::NewSequence()
                    .AppendInterval(kPieceCollectableDelay)
                    .AppendCallback([weak] {
                        if (HairLengthCollectableController* p = weak.get()) p->ActivateTrigger();
                    })
                    .SetTarget(piece);
            }
        }
        const float xr = Engine::Random::Range(force.XForceInterval().x, force.XForceInterval().y);
        const float zr = Engine::Random::Range(force.ZForceInterval().x, force.ZForceInterval().y);
        if (Physics::Rigidbody* body = piece->GetComponent<Physics::Rigidbody>())
            body->AddForce(Engine::Vector3::up * force.YForce() - t->right() * (s * xr) + t->forward() * (s * zr),
                           Physics::ForceMode::Impulse);
    }
}

// Makes the ring see-through once the duel is decided. Objects tagged as text are switched off;
// the other renderers get new transparent materials that fade to kRingAlpha.
void SlapGameState::MakeGateTransparent() {
    Engine::GameObject* ring = _boxingRingParent.get();
    if (ring == nullptr) return;
    for (Effects::Renderer* renderer : ring->GetComponentsInChildren<Effects::Renderer>()) {
        if (renderer->gameObject()->CompareTag(Text)) {
            renderer->gameObject()->SetActive(false);
            continue;
        }
        const Effects::Material* transparent = _transparentMaterial.get();
        if (transparent == nullptr) continue;
        std::vector<Effects::Material*> copies;
        for (Effects::Material* old : renderer->sharedMaterials()) {
            // One copy per material slot, because recolouring and fading the shared material
            // itself would change everything else that uses it. An empty slot still gets a copy,
            // with the template's own colour, which keeps the slots in order.
            Effects::Material* copy = Engine::Instantiate(transparent);
            if (copy == nullptr) continue;
            if (old != nullptr) copy->SetColor(old->color());
            copies.push_back(copy);
        }
        renderer->SetMaterials(copies);
        for (Effects::Material* copy : copies)
            Effects::Tweens::Fade(copy, kRingAlpha, kRingFadeDuration).SetTarget(renderer);
    }
}

// The outcome is known from OnEnter on, but the piece count is filled in by SpawnHairParts after
// the waits, so the text for a won or lost duel is final only after that.
std::string SlapGameState::SectionOutcome() const {
    switch (_outcome) {
        case DuelOutcome::None: return "";
        case DuelOutcome::Skipped: return "skipped: no duel, pushed back";
        case DuelOutcome::RunnerWon: return "won: the opponent lost " + std::to_string(_pieceCount) + " hair pieces";
        case DuelOutcome::OpponentWon: return "lost: the carrier fell and the hair lost " + std::to_string(_pieceCount) + " steps";
    }
    return "";
}

// The builder receives the strings, not the member names, so a member can be renamed while its
// string stays the same.
void SlapGameState::Describe(Engine::TypeBuilder<SlapGameState>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseGameState>()
        .Field("RedTextColor", &SlapGameState::_redTextColor)
        .Field("GreenTextColor", &SlapGameState::_greenTextColor)
        .Field("EnemyHairLengthText", &SlapGameState::_enemyHairLengthText)
        .Field("ProgressBarSettings", &SlapGameState::_progressBarSettings)
        .Field("HairPartTemplate", &SlapGameState::_hairPartTemplate)
        .Field("EnemyController", &SlapGameState::_enemyController)
        .Field("EnemySlapForceData", &SlapGameState::_enemySlapForceData)
        .Field("PlayerSlapForceData", &SlapGameState::_playerSlapForceData)
        .Field("SpawnHairPartsDelay", &SlapGameState::_spawnHairPartsDelay)
        .Field("RagdollForce", &SlapGameState::_ragdollForce)
        .Field("BoxingRingParent", &SlapGameState::_boxingRingParent)
        .Field("BoxingRingAnimator", &SlapGameState::_boxingRingAnimator)
        .Field("TransparentMaterial", &SlapGameState::_transparentMaterial)
        .Field("RingParticle", &SlapGameState::_ringParticle);
}

// --- SlapCharacterPicker ---

void SlapCharacterPicker::Initialize() {
    // Asks HasService first, so a scene without the level service, or without a current level,
    // still works: vip stays false and the regular enemy is chosen.
    const LevelService* levels = Halvix::HasService<LevelService>() ? Halvix::GetService<LevelService>() : nullptr;
    const ILevel* level = levels ? levels->CurrentLevel() : nullptr;
    const bool vip = level != nullptr && level->VipHair();
    ::HalvixGames::EnemyController* shown = vip ? afroEnemyController.get() : enemyController.get();
    ::HalvixGames::EnemyController* hidden = vip ? enemyController.get() : afroEnemyController.get();
    // When both fields hold the same enemy, it must not be switched off and on again, hence the
    // comparison with shown.
    if (hidden != nullptr && hidden != shown) hidden->gameObject()->SetActive(false);
    if (shown != nullptr) shown->gameObject()->SetActive(true);
    else Engine::Debug::LogError(Engine::Format("{0}: no {1} enemy to slap at the finish", name(), vip ? "afro" : "regular"));
    // This is null if the chosen enemy is missing; the other one is not used in its place.
    // FinishSlapGameState::OnEnter reads the choice, so this has to have run by then.
    currentEnemyController = shown;
}

void SlapCharacterPicker::Describe(Engine::TypeBuilder<SlapCharacterPicker>& t) {
    t.Name(std::string(kTypeName))
        .Field("EnemyController", &SlapCharacterPicker::enemyController)
        .Field("AfroEnemyController", &SlapCharacterPicker::afroEnemyController);
}

// --- SlapEndGamePlatform ---

void SlapEndGamePlatform::OnTriggerEnter(Physics::Collider& other) {
    (void)other;
    // The collider isn't examined: whatever enters the trigger breaks the glass.
    BreakGlass();
}

// Swaps the intact pane for the broken one, hides the multiplier, releases the shards and blows
// them away from their common centre.
void SlapEndGamePlatform::BreakGlass() {
    ++breakCount;
    if (Engine::GameObject* intact = glass.get()) intact->SetActive(false);
    if (Engine::GameObject* broken = brokenGlass.get()) broken->SetActive(true);
    if (Effects::TextMesh3D* label = MultiplierText()) label->gameObject()->SetActive(false);
    Engine::Vector3 centre;
    int shards = 0;
    for (const auto& entry : fracturedGlassList) {
        Physics::Rigidbody* shard = entry.get();
        if (shard == nullptr) continue;
        // A kinematic body ignores forces, so each shard has to be released before the explosion
        // below can move it.
        shard->SetIsKinematic(false);
        centre = centre + shard->transform()->position();
        ++shards;
    }
    // Without shards there is no centre, and the division below would be by zero.
    if (shards == 0) return;
    centre = centre / static_cast<float>(shards);
    // The blast starts 2 units behind the centre, which drives the shards along the platform's
    // forward direction rather than evenly outwards. With the centre at z = 10 and forward along
    // +z, it starts at z = 8.
    const Engine::Vector3 from = centre - transform()->forward() * 2.0f;
    // The search takes whatever lies within the radius, not just the listed shards, so other
    // bodies near the glass are pushed too.
    for (Physics::Collider* collider : Physics::OverlapSphere(centre, explosionRadius))
        if (Physics::Rigidbody* body = collider ? collider->attachedRigidbody() : nullptr)
            body->AddExplosionForce(explosionPower, from, explosionRadius, kUpwardsModifier);
}

void SlapEndGamePlatform::Describe(Engine::TypeBuilder<SlapEndGamePlatform>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseEndGamePlatform>()
        .Field("ExplosionPower", &SlapEndGamePlatform::explosionPower)
        .Field("ExplosionRadius", &SlapEndGamePlatform::explosionRadius)
        .Field("Glass", &SlapEndGamePlatform::glass)
        .Field("BrokenGlass", &SlapEndGamePlatform::brokenGlass)
        .Field("FracturedGlassList", &SlapEndGamePlatform::fracturedGlassList);
}

// --- FinishSlapGameState ---

std::string FinishSlapGameState::CountdownLabel(float remainingSeconds) {
    // An int has no negative zero; below 0 (the last frame's overshoot) reads as 0.
    const int seconds = std::isfinite(remainingSeconds) && remainingSeconds > 0 ? Engine::Mathf::RoundToInt(remainingSeconds) : 0;
    // Rounded to the nearest second: 2.6 reads "3" and 0.4 already reads "0". A NaN or infinite
    // time also reads "0".
    return std::to_string(seconds);
}

// The meter gives all or nothing. A value exactly at kBonusMeter earns the bonus, which counts as
// one extra step for platform and flight time and as kBonusMoney for the score.
int FinishSlapGameState::BonusFor(float value) { return value >= kBonusMeter ? 1 : 0; }

// Clamped because the result is used as an index into the platforms. Step 5 with the bonus lands
// on 6, while the highest step with the bonus stays on the last platform.
int FinishSlapGameState::LandingIndex(int hairStep, int bonusValue) {
    return Engine::Mathf::Clamp(hairStep + bonusValue, 0, EndGamePlatformGenerator::kHighestHairStep);
}

float FinishSlapGameState::FlightSeconds(int hairStep, int bonusValue) {
    return static_cast<float>(hairStep + bonusValue) / 3.0f + 2.0f;
}

// Keeps the meter within 0 and 1. A NaN is turned into 0, since it would otherwise survive every
// later addition and leave the meter stuck.
void FinishSlapGameState::SetTapValue(float value) { tapValue = std::isfinite(value) ? Engine::Mathf::Clamp01(value) : 0.0f; }

void FinishSlapGameState::OnEnter() {
    BaseGameState::OnEnter();
    // The setup below must run once: a second pass would take the running tapTimer as the full
    // time and start another EndMiniGame.
    if (entered) return;
    entered = true;
    Tweening::Play(std::string(FinishGameState::kFinishTweenId));
    isTapToSlapActive = false;
    // tapTimer itself counts down, so the full time is kept here for the countdown ring: 4 s left
    // of 5 fills it to 0.8.
    timerMod = tapTimer;
    if (const SlapCharacterPicker* picker = slapCharacterPicker.get()) enemyController = picker->CurrentEnemyController();
    if (!enemyController) Engine::Debug::LogError(Engine::Format("{0}: no enemy at the slap finish; the slap hits nothing", name()));
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    FinishGameState::HandOverToFinish(runner, finishCamera.get(), carrierController.get(), true, transform()->eulerAngles(), name());
    if (Physics::Collider* collider = StateChangeCollider()) collider->SetEnabled(false);
    Tasks::StartRoutine(this, EndMiniGame(kEndDelayMs));
}

// Leads from the finish line to the tap meter: finish camera, a wait, hair seated on the finish
// carrier, another wait, close camera, then the walk to the enemy. Runner and enemy are fetched
// again after the waits.
Tasks::Routine FinishSlapGameState::EndMiniGame(int delayMs) {
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (CameraFollower* rig = runner ? runner->CameraFollower() : nullptr) rig->ChangeCamera(CamType::Finish);
    co_await Tasks::WaitForSeconds(delayMs / 1000.0);
    FinishGameState::SeatHair(BasePlayerController(), carrierController.get());
    co_await Tasks::WaitForSeconds(kEndDelayMs / 1000.0);
    runner = BasePlayerController();
    ::HalvixGames::EnemyController* enemy = enemyController.get();
    if (CameraFollower* rig = runner ? runner->CameraFollower() : nullptr; rig != nullptr && enemy != nullptr) {
        // Target and offset are set before the switch, so the camera already frames the enemy when
        // it takes over.
        rig->SetCameraFollowAndLookAt(CamType::FinalTwo, enemy->transform(), enemy->transform());
        rig->SetCameraOffset(CamType::FinalTwo, Engine::Vector3(-3.35f, 4.0f, 5.15f), Engine::Vector3(3.4f, 0.0f, -5.0f));
        rig->ChangeCamera(CamType::FinalTwo);
    }
    ::HalvixGames::CarrierController* finish = carrierController.get();
    Engine::Ref<FinishSlapGameState> self(this);
    // With no carrier there is nobody to walk, so the meter starts at once. Otherwise the final
    // callback of the walk starts it, and without either the finish would never go on.
    if (finish == nullptr) {
        OnMeterStarts();
        co_return;
    }
    // The walk ends 1.5 units beyond the enemy's position along the carrier's forward direction,
    // which is read here, before the turn in the sequence begins.
    const Engine::Vector3 target = (enemy ? enemy->transform()->position() : finish->transform()->position()) +
                                   finish->transform()->forward() * 1.5f;
    Engine::Ref<::HalvixGames::CarrierController> walker(finish);
    // Half a second of turning and one second of running, so the meter opens about 1.5 s from
    // here. The callbacks hold references because carrier and state may be gone by then.
    Tweening::NewSequence()
        .Append(Tweening::LocalRotate(finish->transform(), Engine::Vector3(0, 0, 0), 0.5f))
        .AppendCallback([walker] {
            if (walker) walker->ControlAnimation(CharacterAnimType::Run, true);
        })
        .Append(Tweening::Move(finish->transform(), target, 1.0f))
        .AppendCallback([walker, self] {
            if (walker) walker->ControlAnimation(CharacterAnimType::Run, false);
            if (self) self->OnMeterStarts();
        })
        .SetTarget(finish);
}

void FinishSlapGameState::ShowCountdown() {
    if (Engine::TextLabel* text = countdownText.get()) text->SetText(CountdownLabel(tapTimer));
}

// The label is written before the canvas is shown, so the first visible frame has the right time.
// Setting isTapToSlapActive is what lets StateUpdate start counting.
void FinishSlapGameState::OnMeterStarts() {
    ShowCountdown();
    if (Engine::Canvas* screen = canvas.get()) screen->gameObject()->SetActive(true);
    isTapToSlapActive = true;
    StartTapTextTween();
}

void FinishSlapGameState::StartTapTextTween() {
    struct Part {
        Engine::Transform* image;
        float size, grow, shrink;
    };
    // Each row gives target size, grow time and shrink time. The first image reaches 1.1 after 0.8
    // s and is back at 0 after 1.3 s. The fourth takes longest, 1.0 + 0.8 = 1.8 s, and so sets the
    // length of a loop when all five are present; the others wait at size 0.
    const Part parts[] = {{tapTextImage0.get(), 1.1f, 0.8f, 0.5f},
                          {tapTextImage1.get(), 1.0f, 0.5f, 0.8f},
                          {tapTextImage2.get(), 1.0f, 0.6f, 0.3f},
                          {tapTextImage3.get(), 1.0f, 1.0f, 0.8f},
                          {tapTextImage4.get(), 1.0f, 0.7f, 0.5f}};
    // An earlier loop has to stop first, or two endless loops would scale the same images.
    if (tapTextSequence) tapTextSequence.Kill();
    Tweening::Sequence sequence = Tweening::NewSequence();
    bool any = false;
    for (const Part& part : parts) {
        if (part.image == nullptr) continue;
        // Each grow is followed by its shrink; the five run side by side.
        sequence.Insert(0.0f, Tweening::Scale(part.image, part.size, part.grow));
        sequence.Insert(part.grow, Tweening::Scale(part.image, 0.0f, part.shrink));
        any = true;
    }
    // With no images there is nothing to repeat, so the empty sequence is dropped rather than
    // looped forever.
    if (!any) {
        sequence.Kill();
        return;
    }
    tapTextSequence = sequence.SetLoops(-1).SetTarget(this);
}

// Counts down and moves the meter while the taps are open, then calls Slap on the first frame that
// starts with no time left.
void FinishSlapGameState::StateUpdate() {
    BaseGameState::StateUpdate();
    if (!isTapToSlapActive) return;
    if (tapTimer > 0.0f) {
        const float dt = Engine::Time::deltaTime();
        tapTimer -= dt;
        // Decay comes before the tap, and the value is clamped after each step, so a tap on an
        // empty meter counts in full. At 0.50 with dt 0.02 and speed 0.5 it falls to 0.49, and a
        // tap worth 0.10 brings it to 0.59.
        SetTapValue(tapValue - dt * tapValueDecreaseSpeed);
        if (Touch::Input::PrimaryPressedThisFrame()) SetTapValue(tapValue + tapValueIncreasePerTap);
        if (tapValue >= kFullMeter) tapTimer = 0.0f;  // the slap comes on the next frame
        if (Engine::Image* fill = fillImage.get()) fill->SetFillAmount(tapValue);
        ShowCountdown();
        if (Engine::Image* countdown = countdownFillImage.get()) countdown->SetFillAmount(timerMod > 0.0f ? tapTimer / timerMod : 0.0f);
        return;
    }
    Slap();
}

// Clearing isTapToSlapActive makes this run once and freezes tapValue, which StartEnemyMovement
// reads later for the bonus.
void FinishSlapGameState::Slap() {
    isTapToSlapActive = false;
    slapped = true;
    if (tapTextSequence) tapTextSequence.Kill();
    if (Engine::Canvas* screen = canvas.get()) screen->gameObject()->SetActive(false);
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    PlayerHairController* hair = runner ? runner->PlayerHairController() : nullptr;
    if (::HalvixGames::CarrierController* carrier = hair ? hair->CarrierController() : nullptr) carrier->ControlAnimation(CharacterAnimType::Slap);
    if (BaseHairController* operation = RunnerHair(runner)) operation->PlayHairSlapAnimation();
    // The hit effect and the enemy's flight run side by side, each with its own delay. This one is
    // in seconds, the next in milliseconds.
    Tasks::StartRoutine(this, PlayHairHitParticleAfter(kHitParticleDelay));
    Tasks::StartRoutine(this, StartEnemyMovement(enemyMovementDelay));
}

Tasks::Routine FinishSlapGameState::PlayHairHitParticleAfter(float seconds) {
    co_await Tasks::WaitForSeconds(seconds);
    PlayHairHitParticle();
}

void FinishSlapGameState::PlayHairHitParticle() {
    const Engine::Template* effect = hairHitParticle.get();
    const ::HalvixGames::EnemyController* enemy = enemyController.get();
    const Engine::GameObject* head = enemy ? enemy->HairParent() : nullptr;
    if (effect == nullptr || head == nullptr) return;
    Engine::GameObject* copy = Engine::Instantiate(effect);
    if (copy == nullptr) return;
    // The copy is placed at the enemy's hair but not attached to it, so the effect stays where the
    // blow landed while the enemy flies away.
    copy->transform()->SetPosition(head->transform()->position());
    if (Effects::ParticleSystem* particles = copy->GetComponentInChildren<Effects::ParticleSystem>(true)) particles->Play();
}

// Turns the frozen meter and the runner's hair step into a landing platform, then flies the enemy
// there.
Tasks::Routine FinishSlapGameState::StartEnemyMovement(int delayMs) {
    co_await Tasks::WaitForSeconds(delayMs > 0 ? delayMs / 1000.0 : 0.0);
    ::HalvixGames::EnemyController* enemy = enemyController.get();
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (CameraFollower* rig = runner ? runner->CameraFollower() : nullptr; rig != nullptr && enemy != nullptr) {
        rig->SetCameraFollowAndLookAt(CamType::SlapEndGame, enemy->transform(), enemy->transform());
        rig->ChangeCamera(CamType::SlapEndGame);
    }
    if (enemy != nullptr) enemy->ControlAnimation(CharacterAnimType::Floating);
    // Fixed here, before any way out below, because platform, flight time and the score in
    // GetWonMenu all depend on it.
    bonus = BonusFor(tapValue);
    const int step = RunnerStep(runner);
    const int index = LandingIndex(step, bonus);
    const ::HalvixGames::EndGamePlatformGenerator* generator = endGamePlatformGenerator.get();
    // LandingIndex already rules out negative values, so only the upper end is checked, in case
    // fewer platforms were built than the highest step needs.
    const BaseEndGamePlatform* platform =
        generator != nullptr && index < static_cast<int>(generator->EndGamePlatforms().size())
            ? generator->EndGamePlatforms()[static_cast<std::size_t>(index)].get()
            : nullptr;
    // Without a platform or an enemy there is no flight and so no landing to wait for; the win is
    // reported directly so that the level still ends.
    if (platform == nullptr || enemy == nullptr) {
        Tasks::StartRoutine(this, GetWonMenu(0));
        co_return;
    }
    landingPlatformIndex = index;
    flightTime = FlightSeconds(step, bonus);
    const Engine::Vector3 at = platform->transform()->position();
    Engine::Transform* body = enemy->transform();
    Engine::Ref<FinishSlapGameState> self(this);
    // The inserts overlap to form an arc: x and z take the whole flight, while y rises to 3 in the
    // first half and sinks to 0 in the second. A 4 s flight peaks at 2 s. OutSine slows the rise
    // and InSine speeds up the fall, like a throw. The callback is appended after them, so it runs
    // on landing.
    Tweening::NewSequence()
        .Insert(0.0f, Tweening::MoveX(body, at.x, flightTime))
        .Insert(0.0f, Tweening::MoveZ(body, at.z, flightTime).SetEase(Tweening::Ease::Linear))
        .Insert(0.0f, Tweening::MoveY(body, 3.0f, flightTime / 2.0f).SetEase(Tweening::Ease::OutSine))
        .Insert(flightTime / 2.0f, Tweening::MoveY(body, 0.0f, flightTime / 2.0f).SetEase(Tweening::Ease::InSine))
        .AppendCallback([self] {
            if (self) self->OnEnemyLanded();
        })
        .SetTarget(enemy);
}

void FinishSlapGameState::OnEnemyLanded() {
    if (::HalvixGames::EnemyController* enemy = enemyController.get()) {
        if (BaseHairController* hair = enemy->CurrentIHairOperation()) hair->ControlHairPhysics(true);
        enemy->ActivateRagdoll();
        enemy->ApplyForceToRagdoll(Engine::Vector3::down, 10.0f);
    }
    Tasks::StartRoutine(this, GetWonMenu(kWinDelayMs));
}

Tasks::Routine FinishSlapGameState::GetWonMenu(int delayMs) {
    if (delayMs > 0) co_await Tasks::WaitForSeconds(delayMs / 1000.0);
    // Tested after the wait, so whichever call gets here first reports the win and later ones do
    // nothing.
    if (won) co_return;
    won = true;
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    FinishGameState::WinLevel("slap", [this, runner] {
        ProgressBarController* bar = runner ? runner->ProgressBarController() : nullptr;
        // Without a progress bar there is no length to score, and the result rests on the bonus
        // money alone, which is 0 if the meter fell short.
        if (bar == nullptr) return FinishGameState::ScoreFor(static_cast<float>(kBonusMoney * bonus));
        const int length = FinishGameState::ScoreFor(bar->CurrentProgressBarValue());
        // Hair length and bonus are added up on the bar, and the score is then read back from it.
        // A length score of 120 with the bonus sets the bar to 120 + kBonusMoney.
        bar->SetCurrentMoneyProgressBarValue(static_cast<float>(length + kBonusMoney * bonus));
        return FinishGameState::ScoreFor(bar->CurrentMoneyProgressBarValue());
    });
}

void FinishSlapGameState::Describe(Engine::TypeBuilder<FinishSlapGameState>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseGameState>()
        .Field("Canvas", &FinishSlapGameState::canvas)
        .Field("FillImage", &FinishSlapGameState::fillImage)
        .Field("CountdownFillImage", &FinishSlapGameState::countdownFillImage)
        .Field("CountdownText", &FinishSlapGameState::countdownText)
        .Field("TapTimer", &FinishSlapGameState::tapTimer)
        .Field("TapValueDecreaseSpeed", &FinishSlapGameState::tapValueDecreaseSpeed)
        .Field("TapValueIncreasePerTap", &FinishSlapGameState::tapValueIncreasePerTap)
        .Field("EnemyMovementDelay", &FinishSlapGameState::enemyMovementDelay)
        .Field("HairHitParticle", &FinishSlapGameState::hairHitParticle)
        .Field("SlapCharacterPicker", &FinishSlapGameState::slapCharacterPicker)
        .Field("CarrierController", &FinishSlapGameState::carrierController)
        .Field("EndGamePlatformGenerator", &FinishSlapGameState::endGamePlatformGenerator)
        .Field("FinishCamera", &FinishSlapGameState::finishCamera)
        .Field("_tapTextImage_0", &FinishSlapGameState::tapTextImage0)
        .Field("_tapTextImage_1", &FinishSlapGameState::tapTextImage1)
        .Field("_tapTextImage_2", &FinishSlapGameState::tapTextImage2)
        .Field("_tapTextImage_3", &FinishSlapGameState::tapTextImage3)
        .Field("_tapTextImage_4", &FinishSlapGameState::tapTextImage4);
}

}  // namespace HalvixGames
