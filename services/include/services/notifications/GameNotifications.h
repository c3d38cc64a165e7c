#pragma once
// The notification model the notification service works with: a notification, a channel, the platform
// layer over the device's local-notification package, the pending entry, and the Android implementation
// of the platform layer over LocalNotificationCenter.
// Main thread only; every member is callback-safe.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/application.h"
#include "engine/event.h"
#include "services/notifications/LocalNotificationCenter.h"

namespace HalvixGames::Framework::Notifications {

/// One local notification. Values are plain; setting them schedules nothing.
class IGameNotification {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Notifications.IGameNotification";
    virtual ~IGameNotification() = default;
    virtual std::optional<int> Id() const = 0;
    virtual void SetId(std::optional<int> id) = 0;
    virtual std::string Title() const = 0;
    virtual void SetTitle(std::string title) = 0;
    virtual std::string Body() const = 0;
    virtual void SetBody(std::string body) = 0;
    virtual std::optional<std::string> Subtitle() const = 0;
    virtual void SetSubtitle(std::optional<std::string> subtitle) = 0;
    virtual std::string Data() const = 0;
    virtual void SetData(std::string data) = 0;
    /// The channel it is delivered on.
    virtual std::string Group() const = 0;
    virtual void SetGroup(std::string group) = 0;
    virtual std::optional<int> BadgeNumber() const = 0;
    virtual void SetBadgeNumber(std::optional<int> number) = 0;
    virtual bool ShouldAutoCancel() const = 0;
    virtual void SetShouldAutoCancel(bool autoCancel) = 0;
    /// Local time.
    virtual std::optional<Engine::DateTime> DeliveryTime() const = 0;
    virtual void SetDeliveryTime(std::optional<Engine::DateTime> time) = 0;
    /// True once handed to the device (until it is withdrawn again).
    virtual bool Scheduled() const = 0;
    /// Withdrawn from the device: no longer scheduled, so a later hand-over sends it again.
    virtual void OnWithdrawn() = 0;
    virtual std::string SmallIcon() const = 0;
    virtual void SetSmallIcon(std::string icon) = 0;
    virtual std::string LargeIcon() const = 0;
    virtual void SetLargeIcon(std::string icon) = 0;
};

/// A notification channel. Values are plain.
struct GameNotificationChannel {
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Notifications.GameNotificationChannel";
    enum class NotificationStyle : std::int32_t { None = 0, NoSound = 2, Default = 3, Popup = 4 };
    enum class PrivacyMode : std::int32_t { Secret = -1, Private = 0, Public = 1 };

    std::string Id;
    std::string Name;
    std::string Description;
    bool ShowsBadge = true;
    bool ShowLights = false;
    bool Vibrates = true;
    bool HighPriority = false;
    NotificationStyle Style = NotificationStyle::Popup;
    PrivacyMode Privacy = PrivacyMode::Public;
    std::optional<std::vector<int>> VibrationPattern;

    /// Badge, vibration, popup style, public on the lock screen, no lights, normal priority.
    GameNotificationChannel(std::string id, std::string name, std::string description)
        : Id(std::move(id)), Name(std::move(name)), Description(std::move(description)) {}
    /// Every value; the vibration pattern's 64-bit values are narrowed (saturated) to int.
    GameNotificationChannel(std::string id, std::string name, std::string description, NotificationStyle style,
                            bool showsBadge, bool showLights, bool vibrates, bool highPriority, PrivacyMode privacy,
                            std::optional<std::vector<std::int64_t>> vibrationPattern);
};

/// A notification the game asked for, kept while the game is in front.
class PendingNotification {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Notifications.PendingNotification";
    /// The notification must be present (std::invalid_argument "notification" otherwise).
    explicit PendingNotification(std::shared_ptr<IGameNotification> notification);
    /// Set by the caller: on return to the game the entry is kept (while its time is still ahead) and handed
    /// to the device again the next time the game leaves. Other entries are dropped on return.
    bool Reschedule = false;
    const std::shared_ptr<IGameNotification>& Notification() const { return notification_; }

private:
    std::shared_ptr<IGameNotification> notification_;
};

/// The platform layer over the device's local-notification package.
class IGameNotificationsPlatform {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Notifications.IGameNotificationsPlatform";
    virtual ~IGameNotificationsPlatform() = default;
    /// A notification received while the game runs.
    Engine::Event<std::shared_ptr<IGameNotification>> NotificationReceived;
    virtual std::shared_ptr<IGameNotification> CreateNotification() = 0;
    /// Hands the notification to the device (a missing or foreign one is logged and ignored).
    virtual void ScheduleNotification(const std::shared_ptr<IGameNotification>& notification) = 0;
    virtual void CancelNotification(int id) = 0;
    virtual void DismissNotification(int id) = 0;
    virtual void CancelAllScheduledNotifications() = 0;
    virtual void DismissAllDisplayedNotifications() = 0;
    /// The notification that opened the game, or null.
    virtual std::shared_ptr<IGameNotification> GetLastNotification() = 0;
    virtual void OnForeground() = 0;
    virtual void OnBackground() = 0;
};

/// A notification over the package's record.
class AndroidGameNotification final : public IGameNotification {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Notifications.AndroidGameNotification";

