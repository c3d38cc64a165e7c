#pragma once
// Whether the device lets the game notify, asked of the notification package's native extension object.
// Class-wide; nothing in the game asks it yet. Main thread only.

#include <string_view>

namespace HalvixGames::Framework::Notifications {

class AndroidNotificationCenterExtensions {
public:
    static constexpr std::string_view kTypeName =
        "HalvixGames.Framework.Notifications.AndroidNotificationCenterExtensions";
    /// Reaches the package's native extension object; marks the class initialised.
    static void Initialize();
    static bool IsInitialized();
    /// Whether the device lets the game notify at all, or on that channel. Before Initialize: false, with a
    /// warning line.
    static bool AreNotificationsEnabled();
    static bool AreNotificationsEnabled(std::string_view channelId);
    /// Forgets the initialisation (tests).
    static void Reset();
};

}  // namespace HalvixGames::Framework::Notifications
