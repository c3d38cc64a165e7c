#pragma once
// The cosmetics shop: a screen over the home menu with a colour page and an accessory page, each with tabs
// (one tier each) listing the items as buttons. Below the Good tabs sit two buy buttons: the random buy
// unlocks a locked Good item of the page for its price in money, the advertisement buy unlocks one after a
// rewarded video and takes a fixed price. While the shop is open a showcase character wears the runner's own
// hair.
//
// Rules kept here:
//  - The random buy's item is chosen, among the affordable locked Good items of the page, whenever the buy
//    buttons refresh; its label shows that item's price and a tap charges exactly that price.
//  - While an advertisement buy (the buy button or an Epic item) waits for its answer, further ad taps are
//    ignored.
//  - The shop opens once and closes once: a second open or close does nothing.
//  - Every state change of an item rebuilds its whole tab.
// The screen and its pages live with the game scene. Main thread only; every member is callback-safe.

#include <string>
#include <string_view>
#include <vector>

#include "economy/CharacterUpgradeService.h"
#include "engine/asset.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "minigames/BaseGameState.h"

namespace HalvixGames {

class BaseShopController;
class CarrierController;
class ShopPanelController;
class TabButtonController;

/// One tab of a shop page: its label and the part and tier it lists.
class TabData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.TabData";
    const std::string& Name() const { return _name; }
    void SetName(std::string value) { _name = std::move(value); }
    ::HalvixGames::ShopPart ShopPart() const { return _shopPart; }
    void SetShopPart(::HalvixGames::ShopPart value) { _shopPart = value; }
    ::HalvixGames::ShopType ShopType() const { return _shopType; }
    void SetShopType(::HalvixGames::ShopType value) { _shopType = value; }
    static void Describe(Engine::TypeBuilder<TabData>& t);

private:
    std::string _name;
    ::HalvixGames::ShopPart _shopPart = ::HalvixGames::ShopPart::Color;
    ::HalvixGames::ShopType _shopType = ::HalvixGames::ShopType::Good;
};

/// A shop item as designers list it; kept for authored data, nothing in play reads it.
class BaseShopItemData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.BaseShopItemData";
    const std::string& Id() const { return _id; }
    void SetId(std::string value) { _id = std::move(value); }
    int Price() const { return _price; }
    void SetPrice(int value) { _price = value; }
    const Engine::Sprite& ActiveItemSprite() const { return _activeItemSprite; }
    void SetActiveItemSprite(const Engine::Sprite& value) { _activeItemSprite = value; }
    static void Describe(Engine::TypeBuilder<BaseShopItemData>& t);

private:
    std::string _id;
    int _price = 0;
    Engine::Sprite _activeItemSprite;
};

class ShopAccessoryItemData : public BaseShopItemData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.ShopAccessoryItemData";
    static void Describe(Engine::TypeBuilder<ShopAccessoryItemData>& t);
};

class ShopColorItemData : public BaseShopItemData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.ShopColorItemData";
    static void Describe(Engine::TypeBuilder<ShopColorItemData>& t);
};

/// A tab's items as designers list them; kept for authored data, nothing in play reads it.
class TabShopItemData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.TabShopItemData";
    const std::string& TabId() const { return _tabId; }
    void SetTabId(std::string value) { _tabId = std::move(value); }
    std::vector<BaseShopItemData>& ShopItemDataList() { return _shopItemDataList; }
    static void Describe(Engine::TypeBuilder<TabShopItemData>& t);

private:
    void Initialize() {}
    std::string _tabId;
    std::vector<BaseShopItemData> _shopItemDataList;
};

/// The tab lists of both pages, in display order (designer data asset).
class ShopTabData : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.ShopTabData";
    std::vector<TabData>& ColorTabDataList() { return _colorTabDataList; }
    std::vector<TabData>& AccessoryTabDataList() { return _accessoryTabDataList; }
    void Initialize() {}
    static void Describe(Engine::TypeBuilder<ShopTabData>& t);

private:
    std::vector<TabData> _colorTabDataList;
    std::vector<TabData> _accessoryTabDataList;
};

