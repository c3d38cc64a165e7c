/*
 * Shows one currency's balance as text and keeps it in step with changes. OnEnable finds the
 * currency once, PreAppear shows the saved balance and subscribes, and disappearing or disabling
 * undoes that. A gain can arrive as a flow request: the pieces fly to the icon, and each landing
 * is raised again as a visible update, which brings it to OnVisibleCurrencyUpdate like any direct
 * change. shownCurrency holds the amount already settled on the label and may trail the saved
 * balance while pieces fly or the number counts.
 */
#include "economy/CurrencyPanelHandler.h"

#include "engine/runtime.h"
#include "engine/text.h"
#include "foundation/Halvix.h"
#include "foundation/NumberFormatting.h"

namespace HalvixGames {

// Abbreviation takes precedence over grouping; without a definition the plain number is used.
std::string CurrencyPanelHandler::FormatAmount(const CurrencyScriptable* definition, double value) {
    std::string text;
    if (definition != nullptr && definition->willAbbrivate)
        text = DoubleExtensions::AbbrivateNum(value);
    else
        text = Engine::FormatNumber(value, definition != nullptr && definition->willFormat ? "N0" : "#");
    // The "#" pattern writes nothing for zero, so an empty text becomes "0".
    if (Engine::Trim(text).empty()) text = "0";
    // The pattern wraps the finished text, not the number: "{0} pts" turns "250" into "250 pts".
    if (definition != nullptr && !Engine::Trim(definition->specialFormat).empty())
        text = Engine::Format(definition->specialFormat, text);
    return text;
}

void CurrencyPanelHandler::OnEnable() {
    BasePanel::OnEnable();
    // The lookup happens on the first enable only. If it finds nothing, currency stays empty and
    // the subscribing methods return early.
    if (isInitialized) return;
    isInitialized = true;
    // Shared ownership keeps the currency valid here even if the service rebuilds its list.
    if (auto* service = Halvix::GetService<CurrencyService>())
        currency = service->Share(service->GetCurrency(currencyScriptable.get()));
}

void CurrencyPanelHandler::OnDisable() {
    BasePanel::OnDisable();
    OnDissappearOrDisable();
}

void CurrencyPanelHandler::PreAppear() {
    BasePanel::PreAppear();
    if (!currency) return;
    OnDissappearOrDisable();  // a second appearance does not subscribe twice
    HalvixFlowHandler* flow = flowHandler.get();
    if (flow != nullptr) {
        // A landed share is raised on the currency instead of being added here, so other counters
        // of the same currency move as well. True makes them add it at once, as the landings
        // already form the animation.
        reachConnection = flow->OnHalvixReach().Connect([this](double value) {
            if (currency) currency->OnVisibleCurrencyUpdate().Raise(value, true);
        });
        if (const CurrencyScriptable* definition = currency->Definition()) flow->SetHalvixPiece(definition->halvixPiece.get());
    }
    // Shown before the subscription below, so the later deltas have a correct starting point.
    const double stored = currency->Currency();
    OnCurrencyUpdate(stored);
    shownCurrency = stored;
    visibleConnection = currency->OnVisibleCurrencyUpdate().Connect(
        [this](double delta, bool isInstant) { OnVisibleCurrencyUpdate(delta, isInstant); });
    if (const CurrencyScriptable* definition = currency->Definition())
        if (Engine::Image* icon = currencyIcon.get(); icon != nullptr && !definition->icon.empty()) {
            icon->SetSprite(definition->icon);
            icon->SetNativeSize();
        }
    // Subscribes for flights only if the definition asks for them; otherwise gains reach this
    // panel as ordinary visible updates.
    if (currencyScriptable && currencyScriptable->willTrackHalvixFlow)
        flowToken = currency->AddFlowReceiver([this](double delta, Engine::Vector2 from, FlowCallback done, std::uint32_t n) {
            OnCurrencyUpdateHalvixFlow(delta, from, std::move(done), n);
        });
}

void CurrencyPanelHandler::PreDisappear() {
    BasePanel::PreDisappear();
    OnDissappearOrDisable();
}

// Runs from both PreDisappear and OnDisable, and before PreAppear subscribes, so it has to bear
// being called repeatedly.
void CurrencyPanelHandler::OnDissappearOrDisable() {
    if (!currency) return;
    visibleConnection.Disconnect();
    // The exchange resets the token to 0, so a second call does not try to remove it again.
    if (flowToken != 0) currency->RemoveFlowReceiver(std::exchange(flowToken, 0));
    reachConnection.Disconnect();
    SettleCount();
}

// Cuts a running count short and books its whole delta: at 100 with 50 still counting,
// shownCurrency becomes 150. The label is left for the caller to refresh.
void CurrencyPanelHandler::SettleCount() {
    if (!currentRoutine.IsRunning()) return;
    Tasks::StopRoutine(currentRoutine);
    currentRoutine = {};
    shownCurrency += animatingCurrency;
}

void CurrencyPanelHandler::OnCurrencyUpdateHalvixFlow(double delta, Engine::Vector2 from, FlowCallback onComplete,
                                                      std::uint32_t amountOverride) {
    HalvixFlowHandler* flow = flowHandler.get();
    if (flow == nullptr) {
        Engine::Debug::LogError("CurrencyPanelHandler: no flow handler; the payment shows at once");
        OnVisibleCurrencyUpdate(delta, false);
        if (onComplete) onComplete();
        return;
    }
    // Pieces fly to the icon, or to the panel itself when there is none.
    const Engine::Transform* target = currencyIcon ? currencyIcon->transform() : transform();
    // Zero stands for no override; the piece count then comes from the definition.
    if (amountOverride != 0) {
        flow->SpawnHalvixFlow(delta, amountOverride, from, target, std::move(onComplete));
        return;
    }
    const CurrencyScriptable* definition = currencyScriptable.get();
    // A negative maximum becomes 0, which makes the whole amount land at once. Without a
    // definition, the limits are 50 pieces and 10 per piece.
    const std::uint32_t maxPieces = definition ? static_cast<std::uint32_t>(std::max(definition->maxHalvixAmount, 0)) : 50u;
    flow->SpawnHalvixFlow(delta, definition ? definition->halvixPerPoint : 10.0, maxPieces, from, target, std::move(onComplete));
}

void CurrencyPanelHandler::OnVisibleCurrencyUpdate(double delta, bool isInstant) {
    const bool active = gameObject()->activeInHierarchy();
    // Must come before the new delta is stored, because SettleCount adds the old
    // animatingCurrency.
    SettleCount();
    animatingCurrency = delta;
    // An inactive panel takes the change directly, without a count-up.
    if (isInstant || !active) {
        OnCurrencyUpdate(shownCurrency + delta);
        shownCurrency += delta;
        animatingCurrency = 0;
        return;
    }
    currentRoutine = Tasks::StartRoutine(this, CountUp(delta));
}

// Counts from the old amount to the new one in one second: from 100 with a delta of 40, the label
// reads 110 after a quarter of a second.
Tasks::Routine CurrencyPanelHandler::CountUp(double delta) {
    const double from = shownCurrency;
    const double to = shownCurrency + delta;
    float timer = 0;
    while (timer < 1.0f) {
        timer += Engine::Time::deltaTime();
        // The clamp keeps the last frame from overshooting when the timer passes 1.
        OnCurrencyUpdate(from + (to - from) * Engine::Mathf::Clamp01(timer));
        co_await Tasks::NextFrame();
    }
    // Books the delta that SettleCount would have booked had the count been interrupted. Clearing
    // the routine handle afterwards keeps it from being added a second time.
    shownCurrency += animatingCurrency;
    OnCurrencyUpdate(shownCurrency);
    currentRoutine = {};
    animatingCurrency = 0;
}

void CurrencyPanelHandler::OnCurrencyUpdate(double value) {
    if (Engine::TextLabel* label = currencyText.get()) label->SetText(FormatAmount(currencyScriptable.get(), value));
    if (backgroundRect && gameObject()->activeInHierarchy()) Tasks::StartRoutine(this, FitBackground());
}

Tasks::Routine CurrencyPanelHandler::FitBackground() {
    // Waits until the frame ends so that the label's preferred width belongs to the new text.
    co_await Tasks::WaitForEndOfFrame();
    Engine::RectTransform* background = backgroundRect.get();
    Engine::TextLabel* label = currencyText.get();
    if (background == nullptr || label == nullptr) co_return;
    // Only the width follows the text: a label 120 wide with a modifier of 30 gives 150, and the
    // height stays.
    background->SetSizeDelta(Engine::Vector2(label->preferredWidth() + backgroundWidthModifier, background->sizeDelta().y));
}

void CurrencyPanelHandler::Describe(Engine::TypeBuilder<CurrencyPanelHandler>& t) {
    t.Name(std::string(kTypeName))
        .Base<BasePanel>()
        .Field("currencyScriptable", &CurrencyPanelHandler::currencyScriptable)
        .Field("currencyText", &CurrencyPanelHandler::currencyText)
        .Field("currencyIcon", &CurrencyPanelHandler::currencyIcon)
        .Field("backgroundRect", &CurrencyPanelHandler::backgroundRect)
        .Field("backgroundWidthModifier", &CurrencyPanelHandler::backgroundWidthModifier)
        .Field("flowHandler", &CurrencyPanelHandler::flowHandler);
}

}  // namespace HalvixGames
