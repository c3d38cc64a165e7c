/*
 * Adjusts the quality level to the measured frame rate and keeps the chosen level in SaveService.
 * Initialize restores the saved level and starts a routine that waits out the first frames and
 * raises the level at most once. Update acts only after that routine has set isQualitySetAtStart,
 * and from then on it can only lower the level. Both record the frame of their last change, which
 * spaces later changes, and a drop sets a shared lock that stops further raises at start.
 */
#include "foundation/OptimizationService.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/quality.h"
#include "engine/runtime.h"
#include "foundation/FPSCounter.h"
#include "foundation/SaveService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "tasks/tasks.h"

namespace HalvixGames {

namespace {
HalvixFrameworkSettings& FrameworkSettings() { return Framework::HalvixFramework::Settings(); }
}  // namespace

bool OptimizationService::qualityIncreaseIsLocked = false;
bool OptimizationService::isQualitySetAtStart = false;

void OptimizationService::ResetSharedState() {
    // The flags are static and outlive the component, so a lock left from an earlier run would
    // suppress the raise at start if it were not cleared.
    qualityIncreaseIsLocked = false;
    isQualitySetAtStart = false;
}

int OptimizationService::CurrentQualityLevel() const {
    // Until a level has been saved, the engine's present level is returned.
    return SaveService::Get<std::int32_t>(QualityKey(), Engine::QualitySettings::GetQualityLevel());
}

void OptimizationService::SetCurrentQualityLevel(int value) const {
    // Changes the saved value only; applying a level to the engine is up to the caller.
    SaveService::Set<std::int32_t>(QualityKey(), value);
}

bool OptimizationService::ShouldIgnoreOptimization() const {
    // The limit itself still counts as ignored: with a setting of 100, frame 101 is the first one
    // judged.
    return Engine::Time::frameCount() <= FrameworkSettings().LowFPSFramesToIgnoreAtStart();
}

bool OptimizationService::CanUpdateQuality() const {
    // Gives the average time to reflect the last change before it is judged again.
    return Engine::Time::frameCount() - frameWhenQualityUpdated_ >= FrameworkSettings().QualityUpdateInterval();
}

bool OptimizationService::CanDecreaseQuality() const { return CurrentQualityLevel() > 0; }

bool OptimizationService::CanIncreaseQuality() const {
    return CurrentQualityLevel() < Engine::QualitySettings::count() - 1;
}

void OptimizationService::Initialize() {
    fpsCounter_ = GetComponent<FPSCounter>();
    if (FrameworkSettings().IsOptimizationEnabled()) {
        int stored = CurrentQualityLevel();
        // Levels run from 0 to top. At least one must exist, since std::clamp below needs top to
        // be 0 or more.
        const int top = Engine::QualitySettings::count() - 1;
        if (stored < 0 || stored > top) {
            // A stored level from a build with more levels (or a damaged save) must not leave the range.
            const int clamped = std::clamp(stored, 0, top);
            Engine::Debug::LogWarning("Stored quality level " + std::to_string(stored) +
                                      " is out of range; using " + std::to_string(clamped));
            stored = clamped;
            SetCurrentQualityLevel(stored);
        }
        // Applied before the start routine runs, because IncreaseLevel steps up from whatever
        // level the engine has.
        Engine::QualitySettings::SetQualityLevel(stored, true);
        Engine::Debug::Log("Quality Level set at start...");
        Engine::Debug::Log("Current Quality Level: " + Engine::QualitySettings::CurrentLevelName());
        Engine::Debug::Log("Frames Since Start: " + std::to_string(Engine::Time::frameCount()));
        IncreaseQualityAtStartIfPossible();
    } else if (fpsCounter_ != nullptr) {
        fpsCounter_->SetEnabled(false);
    }
}

void OptimizationService::IncreaseQualityAtStartIfPossible() {
    Tasks::StartRoutine(Tasks::Owner(this), IncreaseQualityAtStart());
}

Tasks::Routine OptimizationService::IncreaseQualityAtStart() {
    // Without a counter the routine stays here, isQualitySetAtStart stays false and Update changes
    // nothing.
    auto counterPresent = Tasks::WaitWhile([this] { return fpsCounter_ == nullptr; });
    co_await counterPresent;
    auto startFramesPassed = Tasks::WaitWhile([this] { return ShouldIgnoreOptimization(); });
    co_await startFramesPassed;
    // The rate must be strictly above the threshold to raise, while Update lowers at or below it,
    // so one reading can never call for both.
    if (fpsCounter_->AverageFPS() > FrameworkSettings().LowFPSThreshold() && CanIncreaseQuality() &&
        !qualityIncreaseIsLocked) {
        IncreaseQualityLevel();
        frameWhenQualityUpdated_ = Engine::Time::frameCount();
    }
    // Set whether or not the level was raised, since this is what lets Update begin.
    isQualitySetAtStart = true;
}

void OptimizationService::Update() {
    if (!FrameworkSettings().IsOptimizationEnabled()) return;
    if (fpsCounter_ == nullptr || !isQualitySetAtStart || ShouldIgnoreOptimization() || !CanUpdateQuality())
        return;
    if (fpsCounter_->AverageFPS() <= FrameworkSettings().LowFPSThreshold() && CurrentQualityLevel() > 0) {
        DecreaseQualityLevel();
        frameWhenQualityUpdated_ = Engine::Time::frameCount();
        // A raise by a later start routine would undo this drop, so it is blocked until
        // ResetSharedState.
        qualityIncreaseIsLocked = true;
    }
}

void OptimizationService::IncreaseQualityLevel() {
    Engine::QualitySettings::IncreaseLevel(true);
    // The level is read back from the engine instead of counted up, so the saved value is the one
    // the engine settled on.
    SetCurrentQualityLevel(Engine::QualitySettings::GetQualityLevel());
    Engine::Debug::Log("Quality Level increased...");
    Engine::Debug::Log("Current Quality Level: " + Engine::QualitySettings::CurrentLevelName());
}

void OptimizationService::DecreaseQualityLevel() {
    Engine::QualitySettings::DecreaseLevel(true);
    SetCurrentQualityLevel(Engine::QualitySettings::GetQualityLevel());
    Engine::Debug::Log("Quality Level decreased...");
    Engine::Debug::Log("Current Quality Level: " + Engine::QualitySettings::CurrentLevelName());
}

// Four samples per pixel here; the one sample in DisableMSAA means no multisampling.
void OptimizationService::EnableMSAA() { SetMSAA(4); }
void OptimizationService::DisableMSAA() { SetMSAA(1); }

void OptimizationService::SetMSAA(int samples) {
    std::shared_ptr<Engine::RenderPipelineAsset> active = Engine::QualitySettings::renderPipeline();
    // Gives null both when no pipeline is active and when the active one is of a type without a
    // sample count.
    auto pipeline = std::dynamic_pointer_cast<Engine::MultisamplePipelineAsset>(active);
    if (!pipeline) {
        Engine::Debug::LogError("OptimizationService: the active render pipeline asset carries no MSAA sample count");
        return;
    }
    // Changes the active asset itself, not a copy, so the new count applies wherever that asset is
    // shared.
    pipeline->msaaSampleCount = samples;
    Engine::QualitySettings::SetRenderPipeline(pipeline);
    const int level = CurrentQualityLevel();
    Engine::QualitySettings::SetQualityLevel(level, true);
    Engine::Debug::Log("QualityLevel:" + std::to_string(level) + " PipelineAsset:" + pipeline->name() +
                       " MSAA:" + std::to_string(samples));
}

}  // namespace HalvixGames
