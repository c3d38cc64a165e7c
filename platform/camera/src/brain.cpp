// The brain: picks the best live virtual camera, blends between cameras and drives the camera transform.

#include "camera/brain.h"

#include <cmath>
#include <exception>

#include "engine/log.h"
#include "engine/text.h"
#include "live.h"

namespace Cameras {

using Engine::Quaternion;
using Engine::Vector3;

namespace {
// After component LateUpdate (the phase hook itself), before other late work with a higher order.
constexpr int kBrainHookOrder = 0;
}  // namespace

void DescribeEnum(Engine::EnumBuilder<BlendStyle>& b) {
    b.Name("Cameras.BlendStyle")
        .Value("Cut", BlendStyle::Cut)
        .Value("EaseInOut", BlendStyle::EaseInOut)
        .Value("EaseIn", BlendStyle::EaseIn)
        .Value("EaseOut", BlendStyle::EaseOut)
        .Value("Linear", BlendStyle::Linear);
}

float BlendDefinition::Weight(float fraction) const {
    const float t = Engine::Mathf::Clamp01(fraction);
    switch (style) {
        case BlendStyle::Cut: return 1.0f;
        case BlendStyle::Linear: return t;
        case BlendStyle::EaseIn: return t * t;
        case BlendStyle::EaseOut: return 1.0f - (1.0f - t) * (1.0f - t);
        case BlendStyle::EaseInOut: return t * t * (3.0f - 2.0f * t);
    }
    // Reached only when style holds a value outside the enumerators; it then acts as Linear.
    return t;
}

void BlendDefinition::Describe(Engine::TypeBuilder<BlendDefinition>& t) {
    t.Name("Cameras.BlendDefinition").Field("style", &BlendDefinition::style).Field("time", &BlendDefinition::time);
}

void CustomBlend::Describe(Engine::TypeBuilder<CustomBlend>& t) {
    t.Name("Cameras.CustomBlend")
        .Field("from", &CustomBlend::from)
        .Field("to", &CustomBlend::to)
        .Field("blend", &CustomBlend::blend);
}

CameraBrain::CameraBrain() = default;
CameraBrain::~CameraBrain() = default;

void CameraBrain::SetDefaultBlend(const BlendDefinition& blend) {
    if (!std::isfinite(blend.time) || blend.time < 0.0f) {
        Engine::Debug::LogError("Cameras.CameraBrain: " + name() + ": blend time " + Engine::ToText(blend.time) +
                                " refused (must be finite and not negative); the default blend stays.");
        return;
    }
    defaultBlend_ = blend;
}

// Scans the list once per rule, so specificity beats list order, which decides only within one
// rule. An empty name is a wildcard. Going from A to B with entries (A, any) and (any, B) picks
// the second, since rule 1 runs before rule 2.
BlendDefinition CameraBrain::LookupBlend(const std::string& fromName, const std::string& toName) const {
    const CustomBlend* found = nullptr;
    // Most specific first: both names, then the destination, then the source, then any to any.
    for (int rule = 0; rule < 4 && !found; ++rule) {
        for (const CustomBlend& c : customBlends_) {
            const bool fromAny = c.from.empty();
            const bool toAny = c.to.empty();
            const bool match = rule == 0   ? (!fromAny && !toAny && c.from == fromName && c.to == toName)
                               : rule == 1 ? (fromAny && !toAny && c.to == toName)
                               : rule == 2 ? (!fromAny && toAny && c.from == fromName)
                                           : (fromAny && toAny);
            if (match) {
                found = &c;
                break;
            }
        }
    }
    BlendDefinition def = found ? found->blend : defaultBlend_;
    // Checked here as well because custom entries and described fields do not pass through
    // SetDefaultBlend. The flag limits the error to one per brain, since IsBlending may be asked
    // every frame.
    if (!std::isfinite(def.time) || def.time < 0.0f) {
        if (!warnedBadBlend_) {
            warnedBadBlend_ = true;
            Engine::Debug::LogError("Cameras.CameraBrain: " + name() + ": blend time " + Engine::ToText(def.time) +
                                    " from \"" + fromName + "\" to \"" + toName + "\" is not usable; cutting instead.");
        }
        def = {BlendStyle::Cut, 0.0f};
    }
    return def;
}

VirtualCamera* CameraBrain::FindBest() const {
    if (!live_) return nullptr;
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : live_->cameras()) {
        if (!v->isActiveAndEnabled()) continue;
        // Ties go to the larger activation sequence: with priorities 10, 10 and 5, the later
        // enabled of the two tens wins.
        if (!best || v->priority() > best->priority() ||
            (v->priority() == best->priority() && v->activationSequence() > best->activationSequence()))
            best = v;
    }
    return best;
}

bool CameraBrain::IsBlending() const {
    if (blending_) return true;
    if (!hasOutput_) return false;
    VirtualCamera* best = FindBest();
    // Also true for a change that the next ManualUpdate would turn into a blend. Before the first
    // output that change would be a cut, so the answer is false.
    return best && best != active_.get() && !LookupBlend(activeName_, best->name()).IsCut();
}

