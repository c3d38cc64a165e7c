// Local notifications: the channel, permission by session, the pending list across focus changes, expiry,
// automatic badges and ids, over the local-notification package stand-in.

#include "framework/HalvixFrameworkData.h"
#include "inject/container.h"
#include "services/notifications/AndroidNotificationCenterExtensions.h"
#include "services/notifications/NotificationInstaller.h"
#include "services/notifications/NotificationService.h"
#include "services_test_util.h"

using namespace HalvixGames::Framework;
using namespace HalvixGames::Framework::Notifications;
using namespace services_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds the service straight on the settings, without a container, and drives it by hand: Start,
// Schedule, moves of the clock, Tick and focus changes. Two lists matter throughout. The service
// keeps its pending entries while the game is in front, and the device list receives them when
// focus is lost. Tests compare the two to see which side holds a notification.
struct NotificationTest : ServicesFixture {
    HalvixFrameworkSettings* settings = NewSettings();
    NotificationService service{settings};

    // Initialize has to finish without a frame being run. Nothing can be created or scheduled
    // before this call.
    void Start() {
        Tasks::Task<void> init = service.Initialize();
        ASSERT_TRUE(init.IsSucceeded());
    }
    // Returns null when the service refuses to create a notification. A negative secondsAhead
    // gives a time in the past. The default badge of 0 counts as a badge and so switches automatic
    // numbering off; pass std::nullopt to allow it.
    std::shared_ptr<PendingNotification> Schedule(std::string title, double secondsAhead,
                                                  std::optional<int> badge = 0) {
        std::shared_ptr<IGameNotification> n = service.CreateNotification();
        if (!n) return nullptr;
        n->SetTitle(std::move(title));
        n->SetDeliveryTime(Engine::Clock::LocalNow().AddSeconds(secondsAhead));
        n->SetBadgeNumber(badge);
        return service.ScheduleNotification(n);
    }
    std::vector<std::string> ScheduledTitles() const {
        // Reads the device's list, not the service's pending entries, so it stays empty while the
        // game is in front.
        std::vector<std::string> out;
        for (const auto& [id, n] : LocalNotificationCenter::Scheduled()) out.push_back(n.record.title);
        return out;
    }
};

TEST_F(NotificationTest, BeforeInitializeNothingIsCreatedScheduledOrHandledOnFocus) {
    EXPECT_EQ(service.CreateNotification(), nullptr);
    // The notification is built by hand because the service does not hand one out yet.
    EXPECT_EQ(service.ScheduleNotification(std::make_shared<AndroidGameNotification>()), nullptr);
    service.OnApplicationFocus(false);
    service.CancelAllNotifications();
    service.Tick();
    EXPECT_THAT(Calls("local_notifications"), IsEmpty());
}

TEST_F(NotificationTest, InitializeRegistersTheDefaultChannelAndAsksPermissionFromTheSecondSession) {
    // Set before Start because the session count decides, during Initialize, whether permission is
    // requested.
    HalvixFrameworkData::SetSessionCount(1);
    Start();
    ASSERT_EQ(LocalNotificationCenter::Channels().size(), 1u);
    const NotificationChannelInfo& ch = LocalNotificationCenter::Channels()[0];
    EXPECT_EQ(ch.id, "defaultId");
    EXPECT_EQ(ch.name, "Default Game Channel");
    EXPECT_EQ(ch.description, "Generic notifications");
    EXPECT_EQ(ch.importance, 4) << "popup style is high importance";
    EXPECT_TRUE(ch.canShowBadge);
    EXPECT_FALSE(ch.enableLights);
    EXPECT_TRUE(ch.enableVibration);
    EXPECT_FALSE(ch.canBypassDnd);
    EXPECT_EQ(ch.lockScreenVisibility, 1);
    EXPECT_EQ(env.log().Count("local_notifications.request_permission"), 0u);
    EXPECT_TRUE(service.isInitialized());
    EXPECT_EQ(service.CreateNotification()->Group(), "defaultId");

    HalvixFrameworkData::SetSessionCount(2);
    // A new service is needed because the first has already been initialised. The call log is
    // shared, so its counts add up: 0 after the first service, 1 after this one and still 1 after
    // the manual one.
    NotificationService second{settings};
    Tasks::Task<void> init = second.Initialize();
    EXPECT_EQ(env.log().Count("local_notifications.request_permission"), 1u);

    // The session count is still 2, so only the Manual setting can keep the count from rising.
    SetField(*settings, "authorizationType", "Manual");
    NotificationService manual{settings};
    Tasks::Task<void> manualInit = manual.Initialize();
    EXPECT_EQ(env.log().Count("local_notifications.request_permission"), 1u) << "manual: never asked by itself";
}

