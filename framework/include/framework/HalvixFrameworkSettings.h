#pragma once
// The framework settings asset and the records it holds.
//
// A field's value comes from four layers, each over the one before: the code default below, the value
// authored in assets/resources/HalvixFrameworkSettings.json, remote configuration (applied once per run onto
// the in-memory copy, see HalvixFrameworkSettingsRemoteConfigExtension.h) and debug edits. Only the in-memory
// copy ever changes; nothing writes the resource back. Code reads the fields at the moment it needs them.
//
// Every field is in the type's registered field table (engine/registry.h), in declaration order, so importers,
// validators and the remote binding reach fields by name. Fields bound to a remote key carry their
// HalvixConfigAttribute in the same table. Texts that "are not set" read as empty text.
//
// SDK keys, app tokens, event tokens and ad-unit ids are asset data: the repository holds placeholders only,
// and none of them is ever written to a log.
//
// Main thread only; every member is callback-safe.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/asset.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "framework/HalvixCsvParser.h"
#include "framework/HalvixLog.h"
#include "framework/HalvixPlatformSpecific.h"

// ---------------------------------------------------------------------------------------------------------
// Ad units
// ---------------------------------------------------------------------------------------------------------

namespace HalvixGames::Framework::Ads {

/// The three ad units of the ad-mediation SDK, each an iOS / Android id pair. An empty id: no such unit.
class AdUnitDetails {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Ads.AdUnitDetails";

    /// Leave blank if you don't want banner ads in your game.
    HalvixPlatformSpecificString BannerAdUnit;
    /// Leave blank if you don't want interstitial ads in your game.
    HalvixPlatformSpecificString InterstitialAdUnit;
    /// Leave blank if you don't want rewarded video ads in your game.
    HalvixPlatformSpecificString RewardedVideoAdUnit;

    friend bool operator==(const AdUnitDetails&, const AdUnitDetails&) = default;
    static void Describe(Engine::TypeBuilder<AdUnitDetails>& t);
};

}  // namespace HalvixGames::Framework::Ads

// ---------------------------------------------------------------------------------------------------------
// SDK keys and attribution events
// ---------------------------------------------------------------------------------------------------------

namespace HalvixGames::Framework::Analytics::Settings::Keys {

/// An attribution event sent when the player reaches a level number.
class ReachLevelEvent {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.Settings.Keys.ReachLevelEvent";

    /// The level number that triggers the event.
    std::int32_t levelIndex = 0;
    /// The event token per platform.
    HalvixPlatformSpecificString eventId;

    ReachLevelEvent() = default;
    ReachLevelEvent(std::int32_t level, HalvixPlatformSpecificString token) : levelIndex(level), eventId(std::move(token)) {}

    std::int32_t LevelIndex() const { return levelIndex; }
    void SetLevelIndex(std::int32_t value) { levelIndex = value; }
    const HalvixPlatformSpecificString& EventId() const { return eventId; }
    void SetEventId(HalvixPlatformSpecificString value) { eventId = std::move(value); }

    friend bool operator==(const ReachLevelEvent&, const ReachLevelEvent&) = default;
    static void Describe(Engine::TypeBuilder<ReachLevelEvent>& t);
};

/// An attribution event sent on a day since the first start.
class ReachDayEvent {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.Settings.Keys.ReachDayEvent";

    /// Whole days since the first start.
    std::int32_t dayIndex = 0;
    /// The event token per platform.
    HalvixPlatformSpecificString eventId;

    ReachDayEvent() = default;
    ReachDayEvent(std::int32_t day, HalvixPlatformSpecificString token) : dayIndex(day), eventId(std::move(token)) {}

    std::int32_t DayIndex() const { return dayIndex; }
    void SetDayIndex(std::int32_t value) { dayIndex = value; }
    const HalvixPlatformSpecificString& EventId() const { return eventId; }
    void SetEventId(HalvixPlatformSpecificString value) { eventId = std::move(value); }

    friend bool operator==(const ReachDayEvent&, const ReachDayEvent&) = default;
    static void Describe(Engine::TypeBuilder<ReachDayEvent>& t);
};

/// The game-analytics SDK's keys per platform (a value record).
struct GameAnalyticsKeys {
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.Settings.Keys.GameAnalyticsKeys";

