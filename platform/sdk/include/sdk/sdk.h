#pragma once
// Sdk: offline stand-ins of the outside SDKs the framework talks to.
//
//  Environment   the whole SDK state; tests create one per test (sdk/environment.h)
//  CallLog       ordered record of every call, JSON-lines trace, secrets masked (sdk/call_log.h)
//  Faults        fail / hang / delay per call name, "NAME=MODE" texts (sdk/faults.h, with the call names)
//  Cloud*        the cloud platform: app, remote configuration, analytics, crash reports, installations
//                (sdk/cloud.h)
//  Attribution, Social, GameAnalytics, AdvertisingId, ShareSheet   the minimal recorded stand-ins
//  Mediation     the ad-mediation SDK: start-up, scripted loads and shows per format (sdk/mediation.h)
//  WebRequest, InAppBrowser   web endpoints asked directly and the in-app browser (sdk/web.h)
//  IosTracking, IosDialog     the iOS native bridges: tracking question and two-button dialog (sdk/ios_native.h)
//
// Everything is deterministic: no wall clock, no threads, no network; asynchronous answers come inside the
// call, after a Tasks::Delay of simulated time, or through the engine's posting queue.

#include "sdk/advertising_id.h"
#include "sdk/attribution.h"
#include "sdk/call_log.h"
#include "sdk/cloud.h"
#include "sdk/environment.h"
#include "sdk/errors.h"
#include "sdk/faults.h"
#include "sdk/game_analytics.h"
#include "sdk/ios_native.h"
#include "sdk/mediation.h"
#include "sdk/share_sheet.h"
#include "sdk/social.h"
#include "sdk/web.h"
