#pragma once
// Currencies: one stored amount per designer definition (a double in the save store under
// "Halvix.CurrencyService.Currencies.<key>", never below 0), with two change events: a visible update that
// counters count up or down, and a flow request that flies pieces towards the counter tracking the flow.
//
// A change always stores first; only the display waits. A flow request with nobody to receive it (no
// tracking counter showing, a delta that does not fly) completes at once, so a caller waiting for the
// payment always gets its callback. Non-finite amounts are refused with a log line; the old value stays.
// Main thread only; events are raised synchronously inside the setter.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "foundation/BaseService.h"

namespace HalvixGames {

/// One currency (designer data asset). The game's "Money" stands first in the settings list.
class CurrencyScriptable : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CurrencySystem.CurrencyScriptable";

    std::string key;
    Engine::Sprite icon;
    /// Template of the flying pieces (a HalvixFlowPiece on its root).
    Engine::Ref<Engine::Template> halvixPiece;
    bool willAbbrivate = false;
    bool willFormat = false;
    std::string specialFormat;
    bool willTrackHalvixFlow = true;
    double halvixPerPoint = 10;
    int maxHalvixAmount = 50;  // negative reads as 0

    static void Describe(Engine::TypeBuilder<CurrencyScriptable>& t);
};

/// Completion of a flow payment (runs once, when the last piece arrives or at once when nothing flies).
using FlowCallback = std::function<void()>;

/// What a counter that tracks flows is handed: the delta, the start position (root-canvas units around its
/// centre), the completion and the piece-count override (0: derived from the definition).
using FlowRequest = std::function<void(double delta, Engine::Vector2 senderPos, FlowCallback onComplete,
                                       std::uint32_t halvixFlowOverride)>;

class HalvixCurrency {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CurrencySystem.HalvixCurrency";
    static constexpr std::string_view kSaveKeyPrefix = "Halvix.CurrencyService.Currencies.";

    explicit HalvixCurrency(const CurrencyScriptable* definition);

    /// The definition (null once the asset is gone).
    const CurrencyScriptable* Definition() const { return definition_.get(); }
    /// The definition's key (empty without one).
    std::string Key() const;

    /// The stored amount, 0 when absent.
    double Currency() const;
    /// Stores amount (negative as 0) and raises the visible update with the stored change and isAnimated.
    /// A non-finite amount is refused (logged; nothing changes). Returns the stored amount.
    double SetCurrency(double amount, bool isAnimated);
    /// Stores amount (negative as 0) and hands the change to the tracking counter showing last, which flies
    /// it and runs onComplete when its last piece lands. Without such a counter, or for a change that does
    /// not fly (not positive), counters get a visible update instead and onComplete runs at once.
    double SetCurrency(double amount, Engine::Vector2 senderPos, FlowCallback onComplete, std::uint32_t halvixFlowOverride);
    double AddCurrency(double amount, bool isAnimated);
    double AddCurrency(double amount, Engine::Vector2 senderPos, FlowCallback onComplete, std::uint32_t halvixFlowOverride);

    /// (delta, isInstant) for counters.
    Engine::Event<double, bool>& OnVisibleCurrencyUpdate() { return onVisibleCurrencyUpdate_; }
    /// Adds a flow receiver; the one added last that is still subscribed gets every request. Returns a
    /// token for RemoveFlowReceiver.
    std::uint64_t AddFlowReceiver(FlowRequest receiver);
    void RemoveFlowReceiver(std::uint64_t token);
    bool HasFlowReceiver() const { return !flowReceivers_.empty(); }

private:
    /// Stores the amount and returns the stored change; false when refused.
    bool Store(double requested, double& delta);
    std::string SaveKey() const;

    Engine::Ref<CurrencyScriptable> definition_;
    Engine::Event<double, bool> onVisibleCurrencyUpdate_;
    std::vector<std::pair<std::uint64_t, FlowRequest>> flowReceivers_;
    std::uint64_t nextToken_ = 1;
};

class CurrencyService : public BaseService<CurrencyService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CurrencySystem.CurrencyService";

    /// Builds one currency per definition of the settings asset, in order (entries that are not currency
    /// definitions are logged and skipped).
    void Initialize() override;

    /// Null when the index is outside the list.
    HalvixCurrency* GetCurrency(int index) const;
    /// The first currency with that key (exact comparison), or null.
    HalvixCurrency* GetCurrency(std::string_view key) const;
    HalvixCurrency* GetCurrency(const CurrencyScriptable* definition) const;
    const std::vector<std::shared_ptr<HalvixCurrency>>& Currencies() const { return currencies_; }
    /// The shared handle of a currency (counters keep it; empty for null).
    std::shared_ptr<HalvixCurrency> Share(const HalvixCurrency* currency) const;

    static void Describe(Engine::TypeBuilder<CurrencyService>& t);

private:
    std::vector<std::shared_ptr<HalvixCurrency>> currencies_;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::CurrencyScriptable);
HX_REGISTER(HalvixGames::CurrencyService);
