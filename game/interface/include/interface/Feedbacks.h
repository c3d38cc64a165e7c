#pragma once
// Feedback labels: short-lived panels that pop in with a scale, wobble, drift and fade (or untilt and shrink)
// and then disappear and destroy themselves. TextFeedback shows a text, ColoredTextFeedback a coloured text
// whose letters spread, EmojiFeedback an emoji picture. FeedbackService makes them from templates under its
// canvas; a caller sets properties after Create and before Appear. Editor values of the timing fields are
// replaced by the defaults when a feedback wakes.
// The whole animation is one sequence keyed by the content rectangle; with the defaults it ends at 1.5 s
// (fading) or 1.875 s (shrinking), then the feedback disappears and is destroyed.
// Main thread only; everything is callback-safe.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "foundation/BasePool.h"
#include "foundation/BaseService.h"
#include "interface/BasePanel.h"
#include "interface/PanelService.h"

namespace HalvixGames {

/// Marker of feedback panels (every feedback is also an IPanel; the panel service's list is filtered by it).
class IFeedback {
public:
    virtual ~IFeedback() = default;
};

class BaseFeedback : public BasePanel, public IFeedback, public IPoolable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.FeedbackSystem.BaseFeedback";

    float Duration() const { return duration; }
    void SetDuration(float v) { duration = v; }
    float Scale() const { return scale; }
    void SetScale(float v) { scale = v; }
    float RotationAngle() const { return rotationAngle; }
    void SetRotationAngle(float v) { rotationAngle = v; }
    int RotationRepeat() const { return rotationRepeat; }
    void SetRotationRepeat(int v) { rotationRepeat = v; }
    Engine::Vector2 AppearPosition() const { return appearPosition; }
    void SetAppearPosition(const Engine::Vector2& v) { appearPosition = v; }
    Engine::Vector2 DisappearPosition() const { return disappearPosition; }
    void SetDisappearPosition(const Engine::Vector2& v) { disappearPosition = v; }
    bool HasFadeOnDisappear() const { return hasFadeOnDisappear; }
    void SetHasFadeOnDisappear(bool v) { hasFadeOnDisappear = v; }
    Engine::RectTransform* Content() const { return content.get(); }
    /// The animated part, for feedbacks built in code (templates author it).
    void SetContent(Engine::RectTransform* rect) { content = rect; }

    /// Kill the content's tweens, then the defaults.
    void OnSpawn() override;
    void OnDespawn() override;
    virtual void SetDefaults();

    void OnDestroy() override;
    static void Describe(Engine::TypeBuilder<BaseFeedback>& t);

protected:
    void Initialize() override { SetDefaults(); }
    void PreAppear() override;
    void PostDisappear() override;

    Engine::Ref<Engine::RectTransform> content;

private:
    float duration = 0.25f;
    float scale = 1.0f;
    float rotationAngle = 30.0f;
    int rotationRepeat = 5;
    Engine::Vector2 appearPosition{0, 0};
    Engine::Vector2 disappearPosition{0, 50};
    bool hasFadeOnDisappear = true;
};

class TextFeedback : public BaseFeedback {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.FeedbackSystem.TextFeedback";
    const std::string& Text() const { return text; }
    /// Shown at the next appearance.
    void SetText(std::string value) { text = std::move(value); }
    Engine::TextLabel* TextMesh() const { return textMesh.get(); }
    void SetTextMesh(Engine::TextLabel* label) { textMesh = label; }
    void SetDefaults() override;
    static void Describe(Engine::TypeBuilder<TextFeedback>& t);

protected:
    void PreAppear() override;
    Engine::Ref<Engine::TextLabel> textMesh;

private:
    std::string text = "Feedback";
};

class ColoredTextFeedback : public TextFeedback {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.FeedbackSystem.ColoredTextFeedback";
    float CharacterSpacing() const { return characterSpacing; }
    void SetCharacterSpacing(float v) { characterSpacing = v; }
    Engine::Color Color() const { return color; }
    void SetColor(const Engine::Color& c) { color = c; }
    void SetDefaults() override;
    static void Describe(Engine::TypeBuilder<ColoredTextFeedback>& t);

protected:
    void PreAppear() override;
    void PostAppear() override;
    void PostDisappear() override;

private:
    float characterSpacing = 0.0f;
    Engine::Color color = Engine::Color::white;
};

