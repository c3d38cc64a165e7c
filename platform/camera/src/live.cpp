/*
 * Keeps one shared camera list per runtime. ForCurrentRuntime finds or makes it through a
 * process-wide table of weak links, so a list lives only while something holds it. Cameras joining
 * through Add get rising numbers.
 */
#include "live.h"

#include <algorithm>

#include "engine/runtime.h"

namespace Cameras::detail {

namespace {
struct Link {
    Engine::Runtime* runtime;
    std::weak_ptr<LiveCameras> list;
};
std::vector<Link>& Links() {
    static std::vector<Link>* links = new std::vector<Link>();  // never destroyed: used during static teardown
    return *links;
}
}  // namespace

std::shared_ptr<LiveCameras> LiveCameras::ForCurrentRuntime() {
    Engine::Runtime* rt = Engine::Runtime::Current();
    if (rt == nullptr) return nullptr;
    auto& links = Links();
    for (const Link& l : links)
        if (l.runtime == rt)
            if (auto s = l.list.lock()) return s;
    // Clears expired links before adding one, so they do not pile up.
    std::erase_if(links, [](const Link& l) { return l.list.expired(); });
    auto list = std::make_shared<LiveCameras>();
    links.push_back({rt, list});
    return list;
}

std::uint64_t LiveCameras::Add(VirtualCamera* camera) {
    // A repeated Add keeps the camera's place but takes a new number.
    if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) cameras_.push_back(camera);
    return ++nextSequence_;
}

void LiveCameras::Remove(VirtualCamera* camera) { std::erase(cameras_, camera); }

}  // namespace Cameras::detail
