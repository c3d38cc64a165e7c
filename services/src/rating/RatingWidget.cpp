/*
 * Holds the rating dialog's configuration and progress in one static WidgetState and decides
 * whether the dialog may appear. Configure fills in the settings, ShowIfConditionsMet applies
 * them, and both it and ForceShow go through Present, which counts the dialog and calls the
 * installed presenter. PressRate and PressLater store the player's answers, which
 * ShowIfConditionsMet respects from then on. Configuring, showing and address changes are also
 * written to the SDK call log.
 */
#include "services/rating/RatingWidget.h"

#include <optional>

#include "engine/application.h"
#include "sdk/call_log.h"

namespace HalvixGames::Framework::Rating {

namespace {

struct WidgetState {
    bool configured = false;
    RatingStoreAddress address;
    RatingConditions conditions;
    RatingTexts texts;
    RatingOptions options;
    bool rated = false;
    std::optional<Engine::DateTime> postponedAt;
    int shown = 0;
    // Not owned: the component that installs itself here has to take the pointer back before it is
    // destroyed.
    IRatingAlertPresenter* presenter = nullptr;
};

WidgetState& State() {
    static WidgetState state;
    return state;
}

void Record(std::string_view call, Sdk::Args args = Sdk::Args::object()) {
    Sdk::CallLog::Current().Record("rating_widget", call, std::move(args));
}

// The dialog goes up: counted, and handed to the platform's presenter when one is installed.
void Present(WidgetState& s) {
    ++s.shown;
    if (s.presenter != nullptr) s.presenter->Show([] {});
}

}  // namespace

void RatingWidget::Configure(const RatingStoreAddress& address, const RatingConditions& conditions,
                             const RatingTexts& texts, const RatingOptions& options) {
    Record("configure", {{"iosId", address.iosId},
                         {"androidId", address.androidId},
                         {"postponeCooldownSeconds", conditions.postponeCooldownSeconds},
                         {"requireInternetConnection", conditions.requireInternetConnection},
                         {"title", texts.title},
                         {"message", texts.message},
                         {"rate", texts.rateButton},
                         {"postpone", texts.postponeButton},
                         {"reject", texts.rejectButton},
                         {"useNativeReviewOnIOS", options.useNativeReviewOnIOS}});
    WidgetState& s = State();
    // The player's answers and the shown counter are left alone, so configuring again does not
    // undo a rating or a running cooldown.
    s.configured = true;
    s.address = address;
    s.conditions = conditions;
    s.texts = texts;
    s.options = options;
}

bool RatingWidget::ShowIfConditionsMet() {
    WidgetState& s = State();
    // Without Configure, or once PressRate has been called, the remaining checks are skipped and
    // the result is false.
    bool show = s.configured && !s.rated;
    if (show && s.conditions.requireInternetConnection &&
        Engine::Application::internetReachability() == Engine::NetworkReachability::NotReachable)
        show = false;
    // With a cooldown of 100 seconds, a request 60 seconds after PressLater is refused and one at
    // exactly 100 passes. UTC keeps time zone changes out of the difference.
    if (show && s.postponedAt &&
        (Engine::Clock::UtcNow() - *s.postponedAt).TotalSeconds() < s.conditions.postponeCooldownSeconds)
        show = false;
    // Placed before Present so that refusals are logged as well.
    Record("show_if_conditions_met", {{"shown", show}});
    if (show) Present(s);
    return show;
}

void RatingWidget::ForceShow() {
    Record("force_show");
    // Tests no condition: the dialog goes up even when unconfigured, already rated or inside the
    // cooldown.
    Present(State());
}

const RatingStoreAddress& RatingWidget::StoreAddress() { return State().address; }

void RatingWidget::SetStoreAddress(const RatingStoreAddress& address) {
    Record("set_store_address", {{"iosId", address.iosId}, {"androidId", address.androidId}});
    State().address = address;
}

bool RatingWidget::IsConfigured() { return State().configured; }
const RatingConditions& RatingWidget::Conditions() { return State().conditions; }
const RatingTexts& RatingWidget::Texts() { return State().texts; }
const RatingOptions& RatingWidget::Options() { return State().options; }
void RatingWidget::SetAlertPresenter(IRatingAlertPresenter* presenter) { State().presenter = presenter; }
IRatingAlertPresenter* RatingWidget::AlertPresenter() { return State().presenter; }
int RatingWidget::ShownCount() { return State().shown; }
void RatingWidget::PressRate() { State().rated = true; }
// A further press restarts the cooldown from the current time.
void RatingWidget::PressLater() { State().postponedAt = Engine::Clock::UtcNow(); }
void RatingWidget::Reset() {
    IRatingAlertPresenter* presenter = State().presenter;  // installed by a live component: kept
    // The fresh state is unconfigured, so ShowIfConditionsMet refuses until Configure runs again.
    State() = WidgetState{};
    State().presenter = presenter;
}

}  // namespace HalvixGames::Framework::Rating
