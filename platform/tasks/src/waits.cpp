/*
 * Builds the awaiters that coroutines co_await for frame, time and predicate waits. Arguments are
 * checked before the awaiter is made; a negative frame count or an empty predicate is logged, not
 * thrown, so a bad argument does not by itself fail the calling coroutine.
 */
#include "tasks/waits.h"

#include <limits>
#include <string>

#include "engine/log.h"
#include "engine/text.h"

namespace Tasks {

namespace detail {
std::function<bool()> CheckPredicate(std::function<bool()> predicate, const char* what) {
    // Logging is all that happens here: an empty function is handed back unchanged, so the awaiter
    // built from it still holds an empty predicate.
    if (!predicate) Engine::Debug::LogError(std::string(what) + ": empty predicate; treated as satisfied.");
    return predicate;
}
}  // namespace detail

detail::FrameAwaiter DelayFrame(int frames) {
    if (frames < 0) {
        Engine::Debug::LogWarning("DelayFrame: negative frame count " + Engine::ToText(frames) + "; not waiting.");
        frames = 0;
    }
    return {frames};
}

detail::TimeAwaiter Delay(double seconds, DelayType clock) {
    return {detail::CheckSeconds(seconds, "Delay", 0.0), clock};
}

detail::TimeAwaiter DelayMs(long long milliseconds, DelayType clock) {
    // Dividing by 1000.0 keeps the fraction: 1500 becomes 1.5 s, where integer division would give
    // 1.
    return {detail::CheckSeconds(static_cast<double>(milliseconds) / 1000.0, "DelayMs", 0.0), clock};
}

detail::PredicateAwaiter WaitUntil(std::function<bool()> predicate) {
    return {detail::CheckPredicate(std::move(predicate), "WaitUntil"), true};
}

detail::PredicateAwaiter WaitWhile(std::function<bool()> predicate) {
    return {detail::CheckPredicate(std::move(predicate), "WaitWhile"), false};
}

detail::PredicateAwaiter WaitUntilOrTimeout(std::function<bool()> predicate, double seconds, DelayType clock) {
    detail::PredicateAwaiter a{detail::CheckPredicate(std::move(predicate), "WaitUntilOrTimeout"), true};
    a.limited = true;
    a.limitSeconds = detail::CheckSeconds(seconds, "WaitUntilOrTimeout", std::numeric_limits<double>::infinity());
    a.clock = clock;
    return a;
}

}  // namespace Tasks