/// One item button of a tab. Shows the item's picture and state; a tap wears an unlocked item or asks for
/// the Epic advertisement of a locked one.
class BaseButtonController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.BaseButtonController";
    static constexpr std::string_view kEpicPlacement = "claim_epic_object_rewarded";

    /// Stores the tab and the item, shows its picture and state, marks a locked Epic item for an
    /// advertisement and binds the tap.
    virtual void Initialize(TabButtonController* tabButtonController, BaseUpgradeableObject* baseUpgradeableObject);
    void SetShopItemButton(const Engine::Sprite& itemSprite);
    /// Unlocked: the item is worn at once; locked: the Epic advertisement.
    virtual void OnButtonClicked();
    /// The rewarded video of "claim_epic_object_rewarded" (ignored while an advertisement buy is pending).
    void ShowRewarded();
    /// Watched: the item is unlocked and worn, and the tab is rebuilt. Not watched: nothing.
    void AfterClickingTheButton(bool isWatched);
    void ChangeButtonSprite(bool isActive);
    virtual void OnOtherButtonClicked();
    virtual void SetSelected() {}
    virtual void SetUnselected() {}
    virtual void SetLocked();
    virtual void SetUnlocked();

    BaseUpgradeableObject* Item() const { return _baseUpgradeableObject; }
    TabButtonController* Tab() const { return _tabButtonController.get(); }
    Engine::Button* Button() const { return _button.get(); }
    Engine::Image* AdImage() const { return _adImage.get(); }
    Engine::Image* ItemImage() const { return _itemImage.get(); }
    Engine::Image* ButtonImage() const { return _buttonImage.get(); }

    static void Describe(Engine::TypeBuilder<BaseButtonController>& t);

protected:
    void ShowButtonSprite(const Engine::Sprite& sprite, bool nativeSize);
    bool IsDestroyItem() const;

    Engine::Ref<TabButtonController> _tabButtonController;
    // Owned by its category asset, which outlives the scene's buttons.
    BaseUpgradeableObject* _baseUpgradeableObject = nullptr;
    Engine::Ref<Engine::Button> _button;
    Engine::Ref<Engine::Image> _adImage;
    Engine::Ref<Engine::Image> _itemImage;
    Engine::Ref<Engine::Image> _buttonImage;
    Engine::Sprite _normalSprite;
    Engine::Sprite _activeButtonSprite;
    Engine::Sprite _deactiveButtonSprite;
    Engine::EventHandle _clickHandle;
};

class ShopAccessoryItemButtonController : public BaseButtonController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.ShopAccessoryItemButtonController";
    void Initialize(TabButtonController* tabButtonController, BaseUpgradeableObject* baseUpgradeableObject) override;
    /// Marks the worn item; the destroy item clears every accessory, any other worn item clears the destroy item.
    void SetSelected() override;
    void SetUnselected() override;
    /// The picture is tinted black.
    void SetLocked() override;
    /// The picture is shown as drawn.
    void SetUnlocked() override;
    static void Describe(Engine::TypeBuilder<ShopAccessoryItemButtonController>& t);

private:
    Engine::Ref<Engine::Image> _selectedImage;
};

class ShopColorItemButtonController : public BaseButtonController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.ShopColorItemButtonController";
    /// Only a locked Epic colour can be tapped.
    void Initialize(TabButtonController* tabButtonController, BaseUpgradeableObject* baseUpgradeableObject) override;
    /// The base tap, then the button is no longer interactable.
    void OnButtonClicked() override;
    void SetLocked() override;
    void SetUnlocked() override;
    static void Describe(Engine::TypeBuilder<ShopColorItemButtonController>& t);

private:
    Engine::Ref<Engine::Image> _lockImage;
};

/// A tab button of a page: shows its tier's items as buttons while it is the page's shown tab.
class TabButtonController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.TabButtonController";

    void Initialize(BaseShopController* baseShopController, const TabData& tabData, Engine::Transform* shopItemParent,
                    BaseButtonController* baseButtonController);
    /// Rebuilds the item buttons, shows the tab as active and tells the page.
    void OnButtonClicked();
    /// Destroys the item buttons, then creates one per item of the tab's tier and part, in list order.
    void CreateShopItems();
    /// The items of the tab's tier from the colour or accessory lists of the upgrade service.
    std::vector<BaseUpgradeableObject*> GetTabAccessoryShopItemData() const;
    void ChangeButtonSprite(bool isActive);
    /// Destroys the item buttons and shows the tab as inactive.
    void OnOtherButtonClicked();
    void ClearButtonList(std::vector<Engine::Ref<BaseButtonController>>& baseButtonList);
    /// An item changed: the buttons are rebuilt.
    void OnShopItemButtonClick(BaseButtonController* clickedBaseButtonController);

    const TabData& Data() const { return _tabData; }
    BaseShopController* Page() const { return _baseShopController.get(); }
    Engine::Button* Button() const { return _button.get(); }
    Engine::Image* ButtonImage() const { return _buttonImage.get(); }
    const std::vector<Engine::Ref<BaseButtonController>>& ItemButtons() const { return _shopItemButtonControllerList; }

    static void Describe(Engine::TypeBuilder<TabButtonController>& t);

