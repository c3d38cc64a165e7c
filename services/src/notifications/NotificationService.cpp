/*
 * Schedules local notifications through a platform object and tracks them in a pending list.
 * Initialize must run first: it registers the channels and creates platform_, without which
 * scheduling returns null and cancelling does nothing. In Queue mode dated notifications wait in
 * the list, Tick removes and reports those whose time has passed, and losing focus hands the rest
 * to the platform. Regaining focus rebuilds the list and may withdraw what was scheduled. A
 * delivery in the foreground is matched to its pending entry by id and raised as
 * LocalNotificationDelivered.
 */
#include "services/notifications/NotificationService.h"

#include <algorithm>
#include <cstdint>

#include "../common/SettingsReads.h"
#include "engine/application.h"
#include "framework/HalvixFrameworkData.h"

namespace HalvixGames::Framework::Notifications {

namespace {

// 32-bit FNV-1a: each byte is XORed in before the multiplication, and the unsigned product wraps
// by definition.
std::uint32_t Fnv1a(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Importance by the channel style's number (the popup style is high importance).
int Importance(GameNotificationChannel::NotificationStyle style) {
    switch (style) {
        case GameNotificationChannel::NotificationStyle::None: return 0;
        case GameNotificationChannel::NotificationStyle::NoSound: return 2;
        case GameNotificationChannel::NotificationStyle::Default: return 3;
        case GameNotificationChannel::NotificationStyle::Popup: return 4;
    }
    // Reached only by a value outside the enumerators, which is treated like Default.
    return 3;
}

}  // namespace

int NotificationService::TimeBasedId() {
    // Masked rather than negated: the absolute value of the smallest int does not exist.
    return static_cast<int>(Fnv1a(Engine::Clock::LocalNow().ToString("yyMMddHHmmssffffff")) & 0x7fffffffu);
}

Tasks::Task<void> NotificationService::Initialize() {
    const std::vector<GameNotificationChannel> channels{
        GameNotificationChannel(std::string(kDefaultChannelId), "Default Game Channel", "Generic notifications")};
    auto platform = std::make_unique<AndroidNotificationsPlatform>();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const GameNotificationChannel& ch = channels[i];
        // The first channel in the list becomes the group of newly created notifications.
        if (i == 0) platform->DefaultChannelId = ch.Id;
        NotificationChannelInfo info;
        info.id = ch.Id;
        info.name = ch.Name;
        info.description = ch.Description;
        info.importance = Importance(ch.Style);
        info.canBypassDnd = ch.HighPriority;
        info.canShowBadge = ch.ShowsBadge;
        info.enableLights = ch.ShowLights;
        info.enableVibration = ch.Vibrates;
        if (ch.VibrationPattern) info.vibrationPattern.emplace(ch.VibrationPattern->begin(), ch.VibrationPattern->end());
        info.lockScreenVisibility = static_cast<int>(ch.Privacy);
        LocalNotificationCenter::RegisterChannel(info);
    }
    // Has to be in place before OnForegrounding below, which uses platform_ without a null test.
    platform_ = std::move(platform);

    pending_.clear();
    platform_->NotificationReceived.Subscribe(
        [this](std::shared_ptr<IGameNotification> delivered) { OnNotificationReceived(delivered); });
    OnForegrounding();

