#pragma once
// The VIP ending's finish: the default finish made a money run. On the walk (at 9 units a second) the player
// steers the finish character sideways to collect the money pieces of the VIP platforms; touching a selected
// VIP platform stops the steering and re-centres the character; the last platform opens its chest; the won
// menu gets the money collected (truncated) instead of the hair length. The hair operation's level is not
// ended, a chosen last platform does not select the platform two before it, and no character kneels.
// Main thread only.

#include <string_view>
#include <utility>
#include <vector>

#include "economy/Chests.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "minigames/EndGame.h"
#include "minigames/FinishGameState.h"

namespace HalvixGames {

/// A VIP platform: eight money pieces in a 2 x 4 grid (row 0 pieces 0 to 3, row 1 pieces 4 to 7) and the
/// chest used on the last platform.
class VipEndGamePlatform : public BaseEndGamePlatform {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.VipEndGamePlatform";
    static constexpr int kColumns = 4;
    static constexpr int kRows = 2;
    static constexpr std::string_view kNoSteeringState = "OnlyMoveState";

    /// A sub-pattern of exactly two rows hides piece 4r + c for each 'x' at row r, column c (at most four
    /// columns); any other shape hides nothing. The template is not used.
    void SpawnMoney(const Engine::Template* money, const SubPattern& subPattern) override;
    /// On a selected platform: no more steering, and the carried character returns to the middle in 0.5 s.
    /// No confetti, flash or label pulse; the platform does not join the contacted list.
    void TriggerEnter(BasePlayerController* basePlayerController) override;

    const std::vector<Engine::Ref<Engine::GameObject>>& MoneyList() const { return moneytList; }
    EndGameChest* Chest() const { return chest.get(); }
    void SetMoneyList(std::vector<Engine::Ref<Engine::GameObject>> pieces) { moneytList = std::move(pieces); }
    static void Describe(Engine::TypeBuilder<VipEndGamePlatform>& t);

private:
    Engine::Ref<EndGameChest> chest;
    std::vector<Engine::Ref<Engine::GameObject>> moneytList;
};

class VipFinishGameState : public FinishGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EndGame.VipFinishGameState";
    static constexpr float kVipWalkSpeed = 9.0f;
    static constexpr std::string_view kSteeringState = "LocalHorizontalMovementState";

    static void Describe(Engine::TypeBuilder<VipFinishGameState>& t);

protected:
    bool EndsHairOperation() const override { return false; }
    bool SelectsTwoBeforeLast() const override { return false; }
    float WalkSpeed() const override { return kVipWalkSpeed; }
    void OnWalkStarting() override;
    bool KneelsOnArrival() const override { return false; }
    /// A VIP last platform opens its chest (logged when it has none).
    void OnLastPlatformReached(BaseEndGamePlatform* platform) override;
    /// The money collected, truncated.
    int Score() const override;
    std::string_view EndingName() const override { return "VIP"; }
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::VipEndGamePlatform);
HX_REGISTER(HalvixGames::VipFinishGameState);
