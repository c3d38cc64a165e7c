#pragma once
// The cosmetics on the runner: the character upgrade service keeps the runner's attachment points, the
// player upgrade manager on the runner registers them when the runner starts, and each attachment point
// (UpgradeableObjectController) is bound to one accessory category.
//
// This is the part the runner's start needs; the cosmetic items, categories and the worn objects join the
// service with the shop. Main thread only; every member is callback-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/asset.h"
#include "foundation/BaseService.h"
#include "runner/ColorData.h"

namespace HalvixGames {

class BasePlayerController;
class UpgradeableObjectController;

/// Tiers of the cosmetics shop.
enum class ShopType : std::int32_t { Good = 0, Epic = 1 };
inline constexpr std::string_view kShopTypeTypeName = "HalvixGames.ShopType";
void DescribeEnum(Engine::EnumBuilder<ShopType>& e);

/// A hair colour of the shop (designer data asset): its colour, its tier, and whether it is unlocked from
/// the start. Unlocking by purchase joins with the shop; until then the authored default is what counts.
class UpgradeableColorObject : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UpgradeableColorObject";
    const ::HalvixGames::ColorData& ColorData() const { return colorData; }
    ::HalvixGames::ShopType ShopType() const { return shopType; }
    bool IsUnlocked() const { return defaultUnlock; }
    void SetColorData(const ::HalvixGames::ColorData& value) { colorData = value; }
    void SetShopType(::HalvixGames::ShopType value) { shopType = value; }
    void SetDefaultUnlock(bool value) { defaultUnlock = value; }
    static void Describe(Engine::TypeBuilder<UpgradeableColorObject>& t);

private:
    ::HalvixGames::ColorData colorData;
    ::HalvixGames::ShopType shopType = ::HalvixGames::ShopType::Good;
    bool defaultUnlock = false;
};

class CharacterUpgradeService : public BaseService<CharacterUpgradeService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.CharacterUpgradeService";

    /// Appends the attachment point unless it is registered already (a null one is ignored).
    void AddController(UpgradeableObjectController* controller);
    /// Brings every attachment point in step with the worn items; with no cosmetic categories in the
    /// service there is nothing to wear, so nothing changes.
    void SetAllActiveObjects();
    /// A new list of the unlocked colour items of that tier, in catalogue order.
    std::vector<UpgradeableColorObject*> GetActiveColorItemList(::HalvixGames::ShopType shopType) const;
    /// The colour of the last catalogue item of that colour type (null when none).
    const ::HalvixGames::ColorData* GetColorData(ColorType colorType) const;
    /// The colour catalogue (authored; entries read null when missing).
    void SetColorItems(std::vector<Engine::Ref<UpgradeableColorObject>> items) { colorItems = std::move(items); }

    /// The registered attachment points, in registration order (entries read null once destroyed).
    const std::vector<Engine::Ref<UpgradeableObjectController>>& UpgradeableObjectControllers() const {
        return upgradeableObjectControllers;
    }

    static void Describe(Engine::TypeBuilder<CharacterUpgradeService>& t);

private:
    std::vector<Engine::Ref<UpgradeableObjectController>> upgradeableObjectControllers;
    std::vector<Engine::Ref<UpgradeableColorObject>> colorItems;
};

/// One attachment point under the runner, bound to one accessory category.
class UpgradeableObjectController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.UpgradeableObjectController";

    /// Registers with the character upgrade service (nothing when the scene has none).
    void Init();
    /// Authored text id; no operation uses it.
    const std::string& DataId() const { return dataId; }

    static void Describe(Engine::TypeBuilder<UpgradeableObjectController>& t);

private:
    std::string dataId;
};

/// On the runner: finds the attachment points when the runner starts and has the worn cosmetics shown.
class PlayerUpgradeManager : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PlayerUpgradeManager";

    /// Collects every attachment point among its children (inactive ones included) into a new list, runs
    /// each one's Init, then the service's SetAllActiveObjects. The argument is not used. Called once by the
    /// runner's wake.
    void Init(BasePlayerController* basePlayerController);
    /// The attachment points of the last Init (entries read null once destroyed).
    const std::vector<Engine::Ref<UpgradeableObjectController>>& UpgradeableObjectControllers() const {
        return _upgradeableObjectControllers;
    }
    /// The service, looked up on first use and cached (null when the scene has none).
    CharacterUpgradeService* GetCharacterUpgradeService();

    static void Describe(Engine::TypeBuilder<PlayerUpgradeManager>& t);

private:
    std::vector<Engine::Ref<UpgradeableObjectController>> _upgradeableObjectControllers;
    Engine::Ref<CharacterUpgradeService> _characterUpgradeService;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ShopType);
HX_REGISTER(HalvixGames::UpgradeableColorObject);
HX_REGISTER(HalvixGames::CharacterUpgradeService);
HX_REGISTER(HalvixGames::UpgradeableObjectController);
HX_REGISTER(HalvixGames::PlayerUpgradeManager);