TEST_F(NotificationTest, PendingWhileInFrontHandedOverOnLeavingWithdrawnOnReturn) {
    Start();
    // Due in 600 s and thus still ahead after the 5 minutes away. It is dropped on return all the
    // same, because it is not marked for rescheduling.
    std::shared_ptr<PendingNotification> entry = Schedule("Come back!", 600);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->Notification()->Id().has_value()) << "a time-based id";
    EXPECT_GE(*entry->Notification()->Id(), 0);
    EXPECT_THAT(ScheduledTitles(), IsEmpty());
    EXPECT_EQ(service.PendingNotifications().size(), 1u);

    service.OnApplicationFocus(false);
    EXPECT_THAT(ScheduledTitles(), ElementsAre("Come back!"));
    EXPECT_TRUE(entry->Notification()->Scheduled());
    EXPECT_EQ(LocalNotificationCenter::Scheduled().begin()->first, *entry->Notification()->Id()) << "sent under its id";
    EXPECT_EQ(service.PendingNotifications().size(), 1u) << "stays pending while away";

    clock->Advance(Engine::TimeSpan::FromMinutes(5));
    service.OnApplicationFocus(true);
    EXPECT_THAT(ScheduledTitles(), IsEmpty());
    EXPECT_THAT(service.PendingNotifications(), IsEmpty());
    EXPECT_EQ(env.log().Count("local_notifications.cancel_all_scheduled"), 2u) << "at start and on return";
}

TEST_F(NotificationTest, RescheduledEntriesStillAheadAreKeptOnReturnAndHandedOverAgain) {
    Start();
    // On return after 300 s each entry meets a different rule: "once" is still ahead but not
    // marked, "again" is ahead and marked, and "lapsed" is marked but was due at 120 s. Only
    // "again" meets both conditions.
    auto once = Schedule("once", 600);
    auto again = Schedule("again", 600);
    auto lapsed = Schedule("lapsed", 120);
    again->Reschedule = true;
    lapsed->Reschedule = true;
    service.OnApplicationFocus(false);
    EXPECT_EQ(ScheduledTitles().size(), 3u);

    clock->Advance(Engine::TimeSpan::FromMinutes(5));
    service.OnApplicationFocus(true);
    EXPECT_THAT(ScheduledTitles(), IsEmpty()) << "everything handed over is withdrawn";
    ASSERT_THAT(service.PendingNotifications(), ElementsAre(again)) << "only the rescheduled one still ahead";
    // The scheduled flag is cleared on return, so the entry counts as waiting again and can be
    // handed over a second time.
    EXPECT_FALSE(again->Notification()->Scheduled());

    service.OnApplicationFocus(false);
    EXPECT_THAT(ScheduledTitles(), ElementsAre("again"));
    EXPECT_EQ(LocalNotificationCenter::Scheduled().begin()->first, *again->Notification()->Id()) << "same id";

    // 5 + 6 minutes are 660 s, past the 600 s of "again", so this time the mark does not keep it.
    clock->Advance(Engine::TimeSpan::FromMinutes(6));
    service.OnApplicationFocus(true);
    EXPECT_THAT(service.PendingNotifications(), IsEmpty()) << "its time has passed";
}

