/*
 * Binds the three ad unit roles and AdService to the concrete classes of one mediation, chosen at
 * run time by a text filter. Each class is first offered with its module name and a factory, then
 * the filter picks one class per role by searching the module names. The filter and the factory
 * tables are shared by the whole process. UseMediation has to run before InstallBindings, which
 * copies the filter and binds at once.
 */
#include "services/ads/AdServiceInstaller.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "../common/SettingsReads.h"
#include "engine/log.h"
#include "services/ads/AdService.h"
#include "services/ads/MaxSdkMediation.h"
#include "services/ads/OfflineAdService.h"
#include "services/ads/ReflectionHelpers.h"
#include "services/analytics/HalvixAnalytics.h"
#include "services/rating/RatingService.h"

namespace HalvixGames::Framework::Ads {

namespace {

// A function-local static is built on first use, so the filter is valid even if UseMediation runs
// during static initialization.
std::string& Filter() {
    static std::string filter(AdServiceInstaller::kMaxFilter);
    return filter;
}

template <class Base>
using Factory = std::function<std::unique_ptr<Base>(Inject::Container&)>;

// Each Base gets its own table, keyed by the concrete type. Pick uses the type of a reflection
// record as the key.
template <class Base>
std::map<std::type_index, Factory<Base>>& Factories() {
    static std::map<std::type_index, Factory<Base>> factories;
    return factories;
}

// Pick needs both entries: the record supplies the module name and the table supplies the way to
// build the object. Offering the same class again replaces its factory.
template <class T, class Base>
void Offer(std::string_view fullName, std::string_view module, Factory<Base> factory) {
    ReflectionHelpers::Register<T, Base>(std::string(fullName), std::string(module));
    Factories<Base>()[std::type_index(typeid(T))] = std::move(factory);
}

// Resolved with TryResolve, and the units test the pointer for null before they report anything.
Analytics::HalvixAnalytics* AnalyticsOf(Inject::Container& in) { return in.TryResolve<Analytics::HalvixAnalytics>(); }
SettingsReads::AdUnitIds IdsOf(Inject::Container& in) { return SettingsReads::AdUnits(SettingsReads::From(in)); }

template <class Service>
Factory<AdService> ServiceFactory() {
    // The dependencies are looked up when the factory runs, not when it is made. The service can
    // therefore be offered before its ad units are bound.
    return [](Inject::Container& in) -> std::unique_ptr<AdService> {
        return std::make_unique<Service>(SettingsReads::From(in), AnalyticsOf(in), in.TryResolve<Rating::RatingService>(),
                                         in.Resolve<BannerAd>(), in.Resolve<HalvixInterstitialAd>(),
                                         in.Resolve<RewardedVideoAd>());
    };
}

// The concrete classes of both mediations, once.
void OfferAdTypes() {
    // The initializer of a local static runs once, even with several threads, so repeated installs
    // do not register the classes again.
    static const bool offered = [] {
        const auto max = AdServiceInstaller::kMaxNamespace;
        Offer<MaxSdkBanner, BannerAd>(MaxSdkBanner::kTypeName, max, [](Inject::Container& in) -> std::unique_ptr<BannerAd> {
            return std::make_unique<MaxSdkBanner>(AnalyticsOf(in), IdsOf(in).banner,
                                                  SettingsReads::AutoShowBanner(SettingsReads::From(in)));
        });
        Offer<MaxSdkInterstitial, HalvixInterstitialAd>(
            MaxSdkInterstitial::kTypeName, max, [](Inject::Container& in) -> std::unique_ptr<HalvixInterstitialAd> {
                // The final true turns on auto-fetch, so the unit loads the next ad by itself
                // after a completion.
                return std::make_unique<MaxSdkInterstitial>(AnalyticsOf(in), IdsOf(in).interstitial, true);
            });
        Offer<MaxSdkRewarded, RewardedVideoAd>(
            MaxSdkRewarded::kTypeName, max, [](Inject::Container& in) -> std::unique_ptr<RewardedVideoAd> {
                // The mediation label slot receives the ad-unit id too.
                const std::string id = IdsOf(in).rewarded;
                return std::make_unique<MaxSdkRewarded>(AnalyticsOf(in), id, id, true);
            });
        Offer<MaxSdkHandler, AdService>(MaxSdkHandler::kTypeName, max, ServiceFactory<MaxSdkHandler>());

        // The offline classes go into the same tables as the others. Both sets are present at run
        // time, and the filter alone decides which is bound.
        const auto offline = AdServiceInstaller::kOfflineNamespace;
        Offer<OfflineBannerAd, BannerAd>(OfflineBannerAd::kTypeName, offline,
                                         [](Inject::Container& in) -> std::unique_ptr<BannerAd> {
                                             return std::make_unique<OfflineBannerAd>(
                                                 AnalyticsOf(in), IdsOf(in).banner,
                                                 SettingsReads::AutoShowBanner(SettingsReads::From(in)));
                                         });
        Offer<OfflineInterstitialAd, HalvixInterstitialAd>(
            OfflineInterstitialAd::kTypeName, offline, [](Inject::Container& in) -> std::unique_ptr<HalvixInterstitialAd> {
                return std::make_unique<OfflineInterstitialAd>(AnalyticsOf(in), IdsOf(in).interstitial, true);
            });
        Offer<OfflineRewardedVideoAd, RewardedVideoAd>(
            OfflineRewardedVideoAd::kTypeName, offline, [](Inject::Container& in) -> std::unique_ptr<RewardedVideoAd> {
                const std::string id = IdsOf(in).rewarded;
                return std::make_unique<OfflineRewardedVideoAd>(AnalyticsOf(in), id, id, true);
            });
        Offer<OfflineAdService, AdService>(OfflineAdService::kTypeName, offline, ServiceFactory<OfflineAdService>());
        return true;
    }();
    (void)offered;
}

// The factory of the first class deriving from Base in a module whose name contains the filter.
template <class Base>
Factory<Base> Pick(const std::string& filter) {
    // The filter is matched as a substring, so a part of a module name is enough and an empty
    // filter matches every module. If several classes match, the order of the records decides.
    for (const TypeRecord* record : ReflectionHelpers::GetAllDerivedTypes<Base>()) {
        if (record->module.find(filter) == std::string::npos) continue;
        const auto it = Factories<Base>().find(record->type);
        // A record can exist without a factory if the class was registered by some other route
        // than Offer; the search then goes on to the next one.
        if (it != Factories<Base>().end()) return it->second;
    }
    // Becomes an empty std::function, which BindRole detects with its test for a missing factory.
    return nullptr;
}

template <class Base>
void BindRole(Inject::Container& c, const std::string& filter) {
    Factory<Base> factory = Pick<Base>(filter);
    // A role without a class is logged and left unbound, and the remaining roles are still
    // processed.
    if (!factory) {
        Engine::Debug::LogError(std::string(AdServiceInstaller::kTypeName) + ": no class for " +
                                std::string(Base::kTypeName) + " in a module matching '" + filter + "'.");
        return;
    }
    c.Bind<Base>().FromMethod(std::move(factory)).AsSingle();
}

}  // namespace

// Affects installs made afterwards: InstallBindings works on the copy in filter_, so existing
// bindings stay as they are.
void AdServiceInstaller::UseMediation(std::string_view filter) { Filter() = std::string(filter); }

const std::string& AdServiceInstaller::MediationFilter() { return Filter(); }

void AdServiceInstaller::SetMediationDetails() {
    // An exact comparison, unlike the substring search in Pick. A filter other than the offline
    // one gives the Max namespace.
    const bool offline = Filter() == kOfflineFilter;
    namespace_ = std::string(offline ? kOfflineNamespace : kMaxNamespace);
    filter_ = Filter();
    Engine::Debug::Log("mediationType" + filter_);
}

// The order matters: the classes must be offered before Pick can find them, and filter_ must be
// filled before it is passed to BindRole.
void AdServiceInstaller::InstallBindings() {
    OfferAdTypes();
    SetMediationDetails();
    Inject::Container& c = container();
    BindRole<BannerAd>(c, filter_);
    BindRole<HalvixInterstitialAd>(c, filter_);
    BindRole<RewardedVideoAd>(c, filter_);
    BindRole<AdService>(c, filter_);
}

}  // namespace HalvixGames::Framework::Ads
