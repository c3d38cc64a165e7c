// The installation-id popup needs the cloud platform's installations service, so it lives in the upper layer.
#include "framework/PopupInstanceId.h"

#include "engine/log.h"
#include "framework/StringExtensions.h"
#include "inject/container.h"
#include "sdk/cloud.h"
#include "sdk/share_sheet.h"
#include "tasks/combinators.h"
#include "tasks/owner.h"
#include "tasks/waits.h"

namespace HalvixGames::Framework {

void PopupInstanceId::Describe(Engine::TypeBuilder<PopupInstanceId>& t) {
    t.Name(std::string(kTypeName))
        .Base<HalvixPopup>()
        .Field("contentText", &PopupInstanceId::contentText_)
        .Field("copyButton", &PopupInstanceId::copyButton_)
        .Field("shareButton", &PopupInstanceId::shareButton_);
}

void PopupInstanceId::Init() {
    text_.clear();
    if (Engine::Button* copy = copyButton_.get()) {
        copyClick_ = copy->onClick().Connect([this] {
            if (alive()) CopyText();
        });
    }
    if (Engine::Button* share = shareButton_.get()) {
        shareClick_ = share->onClick().Connect([this] {
            if (alive()) Tasks::Forget(ShareText().BindTo(this));
        });
    }
    Tasks::Run(Tasks::Owner(this), &PopupInstanceId::FetchToken, Engine::Ref<PopupInstanceId>(this));
}

Tasks::Task<> PopupInstanceId::FetchToken(Engine::Ref<PopupInstanceId> popup) {
    std::string token;
    try {
        auto request = Sdk::CloudInstallations::GetTokenAsync(false);
        token = co_await request;
    } catch (...) {
        // A failed or cancelled request leaves the label as authored.
        co_return;
    }
    PopupInstanceId* p = popup.get();
    if (p == nullptr) co_return;
    p->text_ = token;
    if (Engine::TextLabel* label = p->contentText_.get()) label->SetText(token);
}

void PopupInstanceId::CopyText() {
    if (text_.empty()) {
        Engine::Debug::Log("Firebase token is empty!");
        return;
    }
    StringExtensions::CopyToClipboard(text_);
    Close();
}

Tasks::Task<> PopupInstanceId::ShareText() {
    if (text_.empty()) {
        Engine::Debug::Log("Firebase token is empty!");
        co_return;
    }
    co_await Tasks::NextFrame();
    // The token goes to the sheet only; the report names the sheet's result and target, never the token.
    Sdk::ShareSheet::Share(kShareSubject, text_, [](bool shared, const std::string& result, const std::string& target) {
        if (shared) {
            Engine::Debug::Log("Firebase Token " + result + " shared to " + target + " successfully!");
        } else {
            // Not a success: a dismissed or failed sheet is not reported as one.
            Engine::Debug::LogWarning("Firebase Token was not shared (" + result + ").");
        }
    });
}

}  // namespace HalvixGames::Framework

HX_INJECTABLE(HalvixGames::Framework::PopupInstanceId);
