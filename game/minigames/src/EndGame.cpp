/*
 * Shows one of three endings at the end of the track and runs its row of score platforms.
 * EndGameController picks the ending and places it; EndGamePlatformGenerator gathers the child
 * platforms in Start and gives them their ids, scores, colours and money. When the runner touches
 * an EndGamePlatform, it celebrates, joins the generator's contacted list and sends its character
 * towards the selected platform. Layout must therefore come before selection, and selection before
 * the first touch, because each platform looks up the selected one at the moment it is touched.
 */
#include "minigames/EndGame.h"

#include <cmath>
#include <limits>

#include "effects/haptics.h"
#include "effects/tweens.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "framework/HalvixFrameworkSettings.h"
#include "runner/BasePlayerController.h"
#include "runner/RunnerSettingsSource.h"
#include "spline/spline_positioner.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

void EndGameTweenController::Describe(Engine::TypeBuilder<EndGameTweenController>& t) {
    t.Name(std::string(kTypeName))
        .Field("flashEffectDuration", &EndGameTweenController::flashEffectDuration)
        .Field("flashEffectStartDelay", &EndGameTweenController::flashEffectStartDelay)
        .Field("flashColor", &EndGameTweenController::flashColor)
        .Field("textScaleRelativeAmount", &EndGameTweenController::textScaleRelativeAmount)
        .Field("textScaleDuration", &EndGameTweenController::textScaleDuration)
        .Field("textScaleStartDelay", &EndGameTweenController::textScaleStartDelay)
        .Field("textScaleEase", &EndGameTweenController::textScaleEase)
        .Field("colors", &EndGameTweenController::colors)
        .Field("moneyCollectableTemplates", &EndGameTweenController::moneyCollectableTemplates)
        .Field("moneyPatternList", &EndGameTweenController::moneyPatternList);
}

// --- BaseEndGamePlatform ---

void BaseEndGamePlatform::SetMultiplierText(int multiply, const std::string& multiplierKey) {
    SetMultiplierText(std::string(), multiply, multiplierKey);
}

void BaseEndGamePlatform::SetMultiplierText(const std::string& prefix, int multiply, const std::string& multiplierKey) {
    if (Effects::TextMesh3D* label = multiplierText.get()) label->SetText(prefix + std::to_string(multiply) + multiplierKey);
    // The score is stored even when there is no label to show it.
    platformScore = static_cast<float>(multiply);
}

// The platform copies the generator's tween controller here. Until this call it has none, and the
// flash and the label pulse do nothing.
void BaseEndGamePlatform::SetEndGamePlatformGenerator(EndGamePlatformGenerator* generator) {
    endGamePlatformGenerator = generator;
    tweenController = generator ? generator->TweenController() : nullptr;
}

Effects::Material* BaseEndGamePlatform::PlatformMaterial() const {
    Effects::MeshRenderer* renderer = endGameMeshRenderer.get();
    return renderer ? renderer->material() : nullptr;
}

Engine::Color BaseEndGamePlatform::MeshColor() const {
    const Effects::Material* material = PlatformMaterial();
    // White stands in when the platform has no renderer or material.
    return material ? material->GetColor(kAlbedoColor) : Engine::Color::white;
}

void BaseEndGamePlatform::SetMeshColor(const Engine::Color& color) {
    // The last platform keeps its authored colour, so the palette handed out during layout passes
    // it by.
    if (isLastPlatform) return;
    if (Effects::Material* material = PlatformMaterial()) material->SetColor(kAlbedoColor, color);
}

// Unlike SetMeshColor this does not exempt the last platform, so the flash can colour that one
// too. Without a material the returned tween is empty.
Tweening::Tween BaseEndGamePlatform::SetAlbedoColor(const Engine::Color& color, float duration) {
    Effects::Material* material = PlatformMaterial();
    if (material == nullptr) return {};
    return Effects::Tweens::Color(material, kAlbedoColor, color, duration).SetTarget(this);
}

