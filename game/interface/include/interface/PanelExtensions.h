#pragma once
// The panel extensions: components that animate a panel when it appears and disappears, each running one
// tween sequence per direction keyed by its instance id. Fade tweens the canvas group's alpha, Scale the
// local scale, RectSize the rectangle as a square, MaskFade runs a fixed choreography of a loading image,
// its coloured copy and a background. A call of either direction first kills every tween of the extension
// without completing it, so a restarted direction continues from the current value and the interrupted one
// never clears its flag (the panel stops waiting for it, see BasePanel). Starting one direction never
// clears the flag of the other.
// Main thread only; every member is callback-safe.

#include <optional>
#include <string_view>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "interface/BasePanel.h"
#include "tween/ease.h"
#include "tween/ease_enum.h"
#include "tween/tween.h"

namespace HalvixGames {

/// What Fade, Scale and RectSize share: their four editor timings, two eases and the sequence they play.
class TweenPanelExtension : public BasePanelExtension {
public:
    /// Both durations 0.25 s, no delays (the four timings are the base's authored values).
    TweenPanelExtension();
    Tweening::Ease AppearEase() const { return appearEase; }
    void SetAppearEase(Tweening::Ease value) { appearEase = value; }
    Tweening::Ease DisappearEase() const { return disappearEase; }
    void SetDisappearEase(Tweening::Ease value) { disappearEase = value; }

    /// Once: the panel (null: the nearest on its object or parents), its own canvas group and rectangle,
    /// then the kind's start value.
    void Initialize(IPanel* iPanel) override;
    void Appear(std::optional<float> delay, std::optional<float> duration) override;
    void Disappear(std::optional<float> delay, std::optional<float> duration) override;

    static void Describe(Engine::TypeBuilder<TweenPanelExtension>& t);

protected:
    /// The kind's start value (at initialisation).
    virtual void ApplyStartValue() = 0;
    /// The tween to the appear or disappear value over duration (no ease set; nothing to tween: empty).
    virtual Tweening::Tween MakeTween(bool appear, float duration) = 0;
    /// Where the disappear ease goes: the tween (false) or the whole sequence (true, Scale).
    virtual bool EasesDisappearSequence() const { return false; }

private:
    void Play(bool appear, float delay, float duration);

    Tweening::Ease appearEase = Tweening::Ease::Linear;
    Tweening::Ease disappearEase = Tweening::Ease::Linear;
};

/// Fades the canvas group on its own object between appearFade and disappearFade.
class FadePanelExtension : public TweenPanelExtension {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.FadePanelExtension";
    float appearFade = 1.0f;
    float disappearFade = 0.0f;
    /// Start at appearFade (true) or disappearFade (false).
    bool isVisibleAtStart = false;
    static void Describe(Engine::TypeBuilder<FadePanelExtension>& t);

protected:
    void ApplyStartValue() override;
    Tweening::Tween MakeTween(bool appear, float duration) override;
};

/// Scales its own object between appearScale and disappearScale. The disappear ease shapes the whole
/// sequence; the scale tween inside it keeps the library's default ease.
class ScalePanelExtension : public TweenPanelExtension {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.ScalePanelExtension";
    Engine::Vector3 appearScale{1, 1, 1};
    Engine::Vector3 disappearScale{0, 0, 0};
    bool isVisibleAtStart = false;
    static void Describe(Engine::TypeBuilder<ScalePanelExtension>& t);

protected:
    void ApplyStartValue() override;
    Tweening::Tween MakeTween(bool appear, float duration) override;
    bool EasesDisappearSequence() const override { return true; }
};

/// Sizes its own rectangle as a square of side appearSize or disappearSize.
class RectSizePanelExtension : public TweenPanelExtension {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.RectSizePanelExtension";
    float appearSize = 512.0f;
    float disappearSize = 0.0f;
    /// Start at appearSize (true) or disappearSize (false); applied through a zero-length tween.
    bool isActiveAtStart = false;
    static void Describe(Engine::TypeBuilder<RectSizePanelExtension>& t);

protected:
    void ApplyStartValue() override;
    Tweening::Tween MakeTween(bool appear, float duration) override;
};

/// The loading cover's choreography: appear grows both loading images to 1 and fades the background and
/// the coloured image in (0.55 s); disappear blows both images up to 40 and fades them out (0.8 s). The
/// delay and duration handed in are ignored; the four timings are only reported.
class MaskFadePanelExtension : public BasePanelExtension {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.MaskFadePanelExtension";
    static constexpr float kAppearLength = 0.55f;
    static constexpr float kDisappearLength = 0.8f;

    /// Reported timings: disappear delay 0.3 s, appear 0.75 s, disappear 1 s.
    MaskFadePanelExtension();

    /// Once: the panel, its own canvas group and rectangle; both loading images at scale 1 and its own
    /// rectangle at the anchored position (0, 0).
    void Initialize(IPanel* iPanel) override;
    void Appear(std::optional<float> delay, std::optional<float> duration) override;
    void Disappear(std::optional<float> delay, std::optional<float> duration) override;

    Engine::Ref<Engine::Image> loadingImage;
    Engine::Ref<Engine::Image> coloredLoadingImage;
    Engine::Ref<Engine::Image> backgroundImage;

    static void Describe(Engine::TypeBuilder<MaskFadePanelExtension>& t);
};

/// Binds an extension to a panel: the given one, else the nearest IPanel on the extension's object or its
/// parents. Shared by the kinds' initialisation.
IPanel* FindExtensionPanel(const Engine::Component& extension, IPanel* given);

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::TweenPanelExtension);
HX_REGISTER(HalvixGames::FadePanelExtension);
HX_REGISTER(HalvixGames::ScalePanelExtension);
HX_REGISTER(HalvixGames::RectSizePanelExtension);
HX_REGISTER(HalvixGames::MaskFadePanelExtension);