    HalvixPlatformSpecificString GameKey;
    HalvixPlatformSpecificString SecretKey;

    friend bool operator==(const GameAnalyticsKeys&, const GameAnalyticsKeys&) = default;
    static void Describe(Engine::TypeBuilder<GameAnalyticsKeys>& t);
};

/// The attribution SDK's app token and its event lists (a value record).
struct AdjustKeys {
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.Settings.Keys.AdjustKeys";
    /// The members its JSON form carries. The app token is not one of them, so the JSON form (the remote
    /// key's in-app default, the debug editor's text) never holds the secret.
    static constexpr std::array<std::string_view, 1> kJsonMembers = {"ReachLevelEvents"};

    HalvixPlatformSpecificString AppToken;
    std::vector<ReachLevelEvent> ReachLevelEvents;
    std::vector<ReachDayEvent> ReachDayEvents;

    /// The JSON form: an object of the kJsonMembers only.
    nlohmann::json ToJson() const;

    friend bool operator==(const AdjustKeys&, const AdjustKeys&) = default;
    static void Describe(Engine::TypeBuilder<AdjustKeys>& t);
};

/// One row of the remote "ReachLevelEvents" JSON: {"levelIndex": 5, "ios": "...", "android": "..."}.
struct ReachLevelEventData {
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.Settings.Keys.ReachLevelEventData";

    std::int32_t levelIndex = 0;
    /// Absent members are none (they give empty tokens).
    std::optional<std::string> ios;
    std::optional<std::string> android;

    /// The row as a reach-level event: the level copied, tokens iOS = ios and Android = android.
    ReachLevelEvent GetReachLevelEvent() const;
};

/// The remote "ReachLevelEvents" JSON: {"reachLevelEventData": [rows]}.
struct ReachLevelEventsData {
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Analytics.Settings.Keys.ReachLevelEventsData";

    /// The rows; none when the member is absent or null.
    std::optional<std::vector<ReachLevelEventData>> reachLevelEventData;

    /// One event per row, in row order; empty without rows.
    std::vector<ReachLevelEvent> GetReachLevelData() const;
    /// Back to JSON (absent members are left out).
    nlohmann::json ToJson() const;

    /// Reads the remote text. Empty (or blank) text and the JSON null give no record (true, out reset).
    /// Text that is no JSON, or JSON of another shape (a non-object, rows that are not objects, a level
    /// that is not a 32-bit integer, a token that is not text), is refused: false, out untouched and
    /// `error` says where, without quoting the text (tokens stay out of log lines). Unknown members are
    /// ignored.
    static bool Parse(std::string_view text, std::optional<ReachLevelEventsData>& out, std::string* error = nullptr);
};

}  // namespace HalvixGames::Framework::Analytics::Settings::Keys

// ---------------------------------------------------------------------------------------------------------
// Key / value pairs
// ---------------------------------------------------------------------------------------------------------

namespace HalvixGames::Framework::Config {

/// A key and a value, both text: the debug override list and the stored A/B-test list use it.
struct ConfigDetails {
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.Config.ConfigDetails";

    std::string Key;
    std::string Value;

    friend bool operator==(const ConfigDetails&, const ConfigDetails&) = default;
    static void Describe(Engine::TypeBuilder<ConfigDetails>& t);
};

}  // namespace HalvixGames::Framework::Config

// ---------------------------------------------------------------------------------------------------------
// The settings asset
// ---------------------------------------------------------------------------------------------------------

class HalvixFrameworkSettings : public Engine::ScriptableObject {
    // Names the records by other names inside the class, where the public fields of the same name live.
    using AdUnitDetailsRecord = HalvixGames::Framework::Ads::AdUnitDetails;
    using GameAnalyticsKeysRecord = HalvixGames::Framework::Analytics::Settings::Keys::GameAnalyticsKeys;
    using AdjustKeysRecord = HalvixGames::Framework::Analytics::Settings::Keys::AdjustKeys;
    using ReachLevelEventsDataRecord = HalvixGames::Framework::Analytics::Settings::Keys::ReachLevelEventsData;
    using ConfigDetailsRecord = HalvixGames::Framework::Config::ConfigDetails;
    using PlatformString = HalvixGames::Framework::HalvixPlatformSpecificString;
    using LogLevelType = HalvixGames::Framework::HalvixLogLevel;

public:
    static constexpr std::string_view kTypeName = "HalvixFrameworkSettings";
    /// The resource the asset is loaded from.
    static constexpr std::string_view kResourceName = "HalvixFrameworkSettings";
    /// latestAppVersion at every start, until remote configuration sets it.
    static constexpr std::string_view kDefaultLatestAppVersion = "0.0.0";

