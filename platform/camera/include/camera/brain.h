#pragma once
// CameraBrain: on the main camera, hands the camera's transform to the best live virtual camera each frame,
// blending when the best one changes.
//
// Each frame, in the engine's LateUpdate phase (after component LateUpdate, so targets have moved):
//   1. The best live virtual camera is the enabled one with the highest priority (latest enabled on ties).
//   2. When it differs from the active one it becomes active and cameraActivated(from, to) is raised at the
//      end of the step. The first camera ever cuts in; later changes blend from where the camera is (the
//      previous virtual camera, followed live while it exists, or the frozen pose of an interrupted blend)
//      by the blend found for the pair: a custom blend matching both names, then "to" with any "from", then
//      "from" with any "to", then any to any, then the default blend (EaseInOut over 2 s). A cut or a time
//      <= 0 switches at once.
//   3. Blending: the frame of the change shows the source pose; each later frame advances the blend by the
//      frame length (scaled, or unscaled with ignoreTimeScale) until the blend time is reached, and that frame
//      shows the new camera alone and ends the blend.
//   4. With no live virtual camera the camera stays where it is and ActiveVirtualCamera() is null.
// Only the brain's own transform is written (position and rotation in world space).
// Main-thread; members are callback-safe.

#include <string>
#include <vector>

#include "camera/virtual_camera.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/registry.h"
#include "engine/runtime.h"

namespace Cameras {

enum class BlendStyle { Cut, EaseInOut, EaseIn, EaseOut, Linear };
void DescribeEnum(Engine::EnumBuilder<BlendStyle>& b);

/// How to go from one camera to the next.
struct BlendDefinition {
    BlendStyle style = BlendStyle::EaseInOut;
    /// Seconds.
    float time = 2.0f;
    /// True when the change happens at once.
    bool IsCut() const { return style == BlendStyle::Cut || !(time > 0.0f); }
    /// Weight of the new camera at a blend fraction in [0, 1] (clamped).
    float Weight(float fraction) const;
    static void Describe(Engine::TypeBuilder<BlendDefinition>& t);
};

/// A blend for a pair of virtual cameras by object name; an empty name matches any camera.
struct CustomBlend {
    std::string from;
    std::string to;
    BlendDefinition blend;
    static void Describe(Engine::TypeBuilder<CustomBlend>& t);
};

class CameraBrain : public Engine::Component {
public:
    CameraBrain();
    ~CameraBrain() override;

    /// The virtual camera driving the camera (the blend's destination while blending), or null.
    VirtualCamera* ActiveVirtualCamera() const { return active_.get(); }
    /// True while a blend runs, and from the moment a change of the best camera that will blend is pending
    /// (so a wait that starts right after the switch does not slip through before the brain's step).
    bool IsBlending() const;
    /// Seconds into the running blend and its length (0 when not blending).
    float blendElapsed() const { return blending_ ? static_cast<float>(elapsed_) : 0.0f; }
    float blendDuration() const { return blending_ ? blend_.time : 0.0f; }

    const BlendDefinition& defaultBlend() const { return defaultBlend_; }
    /// A non-finite or negative time is refused (error logged, value kept).
    void SetDefaultBlend(const BlendDefinition& blend);
    /// Per-pair blends, checked in order within each rule.
    const std::vector<CustomBlend>& customBlends() const { return customBlends_; }
    void SetCustomBlends(std::vector<CustomBlend> blends) { customBlends_ = std::move(blends); }
    /// The blend used going from one camera name to another (see the rules above). Bad authored times count
    /// as cuts (error logged once per brain).
    BlendDefinition LookupBlend(const std::string& fromName, const std::string& toName) const;
    /// Blend with unscaled frame time.
    bool ignoreTimeScale() const { return ignoreTimeScale_; }
    void SetIgnoreTimeScale(bool v) { ignoreTimeScale_ = v; }

    /// (from, to) when a virtual camera becomes active; from is null for the first one or when the previous
    /// one is gone. Raised at the end of the brain step; handlers may change cameras (seen next step).
    Engine::Event<VirtualCamera*, VirtualCamera*>& cameraActivated() { return activated_; }

    /// The pose the brain last gave the camera.
    CameraPose outputPose() const { return output_; }
    /// One brain step with this frame length (the LateUpdate hook calls it; tests may too). Noise advances
    /// once per engine frame however often this is called.
    void ManualUpdate(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Engine::TypeBuilder<CameraBrain>& t);

private:
    VirtualCamera* FindBest() const;
    CameraPose SourcePose(int frame, float deltaTime);

    BlendDefinition defaultBlend_;
    std::vector<CustomBlend> customBlends_;
    bool ignoreTimeScale_ = false;

    Engine::Ref<VirtualCamera> active_;
    std::string activeName_;
    bool blending_ = false;
    BlendDefinition blend_;
    double elapsed_ = 0.0;
    bool blendJustStarted_ = false;
    // Blend source: a live camera (followed while it exists) or a frozen pose.
    Engine::Ref<VirtualCamera> sourceCamera_;
    CameraPose sourcePose_;
    bool sourceFrozen_ = true;

    CameraPose output_;
    bool hasOutput_ = false;
    Engine::Event<VirtualCamera*, VirtualCamera*> activated_;
    Engine::HookHandle hook_;
    Engine::Runtime* hookRuntime_ = nullptr;
    std::shared_ptr<detail::LiveCameras> live_;
    mutable bool warnedBadBlend_ = false;
};

}  // namespace Cameras

HX_REGISTER(Cameras::BlendStyle);
HX_REGISTER(Cameras::BlendDefinition);
HX_REGISTER(Cameras::CustomBlend);
HX_REGISTER(Cameras::CameraBrain);
