/*
 * Registers the settings asset and its nested records with the engine's type registry, and
 * converts the level event data that remote configuration sends. The Describe methods bind fields
 * to names, some also to a remote key, and attach the marks that validators look for. Level events
 * go from text through ReachLevelEventsData::Parse to SetReachLevelEvents, which puts them on the
 * attribution keys. LoadRunCopy and CreateRunCopy give the running game an instance of its own, so
 * later changes are made to that copy and not to the loaded asset.
 */
#include "framework/HalvixFrameworkSettings.h"

#include <limits>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/text.h"
#include "framework/HalvixConfigAttribute.h"
#include "framework/HalvixValidation.h"
#include "MaskedJson.h"

using HalvixGames::Framework::Config::Attributes::ConfigField;
using HalvixGames::Framework::Config::Attributes::HalvixConfigAttribute;
namespace SettingsAttributes = HalvixGames::Framework::Settings::Attributes;
namespace FrameworkAttributes = HalvixGames::Framework::Validation::Attributes;

// ---------------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------------

namespace HalvixGames::Framework::Ads {

// Binds the three ad unit fields to names and marks each as a required string. The loop repeats
// the texts of the Field calls, so a renamed field has to change in both places.
void AdUnitDetails::Describe(Engine::TypeBuilder<AdUnitDetails>& t) {
    t.Name(std::string(kTypeName))
        .Field("BannerAdUnit", &AdUnitDetails::BannerAdUnit)
        .Field("InterstitialAdUnit", &AdUnitDetails::InterstitialAdUnit)
        .Field("RewardedVideoAdUnit", &AdUnitDetails::RewardedVideoAdUnit);
    // The settings keep their ad units in non-public fields, so the settings validator never reaches these.
    for (const char* unit : {"BannerAdUnit", "InterstitialAdUnit", "RewardedVideoAdUnit"})
        SettingsAttributes::Attach(t.info(), unit, SettingsAttributes::HalvixRequiredStringAttribute{});
}

}  // namespace HalvixGames::Framework::Ads

