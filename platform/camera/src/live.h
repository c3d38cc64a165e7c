#pragma once
// The live virtual cameras of one runtime: enabled cameras register here so brains find them without
// walking the scene each frame.

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class Runtime;
}

namespace Cameras {
class VirtualCamera;
namespace detail {

class LiveCameras {
public:
    /// The list of the current runtime (made on first use; kept alive by the cameras and brains holding it),
    /// or null without a runtime.
    static std::shared_ptr<LiveCameras> ForCurrentRuntime();

    /// Adds a camera; returns its activation sequence (increasing).
    std::uint64_t Add(VirtualCamera* camera);
    void Remove(VirtualCamera* camera);
    /// Live cameras in the order they were enabled. Entries leave in OnDisable, before any destroy.
    const std::vector<VirtualCamera*>& cameras() const { return cameras_; }

private:
    std::vector<VirtualCamera*> cameras_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace detail
}  // namespace Cameras
