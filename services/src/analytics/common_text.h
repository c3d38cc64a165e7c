#pragma once
// Small helpers shared by the analytics sources.

#include <cstddef>
#include <string>
#include <utility>
#include <string_view>

#include "engine/json.h"
#include "engine/log.h"
#include "sdk/call_log.h"

namespace HalvixGames::Framework::Analytics::detail {

/// Compact JSON text for log lines; text that is not valid UTF-8 is replaced, never an error.
inline std::string JsonText(const Sdk::Args& json) { return Engine::JsonText(json); }

/// Most events a wrapper keeps waiting for its SDK.
inline constexpr std::size_t kMaxQueuedEvents = 1000;

/// Appends an event to a wrapper's waiting queue; a full queue drops its oldest event first, with a line.
template <class Queue, class Event>
void Enqueue(Queue& queue, Event&& event, std::string_view wrapper) {
    if (queue.size() >= kMaxQueuedEvents) {
        queue.pop_front();
        Engine::Debug::LogWarning("[HalvixFramework] " + std::string(wrapper) +
                                  " queue is full: the oldest waiting event was dropped.");
    }
    queue.push_back(std::forward<Event>(event));
}

}  // namespace HalvixGames::Framework::Analytics::detail
