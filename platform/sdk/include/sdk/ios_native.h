#pragma once
// Offline stand-in of the two small iOS native bridges: the system's tracking-authorisation question and a
// plain two-button dialog. The native side answers as text, the way it reaches a named scene object: the
// tracking status as decimal text (0 not determined, 1 restricted, 2 denied, 3 authorised) and the pressed
// button's index as decimal text (0 the granted button). Answers come through the engine's posting queue.
// Recorded as "ios.tracking_authorization.request" and "ios.native_dialog.show"; faults: fail and hang give
// no answer at all (a native side that never calls back), delay:S answers S scaled seconds later.
// Main thread only; may be called from inside callbacks.

#include <functional>
#include <string>
#include <string_view>

namespace Sdk {

using NativeAnswer = std::function<void(const std::string& answer)>;

class IosTracking {
public:
    static constexpr const char* kTypeName = "Sdk.IosTracking";
    /// Starts the system question; the answer goes to `answer`. An empty callback is an error line (the
    /// call is still recorded).
    static void RequestAuthorization(NativeAnswer answer);
    /// Test control: the text the next answers carry ("0" at first).
    static void SetStatus(std::string status);
};

class IosDialog {
public:
    static constexpr const char* kTypeName = "Sdk.IosDialog";
    /// Shows the dialog; the pressed button's index goes to `answer`.
    static void Show(std::string_view title, std::string_view message, std::string_view granted,
                     std::string_view denied, NativeAnswer answer);
    /// Test control: the button index the next answers carry ("0" at first).
    static void SetButton(std::string index);
};

}  // namespace Sdk
