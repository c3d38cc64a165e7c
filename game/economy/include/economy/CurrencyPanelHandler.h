#pragma once
// The currency counter: a panel that shows one currency's amount with a one-second count-up, its icon, a
// background that follows the text's width, and the target of that currency's flows.
//
// It subscribes when it starts to appear and lets go when it starts to disappear or is disabled; at each
// appearance it reads the store anew. A counter whose definition tracks flows becomes the receiver of its
// currency's flow requests while it shows (the one shown last wins). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "economy/Currency.h"
#include "economy/CurrencyFlow.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "interface/BasePanel.h"
#include "tasks/routine.h"

namespace HalvixGames {

class CurrencyPanelHandler : public BasePanel {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CurrencySystem.CurrencyPanelHandler";

    /// The text a value shows under the counter's definition ("0" for an empty text).
    static std::string FormatAmount(const CurrencyScriptable* definition, double value);

    /// The counter's currency (null before the first enable or without a matching definition).
    HalvixCurrency* Currency() const { return currency.get(); }
    /// The amount the counter shows once its running count settles.
    double ShownCurrency() const { return shownCurrency; }
    bool IsCounting() const { return currentRoutine.IsRunning(); }
    HalvixFlowHandler* FlowHandler() const { return flowHandler.get(); }

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(Engine::TypeBuilder<CurrencyPanelHandler>& t);

protected:
    void PreAppear() override;
    void PreDisappear() override;

private:
    void OnDissappearOrDisable();
    void OnCurrencyUpdateHalvixFlow(double delta, Engine::Vector2 from, FlowCallback onComplete, std::uint32_t amountOverride);
    void OnVisibleCurrencyUpdate(double delta, bool isInstant);
    void OnCurrencyUpdate(double value);
    void SettleCount();
    Tasks::Routine CountUp(double delta);
    Tasks::Routine FitBackground();

    // Editor fields.
    Engine::Ref<CurrencyScriptable> currencyScriptable;
    Engine::Ref<Engine::TextLabel> currencyText;
    Engine::Ref<Engine::Image> currencyIcon;
    Engine::Ref<Engine::RectTransform> backgroundRect;
    float backgroundWidthModifier = 0;
    Engine::Ref<HalvixFlowHandler> flowHandler;

    // Run-time state.
    std::shared_ptr<HalvixCurrency> currency;
    bool isInitialized = false;
    double shownCurrency = 0;
    double animatingCurrency = 0;
    Tasks::RoutineHandle currentRoutine;
    Engine::Connection visibleConnection;
    Engine::Connection reachConnection;
    std::uint64_t flowToken = 0;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::CurrencyPanelHandler);