CameraPose CameraBrain::SourcePose(int frame, float deltaTime) {
    // An unfrozen source keeps moving during the blend, so its state is updated on each call; once
    // frozen, it stays so until a new blend starts.
    if (!sourceFrozen_) {
        if (VirtualCamera* s = sourceCamera_.get()) sourcePose_ = s->UpdateState(frame, deltaTime);
        else sourceFrozen_ = true;  // gone: keep its last pose
    }
    return sourcePose_;
}

void CameraBrain::ManualUpdate(float deltaTime) {
    // Counts as no time passed, so elapsed_ cannot run backwards or become NaN.
    if (!std::isfinite(deltaTime) || deltaTime < 0.0f) deltaTime = 0.0f;
    if (!live_) live_ = detail::LiveCameras::ForCurrentRuntime();
    const int frame = Engine::Time::frameCount();

    VirtualCamera* best = FindBest();
    VirtualCamera* current = active_.get();
    VirtualCamera* activatedFrom = nullptr;
    bool activated = false;

    if (!best) {
        if (active_.raw() != nullptr) {
            // Nothing live: the camera stays where it is.
            active_.reset();
            // output_ and hasOutput_ are kept, so the next camera can still blend in from the last
            // pose. With the name empty, LookupBlend can match only entries whose from is empty,
            // or use the default.
            activeName_.clear();
            blending_ = false;
        }
    } else if (best != current) {
        // activeName_ is a stored copy, so the lookup still works after the active camera is
        // destroyed. Without any output there is no pose to start from, hence the cut.
        const BlendDefinition def = hasOutput_ ? LookupBlend(activeName_, best->name()) : BlendDefinition{BlendStyle::Cut, 0.0f};
        if (def.IsCut()) {
            blending_ = false;
        } else {
            // A change in mid-blend, or from a camera that is gone, starts from the last written
            // pose, frozen. Starting from the active camera's own pose would make the view jump
            // out of a half-way mix.
            if (blending_ || !current) {
                sourceFrozen_ = true;
                sourceCamera_.reset();
                sourcePose_ = output_;
            } else {
                sourceFrozen_ = false;
                sourceCamera_ = current;
                sourcePose_ = current->state();
            }
            blending_ = true;
            blend_ = def;
            elapsed_ = 0.0;
            blendJustStarted_ = true;
        }
        activatedFrom = current;
        active_ = best;
        activeName_ = best->name();
        activated = true;
    }

    // No time is added on this update. With a 1 s blend and steps of 0.25 s, the updates use
    // fractions 0, 0.25, 0.5 and 0.75, and the fifth ends the blend on the target pose.
    if (blending_ && blendJustStarted_) {
        blendJustStarted_ = false;  // the frame of the change shows the source pose
    } else if (blending_) {
        elapsed_ += static_cast<double>(deltaTime);
        if (elapsed_ >= static_cast<double>(blend_.time)) {
            blending_ = false;
            sourceCamera_.reset();
        }
    }

    if (VirtualCamera* a = active_.get()) {
        const CameraPose target = a->UpdateState(frame, deltaTime);
        CameraPose out = target;
        if (blending_) {
            const CameraPose from = SourcePose(frame, deltaTime);
            const float w = blend_.Weight(static_cast<float>(elapsed_ / static_cast<double>(blend_.time)));
            out.position = Vector3::LerpUnclamped(from.position, target.position, w);
            out.rotation = Quaternion::Slerp(from.rotation, target.rotation, w);
        }
        transform()->SetPositionAndRotation(out.position, out.rotation);
        output_ = out;
        hasOutput_ = true;
    }

    // Raised last, so handlers find the transform, active_ and the blend state already updated.
    if (activated) activated_.Raise(activatedFrom, active_.get());
}

void CameraBrain::OnEnable() {
    if (!live_) live_ = detail::LiveCameras::ForCurrentRuntime();
    Engine::Runtime* rt = Engine::Runtime::Current();
    if (!rt) return;
    // Kept so that OnDisable removes the hook from the runtime that took it, whichever is current
    // by then.
    hookRuntime_ = rt;
    // The hook holds the brain weakly and does nothing once the brain is gone.
    hook_ = rt->AddPhaseHook(
        Engine::Phase::LateUpdate,
        [self = Engine::Ref<CameraBrain>(this), rt] {
            CameraBrain* b = self.get();
            if (!b) return;
            const Engine::FrameTime& ft = rt->frameTime();
            b->ManualUpdate(b->ignoreTimeScale_ ? ft.unscaledDeltaTime : ft.deltaTime);
        },
        kBrainHookOrder);
}

void CameraBrain::OnDisable() {
    if (hookRuntime_ && hook_) hookRuntime_->RemovePhaseHook(hook_);
    hook_ = {};
    hookRuntime_ = nullptr;
}

void CameraBrain::Describe(Engine::TypeBuilder<CameraBrain>& t) {
    t.Name("Cameras.CameraBrain")
        .Field("defaultBlend", &CameraBrain::defaultBlend_)
        .Field("customBlends", &CameraBrain::customBlends_)
        .Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale_);
}

}  // namespace Cameras
