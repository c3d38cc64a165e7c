#pragma once
// Hand tutorials: panels that show a pointing hand with a drop shadow and an optional text bubble and play
// a looping gesture. Tap, tap-and-hold and slide build one tween sequence keyed by the hand container
// (tap, tap-and-hold and a Restart slide start the next loop from the sequence's end, moving the whole
// tutorial to its next position first; a PingPong slide loops inside its sequence); the figure-eight asks
// the animator among its children to play and loops there (HandEightPath draws the path headless); the
// text tutorial only shows its bubble. TutorialService makes tutorials from templates under its canvas;
// the caller sets properties after Create and calls Appear and Disappear. Editor values of the settings
// are replaced by the defaults when a tutorial wakes.
// Main thread only; everything is callback-safe.

#include <string>
#include <string_view>
#include <vector>

#include "effects/animator.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "foundation/BaseService.h"
#include "foundation/IRepositionable.h"
#include "interface/BasePanel.h"
#include "interface/PanelService.h"
#include "tasks/routine.h"
#include "tween/ease.h"
#include "tween/tween.h"

namespace HalvixGames {

/// Marker of hand-tutorial panels.
class IHandTutorial {
public:
    virtual ~IHandTutorial() = default;
};

enum class RepeatType { PingPong = 0, Restart = 1 };
void DescribeEnum(Engine::EnumBuilder<RepeatType>& e);
/// A catalogue of tutorial kinds; nothing reads it.
enum class TutorialType { Tap = 1, EightMove = 2, SlideToStart = 3, Swipe = 4, TapRandomPosition = 5 };

class BaseHandTutorial : public BasePanel, public IHandTutorial {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.TutorialSystem.BaseHandTutorial";

    float Duration() const { return duration; }
    void SetDuration(float v) { duration = v; }
    float Scale() const { return scale; }
    void SetScale(float v) { scale = v; }
    float Rotation() const { return rotation; }
    void SetRotation(float v) { rotation = v; }
    float DelayBetweenLoops() const { return delayBetweenLoops; }
    void SetDelayBetweenLoops(float v) { delayBetweenLoops = v; }
    HalvixGames::RepeatType RepeatType() const { return repeatType; }
    void SetRepeatType(HalvixGames::RepeatType v) { repeatType = v; }
    const std::string& Text() const { return text; }
    void SetTextValue(std::string v) { text = std::move(v); }
    Engine::Vector2 TextOffset() const { return textOffset; }
    void SetTextOffset(const Engine::Vector2& v) { textOffset = v; }
    Tweening::Ease Ease() const { return ease; }
    void SetEase(Tweening::Ease v) { ease = v; }
    /// The next position: (0, 0) for an empty list; in order, the index first advances (so the first read
    /// of two or more positions gives index 1); otherwise a uniformly drawn entry. Every read moves on.
    Engine::Vector2 AppearPosition();
    /// Replaces the list by this one position.
    void SetAppearPosition(const Engine::Vector2& p) { appearPositions = {p}; }
    const std::vector<Engine::Vector2>& AppearPositions() const { return appearPositions; }
    void SetAppearPositions(std::vector<Engine::Vector2> list) { appearPositions = std::move(list); }
    bool AppearInOrder() const { return appearInOrder; }
    void SetAppearInOrder(bool v) { appearInOrder = v; }

    Engine::RectTransform* HandContainer() const { return handContainer.get(); }
    Engine::Image* HandImage() const { return handImage.get(); }
    Engine::Image* ShadowImage() const { return shadowImage.get(); }
    Engine::Image* TextArea() const { return textArea.get(); }
    Engine::TextLabel* TextMesh() const { return textMesh.get(); }
    /// The parts, for tutorials built in code (templates author them).
    void SetParts(Engine::Image* hand, Engine::Image* shadow, Engine::RectTransform* container, Engine::Image* bubble,
                  Engine::TextLabel* label) {
        handImage = hand;
        shadowImage = shadow;
        handContainer = container;
        textArea = bubble;
        textMesh = label;
    }

    virtual void SetDefaults();
    virtual void PlayHandAnimation(bool isFirst) = 0;
    /// Shows the bubble for a text that is not blank (hides it otherwise), then CRUpdateText as a routine.
    virtual void SetText(const std::string& targetText, bool withAnimation);
    virtual Tasks::Routine CRUpdateText(std::string targetText, bool withAnimation);

    /// Kill the hand container's tweens, the defaults, the image refresh.
    void OnSpawn();
    void OnDespawn();

    void OnDestroy() override;
    static void Describe(Engine::TypeBuilder<BaseHandTutorial>& t);

protected:
    void Initialize() override { SetDefaults(); }
    void PreAppear() override;
    void PreDisappear() override;
    /// Both images at their native sizes, pivots from the hand sprite's pivot.
    void RefreshHandImage();
    /// The base defaults without the image refresh.
    void SetBaseDefaults();
    /// Kills the hand container's tweens and puts it at the tutorial's scale.
    void ResetHand();
    /// The hand at alpha 1 and the shadow at 0.25, at once.
    void ShowHand();
    /// A new sequence keyed by the hand container.
    Tweening::Sequence NewHandSequence();
    Engine::Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(const Engine::Vector2& p);
    /// The tutorial's own rectangle to p in seconds (a step of the next loop).
    Tweening::Tween MoveTutorial(const Engine::Vector2& p, float seconds);
    /// Scale of the hand container to value.
    Tweening::Tween ScaleHand(float value, float seconds);
    Tweening::Tween MoveShadow(const Engine::Vector2& p, float seconds);
    Tweening::Tween FadeImage(Engine::Image* image, float alpha, float seconds);