void BaseEndGamePlatform::PlayFlashEffect() {
    const EndGameTweenController* tweens = tweenController.get();
    if (tweens == nullptr) return;
    SetAlbedoColor(tweens->flashColor, tweens->flashEffectDuration)
        .SetLoops(2, Tweening::LoopType::Yoyo)
        .SetDelay(tweens->flashEffectStartDelay);
}

Tweening::Tween BaseEndGamePlatform::ScaleText() {
    const EndGameTweenController* tweens = tweenController.get();
    Effects::TextMesh3D* label = multiplierText.get();
    if (tweens == nullptr || label == nullptr) return {};
    const float a = tweens->textScaleRelativeAmount;
    return Tweening::Scale(label->transform(), Engine::Vector3(a, a, a), tweens->textScaleDuration)
        .SetRelative()
        .SetLoops(2, Tweening::LoopType::Yoyo)
        .SetEase(tweens->textScaleEase)
        .SetDelay(tweens->textScaleStartDelay);
}

void BaseEndGamePlatform::Complete() {
    for (const Engine::Ref<Effects::ParticleSystem>& confetti : confettiParticles)
        if (confetti) confetti->Play();
    PlayFlashEffect();
    ScaleText();
    Effects::Haptics::Play(Effects::HapticPreset::LightImpact);
}

void BaseEndGamePlatform::Describe(Engine::TypeBuilder<BaseEndGamePlatform>& t) {
    t.Name(std::string(kTypeName))
        .Field("carrierController", &BaseEndGamePlatform::carrierController)
        .Field("isLastPlatform", &BaseEndGamePlatform::isLastPlatform)
        .Field("confettiParticles", &BaseEndGamePlatform::confettiParticles)
        .Field("rightPoint", &BaseEndGamePlatform::rightPoint)
        .Field("leftPoint", &BaseEndGamePlatform::leftPoint)
        .Field("multiplierText", &BaseEndGamePlatform::multiplierText)
        .Field("endGameMeshRenderer", &BaseEndGamePlatform::endGameMeshRenderer);
}

// --- EndGamePlatform ---

void EndGamePlatform::TriggerEnter(BasePlayerController* runner) {
    // A platform reacts to its first touch only. The flag is set further down, before the early
    // returns, so a platform without a character is used up as well.
    if (isTriggered || runner == nullptr) return;
    basePlayerController = runner;
    Complete();
    EndGamePlatformGenerator* generator = endGamePlatformGenerator.get();
    if (generator != nullptr) generator->AddToContactedEndGamePlatformList(this);
    isTriggered = true;
    ::HalvixGames::CarrierController* character = carrierController.get();
    const BaseEndGamePlatform* chosen = generator ? generator->CurrentSelectedEndGamePlatform() : nullptr;
    if (character == nullptr) return;
    Engine::Transform* body = character->transform();
    // On a selected last platform the character stays where it is and turns to the runner.
    if (selectedEndGamePlatform && isLastPlatform) {
        Tweening::LookAt(body, runner->transform()->position(), 0.5f).SetEase(Tweening::Ease::OutSine);
        return;
    }
    if (chosen == nullptr) return;
    if (selectedEndGamePlatform) {
        // Odd ids go to the right point of the chosen platform and even ids to the left one, each
        // shifted 1.25 units further out along the point's right axis. The character stands beside
        // the point, not on it.
        const bool odd = (id % 2) != 0;
        const Engine::Transform* point = odd ? chosen->RightPoint() : chosen->LeftPoint();
        if (point == nullptr) return;
        const Engine::Vector3 side = point->right() * 1.25f;
        CarrierControllerMove(odd ? point->position() + side : point->position() - side, 9.0f, 0.5f, Tweening::Ease::Linear);
        return;
    }
    const Engine::Vector3 p = chosen->transform()->position();
    // The other characters line up behind the chosen platform, as seen along their own forward
    // direction. Distance and sideways shift grow with the id, which keeps them apart: id 3 stops
    // 5.25 units back and 0.81 to the right after a 0.4 s delay, id 2 stops 4.5 back and 0.54 to
    // the left after 0.3 s.
    Engine::Vector3 target = p - body->forward() * (0.75f * static_cast<float>(id) + 3.0f);
    const Engine::Vector3 side = body->right() * (0.27f * static_cast<float>(id));
    target = (id % 2) != 0 ? target + side : target - side;
    CarrierControllerMove(target, 12.5f, static_cast<float>(id + 1) * 0.1f, Tweening::Ease::Linear);
}

