// The return reminder without a notification service: a bounded number of attempts, then one warning; an
// unusable delay falls back to a day.

#include "foundation_test_support.h"
#include "foundation/ReturnReminder.h"

namespace HalvixGames {
namespace {

class ReturnReminderTest : public TestSupport::FoundationTest {
protected:
    ReturnReminderTest() : FoundationTest("hx-reminder-") {}
};

TEST_F(ReturnReminderTest, WithoutANotificationServiceItTriesOnceASecondAndThenGivesUp) {
    auto* reminder = Engine::GameObject::Create("ReturnReminder")->AddComponent<ReturnReminder>();
    reminder->delayHours = -3.0f;
    runtime_.RunFor(15.0f, 0.25f);
    EXPECT_FALSE(reminder->notificationId().has_value());
    EXPECT_EQ(log_.Count("SendNotification called before"), static_cast<std::size_t>(ReturnReminder::kAttempts));
    EXPECT_EQ(log_.Count("did not take the reminder"), 1u);
    EXPECT_EQ(log_.Count("is not usable"), 1u);
    EXPECT_EQ(reminder->delayHours, ReturnReminder::kDefaultDelayHours);
}

}  // namespace
}  // namespace HalvixGames