    /// How the notification service asks for permission.
    enum class AuthorizationTypeEnum : std::int32_t { Manual = 0, AutoWithSession = 1 };

    // --- public fields (no accessors) ---

    /// GameAnalytics keys of your game - copy/paste from GA website.
    GameAnalyticsKeysRecord GameAnalyticsKeys;
    /// Facebook App Id of your game - copy/paste from Facebook website.
    std::string FacebookAppId;
    /// Facebook Client Token of your game - copy/paste from Facebook website.
    std::string FacebookClientToken;
    /// Adjust keys of your game - get them from marketing team - Enter 'dummy' to ignore Adjust.
    /// Remote key "ReachLevelEvents" (JSON) replaces its reach-level events.
    AdjustKeysRecord AdjustKeys;
    /// Apple Id of the game in AppStore.
    std::string AppleStoreId;
    /// The ad network's application identifier per platform.
    PlatformString GADApplicationIdentifier;
    /// Select type of log level.
    LogLevelType LogLevel = LogLevelType::DEBUG;
    /// Values listed here are overrides values fetched from Remote Config in DEV_MODE! (never applied)
    std::vector<ConfigDetailsRecord> DebugOverrideValues;

    // --- accessors (read-only; each returns its field unchanged) ---

    const std::string& ActiveGameSetup() const { return activeGameSetup; }
    bool IsOptimizationEnabled() const { return isOptimizationEnabled; }
    std::int32_t QualityUpdateInterval() const { return qualityUpdateInterval; }
    std::int32_t LowFPSThreshold() const { return lowFPSThreshold; }
    std::int32_t LowFPSFramesToIgnoreAtStart() const { return lowFPSFramesToIgnoreAtStart; }
    bool CanPlayWithNoInternet() const { return canPlayWithNoInternet; }
    std::int32_t LevelsBeforeNoInternetPopup() const { return levelsBeforeNoInternetPopup; }
    bool HasAdOnGameSceneReload() const { return hasAdOnGameSceneReload; }
    bool HasAdInFirstLevel() const { return hasAdInFirstLevel; }
    bool HasAdOnLevelComplete() const { return hasAdOnLevelComplete; }
    bool HasAdOnMiniGameComplete() const { return hasAdOnMiniGameComplete; }
    bool HasAdOnStepComplete() const { return hasAdOnStepComplete; }
    float VerticalSpeed() const { return _verticalSpeed; }
    float HorizontalSpeed() const { return _horizontalSpeed; }
    float HorizontalLerpSpeed() const { return _horizontalLerpSpeed; }
    float BrushHorizontalSpeed() const { return _brushHorizontalSpeed; }
    float BrushHorizontalLerpSpeed() const { return _brushHorizontalLerpSpeed; }
    std::int32_t ThemeOrderIndex() const { return _themeOrderIndex; }
    float AccessoryItemAdPrice() const { return accessoryItemAdPrice; }
    float ColorItemAdPrice() const { return colorItemAdPrice; }
    bool HairProgressSystemActive() const { return hairProgressSystemActive; }
    float EndGameIndex() const { return endGameIndex; }
    /// The ad-mediation SDK key (a secret: never log it).
    const std::string& MaxSdkKey() const { return maxSdkKey; }
    /// The ad units in use.
    const AdUnitDetailsRecord& MaxSdkAdUnits() const { return maxSdkAdUnits; }
    /// Test ad units (the keys import fills them; nothing reads them).
    const AdUnitDetailsRecord& MaxSdkAdUnitsTest() const { return maxSdkAdUnitsTest; }
    bool MaxAutoShowBanner() const { return maxAutoShowBanner; }
    /// Same field as MaxAutoShowBanner.
    bool AutoShowBanner() const { return maxAutoShowBanner; }
    /// Seconds.
    float TimeBeforeFirstInterstitial() const { return timeBeforeFirstInterstitial; }
    /// Seconds.
    float InterstitialFrequency() const { return interstitialFrequency; }
    std::int32_t MaxGameCountForInterstitial() const { return maxGameCountForInterstitial; }
    /// Seconds.
    float DelayBetweenRewardedVideoAndInterstitial() const { return delayBetweenRewardedVideoAndInterstitial; }
    std::int32_t LevelsBeforeFirstInterstitial() const { return levelsBeforeFirstInterstitial; }
    bool IsAdsEnabled() const { return isAdsEnabled; }
    std::int32_t MediationType() const { return mediationType; }
    bool ShouldShowTracking() const { return shouldShowTracking; }
    const std::string& LatestAppVersion() const { return latestAppVersion; }
    AuthorizationTypeEnum AuthorizationType() const { return authorizationType; }
    std::int32_t SessionCountToAuthorize() const { return sessionCountToAuthorize; }
    bool RegisterForRemoteNotifications() const { return registerForRemoteNotifications; }
    std::int32_t FirstRatingThreshold() const { return firstRatingThreshold; }
    std::int32_t AppRaterPostponeCooldownInSeconds() const { return appRaterPostponeCooldownInSeconds; }
    std::int32_t AppRaterMinimumNumberOfGamesPlayed() const { return appRaterMinimumNumberOfGamesPlayed; }
    bool IsAppRaterEnabled() const { return isAppRaterEnabled; }
    /// A constant dark grey (0.14, 0.13, 0.13, 1).
    static constexpr Engine::Color LoadingScreenBackground() { return {0.14f, 0.13f, 0.13f, 1.0f}; }

