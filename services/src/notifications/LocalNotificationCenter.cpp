/*
 * Keeps a notification centre in process memory: channels, scheduled and displayed notifications,
 * the launch notification and the enabled switches live in one static CenterState. Sending files a
 * notification under its id in the scheduled map, Deliver moves it to the displayed map and raises
 * NotificationReceived, and the cancel calls erase from one map or the other. Registering,
 * sending, cancelling and the permission queries are also written to the SDK call log. Nothing
 * here compares fire times with a clock; an entry becomes displayed only through Deliver.
 */
#include "services/notifications/LocalNotificationCenter.h"

#include <algorithm>

#include "sdk/call_log.h"

namespace HalvixGames::Framework::Notifications {

namespace {

struct CenterState {
    std::vector<NotificationChannelInfo> channels;
    std::map<int, SentNotification> scheduled;
    std::map<int, SentNotification> displayed;
    std::optional<SentNotification> launchIntent;
    bool enabled = true;
    // Holds only the channels switched off, so a missing key means on. The transparent std::less<>
    // lets find take a string_view without building a string.
    std::map<std::string, bool, std::less<>> channelsOff;
    int nextId = 1;
};

CenterState& State() {
    static CenterState state;
    return state;
}

void Record(std::string_view call, Sdk::Args args = Sdk::Args::object()) {
    Sdk::CallLog::Current().Record("local_notifications", call, std::move(args));
}

Sdk::Args RecordJson(const NotificationRecord& r) {
    return {{"title", r.title},
            {"text", r.text},
            {"fireTime", r.fireTime.ToString("o")},
            {"number", r.number},
            {"smallIcon", r.smallIcon},
            {"largeIcon", r.largeIcon},
            {"autoCancel", r.autoCancel},
            {"intentData", r.intentData}};
}

}  // namespace

void LocalNotificationCenter::RegisterChannel(const NotificationChannelInfo& channel) {
    Record("register_channel", {{"id", channel.id},
                                {"name", channel.name},
                                {"description", channel.description},
                                {"importance", channel.importance},
                                {"canBypassDnd", channel.canBypassDnd},
                                {"canShowBadge", channel.canShowBadge},
                                {"enableLights", channel.enableLights},
                                {"enableVibration", channel.enableVibration},
                                {"lockScreenVisibility", channel.lockScreenVisibility}});
    CenterState& s = State();
    // Registering an id again replaces the channel in its old position, so ids stay unique and the
    // order of first registration is kept.
    for (NotificationChannelInfo& c : s.channels) {
        if (c.id == channel.id) {
            c = channel;
            return;
        }
    }
    s.channels.push_back(channel);
}

int LocalNotificationCenter::Send(const NotificationRecord& record, std::string_view channel) {
    // Explicit ids share the number space with automatic ones, so ids held in either map are
    // skipped: with nextId at 1 and ids 1 and 2 taken, this returns 3 and leaves nextId at 4.
    CenterState& s = State();
    while (s.scheduled.count(s.nextId) != 0 || s.displayed.count(s.nextId) != 0) ++s.nextId;
    const int id = s.nextId++;
    Record("send", {{"channel", channel}, {"id", id}, {"record", RecordJson(record)}});
    s.scheduled[id] = SentNotification{id, std::string(channel), record};
    return id;
}

void LocalNotificationCenter::SendWithExplicitId(const NotificationRecord& record, std::string_view channel, int id) {
    Record("send_with_explicit_id", {{"channel", channel}, {"id", id}, {"record", RecordJson(record)}});
    // Assignment replaces a scheduled notification with the same id; one already displayed under
    // that id is left alone.
    State().scheduled[id] = SentNotification{id, std::string(channel), record};
}

void LocalNotificationCenter::CancelScheduled(int id) {
    Record("cancel_scheduled", {{"id", id}});
    // An id that is not scheduled is ignored, though the call has been logged.
    State().scheduled.erase(id);
}

void LocalNotificationCenter::CancelDisplayed(int id) {
    Record("cancel_displayed", {{"id", id}});
    State().displayed.erase(id);
}

void LocalNotificationCenter::CancelAllScheduled() {
    Record("cancel_all_scheduled");
    State().scheduled.clear();
}

void LocalNotificationCenter::CancelAllDisplayed() {
    Record("cancel_all_displayed");
    State().displayed.clear();
}

std::optional<SentNotification> LocalNotificationCenter::GetLastNotificationIntent() {
    Record("get_last_notification_intent");
    return State().launchIntent;
}

bool LocalNotificationCenter::RequestPermission() {
    Record("request_permission");
    // Answers yes without touching the enabled switch, so AreNotificationsEnabled can still be
    // false afterwards.
    return true;
}

bool LocalNotificationCenter::GetExtensions() {
    Record("get_extensions");
    return true;
}

bool LocalNotificationCenter::AreNotificationsEnabled() {
    Record("are_notifications_enabled");
    return State().enabled;
}

bool LocalNotificationCenter::AreNotificationsEnabled(std::string_view channelId) {
    Record("are_notifications_enabled", {{"channel", channelId}});
    const CenterState& s = State();
    const bool registered = std::any_of(s.channels.begin(), s.channels.end(),
                                        [&](const NotificationChannelInfo& c) { return c.id == channelId; });
    // The centre must be enabled, the channel registered, and the channel not switched off; an
    // unregistered id therefore reads as false.
    return s.enabled && registered && s.channelsOff.find(channelId) == s.channelsOff.end();
}

void LocalNotificationCenter::SetNotificationsEnabled(bool enabled) { State().enabled = enabled; }

void LocalNotificationCenter::SetChannelEnabled(std::string_view channelId, bool enabled) {
    if (enabled) {
        if (auto it = State().channelsOff.find(channelId); it != State().channelsOff.end()) State().channelsOff.erase(it);
    } else {
        State().channelsOff[std::string(channelId)] = true;
    }
}

Engine::Event<const SentNotification&>& LocalNotificationCenter::NotificationReceived() {
    // Held apart from CenterState, so Reset empties the centre but keeps the subscribers.
    static Engine::Event<const SentNotification&> event;
    return event;
}

const std::vector<NotificationChannelInfo>& LocalNotificationCenter::Channels() { return State().channels; }
const std::map<int, SentNotification>& LocalNotificationCenter::Scheduled() { return State().scheduled; }
const std::map<int, SentNotification>& LocalNotificationCenter::Displayed() { return State().displayed; }

bool LocalNotificationCenter::Deliver(int id) {
    CenterState& s = State();
    const auto it = s.scheduled.find(id);
    if (it == s.scheduled.end()) return false;
    // Copied before the erase destroys the map's entry. The notification is filed as displayed
    // before the event is raised, so a handler sees the new state and may cancel the id without
    // harming the object it was given.
    const SentNotification delivered = it->second;
    s.scheduled.erase(it);
    s.displayed[id] = delivered;
    NotificationReceived().Raise(delivered);
    return true;
}

void LocalNotificationCenter::SetLaunchIntent(std::optional<SentNotification> notification) {
    State().launchIntent = std::move(notification);
}

void LocalNotificationCenter::Reset() { State() = CenterState{}; }

}  // namespace HalvixGames::Framework::Notifications