    Engine::Ref<Engine::Image> handImage;
    Engine::Ref<Engine::Image> shadowImage;
    Engine::Ref<Engine::RectTransform> handContainer;
    Engine::Ref<Engine::Image> textArea;
    Engine::Ref<Engine::TextLabel> textMesh;

    float duration = 1.0f;
    float scale = 1.0f;
    float rotation = 0.0f;
    float delayBetweenLoops = 0.5f;
    HalvixGames::RepeatType repeatType = HalvixGames::RepeatType::PingPong;
    std::string text;
    Engine::Vector2 textOffset{0, -150};
    Tweening::Ease ease = Tweening::Ease::InOutSine;
    std::vector<Engine::Vector2> appearPositions{Engine::Vector2{0, 0}};
    bool appearInOrder = true;
    int currentPositionIndex = 0;
};

class TapHandTutorial : public BaseHandTutorial {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.TutorialSystem.TapHandTutorial";
    void SetDefaults() override;
    void PlayHandAnimation(bool isFirst) override;
    static void Describe(Engine::TypeBuilder<TapHandTutorial>& t);
};

class TapAndHoldHandTutorial : public BaseHandTutorial {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.TutorialSystem.TapAndHoldHandTutorial";
    Engine::Image* CircleImage() const { return circleImage.get(); }
    void SetCircleImage(Engine::Image* image) { circleImage = image; }
    void SetDefaults() override;
    void PlayHandAnimation(bool isFirst) override;
    static void Describe(Engine::TypeBuilder<TapAndHoldHandTutorial>& t);

private:
    Engine::Ref<Engine::Image> circleImage;
};

class SlideHandTutorial : public BaseHandTutorial {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.TutorialSystem.SlideHandTutorial";
    /// The slide's end as an anchored position of the tutorial.
    Engine::Vector2 To{200, 0};
    bool HasTapAnimation = true;
    void SetDefaults() override;
    void PlayHandAnimation(bool isFirst) override;
    static void Describe(Engine::TypeBuilder<SlideHandTutorial>& t);
};

class EightSlideHandTutorial : public BaseHandTutorial {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.TutorialSystem.EightSlideHandTutorial";
    void SetDefaults() override;
    void PlayHandAnimation(bool isFirst) override;
    /// The animator among its children (found on first use and kept), or null.
    Effects::Animator* HandAnimator();
    static void Describe(Engine::TypeBuilder<EightSlideHandTutorial>& t);

private:
    Engine::Ref<Effects::Animator> animator_;
};

class TextTutorial : public BaseHandTutorial, public IRepositionable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.TutorialSystem.TextTutorial";
    void SetDefaults() override;
    void PlayHandAnimation(bool) override {}
    /// Follows anchor: stores it and takes its local position as the one appear position.
    void SetAnchor(Engine::RectTransform* anchor);
    void Reposition() override;
    static void Describe(Engine::TypeBuilder<TextTutorial>& t);

protected:
    void PreAppear() override;
    void PreDisappear() override;

private:
    Engine::Ref<Engine::RectTransform> anchorRT;
};

/// The figure-eight gesture of the template's animator, drawn headless: while its animator has been asked
/// to play, the target rectangle runs a figure-eight (a lemniscate of width x height around its start
/// position), one loop per second at animator speed 1.
class HandEightPath : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.TutorialSystem.HandEightPath";
    Engine::Ref<Engine::RectTransform> target;
    Engine::Vector2 size{200, 100};
    /// Loops played so far (fractional).
    double Phase() const { return phase_; }
    /// The offset from the start position at a phase (loops).
    Engine::Vector2 OffsetAt(double phase) const;
    void Update() override;
    static void Describe(Engine::TypeBuilder<HandEightPath>& t);

private:
    Engine::Ref<Effects::Animator> animator_;
    double phase_ = 0.0;
};

class TutorialService : public BaseService<TutorialService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.TutorialSystem.TutorialService";
    static constexpr std::string_view kMissingTemplate =
        "Hand tutorial prefab can not be found on handTutorialPrefabs List. Please add prefab to list on TutorialService!";

    void Initialize() override;
    Engine::Canvas* Canvas();
    void SetCanvas(Engine::Canvas* canvas) { canvas_ = canvas; }
    std::vector<Engine::Ref<BaseHandTutorial>>& HandTutorialTemplates() { return templates_; }
    /// The live tutorials of the panel service, a new list per call.
    std::vector<IHandTutorial*> HandTutorials() const;

    template <class T>
    T* Create(Engine::Canvas* canvas = nullptr, IHandTutorial* tutorialTemplate = nullptr) {
        return CreateFromTemplates<T>(templates_, dynamic_cast<IPanel*>(tutorialTemplate), canvas ? canvas : Canvas(),
                                      kMissingTemplate);
    }

    static void Describe(Engine::TypeBuilder<TutorialService>& t);

private:
    std::vector<Engine::Ref<BaseHandTutorial>> templates_;
    Engine::Ref<Engine::Canvas> canvas_;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BaseHandTutorial);
HX_REGISTER(HalvixGames::TapHandTutorial);
HX_REGISTER(HalvixGames::TapAndHoldHandTutorial);
HX_REGISTER(HalvixGames::SlideHandTutorial);
HX_REGISTER(HalvixGames::EightSlideHandTutorial);
HX_REGISTER(HalvixGames::TextTutorial);
HX_REGISTER(HalvixGames::HandEightPath);
HX_REGISTER(HalvixGames::TutorialService);
