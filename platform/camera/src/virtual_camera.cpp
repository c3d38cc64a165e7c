// Virtual cameras: body, aim, noise and live registration.

#include "camera/virtual_camera.h"

#include <cmath>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/text.h"
#include "live.h"

namespace Cameras {

using Engine::Quaternion;
using Engine::Vector3;

namespace {
// Works out where a virtual camera stands and looks, writes that to its transform, and adds noise
// to the pose it hands back. UpdateState takes the pose from CalculatePose, stores the parts
// driven by a target, then applies the noise and keeps the result for state(). The noise stays out
// of the transform, because the next frame starts from the transform and the shake would pile up.
// Enabling puts the camera on the live list; disabling or destroying takes it off.
std::string Text(const Vector3& v) {
    std::string s = "(";
    s.append(Engine::ToText(v.x)).append(", ").append(Engine::ToText(v.y)).append(", ").append(Engine::ToText(v.z));
    s.append(")");
    return s;
}
}  // namespace

void DescribeEnum(Engine::EnumBuilder<BindingMode>& b) {
    b.Name("Cameras.BindingMode").Value("World", BindingMode::World).Value("Target", BindingMode::Target);
}

VirtualCamera::VirtualCamera() = default;
VirtualCamera::~VirtualCamera() {
    // live_ is null if the camera was never enabled. OnDisable leaves it set, so this can be a
    // second Remove for the same camera, and Remove has to accept that.
    if (live_) live_->Remove(this);
}

void VirtualCamera::SetFollowOffset(const Vector3& offset) {
    // A non-finite offset would reach the camera's own transform on the next step and stay there
    // as the starting pose.
    if (!Finite(offset)) {
        Engine::Debug::LogError("Cameras.VirtualCamera: " + name() + ": follow offset " + Text(offset) +
                                " refused (not finite); it stays " + Text(followOffset_) + ".");
        return;
    }
    followOffset_ = offset;
}

void VirtualCamera::SetTrackedObjectOffset(const Vector3& offset) {
    if (!Finite(offset)) {
        Engine::Debug::LogError("Cameras.VirtualCamera: " + name() + ": tracked object offset " + Text(offset) +
                                " refused (not finite); it stays " + Text(trackedObjectOffset_) + ".");
        return;
    }
    trackedObjectOffset_ = offset;
}

MultiChannelNoise* VirtualCamera::noise() const { return GetComponent<MultiChannelNoise>(); }

MultiChannelNoise* VirtualCamera::GetOrAddNoise() { return gameObject()->GetOrAddComponent<MultiChannelNoise>(); }

CameraPose VirtualCamera::CalculatePose() const {
    const Engine::Transform* own = transform();
    // Starting from the camera's own transform means that a part without a target, or whose target
    // is gone, keeps its current value.
    CameraPose pose{own->position(), own->rotation()};
    if (const Engine::Transform* f = follow_.get()) {
        const Vector3 offset = bindingMode_ == BindingMode::Target ? f->rotation() * followOffset_ : followOffset_;
        pose.position = f->position() + offset;
    }
    if (const Engine::Transform* l = lookAt_.get()) {
        const Vector3 offset =
            bindingMode_ == BindingMode::Target ? l->rotation() * trackedObjectOffset_ : trackedObjectOffset_;
        // The aim starts from pose.position after the follow step, so the two blocks cannot be
        // swapped: the camera would aim from its old place.
        const Vector3 direction = l->position() + offset - pose.position;
        // The limit is on the squared length, so targets closer than about 1e-5 units leave the
        // rotation as it was. So short a direction gives no reliable heading.
        if (direction.sqrMagnitude() > 1e-10f) pose.rotation = Quaternion::LookRotation(direction, Vector3::up);
    }
    return pose;
}

CameraPose VirtualCamera::UpdateState(int frame, float deltaTime) {
    CameraPose pose = CalculatePose();
    Engine::Transform* own = transform();
    // Only what a target drives is written back, so a position or rotation set by hand survives.
    if (follow_ && lookAt_) own->SetPositionAndRotation(pose.position, pose.rotation);
    else if (follow_) own->SetPosition(pose.position);
    else if (lookAt_) own->SetRotation(pose.rotation);
    // The look-up by type is the dearest part of a quiet camera's step: skipped while no noise exists.
    MultiChannelNoise* n = MultiChannelNoise::instanceCount() > 0 ? noise() : nullptr;
    // A disabled noise component is not advanced, so its clock resumes where it stopped.
    if (n && n->enabled()) {
        n->Advance(frame, deltaTime);
        const NoiseOffsets o = n->Sample();
        // Position noise moves along the camera's aimed axes. It goes before the next line, which
        // changes pose.rotation and would tilt those axes.
        pose.position = pose.position + pose.rotation * o.position;
        pose.rotation = pose.rotation * Quaternion::Euler(o.orientation);
    }
    state_ = pose;
    hasState_ = true;
    return pose;
}

CameraPose VirtualCamera::state() const {
    // Before the first UpdateState there is no stored pose, so the bare transform stands in for
    // it.
    if (hasState_) return state_;
    const Engine::Transform* own = transform();
    return {own->position(), own->rotation()};
}

void VirtualCamera::OnEnable() {
    if (!live_) live_ = detail::LiveCameras::ForCurrentRuntime();
    // Add runs on each enable, so a camera switched off and on again takes a new sequence value.
    if (live_) sequence_ = live_->Add(this);
}

void VirtualCamera::OnDisable() {
    if (live_) live_->Remove(this);
    sequence_ = 0;
}

void VirtualCamera::Describe(Engine::TypeBuilder<VirtualCamera>& t) {
    t.Name("Cameras.VirtualCamera")
        .Field("priority", &VirtualCamera::priority_)
        .Field("follow", &VirtualCamera::follow_)
        .Field("lookAt", &VirtualCamera::lookAt_)
        .Property("followOffset", &VirtualCamera::followOffset, &VirtualCamera::SetFollowOffset)
        .Property("trackedObjectOffset", &VirtualCamera::trackedObjectOffset, &VirtualCamera::SetTrackedObjectOffset)
        .Field("bindingMode", &VirtualCamera::bindingMode_);
}

}  // namespace Cameras