    // Asks only with the setting on and enough sessions counted: with a threshold of 3, sessions 1
    // and 2 skip it. The answer itself is not used, but isInitialized_ waits for it, so Tick and
    // focus changes do nothing until then.
    if (SettingsReads::AuthorizeWithSession(settings_) &&
        HalvixFrameworkData::SessionCount() >= SettingsReads::SessionCountToAuthorize(settings_)) {
        auto asked = RequestAuthorization();
        co_await asked;
    }
    isInitialized_ = true;
}

void NotificationService::Tick() {
    if (!isInitialized_ || pending_.empty() || !HasMode(OperatingMode::Queue)) return;
    const Engine::DateTime now = Engine::Clock::LocalNow();
    // Runs backwards so that an erase does not shift entries still to be visited. A time equal to
    // now has not expired yet.
    for (std::size_t i = pending_.size(); i-- > 0;) {
        if (i >= pending_.size()) continue;  // a handler may have changed the list
        // This copy keeps the entry alive after the erase, which comes before the event so that
        // handlers see the list without it.
        const std::shared_ptr<PendingNotification> entry = pending_[i];
        const std::optional<Engine::DateTime> time = entry->Notification()->DeliveryTime();
        if (time && *time < now) {
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
            LocalNotificationExpired.Raise(entry);
        }
    }
}

void NotificationService::OnApplicationFocus(bool hasFocus) {
    if (!platform_ || !isInitialized_) return;
    inForeground_ = hasFocus;
    if (hasFocus) {
        OnForegrounding();
        return;
    }
    platform_->OnBackground();
    if (!HasMode(OperatingMode::Queue)) return;

    const Engine::DateTime now = Engine::Clock::LocalNow();
    for (std::size_t i = pending_.size(); i-- > 0;) {
        const IGameNotification& n = *pending_[i]->Notification();
        const std::optional<Engine::DateTime> time = n.DeliveryTime();
        if (n.Scheduled() || !time) continue;
        // Drops unscheduled entries due in less than MinimumNotificationTime seconds; an overdue
        // one gives a negative difference.
        if ((*time - now).TotalSeconds() < MinimumNotificationTime) pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // One badge number already set on a pending entry turns automatic numbering off for the whole
    // pass.
    const bool autoBadges =
        AutoBadging() && std::none_of(pending_.begin(), pending_.end(), [](const std::shared_ptr<PendingNotification>& p) {
            return p->Notification()->BadgeNumber().has_value();
        });
    if (autoBadges) {
        std::stable_sort(pending_.begin(), pending_.end(),
                         [](const std::shared_ptr<PendingNotification>& a, const std::shared_ptr<PendingNotification>& b) {
                             const std::optional<Engine::DateTime> ta = a->Notification()->DeliveryTime();
                             const std::optional<Engine::DateTime> tb = b->Notification()->DeliveryTime();
                             // Dated entries come first in time order; undated ones compare as
                             // equal, and the stable sort keeps their order at the end.
                             if (ta && tb) return *ta < *tb;
                             return ta.has_value() && !tb.has_value();
                         });
        int badge = 1;
        for (const std::shared_ptr<PendingNotification>& p : pending_) {
            IGameNotification& n = *p->Notification();
            // Numbers follow delivery order: unscheduled entries for 09:00 and 12:00 get 1 and 2.
            // Entries already scheduled are passed over without using up a number.
            if (n.DeliveryTime() && !n.Scheduled()) n.SetBadgeNumber(badge++);
        }
    }

    for (std::size_t i = pending_.size(); i-- > 0;) {
        if (!pending_[i]->Notification()->Scheduled()) platform_->ScheduleNotification(pending_[i]->Notification());
    }

    if (autoBadges) {
        // The centre stored its own copy of each record, so clearing the numbers here does not
        // change what was sent. Left set, they would make the none_of test above fail at the next
        // focus loss.
        for (const std::shared_ptr<PendingNotification>& p : pending_)
            if (p->Notification()->DeliveryTime()) p->Notification()->SetBadgeNumber(std::nullopt);
    }
}

std::shared_ptr<IGameNotification> NotificationService::CreateNotification() {
    if (!platform_) return nullptr;
    return platform_->CreateNotification();
}

std::shared_ptr<PendingNotification> NotificationService::ScheduleNotification(
    std::shared_ptr<IGameNotification> notification) {
    if (!notification || !platform_) return nullptr;
    // A queued notification does not reach the platform yet, so a missing id has to be chosen
    // here. In the other branch it is sent at once and the platform fills the id in.
    if (HasMode(OperatingMode::Queue) && notification->DeliveryTime()) {
        if (!notification->Id()) {
            // Two notifications asked for within one tick of the clock would get the same id and the
            // second would replace the first on the device: step to the next free id instead.
            int id = TimeBasedId();
            while (std::any_of(pending_.begin(), pending_.end(), [id](const std::shared_ptr<PendingNotification>& p) {
                return p->Notification()->Id() == id;
            }))
                id = (id + 1) & 0x7fffffff;
            notification->SetId(id);
        }
    } else {
        platform_->ScheduleNotification(notification);
    }
    auto entry = std::make_shared<PendingNotification>(std::move(notification));
    // Caller and list share this entry, so a Reschedule flag set on it later is seen by
    // OnForegrounding.
    pending_.push_back(entry);
    return entry;
}

void NotificationService::CancelNotification(int notificationId) {
    if (!platform_) return;
    // The platform is told whether or not the id is pending; the matching entry is then dropped so
    // that a later focus loss does not schedule it.
    platform_->CancelNotification(notificationId);
    const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const std::shared_ptr<PendingNotification>& p) {
        return p->Notification()->Id() == notificationId;
    });
    if (it != pending_.end()) pending_.erase(it);
}

void NotificationService::CancelAllNotifications() {
    if (!platform_) return;
    platform_->CancelAllScheduledNotifications();
    pending_.clear();
}

void NotificationService::DismissNotification(int notificationId) {
    if (platform_) platform_->DismissNotification(notificationId);
}

void NotificationService::DismissAllNotifications() {
    if (platform_) platform_->DismissAllDisplayedNotifications();
}

std::shared_ptr<IGameNotification> NotificationService::GetLastNotification() {
    return platform_ ? platform_->GetLastNotification() : nullptr;
}

Tasks::Task<bool> NotificationService::RequestAuthorization() {
    co_return LocalNotificationCenter::RequestPermission();
}

void NotificationService::OnForegrounding() {
    // Entries marked for rescheduling whose time is still ahead wait for the next hand-over; the rest go.
    std::vector<std::shared_ptr<PendingNotification>> kept;
    // Without this mode kept stays empty, and the assignment below clears the pending list.
    if (HasMode(OperatingMode::RescheduleAfterClearing)) {
        const Engine::DateTime now = Engine::Clock::LocalNow();
        for (const std::shared_ptr<PendingNotification>& p : pending_) {
            const std::optional<Engine::DateTime> time = p->Notification()->DeliveryTime();
            if (p->Reschedule && time && *time > now) kept.push_back(p);
        }
    }
    pending_ = std::move(kept);
    platform_->OnForeground();
    if (HasMode(OperatingMode::ClearOnForegrounding)) {
        platform_->CancelAllScheduledNotifications();
        // The cancel above also removed the schedules of the kept entries, so each is told it was
        // withdrawn; one that still reported Scheduled() would be skipped at the next focus loss.
        for (const std::shared_ptr<PendingNotification>& p : pending_) p->Notification()->OnWithdrawn();
    }
}

void NotificationService::OnNotificationReceived(const std::shared_ptr<IGameNotification>& delivered) {
    if (!inForeground_) return;
    const std::optional<int> id = delivered ? delivered->Id() : std::nullopt;
    // The delivered object is a new wrapper made by the platform, so it is matched by id, and
    // subscribers receive the original pending entry.
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [&](const std::shared_ptr<PendingNotification>& p) { return p->Notification()->Id() == id; });
    if (it == pending_.end()) return;
    const std::shared_ptr<PendingNotification> entry = *it;
    pending_.erase(it);
    LocalNotificationDelivered.Raise(entry);
}

}  // namespace HalvixGames::Framework::Notifications
