/*
 * Provides helpers shared by the runner code: delayed calls, record and colour lookups, animated
 * showing and hiding, and particle playback. A delayed call becomes a coroutine owned by the
 * scene's ExtensionHelper, so it needs that helper to start and ends with it. Stopping the
 * helper's routines cancels the pending calls of all callers together. The lookups return null or
 * an empty colour pair when nothing matches.
 */
#include "runner/Extensions.h"

#include <cmath>
#include <string>

#include "engine/random.h"
#include "engine/template.h"
#include "tasks/owner.h"
#include "tasks/waits.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

namespace {
// Delays come from designer data and game code; a bad one runs the call on the next frame.
double SafeDelay(float delay) {
    // NaN needs this test of its own because it is not less than 0 and would slip through the
    // check below. A negative delay such as -2 becomes 0 without a warning.
    if (!std::isfinite(delay)) {
        Engine::Debug::LogWarning(std::string(Extensions::kTypeName) + ": delay is not a finite number; 0 is used.");
        return 0.0;
    }
    return delay < 0.0f ? 0.0 : static_cast<double>(delay);
}
}  // namespace

// Pending calls are cancelled with the helper, so none of them runs after its owner is gone.
void ExtensionHelper::OnDestroy() { Tasks::StopAllRoutines(Tasks::Owner(this)); }

void ExtensionHelper::Describe(Engine::TypeBuilder<ExtensionHelper>& t) { t.Name(std::string(kTypeName)); }

// The arguments are taken by value because the coroutine outlives the call that started it;
// references to a caller's locals would dangle after the wait.
Tasks::Routine Extensions::DelayedRoutine(std::function<std::any()> action, float delay,
                                          std::function<void(std::any)> callBackAction) {
    auto wait = Tasks::WaitForSeconds(SafeDelay(delay));
    co_await wait;
    std::any result;
    // The callback runs even without an action and then receives an empty std::any.
    if (action) result = action();
    if (callBackAction) callBackAction(std::move(result));
}

Tasks::RoutineHandle Extensions::StartDelayed(std::function<std::any()> action, float delay,
                                              std::function<void(std::any)> callBackAction) {
    ExtensionHelper* helper = ExtensionHelper::Instance();
    if (helper == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + ": the scene has no " + std::string(ExtensionHelper::kTypeName) +
                                "; the delayed call is dropped.");
        return {};
    }
    return Tasks::StartRoutine(Tasks::Owner(helper), DelayedRoutine(std::move(action), delay, std::move(callBackAction)));
}

// Stops whatever the helper owns, not just the routines of one caller. Without a helper the result
// is 0.
int Extensions::StopRoutines() {
    ExtensionHelper* helper = ExtensionHelper::Instance();
    return helper ? Tasks::StopAllRoutines(Tasks::Owner(helper)) : 0;
}

Engine::GameObject* Extensions::GetHairObject(const std::vector<HairCollectableSkinData>& list, HairType hairType) {
    // The first record of the type wins, so later duplicates have no effect.
    for (const HairCollectableSkinData& record : list)
        if (record.HairType() == hairType) return record.HairSkin();
    return nullptr;
}

ColorPair Extensions::GetColor(const PaintColorSO* paintColorSO, ColorType colorType, bool isRandom) {
    const Engine::Color zero(0, 0, 0, 0);
    ColorPair none(zero, zero, ColorType::Cyan);
    if (paintColorSO == nullptr) return none;
    const std::vector<ColorPair>& pairs = paintColorSO->ColorPairList();
    if (isRandom) {
        // An empty list has no index to draw, so this check must come before the random pick.
        if (pairs.empty()) return none;
        const int index = Engine::Random::Range(0, static_cast<int>(pairs.size()));
        const ColorPair& drawn = pairs[static_cast<std::size_t>(index)];
        return ColorPair(drawn.DarkColor(), drawn.LightColor(), ColorType::Cyan);
    }
    for (const ColorPair& pair : pairs)
        if (pair.ColorType() == colorType) return pair;
    return none;
}

void Extensions::SetObjectActiveness(const std::vector<Engine::Ref<Engine::GameObject>>& list, bool value, int index) {
    (void)index;
    constexpr float kDuration = 0.4f;
    for (const Engine::Ref<Engine::GameObject>& entry : list) {
        Engine::GameObject* go = entry.get();
        // Objects already in the wanted state are skipped, so a repeated call does not restart
        // their animation.
        if (go == nullptr || go->activeSelf() == value) continue;
        if (value) {
            // Activated before the tween so that the growth is visible. An object hidden by this
            // method starts from scale 0 and grows to 1.
            go->SetActive(true);
            Tweening::Scale(go->transform(), 1.0f, kDuration).SetEase(Tweening::Ease::InOutSine);
        } else {
            // Hiding shrinks the object to nothing before it goes (growing it to full size first would pop).
            Engine::Ref<Engine::GameObject> target = go;
            Tweening::Scale(go->transform(), 0.0f, kDuration)
                .SetEase(Tweening::Ease::InOutSine)
                .OnComplete([target] {
                    // The object stays active for the 0.4 seconds of shrinking and is switched off
                    // at the end. The weak reference covers its destruction in the meantime.
                    if (Engine::GameObject* g = target.get()) g->SetActive(false);
                });
        }
    }
}

void Extensions::StopParticle(Effects::ParticleSystem* particleSystem) {
    if (Engine::IsAlive(particleSystem)) particleSystem->Stop();
}

void Extensions::PlayParticle(Effects::ParticleSystem* particleSystem) {
    if (!Engine::IsAlive(particleSystem)) return;
    StopParticle(particleSystem);
    particleSystem->Play();
}

Effects::ParticleSystem* Extensions::SpawnAndPlayParticle(const Effects::ParticleSystem* particleTemplate,
                                                          const Engine::Transform* transform,
                                                          const Engine::Vector3& offset) {
    if (!Engine::IsAlive(particleTemplate)) return nullptr;
    Engine::InstantiateParams params;
    // The offset is added in world space: a transform at (3, 0, 5) with offset (0, 1, 0) gives (3,
    // 1, 5). Without a transform the offset itself is the position. The rotation comes from the
    // template, not from the transform.
    params.position = (transform ? transform->position() : Engine::Vector3(0, 0, 0)) + offset;
    params.rotation = particleTemplate->transform()->rotation();
    Effects::ParticleSystem* copy = Engine::Instantiate(particleTemplate, params);
    PlayParticle(copy);
    return copy;
}

}  // namespace HalvixGames
