#pragma once
// Local notifications (reminders the device shows while the game is not in front). Notifications the game
// asks for wait in a pending list while the game is in the foreground, are handed to the device when it
// goes to the background and are withdrawn again when it returns, so nothing pops up during play (those
// marked for rescheduling stay pending for the next time the game leaves). One
// channel, "defaultId"; permission is asked from the configured session count on; pending entries whose
// time passes while the game stays in front expire.
// Created by NotificationInstaller and ticked once a frame. Main thread only; every member is
// callback-safe.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "inject/container.h"
#include "services/notifications/GameNotifications.h"
#include "tasks/task.h"

class HalvixFrameworkSettings;

namespace HalvixGames::Framework::Notifications {

class NotificationService : public Inject::ITickable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Notifications.NotificationService";
    static constexpr std::string_view TAG = "HalvixGames.Framework.NotificationService";
    using Interfaces = Inject::Types<Inject::ITickable>;
    /// Notifications due sooner than this (seconds) when the game leaves are dropped.
    static constexpr double MinimumNotificationTime = 2.0;
    static constexpr std::string_view kDefaultChannelId = "defaultId";

    /// Behaviour flags.
    enum class OperatingMode : std::int32_t {
        NoQueue = 0,
        Queue = 1,
        ClearOnForegrounding = 2,
        RescheduleAfterClearing = 4,
        QueueAndClear = 3,
        QueueClearAndReschedule = 7,
    };

    /// Settings are not owned (null reads as the code defaults). No platform until Initialize.
    explicit NotificationService(HalvixFrameworkSettings* settings) : settings_(settings) {}
    ~NotificationService() override = default;
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    /// The channel, the platform, foreground state; asks for permission when the settings say so for this
    /// session. A failure faults the task and leaves the service uninitialised.
    Tasks::Task<void> Initialize();
    /// Expires pending notifications whose time has passed (only when initialised and queueing).
    void Tick() override;
    /// Ignored before initialisation. Losing focus hands the pending notifications to the device (with
    /// automatic badge numbers); regaining it cancels what was handed over and empties the pending list,
    /// except for entries marked Reschedule whose time is still ahead: they are handed over again next time.
    void OnApplicationFocus(bool hasFocus);
    /// A new notification of the platform, or null before Initialize.
    std::shared_ptr<IGameNotification> CreateNotification();
    /// Queues the notification (or hands it over at once when not queueing or it has no time), giving it a
    /// time-based id when it has none (the next free one when a pending notification holds that id). The pending entry, or null for no notification or no platform.
    std::shared_ptr<PendingNotification> ScheduleNotification(std::shared_ptr<IGameNotification> notification);
    /// Cancels the scheduled notification with that id and drops its pending entry.
    void CancelNotification(int notificationId);
    /// Cancels every scheduled notification and empties the pending list.
    void CancelAllNotifications();
    void DismissNotification(int notificationId);
    void DismissAllNotifications();
    /// The notification that opened the game, or null.
    std::shared_ptr<IGameNotification> GetLastNotification();
    /// Asks for the permission to notify; granted at once on this platform.
    Tasks::Task<bool> RequestAuthorization();

    /// A pending notification arrived while the game was in front.
    Engine::Event<const std::shared_ptr<PendingNotification>&> LocalNotificationDelivered;
    /// A pending notification's time passed while it was still pending.
    Engine::Event<const std::shared_ptr<PendingNotification>&> LocalNotificationExpired;

    OperatingMode Mode() const { return mode_; }
    bool AutoBadging() const { return true; }
    IGameNotificationsPlatform* Platform() const { return platform_.get(); }
    const std::vector<std::shared_ptr<PendingNotification>>& PendingNotifications() const { return pending_; }
    bool isInitialized() const { return isInitialized_; }
    bool inForeground() const { return inForeground_; }

    /// Id for a notification without one: a non-negative hash of the local time "yyMMddHHmmssffffff".
    static int TimeBasedId();

private:
    bool HasMode(OperatingMode flag) const {
        return (static_cast<std::int32_t>(mode_) & static_cast<std::int32_t>(flag)) != 0;
    }
    void OnForegrounding();
    void OnNotificationReceived(const std::shared_ptr<IGameNotification>& delivered);

    HalvixFrameworkSettings* settings_;
    OperatingMode mode_ = OperatingMode::QueueClearAndReschedule;
    std::unique_ptr<IGameNotificationsPlatform> platform_;
    std::vector<std::shared_ptr<PendingNotification>> pending_;
    bool inForeground_ = true;
    bool isInitialized_ = false;
};

}  // namespace HalvixGames::Framework::Notifications
