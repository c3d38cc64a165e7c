/*
 * Shows the runner's hair length as a floating number and keeps the matching score in a shared
 * base class. SetProgressBar binds the runner and the hair's reference transform, and FollowUpdate
 * does nothing until both are there. Length reports then take one of two paths:
 * UpdateHairLengthText sets the score at once and lets a tween count the label towards it, while
 * UpdateAutoGrowHairLengthText writes the label directly and moves the score in whole steps.
 * StandardProgressBar is the other kind of bar and follows the runner through a parent constraint.
 */
#include "runner/ProgressBar.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "runner/BasePlayerController.h"
#include "runner/PlayerHairController.h"
#include "runner/hair/SphereHair.h"
#include "tween/shortcuts.h"
#include "tween/ui_shortcuts.h"

namespace HalvixGames {

void ProgressBarSettings::Describe(Engine::TypeBuilder<ProgressBarSettings>& t) {
    t.Name(std::string(kTypeName))
        .Field("_postFix", &ProgressBarSettings::_postFix)
        .Field("_initialLength", &ProgressBarSettings::_initialLength)
        .Field("_lengthPerCollectable", &ProgressBarSettings::_lengthPerCollectable);
}

// An unchanged value raises no event, so reports repeated every frame do not reach the listeners.
// The field is written before the event, so a listener that reads it back gets the new value.
void BaseProgressBar::SetCurrentProgressBarValue(float value) {
    if (value == _currentProgressBarValue) return;
    _currentProgressBarValue = value;
    _valueChanged.Raise(value);
}

void BaseProgressBar::Describe(Engine::TypeBuilder<BaseProgressBar>& t) {
    t.Name(std::string(kTypeName))
        .Field("_currentProgressBarValue", &BaseProgressBar::_currentProgressBarValue)
        .Field("_currentMoneyProgressBarValue", &BaseProgressBar::_currentMoneyProgressBarValue);
}

// A count may still be running when the bar is destroyed, and its target is this object.
ProgressBarController::~ProgressBarController() {
    if (_sequence.IsActive()) _sequence.Kill();
}

// The length grows in a straight line from the initial length. With an initial length of 10 and 5
// per collectable, part 0 gives 10 and part 3 gives 25. Without settings every index gives 0.
float ProgressBarController::LengthOf(int partIndex) const {
    const ProgressBarSettings* settings = _progressBarSettings.get();
    if (settings == nullptr) return 0.0f;
    return settings->InitialLength() + settings->LengthPerCollectable() * static_cast<float>(partIndex);
}

std::string ProgressBarController::Text() const {
    const Effects::TextMesh3D* text = _hairLengthText.get();
    return text ? text->text() : std::string();
}

void ProgressBarController::ShowNumber(float value) {
    Effects::TextMesh3D* text = _hairLengthText.get();
    if (text == nullptr) return;
    const ProgressBarSettings* settings = _progressBarSettings.get();
    // RoundToInt halves to even and guards non-finite and out-of-range values.
    char digits[16];
    // A 32-bit int takes at most 11 characters with its sign, so the 16 bytes suffice and the
    // result's error code needs no check.
    const auto written = std::to_chars(digits, digits + sizeof digits, Engine::Mathf::RoundToInt(value));
    const std::string_view number(digits, static_cast<std::size_t>(written.ptr - digits));
    const std::string_view postFix = settings ? std::string_view(settings->PostFix()) : std::string_view();
    // The label is set each frame while the hair grows, mostly to the text it already shows.
    const std::string& shown = text->text();
    // The size test is what makes the two partial tests add up to full equality. Without it, a
    // shown "120cm" would pass for number "12" and postfix "cm", and the label would not be
    // updated.
    if (shown.size() == number.size() + postFix.size() && shown.starts_with(number) && shown.ends_with(postFix)) return;
    std::string label;
    label.reserve(number.size() + postFix.size());
    label.append(number).append(postFix);
    text->SetText(std::move(label));
}

void ProgressBarController::SetProgressBar(BasePlayerController* basePlayerController) {
    if (basePlayerController == nullptr) return;
    _basePlayerController = basePlayerController;
    _lerpSpeed = kDefaultLerpSpeed;
    IHairOperation* hair = nullptr;
    if (auto* playerHair = basePlayerController->gameObject()->GetComponent<PlayerHairController>())
        hair = playerHair->CurrentIHairOperation();
    // Without a hair the reference is null. SetDefault then skips the placing, and FollowUpdate
    // leaves the bar where it is.
    _parent = hair ? hair->GetProgressBarReferenceTransform() : nullptr;
    // A dynamic_cast of a null hair gives null, so that case also ends with an offset of 0.
    _afroHairOffset = dynamic_cast<AfroHairController*>(hair) != nullptr ? kAfroHairOffset : 0.0f;
    // Comes last because it reads the runner and the reference transform stored above.
    SetDefault();
}

void ProgressBarController::ChangeProgressBarValue(float, float) {}

// Snaps the bar into place instead of easing it there, and leaves _targetPosition as the starting
// point for FollowUpdate. The afro offset is not part of this position, so with an afro the bar
// rises to its final height over the following frames. The scale tween runs even when there is
// nothing to place the bar by.
void ProgressBarController::SetDefault() {
    _lerpSpeed = kDefaultLerpSpeed;
    Engine::Transform* parent = _parent.get();
    BasePlayerController* runner = _basePlayerController.get();
    if (parent != nullptr && runner != nullptr) {
        const Engine::Vector3 runnerPosition = runner->transform()->position();
        _targetPosition = Engine::Vector3(runnerPosition.x, parent->position().y, runnerPosition.z);
        transform()->SetPosition(_targetPosition);
    }
    ScaleTransform(kShownScale, Tweening::Ease::OutBack, 0.3f);
}

void ProgressBarController::FollowUpdate() {
    Engine::Transform* parent = _parent.get();
    BasePlayerController* runner = _basePlayerController.get();
    if (parent == nullptr || runner == nullptr) return;
    const Engine::Vector3 runnerPosition = runner->transform()->position();
    // Sideways and forward the bar sticks to the runner exactly, and only the height is eased. At
    // a lerp speed of 5 and a frame of 0.02 seconds it closes a tenth of the height gap.
    _targetPosition.x = runnerPosition.x;
    _targetPosition.z = runnerPosition.z;
    _targetPosition.y = Engine::Mathf::Lerp(_targetPosition.y, parent->position().y + _afroHairOffset,
                                            Engine::Time::deltaTime() * _lerpSpeed);
    transform()->SetPosition(_targetPosition);
}

void ProgressBarController::UpdateHairLengthText(int partIndex) {
    // The old score has to be saved before the next line replaces it, as the count runs from one
    // to the other. When a count is cut short, the new one therefore starts at the previous score
    // and not at the number on screen.
    _oldProgressBarValue = _currentProgressBarValue;
    SetCurrentProgressBarValue(LengthOf(partIndex));
    // Two counts at once would both write the label, so the earlier one has to go first.
    if (_sequence.IsActive()) _sequence.Kill();
    _sequence = Tweening::NewSequence();
    const float target = _currentProgressBarValue;
    // The callbacks hold this reference instead of a bare pointer and test it each time they run,
    // since the bar may be gone by then.
    Engine::Ref<ProgressBarController> self(this);
    _sequence.Append(Tweening::Value(_oldProgressBarValue, target, kCountDuration, [self](float value) {
                         if (ProgressBarController* bar = self.get()) {
                             bar->_oldProgressBarValue = value;
                             bar->ShowNumber(value);
                         }
                     }).SetEase(Tweening::Ease::Linear));
    _sequence.OnComplete([self] {
        ProgressBarController* bar = self.get();
        Effects::TextMesh3D* text = bar ? bar->_hairLengthText.get() : nullptr;
        if (text == nullptr) return;
        Engine::Transform* textTransform = text->transform();
        Tweening::PunchScale(textTransform, textTransform->localScale(), 0.25f, 1, 1.0f);
    });
    _sequence.SetTarget(this);
    _sequence.Play();
}

void ProgressBarController::UpdateAutoGrowHairLengthText(int partIndex, float blendValue, float amount) {
    (void)blendValue;
    // Growth towards a part starts from the length of the part below it. With an initial length of
    // 10, 5 per collectable, part 3 and an amount of 4, the label value is 20 + 4 * 5 / 10 = 22,
    // while the score stays at 20 until the amount reaches kGrownAmount and then becomes 25. Part
    // 0 has nothing below it and serves as its own base.
    const int below = partIndex > 0 ? partIndex - 1 : partIndex;
    const ProgressBarSettings* settings = _progressBarSettings.get();
    const float perStep = settings ? settings->LengthPerCollectable() : 0.0f;
    // The in-between amount arrives on a 0..10 scale and is shown in label units. The score follows what
    // the player sees: the step below while it grows, the step itself in the frame its growth completes
    // (the last step's completion is the final report, so a lag there would never be made up).
    ShowNumber(LengthOf(below) + amount * perStep / 10.0f);
    SetCurrentProgressBarValue(LengthOf(amount >= kGrownAmount ? partIndex : below));
}

void ProgressBarController::ScaleTransform(float endValue, Tweening::Ease ease, float duration) {
    Tweening::Scale(transform(), endValue, duration).SetEase(ease);
}

void ProgressBarController::ChangeTextColor(bool isCarrierActive) {
    if (Effects::TextMesh3D* text = _hairLengthText.get())
        text->SetFontSharedMaterial(isCarrierActive ? _carrierMaterial.get() : _defaultMaterial.get());
}

// Adds to a running total instead of replacing it: 5 followed by 3 leaves 8. Non-finite input is
// refused because a NaN, once added, would stay in the total for good. No event is raised here,
// unlike for the length score.
void ProgressBarController::SetCurrentMoneyProgressBarValue(float impactValue) {
    if (!std::isfinite(impactValue)) {
        Engine::Debug::LogWarning("ProgressBarController: a money value that is not a number was ignored.");
        return;
    }
    _currentMoneyProgressBarValue += impactValue;
}

void ProgressBarController::Describe(Engine::TypeBuilder<ProgressBarController>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseProgressBar>()
        .Field("_heigthWithHuman", &ProgressBarController::_heigthWithHuman)
        .Field("_heigthWithoutHuman", &ProgressBarController::_heigthWithoutHuman)
        .Field("_defaultMaterial", &ProgressBarController::_defaultMaterial)
        .Field("_carrierMaterial", &ProgressBarController::_carrierMaterial)
        .Field("_progressBarSettings", &ProgressBarController::_progressBarSettings)
        .Field("_hairLengthText", &ProgressBarController::_hairLengthText)
        .Field("_lerpSpeed", &ProgressBarController::_lerpSpeed);
}

// --- StandardProgressBar ---

StandardProgressBar::~StandardProgressBar() {
    if (_progressBarValueSequence.IsActive()) _progressBarValueSequence.Kill();
}

// The constraint is cached here, so SetProgressBar has no effect when it is called before Awake.
// The fill tween has no duration and serves to empty the bar.
void StandardProgressBar::Awake() {
    if (Engine::Image* image = _filledImage.get()) Tweening::FillAmount(image, 0.0f, 0.0f);
    if (_progressBarValueSequence.IsActive()) _progressBarValueSequence.Kill();
    _progressBarValueSequence = Tweening::NewSequence().SetTarget(this);
    _parentConstraint = GetComponent<Effects::ParentConstraint>();
}

void StandardProgressBar::SetProgressBar(BasePlayerController* basePlayerController) {
    Effects::ParentConstraint* constraint = _parentConstraint.get();
    if (basePlayerController == nullptr || constraint == nullptr) return;
    // This adds a source at full weight and removes none, so a second call leaves the earlier
    // runner in place as a source too.
    constraint->AddSource(basePlayerController->transform(), 1.0f);
}

void StandardProgressBar::ChangeProgressBarValue(float, float) {}

void StandardProgressBar::SetCharacterNameText(const std::string& characterName) {
    if (Engine::TextLabel* text = _characterNameText.get()) text->SetText(characterName);
}

void StandardProgressBar::Describe(Engine::TypeBuilder<StandardProgressBar>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseProgressBar>()
        .Field("_filledImage", &StandardProgressBar::_filledImage)
        .Field("_characterNameText", &StandardProgressBar::_characterNameText)
        .Field("_oldCurrentProgressBarValue", &StandardProgressBar::_oldCurrentProgressBarValue)
        .Field("_parentConstraint", &StandardProgressBar::_parentConstraint);
}

}  // namespace HalvixGames
