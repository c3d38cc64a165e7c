// The keys sheet import of the settings asset.
#include <algorithm>

#include "engine/log.h"
#include "engine/text.h"
#include "framework/HalvixFrameworkSettings.h"

namespace {

using Row = HalvixFrameworkSettings::KeysRow;
using HalvixGames::Framework::HalvixPlatformSpecificString;
using HalvixGames::Framework::Settings::Utilities::Parser::KeysPlatform;

// The match is case-sensitive and accepts the part anywhere in the text, so a row type such as
// "AppLovin MAX" satisfies a search for either word.
bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The result holds pointers into rows instead of copies, so it is valid only while that vector
// lives unchanged. Sheet order is kept, and the callers that take the first match rely on it.
template <class Pred>
std::vector<const Row*> Select(const std::vector<Row>& rows, Pred pred) {
    std::vector<const Row*> out;
    for (const Row& row : rows)
        if (pred(row)) out.push_back(&row);
    return out;
}

/// The value of the set's first row of a platform; none when the set has no such row (a null value,
/// which the settings hold as empty text).
const std::string* FirstValue(const std::vector<const Row*>& set, KeysPlatform platform) {
    // When the sheet repeats a platform, the earliest row wins and later ones are ignored.
    for (const Row* row : set)
        if (row->Platform == platform) return &row->Value;
    return nullptr;
}

// Turns the null from FirstValue into empty text. A platform missing from the sheet therefore
// clears its half of a pair instead of keeping the earlier value.
std::string Trimmed(const std::string* value) { return value != nullptr ? std::string(Engine::Trim(*value)) : std::string(); }
// Same null handling, but whitespace around the value is kept as the sheet has it.
std::string Untrimmed(const std::string* value) { return value != nullptr ? *value : std::string(); }

}  // namespace

// This table decides which parsers an import runs and in what order. A new parser takes effect
// only once it is listed here, and the array size has to grow with it, in the declaration too.
const std::array<HalvixFrameworkSettings::MarkedParser, 3>& HalvixFrameworkSettings::ParserMethods() {
    static const std::array<MarkedParser, 3> methods = {{
        {{"ParseMaxSdkKeys"}, &HalvixFrameworkSettings::ParseMaxSdkKeys},
        {{"ParseAnalytics"}, &HalvixFrameworkSettings::ParseAnalytics},
        {{"ParseGAD"}, &HalvixFrameworkSettings::ParseGAD},
    }};
    return methods;
}

// Parses the sheet once and hands the same rows to each listed parser. An empty result returns
// before any parser runs, which keeps the stored settings; otherwise the event lists and the AdMob
// pair would be wiped, since those are replaced even when no row matches.
void HalvixFrameworkSettings::ParseFromCsv(std::optional<std::string_view> csvFile) {
    HalvixGames::Framework::Settings::Utilities::Parser::HalvixCsvParser parser;
    const std::vector<KeysRow> rows = parser.Parse(csvFile);
    if (rows.empty()) {
        Engine::Debug::LogError("[HalvixFramework] Csv parse result is empty!");
        return;
    }
    Engine::Debug::Log("[HalvixFramework] Csv parse is successful!");
    for (const MarkedParser& parse : ParserMethods()) (this->*parse.method)(rows);
}

void HalvixFrameworkSettings::ParseMaxSdkKeys(const std::vector<KeysRow>& rows) {
    // Type and Data must both match. The key is not split by platform, so the first matching row
    // counts whatever its platform is, and without a match the stored key stays.
    const auto key = Select(rows, [](const Row& r) { return Contains(r.Type, "AppLovin") && Contains(r.Data, "SDK Key"); });
    if (!key.empty()) maxSdkKey = std::string(Engine::Trim(key.front()->Value));

    struct Unit {
        const char* data;
        PlatformString HalvixGames::Framework::Ads::AdUnitDetails::*pair;
    };
    // Each entry ties the word searched for in Data to the pair it fills, so one loop serves every
    // ad format.
    static constexpr std::array<Unit, 3> units = {{
        {"Banner", &HalvixGames::Framework::Ads::AdUnitDetails::BannerAdUnit},
        {"Interstitial", &HalvixGames::Framework::Ads::AdUnitDetails::InterstitialAdUnit},
        {"Rewarded", &HalvixGames::Framework::Ads::AdUnitDetails::RewardedVideoAdUnit},
    }};
    for (const Unit& unit : units) {
        const auto set = Select(rows, [&](const Row& r) { return Contains(r.Type, "MAX") && Contains(r.Data, unit.data); });
        // Without any row for the format the stored pair stays. One row is enough to replace both
        // halves: a single Android row with the value " x1 " gives an empty iPhone half and "x1"
        // for Android.
        if (set.empty()) continue;
        const PlatformString pair(Trimmed(FirstValue(set, KeysPlatform::iPhone)), Trimmed(FirstValue(set, KeysPlatform::Android)));
        maxSdkAdUnits.*unit.pair = pair;
        // The test set receives the same ids as the live one, so an import overwrites whatever
        // test ids were stored before.
        maxSdkAdUnitsTest.*unit.pair = pair;
    }
}

