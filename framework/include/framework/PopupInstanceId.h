#pragma once
// The installation-id popup of the debug options: shows this installation's token from the cloud platform
// and lets the tester copy or share it. The token is shown, copied and shared, never logged.
// Authored fields (besides the popup's own): "contentText" (the label the token goes to), "copyButton" and
// "shareButton" (bound to CopyText and ShareText). Main thread only.

#include <string>
#include <string_view>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "framework/HalvixPopup.h"
#include "tasks/task.h"

namespace HalvixGames::Framework {

class PopupInstanceId : public HalvixPopup {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.PopupInstanceId";
    static constexpr std::string_view kShareSubject = "Firebase ID";

    /// Copies the token to the clipboard and closes the popup; without a token only
    /// "Firebase token is empty!" is written and the popup stays.
    void CopyText();
    /// After one frame, opens the platform's share sheet with the subject "Firebase ID" and the token; the
    /// popup stays open. When the sheet reports back: "Firebase Token {result} shared to {target}
    /// successfully!", or a warning when it was not shared. Without a token only "Firebase token is empty!"
    /// is written.
    Tasks::Task<> ShareText();

    /// The token ("" until it arrives).
    const std::string& text() const { return text_; }
    Engine::TextLabel* contentText() const { return contentText_.get(); }
    void SetContentText(Engine::TextLabel* label) { contentText_ = label; }
    void SetButtons(Engine::Button* copy, Engine::Button* share) {
        copyButton_ = copy;
        shareButton_ = share;
    }

    static void Describe(Engine::TypeBuilder<PopupInstanceId>& t);

protected:
    /// Clears the token, asks the cloud platform for it (no forced refresh) and binds the buttons.
    void Init() override;

private:
    static Tasks::Task<> FetchToken(Engine::Ref<PopupInstanceId> popup);

    Engine::Ref<Engine::TextLabel> contentText_;
    Engine::Ref<Engine::Button> copyButton_;
    Engine::Ref<Engine::Button> shareButton_;
    std::string text_;
    Engine::ScopedConnection copyClick_;
    Engine::ScopedConnection shareClick_;
};

}  // namespace HalvixGames::Framework

HX_REGISTER(HalvixGames::Framework::PopupInstanceId);