TEST_F(NotificationTest, DeviceNotificationSwitchesAreReadThroughTheExtensionsOnceInitialised) {
    // The extensions keep static state, so it is cleared before the first check and again at the
    // end.
    AndroidNotificationCenterExtensions::Reset();
    // Before its own Initialize the query answers false with a warning, even though notifications
    // are on.
    EXPECT_FALSE(AndroidNotificationCenterExtensions::AreNotificationsEnabled());
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "before Initialize"));
    Start();
    AndroidNotificationCenterExtensions::Initialize();
    EXPECT_TRUE(AndroidNotificationCenterExtensions::AreNotificationsEnabled());
    EXPECT_TRUE(AndroidNotificationCenterExtensions::AreNotificationsEnabled("defaultId"));
    EXPECT_FALSE(AndroidNotificationCenterExtensions::AreNotificationsEnabled("unknown"));
    // The channel switch and the overall switch are separate: turning off the channel changes only
    // the query for that channel, and the overall answer stays true.
    LocalNotificationCenter::SetChannelEnabled("defaultId", false);
    EXPECT_FALSE(AndroidNotificationCenterExtensions::AreNotificationsEnabled("defaultId"));
    EXPECT_TRUE(AndroidNotificationCenterExtensions::AreNotificationsEnabled());
    LocalNotificationCenter::SetNotificationsEnabled(false);
    EXPECT_FALSE(AndroidNotificationCenterExtensions::AreNotificationsEnabled());
    AndroidNotificationCenterExtensions::Reset();
}

TEST_F(NotificationTest, NotificationsDueWithinTwoSecondsAreDroppedWhenLeaving) {
    Start();
    Schedule("soon", 1.0);
    Schedule("past", -30.0);
    // Half a second beyond the 2 s limit, so it is the only one handed over; 1 s ahead is too
    // close and -30 s is already past.
    Schedule("later", 2.5);
    service.OnApplicationFocus(false);
    EXPECT_THAT(ScheduledTitles(), ElementsAre("later"));
}

TEST_F(NotificationTest, PendingNotificationThatPassesInFrontExpires) {
    Start();
    std::vector<std::string> expired;
    service.LocalNotificationExpired.Subscribe(
        [&](const std::shared_ptr<PendingNotification>& p) { expired.push_back(p->Notification()->Title()); });
    Schedule("a", 10);
    Schedule("b", 60);
    clock->Advance(Engine::TimeSpan::FromSeconds(11));
    // Moving the clock alone expires nothing; the check is made in Tick. At 11 s the entry due at
    // 10 s has passed and the one due at 60 s has not.
    service.Tick();
    EXPECT_THAT(expired, ElementsAre("a"));
    EXPECT_EQ(service.PendingNotifications().size(), 1u);
}

TEST_F(NotificationTest, AutomaticBadgesNumberByTimeOnlyWhenNoNotificationHasABadge) {
    Start();
    // A created notification reports badge 0: no automatic numbers.
    Schedule("with-zero", 100);
    service.OnApplicationFocus(false);
    EXPECT_EQ(LocalNotificationCenter::Scheduled().begin()->second.record.number, 0);
    // The entry is not marked for rescheduling, so returning removes it. Left in the list, its
    // badge of 0 would switch off numbering for the second half as well.
    service.OnApplicationFocus(true);

    // The later one is scheduled first, so the numbers 1 and 2 can only come from sorting by
    // delivery time.
    auto late = Schedule("late", 300, std::nullopt);
    auto early = Schedule("early", 100, std::nullopt);
    service.OnApplicationFocus(false);
    std::map<std::string, int> numbers;
    for (const auto& [id, n] : LocalNotificationCenter::Scheduled()) numbers[n.record.title] = n.record.number;
    EXPECT_EQ(numbers.at("early"), 1);
    EXPECT_EQ(numbers.at("late"), 2);
    EXPECT_FALSE(early->Notification()->BadgeNumber().has_value()) << "numbers are taken back after sending";
}

