/*
 * Keeps currency balances in the save data and announces their changes. CurrencyService builds a
 * HalvixCurrency for each valid definition in the settings, so Initialize has to run before a
 * lookup can find anything. Setting and adding both go through Store, which checks, floors and
 * saves the amount and works out the real change. That change then goes to the visible-update
 * listeners or to a flow receiver that animates it; the balance is already saved by then, so the
 * display only catches up.
 */
#include "economy/Currency.h"

#include <algorithm>
#include <cmath>

#include "economy/CurrencyFlow.h"  // registers the piece type that definitions' piece templates name
#include "engine/log.h"
#include "engine/text.h"
#include "foundation/SaveService.h"

namespace HalvixGames {

void CurrencyScriptable::Describe(Engine::TypeBuilder<CurrencyScriptable>& t) {
    t.Name(std::string(kTypeName))
        .Field("key", &CurrencyScriptable::key)
        .Field("icon", &CurrencyScriptable::icon)
        .Field("halvixPiece", &CurrencyScriptable::halvixPiece)
        .Field("willAbbrivate", &CurrencyScriptable::willAbbrivate)
        .Field("willFormat", &CurrencyScriptable::willFormat)
        .Field("specialFormat", &CurrencyScriptable::specialFormat)
        .Field("willTrackHalvixFlow", &CurrencyScriptable::willTrackHalvixFlow)
        .Field("halvixPerPoint", &CurrencyScriptable::halvixPerPoint)
        .Field("maxHalvixAmount", &CurrencyScriptable::maxHalvixAmount);
}

// --- HalvixCurrency ---

HalvixCurrency::HalvixCurrency(const CurrencyScriptable* definition)
    : definition_(const_cast<CurrencyScriptable*>(definition)) {}

std::string HalvixCurrency::Key() const { return definition_ ? definition_->key : std::string(); }

// The definition's key is part of the save key, so renaming a key makes the currency read a
// different entry and start from 0.
std::string HalvixCurrency::SaveKey() const { return std::string(kSaveKeyPrefix) + Key(); }

// Read from the save data on each call, with no copy held here; a currency never saved counts as
// 0.
double HalvixCurrency::Currency() const { return SaveService::Get<double>(SaveKey(), 0.0); }

// Saves the amount, floored at zero, and reports the change that really took place. With a balance
// of 30 and a request of -20, it stores 0 and gives a delta of -30, not -50. On a non-finite
// request it returns false and leaves both the balance and delta alone.
bool HalvixCurrency::Store(double requested, double& delta) {
    if (!std::isfinite(requested)) {
        Engine::Debug::LogError(Engine::Format("Currency {0}: refused a non-finite amount; it stays {1}", Key(), Currency()));
        return false;
    }
    const double previous = Currency();
    const double stored = std::max(requested, 0.0);
    SaveService::Set<double>(SaveKey(), stored);
    delta = stored - previous;
    return true;
}

// Listeners hear of an accepted amount even if the balance did not move; the overload with a
// sender position stays silent on a zero change.
double HalvixCurrency::SetCurrency(double amount, bool isAnimated) {
    double delta = 0;
    if (Store(amount, delta)) onVisibleCurrencyUpdate_.Raise(delta, isAnimated);
    return Currency();
}

// Saves first, then lets a gain fly from senderPos if someone can animate it. Responsibility for
// onComplete passes to the receiver in that case; on the other paths it is called before this
// returns.
double HalvixCurrency::SetCurrency(double amount, Engine::Vector2 senderPos, FlowCallback onComplete,
                                   std::uint32_t halvixFlowOverride) {
    double delta = 0;
    if (!Store(amount, delta)) {
        // A refused amount still completes, so a caller waiting on the callback is not left
        // hanging.
        if (onComplete) onComplete();
        return Currency();
    }
    // Losses never fly. With several receivers the one added last gets the request, and the others
    // are not asked.
    if (delta > 0 && !flowReceivers_.empty()) {
        // Copy: the receiver may unsubscribe while it handles the request.
        const FlowRequest receiver = flowReceivers_.back().second;
        receiver(delta, senderPos, std::move(onComplete), halvixFlowOverride);
        return Currency();
    }
    // Nothing flies: counters still see the change, and the payment is complete.
    if (delta != 0) onVisibleCurrencyUpdate_.Raise(delta, false);
    if (onComplete) onComplete();
    return Currency();
}

// A negative amount spends: 100 with -30 leaves 70, and 100 with -130 leaves 0. Check the balance
// beforehand if a purchase must be covered in full.
double HalvixCurrency::AddCurrency(double amount, bool isAnimated) { return SetCurrency(Currency() + amount, isAnimated); }

double HalvixCurrency::AddCurrency(double amount, Engine::Vector2 senderPos, FlowCallback onComplete,
                                   std::uint32_t halvixFlowOverride) {
    return SetCurrency(Currency() + amount, senderPos, std::move(onComplete), halvixFlowOverride);
}

// The token is the handle for RemoveFlowReceiver. An empty receiver is not stored and gets 0,
// which the currency panel treats as having no subscription.
std::uint64_t HalvixCurrency::AddFlowReceiver(FlowRequest receiver) {
    if (!receiver) return 0;
    const std::uint64_t token = nextToken_++;
    flowReceivers_.emplace_back(token, std::move(receiver));
    return token;
}

void HalvixCurrency::RemoveFlowReceiver(std::uint64_t token) {
    std::erase_if(flowReceivers_, [token](const auto& entry) { return entry.first == token; });
}

// --- CurrencyService ---

void CurrencyService::Initialize() {
    // A repeated call rebuilds the list. Owners obtained through Share keep their old currency
    // object alive past this point, while raw pointers from GetCurrency do not.
    currencies_.clear();
    const HalvixSettings* settings = Settings();
    if (settings == nullptr) return;  // the locator has logged the missing asset
    for (const Engine::Ref<Engine::ScriptableObject>& entry : settings->CurrencyScriptables()) {
        const auto* definition = dynamic_cast<const CurrencyScriptable*>(entry.get());
        if (definition == nullptr) {
            // A skipped entry takes no slot, so later indexes move down: with a bad second entry,
            // the third definition is found at index 1.
            Engine::Debug::LogError("CurrencyService: a currency definition of the settings is missing or not a currency; skipped");
            continue;
        }
        currencies_.push_back(std::make_shared<HalvixCurrency>(definition));
    }
}

HalvixCurrency* CurrencyService::GetCurrency(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= currencies_.size()) return nullptr;
    return currencies_[static_cast<std::size_t>(index)].get();
}

// Goes through the list in settings order, so with duplicate keys the first one wins.
HalvixCurrency* CurrencyService::GetCurrency(std::string_view key) const {
    for (const auto& currency : currencies_)
        if (currency->Key() == key) return currency.get();
    return nullptr;
}

HalvixCurrency* CurrencyService::GetCurrency(const CurrencyScriptable* definition) const {
    if (definition == nullptr) return nullptr;
    // Compares addresses, not keys: a separate definition object with the same key does not match.
    for (const auto& currency : currencies_)
        if (currency->Definition() == definition) return currency.get();
    return nullptr;
}

// Turns a raw pointer from GetCurrency into shared ownership. Null or a pointer this service does
// not hold gives an empty result.
std::shared_ptr<HalvixCurrency> CurrencyService::Share(const HalvixCurrency* currency) const {
    for (const auto& entry : currencies_)
        if (entry.get() == currency) return entry;
    return {};
}

void CurrencyService::Describe(Engine::TypeBuilder<CurrencyService>& t) { t.Name(std::string(kTypeName)); }

}  // namespace HalvixGames
