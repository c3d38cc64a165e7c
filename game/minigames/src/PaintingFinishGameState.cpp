/*
 * Ends a painting level: when the brush touches the finish, its wig moves to the character's head,
 * drops into place, and the win is reported after a pause. Control passes from TryStart through
 * MoveHair and OnWigLanded to GetWonMenu, linked by waits and a tween. A missing wig or head point
 * at the start skips the drop but still leads to the win.
 */
#include "minigames/PaintingFinishGameState.h"

#include <string>

#include "effects/haptics.h"
#include "effects/particles.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "interface/CameraFollower.h"
#include "minigames/FinishGameState.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

void PaintingFinishGameState::OnTriggerEnter(Physics::Collider& other) {
    // Only the brush on the touching object itself; a part of it (a child collider) does not count.
    TryStart(other.gameObject()->GetComponent<BrushPlayer>());
}

// collisionControl is set with the first accepted brush, so further touches return false and the
// sequence is not started again.
bool PaintingFinishGameState::TryStart(BrushPlayer* brush) {
    if (collisionControl || brush == nullptr) return false;
    brushPlayer = brush;
    collisionControl = true;
    Tasks::StartRoutine(this, MoveHair(kMoveHairDelayMs));
    return true;
}

Tasks::Routine PaintingFinishGameState::MoveHair(int delayMs) {
    BrushPlayer* brush = brushPlayer.get();
    if (brush == nullptr) co_return;
    if (CameraFollower* rig = brush->CameraFollower()) rig->ChangeCamera(CamType::Final);
    if (BrushGradientPanelController* panel = brush->GradientPanel()) panel->gameObject()->SetActive(false);
    paintableTargetHair = brush->TargetHair();
    PaintableTargetHair* wig = paintableTargetHair.get();
    if (wig != nullptr) wig->DeleteWigRack();
    brush->SetSplineFollowSpeed(0.0f, 0.25f, Tweening::Ease::Linear);
    Engine::Transform* head = hairTarget.get();
    if (wig == nullptr || head == nullptr) {
        Engine::Debug::LogError(Engine::Format("{0}: {1}; the level is won without the wig on the head", name(),
                                               wig == nullptr ? "the brush has no wig" : "no head point for the wig"));
        // Dividing by 1000.0 keeps fractions: 1500 ms gives 1.5 s, where an integer division would
        // give 1.
        co_await Tasks::WaitForSeconds(delayMs / 1000.0);
        OnWigLanded();
        co_return;
    }
    // The world pose is kept, so the wig does not jump when its parent changes; the local pose is
    // set only after the wait.
    wig->transform()->SetParent(head, true);
    co_await Tasks::WaitForSeconds(delayMs / 1000.0);
    // The wig may have been destroyed during the wait, so the pointer is fetched anew; without it
    // the sequence stops here.
    if ((wig = paintableTargetHair.get()) == nullptr) co_return;
    Engine::GameObject* wigObject = wig->gameObject();
    Engine::Transform* t = wig->transform();
    wigObject->SetActive(false);
    t->SetLocalPosition(Engine::Vector3(0.0f, 1.0f, -0.25f));
    t->SetLocalRotation(Engine::Quaternion::identity);
    t->SetLocalScale(Engine::Vector3(1.0f, 1.0f, 1.0f));
    wigObject->SetActive(true);
    if (Effects::ParticleSystem* change = wig->HairChangeParticle()) change->Play();
    // The differing eases bend the path: halfway, at 0.375 s, z has covered about 71 percent of
    // its way (-0.25 to -0.07) and y only about 29 percent (1 to 0.71).
    Engine::Ref<PaintingFinishGameState> self(this);
    // The wig drops from 1 above and 0.25 behind onto the head.
    Tweening::NewSequence()
        .Append(Tweening::LocalMoveX(t, 0.0f, 0.0f))
        .Join(Tweening::LocalMoveZ(t, 0.0f, 0.75f).SetEase(Tweening::Ease::OutSine))
        .Join(Tweening::LocalMoveY(t, 0.0f, 0.75f).SetEase(Tweening::Ease::InSine))
        .OnComplete([self] {
            if (self) self->OnWigLanded();
        })
        .SetTarget(wigObject);
}

// Also runs when the wig is missing; only the landing particle is left out then.
void PaintingFinishGameState::OnWigLanded() {
    landed = true;
    if (PaintableTargetHair* wig = paintableTargetHair.get())
        if (Effects::ParticleSystem* landing = wig->HairLandingParticle()) landing->Play();
    Effects::Haptics::Play(Effects::HapticPreset::MediumImpact);
    if (Effects::Animator* animator = character.get()) animator->SetTrigger(kCharacterTrigger);
    Tasks::StartRoutine(this, GetWonMenu(kWonMenuDelayMs));
}

Tasks::Routine PaintingFinishGameState::GetWonMenu(int delayMs) {
    co_await Tasks::WaitForSeconds(delayMs / 1000.0);
    // The win is reported once, even if this routine was started more than once.
    if (won) co_return;
    won = true;
    FinishGameState::WinLevel("painting", kScore);
}

void PaintingFinishGameState::Describe(Engine::TypeBuilder<PaintingFinishGameState>& t) {
    t.Name(std::string(kTypeName))
        .Field("character", &PaintingFinishGameState::character)
        .Field("hairTarget", &PaintingFinishGameState::hairTarget);
}

}  // namespace HalvixGames
