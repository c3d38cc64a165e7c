#pragma once
// A pair of values of which one applies on iOS and the other on Android. The Android value is used on
// Android only; every other platform (iOS, the editor, desktop players) uses the iOS value. The int and
// string pairs are the forms authored in settings assets (fields "iOS" and "android").
// Plain values; main thread only because Value reads the current application facts.

#include <string>
#include <utility>

#include "engine/application.h"
#include "engine/registry.h"

namespace HalvixGames::Framework {

/// Base of the platform pairs; not made on its own (use the int or string pair).
template <class T>
class HalvixPlatformSpecific {
public:
    /// Value used on every platform but Android.
    T iOS{};
    /// Value used on Android.
    T android{};

    /// The value for the running platform: android on Android, iOS everywhere else.
    const T& Value() const { return Engine::Application::platform() == Engine::RuntimePlatform::Android ? android : iOS; }
    /// Sets iOS for the iPhone player platform and android for every other platform.
    void SetValue(T value, Engine::RuntimePlatform platform) {
        if (platform == Engine::RuntimePlatform::IPhonePlayer)
            iOS = std::move(value);
        else
            android = std::move(value);
    }

    friend bool operator==(const HalvixPlatformSpecific&, const HalvixPlatformSpecific&) = default;

protected:
    HalvixPlatformSpecific() = default;
    HalvixPlatformSpecific(T iOSValue, T androidValue) : iOS(std::move(iOSValue)), android(std::move(androidValue)) {}
};

/// An iOS / Android pair of ints (both 0 by default).
class HalvixPlatformSpecificInt : public HalvixPlatformSpecific<int> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixPlatformSpecificInt";
    HalvixPlatformSpecificInt() = default;
    HalvixPlatformSpecificInt(int iOSValue, int androidValue) : HalvixPlatformSpecific(iOSValue, androidValue) {}
    static void Describe(Engine::TypeBuilder<HalvixPlatformSpecificInt>& t) {
        t.Name(std::string(kTypeName)).Field("iOS", &HalvixPlatformSpecificInt::iOS).Field("android", &HalvixPlatformSpecificInt::android);
    }
};

/// An iOS / Android pair of texts (both empty by default).
class HalvixPlatformSpecificString : public HalvixPlatformSpecific<std::string> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.HalvixPlatformSpecificString";
    HalvixPlatformSpecificString() = default;
    HalvixPlatformSpecificString(std::string iOSValue, std::string androidValue)
        : HalvixPlatformSpecific(std::move(iOSValue), std::move(androidValue)) {}
    static void Describe(Engine::TypeBuilder<HalvixPlatformSpecificString>& t) {
        t.Name(std::string(kTypeName))
            .Field("iOS", &HalvixPlatformSpecificString::iOS)
            .Field("android", &HalvixPlatformSpecificString::android);
    }
};

}  // namespace HalvixGames::Framework

HX_REGISTER(HalvixGames::Framework::HalvixPlatformSpecificInt);
HX_REGISTER(HalvixGames::Framework::HalvixPlatformSpecificString);