    // --- operations ---

    /// The remote entry for "ReachLevelEvents": with data that has a row list, AdjustKeys.ReachLevelEvents
    /// becomes its rows in order; otherwise (no data, no rows) the list stays. Either way writes
    /// "Reach Level Events: " and the list's JSON, its tokens masked, to the engine log.
    void SetReachLevelEvents(const std::optional<ReachLevelEventsDataRecord>& data);

    /// The run's settings instance: a new in-memory copy of `source` ("<name>(Clone)", owned by the asset
    /// store). latestAppVersion is not authored, so the copy starts at "0.0.0" whatever the source holds
    /// (an authored value is named in a warning and ignored). Null for a null source.
    static HalvixFrameworkSettings* CreateRunCopy(const HalvixFrameworkSettings* source);
    /// CreateRunCopy of the resource "HalvixFrameworkSettings"; null with one error line when the resource
    /// is missing or of another type.
    static HalvixFrameworkSettings* LoadRunCopy();

    // --- editor-side tools (the game never calls them) ---

    using KeysRow = HalvixGames::Framework::Settings::Utilities::Parser::GameKeysData;
    /// Fills the SDK keys, ad units, social ids, attribution event tokens and the ad network's application
    /// id from a keys sheet (see HalvixCsvParser.h) by running the marked parser methods in order. A sheet
    /// without rows writes "[HalvixFramework] Csv parse result is empty!" as an error and changes nothing.
    void ParseFromCsv(std::optional<std::string_view> csvFile);
    /// Checks the required identifiers and writes the report to the engine log: "<name> is valid for use.",
    /// or an error listing every message by the type that holds the member. Returns whether it is valid.
    bool Validate() const;

    static void Describe(Engine::TypeBuilder<HalvixFrameworkSettings>& t);

private:
    using ParserMethod = void (HalvixFrameworkSettings::*)(const std::vector<KeysRow>&);
    struct MarkedParser {
        HalvixGames::Framework::Config::Attributes::HalvixParserMethodAttribute mark;
        ParserMethod method;
    };
    /// The methods marked as sheet parsers, in declaration order.
    static const std::array<MarkedParser, 3>& ParserMethods();
    void ParseMaxSdkKeys(const std::vector<KeysRow>& rows);
    void ParseAnalytics(const std::vector<KeysRow>& rows);
    void ParseGAD(const std::vector<KeysRow>& rows);
    void SetDayIndexEvents(const std::vector<KeysRow>& rows);
    void SetReachLevelEvents(const std::vector<KeysRow>& rows);
    /// One pair per group of "Adjust" rows whose Data begins with eventPrefix (grouped by exact Data, in
    /// first-row order): iOS from the group's first iPhone row, Android from its first Android row.
    static std::vector<PlatformString> ParseEvents(const std::vector<KeysRow>& rows, std::string_view eventPrefix);

