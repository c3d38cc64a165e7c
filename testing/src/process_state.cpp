/*
 * Keeps the registered resets in one process-wide list, which ResetProcessState runs from a copy
 * sorted by layer.
 */
#include "test_support/process_state.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace HalvixGames::TestSupport {
namespace {

std::vector<std::pair<ResetLayer, void (*)()>>& Resets() {
    // Built on first use, so an inline variable in a header can register before main, whatever the
    // initialization order.
    static std::vector<std::pair<ResetLayer, void (*)()>> resets;
    return resets;
}

}  // namespace

void ResetProcessState() {
    std::vector<std::pair<ResetLayer, void (*)()>> ordered = Resets();
    // The sort must be stable to keep registration order within a layer.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return static_cast<int>(a.first) > static_cast<int>(b.first); });
    for (const auto& entry : ordered) entry.second();
}

bool AddProcessReset(ResetLayer layer, void (*reset)()) {
    auto& resets = Resets();
    const bool known =
        std::any_of(resets.begin(), resets.end(), [reset](const auto& entry) { return entry.second == reset; });
    if (!known && reset != nullptr) resets.emplace_back(layer, reset);
    return true;
}

}  // namespace HalvixGames::TestSupport
