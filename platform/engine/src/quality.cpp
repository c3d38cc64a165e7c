/*
 * Holds the process-wide quality settings: the list of level names, the current level and the
 * render pipeline. The level lives in detail::g_qualityLevel, while the rest sits in one
 * QualityState that is built with defaults on first use. The setters keep the level a valid index
 * into a list that is never empty, and CurrentLevelName relies on that.
 */
#include "engine/quality.h"

#include <algorithm>
#include <utility>

#include "engine/log.h"

namespace Engine {

namespace {

struct QualityState {
    std::vector<std::string> names;  // the current level is detail::g_qualityLevel
    bool lastExpensive = true;
    std::shared_ptr<RenderPipelineAsset> pipeline;
    int pipelineApplies = 0;
};

// Takes the state as an argument because it also runs while QualityStore builds its static;
// calling QualityStore from here would re-enter that initialisation.
void ApplyDefaults(QualityState& s) {
    s.names = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    detail::g_qualityLevel = 2;
    s.lastExpensive = true;
    s.pipeline = std::make_shared<MultisamplePipelineAsset>("DefaultPipeline");
    s.pipelineApplies = 0;
}

QualityState& QualityStore() {
    static QualityState state = [] {
        QualityState s;
        ApplyDefaults(s);
        return s;
    }();
    return state;
}

}  // namespace

const std::vector<std::string>& QualitySettings::names() { return QualityStore().names; }

int QualitySettings::count() { return static_cast<int>(QualityStore().names.size()); }

bool QualitySettings::SetLevelNames(std::vector<std::string> levelNames) {
    if (levelNames.empty()) {
        Debug::LogError("QualitySettings: a quality level list needs at least one level; list kept");
        return false;
    }
    QualityState& s = QualityStore();
    s.names = std::move(levelNames);
    // Runs after the move, so count() sees the new list: at level 5, a list of three names gives
    // level 2.
    detail::g_qualityLevel = std::clamp(detail::g_qualityLevel, 0, count() - 1);
    return true;
}

const std::string& QualitySettings::CurrentLevelName() {
    const QualityState& s = QualityStore();
    return s.names[static_cast<std::size_t>(detail::g_qualityLevel)];
}

bool QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    if (index < 0 || index >= count()) {
        Debug::LogError("QualitySettings: quality level " + std::to_string(index) + " is out of range [0, " +
                        std::to_string(count() - 1) + "]; level kept");
        return false;
    }
    QualityState& s = QualityStore();
    detail::g_qualityLevel = index;
    s.lastExpensive = applyExpensiveChanges;
    return true;
}

// At the top level nothing happens, and lastExpensive keeps its value.
void QualitySettings::IncreaseLevel(bool applyExpensiveChanges) {
    if (GetQualityLevel() < count() - 1) SetQualityLevel(GetQualityLevel() + 1, applyExpensiveChanges);
}

void QualitySettings::DecreaseLevel(bool applyExpensiveChanges) {
    if (GetQualityLevel() > 0) SetQualityLevel(GetQualityLevel() - 1, applyExpensiveChanges);
}

bool QualitySettings::lastChangeAppliedExpensiveChanges() { return QualityStore().lastExpensive; }

std::shared_ptr<RenderPipelineAsset> QualitySettings::renderPipeline() { return QualityStore().pipeline; }

// Counts each call, also one with a null or unchanged asset.
void QualitySettings::SetRenderPipeline(std::shared_ptr<RenderPipelineAsset> asset) {
    QualityState& s = QualityStore();
    s.pipeline = std::move(asset);
    ++s.pipelineApplies;
}

int QualitySettings::renderPipelineApplyCount() { return QualityStore().pipelineApplies; }

void QualitySettings::Reset() { ApplyDefaults(QualityStore()); }

}  // namespace Engine
