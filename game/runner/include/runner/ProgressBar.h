#pragma once
// The hair-length label floating above the runner's hair. It counts to the new length when the hair gains
// or loses a step, shows an in-between length while the hair grows on a carrier, follows the runner and
// rises and sinks with the hair's reference point. Its length value is the level's score; it also keeps
// the money collected on the track. StandardProgressBar is a second kind, a fill bar pinned to a character.
//
// Main thread only; every member may be called from inside callbacks (contacts, tween callbacks).

#include <string>
#include <string_view>

#include "effects/constraints.h"
#include "effects/material.h"
#include "effects/text_mesh.h"
#include "engine/asset.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "tween/ease.h"
#include "tween/tween.h"

namespace HalvixGames {

class BasePlayerController;

/// Designer data: the length rule of the label. Length of step i = InitialLength + LengthPerCollectable * i.
class ProgressBarSettings : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ProgressBarSettings";

    /// Appended to the number with no blank between.
    const std::string& PostFix() const { return _postFix; }
    void SetPostFix(std::string value) { _postFix = std::move(value); }
    /// The length shown for step 0.
    float InitialLength() const { return _initialLength; }
    void SetInitialLength(float value) { _initialLength = value; }
    /// The length one step adds.
    float LengthPerCollectable() const { return _lengthPerCollectable; }
    void SetLengthPerCollectable(float value) { _lengthPerCollectable = value; }

    static void Describe(Engine::TypeBuilder<ProgressBarSettings>& t);

private:
    std::string _postFix;
    float _initialLength = 0.0f;
    float _lengthPerCollectable = 0.0f;
};

/// The label's abstract base: the length value and the money value.
class BaseProgressBar : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.BaseProgressBar";

    /// The hair length the label holds (the level's score).
    float CurrentProgressBarValue() const { return _currentProgressBarValue; }
    void SetCurrentProgressBarValue(float value);
    /// Money collected on the track.
    float CurrentMoneyProgressBarValue() const { return _currentMoneyProgressBarValue; }
    void SetCurrentMoneyProgressBarValueField(float value) { _currentMoneyProgressBarValue = value; }

    /// Binds the label to the runner and its current hair.
    virtual void SetProgressBar(BasePlayerController* basePlayerController) = 0;
    virtual void ChangeProgressBarValue(float impactValue, float duration) = 0;
    /// Does nothing in the base.
    virtual void SetCharacterNameText(const std::string& characterName) { (void)characterName; }

    /// Raised with the new length each time CurrentProgressBarValue changes (observers: the command line's
    /// account, tests). Handlers must not change the value.
    Engine::Event<float>& ValueChanged() { return _valueChanged; }

    static void Describe(Engine::TypeBuilder<BaseProgressBar>& t);

protected:
    float _currentProgressBarValue = 0.0f;
    float _currentMoneyProgressBarValue = 0.0f;

private:
    Engine::Event<float> _valueChanged;
};

class ProgressBarController : public BaseProgressBar {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ProgressBarController";
    /// Uniform scale the label shows at.
    static constexpr float kShownScale = 0.007f;
    /// Follow rate after binding, and while the hair moves onto a carrier.
    static constexpr float kDefaultLerpSpeed = 1.5f;
    /// Extra height above the reference for afro hair.
    static constexpr float kAfroHairOffset = 0.3f;
    /// Length of a count.
    static constexpr float kCountDuration = 0.3f;
    /// Carrier growth's amount (0..10) at which the step being grown counts as complete; a hair reports
    /// exactly 10 then, the margin only absorbs rounding in the afro's scale arithmetic.
    static constexpr float kGrownAmount = 10.0f - 1e-3f;

    ~ProgressBarController() override;

    /// Moves the label with the runner and the hair (the runner has no hook for it, so the label runs it
    /// itself once bound).
    void LateUpdate() override { FollowUpdate(); }

    /// Binds to the runner and the reference point of its current hair (through the runner's hair
    /// component), takes the afro offset, then SetDefault. Null runner: nothing.
    void SetProgressBar(BasePlayerController* basePlayerController) override;
    /// Does nothing.
    void ChangeProgressBarValue(float impactValue, float duration) override;
    /// Follow rate back to 1.5; snaps the label above the runner at the reference height; scales it in.
    void SetDefault();
    /// One frame of the follow; nothing without a reference point or runner.
    void FollowUpdate();
    /// Sets the length of partIndex and counts the text to it from the previous target over 0.3 s; the
    /// running count is killed first.
    void UpdateHairLengthText(int partIndex);
    /// Carrier growth: the text shows the in-between length at once; the value follows the completed step
    /// (partIndex itself once amount reaches 10). amount is the grown share of the step on a 0..10 scale.
    void UpdateAutoGrowHairLengthText(int partIndex, float blendValue, float amount);
    /// Scale tween of the label (bound to it).
    void ScaleTransform(float endValue, Tweening::Ease ease, float duration);
    /// Carrier material when true, default material when false.
    void ChangeTextColor(bool isCarrierActive);
    /// Adds impactValue to the money total (non-finite values are refused with a warning).
    void SetCurrentMoneyProgressBarValue(float impactValue);
    /// Sets the follow rate (per second).
    void ChangeLerpSpeed(float value) { _lerpSpeed = value; }

