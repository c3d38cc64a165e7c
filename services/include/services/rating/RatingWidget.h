#pragma once
// Offline stand-in of the store-rating widget: a rate dialog with rate and postpone buttons behind its own
// display conditions, and the store's in-app review. Headless: "showing" is counted, and tests press the
// dialog's buttons by hand. Every call is recorded in the SDK call log under "rating_widget".
// Class-wide state (Reset forgets it). Main thread only; every member is callback-safe.

#include <functional>
#include <string>
#include <string_view>

namespace HalvixGames::Framework::Rating {

/// The store page the widget opens, by application id per store.
struct RatingStoreAddress {
    std::string iosId;
    std::string androidId;
    friend bool operator==(const RatingStoreAddress&, const RatingStoreAddress&) = default;
};

/// The widget's own display conditions.
struct RatingConditions {
    int minimumSessionCount = 0;
    int minimumCustomEventCount = 0;
    double delayAfterInstallSeconds = 0.0;
    double delayAfterLaunchSeconds = 0.0;
    /// After "Later", no prompt for this long (wall clock).
    double postponeCooldownSeconds = 0.0;
    bool requireInternetConnection = true;
};

struct RatingTexts {
    std::string title;
    std::string message;
    std::string rateButton;
    std::string postponeButton;
    /// Empty: no reject button.
    std::string rejectButton;
};

struct RatingOptions {
    bool useNativeReviewOnIOS = false;
};

/// Presents the widget's own dialog on a platform. Without one the widget's default dialog is used.
class IRatingAlertPresenter {
public:
    virtual ~IRatingAlertPresenter() = default;
    /// The dialog is to show; onDismiss is to be called when it goes away.
    virtual void Show(std::function<void()> onDismiss) = 0;
    virtual void Dismiss() = 0;
    /// A platform event for the dialog (a button, a back press).
    virtual void HandleEvent(std::string_view event) = 0;
};

class RatingWidget {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Rating.RatingWidget";

    static void Configure(const RatingStoreAddress& address, const RatingConditions& conditions,
                          const RatingTexts& texts, const RatingOptions& options);
    /// Shows the dialog when configured and its conditions allow it: not rated, not postponed within the
    /// cooldown, and online when required. True when it showed.
    static bool ShowIfConditionsMet();
    /// Shows the dialog now, whatever the conditions (also unconfigured).
    static void ForceShow();
    static const RatingStoreAddress& StoreAddress();
    static void SetStoreAddress(const RatingStoreAddress& address);

    /// Test control: whether Configure ran, and with what.
    static bool IsConfigured();
    static const RatingConditions& Conditions();
    static const RatingTexts& Texts();
    static const RatingOptions& Options();
    /// The presenter of the dialog (not owned; null: the default dialog). The presenter clears itself.
    static void SetAlertPresenter(IRatingAlertPresenter* presenter);
    static IRatingAlertPresenter* AlertPresenter();
    /// Test control: dialogs shown so far (forced ones included).
    static int ShownCount();
    /// Test control: the player taps "Rate" (no prompt ever after).
    static void PressRate();
    /// Test control: the player taps "Later" now (no prompt within the cooldown).
    static void PressLater();
    /// Test control: forgets everything.
    static void Reset();
};

}  // namespace HalvixGames::Framework::Rating