void EndGamePlatform::CarrierControllerMove(const Engine::Vector3& target, float speed, float delay, Tweening::Ease ease) {
    ::HalvixGames::CarrierController* character = carrierController.get();
    if (character == nullptr) return;
    // The callbacks run later, when the character or the runner may have been destroyed, so both
    // are held as Refs and tested there.
    Engine::Ref<::HalvixGames::CarrierController> walker(character);
    Engine::Ref<BasePlayerController> runner = basePlayerController;
    Tweening::Move(character->transform(), target, speed)
        .SetSpeedBased()
        .SetEase(ease)
        .SetDelay(delay)
        .OnStart([walker] {
            // Run is switched from the tween's callbacks because the move begins after a delay;
            // switching it here would have the character running on the spot.
            if (walker) walker->ControlAnimation(CharacterAnimType::Run, true);
        })
        .OnComplete([walker, runner] {
            if (!walker) return;
            walker->ControlAnimation(CharacterAnimType::Run, false);
            if (runner) Tweening::LookAt(walker->transform(), runner->transform()->position(), 1.0f).SetEase(Tweening::Ease::OutSine);
        });
}

void EndGamePlatform::Describe(Engine::TypeBuilder<EndGamePlatform>& t) {
    t.Name(std::string(kTypeName)).Base<BaseEndGamePlatform>();
}

// --- EndGamePlatformGenerator ---

void EndGamePlatformGenerator::Start() {
    // Platforms first: LayoutMoney walks the list that LayoutPlatforms fills.
    LayoutPlatforms();
    LayoutMoney();
}