    /// Length of step partIndex by the settings (0 without settings).
    float LengthOf(int partIndex) const;
    /// The text as shown now (empty without a text label).
    std::string Text() const;

    ProgressBarSettings* Settings() const { return _progressBarSettings.get(); }
    void SetSettings(ProgressBarSettings* settings) { _progressBarSettings = settings; }
    Effects::TextMesh3D* HairLengthText() const { return _hairLengthText.get(); }
    void SetHairLengthText(Effects::TextMesh3D* text) { _hairLengthText = text; }
    void SetMaterials(Effects::Material* defaultMaterial, Effects::Material* carrierMaterial) {
        _defaultMaterial = defaultMaterial;
        _carrierMaterial = carrierMaterial;
    }
    float LerpSpeed() const { return _lerpSpeed; }
    float AfroHairOffset() const { return _afroHairOffset; }
    Engine::Transform* Parent() const { return _parent.get(); }
    BasePlayerController* Runner() const { return _basePlayerController.get(); }
    /// The running count (inactive when none).
    Tweening::Sequence CountSequence() const { return _sequence; }

    static void Describe(Engine::TypeBuilder<ProgressBarController>& t);

private:
    void ShowNumber(float value);

    float _heigthWithHuman = 0.0f;
    float _heigthWithoutHuman = 0.0f;
    float _oldProgressBarValue = 0.0f;
    Tweening::Sequence _sequence;
    Engine::Ref<Effects::Material> _defaultMaterial;
    Engine::Ref<Effects::Material> _carrierMaterial;
    Engine::Ref<ProgressBarSettings> _progressBarSettings;
    Engine::Ref<Effects::TextMesh3D> _hairLengthText;
    Engine::Ref<Engine::Transform> _parent;
    float _lerpSpeed = kDefaultLerpSpeed;
    float _afroHairOffset = 0.0f;
    Engine::Ref<BasePlayerController> _basePlayerController;
    Engine::Vector3 _targetPosition;
};

/// A fill bar pinned to a character through a parent constraint; no code of the game creates or calls it.
class StandardProgressBar : public BaseProgressBar {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.StandardProgressBar";

    ~StandardProgressBar() override;
    /// The fill goes to 0 (a zero-length tween); a running sequence is killed without completing and
    /// replaced by an empty one; the parent constraint is taken from the bar's object.
    void Awake() override;
    /// The runner's transform becomes a source of the parent constraint (weight 1). Nothing without a
    /// runner or a constraint.
    void SetProgressBar(BasePlayerController* basePlayerController) override;
    /// Does nothing.
    void ChangeProgressBarValue(float impactValue, float duration) override;
    /// Sets the name text when there is one.
    void SetCharacterNameText(const std::string& characterName) override;

    Engine::Image* FilledImage() const { return _filledImage.get(); }
    void SetFilledImage(Engine::Image* image) { _filledImage = image; }
    Engine::TextLabel* CharacterNameText() const { return _characterNameText.get(); }
    void SetCharacterNameTextLabel(Engine::TextLabel* label) { _characterNameText = label; }
    Effects::ParentConstraint* ParentConstraint() const { return _parentConstraint.get(); }
    Tweening::Sequence ProgressBarValueSequence() const { return _progressBarValueSequence; }

    static void Describe(Engine::TypeBuilder<StandardProgressBar>& t);

private:
    Engine::Ref<Engine::Image> _filledImage;
    Engine::Ref<Engine::TextLabel> _characterNameText;
    float _oldCurrentProgressBarValue = 0.0f;
    Engine::Ref<Effects::ParentConstraint> _parentConstraint;
    Tweening::Sequence _progressBarValueSequence;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ProgressBarSettings);
HX_REGISTER(HalvixGames::BaseProgressBar);
HX_REGISTER(HalvixGames::ProgressBarController);
HX_REGISTER(HalvixGames::StandardProgressBar);
