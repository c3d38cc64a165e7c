#pragma once
// VirtualCamera: a camera set-up the brain on the main camera can hand the real camera to. It places itself
// from its targets each time the brain evaluates it:
//   - body: with a Follow target, position = target position + follow offset; the offset is in world axes
//     (BindingMode::World) or turned by the target's rotation (BindingMode::Target, the default; the target's
//     scale is ignored). Without one the camera keeps its own transform's position.
//   - aim: with a LookAt target, rotation looks from the position at the target's position + tracked-object
//     offset (offset in world axes or the look-at target's axes, by the same binding mode), world up. Without
//     one (or when the aim point is the position) the camera keeps its own transform's rotation.
//   - noise: a MultiChannelNoise on the same object adds its offsets on top (not written to the transform).
// The body and aim results are written to the virtual camera's own transform, so its transform shows where it
// is; with neither target its transform is the authored (or tweened) pose.
//
// Enabled virtual cameras on active objects are live candidates: the one with the highest priority drives the
// brain, and of equal priorities the latest enabled wins. Main-thread; every member is callback-safe.

#include <cstdint>

#include "camera/noise.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace Cameras {

enum class BindingMode { World, Target };
void DescribeEnum(Engine::EnumBuilder<BindingMode>& b);

struct CameraPose {
    Engine::Vector3 position;
    Engine::Quaternion rotation;
};

namespace detail {
class LiveCameras;
}

class VirtualCamera : public Engine::Component {
public:
    VirtualCamera();
    ~VirtualCamera() override;

    /// Higher wins.
    int priority() const { return priority_; }
    void SetPriority(int priority) { priority_ = priority; }
    /// Body target (weak; a destroyed target reads null and the camera stays where it was).
    Engine::Transform* follow() const { return follow_.get(); }
    void SetFollow(Engine::Transform* target) { follow_ = target; }
    /// Aim target (weak).
    Engine::Transform* lookAt() const { return lookAt_.get(); }
    void SetLookAt(Engine::Transform* target) { lookAt_ = target; }
    /// Offset from the follow target (default 10 units behind it). Finite values only (error logged).
    Engine::Vector3 followOffset() const { return followOffset_; }
    void SetFollowOffset(const Engine::Vector3& offset);
    /// Offset of the aim point from the look-at target. Finite values only (error logged).
    Engine::Vector3 trackedObjectOffset() const { return trackedObjectOffset_; }
    void SetTrackedObjectOffset(const Engine::Vector3& offset);
    BindingMode bindingMode() const { return bindingMode_; }
    void SetBindingMode(BindingMode mode) { bindingMode_ = mode; }

    /// The noise stage on this object, or null.
    MultiChannelNoise* noise() const;
    /// The noise stage, added when missing.
    MultiChannelNoise* GetOrAddNoise();

    /// Body and aim from the targets, without noise; changes nothing.
    CameraPose CalculatePose() const;
    /// Brain step: writes the body and aim result to its transform, advances its noise for the frame and
    /// returns the pose with noise. Remembered as state().
    CameraPose UpdateState(int frame, float deltaTime);
    /// The pose of the last UpdateState (its transform's pose before the first).
    CameraPose state() const;

    /// Orders equal priorities: higher = enabled later. 0 while not live.
    std::uint64_t activationSequence() const { return sequence_; }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Engine::TypeBuilder<VirtualCamera>& t);

private:
    int priority_ = 10;
    Engine::Ref<Engine::Transform> follow_;
    Engine::Ref<Engine::Transform> lookAt_;
    Engine::Vector3 followOffset_{0.0f, 0.0f, -10.0f};
    Engine::Vector3 trackedObjectOffset_{0.0f, 0.0f, 0.0f};
    BindingMode bindingMode_ = BindingMode::Target;
    std::uint64_t sequence_ = 0;
    std::shared_ptr<detail::LiveCameras> live_;
    CameraPose state_;
    bool hasState_ = false;
};

}  // namespace Cameras

HX_REGISTER(Cameras::BindingMode);
HX_REGISTER(Cameras::VirtualCamera);
