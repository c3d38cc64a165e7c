#pragma once
// An opponent of the slap duels: a human that wears its own hair. Its hair is set up when it wakes from
// its authored hair record, colour and one hair controller per hair type; it fights once and is then
// deactivated by DisableAfterSlap.

#include <string_view>
#include <vector>

#include "effects/particles.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "minigames/BaseHumanController.h"
#include "runner/HairData.h"
#include "runner/hair/BaseHairController.h"

namespace HalvixGames {

class EnemyController : public BaseHumanController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.EnemyController";

    /// The base initialisation, then the hair set-up: without hair data nothing more; otherwise the
    /// controller of the record's hair type shows the hair (none: the opponent shows no hair, one error
    /// line), the other controllers are hidden, every controller gets its own material, the hair takes
    /// HairColor as EnemyRed and its dangling physics are switched off.
    void Initialize() override;
    /// Detaches the disappear particle (when set) and plays it from the start, then hides the opponent.
    void DisableAfterSlap();

    /// The controller showing the opponent's hair (null before the set-up or when none matched).
    BaseHairController* CurrentIHairOperation() const { return _currentIHairOperation.get(); }
    Effects::ParticleSystem* DisappearParticle() const { return _disappearParticle.get(); }
    const Engine::Color& HairColor() const { return _hairColor; }
    /// The authored hair record, or null when the opponent has none.
    const ::HalvixGames::HairData* HairData() const;
    /// Root of the opponent's hair; hit particles play at its position (null when unset).
    Engine::GameObject* HairParent() const { return _hairParent.get(); }
    const std::vector<Engine::Ref<BaseHairController>>& BaseHairControllerList() const { return _baseHairControllerList; }
    // Set-up values (authored in the opponent's template; read when it wakes).
    void SetDisappearParticle(Effects::ParticleSystem* value) { _disappearParticle = value; }
    void SetHairColor(const Engine::Color& value) { _hairColor = value; }
    void SetHairData(HairDataSO* value) { _hairData = value; }
    void SetHairParent(Engine::GameObject* value) { _hairParent = value; }
    void SetBaseHairControllerList(std::vector<Engine::Ref<BaseHairController>> value) {
        _baseHairControllerList = std::move(value);
    }

    static void Describe(Engine::TypeBuilder<EnemyController>& t);

private:
    void SetUpHair();

    Engine::Ref<BaseHairController> _currentIHairOperation;
    Engine::Ref<Effects::ParticleSystem> _disappearParticle;
    Engine::Color _hairColor = Engine::Color::white;
    Engine::Ref<HairDataSO> _hairData;
    Engine::Ref<Engine::GameObject> _hairParent;
    std::vector<Engine::Ref<BaseHairController>> _baseHairControllerList;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::EnemyController);