void HalvixFrameworkSettings::ParseAnalytics(const std::vector<KeysRow>& rows) {
    // Works like the ad units: no matching row leaves the target alone, while a row for one
    // platform empties the other half.
    const auto gamePair = [&](const char* data, PlatformString& target) {
        const auto set = Select(rows, [&](const Row& r) { return Contains(r.Type, "GameAnalytics") && Contains(r.Data, data); });
        if (set.empty()) return;
        target = PlatformString(Trimmed(FirstValue(set, KeysPlatform::iPhone)), Trimmed(FirstValue(set, KeysPlatform::Android)));
    };
    gamePair("Game Key", GameAnalyticsKeys.GameKey);
    gamePair("Secret Key", GameAnalyticsKeys.SecretKey);

    // These targets are single texts without a platform split, so the first matching row supplies
    // the value.
    const auto social = [&](const char* data, std::string& target) {
        const auto set = Select(rows, [&](const Row& r) { return Contains(r.Type, "Facebook") && Contains(r.Data, data); });
        if (!set.empty()) target = std::string(Engine::Trim(set.front()->Value));
    };
    social("App Id", FacebookAppId);
    social("Client Token", FacebookClientToken);

    SetDayIndexEvents(rows);
    SetReachLevelEvents(rows);
}

// Returns one pair for each distinct Data text that starts with eventPrefix, ordered by first
// appearance. Rows "appopen_1" iPhone, "appopen_3" Android, "appopen_1" Android give two pairs:
// the first with both halves, the second with an empty iPhone half. The Data text is not returned,
// so callers know an event only by its position.
std::vector<HalvixFrameworkSettings::PlatformString> HalvixFrameworkSettings::ParseEvents(const std::vector<KeysRow>& rows,
                                                                                          std::string_view eventPrefix) {
    const auto set = Select(rows, [&](const Row& r) {
        // substr shortens to the text's length, so a Data text shorter than the prefix just
        // compares unequal.
        return Contains(r.Type, "Adjust") && std::string_view(r.Data).substr(0, eventPrefix.size()) == eventPrefix;
    });
    std::vector<std::string> groups;  // Data texts in first-row order
    for (const Row* row : set)
        if (std::find(groups.begin(), groups.end(), row->Data) == groups.end()) groups.push_back(row->Data);
    std::vector<PlatformString> pairs;
    for (const std::string& data : groups) {
        // Full equality is needed here: a prefix or substring test would let "appopen_1" also
        // collect the rows of "appopen_10".
        const auto group = Select(rows, [&](const Row& r) {
            return Contains(r.Type, "Adjust") && r.Data == data;
        });
        pairs.emplace_back(Untrimmed(FirstValue(group, KeysPlatform::iPhone)), Untrimmed(FirstValue(group, KeysPlatform::Android)));
    }
    return pairs;
}

namespace {
// The sheet decides how many events there are; indices stay with their positions.
template <class Event, class Index>
std::vector<Event> Rebuild(const std::vector<Event>& current, std::vector<HalvixPlatformSpecificString> pairs, Index index) {
    // With current indices 1 and 3, three pairs give indices 1, 3 and 0, while a single pair
    // leaves only the event with index 1. Indices follow position, so reordering the sheet's
    // events attaches them to other values.
    std::vector<Event> events;
    events.reserve(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        Event e(0, std::move(pairs[i]));
        if (i < current.size()) e.*index = current[i].*index;
        events.push_back(std::move(e));
    }
    return events;
}
}  // namespace

void HalvixFrameworkSettings::SetDayIndexEvents(const std::vector<KeysRow>& rows) {
    using HalvixGames::Framework::Analytics::Settings::Keys::ReachDayEvent;
    // Rebuild reads the old list and returns a new one before the assignment replaces it. If no
    // row has the prefix, the list becomes empty.
    AdjustKeys.ReachDayEvents = Rebuild(AdjustKeys.ReachDayEvents, ParseEvents(rows, "appopen_"), &ReachDayEvent::dayIndex);
}

void HalvixFrameworkSettings::SetReachLevelEvents(const std::vector<KeysRow>& rows) {
    using HalvixGames::Framework::Analytics::Settings::Keys::ReachLevelEvent;
    AdjustKeys.ReachLevelEvents = Rebuild(AdjustKeys.ReachLevelEvents, ParseEvents(rows, "halvixevent_"), &ReachLevelEvent::levelIndex);
}

void HalvixFrameworkSettings::ParseGAD(const std::vector<KeysRow>& rows) {
    // Runs without rows too: both values then become empty.
    const auto set = Select(rows, [](const Row& r) { return Contains(r.Type, "AdMob"); });
    GADApplicationIdentifier = PlatformString(Untrimmed(FirstValue(set, KeysPlatform::iPhone)),
                                              Untrimmed(FirstValue(set, KeysPlatform::Android)));
}
