#include <string>

#include "effects/haptics.h"
#include "effects/renderer.h"
#include "effects/tweens.h"
#include "engine/asset.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/text.h"
#include "minigames/GameStates.h"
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

BaseHairController* RunnerHair(BasePlayerController* runner) {
    PlayerHairController* hair = runner ? runner->PlayerHairController() : nullptr;
    return hair ? hair->CurrentIHairOperation() : nullptr;
}

int RunnerStep(BasePlayerController* runner) {
    BaseHairController* hair = RunnerHair(runner);
    return hair ? hair->GetHairData().PartIndex() : 0;
}

}  // namespace

void SlapGameState::Initialize() {
    BaseGameState::Initialize();
    const ::HalvixGames::EnemyController* enemy = _enemyController.get();
    const HairData* data = enemy ? enemy->HairData() : nullptr;
    if (Effects::TextMesh3D* label = _enemyHairLengthText.get(); label != nullptr && data != nullptr)
        label->SetText(LengthText(data->PartIndex()));
}

std::string SlapGameState::LengthText(int partIndex) const {
    const ProgressBarSettings* settings = _progressBarSettings.get();
    if (settings == nullptr) return std::to_string(partIndex);
    const float length = settings->InitialLength() + settings->LengthPerCollectable() * static_cast<float>(partIndex);
    return Engine::ToText(length) + settings->PostFix();
}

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

void SlapGameState::SkipDuel() {
    _outcome = DuelOutcome::Skipped;
    if (ItemService* items = GetItemService()) ItemService::RemoveFromList(items->SlapGameStateList(), this);
    Disappear();
    PushBackThenRun();
}

void SlapGameState::OnEnter() {
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    if (runner == nullptr) return;
    ::HalvixGames::CarrierController* carrier = runner->CarrierController();
    ::HalvixGames::EnemyController* enemy = _enemyController.get();
    if (carrier == nullptr) {
        SkipDuel();
        return;
    }
    if (enemy == nullptr || enemy->HairData() == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": \"" + name() + "\" has " +
                                (enemy ? "an opponent without hair data" : "no opponent") +
                                "; the runner is pushed back instead of a duel.");
        SkipDuel();
        return;
    }
    if (BaseHairController* hair = RunnerHair(runner)) hair->DeactivateAutoGrow();
    if (Effects::Animator* ring = _boxingRingAnimator.get()) {
        ring->gameObject()->SetActive(true);
        ring->SetTrigger(kRingTrigger);
    }
    if (Engine::GameObject* marker = _ringParticle.get()) {
        const Engine::Ref<Engine::GameObject> weak(marker);
        Tweening::Scale(marker->transform(), 0.0f, 0.2f).SetEase(Tweening::Ease::InBack).OnComplete([weak] {
            if (Engine::GameObject* m = weak.get()) m->SetActive(false);
        });
    }
    runner->ChangeState(SlapState::kStateName);
    if (BaseHairController* enemyHair = enemy->CurrentIHairOperation()) enemyHair->ControlHairPhysics(true);
    if (enemy->HairData()->PartIndex() >= RunnerStep(runner)) {
        _outcome = DuelOutcome::OpponentWon;
        Tasks::StartRoutine(Tasks::Owner(this), OpponentSlap());
        return;
    }
    _outcome = DuelOutcome::RunnerWon;
    carrier->ControlAnimation(CharacterAnimType::Slap);
    if (BaseHairController* hair = RunnerHair(runner)) hair->PlayHairSlapAnimation();
    Tasks::StartRoutine(Tasks::Owner(this), RunnerWin());
}

float SlapGameState::SpawnDelaySeconds() const {
    return _spawnHairPartsDelay > 0 ? static_cast<float>(_spawnHairPartsDelay) / 1000.0f : 0.0f;
}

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

Tasks::Routine SlapGameState::OpponentWin() {
    co_await Tasks::NextFrame();
    co_await Tasks::WaitForSeconds(0.6f);
    Engine::Ref<::HalvixGames::BasePlayerController> weak(BasePlayerController());
    ::HalvixGames::BasePlayerController* runner = weak.get();
    if (runner == nullptr) co_return;
    Engine::Transform* body = runner->transform();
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
    for (int i = 0; i < count; ++i)
        if (PlayerHairController* h = runner->PlayerHairController()) h->OnHairCutCollectableTriggerEnter();
    co_await Tasks::WaitForSeconds(1.0f);
    if ((runner = weak.get()) != nullptr) runner->ChangeState(kRunStateName);
}

Tasks::Routine SlapGameState::RunnerWin() {
    co_await Tasks::NextFrame();
    co_await Tasks::WaitForSeconds(0.8f);
    Engine::Ref<::HalvixGames::BasePlayerController> weak(BasePlayerController());
    ::HalvixGames::EnemyController* enemy = _enemyController.get();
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
    co_await Tasks::WaitForSeconds(2.0f);
    if (::HalvixGames::EnemyController* opponent = _enemyController.get()) opponent->DisableAfterSlap();
}

void SlapGameState::SpawnHairParts(int count, bool isPlayerGetSlapped, Engine::Transform* characterTransform) {
    _pieceCount = count;
    _pieces.clear();
    const Engine::Template* source = _hairPartTemplate.get();
    if (source == nullptr || characterTransform == nullptr) {
        if (count > 0) Engine::Debug::LogError(std::string(kTypeName) + ": \"" + name() + "\" has no hair piece template.");
        return;
    }
    ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    const Engine::Quaternion rotation = runner ? runner->transform()->rotation() : characterTransform->rotation();
    BaseHairController* runnerHair = RunnerHair(runner);
    const ForceData& force = isPlayerGetSlapped ? _playerSlapForceData : _enemySlapForceData;
    const float s = isPlayerGetSlapped ? -1.0f : 1.0f;
    for (int i = 0; i < count; ++i) {
        Engine::GameObject* piece = Engine::Instantiate(source, characterTransform->position(), rotation);
        if (piece == nullptr) continue;
        _pieces.emplace_back(piece);
        Engine::Transform* t = piece->transform();
        t->SetLocalScale(Engine::Vector3(0.0f, 0.0f, 0.0f));
        Tweening::Scale(t, kPieceScale, kPieceGrowDuration).SetEase(Tweening::Ease::OutSine).SetTarget(piece);
        if (auto* pickUp = piece->GetComponentInChildren<HairLengthCollectableController>(true)) {
            pickUp->DeactivateAllCollectableSkins();
            if (runnerHair != nullptr) pickUp->ChangeSkin(runnerHair->GetHairData().HairType());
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

std::string SlapGameState::SectionOutcome() const {
    switch (_outcome) {
        case DuelOutcome::None: return "";
        case DuelOutcome::Skipped: return "skipped: no duel, pushed back";
        case DuelOutcome::RunnerWon: return "won: the opponent lost " + std::to_string(_pieceCount) + " hair pieces";
        case DuelOutcome::OpponentWon: return "lost: the carrier fell and the hair lost " + std::to_string(_pieceCount) + " steps";
    }
    return "";
}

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

}  // namespace HalvixGames