namespace HalvixGames::Framework::Analytics::Settings::Keys {

void ReachLevelEvent::Describe(Engine::TypeBuilder<ReachLevelEvent>& t) {
    t.Name(std::string(kTypeName)).Field("levelIndex", &ReachLevelEvent::levelIndex).Field("eventId", &ReachLevelEvent::eventId);
}

void ReachDayEvent::Describe(Engine::TypeBuilder<ReachDayEvent>& t) {
    t.Name(std::string(kTypeName)).Field("dayIndex", &ReachDayEvent::dayIndex).Field("eventId", &ReachDayEvent::eventId);
}

void GameAnalyticsKeys::Describe(Engine::TypeBuilder<GameAnalyticsKeys>& t) {
    t.Name(std::string(kTypeName)).Field("GameKey", &GameAnalyticsKeys::GameKey).Field("SecretKey", &GameAnalyticsKeys::SecretKey);
    SettingsAttributes::Attach(t.info(), "GameKey", SettingsAttributes::HalvixRequiredStringAttribute{});
    SettingsAttributes::Attach(t.info(), "SecretKey", SettingsAttributes::HalvixRequiredStringAttribute{});
}

void AdjustKeys::Describe(Engine::TypeBuilder<AdjustKeys>& t) {
    t.Name(std::string(kTypeName))
        .Field("AppToken", &AdjustKeys::AppToken)
        .Field("ReachLevelEvents", &AdjustKeys::ReachLevelEvents)
        .Field("ReachDayEvents", &AdjustKeys::ReachDayEvents);
    SettingsAttributes::Attach(t.info(), "AppToken", SettingsAttributes::HalvixRequiredStringAttribute{});
}

// Writes the registered fields first and then copies over only those named in kJsonMembers, so a
// member left out of that list does not appear in the result. A listed name with no written field
// is skipped without an error.
nlohmann::json AdjustKeys::ToJson() const {
    Engine::FieldWriter writer;
    const nlohmann::json all = Engine::Registry::TypeOf<AdjustKeys>()->WriteFields(this, writer);
    nlohmann::json out = nlohmann::json::object();
    for (std::string_view member : kJsonMembers) {
        const std::string name(member);
        if (auto it = all.find(name); it != all.end()) out[name] = *it;
    }
    return out;
}

// A token absent for one platform becomes an empty string: with ios "abc" and no android, the pair
// is "abc" and an empty text.
ReachLevelEvent ReachLevelEventData::GetReachLevelEvent() const {
    return ReachLevelEvent(levelIndex, HalvixPlatformSpecificString(ios.value_or(std::string()), android.value_or(std::string())));
}

// Converts row by row in list order and keeps duplicates of a level. A missing list and an empty
// one both give an empty vector, so a caller that must tell them apart checks reachLevelEventData
// first, as SetReachLevelEvents does.
std::vector<ReachLevelEvent> ReachLevelEventsData::GetReachLevelData() const {
    std::vector<ReachLevelEvent> out;
    if (!reachLevelEventData) return out;
    out.reserve(reachLevelEventData->size());
    for (const ReachLevelEventData& row : *reachLevelEventData) out.push_back(row.GetReachLevelEvent());
    return out;
}

// Mirrors the shape that Parse reads. A missing list gives an empty object, an empty list gives an
// empty array, and an absent token leaves its member out instead of writing null.
nlohmann::json ReachLevelEventsData::ToJson() const {
    nlohmann::json out = nlohmann::json::object();
    if (!reachLevelEventData) return out;
    nlohmann::json rows = nlohmann::json::array();
    for (const ReachLevelEventData& row : *reachLevelEventData) {
        nlohmann::json r = nlohmann::json::object();
        r["levelIndex"] = row.levelIndex;
        if (row.ios) r["ios"] = *row.ios;
        if (row.android) r["android"] = *row.android;
        rows.push_back(std::move(r));
    }
    out["reachLevelEventData"] = std::move(rows);
    return out;
}

namespace {

// Returns false so that Parse can report and leave in one statement. The error pointer may be
// null; the reason is then dropped.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}


// A 32-bit integer: an integer number in range, or a float with no fraction in range.
bool ReadInt32(const nlohmann::json& j, std::int32_t& out) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    // Unsigned goes first because the library's is_number_integer is also true for unsigned
    // values. Read as a signed 64-bit number, 18446744073709551615 would wrap to -1 and pass the
    // range test below.
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < lo || v > hi) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    // 3.0 is accepted as 3, since the cast to an integer and back changes nothing, while 3.5 comes
    // back as 3 and is refused. 1e12 has no fraction but fails the range test.
    if (j.is_number_float()) {
        const double v = j.get<double>();
        // NaN fails both comparisons; the range test comes before the cast.
        if (!(v >= static_cast<double>(lo) && v <= static_cast<double>(hi)) || v != static_cast<double>(static_cast<std::int64_t>(v)))
            return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    return false;
}

// An absent member and a null one both clear out and succeed. A value of another type returns
// false and leaves out as it was. Empty text is kept as a present value.
bool ReadToken(const nlohmann::json& row, const char* member, std::optional<std::string>& out) {
    auto it = row.find(member);
    if (it == row.end() || it->is_null()) {
        out.reset();
        return true;
    }
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

// Blank text or a JSON null succeeds with out reset, a well-formed object succeeds with out
// filled, and anything else fails with a reason. On failure out keeps its earlier value, because
// the rows are gathered in a local record that is moved over only at the end.
bool ReachLevelEventsData::Parse(std::string_view text, std::optional<ReachLevelEventsData>& out, std::string* error) {
    if (Engine::IsBlank(text)) {
        out.reset();
        return true;
    }
    nlohmann::json doc;
    // The parser's own message quotes the text; only the position is kept.
    if (std::string why; !Engine::ParseJson(text, doc, &why)) return Fail(error, why);
    if (doc.is_null()) {
        out.reset();
        return true;
    }
    if (!doc.is_object()) return Fail(error, "expected a JSON object, got " + std::string(doc.type_name()));

    // An object without reachLevelEventData, or with a null there, still succeeds with the list
    // unset, which SetReachLevelEvents takes as no change.
    ReachLevelEventsData data;
    if (auto rowsIt = doc.find("reachLevelEventData"); rowsIt != doc.end() && !rowsIt->is_null()) {
        if (!rowsIt->is_array()) return Fail(error, "reachLevelEventData is not a list");
        std::vector<ReachLevelEventData> rows;
        rows.reserve(rowsIt->size());
        for (std::size_t i = 0; i < rowsIt->size(); ++i) {
            const nlohmann::json& row = (*rowsIt)[i];
            // Names the row for the error text, so a bad token in the third row reads
            // "reachLevelEventData[2].ios is not text". One bad row rejects the whole text.
            const std::string where = "reachLevelEventData[" + std::to_string(i) + "]";
            if (!row.is_object()) return Fail(error, where + " is not an object");
            ReachLevelEventData r;
            // An absent levelIndex keeps the record's initial value, but a null one is refused,
            // since ReadInt32 accepts only numbers. The tokens below treat null as absent.
            if (auto lv = row.find("levelIndex"); lv != row.end() && !ReadInt32(*lv, r.levelIndex))
                return Fail(error, where + ".levelIndex is not a 32-bit integer");
            if (!ReadToken(row, "ios", r.ios)) return Fail(error, where + ".ios is not text");
            if (!ReadToken(row, "android", r.android)) return Fail(error, where + ".android is not text");
            rows.push_back(std::move(r));
        }
        data.reachLevelEventData = std::move(rows);
    }
    out = std::move(data);
    return true;
}

}  // namespace HalvixGames::Framework::Analytics::Settings::Keys

namespace HalvixGames::Framework::Config {

void ConfigDetails::Describe(Engine::TypeBuilder<ConfigDetails>& t) {
    t.Name(std::string(kTypeName)).Field("Key", &ConfigDetails::Key).Field("Value", &ConfigDetails::Value);
}

}  // namespace HalvixGames::Framework::Config

// ---------------------------------------------------------------------------------------------------------
// The settings asset
// ---------------------------------------------------------------------------------------------------------

std::string ToText(HalvixFrameworkSettings::AuthorizationTypeEnum value) {
    switch (value) {
        case HalvixFrameworkSettings::AuthorizationTypeEnum::Manual: return "Manual";
        case HalvixFrameworkSettings::AuthorizationTypeEnum::AutoWithSession: return "AutoWithSession";
    }
    // Reached when the value holds a number that neither case names; it is then shown as digits.
    return Engine::ToText(static_cast<std::int32_t>(value));
}

// Remote texts are matched against these names, and ToText repeats them, so a change to one
// belongs in both.
void DescribeEnum(Engine::EnumBuilder<HalvixFrameworkSettings::AuthorizationTypeEnum>& e) {
    e.Name("HalvixFrameworkSettings.AuthorizationTypeEnum")
        .Value("Manual", HalvixFrameworkSettings::AuthorizationTypeEnum::Manual)
        .Value("AutoWithSession", HalvixFrameworkSettings::AuthorizationTypeEnum::AutoWithSession);
}

// ConfigField registers a field together with a remote key; t.Field registers it without one,
// which keeps it out of the remote configuration bindings. The first text is the field's
// registered name and the second the key, which is matched exactly, case included: the field
// isOptimizationEnabled answers to IsOptimizationEnabled.
void HalvixFrameworkSettings::Describe(Engine::TypeBuilder<HalvixFrameworkSettings>& t) {
    using S = HalvixFrameworkSettings;
    using A = HalvixConfigAttribute;
    t.Name(std::string(kTypeName));
    ConfigField(t, "activeGameSetup", &S::activeGameSetup, A("activeGameSetup"));
    ConfigField(t, "isOptimizationEnabled", &S::isOptimizationEnabled, A("IsOptimizationEnabled"));
    ConfigField(t, "qualityUpdateInterval", &S::qualityUpdateInterval, A("QualityUpdateInterval"));
    ConfigField(t, "lowFPSThreshold", &S::lowFPSThreshold, A("LowFPSThreshold"));
    ConfigField(t, "lowFPSFramesToIgnoreAtStart", &S::lowFPSFramesToIgnoreAtStart, A("LowFPSFramesToIgnoreAtStart"));
    ConfigField(t, "canPlayWithNoInternet", &S::canPlayWithNoInternet, A("CanPlayWithNoInternet"));
    ConfigField(t, "levelsBeforeNoInternetPopup", &S::levelsBeforeNoInternetPopup, A("LevelsBeforeNoInternetPopup"));
    ConfigField(t, "hasAdOnGameSceneReload", &S::hasAdOnGameSceneReload, A("HasAdOnGameSceneReload"));
    ConfigField(t, "hasAdInFirstLevel", &S::hasAdInFirstLevel, A("HasAdInFirstLevel"));
    ConfigField(t, "hasAdOnLevelComplete", &S::hasAdOnLevelComplete, A("HasAdOnLevelComplete"));
    ConfigField(t, "hasAdOnMiniGameComplete", &S::hasAdOnMiniGameComplete, A("HasAdOnMiniGameComplete"));
    ConfigField(t, "hasAdOnStepComplete", &S::hasAdOnStepComplete, A("HasAdOnStepComplete"));
    ConfigField(t, "_verticalSpeed", &S::_verticalSpeed, A("VerticalSpeed"));
    ConfigField(t, "_horizontalSpeed", &S::_horizontalSpeed, A("HorizontalSpeed"));
    ConfigField(t, "_horizontalLerpSpeed", &S::_horizontalLerpSpeed, A("HorizontalLerpSpeed"));
    ConfigField(t, "_brushHorizontalSpeed", &S::_brushHorizontalSpeed, A("BrushHorizontalSpeed"));
    ConfigField(t, "_brushHorizontalLerpSpeed", &S::_brushHorizontalLerpSpeed, A("BrushHorizontalLerpSpeed"));
    ConfigField(t, "_themeOrderIndex", &S::_themeOrderIndex, A("ThemeOrderIndex"));
    ConfigField(t, "accessoryItemAdPrice", &S::accessoryItemAdPrice, A("AccessoryItemAdPrice"));
    ConfigField(t, "colorItemAdPrice", &S::colorItemAdPrice, A("ColorItemAdPrice"));
    ConfigField(t, "hairProgressSystemActive", &S::hairProgressSystemActive, A("HairProgressSystemActive"));
    ConfigField(t, "endGameIndex", &S::endGameIndex, A("EndGameIndex"));
    t.Field("maxSdkKey", &S::maxSdkKey);
    t.Field("maxSdkAdUnits", &S::maxSdkAdUnits);
    t.Field("maxSdkAdUnitsTest", &S::maxSdkAdUnitsTest);
    // The key here lacks the field's prefix: autoShowBanner is the text to send, not
    // maxAutoShowBanner.
    ConfigField(t, "maxAutoShowBanner", &S::maxAutoShowBanner, A("autoShowBanner"));
    ConfigField(t, "timeBeforeFirstInterstitial", &S::timeBeforeFirstInterstitial, A("timeBeforeFirstInterstitial"));
    ConfigField(t, "interstitialFrequency", &S::interstitialFrequency, A("interstitialFrequency"));
    ConfigField(t, "maxGameCountForInterstitial", &S::maxGameCountForInterstitial, A("maxGameCountForInterstitial"));
    ConfigField(t, "delayBetweenRewardedVideoAndInterstitial", &S::delayBetweenRewardedVideoAndInterstitial,
                A("delayBetweenRewardedVideoAndInterstitial"));
    ConfigField(t, "levelsBeforeFirstInterstitial", &S::levelsBeforeFirstInterstitial, A("levelsBeforeFirstInterstitial"));
    ConfigField(t, "isAdsEnabled", &S::isAdsEnabled, A("isAdsEnabled"));
    ConfigField(t, "mediationType", &S::mediationType, A("mediationType"));
    t.Field("GameAnalyticsKeys", &S::GameAnalyticsKeys);
    t.Field("FacebookAppId", &S::FacebookAppId);
    t.Field("FacebookClientToken", &S::FacebookClientToken);
    // The true marks the key as JSON, so its text is parsed and not converted as a plain value.
    // Sent through SetConfigValueFirebase, it replaces only the level events; the token and the
    // day events stay as they are.
    ConfigField(t, "AdjustKeys", &S::AdjustKeys, A("ReachLevelEvents", true));
    ConfigField(t, "shouldShowTracking", &S::shouldShowTracking, A("shouldShowTracking"));
    t.Field("AppleStoreId", &S::AppleStoreId);
    t.Field("GADApplicationIdentifier", &S::GADApplicationIdentifier);
    ConfigField(t, "latestAppVersion", &S::latestAppVersion, A("latestAppVersion"));
    t.Field("LogLevel", &S::LogLevel);
    ConfigField(t, "authorizationType", &S::authorizationType, A("AuthorizationType"));
    ConfigField(t, "sessionCountToAuthorize", &S::sessionCountToAuthorize, A("SessionCountToAuthorize"));
    t.Field("registerForRemoteNotifications", &S::registerForRemoteNotifications);
    ConfigField(t, "firstRatingThreshold", &S::firstRatingThreshold, A("FirstRatingThreshold"));
    ConfigField(t, "appRaterPostponeCooldownInSeconds", &S::appRaterPostponeCooldownInSeconds,
                A("AppRaterPostponeCooldownInSeconds"));
    ConfigField(t, "appRaterMinimumNumberOfGamesPlayed", &S::appRaterMinimumNumberOfGamesPlayed,
                A("AppRaterMinimumNumberOfGamesPlayed"));
    ConfigField(t, "isAppRaterEnabled", &S::isAppRaterEnabled, A("IsAppRaterEnabled"));
    t.Field("DebugOverrideValues", &S::DebugOverrideValues);

    // What the settings validator checks (public members only).
    using SettingsAttributes::Attach;
    Attach(t.info(), "GameAnalyticsKeys", SettingsAttributes::HalvixRequiredAttribute{});
    Attach(t.info(), "FacebookAppId", SettingsAttributes::HalvixRequiredAttribute{});
    Attach(t.info(), "FacebookClientToken", SettingsAttributes::HalvixRequiredAttribute{});
    Attach(t.info(), "AdjustKeys", SettingsAttributes::HalvixRequiredAttribute{});
    Attach(t.info(), "AppleStoreId", SettingsAttributes::HalvixRequiredStringAttribute{});
    Attach(t.info(), "GADApplicationIdentifier", SettingsAttributes::HalvixRequiredStringAttribute{});
    // The SDK key carries the framework family's mark, on a non-public field that HalvixValidate skips.
    FrameworkAttributes::Attach(t.info(), "maxSdkKey", FrameworkAttributes::HalvixRequiredStringAttribute{},
                                HalvixGames::Framework::ValidationCore::Visibility::NonPublic);
}

// Replaces the level events only when the data holds a list. No data or an unset list leaves the
// present events in place, while an empty list clears them. The log line is written in each case
// and shows the list now in force, even after a call that changed nothing.
void HalvixFrameworkSettings::SetReachLevelEvents(const std::optional<ReachLevelEventsDataRecord>& data) {
    if (data && data->reachLevelEventData) AdjustKeys.ReachLevelEvents = data->GetReachLevelData();
    Engine::FieldWriter writer;
    const nlohmann::json list =
        Engine::ValueTypeOf<std::vector<HalvixGames::Framework::Analytics::Settings::Keys::ReachLevelEvent>>().Write(
            &AdjustKeys.ReachLevelEvents, writer);
    Engine::Debug::Log("Reach Level Events: " + HalvixGames::Framework::detail::MaskedDump(list));
}

// Gives the running game an instance that can be written to while source stays unchanged. Returns
// null when source is null or the engine gives no instance, so callers must check.
HalvixFrameworkSettings* HalvixFrameworkSettings::CreateRunCopy(const HalvixFrameworkSettings* source) {
    if (source == nullptr) return nullptr;
    HalvixFrameworkSettings* copy = Engine::Instantiate(source);
    if (copy == nullptr) return nullptr;
    // The reset has to come before remote values are applied; done later it would erase the remote
    // version. The warning appears only when the asset differs from the default.
    if (copy->latestAppVersion != kDefaultLatestAppVersion) {
        Engine::Debug::LogWarning(
            "[HalvixFramework] HalvixFrameworkSettings: latestAppVersion is set by remote configuration only; "
            "the value authored in the asset is ignored.");
        copy->latestAppVersion = std::string(kDefaultLatestAppVersion);
    }
    return copy;
}

// A null from the loader passes straight through CreateRunCopy, so one null check by the caller
// covers a failed load and a failed copy.
HalvixFrameworkSettings* HalvixFrameworkSettings::LoadRunCopy() {
    // The resource loader writes the error line when the asset is missing or of another type.
    return CreateRunCopy(Engine::Resources::Load<HalvixFrameworkSettings>(kResourceName));
}
