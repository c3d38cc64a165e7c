#pragma once
// Level endings: the level's end-game controller shows one of its three ending objects (default, VIP,
// slap) at the end of the track, chosen by the framework setting endGameIndex; each ending's platform
// generator numbers its scoring platforms, labels them with their scores, colours them in turn and lays out
// the drawn money pattern; each platform reacts once when the runner touches it.
//
// Authored values are guarded: a textDivider that is not positive, an empty colour list or a money pattern
// shorter than the platform row is logged once and the step that needs it is skipped or kept safe; the level
// still ends. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "effects/material.h"
#include "effects/particles.h"
#include "effects/renderer.h"
#include "effects/text_mesh.h"
#include "engine/asset.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "minigames/CarrierController.h"
#include "minigames/CharacterAnimType.h"
#include "runner/ITriggerable.h"
#include "runner/ProgressBar.h"
#include "spline/spline_computer.h"
#include "tween/ease.h"
#include "tween/tween.h"

namespace HalvixGames {

class BasePlayerController;
class EndGamePlatformGenerator;

/// The rows of one platform's money grid; an 'x' hides the piece at its place.
struct SubPattern {
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.SubPattern";
    std::vector<std::string> subPatternList;
    static void Describe(Engine::TypeBuilder<SubPattern>& t) {
        t.Name(std::string(kTypeName)).Field("subPatternList", &SubPattern::subPatternList);
    }
};

/// One money layout: one entry per platform but the last, in platform order.
struct Pattern {
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.Pattern";
    std::vector<SubPattern> patternList;
    static void Describe(Engine::TypeBuilder<Pattern>& t) {
        t.Name(std::string(kTypeName)).Field("patternList", &Pattern::patternList);
    }
};

/// Shared tween settings, colours and money layouts of the platforms (designer data asset).
class EndGameTweenController : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.EndGameTweenController";

    float flashEffectDuration = 0.1f;
    float flashEffectStartDelay = 0;
    Engine::Color flashColor = Engine::Color::white;
    float textScaleRelativeAmount = 0.2f;
    float textScaleDuration = 0.1f;
    float textScaleStartDelay = 0;
    Tweening::Ease textScaleEase = Tweening::Ease::OutQuad;
    std::vector<Engine::Color> colors;
    std::vector<Engine::Ref<Engine::Template>> moneyCollectableTemplates;
    std::vector<Pattern> moneyPatternList;

    static void Describe(Engine::TypeBuilder<EndGameTweenController>& t);
};

/// A scoring platform. Reacts to the runner once (isTriggered).
class BaseEndGamePlatform : public Engine::Component, public ITriggerable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.BaseEndGamePlatform";
    static constexpr std::string_view kAlbedoColor = "_AlbedoColor";

    /// Label = multiply followed by multiplierKey; platformScore = multiply.
    virtual void SetMultiplierText(int multiply, const std::string& multiplierKey);
    /// Label = prefix, multiply, multiplierKey; platformScore = multiply.
    virtual void SetMultiplierText(const std::string& prefix, int multiply, const std::string& multiplierKey);
    /// Stores the owner and copies its tween settings.
    virtual void SetEndGamePlatformGenerator(EndGamePlatformGenerator* generator);
    /// Touch feedback: confetti, flash, label pulse, light haptic.
    virtual void Complete();
    /// At once, except on the last platform (which keeps its authored colour).
    virtual void SetMeshColor(const Engine::Color& color);
    virtual void PlayFlashEffect();
    virtual Tweening::Tween SetAlbedoColor(const Engine::Color& color, float duration);
    virtual Tweening::Tween ScaleText();
    virtual void SpawnMoney(const Engine::Template* money, const SubPattern& subPattern) { (void)money, (void)subPattern; }
    void TriggerEnter(BasePlayerController*) override {}
    void TriggerStay(BasePlayerController*) override {}
    void TriggerExit(BasePlayerController*) override {}
    void SetId(int value) { id = value; }

    int Id() const { return id; }
    float PlatformScore() const { return platformScore; }
    bool IsLastPlatform() const { return isLastPlatform; }
    bool SelectedEndGamePlatform() const { return selectedEndGamePlatform; }
    void SetSelectedEndGamePlatform(bool value) { selectedEndGamePlatform = value; }
    bool IsTriggered() const { return isTriggered; }
    ::HalvixGames::CarrierController* CarrierController() const { return carrierController.get(); }
    Engine::Transform* RightPoint() const { return rightPoint.get(); }
    Engine::Transform* LeftPoint() const { return leftPoint.get(); }
    Effects::TextMesh3D* MultiplierText() const { return multiplierText.get(); }
    /// The platform colour (the mesh's "_AlbedoColor"); white without a renderer.
    Engine::Color MeshColor() const;
    EndGamePlatformGenerator* Generator() const { return endGamePlatformGenerator.get(); }

    static void Describe(Engine::TypeBuilder<BaseEndGamePlatform>& t);

