// The web endpoint, in-app browser and iOS native bridge stand-ins: scripted answers, faults, recording.

#include "sdk_test_util.h"

using namespace Sdk;
using namespace sdk_test;

namespace {

// Checks scripted answers for web requests, the in-app browser and the iOS callbacks. A web
// request returns a task and, without a fault, is done inside the call; the iOS requests take a
// callback that runs on a later frame. Faults and the call log work the same way for both.
constexpr const char* kUrl = "https://vendor.example.test/getconfig/pubvendors";

TEST_F(SdkFixture, WebGetAnswersTheScriptOrNotFoundAndFaultsShapeTheAnswer) {
    WebRequest::SetResponse(kUrl, {200, R"({"a":1})"});
    Tasks::Task<WebResponse> scripted = WebRequest::Get(kUrl);
    ASSERT_TRUE(scripted.IsSucceeded());
    EXPECT_EQ(scripted.Result().body, R"({"a":1})");
    EXPECT_TRUE(scripted.Result().succeeded());

    // An address with no script is a finished request with a not-found status, not a faulted task,
    // so callers must check succeeded() as well as the task.
    Tasks::Task<WebResponse> unknown = WebRequest::Get("https://other.example.test/");
    ASSERT_TRUE(unknown.IsSucceeded());
    EXPECT_EQ(unknown.Result().status, WebRequest::kNotFound);
    EXPECT_FALSE(unknown.Result().succeeded());

    ASSERT_TRUE(env.faults().Parse("web.get=fail"));
    Tasks::Task<WebResponse> failed = WebRequest::Get(kUrl);
    EXPECT_TRUE(failed.IsFaulted());

    ASSERT_TRUE(env.faults().Parse("web.get=delay:1"));
    Tasks::Task<WebResponse> late = WebRequest::Get(kUrl);
    WebRequest::SetResponse(kUrl, {500, "later"});
    Quarters(3);
    EXPECT_FALSE(late.IsCompleted());
    // Two more quarters make 1.25 s, past the 1 s delay.
    Quarters(2);
    ASSERT_TRUE(late.IsSucceeded());
    EXPECT_EQ(late.Result().status, 500) << "the script is read when the answer comes";

    // The unknown address and the injected failure are recorded too, which makes four.
    ASSERT_EQ(env.log().Count("web.get"), 4u);
    EXPECT_EQ(env.log().Last("web.get")->args["url"], kUrl);
}

TEST_F(SdkFixture, InAppBrowserRecordsTheAddressAndTitle) {
    InAppBrowser::Open("https://example.test/terms", "Hair Run");
    const CallRecord* r = env.log().Last("in_app_browser.open");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->args["url"], "https://example.test/terms");
    EXPECT_EQ(r->args["title"], "Hair Run");
}

TEST_F(SdkFixture, IosBridgesAnswerThroughThePostingQueueOrNeverUnderFailAndHang) {
    std::vector<std::string> answers;
    auto collect = [&](const std::string& a) { answers.push_back(a); };
    IosTracking::SetStatus("3");
    IosTracking::RequestAuthorization(collect);
    IosDialog::SetButton("1");
    IosDialog::Show("t", "m", "Agree", "Terms", collect);
    EXPECT_TRUE(answers.empty()) << "not inside the call";
    rt.Step();
    // Both answers arrive in one frame, in the order they were asked for.
    EXPECT_EQ(answers, (std::vector<std::string>{"3", "1"}));

    for (const char* mode : {"fail", "hang"}) {
        Environment inner;
        ASSERT_TRUE(inner.faults().Parse(std::string("ios.tracking_authorization.request=") + mode));
        answers.clear();
        IosTracking::RequestAuthorization(collect);
        rt.RunFrames(10, 0.25f);
        // A failure is silent here: the callback takes only an answer string, so "fail" looks the
        // same as "hang", even after 2.5 s.
        EXPECT_TRUE(answers.empty()) << mode;
    }
}

}  // namespace
