// The rating policy: counting of occasions, the first and the later rule, the switch, and the widget's
// configuration and own conditions.

#include "services/rating/CustomAndroidRatingWindow.h"
#include "services/rating/RatingService.h"
#include "services/rating/RatingWidget.h"
#include "services_test_util.h"

using namespace HalvixGames::Framework;
using namespace HalvixGames::Framework::Rating;
using namespace services_test;
using ::testing::ElementsAre;

namespace {

// Exercises the policy that decides when to ask the player for a rating, and the widget that has
// the last word. Initialize reads the settings and, if the policy is enabled, configures the
// widget, so each test changes settings before calling it. OnReadyToShowRating then counts the
// occasion and checks the count against the first or the later rule. An attempt resets the count
// and hands over to RatingWidget, which may still decline. The counters live in the preferences
// store and the widget's state is class-wide, so both are read without an instance.
struct RatingTest : ServicesFixture {
    HalvixFrameworkSettings* settings = NewSettings();
    RatingService rating{settings};

    std::vector<std::string> RatingLines() const { return Messages(RatingService::TAG); }
};

TEST_F(RatingTest, InitializeConfiguresTheWidgetFromTheSettings) {
    // 600 differs from the cooldown of untouched settings, which the cooldown test below places
    // between 299 and 301 seconds, so the widget must have taken it from this field.
    SetField(*settings, "appRaterPostponeCooldownInSeconds", "600");
    rating.Initialize();
    ASSERT_TRUE(RatingWidget::IsConfigured());
    EXPECT_EQ(RatingWidget::StoreAddress(), (RatingStoreAddress{"com.halvixgames.hairrun", "com.halvixgames.hairrun"}));
    EXPECT_DOUBLE_EQ(RatingWidget::Conditions().postponeCooldownSeconds, 600.0);
    EXPECT_TRUE(RatingWidget::Conditions().requireInternetConnection);
    const RatingTexts& t = RatingWidget::Texts();
    EXPECT_EQ(t.title, "Like the game?");
    EXPECT_EQ(t.message, "Would you like to rate us?");
    EXPECT_EQ(t.rateButton, "Rate");
    EXPECT_EQ(t.postponeButton, "Later");
    EXPECT_EQ(t.rejectButton, "");
    EXPECT_TRUE(RatingWidget::Options().useNativeReviewOnIOS);
    EXPECT_EQ(rating.minimumGamesPlayed(), 5);
    EXPECT_EQ(rating.firstRatingThreshold(), 1);
}

// The switch is checked before counting, so three happy occasions leave both counters at 0.
// ForceShow goes round the policy and shows even though Initialize left the widget unconfigured.
TEST_F(RatingTest, DisabledPolicyCountsNothingAndNeverPromptsButForceShowStillShows) {
    SetField(*settings, "isAppRaterEnabled", "false");
    rating.Initialize();
    EXPECT_FALSE(RatingWidget::IsConfigured());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(rating.OnReadyToShowRating(true));
    EXPECT_EQ(RatingService::checkToShowRatingCount(), 0);
    EXPECT_EQ(RatingService::showCount(), 0);
    rating.ForceShow();
    EXPECT_EQ(RatingWidget::ShownCount(), 1);
}

TEST_F(RatingTest, BeforeInitializeThePolicyIsOff) {
    EXPECT_FALSE(rating.OnReadyToShowRating(true));
    EXPECT_EQ(RatingService::checkToShowRatingCount(), 0);
}

// With a threshold of 1 the first occasion qualifies: the count goes from 0 to 1, and the attempt
// sets it back to 0. The log line is written after that reset, hence its count of 0.
TEST_F(RatingTest, FreshInstallPromptsAtTheFirstHappyOccasion) {
    rating.Initialize();
    EXPECT_TRUE(rating.OnReadyToShowRating(true));
    EXPECT_EQ(RatingWidget::ShownCount(), 1);
    EXPECT_EQ(RatingService::showCount(), 1);
    EXPECT_EQ(RatingService::checkToShowRatingCount(), 0);
    EXPECT_THAT(RatingLines(), ElementsAre("Rating Interval: 5 - Current Count: 0 -- Trying To Show Rating!"));
    EXPECT_FALSE(rating.WillShowFirstRating());
}

// Unhappy occasions raise the count but cannot prompt: two of them bring it to 2, and the win
// makes 3, which meets the threshold.
TEST_F(RatingTest, FirstThresholdCountsUnhappyOccasionsToo) {
    SetField(*settings, "firstRatingThreshold", "3");
    rating.Initialize();
    EXPECT_FALSE(rating.OnReadyToShowRating(false));
    EXPECT_FALSE(rating.OnReadyToShowRating(false));
    EXPECT_TRUE(rating.OnReadyToShowRating(true)) << "the third occasion is the win";
    EXPECT_THAT(RatingLines(), ElementsAre("Rating Interval: 5 - Current Count: 0 -- Trying To Show Rating!"))
        << "no lines before the first attempt";
}

TEST_F(RatingTest, WillShowFirstRatingNeedsTheCountPastTheThreshold) {
    SetField(*settings, "firstRatingThreshold", "3");
    rating.Initialize();
    rating.OnReadyToShowRating(false);
    rating.OnReadyToShowRating(false);
    EXPECT_FALSE(rating.WillShowFirstRating()) << "2 + 1 is not above 3";
    // The count reaches 3, but an unhappy occasion makes no attempt and so no reset; 3 + 1 is
    // above 3 and the answer turns true.
    rating.OnReadyToShowRating(false);
    EXPECT_TRUE(rating.WillShowFirstRating());
    rating.OnReadyToShowRating(true);
    EXPECT_FALSE(rating.WillShowFirstRating()) << "attempted";
}

TEST_F(RatingTest, AfterTheFirstAttemptEveryFifthOccasionMayPromptAndAnUnhappyOneDefers) {
    rating.Initialize();
    ASSERT_TRUE(rating.OnReadyToShowRating(true));
    lines.clear();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(rating.OnReadyToShowRating(true)) << i;
    // An unhappy fifth occasion leaves the count at 5 instead of resetting it, so the next happy
    // one makes 6, is past the interval of 5, and prompts without waiting for a tenth.
    EXPECT_FALSE(rating.OnReadyToShowRating(false)) << "fifth but unhappy";
    EXPECT_TRUE(rating.OnReadyToShowRating(true)) << "sixth, happy";
    EXPECT_THAT(RatingLines(), ElementsAre("Rating Interval: 5 - Current Count: 1 -- Cant Show.",
                                           "Rating Interval: 5 - Current Count: 2 -- Cant Show.",
                                           "Rating Interval: 5 - Current Count: 3 -- Cant Show.",
                                           "Rating Interval: 5 - Current Count: 4 -- Cant Show.",
                                           "Rating Interval: 5 - Current Count: 5 -- Cant Show. Not Highscore nor level complete!",
                                           "Rating Interval: 5 - Current Count: 0 -- Trying To Show Rating!"));
}

// An interval of 0 turns the later rule off rather than letting every occasion qualify.
TEST_F(RatingTest, ZeroMinimumGamesMeansNoAttemptAfterTheFirst) {
    SetField(*settings, "appRaterMinimumNumberOfGamesPlayed", "0");
    rating.Initialize();
    ASSERT_TRUE(rating.OnReadyToShowRating(true));
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(rating.OnReadyToShowRating(true));
    EXPECT_EQ(RatingService::checkToShowRatingCount(), 0) << "not counted";
}

// A decline by the widget still uses up the attempt: the policy resets the count and returns
// false, so five more occasions are needed before the widget is asked again. That is why each try
// below is preceded by four calls.
TEST_F(RatingTest, WidgetDeclinesWithinThePostponeCooldownOrOfflineAndTheCountStartsAgain) {
    rating.Initialize();
    ASSERT_TRUE(rating.OnReadyToShowRating(true));
    RatingWidget::PressLater();
    for (int i = 0; i < 4; ++i) rating.OnReadyToShowRating(true);
    clock->Advance(Engine::TimeSpan::FromSeconds(299));
    EXPECT_FALSE(rating.OnReadyToShowRating(true)) << "postponed 299 s ago";
    EXPECT_EQ(RatingService::checkToShowRatingCount(), 0);

    // Now 301 s after the postponement, so the cooldown has run out and only the missing
    // connection can make the widget decline.
    clock->Advance(Engine::TimeSpan::FromSeconds(2));
    Engine::Application::SetInternetReachability(Engine::NetworkReachability::NotReachable);
    for (int i = 0; i < 4; ++i) rating.OnReadyToShowRating(true);
    EXPECT_FALSE(rating.OnReadyToShowRating(true)) << "offline";

    Engine::Application::SetInternetReachability(Engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    for (int i = 0; i < 4; ++i) rating.OnReadyToShowRating(true);
    EXPECT_TRUE(rating.OnReadyToShowRating(true));
}

TEST_F(RatingTest, CountersSurviveARestart) {
    rating.Initialize();
    ASSERT_TRUE(rating.OnReadyToShowRating(true));
    rating.OnReadyToShowRating(true);
    ASSERT_TRUE(prefs.Save());
    Engine::PrefsStore reloaded(prefsFolder.path());
    // Declared after reloaded so that it is destroyed first, while the store it refers to still
    // exists.
    Engine::ScopedPrefsStore use(reloaded);
    RatingService next{settings};
    next.Initialize();
    EXPECT_EQ(RatingService::showCount(), 1);
    EXPECT_EQ(RatingService::checkToShowRatingCount(), 1);
}

TEST_F(RatingTest, TestShowPointsAtTheTestAppForASecond) {
    rating.Initialize();
    rating.ForceShowTesting();
    EXPECT_EQ(RatingWidget::StoreAddress().androidId, RatingService::kTestApplicationId);
    EXPECT_EQ(RatingWidget::ShownCount(), 1);
    Quarters(5);
    EXPECT_EQ(RatingWidget::StoreAddress().androidId, "com.halvixgames.hairrun");
}

// Adding the component to an active object is enough to register it as presenter, and deactivating
// the object takes it out again. ShownCount rises although this presenter draws nothing, because
// handing the dialog over already counts as showing it.
TEST_F(RatingTest, TheAndroidPresenterTakesTheDialogWhileItIsEnabled) {
    rating.Initialize();
    Engine::GameObject* holder = Engine::GameObject::Create("RatingWindow");
    auto* window = holder->AddComponent<CustomAndroidRatingWindow>();
    EXPECT_EQ(RatingWidget::AlertPresenter(), window);
    EXPECT_TRUE(rating.OnReadyToShowRating(true));
    EXPECT_TRUE(static_cast<bool>(window->onDismiss)) << "the dialog went to the presenter, which shows nothing";
    EXPECT_EQ(RatingWidget::ShownCount(), 1);
    holder->SetActive(false);
    EXPECT_EQ(RatingWidget::AlertPresenter(), nullptr);

    facts.platform = Engine::RuntimePlatform::IPhonePlayer;
    holder->SetActive(true);
    EXPECT_EQ(RatingWidget::AlertPresenter(), nullptr) << "Android only";
    Engine::DestroyImmediate(holder);
}

}  // namespace
