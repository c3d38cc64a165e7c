/*
 * Installs the window as RatingWidget's alert presenter while it is enabled on Android.
 */
#include "services/rating/CustomAndroidRatingWindow.h"

#include "engine/application.h"

namespace HalvixGames::Framework::Rating {

void CustomAndroidRatingWindow::Describe(Engine::TypeBuilder<CustomAndroidRatingWindow>& t) {
    t.Name(std::string(kTypeName));
}

void CustomAndroidRatingWindow::OnEnable() {
    if (Engine::Application::platform() == Engine::RuntimePlatform::Android) RatingWidget::SetAlertPresenter(this);
}

void CustomAndroidRatingWindow::OnDisable() {
    // Cleared only if it is still this window, so disabling it does not remove a presenter
    // installed since.
    if (RatingWidget::AlertPresenter() == this) RatingWidget::SetAlertPresenter(nullptr);
}

}  // namespace HalvixGames::Framework::Rating
