#pragma once
// The rating widget's dialog presenter on Android: it keeps the dismiss callback it is given and shows
// nothing, so the widget's own dialog stays invisible while the scene holds this component (the store's
// in-app review shows instead). Installs itself while enabled on Android.
// Main thread only; every member is callback-safe.

#include <functional>
#include <string_view>

#include "engine/component.h"
#include "engine/registry.h"
#include "services/rating/RatingWidget.h"

namespace HalvixGames::Framework::Rating {

class CustomAndroidRatingWindow : public Engine::Component, public IRatingAlertPresenter {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Rating.CustomAndroidRatingWindow";

    /// The dismiss callback of the last dialog.
    std::function<void()> onDismiss;

    void Show(std::function<void()> dismiss) override { onDismiss = std::move(dismiss); }
    void Dismiss() override {}
    void HandleEvent(std::string_view) override {}

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(Engine::TypeBuilder<CustomAndroidRatingWindow>& t);
};

}  // namespace HalvixGames::Framework::Rating

HX_REGISTER(HalvixGames::Framework::Rating::CustomAndroidRatingWindow);
