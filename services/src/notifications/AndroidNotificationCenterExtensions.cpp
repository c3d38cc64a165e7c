/*
 * Guards the notification queries behind a static flag that Initialize sets from
 * LocalNotificationCenter::GetExtensions and Reset clears. Until the flag is set, both queries log
 * a warning and return false.
 */
#include "services/notifications/AndroidNotificationCenterExtensions.h"

#include <string>

#include "engine/log.h"
#include "services/notifications/LocalNotificationCenter.h"

namespace HalvixGames::Framework::Notifications {

namespace {

bool& Initialized() {
    static bool initialized = false;
    return initialized;
}

bool Ready(std::string_view call) {
    // Tested first in each query, so the && stops there and the centre is not asked before
    // Initialize. The call name appears only in the warning.
    if (Initialized()) return true;
    Engine::Debug::LogWarning("AndroidNotificationCenterExtensions." + std::string(call) +
                              " before Initialize; reads as false.");
    return false;
}

}  // namespace

void AndroidNotificationCenterExtensions::Initialize() { Initialized() = LocalNotificationCenter::GetExtensions(); }

bool AndroidNotificationCenterExtensions::IsInitialized() { return Initialized(); }

bool AndroidNotificationCenterExtensions::AreNotificationsEnabled() {
    return Ready("AreNotificationsEnabled") && LocalNotificationCenter::AreNotificationsEnabled();
}

bool AndroidNotificationCenterExtensions::AreNotificationsEnabled(std::string_view channelId) {
    return Ready("AreNotificationsEnabled") && LocalNotificationCenter::AreNotificationsEnabled(channelId);
}

void AndroidNotificationCenterExtensions::Reset() { Initialized() = false; }

}  // namespace HalvixGames::Framework::Notifications
