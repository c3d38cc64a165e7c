#pragma once
// Offline stand-in of the device's local-notification package: channels, sending (with or without an
// explicit id), cancelling scheduled and removing displayed notifications, the notification that opened the
// app and an event for each notification received while the app runs. Headless: nothing is shown; tests
// deliver scheduled notifications by hand. Every call is recorded in the SDK call log under
// "local_notifications". Class-wide state (Reset forgets it). Main thread only; every member is
// callback-safe.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/application.h"
#include "engine/event.h"

namespace HalvixGames::Framework::Notifications {

/// The package's notification record.
struct NotificationRecord {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    /// Local time; the zero date-time for a new record.
    Engine::DateTime fireTime;
    /// Badge number; 0 for a new record, -1 for none.
    int number = 0;
    bool autoCancel = false;
    std::string intentData;
};

/// A channel as the package registers it.
struct NotificationChannelInfo {
    std::string id;
    std::string name;
    std::string description;
    /// None 0, Low 2, Default 3, High 4.
    int importance = 3;
    bool canBypassDnd = false;
    bool canShowBadge = true;
    bool enableLights = false;
    bool enableVibration = true;
    std::optional<std::vector<std::int64_t>> vibrationPattern;
    /// Secret -1, Private 0, Public 1.
    int lockScreenVisibility = 1;
};

/// A notification handed to the package, as it keeps it.
struct SentNotification {
    int id = 0;
    std::string channel;
    NotificationRecord record;
};

class LocalNotificationCenter {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Notifications.LocalNotificationCenter";

    static void RegisterChannel(const NotificationChannelInfo& channel);
    /// Schedules a record on a channel; returns the new id.
    static int Send(const NotificationRecord& record, std::string_view channel);
    /// Schedules a record under the caller's id (replacing one scheduled with that id).
    static void SendWithExplicitId(const NotificationRecord& record, std::string_view channel, int id);
    static void CancelScheduled(int id);
    static void CancelDisplayed(int id);
    static void CancelAllScheduled();
    static void CancelAllDisplayed();
    /// The notification that opened the app, if any.
    static std::optional<SentNotification> GetLastNotificationIntent();
    /// Asks the user for the permission to notify (granted at once headless).
    static bool RequestPermission();
    /// The package's native extension object, reached through the engine player's activity and the
    /// application context. Always available headless.
    static bool GetExtensions();
    /// Whether the device lets the app notify at all, or on one channel (a channel must be registered and
    /// not switched off).
    static bool AreNotificationsEnabled();
    static bool AreNotificationsEnabled(std::string_view channelId);
    /// Raised for a notification received while the app runs.
    static Engine::Event<const SentNotification&>& NotificationReceived();

    /// Test control: registered channels, in order.
    static const std::vector<NotificationChannelInfo>& Channels();
    /// Test control: scheduled notifications by id.
    static const std::map<int, SentNotification>& Scheduled();
    /// Test control: displayed notifications by id.
    static const std::map<int, SentNotification>& Displayed();
    /// Test control: the scheduled notification fires now: it becomes displayed and NotificationReceived is
    /// raised. False when nothing is scheduled under the id.
    static bool Deliver(int id);
    /// Test control: the notification the app is opened from next.
    static void SetLaunchIntent(std::optional<SentNotification> notification);
    /// Test control: the player switched notifications off (false) or on for the app, or for one channel.
    static void SetNotificationsEnabled(bool enabled);
    static void SetChannelEnabled(std::string_view channelId, bool enabled);
    /// Test control: forgets everything (handlers of NotificationReceived stay).
    static void Reset();
};

}  // namespace HalvixGames::Framework::Notifications
