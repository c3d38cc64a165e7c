/*
 * Plays short pop-up feedbacks that scale in, swing, leave the screen and then destroy their
 * object. Spawning resets the fields to defaults, PreAppear builds the whole animation as one
 * sequence, and the end of that sequence calls Disappear. The text, coloured text and emoji kinds
 * run the base step first and then fill in their own label or image. Tweens are tagged with the
 * content object, so one Kill on it stops them all. Custom values must be set after the spawn and
 * before PreAppear, or they are overwritten or come too late.
 */
#include "interface/Feedbacks.h"

#include <string>

#include "engine/gameobject.h"
#include "engine/random.h"
#include "tween/shortcuts.h"
#include "tween/tweening.h"
#include "tween/ui_shortcuts.h"

namespace HalvixGames {

// --- BaseFeedback ---

void BaseFeedback::SetDefaults() {
    // Content starts at zero scale because PreAppear grows it from there; without this a reused
    // feedback would show at full size before its animation.
    if (Engine::RectTransform* c = content.get()) c->transform()->SetLocalScale({0, 0, 0});
    duration = 0.25f;
    scale = 1.0f;
    rotationAngle = 30.0f;
    rotationRepeat = 5;
    appearPosition = {0, 0};
    disappearPosition = {0, 50};
    hasFadeOnDisappear = true;
    if (Engine::CanvasGroup* group = CanvasGroup()) group->SetAlpha(1.0f);
}

void BaseFeedback::OnSpawn() {
    // Running tweens are stopped before the reset, since a live one would write over the restored
    // scale and alpha on its next update.
    Tweening::Kill(content.get());
    SetDefaults();
}

void BaseFeedback::OnDespawn() {
    Tweening::Kill(content.get());
    SetDefaults();
}

void BaseFeedback::PreAppear() {
    Engine::RectTransform* c = content.get();
    if (c != nullptr) Tweening::Kill(c);
    // The sign is drawn anew against the stored one, so two appearances tilt the same way or not.
    if (Engine::Random::Range(0, 2) == 1) rotationAngle = -rotationAngle;
    if (Engine::RectTransform* rect = RectTransform()) rect->SetAnchoredPosition(appearPosition);
    if (c == nullptr) {
        Engine::Debug::LogError(std::string(kTypeName) + " \"" + name() + "\": no content to animate");
        return;
    }
    Engine::Transform* t = c->transform();
    // The id is what lets Kill(content) in the spawn, despawn and destroy steps find this
    // sequence.
    Tweening::Sequence seq = Tweening::NewSequence().SetId(c);
    seq.Append(Tweening::Scale(t, scale, 0.25f).SetEase(Tweening::Ease::OutBack));
    // With the default duration of 0.25 the first tilt takes 0.125 seconds after a 0.1 second
    // delay, so it ends at 0.225, just inside the 0.25 second scale-in.
    seq.Join(Tweening::LocalRotate(t, {0, 0, rotationAngle}, duration * 0.5f)
                 .SetEase(Tweening::Ease::InOutSine)
                 .SetDelay(0.1f));
    // Starts from the angle the first tilt reached. Five yoyo loops of 0.25 seconds take 1.25
    // seconds and, being an odd number, end on the side opposite the first tilt.
    seq.Append(Tweening::LocalRotate(t, {0, 0, -rotationAngle}, duration)
                   .SetEase(Tweening::Ease::InOutSine)
                   .SetLoops(rotationRepeat, Tweening::LoopType::Yoyo));
    if (hasFadeOnDisappear) {
        // The drift and the fade are joined to the swing, not appended, so the feedback leaves
        // while it is still rocking. The other branch waits for the swing, straightens the content
        // and shrinks it.
        seq.Join(Tweening::AnchorPos(c, disappearPosition, 0.5f).SetEase(Tweening::Ease::OutSine));
        if (Engine::CanvasGroup* group = CanvasGroup()) seq.Join(Tweening::Fade(group, 0.0f, 0.5f));
    } else {
        seq.Append(Tweening::LocalRotate(t, {0, 0, 0}, duration * 0.5f).SetEase(Tweening::Ease::InOutSine));
        seq.Append(Tweening::Scale(t, 0.0f, 0.25f).SetEase(Tweening::Ease::InBack));
    }
    Engine::Ref<BaseFeedback> self(this);
    // The feedback may be destroyed before the sequence completes, so the callback goes through a
    // reference that it checks first.
    seq.OnComplete([self] {
        if (BaseFeedback* f = self.get()) f->Disappear();
    });
}

void BaseFeedback::PostDisappear() { Engine::Destroy(gameObject()); }

void BaseFeedback::OnDestroy() {
    BasePanel::OnDestroy();
    // Stops tweens that would otherwise go on addressing the content of a destroyed feedback.
    Tweening::Kill(content.get());
}

void BaseFeedback::Describe(Engine::TypeBuilder<BaseFeedback>& t) {
    t.Name(std::string(kTypeName))
        .Base<BasePanel>()
        .Field("content", &BaseFeedback::content)
        .Field("duration", &BaseFeedback::duration)
        .Field("scale", &BaseFeedback::scale)
        .Field("rotationAngle", &BaseFeedback::rotationAngle)
        .Field("rotationRepeat", &BaseFeedback::rotationRepeat)
        .Field("appearPosition", &BaseFeedback::appearPosition)
        .Field("disappearPosition", &BaseFeedback::disappearPosition)
        .Field("hasFadeOnDisappear", &BaseFeedback::hasFadeOnDisappear);
}

// --- kinds ---

void TextFeedback::SetDefaults() {
    BaseFeedback::SetDefaults();
    // A placeholder that shows whenever no text is set between the spawn and PreAppear.
    text = "Feedback";
}

void TextFeedback::PreAppear() {
    BaseFeedback::PreAppear();
    // Runs even when the base step returned early for lack of content, so the label still gets its
    // text. Later changes to the field do not reach the label until the next PreAppear.
    if (Engine::TextLabel* label = textMesh.get()) label->SetText(text);
}

void TextFeedback::Describe(Engine::TypeBuilder<TextFeedback>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseFeedback>()
        .Field("textMesh", &TextFeedback::textMesh)
        .Field("text", &TextFeedback::text);
}

void ColoredTextFeedback::SetDefaults() {
    TextFeedback::SetDefaults();
    characterSpacing = 0.0f;
    color = Engine::Color::white;
}

void ColoredTextFeedback::PreAppear() {
    TextFeedback::PreAppear();
    if (Engine::TextLabel* label = textMesh.get()) label->SetColor(color);
}

void ColoredTextFeedback::PostAppear() {
    TextFeedback::PostAppear();
    Engine::TextLabel* label = textMesh.get();
    if (label == nullptr) return;
    Engine::Ref<Engine::TextLabel> ref(label);
    // Animates from the label's current spacing to characterSpacing. Getter and setter check the
    // reference on each call because the label can vanish in mid-tween.
    Tweening::To([ref]() { return ref ? ref->characterSpacing() : 0.0f; },
                 [ref](float v) {
                     if (Engine::TextLabel* l = ref.get()) l->SetCharacterSpacing(v);
                 },
                 characterSpacing, Duration())
        .SetTarget(label)
        .SetId(content.get());
}

void ColoredTextFeedback::PostDisappear() {
    TextFeedback::PostDisappear();
    if (Engine::TextLabel* label = textMesh.get()) label->SetCharacterSpacing(0.0f);
}

void ColoredTextFeedback::Describe(Engine::TypeBuilder<ColoredTextFeedback>& t) {
    t.Name(std::string(kTypeName))
        .Base<TextFeedback>()
        .Field("characterSpacing", &ColoredTextFeedback::characterSpacing)
        .Field("color", &ColoredTextFeedback::color);
}

void DescribeEnum(Engine::EnumBuilder<EmojiType>& e) {
    e.Name("HalvixGames.FeedbackSystem.EmojiType")
        .Value("BeamingFace", EmojiType::BeamingFace)
        .Value("HeartEyes", EmojiType::HeartEyes)
        .Value("NerdFace", EmojiType::NerdFace)
        .Value("PartyFace", EmojiType::PartyFace)
        .Value("SmilingFace", EmojiType::SmilingFace)
        .Value("CryingFace", EmojiType::CryingFace)
        .Value("RollingEyes", EmojiType::RollingEyes)
        .Value("LoudlyCrying", EmojiType::LoudlyCrying)
        .Value("WearyFace", EmojiType::WearyFace);
}

void EmojiDetail::Describe(Engine::TypeBuilder<EmojiDetail>& t) {
    t.Name("HalvixGames.FeedbackSystem.EmojiDetail")
        .Field("emojiSprite", &EmojiDetail::emojiSprite)
        .Field("type", &EmojiDetail::type);
}

void EmojiFeedback::SetDefaults() {
    BaseFeedback::SetDefaults();
    emojiType = EmojiType::CryingFace;
}

void EmojiFeedback::PreAppear() {
    BaseFeedback::PreAppear();
    Engine::Image* picture = image.get();
    if (picture == nullptr) return;
    // The first entry with the wanted type wins. If none matches, the sprite is cleared below, so
    // a picture from an earlier appearance does not stay on.
    for (const EmojiDetail& detail : emojiSprites)
        if (detail.type == emojiType) {
            picture->SetSprite(detail.emojiSprite);
            return;
        }
    picture->SetSprite({});
}

void EmojiFeedback::Describe(Engine::TypeBuilder<EmojiFeedback>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseFeedback>()
        .Field("image", &EmojiFeedback::image)
        .Field("emojiSprites", &EmojiFeedback::emojiSprites)
        .Field("emojiType", &EmojiFeedback::emojiType);
}

// --- FeedbackService ---

void FeedbackService::Initialize() {
    BaseService<FeedbackService>::Initialize();
    // Replaces any canvas already assigned with the one on this object; Canvas() repeats the
    // lookup only while the reference is empty.
    canvas_ = GetComponent<Engine::Canvas>();
}

Engine::Canvas* FeedbackService::Canvas() {
    if (!canvas_) canvas_ = GetComponent<Engine::Canvas>();
    return canvas_.get();
}

// Without a panel service the result is an empty list, so callers can loop over it without a null
// check.
std::vector<IFeedback*> FeedbackService::Feedbacks() const {
    PanelService* panels = Panels();
    return panels ? panels->GetAll<IFeedback>() : std::vector<IFeedback*>{};
}

void FeedbackService::Describe(Engine::TypeBuilder<FeedbackService>& t) {
    // The described names differ from the members: feedbackTemplates is stored in templates_ and
    // canvas in canvas_.
    t.Name(std::string(kTypeName))
        .Field("feedbackTemplates", &FeedbackService::templates_)
        .Field("canvas", &FeedbackService::canvas_);
}

}  // namespace HalvixGames