private:
    TabData _tabData;
    Engine::Ref<Engine::TextLabel> _tabName;
    Engine::Ref<Engine::Transform> _shopItemParent;
    Engine::Ref<Engine::Button> _button;
    Engine::Ref<Engine::Image> _buttonImage;
    Engine::Ref<BaseShopController> _baseShopController;
    Engine::Ref<BaseButtonController> _baseShopItemButtonControllerTemplate;
    Engine::Sprite _activeButtonSprite;
    Engine::Sprite _deactiveButtonSprite;
    std::vector<Engine::Ref<BaseButtonController>> _shopItemButtonControllerList;
    Engine::EventHandle _clickHandle;
};

/// The home menu's shop button with its badge.
class ShopButtonController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.ShopButtonController";
    /// The button's click runs buttonClickAction.
    void Initialize(std::function<void()> buttonClickAction);
    /// The badge shows while some locked Good item, colour or accessory, is affordable.
    void SetNotificationActive();
    Engine::Button* Button() const { return _button.get(); }
    Engine::Image* InfoIndicatorImage() const { return _infoIndicatorImage.get(); }
    static void Describe(Engine::TypeBuilder<ShopButtonController>& t);

private:
    Engine::Ref<Engine::Button> _button;
    Engine::Ref<Engine::Image> _infoIndicatorImage;
    Engine::EventHandle _clickHandle;
};

/// The random buy and the advertisement buy button.
class PurchaseButtonController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.PurchaseButtonController";
    void ActivateButton();
    void DeactivateButton();
    Engine::Button* Button() const { return _button.get(); }
    Engine::TextLabel* PriceText() const { return _priceText.get(); }
    static void Describe(Engine::TypeBuilder<PurchaseButtonController>& t);

private:
    Engine::Ref<Engine::Button> _button;
    Engine::Ref<Engine::TextLabel> _priceText;
    Engine::Sprite _enableSprite;
    Engine::Sprite _disableSprite;
};

/// A page of the shop (colour or accessory): its header button, its tabs and where their buttons go.
class BaseShopController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.BaseShopController";

    /// Stores the screen and binds the header button (when set).
    virtual void Initialize(ShopPanelController* shopPanelController);
    /// Makes this page the screen's active page.
    virtual void OnMarketButtonClicked();
    /// The shown tab: an Epic tab shows the information, a Good tab the buy buttons; the other tabs reset.
    virtual void OnTabButtonClicked(TabButtonController* clickedTabButtonController);
    /// Every tab resets, then the tab buttons are destroyed.
    void OnOtherMarketButtonClicked();
    /// Replaces the tab buttons with one per tab data, in order.
    void CreateTabButtons(const std::vector<TabData>& tabDataList);
    /// The page's part.
    virtual ::HalvixGames::ShopPart ShopPart() const { return ::HalvixGames::ShopPart::Accessory; }

    ShopPanelController* Screen() const { return _shopPanelController.get(); }
    TabButtonController* ActiveTab() const { return _activeTabButtonController.get(); }
    const std::vector<Engine::Ref<TabButtonController>>& Tabs() const { return _tabButtonControllerList; }
    Engine::Button* MarketButton() const { return _marketButton.get(); }

    static void Describe(Engine::TypeBuilder<BaseShopController>& t);

protected:
    /// Opening a page of part P (both kinds): nothing when already active; else the screen switches, the
    /// buy buttons refresh and the tabs are created, the first one shown.
    void OpenPage();

    Engine::Ref<ShopPanelController> _shopPanelController;
    Engine::Ref<Engine::Button> _marketButton;
    Engine::Ref<Engine::Transform> _shopItemParent;
    Engine::Ref<Engine::Transform> _tabButtonParent;
    Engine::Ref<TabButtonController> _activeTabButtonController;
    Engine::Ref<TabButtonController> _tabButtonControllerTemplate;
    Engine::Ref<BaseButtonController> _baseShopItemButtonControllerTemplate;
    Engine::Ref<Engine::GameObject> _purchaseInfoParent;
    Engine::Ref<Engine::GameObject> _purchaseButtonParent;
    std::vector<Engine::Ref<TabButtonController>> _tabButtonControllerList;
    Engine::EventHandle _marketHandle;
};