TEST_F(NotificationTest, CancelDropsTheEntryAndUnknownIdsChangeNothing) {
    Start();
    auto a = Schedule("a", 100);
    auto b = Schedule("b", 200);
    // The id is changed after scheduling, and cancelling by 77 still finds the entry, so the
    // lookup uses the notification's present id.
    b->Notification()->SetId(77);
    service.CancelNotification(12345);
    EXPECT_EQ(service.PendingNotifications().size(), 2u);
    service.CancelNotification(77);
    ASSERT_EQ(service.PendingNotifications().size(), 1u);
    EXPECT_EQ(service.PendingNotifications()[0], a);
    service.CancelAllNotifications();
    EXPECT_THAT(service.PendingNotifications(), IsEmpty());
}

TEST_F(NotificationTest, MissingOrTimelessNotificationsAreRefusedWithALine) {
    Start();
    AndroidNotificationsPlatform platform;
    // Called on the platform directly, so it is the platform's own check for a missing
    // notification that writes the line.
    platform.ScheduleNotification(std::shared_ptr<IGameNotification>());
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "ScheduleNotification: no notification"));
    auto n = service.CreateNotification();
    const auto before = n->DeliveryTime();
    // An empty time is refused with an error line instead of clearing the one already set.
    n->SetDeliveryTime(std::nullopt);
    EXPECT_EQ(n->DeliveryTime(), before) << "the time is kept";
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "A notification needs a delivery time"));
}

TEST_F(NotificationTest, RequestAuthorizationIsGrantedAtOnce) {
    Start();
    Tasks::Task<bool> asked = service.RequestAuthorization();
    ASSERT_TRUE(asked.IsSucceeded());
    EXPECT_TRUE(asked.Result());
}

TEST_F(ServicesFixture, NotificationInstallerBindsOneServiceThatTicksWithTheFrames) {
    HalvixFrameworkSettings* settings = NewSettings();
    Inject::Container c;
    c.Bind<HalvixFrameworkSettings>().FromInstance(settings);
    NotificationInstaller::Install(c);
    // Resolves the roots before the service is used, so it is already in place as a tickable when
    // the frame runs.
    c.ResolveRoots();
    NotificationService* service = c.Resolve<NotificationService>();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(c.ResolveAll<Inject::ITickable>(), std::vector<Inject::ITickable*>{service});
    Tasks::Task<void> init = service->Initialize();
    int expired = 0;
    service->LocalNotificationExpired.Subscribe([&](const std::shared_ptr<PendingNotification>&) { ++expired; });
    auto n = service->CreateNotification();
    n->SetDeliveryTime(Engine::Clock::LocalNow().AddSeconds(1));
    service->ScheduleNotification(n);
    // The clock passes the 1 s delivery time first, then one frame runs. The test makes no Tick
    // call of its own, so the expiry has to come from the container's tickables.
    clock->Advance(Engine::TimeSpan::FromSeconds(2));
    rt.Step();
    EXPECT_EQ(expired, 1) << "ticked by the container";
}

}  // namespace

namespace {

TEST_F(NotificationTest, NotificationsAskedForAtTheSameInstantGetDistinctIdsAndAllReachTheDevice) {
    Start();
    // The clock does not move between the three calls, so ids taken from the time alone would be
    // equal. The device list is keyed by id, so equal ids would leave fewer than three entries
    // there.
    auto a = Schedule("a", 100);
    auto b = Schedule("b", 100);
    auto c = Schedule("c", 100);
    EXPECT_NE(a->Notification()->Id(), b->Notification()->Id());
    EXPECT_NE(b->Notification()->Id(), c->Notification()->Id());
    EXPECT_NE(a->Notification()->Id(), c->Notification()->Id());
    service.OnApplicationFocus(false);
    EXPECT_EQ(LocalNotificationCenter::Scheduled().size(), 3u);
}

}  // namespace
