#pragma once
// Offline stand-in of the web endpoints the framework asks directly (no network), and of the in-app
// browser that opens pages inside the game.
//
// WebRequest::Get answers with what a test or the command line scripted for the address (SetResponse), or
// with 404 and an empty body for an address nothing was scripted for. Recorded as "web.get" with the
// address; faults: fail (the task faults with SdkError "NetworkError"), hang (never answers), delay:S (the
// answer comes S scaled seconds later). The answer is data only: the stand-in never reads it.
// InAppBrowser::Open records "in_app_browser.open" with the address and the page title; nothing is shown
// (fail: it throws SdkError).
//
// Main thread only; every member may be called from inside callbacks.

#include <string>
#include <string_view>

#include "tasks/task.h"

namespace Sdk {

/// One answer of a web endpoint.
struct WebResponse {
    int status = 200;  ///< HTTP status code
    std::string body;
    /// 2xx.
    bool succeeded() const { return status >= 200 && status < 300; }
};

class WebRequest {
public:
    static constexpr const char* kTypeName = "Sdk.WebRequest";
    /// Status of an address nothing was scripted for.
    static constexpr int kNotFound = 404;

    /// An HTTP GET of the address.
    static Tasks::Task<WebResponse> Get(std::string_view url);

    /// Test control: what the address answers from now on (replacing an earlier script).
    static void SetResponse(std::string_view url, WebResponse response);
};

class InAppBrowser {
public:
    static constexpr const char* kTypeName = "Sdk.InAppBrowser";
    /// Opens the page with this title inside the app.
    static void Open(std::string_view url, std::string_view title);
};

}  // namespace Sdk