class ShopColorController : public BaseShopController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.ShopColorController";
    void Initialize(ShopPanelController* shopPanelController) override;
    void OnMarketButtonClicked() override;
    ::HalvixGames::ShopPart ShopPart() const override { return ::HalvixGames::ShopPart::Color; }
    static void Describe(Engine::TypeBuilder<ShopColorController>& t);
};

class ShopAccessoryController : public BaseShopController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.ShopAccessoryController";
    void Initialize(ShopPanelController* shopPanelController) override;
    void OnMarketButtonClicked() override;
    ::HalvixGames::ShopPart ShopPart() const override { return ::HalvixGames::ShopPart::Accessory; }
    static void Describe(Engine::TypeBuilder<ShopAccessoryController>& t);
};

/// The showcase: a character that wears the runner's hair while the shop is open, seen by a camera of its own.
class ShopGameState : public BaseGameState {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.ShopGameState";
    static constexpr int kShowcaseLayer = 7;

    /// Shows the camera (detached, keeping its place) and the character (on layer 7, posing), and seats the
    /// runner's hair root on the character, remembering where it was.
    void OnEnter() override;
    /// Hands the hair root back exactly as it was, then destroys the camera and the showcase.
    void OnExit() override;

    ::HalvixGames::CarrierController* CarrierController() const { return carrierController.get(); }
    Engine::GameObject* HairParent() const { return hairParent.get(); }

    static void Describe(Engine::TypeBuilder<ShopGameState>& t);

private:
    Engine::Ref<::HalvixGames::CarrierController> carrierController;
    Engine::Ref<Engine::GameObject> characterRenderCamera;
    Engine::Ref<Engine::GameObject> hairParent;
    Engine::Vector3 oldHairParentPos;
    Engine::Quaternion oldHairRotation;
    Engine::Vector3 oldHairScale{1, 1, 1};
    Engine::Ref<Engine::Transform> oldTransformParent;
    bool entered = false;
};

