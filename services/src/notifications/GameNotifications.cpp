/*
 * Adapts notification objects to LocalNotificationCenter. The platform creates
 * AndroidGameNotification objects, sends their records to the centre under the channel held as
 * their group, and wraps what the centre delivers in new objects for its own NotificationReceived
 * event. DefaultChannelId has to be set before CreateNotification, which uses it as the group of
 * the new notification.
 */
#include "services/notifications/GameNotifications.h"

#include <limits>
#include <stdexcept>

#include "engine/log.h"

namespace HalvixGames::Framework::Notifications {

namespace {
// Clamps instead of truncating: 3000000000 becomes 2147483647, where a plain cast to a 32-bit int
// would give a negative number.
int Narrow(std::int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
}  // namespace

GameNotificationChannel::GameNotificationChannel(std::string id, std::string name, std::string description,
                                                 NotificationStyle style, bool showsBadge, bool showLights, bool vibrates,
                                                 bool highPriority, PrivacyMode privacy,
                                                 std::optional<std::vector<std::int64_t>> vibrationPattern)
    : Id(std::move(id)),
      Name(std::move(name)),
      Description(std::move(description)),
      ShowsBadge(showsBadge),
      ShowLights(showLights),
      Vibrates(vibrates),
      HighPriority(highPriority),
      Style(style),
      Privacy(privacy) {
    if (vibrationPattern) {
        // An absent pattern stays absent, while an empty one becomes present but empty.
        VibrationPattern.emplace();
        for (std::int64_t v : *vibrationPattern) VibrationPattern->push_back(Narrow(v));
    }
}

PendingNotification::PendingNotification(std::shared_ptr<IGameNotification> notification)
    : notification_(std::move(notification)) {
    // Rejecting null here lets users of a pending entry dereference its notification without a
    // test.
    if (!notification_) throw std::invalid_argument("notification");
}

std::optional<int> AndroidGameNotification::BadgeNumber() const {
    // In the record -1 stands for no badge number, so 0 is returned as a real value.
    if (record_.number == -1) return std::nullopt;
    return record_.number;
}

void AndroidGameNotification::SetDeliveryTime(std::optional<Engine::DateTime> time) {
    if (!time) {
        Engine::Debug::LogError("[HalvixFramework] A notification needs a delivery time; the time is kept.");
        return;
    }
    record_.fireTime = *time;
}

AndroidNotificationsPlatform::AndroidNotificationsPlatform() {
    received_ = LocalNotificationCenter::NotificationReceived().Subscribe([this](const SentNotification& data) {
        if (NotificationReceived.empty()) return;
        NotificationReceived.Raise(std::make_shared<AndroidGameNotification>(data.record, data.id, data.channel));
    });
}

AndroidNotificationsPlatform::~AndroidNotificationsPlatform() {
    // The centre's event is static and outlives this object, and the handler captures this; left
    // subscribed, it would call into a destroyed platform.
    LocalNotificationCenter::NotificationReceived().Unsubscribe(received_);
}

std::shared_ptr<IGameNotification> AndroidNotificationsPlatform::CreateNotification() {
    auto n = std::make_shared<AndroidGameNotification>();
    n->SetGroup(DefaultChannelId);
    return n;
}

void AndroidNotificationsPlatform::ScheduleNotification(const std::shared_ptr<IGameNotification>& notification) {
    if (!notification) {
        Engine::Debug::LogError("[HalvixFramework] ScheduleNotification: no notification (gameNotification).");
        return;
    }
    auto* android = dynamic_cast<AndroidGameNotification*>(notification.get());
    if (android == nullptr) {
        Engine::Debug::LogError("Notification provided to ScheduleNotification isn't an AndroidGameNotification.");
        return;
    }
    ScheduleNotification(*android);
}

void AndroidNotificationsPlatform::ScheduleNotification(AndroidGameNotification& notification) {
    // A known id is reused, which replaces a scheduled entry with the same id. Otherwise the
    // centre picks one, and it is written back so that later calls can name the notification.
    if (const std::optional<int> id = notification.Id()) {
        LocalNotificationCenter::SendWithExplicitId(notification.record(), notification.Group(), *id);
    } else {
        notification.SetId(LocalNotificationCenter::Send(notification.record(), notification.Group()));
    }
    notification.OnScheduled();
}

std::shared_ptr<IGameNotification> AndroidNotificationsPlatform::GetLastNotification() {
    std::optional<SentNotification> launch = LocalNotificationCenter::GetLastNotificationIntent();
    if (!launch) return nullptr;
    return std::make_shared<AndroidGameNotification>(launch->record, launch->id, launch->channel);
}

}  // namespace HalvixGames::Framework::Notifications