    // Declaration order is the field table's order (and the order remote keys are listed and applied in).
    // Game Setup
    std::string activeGameSetup = "default";
    // Optimization
    bool isOptimizationEnabled = true;
    std::int32_t qualityUpdateInterval = 300;
    std::int32_t lowFPSThreshold = 45;
    std::int32_t lowFPSFramesToIgnoreAtStart = 250;
    // No Internet
    bool canPlayWithNoInternet = false;
    std::int32_t levelsBeforeNoInternetPopup = 1;
    // Ads
    bool hasAdOnGameSceneReload = true;
    bool hasAdInFirstLevel = false;
    bool hasAdOnLevelComplete = false;
    bool hasAdOnMiniGameComplete = false;
    bool hasAdOnStepComplete = true;
    // Runner
    float _verticalSpeed = 11.0f;
    float _horizontalSpeed = 22.0f;
    float _horizontalLerpSpeed = 10.0f;
    float _brushHorizontalSpeed = 5.0f;
    float _brushHorizontalLerpSpeed = 30.0f;
    std::int32_t _themeOrderIndex = 0;
    float accessoryItemAdPrice = 1000.0f;
    float colorItemAdPrice = 1000.0f;
    bool hairProgressSystemActive = false;
    float endGameIndex = 0.0f;
    // Max Sdk
    std::string maxSdkKey;
    AdUnitDetailsRecord maxSdkAdUnits;
    AdUnitDetailsRecord maxSdkAdUnitsTest;
    bool maxAutoShowBanner = true;
    // Ad Service Settings
    float timeBeforeFirstInterstitial = 10.0f;
    float interstitialFrequency = 20.0f;
    std::int32_t maxGameCountForInterstitial = 2;
    float delayBetweenRewardedVideoAndInterstitial = 5.0f;
    std::int32_t levelsBeforeFirstInterstitial = 0;
    bool isAdsEnabled = true;
    std::int32_t mediationType = 0;
    // (GameAnalyticsKeys, FacebookAppId, FacebookClientToken, AdjustKeys are public, above)
    bool shouldShowTracking = true;
    // (AppleStoreId, GADApplicationIdentifier are public, above)
    // Not authored: only remote configuration sets it (see CreateRunCopy).
    std::string latestAppVersion = std::string(kDefaultLatestAppVersion);
    // (LogLevel is public, above)
    // Notification
    AuthorizationTypeEnum authorizationType = AuthorizationTypeEnum::AutoWithSession;
    std::int32_t sessionCountToAuthorize = 2;
    bool registerForRemoteNotifications = false;
    // Rating
    std::int32_t firstRatingThreshold = 1;
    std::int32_t appRaterPostponeCooldownInSeconds = 300;
    std::int32_t appRaterMinimumNumberOfGamesPlayed = 5;
    bool isAppRaterEnabled = true;
};

/// Member name ("Manual", "AutoWithSession"); a value naming no member prints its number.
std::string ToText(HalvixFrameworkSettings::AuthorizationTypeEnum value);
/// Registry description ("HalvixFrameworkSettings.AuthorizationTypeEnum").
void DescribeEnum(Engine::EnumBuilder<HalvixFrameworkSettings::AuthorizationTypeEnum>& e);

HX_REGISTER(HalvixGames::Framework::Ads::AdUnitDetails);
HX_REGISTER(HalvixGames::Framework::Analytics::Settings::Keys::ReachLevelEvent);
HX_REGISTER(HalvixGames::Framework::Analytics::Settings::Keys::ReachDayEvent);
HX_REGISTER(HalvixGames::Framework::Analytics::Settings::Keys::GameAnalyticsKeys);
HX_REGISTER(HalvixGames::Framework::Analytics::Settings::Keys::AdjustKeys);
HX_REGISTER(HalvixGames::Framework::Config::ConfigDetails);
HX_REGISTER(HalvixFrameworkSettings);