/// The shop screen.
class ShopPanelController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ShopSystem.ShopPanelController";
    static constexpr std::string_view kGoodPlacement = "claim_good_object_rewarded";
    /// The random buy's label when no item can be bought.
    static constexpr float kNoItemPrice = 500.0f;

    /// Wires the pages and the buttons.
    void Awake() override;
    /// Shows the shop button's badge as the stored cosmetics and money stand when the scene starts.
    void Start() override;
    void Initialize();
    /// Opens the shop (the shop button): content, background and back button shown, the listed objects
    /// hidden, the first page opened, a showcase made, the badge refreshed. Nothing when already open.
    void ActivateShop();
    /// Closes the shop (the back button). Nothing when not open.
    void DeactivateShop();
    /// Makes the given page active; every other page resets.
    void OnMarketButtonClicked(BaseShopController* clickedBaseShopController);
    /// Chooses the random buy's item among the affordable locked Good items of the part, shows its price
    /// (500 when there is none) and enables the button exactly when there is one.
    void SetRandomPurchaseButtonActiveness(::HalvixGames::ShopPart shopPart);
    /// Enabled while a Good item of the part is locked and the money covers the part's advertisement price.
    void SetAdPurchaseButtonActiveness(::HalvixGames::ShopPart shopPart);
    void SetAdPurchaseButtonsPrice(float price);
    void SetRandomPurchaseButtonPrice(float price);
    void OnAdPurchaseButtonClicked() { WatchAdButtonTap(); }
    /// The advertisement buy: a random locked Good item of the page is chosen, then the rewarded video of
    /// "claim_good_object_rewarded". Ignored while an advertisement buy is pending.
    void WatchAdButtonTap();
    void RewardedGetButtonTapWatchedRewarded(bool isWatched);
    /// The random buy: the item the label shows is unlocked and worn, and its price taken.
    void OnRandomPurchaseButtonClicked();

    /// The advertisement price of a part (framework settings; a bad value keeps 1000).
    static float AdPrice(::HalvixGames::ShopPart shopPart);
    /// The part of the page shown now (Accessory when none).
    ::HalvixGames::ShopPart ActivePart() const;
    /// Unlocks the item, makes it its category's active item (an accessory first takes the "wear nothing"
    /// choice off) and has the runner wear it.
    void UnlockAndWear(BaseUpgradeableObject* item);
    /// True while an advertisement buy waits for its answer.
    bool IsAdButtonClicked() const { return _isAdButtonClicked; }
    void SetIsAdButtonClicked(bool value) { _isAdButtonClicked = value; }
    bool IsOpen() const { return _isOpen; }
    BaseShopController* ActiveBaseShopController() const { return _activeBaseShopController.get(); }
    const std::vector<Engine::Ref<BaseShopController>>& BaseShopControllerList() const { return _baseShopControllerList; }
    ShopTabData* GetShopTabData() const { return _shopTabData.get(); }
    ShopButtonController* GetShopButtonController() const { return _shopButtonController.get(); }
    PurchaseButtonController* AdPurchaseButtonController() const { return _adPurchaseButtonController.get(); }
    PurchaseButtonController* RandomPurchaseButtonController() const { return _randomPurchaseButtonController.get(); }
    ShopGameState* SpawnedShopGameState() const { return spawnedShopGameState.get(); }
    /// The item the random buy will take (null when none is affordable).
    BaseUpgradeableObject* RandomPurchaseItem() const { return randomPurchaseItem; }

    /// Raised with the item and how it was had ("money", "ad", "epic ad", "choice") once a change is complete
    /// (the money taken).
    Engine::Event<BaseUpgradeableObject*, std::string_view>& ItemBought() { return itemBought; }
    /// Raised when the shop opens (true) and closes (false).
    Engine::Event<bool>& OpenChanged() { return openChanged; }

    static void Describe(Engine::TypeBuilder<ShopPanelController>& t);

private:
    void RefreshAfterBuy(::HalvixGames::ShopPart shopPart, bool adFirst);

    bool _isAdButtonClicked = false;
    Engine::Ref<Engine::GameObject> _backgroundObject;
    Engine::Ref<ShopTabData> _shopTabData;
    std::vector<Engine::Ref<Engine::GameObject>> _openCloseObjectList;
    Engine::Ref<BaseShopController> _activeBaseShopController;
    std::vector<Engine::Ref<BaseShopController>> _baseShopControllerList;
    Engine::Ref<Engine::Button> _backButton;
    Engine::Ref<ShopButtonController> _shopButtonController;
    Engine::Ref<PurchaseButtonController> _adPurchaseButtonController;
    Engine::Ref<PurchaseButtonController> _randomPurchaseButtonController;
    Engine::Ref<Engine::GameObject> _content;
    Engine::Ref<ShopGameState> shopGameStateTemplate;
    Engine::Ref<ShopGameState> spawnedShopGameState;
    BaseUpgradeableObject* selectRandomUpgradeableObject = nullptr;
    BaseUpgradeableObject* randomPurchaseItem = nullptr;
    bool _isOpen = false;
    bool _initialized = false;
    Engine::Event<BaseUpgradeableObject*, std::string_view> itemBought;
    Engine::Event<bool> openChanged;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::TabData);
HX_REGISTER(HalvixGames::ShopTabData);
HX_REGISTER(HalvixGames::BaseShopItemData);
HX_REGISTER(HalvixGames::ShopAccessoryItemData);
HX_REGISTER(HalvixGames::ShopColorItemData);
HX_REGISTER(HalvixGames::TabShopItemData);
HX_REGISTER(HalvixGames::BaseButtonController);
HX_REGISTER(HalvixGames::ShopAccessoryItemButtonController);
HX_REGISTER(HalvixGames::ShopColorItemButtonController);
HX_REGISTER(HalvixGames::TabButtonController);
HX_REGISTER(HalvixGames::ShopButtonController);
HX_REGISTER(HalvixGames::PurchaseButtonController);
HX_REGISTER(HalvixGames::BaseShopController);
HX_REGISTER(HalvixGames::ShopColorController);
HX_REGISTER(HalvixGames::ShopAccessoryController);
HX_REGISTER(HalvixGames::ShopGameState);
HX_REGISTER(HalvixGames::ShopPanelController);