protected:
    Effects::Material* PlatformMaterial() const;

    Engine::Ref<::HalvixGames::CarrierController> carrierController;
    bool selectedEndGamePlatform = false;
    bool isLastPlatform = false;
    float platformScore = 0;
    std::vector<Engine::Ref<Effects::ParticleSystem>> confettiParticles;
    Engine::Ref<Engine::Transform> rightPoint;
    Engine::Ref<Engine::Transform> leftPoint;
    Engine::Ref<Effects::TextMesh3D> multiplierText;
    Engine::Ref<Effects::MeshRenderer> endGameMeshRenderer;
    Engine::Ref<EndGameTweenController> tweenController;
    Engine::Ref<EndGamePlatformGenerator> endGamePlatformGenerator;
    Engine::Ref<BasePlayerController> basePlayerController;
    int id = 0;
    bool isTriggered = false;
};

/// The platform of the default ending: its character walks beside or behind the chosen platform.
class EndGamePlatform : public BaseEndGamePlatform {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.EndGamePlatform";
    void TriggerEnter(BasePlayerController* basePlayerController) override;
    /// A speed-based walk of the character (units per second) with its "Run" flag on while it walks, then a
    /// 1 s turn towards the runner.
    void CarrierControllerMove(const Engine::Vector3& target, float speed, float delay, Tweening::Ease ease);
    static void Describe(Engine::TypeBuilder<EndGamePlatform>& t);
};

class EndGamePlatformGenerator : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.EndGamePlatformGenerator";
    static constexpr int kHighestHairStep = 14;

    /// Lays out the platforms, then the money.
    void Start() override;
    /// Platform layout: numbers, scores, labels and colours, in child order.
    void LayoutPlatforms();
    /// Draws one money pattern and hands each platform but the last its entry.
    void LayoutMoney();
    /// The score step (InitialLength + 14 x LengthPerCollectable) / textDivider, truncated; 0 (logged)
    /// for a divider that is not positive, missing settings or a result that is not a finite int.
    int ScoreStep() const;

    /// Selects the platform at that index (negative reads as 0; past the end is logged and ignored).
    void SelectPlatform(int clampEndGamePlatformIndex);
    /// The selected platform of highest index; when that is the last platform, the one before it. Null
    /// when none is selected.
    BaseEndGamePlatform* CurrentSelectedEndGamePlatform() const;
    void AddToContactedEndGamePlatformList(BaseEndGamePlatform* platform);
    void SetContactedCarriersAnimation(CharacterAnimType type);
    void SetContactedCarriersAnimation(CharacterAnimType type, bool value);

    const std::vector<Engine::Ref<BaseEndGamePlatform>>& EndGamePlatforms() const { return endGamePlatforms; }
    const std::vector<Engine::Ref<BaseEndGamePlatform>>& ContactedEndGamePlatforms() const { return contactedEndGamePlatforms; }
    EndGameTweenController* TweenController() const { return tweenController.get(); }
    ProgressBarSettings* ProgressSettings() const { return progressBarSettings.get(); }

    static void Describe(Engine::TypeBuilder<EndGamePlatformGenerator>& t);

private:
    float textDivider = 1;
    std::string textPostfix;
    std::string textPrefix;
    Engine::Ref<EndGameTweenController> tweenController;
    Engine::Ref<ProgressBarSettings> progressBarSettings;
    std::vector<Engine::Ref<BaseEndGamePlatform>> endGamePlatforms;
    std::vector<Engine::Ref<BaseEndGamePlatform>> contactedEndGamePlatforms;
    bool laidOut = false;
};

/// One per level: shows the ending chosen by endGameIndex at the end of the track.
class EndGameController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.EndGameController";
    enum class Ending { Default, Vip, Slap };

    /// Default for any value but exactly 1 (VIP) or 2 (slap).
    static Ending EndingFor(float endGameIndex);
    /// Hides all three, then pins the chosen one to the end of the track and shows it. An ending without
    /// a path positioner stays hidden (logged).
    void Initialize();
    void Awake() override { Initialize(); }

    Engine::GameObject* VipEndGame() const { return vipEndGame.get(); }
    Engine::GameObject* SlapEndGame() const { return slapEndGame.get(); }
    Engine::GameObject* DefaultEndGame() const { return defaultEndGame.get(); }
    void SetVipEndGame(Engine::GameObject* go) { vipEndGame = go; }
    void SetSlapEndGame(Engine::GameObject* go) { slapEndGame = go; }
    void SetDefaultEndGame(Engine::GameObject* go) { defaultEndGame = go; }
    Splines::SplineComputer* TrackPath() const { return trackPath.get(); }
    void SetTrackPath(Splines::SplineComputer* path) { trackPath = path; }

    static void Describe(Engine::TypeBuilder<EndGameController>& t);

private:
    Engine::Ref<Splines::SplineComputer> trackPath;
    Engine::Ref<Engine::GameObject> vipEndGame;
    Engine::Ref<Engine::GameObject> slapEndGame;
    Engine::Ref<Engine::GameObject> defaultEndGame;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::SubPattern);
HX_REGISTER(HalvixGames::Pattern);
HX_REGISTER(HalvixGames::EndGameTweenController);
HX_REGISTER(HalvixGames::BaseEndGamePlatform);
HX_REGISTER(HalvixGames::EndGamePlatform);
HX_REGISTER(HalvixGames::EndGamePlatformGenerator);
HX_REGISTER(HalvixGames::EndGameController);