enum class EmojiType { BeamingFace = 0, HeartEyes = 1, NerdFace = 2, PartyFace = 3, SmilingFace = 4, CryingFace = 5,
                       RollingEyes = 6, LoudlyCrying = 7, WearyFace = 8 };
void DescribeEnum(Engine::EnumBuilder<EmojiType>& e);

struct EmojiDetail {
    Engine::Sprite emojiSprite;
    EmojiType type = EmojiType::BeamingFace;
    static void Describe(Engine::TypeBuilder<EmojiDetail>& t);
};

class EmojiFeedback : public BaseFeedback {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.FeedbackSystem.EmojiFeedback";
    EmojiType Emoji() const { return emojiType; }
    /// Used at the next appearance.
    void SetEmoji(EmojiType type) { emojiType = type; }
    std::vector<EmojiDetail>& EmojiSprites() { return emojiSprites; }
    Engine::Image* Image() const { return image.get(); }
    void SetImage(Engine::Image* picture) { image = picture; }
    void SetDefaults() override;
    static void Describe(Engine::TypeBuilder<EmojiFeedback>& t);

protected:
    void PreAppear() override;

private:
    Engine::Ref<Engine::Image> image;
    std::vector<EmojiDetail> emojiSprites;
    EmojiType emojiType = EmojiType::CryingFace;
};

class FeedbackService : public BaseService<FeedbackService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.FeedbackSystem.FeedbackService";
    static constexpr std::string_view kMissingTemplate = "Feedback prefab is missing!";

    void Initialize() override;
    /// The stored canvas, else the canvas on the service's object (then stored).
    Engine::Canvas* Canvas();
    void SetCanvas(Engine::Canvas* canvas) { canvas_ = canvas; }
    std::vector<Engine::Ref<BaseFeedback>>& FeedbackTemplates() { return templates_; }
    /// The live feedbacks of the panel service, a new list per call.
    std::vector<IFeedback*> Feedbacks() const;

    /// A copy of the template (null: the first template that is a T) under the canvas (null: Canvas(), then
    /// the panel service's). Not shown. Null ("Feedback prefab is missing!") with no template.
    template <class T>
    T* Create(Engine::Canvas* canvas = nullptr, IFeedback* feedbackTemplate = nullptr) {
        return CreateFromTemplates<T>(templates_, dynamic_cast<IPanel*>(feedbackTemplate), canvas ? canvas : Canvas(),
                                      kMissingTemplate);
    }
    /// The last live feedback that is a T.
    template <class T>
    T* Get() const {
        PanelService* panels = Panels();
        return panels ? panels->Get<T>() : nullptr;
    }
    /// A new copy, appearing.
    template <class T>
    T* Show(std::optional<float> delay = std::nullopt, std::optional<float> duration = std::nullopt) {
        T* made = Create<T>();
        if (made) static_cast<IPanel*>(made)->Appear(delay, duration);
        return made;
    }
    template <class T>
    void Hide(std::optional<float> delay = std::nullopt, std::optional<float> duration = std::nullopt) {
        if (T* found = Get<T>()) static_cast<IPanel*>(found)->Disappear(delay, duration);
    }

    static void Describe(Engine::TypeBuilder<FeedbackService>& t);

private:
    static PanelService* Panels() { return Halvix::HasService<PanelService>() ? Halvix::GetService<PanelService>() : nullptr; }
    std::vector<Engine::Ref<BaseFeedback>> templates_;
    Engine::Ref<Engine::Canvas> canvas_;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::BaseFeedback);
HX_REGISTER(HalvixGames::TextFeedback);
HX_REGISTER(HalvixGames::ColoredTextFeedback);
HX_REGISTER(HalvixGames::EmojiFeedback);
HX_REGISTER(HalvixGames::FeedbackService);