    AndroidGameNotification() = default;
    /// A received or launching notification (not marked scheduled).
    AndroidGameNotification(NotificationRecord record, std::optional<int> id, std::string channel)
        : record_(std::move(record)), id_(id), deliveredChannel_(std::move(channel)) {}

    std::optional<int> Id() const override { return id_; }
    void SetId(std::optional<int> id) override { id_ = id; }
    std::string Title() const override { return record_.title; }
    void SetTitle(std::string title) override { record_.title = std::move(title); }
    std::string Body() const override { return record_.text; }
    void SetBody(std::string body) override { record_.text = std::move(body); }
    /// Always none; writes are ignored.
    std::optional<std::string> Subtitle() const override { return std::nullopt; }
    void SetSubtitle(std::optional<std::string>) override {}
    std::string Data() const override { return record_.intentData; }
    void SetData(std::string data) override { record_.intentData = std::move(data); }
    std::string Group() const override { return deliveredChannel_; }
    void SetGroup(std::string group) override { deliveredChannel_ = std::move(group); }
    /// The record's number; -1 reads as none, and none is stored as -1.
    std::optional<int> BadgeNumber() const override;
    void SetBadgeNumber(std::optional<int> number) override { record_.number = number ? *number : -1; }
    bool ShouldAutoCancel() const override { return record_.autoCancel; }
    void SetShouldAutoCancel(bool autoCancel) override { record_.autoCancel = autoCancel; }
    /// Always present (the zero date-time for a new notification).
    std::optional<Engine::DateTime> DeliveryTime() const override { return record_.fireTime; }
    /// None cannot be stored: logged, and the time is kept.
    void SetDeliveryTime(std::optional<Engine::DateTime> time) override;
    bool Scheduled() const override { return scheduled_; }
    void OnWithdrawn() override { scheduled_ = false; }
    std::string SmallIcon() const override { return record_.smallIcon; }
    void SetSmallIcon(std::string icon) override { record_.smallIcon = std::move(icon); }
    std::string LargeIcon() const override { return record_.largeIcon; }
    void SetLargeIcon(std::string icon) override { record_.largeIcon = std::move(icon); }

    const NotificationRecord& record() const { return record_; }
    void OnScheduled() { scheduled_ = true; }

private:
    NotificationRecord record_;
    std::optional<int> id_;
    std::string deliveredChannel_;
    bool scheduled_ = false;
};

/// The Android platform layer: notifications on the default channel, sent through LocalNotificationCenter.
class AndroidNotificationsPlatform final : public IGameNotificationsPlatform {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Notifications.AndroidNotificationsPlatform";

    /// Listens to the package's received notifications until destroyed.
    AndroidNotificationsPlatform();
    ~AndroidNotificationsPlatform() override;
    AndroidNotificationsPlatform(const AndroidNotificationsPlatform&) = delete;
    AndroidNotificationsPlatform& operator=(const AndroidNotificationsPlatform&) = delete;

    /// Channel id of new notifications (the first registered channel).
    std::string DefaultChannelId;

    std::shared_ptr<IGameNotification> CreateNotification() override;
    void ScheduleNotification(const std::shared_ptr<IGameNotification>& notification) override;
    /// With an id: sent under that id; without: the package's id becomes the notification's.
    void ScheduleNotification(AndroidGameNotification& notification);
    void CancelNotification(int id) override { LocalNotificationCenter::CancelScheduled(id); }
    void DismissNotification(int id) override { LocalNotificationCenter::CancelDisplayed(id); }
    void CancelAllScheduledNotifications() override { LocalNotificationCenter::CancelAllScheduled(); }
    void DismissAllDisplayedNotifications() override { LocalNotificationCenter::CancelAllDisplayed(); }
    std::shared_ptr<IGameNotification> GetLastNotification() override;
    void OnForeground() override {}
    void OnBackground() override {}

private:
    Engine::EventHandle received_;
};

}  // namespace HalvixGames::Framework::Notifications
