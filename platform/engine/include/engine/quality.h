#pragma once
// Graphics quality levels and the active render-pipeline asset. Headless: a level is only a name and an
// index, the pipeline asset only carries a name and (for the multisampling kind) an MSAA sample count.
// The state is process-wide; Reset() restores the defaults (tests, in-process restarts).
//
// Main thread only; every member may be called from inside callbacks.

#include <memory>
#include <string>
#include <vector>

namespace Engine {

namespace detail {
/// The current level, kept apart from the rest of the state so that reading it costs a load (watchers
/// read it every frame).
inline int g_qualityLevel = 2;
}  // namespace detail

/// Base of render-pipeline assets. Owned by whoever creates it; QualitySettings shares ownership.
class RenderPipelineAsset {
public:
    explicit RenderPipelineAsset(std::string name) : name_(std::move(name)) {}
    virtual ~RenderPipelineAsset() = default;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

/// The pipeline kind that carries a multisample anti-aliasing sample count.
class MultisamplePipelineAsset : public RenderPipelineAsset {
public:
    using RenderPipelineAsset::RenderPipelineAsset;
    /// Samples per pixel; 1 means off.
    int msaaSampleCount = 1;
};

class QualitySettings {
public:
    QualitySettings() = delete;

    /// The level names, lowest first.
    static const std::vector<std::string>& names();
    /// Number of levels (at least 1).
    static int count();
    /// Replaces the level list. An empty list is refused (error line, list kept); the current level is
    /// clamped into the new range.
    static bool SetLevelNames(std::vector<std::string> levelNames);

    /// Index of the current level.
    static int GetQualityLevel() { return detail::g_qualityLevel; }
    /// Name of the current level.
    static const std::string& CurrentLevelName();
    /// Switches to level index. An index outside [0, count) is refused with an error line and the level
    /// stays as it was; returns whether the index was accepted.
    static bool SetQualityLevel(int index, bool applyExpensiveChanges = true);
    /// One level up / down; at the top / bottom level nothing changes.
    static void IncreaseLevel(bool applyExpensiveChanges = true);
    static void DecreaseLevel(bool applyExpensiveChanges = true);
    /// Whether the last accepted change asked for expensive changes to be applied.
    static bool lastChangeAppliedExpensiveChanges();

    /// The active pipeline asset (may be null).
    static std::shared_ptr<RenderPipelineAsset> renderPipeline();
    /// Makes asset the active pipeline asset (applying it again when it already is). Null clears it.
    static void SetRenderPipeline(std::shared_ptr<RenderPipelineAsset> asset);
    /// Number of SetRenderPipeline calls since the last Reset.
    static int renderPipelineApplyCount();

    /// Restores the default levels ("Very Low" .. "Ultra"), the current level "Medium" and a default
    /// multisampling pipeline asset with MSAA off.
    static void Reset();
};

}  // namespace Engine
