#pragma once
// Progress reporting through the engine's posting queue: listeners hear of each report after the report
// call returns (in the next posting drain), in report order.

#include <functional>
#include <memory>
#include <utility>

#include "engine/event.h"
#include "engine/runtime.h"

namespace Tasks {

/// Something that accepts progress reports.
template <class T>
class IProgress {
public:
    virtual ~IProgress() = default;
    /// Reports a value. Callback-safe.
    virtual void Report(const T& value) = 0;
};

/// Reporter whose listeners run from the posting queue. Copies share listeners. Reports still queued when
/// every copy is gone are dropped.
template <class T>
class Progress final : public IProgress<T> {
public:
    /// A reporter without listeners yet.
    Progress() : core_(std::make_shared<Core>()) {}
    /// With a first listener, called before the changed() subscribers.
    explicit Progress(std::function<void(const T&)> handler) : Progress() { core_->handler = std::move(handler); }

    /// Queues the value for the listeners (a copy is kept). Thread safe like the posting queue; callback-safe.
    void Report(const T& value) override {
        std::weak_ptr<Core> weak = core_;
        Engine::MainThread::Post([weak, value] {
            if (auto core = weak.lock()) {
                if (core->handler) core->handler(value);
                core->changed.Raise(value);
            }
        });
    }
    /// Raised for each report, from the posting drain. Subscribe from the main thread.
    Engine::Event<const T&>& changed() { return core_->changed; }

private:
    struct Core {
        std::function<void(const T&)> handler;
        Engine::Event<const T&> changed;
    };
    std::shared_ptr<Core> core_;
};

}  // namespace Tasks
