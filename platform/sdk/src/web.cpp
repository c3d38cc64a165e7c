// Web endpoint and in-app browser stand-ins.

#include "sdk/web.h"

#include <utility>

#include "state.h"

namespace Sdk {

namespace {
constexpr std::string_view kWebSdk = "web";
}  // namespace

Tasks::Task<WebResponse> WebRequest::Get(std::string_view url) {
    const std::string address(url);
    detail::Record(kWebSdk, "get", {{"url", address}});
    const std::optional<Fault> fault = detail::FaultOf(kWebSdk, "get");
    if (fault && fault->mode == FaultMode::Fail) {
        return Tasks::FromError<WebResponse>(std::make_exception_ptr(
            SdkError("web.get", "NetworkError", "The request to " + address + " failed (fault injected).")));
    }
    // The script is read when the answer comes, so a test may change it in between.
    return detail::Answer<WebResponse>(kWebSdk, "get", [address](detail::State& state) {
        const auto it = state.web.responses.find(address);
        if (it == state.web.responses.end()) return WebResponse{kNotFound, std::string()};
        return it->second;
    });
}

void WebRequest::SetResponse(std::string_view url, WebResponse response) {
    detail::Current().web.responses[std::string(url)] = std::move(response);
}

void InAppBrowser::Open(std::string_view url, std::string_view title) {
    detail::Call("in_app_browser", "open", {{"url", url}, {"title", title}});
}

}  // namespace Sdk
