#pragma once
// Adaptive quality: restores the quality level stored by earlier runs, raises it one level shortly after
// start on a fast device, and afterwards lowers it one level at a time (at most once per update interval)
// while the frame-rate counter's average is at or below the threshold. Once a run has lowered the level it
// never raises it again, also not in a later scene. The chosen level is stored for the next run.
// Thresholds and intervals are read from the framework settings each time, so remote values apply.
//
// Needs an FPSCounter on the same object; without one the service stays idle. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/registry.h"
#include "foundation/BaseService.h"
#include "tasks/routine.h"

namespace HalvixGames {

class FPSCounter;

class OptimizationService : public BaseService<OptimizationService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.OptimizationService";

    /// Shared by every instance for the whole run. Set by the first lowering; blocks the start-up raise.
    static bool qualityIncreaseIsLocked;
    /// Set once a start-up raise routine has had its turn; the per-frame lowering waits for it.
    static bool isQualitySetAtStart;
    /// Clears both shared flags (a fresh run in the same process, tests).
    static void ResetSharedState();

    std::string SaveKeyPrefix() const override { return "Halvix.OptimizationService"; }

    /// The stored level; when none is stored, the engine's current level.
    int CurrentQualityLevel() const;
    /// Stores the level; does not touch the engine.
    void SetCurrentQualityLevel(int value) const;

    /// Applies the stored level and starts the start-up raise routine (or, when optimisation is disabled,
    /// switches the frame-rate counter off).
    void Initialize() override;
    /// The per-frame lowering.
    void Update() override;

    /// Starts another run of the start-up raise routine.
    void IncreaseQualityAtStartIfPossible();
    /// One engine level up / down (expensive changes applied); stores and logs the new level.
    void IncreaseQualityLevel();
    void DecreaseQualityLevel();
    /// MSAA on (4 samples) / off (1 sample) on the active pipeline asset, then re-applies the pipeline and
    /// the stored level. A pipeline asset of another kind (or none) logs an error and changes nothing.
    void EnableMSAA();
    void DisableMSAA();

    /// The counter fetched at initialisation (null when the object has none).
    FPSCounter* fpsCounter() const { return fpsCounter_; }
    /// Frame count at the last change of level (0 for a new service).
    int frameWhenQualityUpdated() const { return frameWhenQualityUpdated_; }

    bool ShouldIgnoreOptimization() const;
    bool CanUpdateQuality() const;
    bool CanDecreaseQuality() const;
    bool CanIncreaseQuality() const;

    static void Describe(Engine::TypeBuilder<OptimizationService>& t) {
        t.Name(std::string(kTypeName)).Field("disableInEditor", &OptimizationService::disableInEditor);
    }

private:
    Tasks::Routine IncreaseQualityAtStart();
    void SetMSAA(int samples);
    std::string QualityKey() const { return SaveKeyPrefix() + ".CurrentQualityLevel"; }

    bool disableInEditor = true;  // authoring switch only
    FPSCounter* fpsCounter_ = nullptr;
    int frameWhenQualityUpdated_ = 0;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::OptimizationService);
