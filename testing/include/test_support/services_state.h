#pragma once
// Registers the services' class-wide state (the SDK wrappers, the rating widget, the local notification
// centre, the ad installer's choice of mediation) with ResetProcessState. Include it in a test that links the services.

#include "services/ads/AdServiceInstaller.h"
#include "services/analytics/FacebookWrapper.h"
#include "services/analytics/FirebaseAnalyticsWrapper.h"
#include "services/analytics/FirebaseAppWrapper.h"
#include "services/analytics/FirebaseCrashlyticsWrapper.h"
#include "services/analytics/GameAnalyticsWrapper.h"
#include "services/notifications/LocalNotificationCenter.h"
#include "services/rating/RatingWidget.h"
#include "test_support/process_state.h"

namespace HalvixGames::TestSupport {

inline void ResetServicesState() {
    using namespace HalvixGames::Framework;
    Analytics::FacebookWrapper::Reset();
    Analytics::GameAnalyticsWrapper::Reset();
    Analytics::FirebaseAppWrapper::Reset();
    Analytics::FirebaseAnalyticsWrapper::Reset();
    Analytics::FirebaseCrashlyticsWrapper::Reset();
    Rating::RatingWidget::Reset();
    Notifications::LocalNotificationCenter::Reset();
    Ads::AdServiceInstaller::UseMediation(Ads::AdServiceInstaller::kMaxFilter);
}

inline const bool kServicesStateRegistered = AddProcessReset(ResetLayer::Services, &ResetServicesState);

}  // namespace HalvixGames::TestSupport
