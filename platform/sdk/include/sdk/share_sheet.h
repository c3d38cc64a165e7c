#pragma once
// Offline stand-in of the platform's native share sheet: the sheet opens with a subject and a text and
// reports back asynchronously, through the engine's posting queue, with the share result and the target
// the user picked. Recorded as "share_sheet.share" with the subject and the text's length only (what is
// shared may be an identifier, which never goes into a record). Faults: fail (reported back as not
// shared), hang (never reports back), delay:S (reports S scaled seconds later).
// Main thread only; may be called from inside callbacks.

#include <functional>
#include <string>
#include <string_view>

namespace Sdk {

class ShareSheet {
public:
    static constexpr const char* kTypeName = "Sdk.ShareSheet";
    static constexpr const char* kDefaultTarget = "com.example.messages";

    /// Callback: (shared, share result as the platform names it, share target; "" when not shared).
    using Callback = std::function<void(bool shared, const std::string& result, const std::string& target)>;

    /// Opens the sheet. False, with an error line, when the callback is empty (the call is still recorded).
    static bool Share(std::string_view subject, std::string_view text, Callback callback);

    /// Test control: the target the next answers name ("" answers as dismissed: not shared).
    static void SetTarget(std::string target);
    /// Test control: the subject and text of the last sheet opened in this process.
    static const std::string& lastSubject();
    static const std::string& lastText();
};

}  // namespace Sdk
