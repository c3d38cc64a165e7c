#include "framework/ExpBackoff.h"

#include <algorithm>
#include <utility>

#include "engine/log.h"
#include "engine/text.h"
#include "tasks/waits.h"

namespace HalvixGames::Framework {

struct ExpBackoff::State {
    std::function<void()> callback;
    std::string callbackName;
    std::vector<float> delays = DefaultDelays();
    int attempt = 0;
    bool alive = true;
    bool pending = false;  // a wait is under way
    int generation = 0;    // Stop moves it on, which cancels the wait under way

    // The attempt count kept inside the list (the list may have been replaced by a shorter one).
    std::size_t Index() const {
        const std::size_t last = delays.size() - 1;
        return attempt < 0 ? 0 : std::min(static_cast<std::size_t>(attempt), last);
    }
    void Write(std::string_view message) const {
        Engine::Debug::Log(Engine::Format("{0} - {1} :: Name= {2} Attempt= {3}", TAG, message, callbackName, attempt));
    }
};

const std::vector<float>& ExpBackoff::DefaultDelays() {
    static const std::vector<float> delays = {1.0f, 2.0f, 5.0f, 10.0f, 25.0f, 45.0f, 60.0f};
    return delays;
}

ExpBackoff::ExpBackoff() : state_(std::make_shared<State>()) {}

ExpBackoff::~ExpBackoff() { state_->alive = false; }

void ExpBackoff::Init(std::function<void()> callback, std::string callbackName,
                      std::optional<std::vector<float>> delays) {
    state_->callback = std::move(callback);
    state_->callbackName = std::move(callbackName);
    // An empty list would leave nothing to wait; the default list is used instead.
    state_->delays = (delays && !delays->empty()) ? std::move(*delays) : DefaultDelays();
}

Tasks::Task<> ExpBackoff::Restart() {
    // One wait at a time: a failure reported again while a retry is pending does not queue a second one.
    if (state_->pending) return Tasks::CompletedTask();
    return WaitAndCall(state_);
}

void ExpBackoff::Stop() {
    state_->Write("CallBack Stopped.");
    state_->attempt = 0;
    state_->pending = false;
    ++state_->generation;
}

bool ExpBackoff::IsPending() const { return state_->pending; }

int ExpBackoff::AttemptCount() const { return state_->attempt; }

const std::vector<float>& ExpBackoff::Delays() const { return state_->delays; }

Tasks::Task<> ExpBackoff::WaitAndCall(std::shared_ptr<State> state) {
    state->Write("CallBack Started.");
    state->pending = true;
    const int generation = state->generation;
    try {
        const float delay = state->delays[state->Index()];
        auto wait = Tasks::Delay(delay, Tasks::DelayType::Scaled);
        co_await wait;
        if (!state->alive || state->generation != generation) co_return;
        state->pending = false;
        // The pause actually waited (a Stop during the wait has already reset the count).
        state->Write("CallBack Invoked After " + Engine::ToText(delay) + " Seconds.");
        // A copy: the callback may call Init and replace itself.
        const std::function<void()> callback = state->callback;
        callback();
    } catch (...) {
        state->pending = false;
        state->Write("CallBack Failed.");
    }
    const int last = static_cast<int>(state->delays.size()) - 1;
    state->attempt = std::min(state->attempt + 1, last);
}

}  // namespace HalvixGames::Framework