// The score difference between neighbouring platforms: the hair length at the highest step divided
// by textDivider. Unusable settings are logged and give 0, so every platform then scores 0.
int EndGamePlatformGenerator::ScoreStep() const {
    const ProgressBarSettings* bar = progressBarSettings.get();
    if (bar == nullptr) {
        Engine::Debug::LogError(Engine::Format("{0}: no progress bar settings; platform scores are 0", gameObject()->name()));
        return 0;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // infinity is caught by the second test.
    if (!(textDivider > 0) || !std::isfinite(textDivider)) {
        Engine::Debug::LogError(Engine::Format("{0}: textDivider {1} is not positive; platform scores are 0", gameObject()->name(), textDivider));
        return 0;
    }
    const double step = (static_cast<double>(bar->InitialLength()) + kHighestHairStep * static_cast<double>(bar->LengthPerCollectable())) /
                        static_cast<double>(textDivider);
    // The limit leaves room for the multiplication in LayoutPlatforms. A step below INT_MAX / 64,
    // about 33.5 million, can be multiplied by a platform number up to 64 without overflowing int.
    if (!std::isfinite(step) || std::abs(step) >= static_cast<double>(std::numeric_limits<int>::max()) / 64) {
        Engine::Debug::LogError(Engine::Format("{0}: the platform score step is out of range; platform scores are 0", gameObject()->name()));
        return 0;
    }
    // The cast drops the fraction: a step of 12.9 becomes 12, and the platforms show 12, 24, 36
    // and so on.
    return static_cast<int>(step);
}

void EndGamePlatformGenerator::LayoutPlatforms() {
    endGamePlatforms.clear();
    // The order in which the children are returned decides everything below: a platform's index
    // becomes its id and sets its score and colour. Reordering them in the level changes all
    // three.
    for (BaseEndGamePlatform* platform : GetComponentsInChildren<BaseEndGamePlatform>()) endGamePlatforms.emplace_back(platform);
    const int m = ScoreStep();
    const EndGameTweenController* tweens = tweenController.get();
    const bool hasColors = tweens != nullptr && !tweens->colors.empty();
    if (!hasColors && !endGamePlatforms.empty())
        Engine::Debug::LogError(Engine::Format("{0}: no platform colours; platforms keep their own", gameObject()->name()));
    for (std::size_t i = 0; i < endGamePlatforms.size(); ++i) {
        BaseEndGamePlatform* platform = endGamePlatforms[i].get();
        platform->SetEndGamePlatformGenerator(this);
        platform->SetMultiplierText(textPrefix, m * static_cast<int>(i + 1), textPostfix);
        platform->SetId(static_cast<int>(i));
        // Colours repeat when there are more platforms than colours: with three colours, platform
        // 4 takes colour 1. An empty list is ruled out by hasColors, which also prevents a modulo
        // by zero.
        if (hasColors) platform->SetMeshColor(tweens->colors[i % tweens->colors.size()]);
    }
}

void EndGamePlatformGenerator::LayoutMoney() {
    const EndGameTweenController* tweens = tweenController.get();
    if (tweens == nullptr || tweens->moneyCollectableTemplates.empty() || tweens->moneyPatternList.empty()) return;
    const int count = static_cast<int>(tweens->moneyPatternList.size());
    // One pattern is drawn for the whole ending, and its entries are matched to platforms by
    // index.
    const Pattern& pattern = tweens->moneyPatternList[static_cast<std::size_t>(Engine::Random::Range(0, count))];
    const Engine::Template* money = tweens->moneyCollectableTemplates.front().get();
    // The last platform gets no money: five platforms use entries 0 to 3. The test adds 1 to i
    // because subtracting 1 from an unsigned size of 0 would wrap to a huge number.
    for (std::size_t i = 0; i + 1 < endGamePlatforms.size(); ++i) {
        if (i >= pattern.patternList.size()) {
            Engine::Debug::LogError(Engine::Format("{0}: the money pattern has {1} entries for {2} platforms; the rest get none",
                                                   gameObject()->name(), pattern.patternList.size(), endGamePlatforms.size() - 1));
            return;
        }
        if (BaseEndGamePlatform* platform = endGamePlatforms[i].get()) platform->SpawnMoney(money, pattern.patternList[i]);
    }
}

void EndGamePlatformGenerator::SelectPlatform(int index) {
    // A negative index selects the first platform, while one past the end is an error and selects
    // nothing. An earlier selection is not cleared.
    if (index < 0) index = 0;
    if (static_cast<std::size_t>(index) >= endGamePlatforms.size() || !endGamePlatforms[static_cast<std::size_t>(index)]) {
        Engine::Debug::LogError(Engine::Format("{0}: no platform {1} to select", gameObject()->name(), index));
        return;
    }
    endGamePlatforms[static_cast<std::size_t>(index)]->SetSelectedEndGamePlatform(true);
}

BaseEndGamePlatform* EndGamePlatformGenerator::CurrentSelectedEndGamePlatform() const {
    // Searches from the end, so with several platforms selected the highest index wins. The
    // decrement inside the condition lets the unsigned counter stop cleanly at 0.
    for (std::size_t i = endGamePlatforms.size(); i-- > 0;) {
        BaseEndGamePlatform* platform = endGamePlatforms[i].get();
        if (platform == nullptr || !platform->SelectedEndGamePlatform()) continue;
        // A selected last platform yields its neighbour instead: with five platforms, selecting
        // index 4 returns index 3, so the characters gather in front of the final platform. A lone
        // platform is returned itself.
        if (platform->IsLastPlatform() && endGamePlatforms.size() >= 2) return endGamePlatforms[endGamePlatforms.size() - 2].get();
        return platform;
    }
    return nullptr;
}

void EndGamePlatformGenerator::AddToContactedEndGamePlatformList(BaseEndGamePlatform* platform) {
    if (platform == nullptr) return;
    // Each platform is listed once, in order of first contact, so its character gets a group
    // animation a single time per call.
    for (const auto& known : contactedEndGamePlatforms)
        if (known.get() == platform) return;
    contactedEndGamePlatforms.emplace_back(platform);
}

// Reaches the characters of touched platforms only; platforms that are gone or have no character
// are skipped. The overload below also passes a flag value.
void EndGamePlatformGenerator::SetContactedCarriersAnimation(CharacterAnimType type) {
    for (const auto& platform : contactedEndGamePlatforms)
        if (platform && platform->CarrierController()) platform->CarrierController()->ControlAnimation(type);
}

void EndGamePlatformGenerator::SetContactedCarriersAnimation(CharacterAnimType type, bool value) {
    for (const auto& platform : contactedEndGamePlatforms)
        if (platform && platform->CarrierController()) platform->CarrierController()->ControlAnimation(type, value);
}

void EndGamePlatformGenerator::Describe(Engine::TypeBuilder<EndGamePlatformGenerator>& t) {
    t.Name(std::string(kTypeName))
        .Field("textDivider", &EndGamePlatformGenerator::textDivider)
        .Field("textPostfix", &EndGamePlatformGenerator::textPostfix)
        .Field("textPrefix", &EndGamePlatformGenerator::textPrefix)
        .Field("tweenController", &EndGamePlatformGenerator::tweenController)
        .Field("progressBarSettings", &EndGamePlatformGenerator::progressBarSettings);
}

// --- EndGameController ---

EndGameController::Ending EndGameController::EndingFor(float endGameIndex) {
    // Exact comparison is sound here because 1 and 2 have exact float representations. Other
    // values, such as 0, 1.5 or 3, give the default ending.
    if (endGameIndex == 1.0f) return Ending::Vip;
    if (endGameIndex == 2.0f) return Ending::Slap;
    return Ending::Default;
}

void EndGameController::Initialize() {
    // All endings are hidden before the choice, so the errors below leave none showing; a missing
    // object is not replaced by another ending.
    for (Engine::GameObject* ending : {vipEndGame.get(), slapEndGame.get(), defaultEndGame.get()})
        if (ending != nullptr) ending->SetActive(false);
    const HalvixFrameworkSettings* settings = RunnerSettingsSource();
    // Without settings the index is 0, which means the default ending.
    const Ending choice = EndingFor(settings ? settings->EndGameIndex() : 0.0f);
    Engine::GameObject* chosen = choice == Ending::Vip ? vipEndGame.get() : choice == Ending::Slap ? slapEndGame.get() : defaultEndGame.get();
    if (chosen == nullptr) {
        Engine::Debug::LogError("EndGameController: the chosen ending object is missing; the level has no ending platforms");
        return;
    }
    auto* positioner = chosen->GetComponent<Splines::SplinePositioner>();
    if (positioner == nullptr) {
        Engine::Debug::LogError(Engine::Format("EndGameController: {0} has no path positioner; it stays hidden", chosen->name()));
        return;
    }
    // The path is set before the percentage that refers to it; 1.0 is the end of the track. The
    // object is shown last, once it is in place.
    positioner->SetSpline(trackPath.get());
    positioner->SetPercent(1.0);
    chosen->SetActive(true);
}

void EndGameController::Describe(Engine::TypeBuilder<EndGameController>& t) {
    t.Name(std::string(kTypeName))
        .Field("trackPath", &EndGameController::trackPath)
        .Field("vipEndGame", &EndGameController::vipEndGame)
        .Field("slapEndGame", &EndGameController::slapEndGame)
        .Field("defaultEndGame", &EndGameController::defaultEndGame);
}

}  // namespace HalvixGames
