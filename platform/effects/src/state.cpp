#include "state.h"

#include <algorithm>

#include "engine/runtime.h"

namespace Effects::detail {

namespace {
struct Link {
    Engine::Runtime* runtime;
    std::weak_ptr<RuntimeState> state;
};
std::vector<Link>& Links() {
    static auto* links = new std::vector<Link>();  // never destroyed: used during static teardown
    return *links;
}
}  // namespace

namespace {
const std::shared_ptr<RuntimeState>& Fallback() {
    static auto* fallback = new std::shared_ptr<RuntimeState>(std::make_shared<RuntimeState>());
    return *fallback;
}
}  // namespace

RuntimeState::RuntimeState() { Audio::NotePlaysChanged(); }
RuntimeState::~RuntimeState() { Audio::NotePlaysChanged(); }

std::shared_ptr<RuntimeState> CurrentState() {
    Engine::Runtime* rt = Engine::Runtime::Current();
    if (rt == nullptr) return Fallback();
    auto& links = Links();
    for (const Link& l : links)
        if (l.runtime == rt)
            if (auto s = l.state.lock()) return s;
    // A runtime tearing down without a state gets the process-wide one: no hook is added while its hooks go.
    if (!rt->isPlaying()) return Fallback();
    std::erase_if(links, [](const Link& l) { return l.state.expired(); });
    auto state = std::make_shared<RuntimeState>();
    links.push_back({rt, state});
    // The hook keeps the state for as long as the runtime keeps its hooks.
    rt->AddPhaseHook(Engine::Phase::FrameEnd, [state]() {});
    return state;
}

int Frame() { return Engine::Time::frameCount(); }

}  // namespace Effects::detail
