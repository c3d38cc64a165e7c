/*
 * Supplies the VIP variant of the end-of-run sequence: hiding money on a platform by pattern,
 * settling the carried character once a platform is selected, and opening a chest on the last one.
 * The state switches the runner's steering on when the walk starts, and a selected platform
 * switches it off again. The score is worked out from the runner's money at the moment it is asked
 * for.
 */
#include "minigames/VipFinishGameState.h"

#include <algorithm>
#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "runner/BasePlayerController.h"
#include "tween/shortcuts.h"

namespace HalvixGames {

// --- VipEndGamePlatform ---

void VipEndGamePlatform::SpawnMoney(const Engine::Template* money, const SubPattern& subPattern) {
    (void)money;
    const std::vector<std::string>& rows = subPattern.subPatternList;
    if (static_cast<int>(rows.size()) != kRows) return;
    // An 'x' hides a piece, while other characters leave it as it was. Pieces are stored row by
    // row, so r = 1, c = 2 is entry kColumns + 2. Longer rows are cut at kColumns.
    for (int r = 0; r < kRows; ++r) {
        const std::string& row = rows[static_cast<std::size_t>(r)];
        const int columns = std::min(kColumns, static_cast<int>(row.size()));
        for (int c = 0; c < columns; ++c) {
            if (row[static_cast<std::size_t>(c)] != 'x') continue;
            const std::size_t index = static_cast<std::size_t>(kColumns * r + c);
            if (index >= moneytList.size()) continue;
            if (Engine::GameObject* piece = moneytList[index].get()) piece->SetActive(false);
        }
    }
}

void VipEndGamePlatform::TriggerEnter(BasePlayerController* runner) {
    // The base call runs first, so the flag tested next is the one it leaves behind.
    BaseEndGamePlatform::TriggerEnter(runner);
    if (!selectedEndGamePlatform || runner == nullptr) return;
    runner->ChangeState(kNoSteeringState);
    if (::HalvixGames::CarrierController* carried = runner->CarrierController())
        Tweening::LocalMove(carried->transform(), Engine::Vector3(0, 0, 0), 0.5f).SetEase(Tweening::Ease::OutSine);
}

void VipEndGamePlatform::Describe(Engine::TypeBuilder<VipEndGamePlatform>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseEndGamePlatform>()
        .Field("chest", &VipEndGamePlatform::chest)
        .Field("moneytList", &VipEndGamePlatform::moneytList);
}

// --- VipFinishGameState ---

void VipFinishGameState::OnWalkStarting() {
    if (::HalvixGames::BasePlayerController* runner = BasePlayerController()) runner->ChangeState(kSteeringState);
}

void VipFinishGameState::OnLastPlatformReached(BaseEndGamePlatform* platform) {
    // The cast gives null for a null platform as well as for another platform type, so both return
    // quietly.
    auto* vip = dynamic_cast<VipEndGamePlatform*>(platform);
    if (vip == nullptr) return;
    if (EndGameChest* chest = vip->Chest())
        chest->OpenChest();
    else
        Engine::Debug::LogWarning(Engine::Format("{0}: the last VIP platform {1} has no chest to open", name(), vip->name()));
}

int VipFinishGameState::Score() const { return ScoreFor(MoneyOf(BasePlayerController())); }

void VipFinishGameState::Describe(Engine::TypeBuilder<VipFinishGameState>& t) {
    t.Name(std::string(kTypeName)).Base<FinishGameState>();
}

}  // namespace HalvixGames
