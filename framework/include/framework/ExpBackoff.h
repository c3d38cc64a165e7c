#pragma once
// Calls an operation again after a growing pause: each Restart (a reported failure) waits the next delay
// of the list in scaled game time, then calls back; Stop (a success) starts the list over. With the default
// list the retries come after 1, 2, 5, 10, 25, 45 and then every 60 seconds.
//
// Restarts may overlap: each waits the delay of the attempt count current at its start and advances the
// count when it ends. The wait cannot be cancelled, and it makes no progress while the time scale is 0.
// A wait still running when its ExpBackoff is destroyed ends without calling back.
// Lines go to the engine log as information: "ExponentialBackoff - <message> :: Name= <callback name>
// Attempt= <attempt count>". Main thread only; every member is callback-safe (the callback may call them).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tasks/task.h"

namespace HalvixGames::Framework {

class ExpBackoff {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Framework.ExpBackoff";
    /// Name written into every line.
    static constexpr std::string_view TAG = "ExponentialBackoff";

    /// 1, 2, 5, 10, 25, 45, 60 seconds.
    static const std::vector<float>& DefaultDelays();

    ExpBackoff();
    ~ExpBackoff();
    ExpBackoff(const ExpBackoff&) = delete;
    ExpBackoff& operator=(const ExpBackoff&) = delete;

    /// Stores the operation, the name its lines show and the pauses in seconds. No list, or an empty one,
    /// gives the default list. The attempt count is left as it is.
    void Init(std::function<void()> callback, std::string callbackName,
              std::optional<std::vector<float>> delays = std::nullopt);
    /// "CallBack Started.", waits the current pause, "CallBack Invoked After <s> Seconds.", calls back;
    /// a failure of the wait or the callback is logged as "CallBack Failed." and swallowed. Either way the
    /// attempt count then moves on, stopping at the last pause. The task completes after the call; callers
    /// need not wait for it. At most one wait is pending: a Restart during one does nothing.
    Tasks::Task<> Restart();
    /// "CallBack Stopped.", the pending wait (if any) is cancelled without calling back, and the list starts
    /// over.
    void Stop();
    /// True while a wait is under way.
    bool IsPending() const;

    /// Index of the next pause.
    int AttemptCount() const;
    /// The pauses in use.
    const std::vector<float>& Delays() const;

private:
    struct State;
    static Tasks::Task<> WaitAndCall(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace HalvixGames::Framework
