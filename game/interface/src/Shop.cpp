/*
 * Runs the shop screen: pages hold tabs, tabs hold item buttons, and the panel at the top owns the
 * buy buttons, the open state and the showcase. A tap travels upwards from button to tab to page
 * to panel, which closes the siblings and refreshes prices. Buying by item button, by
 * advertisement or by money ends in the same unlock-and-wear step, after which the active tab
 * rebuilds its items from the upgrade service. One flag on the panel lets a single advertisement
 * request run at a time. Pages must be initialized with their panel before they can open.
 */
#include "interface/Shop.h"

#include <cmath>
#include <string>
#include <utility>

#include "economy/Currency.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/template.h"
#include "engine/text.h"
#include "foundation/GameManager.h"
#include "foundation/Halvix.h"
#include "foundation/VectorExtensions.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "minigames/CarrierController.h"
#include "runner/BasePlayerController.h"
#include "runner/PlayerHairController.h"

namespace HalvixGames {

namespace {
// Stands in for a configured advertisement price that is negative or not finite; see AdPrice.
constexpr float kDefaultAdPrice = 1000.0f;
constexpr std::string_view kMoneyKey = "Money";

// Each message carries the panel's type name, even when a button, tab or page reports it, so one
// search finds all of the shop's errors.
void LogShop(const std::string& what) { Engine::Debug::LogError(std::string(ShopPanelController::kTypeName) + ": " + what); }

// Logs when the service is missing, so callers need only a silent null check. Code that treats a
// missing service as normal calls Halvix::GetService directly instead.
CharacterUpgradeService* Upgrades() {
    CharacterUpgradeService* service = Halvix::GetService<CharacterUpgradeService>();
    if (service == nullptr) LogShop("no character upgrade service; the shop has nothing to show.");
    return service;
}

HalvixCurrency* Money() {
    CurrencyService* currencies = Halvix::GetService<CurrencyService>();
    HalvixCurrency* money = currencies != nullptr ? currencies->GetCurrency(kMoneyKey) : nullptr;
    if (money == nullptr) LogShop("no \"Money\" currency; nothing is charged.");
    return money;
}

// The new balance is the current one minus the price: 1500 with a price of 1000 becomes 500.
// Without a Money currency the step is skipped, and Money has already logged why.
void TakeMoney(double price) {
    if (HalvixCurrency* money = Money()) money->SetCurrency(money->Currency() - price, false);
}

// An empty reference is ignored, so optional scene objects may be left unassigned.
void SetShown(const Engine::Ref<Engine::GameObject>& object, bool shown) {
    if (Engine::GameObject* go = object.get()) go->SetActive(shown);
}

void ShowImageSprite(Engine::Image* image, const Engine::Sprite& sprite, bool nativeSize) {
    if (image == nullptr) return;
    image->SetSprite(sprite);
    if (nativeSize) image->SetNativeSize();
}

// The "wear nothing" choice is an ordinary list item told apart by its ID alone. Null counts as a
// normal item, so callers need no check of their own.
bool IsDestroyAccessoryItem(const BaseUpgradeableObject* item) {
    return item != nullptr && item->ObjectID() == CharacterUpgradeService::kDestroyItemId;
}
}  // namespace

// --- TabData / ShopTabData ---

void TabData::Describe(Engine::TypeBuilder<TabData>& t) {
    // The field names are plain strings: renaming a C++ member does not rename them, so the two
    // have to be changed deliberately.
    t.Name(std::string(kTypeName))
        .Field("_name", &TabData::_name)
        .Field("_shopPart", &TabData::_shopPart)
        .Field("_shopType", &TabData::_shopType);
}

void BaseShopItemData::Describe(Engine::TypeBuilder<BaseShopItemData>& t) {
    t.Name(std::string(kTypeName))
        .Field("_id", &BaseShopItemData::_id)
        .Field("_price", &BaseShopItemData::_price)
        .Field("_activeItemSprite", &BaseShopItemData::_activeItemSprite);
}

void ShopAccessoryItemData::Describe(Engine::TypeBuilder<ShopAccessoryItemData>& t) {
    t.Name(std::string(kTypeName)).Base<BaseShopItemData>();
}

void ShopColorItemData::Describe(Engine::TypeBuilder<ShopColorItemData>& t) {
    t.Name(std::string(kTypeName)).Base<BaseShopItemData>();
}

void TabShopItemData::Describe(Engine::TypeBuilder<TabShopItemData>& t) {
    t.Name(std::string(kTypeName))
        .Field("_tabId", &TabShopItemData::_tabId)
        .Field("_shopItemDataList", &TabShopItemData::_shopItemDataList);
}

void ShopTabData::Describe(Engine::TypeBuilder<ShopTabData>& t) {
    t.Name(std::string(kTypeName))
        .Field("_colorTabDataList", &ShopTabData::_colorTabDataList)
        .Field("_accessoryTabDataList", &ShopTabData::_accessoryTabDataList);
}

// --- BaseButtonController ---

void BaseButtonController::Initialize(TabButtonController* tabButtonController, BaseUpgradeableObject* baseUpgradeableObject) {
    // Both pointers are stored before anything else because the state calls below are overridden
    // in subclasses and read them, for example through IsDestroyItem. With a null item the button
    // keeps its template look and gets no click handler.
    _tabButtonController = tabButtonController;
    _baseUpgradeableObject = baseUpgradeableObject;
    if (baseUpgradeableObject == nullptr) return;
    // Named after the item, so a finger script can tap it.
    gameObject()->SetName("Item" + BaseUpgradeableObject::ItemKey(baseUpgradeableObject->ObjectID()));
    SetShopItemButton(baseUpgradeableObject->ShopSprite());
    // The lock state comes before the selection state. SetLocked and SetUnlocked set the sprite
    // and whether the button can be tapped; the selection step then adds its own marks on top.
    if (baseUpgradeableObject->IsUnlocked())
        SetUnlocked();
    else
        SetLocked();
    if (baseUpgradeableObject->IsActive())
        SetSelected();
    else
        SetUnselected();
    // SetLocked has just switched the button off, but a locked item on an Epic tab is obtained by
    // tapping it and watching an advertisement. It is therefore switched on again here and shows
    // the advertisement mark, so this block has to follow the lock step.
    if (tabButtonController != nullptr && tabButtonController->Data().ShopType() == ShopType::Epic &&
        !baseUpgradeableObject->IsUnlocked()) {
        if (Engine::Button* b = _button.get()) b->SetInteractable(true);
        if (Engine::Image* ad = _adImage.get()) ad->SetEnabled(true);
    }
    if (Engine::Button* b = _button.get()) {
        // Dropping the earlier handler first keeps one tap from running twice when Initialize is
        // called again on the same button.
        b->onClick().Unsubscribe(_clickHandle);
        const Engine::Ref<BaseButtonController> self(this);
        _clickHandle = b->onClick().Subscribe([self] {
            if (BaseButtonController* me = self.get()) me->OnButtonClicked();
        });
    }
}

void BaseButtonController::SetShopItemButton(const Engine::Sprite& itemSprite) { ShowImageSprite(_itemImage.get(), itemSprite, true); }

void BaseButtonController::OnButtonClicked() {
    if (_baseUpgradeableObject == nullptr) return;
    // An unlocked item needs no advertisement, so it goes straight to the same step that a watched
    // advertisement leads to, with true as the answer.
    if (_baseUpgradeableObject->IsUnlocked())
        AfterClickingTheButton(true);
    else
        ShowRewarded();
}

namespace {
// Walks from tab to page to panel and gives null as soon as one link is missing, so callers check
// just the result.
ShopPanelController* ScreenOf(const TabButtonController* tab) {
    const BaseShopController* page = tab != nullptr ? tab->Page() : nullptr;
    return page != nullptr ? page->Screen() : nullptr;
}
}  // namespace

void BaseButtonController::ShowRewarded() {
    ShopPanelController* screen = ScreenOf(_tabButtonController.get());
    if (screen == nullptr || _baseUpgradeableObject == nullptr) return;
    if (screen->IsAdButtonClicked()) return;  // an advertisement buy is already waiting for its answer
    GameManager* manager = Halvix::GetService<GameManager>();
    if (manager == nullptr) {
        LogShop("no game manager; the Epic item's advertisement is not shown.");
        return;
    }
    // Set before the request goes out: an answer that arrives while ShowRewarded is still running
    // then clears the flag, and nothing sets it again afterwards. The panel's own advertisement
    // buy tests the same flag, so the two block each other.
    screen->SetIsAdButtonClicked(true);
    const Engine::Ref<BaseButtonController> self(this);
    // The panel is held apart from the button because tabs can be rebuilt while the advertisement
    // runs. The flag is then still released even if this button no longer exists, and only the
    // unlock is dropped.
    const Engine::Ref<ShopPanelController> screenRef(screen);
    manager->ShowRewarded(kEpicPlacement,
                          GameManager::PlacementParameters(kEpicPlacement, std::pair<std::string, Framework::Analytics::ParamValue>(
                                                                               "epicObjectName", _baseUpgradeableObject->ObjectID())),
                          [self, screenRef](bool isWatched) {
                              if (ShopPanelController* s = screenRef.get()) s->SetIsAdButtonClicked(false);
                              if (BaseButtonController* me = self.get()) me->AfterClickingTheButton(isWatched);
                          });
}

void BaseButtonController::AfterClickingTheButton(bool isWatched) {
    // An advertisement that was not watched to the end changes nothing: the item stays locked and
    // the list stays as it is.
    if (!isWatched || _baseUpgradeableObject == nullptr) return;
    ChangeButtonSprite(true);
    if (Engine::Image* ad = _adImage.get()) ad->SetEnabled(false);
    TabButtonController* tab = _tabButtonController.get();
    if (ShopPanelController* screen = ScreenOf(tab)) {
        // Read before UnlockAndWear, which unlocks the item; afterwards a fresh Epic unlock could
        // not be told from a plain choice, and listeners would get "choice" for both.
        const bool wasUnlocked = _baseUpgradeableObject->IsUnlocked();
        screen->UnlockAndWear(_baseUpgradeableObject);
        screen->ItemBought().Raise(_baseUpgradeableObject, wasUnlocked ? "choice" : "epic ad");
    }
    if (tab == nullptr) return;
    // The tab rebuilds its item list, which replaces this button with a new one showing the
    // current lock and selection state. Code after this point should not expect this button to
    // remain in the list.
    tab->OnButtonClicked();
    tab->OnShopItemButtonClick(this);
}

void BaseButtonController::ShowButtonSprite(const Engine::Sprite& sprite, bool nativeSize) {
    ShowImageSprite(_buttonImage.get(), sprite, nativeSize);
}

void BaseButtonController::ChangeButtonSprite(bool isActive) { ShowButtonSprite(isActive ? _activeButtonSprite : _deactiveButtonSprite, true); }
void BaseButtonController::OnOtherButtonClicked() { ChangeButtonSprite(false); }

// Turns tapping off as well as changing the sprite. Initialize and the colour subclass adjust
// tapping afterwards, so an override has to call this first and make its own changes later.
void BaseButtonController::SetLocked() {
    ShowButtonSprite(_deactiveButtonSprite, true);
    if (Engine::Button* b = _button.get()) b->SetInteractable(false);
}

void BaseButtonController::SetUnlocked() {
    ShowButtonSprite(_activeButtonSprite, true);
    if (Engine::Button* b = _button.get()) b->SetInteractable(true);
}

bool BaseButtonController::IsDestroyItem() const { return IsDestroyAccessoryItem(_baseUpgradeableObject); }

void BaseButtonController::Describe(Engine::TypeBuilder<BaseButtonController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_button", &BaseButtonController::_button)
        .Field("_adImage", &BaseButtonController::_adImage)
        .Field("_itemImage", &BaseButtonController::_itemImage)
        .Field("_buttonImage", &BaseButtonController::_buttonImage)
        .Field("_normalSprite", &BaseButtonController::_normalSprite)
        .Field("_activeButtonSprite", &BaseButtonController::_activeButtonSprite)
        .Field("_deactiveButtonSprite", &BaseButtonController::_deactiveButtonSprite);
}

// --- ShopAccessoryItemButtonController ---

void ShopAccessoryItemButtonController::Initialize(TabButtonController* tab, BaseUpgradeableObject* item) {
    BaseButtonController::Initialize(tab, item);
    // The base has already put a locked or unlocked sprite on the button; the "wear nothing" entry
    // replaces it with its own and keeps the size set before.
    if (IsDestroyItem()) ShowButtonSprite(_normalSprite, false);
}

// Runs while the list is being built as well as after a choice, because Initialize calls it for
// the active item. Each rebuild therefore reports to the service again whether "wear nothing" is
// the current choice, so the calls here should stay harmless when repeated.
void ShopAccessoryItemButtonController::SetSelected() {
    BaseButtonController::SetSelected();
    if (Engine::Image* selected = _selectedImage.get()) selected->SetEnabled(true);
    CharacterUpgradeService* service = Halvix::GetService<CharacterUpgradeService>();
    if (service == nullptr) return;
    if (IsDestroyItem())
        service->DestroyAccessoriesButtonClicked();
    else
        service->DestroyAccessoriesButtonDisabled();
}

void ShopAccessoryItemButtonController::SetUnselected() {
    BaseButtonController::SetUnselected();
    if (Engine::Image* selected = _selectedImage.get()) selected->SetEnabled(false);
}

// A locked accessory has its picture tinted black, and SetUnlocked puts white back. The two have
// to stay a pair, since either may run on the same button.
void ShopAccessoryItemButtonController::SetLocked() {
    BaseButtonController::SetLocked();
    if (Engine::Image* picture = _itemImage.get()) picture->SetColor(Engine::Color::black);
}

void ShopAccessoryItemButtonController::SetUnlocked() {
    BaseButtonController::SetUnlocked();
    if (Engine::Image* picture = _itemImage.get()) picture->SetColor(Engine::Color::white);
}

void ShopAccessoryItemButtonController::Describe(Engine::TypeBuilder<ShopAccessoryItemButtonController>& t) {
    t.Name(std::string(kTypeName)).Base<BaseButtonController>().Field("_selectedImage", &ShopAccessoryItemButtonController::_selectedImage);
}

// --- ShopColorItemButtonController ---

void ShopColorItemButtonController::Initialize(TabButtonController* tab, BaseUpgradeableObject* item) {
    BaseButtonController::Initialize(tab, item);
    Engine::Button* b = _button.get();
    if (b == nullptr || item == nullptr) return;
    // Overrides what the base decided about tapping. A colour on a normal tab cannot be tapped at
    // all and is obtained through the panel's buy buttons; an Epic colour can be tapped just while
    // it is locked, to start its advertisement. This has to run after the base Initialize, or the
    // base would undo it.
    if (item->ShopType() == ShopType::Epic)
        b->SetInteractable(!item->IsUnlocked());
    else
        b->SetInteractable(false);
}

void ShopColorItemButtonController::OnButtonClicked() {
    BaseButtonController::OnButtonClicked();
    // Blocks a second tap on this same button. For an Epic item the base call may return before
    // the advertisement has been answered.
    if (Engine::Button* b = _button.get()) b->SetInteractable(false);
}

void ShopColorItemButtonController::SetLocked() {
    BaseButtonController::SetLocked();
    if (Engine::Image* lock = _lockImage.get()) lock->SetEnabled(true);
    // Replaces the inactive sprite the base has just set: a colour keeps its active look even when
    // locked, and the lock image alone shows the difference. Passing false leaves the image size
    // as the base call set it.
    ShowButtonSprite(_activeButtonSprite, false);
}

void ShopColorItemButtonController::SetUnlocked() {
    BaseButtonController::SetUnlocked();
    if (Engine::Image* lock = _lockImage.get()) lock->SetEnabled(false);
    ShowButtonSprite(_activeButtonSprite, false);
}

void ShopColorItemButtonController::Describe(Engine::TypeBuilder<ShopColorItemButtonController>& t) {
    t.Name(std::string(kTypeName)).Base<BaseButtonController>().Field("_lockImage", &ShopColorItemButtonController::_lockImage);
}

// --- TabButtonController ---

void TabButtonController::Initialize(BaseShopController* baseShopController, const TabData& tabData, Engine::Transform* shopItemParent,
                                     BaseButtonController* baseButtonController) {
    _baseShopController = baseShopController;
    _tabData = tabData;
    _shopItemParent = shopItemParent;
    _baseShopItemButtonControllerTemplate = baseButtonController;
    if (Engine::TextLabel* label = _tabName.get()) label->SetText(tabData.Name());
    // Named after the tab, so a finger script can tap it ("TabGood", "TabEpic").
    gameObject()->SetName("Tab" + tabData.Name());
    // Just forgets the references and destroys no buttons; ClearButtonList is the call that
    // removes the objects too.
    _shopItemButtonControllerList.clear();
    if (Engine::Button* b = _button.get()) {
        b->onClick().Unsubscribe(_clickHandle);
        const Engine::Ref<TabButtonController> self(this);
        _clickHandle = b->onClick().Subscribe([self] {
            if (TabButtonController* me = self.get()) me->OnButtonClicked();
        });
    }
}

// Opens the tab: builds its items, marks it active, then tells the page, which closes the other
// tabs. OpenPage and RefreshAfterBuy call it directly as well, so it doubles as "show this tab
// afresh" and has to work on a tab that is already open.
void TabButtonController::OnButtonClicked() {
    CreateShopItems();
    ChangeButtonSprite(true);
    if (BaseShopController* page = _baseShopController.get()) page->OnTabButtonClicked(this);
}

void TabButtonController::CreateShopItems() {
    // The old buttons go first, so repeated calls replace the list instead of growing it. This
    // also happens when the template is missing, which leaves the tab empty.
    ClearButtonList(_shopItemButtonControllerList);
    BaseButtonController* source = _baseShopItemButtonControllerTemplate.get();
    if (source == nullptr) {
        LogShop("tab \"" + _tabData.Name() + "\" has no item button template; it shows no items.");
        return;
    }
    // The list is asked for anew on each rebuild, so unlock and selection changes made since the
    // last one show up without updating single buttons.
    for (BaseUpgradeableObject* item : GetTabAccessoryShopItemData()) {
        BaseButtonController* button = Engine::Instantiate(source, _shopItemParent.get());
        if (button == nullptr) continue;
        button->Initialize(this, item);
        _shopItemButtonControllerList.emplace_back(button);
    }
}

std::vector<BaseUpgradeableObject*> TabButtonController::GetTabAccessoryShopItemData() const {
    const CharacterUpgradeService* service = Upgrades();
    // Without the upgrade service the tab has an empty list instead of failing; Upgrades has
    // logged the cause.
    return service != nullptr ? service->GetShopList(_tabData.ShopType(), _tabData.ShopPart()) : std::vector<BaseUpgradeableObject*>{};
}

void TabButtonController::ChangeButtonSprite(bool isActive) {
    ShowImageSprite(_buttonImage.get(), isActive ? _activeButtonSprite : _deactiveButtonSprite, true);
}

// Removes the item buttons too, not just the highlight, because all tabs of a page put their items
// under the same parent and would otherwise show them together.
void TabButtonController::OnOtherButtonClicked() {
    ClearButtonList(_shopItemButtonControllerList);
    ChangeButtonSprite(false);
}

void TabButtonController::ClearButtonList(std::vector<Engine::Ref<BaseButtonController>>& baseButtonList) {
    for (const Engine::Ref<BaseButtonController>& button : baseButtonList)
        if (BaseButtonController* b = button.get()) {
            // Out of look-ups at once, so a rebuild in the same frame never meets the old buttons.
            b->gameObject()->SetActive(false);
            Engine::Destroy(b->gameObject());
        }
    // The references are dropped along with the objects, so a later clear does not go over the
    // same buttons again.
    baseButtonList.clear();
}

void TabButtonController::OnShopItemButtonClick(BaseButtonController*) { CreateShopItems(); }

void TabButtonController::Describe(Engine::TypeBuilder<TabButtonController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_tabName", &TabButtonController::_tabName)
        .Field("_button", &TabButtonController::_button)
        .Field("_buttonImage", &TabButtonController::_buttonImage)
        .Field("_activeButtonSprite", &TabButtonController::_activeButtonSprite)
        .Field("_deactiveButtonSprite", &TabButtonController::_deactiveButtonSprite);
}

// --- ShopButtonController / PurchaseButtonController ---

void ShopButtonController::Initialize(std::function<void()> buttonClickAction) {
    // Takes the action from outside, so the button knows nothing of the panel. A second call
    // replaces the earlier action instead of adding to it.
    Engine::Button* b = _button.get();
    if (b == nullptr) {
        LogShop("the shop button has no button; the shop cannot be opened by a tap.");
        return;
    }
    b->onClick().Unsubscribe(_clickHandle);
    _clickHandle = b->onClick().Subscribe(std::move(buttonClickAction));
}

void ShopButtonController::SetNotificationActive() {
    Engine::Image* badge = _infoIndicatorImage.get();
    if (badge == nullptr) return;
    // Without money nothing is affordable: the badge stays off without asking every item.
    const CurrencyService* currencies = Halvix::HasService<CurrencyService>() ? Halvix::GetService<CurrencyService>() : nullptr;
    const bool hasMoney = currencies != nullptr && currencies->GetCurrency(kMoneyKey) != nullptr;
    const CharacterUpgradeService* service = hasMoney && Halvix::HasService<CharacterUpgradeService>() ? Halvix::GetService<CharacterUpgradeService>() : nullptr;
    // The badge is switched off explicitly when money or the service is missing, so an earlier
    // "on" does not linger after the state changes.
    badge->SetEnabled(service != nullptr && service->NotificationActiveControl());
}

void ShopButtonController::Describe(Engine::TypeBuilder<ShopButtonController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_button", &ShopButtonController::_button)
        .Field("_infoIndicatorImage", &ShopButtonController::_infoIndicatorImage);
}

// Sets tapping and sprite together, and DeactivateButton does the reverse. Going through this pair
// keeps the look from disagreeing with what a tap does.
void PurchaseButtonController::ActivateButton() {
    Engine::Button* b = _button.get();
    if (b == nullptr) return;
    b->SetInteractable(true);
    if (Engine::Image* image = b->image()) image->SetSprite(_enableSprite);
}

void PurchaseButtonController::DeactivateButton() {
    Engine::Button* b = _button.get();
    if (b == nullptr) return;
    b->SetInteractable(false);
    if (Engine::Image* image = b->image()) image->SetSprite(_disableSprite);
}

void PurchaseButtonController::Describe(Engine::TypeBuilder<PurchaseButtonController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_button", &PurchaseButtonController::_button)
        .Field("_priceText", &PurchaseButtonController::_priceText)
        .Field("_enableSprite", &PurchaseButtonController::_enableSprite)
        .Field("_disableSprite", &PurchaseButtonController::_disableSprite);
}

// --- pages ---

void BaseShopController::Initialize(ShopPanelController* shopPanelController) {
    // OpenPage gives up without a panel, so this has to run before the page can be opened; the
    // panel does it for its pages in its own Initialize.
    _shopPanelController = shopPanelController;
    _tabButtonControllerList.clear();
    if (Engine::Button* b = _marketButton.get()) {
        b->onClick().Unsubscribe(_marketHandle);
        const Engine::Ref<BaseShopController> self(this);
        _marketHandle = b->onClick().Subscribe([self] {
            if (BaseShopController* me = self.get()) me->OnMarketButtonClicked();
        });
    }
}

// This base step just reports the page to the panel, which makes it the active one and closes the
// others. The concrete pages override it with OpenPage, which calls back here by qualified name.
void BaseShopController::OnMarketButtonClicked() {
    if (ShopPanelController* screen = _shopPanelController.get()) screen->OnMarketButtonClicked(this);
}

void BaseShopController::OnTabButtonClicked(TabButtonController* clickedTabButtonController) {
    _activeTabButtonController = clickedTabButtonController;
    const bool epic = clickedTabButtonController != nullptr && clickedTabButtonController->Data().ShopType() == ShopType::Epic;
    // Exactly one of the two areas is visible: normal tabs show the buy buttons, Epic tabs show
    // the information instead, since their items are bought by tapping them. A null tab counts as
    // not Epic.
    SetShown(_purchaseButtonParent, !epic);
    SetShown(_purchaseInfoParent, epic);
    // The clicked tab is skipped because it has just built its items, and closing it here would
    // remove them again.
    for (const Engine::Ref<TabButtonController>& tab : _tabButtonControllerList)
        if (TabButtonController* other = tab.get(); other != nullptr && other != clickedTabButtonController) other->OnOtherButtonClicked();
}

void BaseShopController::OnOtherMarketButtonClicked() {
    // Items first, tabs second: item buttons hang under the shared item parent, not under their
    // tab, so destroying the tab objects alone would leave them on screen.
    for (const Engine::Ref<TabButtonController>& tab : _tabButtonControllerList)
        if (TabButtonController* t = tab.get()) t->OnOtherButtonClicked();
    for (const Engine::Ref<TabButtonController>& tab : _tabButtonControllerList)
        if (TabButtonController* t = tab.get()) Engine::Destroy(t->gameObject());
    _tabButtonControllerList.clear();
}

void BaseShopController::CreateTabButtons(const std::vector<TabData>& tabDataList) {
    // Tabs from an earlier opening are removed first, so opening the page again does not show them
    // twice.
    for (const Engine::Ref<TabButtonController>& tab : _tabButtonControllerList)
        if (TabButtonController* t = tab.get()) Engine::Destroy(t->gameObject());
    _tabButtonControllerList.clear();
    TabButtonController* source = _tabButtonControllerTemplate.get();
    BaseButtonController* itemTemplate = _baseShopItemButtonControllerTemplate.get();
    if (source == nullptr) {
        LogShop("page \"" + name() + "\" has no tab button template; it shows no tabs.");
        return;
    }
    for (const TabData& data : tabDataList) {
        TabButtonController* tab = Engine::Instantiate(source, _tabButtonParent.get());
        if (tab == nullptr) continue;
        if (itemTemplate != nullptr) tab->Initialize(this, data, _shopItemParent.get(), itemTemplate);
        _tabButtonControllerList.emplace_back(tab);
    }
}

void BaseShopController::OpenPage() {
    ShopPanelController* screen = _shopPanelController.get();
    // A tap on the page that is already active does nothing, so its tabs and the offered random
    // item stay as they are.
    if (screen == nullptr || screen->ActiveBaseShopController() == this) return;
    // The qualified name is needed: the plain call would reach the concrete page's override, which
    // calls OpenPage again without end. It comes early because it makes this page the active one,
    // and ActivePart and the closing of the other pages depend on that.
    BaseShopController::OnMarketButtonClicked();
    // Inside this class ShopPart names the member function, which hides the enum of the same name,
    // so the type has to be written with its full path.
    const ::HalvixGames::ShopPart part = ShopPart();
    screen->SetAdPurchaseButtonActiveness(part);
    screen->SetAdPurchaseButtonsPrice(ShopPanelController::AdPrice(part));
    // Chooses the random buy's item and shows its price.
    screen->SetRandomPurchaseButtonActiveness(part);
    ShopTabData* tabs = screen->GetShopTabData();
    if (tabs == nullptr) {
        LogShop("no shop tab data; the page shows no tabs.");
        return;
    }
    CreateTabButtons(part == ::HalvixGames::ShopPart::Color ? tabs->ColorTabDataList() : tabs->AccessoryTabDataList());
    TabButtonController* first = _tabButtonControllerList.empty() ? nullptr : _tabButtonControllerList.front().get();
    if (part == ::HalvixGames::ShopPart::Accessory) _activeTabButtonController = first;
    // Opens the first tab just as a tap would, which also sets it as the page's active tab and
    // shows the matching buy area.
    if (first != nullptr) first->OnButtonClicked();
}

void BaseShopController::Describe(Engine::TypeBuilder<BaseShopController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_marketButton", &BaseShopController::_marketButton)
        .Field("_shopItemParent", &BaseShopController::_shopItemParent)
        .Field("_tabButtonParent", &BaseShopController::_tabButtonParent)
        .Field("_tabButtonControllerTemplate", &BaseShopController::_tabButtonControllerTemplate)
        .Field("_baseShopItemButtonControllerTemplate", &BaseShopController::_baseShopItemButtonControllerTemplate)
        .Field("_purchaseInfoParent", &BaseShopController::_purchaseInfoParent)
        .Field("_purchaseButtonParent", &BaseShopController::_purchaseButtonParent);
}

void ShopColorController::Initialize(ShopPanelController* shopPanelController) { BaseShopController::Initialize(shopPanelController); }
void ShopColorController::OnMarketButtonClicked() { OpenPage(); }
void ShopColorController::Describe(Engine::TypeBuilder<ShopColorController>& t) { t.Name(std::string(kTypeName)).Base<BaseShopController>(); }

void ShopAccessoryController::Initialize(ShopPanelController* shopPanelController) { BaseShopController::Initialize(shopPanelController); }
void ShopAccessoryController::OnMarketButtonClicked() { OpenPage(); }
void ShopAccessoryController::Describe(Engine::TypeBuilder<ShopAccessoryController>& t) {
    t.Name(std::string(kTypeName)).Base<BaseShopController>();
}

// --- ShopGameState ---

void ShopGameState::OnEnter() {
    BaseGameState::OnEnter();
    if (Engine::GameObject* camera = characterRenderCamera.get()) {
        camera->SetActive(true);
        camera->transform()->SetParent(nullptr, true);
    }
    ::HalvixGames::CarrierController* character = carrierController.get();
    if (character != nullptr) {
        character->gameObject()->SetActive(true);
        TransformExtensions::SetLayer(character->transform(), kShowcaseLayer);
        character->ControlAnimation(CharacterAnimType::ForAccessoryPopup);
    }
    // The hair shown on the showcase character is the runner's own object, moved over rather than
    // copied. That is why its place is saved below and has to be restored in OnExit.
    const ::HalvixGames::BasePlayerController* runner = BasePlayerController();
    const PlayerHairController* hair = runner != nullptr ? runner->PlayerHairController() : nullptr;
    Engine::GameObject* root = hair != nullptr ? hair->HairParent() : nullptr;
    Engine::Transform* target = character != nullptr ? character->HairTargetTransform() : nullptr;
    // Returning here leaves the entered flag unset, so OnExit knows that no hair was moved and
    // restores nothing. The character and camera set up above still stay active.
    if (root == nullptr || target == nullptr) {
        LogShop("the showcase has no runner hair root or no character hair target; the hair stays on the runner.");
        return;
    }
    hairParent = root;
    Engine::Transform* t = root->transform();
    // Saved before the move, because local position, scale and rotation are relative to the parent
    // and would change their meaning once the parent changes.
    oldHairParentPos = t->localPosition();
    oldHairScale = t->localScale();
    oldHairRotation = t->localRotation();
    oldTransformParent = t->parent();
    t->SetParent(target, true);
    t->SetLocalPosition(Engine::Vector3(0, 0, 0));
    // Position and scale are set relative to the target, but this sets the rotation itself to
    // identity, so the hair does not take over the target's turn.
    t->SetRotation(Engine::Quaternion::identity);
    t->SetLocalScale(Engine::Vector3(1, 1, 1));
    entered = true;
}

void ShopGameState::OnExit() {
    BaseGameState::OnExit();
    // The hair may be gone by now, or may never have moved; both cases skip the restore.
    if (Engine::GameObject* root = hairParent.get(); root != nullptr && entered) {
        Engine::Transform* t = root->transform();
        // The old parent is put back before the saved values, since those are relative to it; the
        // other order would place the hair wrongly.
        t->SetParent(oldTransformParent.get(), false);
        t->SetLocalPosition(oldHairParentPos);
        t->SetLocalScale(oldHairScale);
        t->SetLocalRotation(oldHairRotation);
    }
    entered = false;
    hairParent = nullptr;
    // OnEnter took the camera out of this object's hierarchy, so destroying this object would not
    // remove it and it needs a call of its own.
    if (Engine::GameObject* camera = characterRenderCamera.get()) Engine::Destroy(camera);
    // The showcase ends its own life here, so each one serves a single opening; ActivateShop
    // creates a new one the next time.
    Engine::Destroy(gameObject());
}

void ShopGameState::Describe(Engine::TypeBuilder<ShopGameState>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseGameState>()
        .Field("carrierController", &ShopGameState::carrierController)
        .Field("characterRenderCamera", &ShopGameState::characterRenderCamera);
}

// --- ShopPanelController ---

void ShopPanelController::Awake() { Initialize(); }

void ShopPanelController::Start() {
    if (ShopButtonController* shopButton = _shopButtonController.get()) shopButton->SetNotificationActive();
}

void ShopPanelController::Initialize() {
    // The buttons below are subscribed without dropping an earlier handler, so a second run would
    // make each tap act twice. The guard lets Initialize be called from outside as well as from
    // Awake.
    if (_initialized) return;
    _initialized = true;
    // Pages receive the panel before the shop can be opened, since OpenPage does nothing without
    // it.
    for (const Engine::Ref<BaseShopController>& page : _baseShopControllerList)
        if (BaseShopController* p = page.get()) p->Initialize(this);
    const Engine::Ref<ShopPanelController> self(this);
    if (Engine::Button* back = _backButton.get())
        back->onClick().Subscribe([self] {
            if (ShopPanelController* me = self.get()) me->DeactivateShop();
        });
    if (ShopButtonController* shopButton = _shopButtonController.get())
        shopButton->Initialize([self] {
            if (ShopPanelController* me = self.get()) me->ActivateShop();
        });
    else
        LogShop("\"" + name() + "\" has no shop button; the shop cannot be opened by a tap.");
    if (PurchaseButtonController* ad = _adPurchaseButtonController.get(); ad != nullptr && ad->Button() != nullptr)
        ad->Button()->onClick().Subscribe([self] {
            if (ShopPanelController* me = self.get()) me->WatchAdButtonTap();
        });
    if (PurchaseButtonController* random = _randomPurchaseButtonController.get(); random != nullptr && random->Button() != nullptr)
        random->Button()->onClick().Subscribe([self] {
            if (ShopPanelController* me = self.get()) me->OnRandomPurchaseButtonClicked();
        });
}

void ShopPanelController::ActivateShop() {
    // Opening twice would create a second showcase, and the reference to the first would be lost.
    if (_isOpen) return;
    _isOpen = true;
    SetShown(_content, true);
    SetShown(_backgroundObject, true);
    if (Engine::Button* back = _backButton.get()) back->gameObject()->SetActive(true);
    // These objects are the reverse of the shop's content: hidden while it is open and shown again
    // by DeactivateShop.
    for (const Engine::Ref<Engine::GameObject>& entry : _openCloseObjectList) SetShown(entry, false);
    // Opens the first page as a tap on it would. If that page is still the active one from the
    // last visit, OpenPage returns at once and the tabs built then stay.
    if (!_baseShopControllerList.empty())
        if (BaseShopController* first = _baseShopControllerList.front().get()) first->OnMarketButtonClicked();
    if (const ShopGameState* source = shopGameStateTemplate.get()) {
        ShopGameState* showcase = Engine::Instantiate(source);
        spawnedShopGameState = showcase;
        if (showcase != nullptr) {
            // The runner is handed over before OnEnter, which reads it at once to find the hair.
            showcase->SetCharacter(Engine::FindObjectOfType<BasePlayerController>());
            showcase->OnEnter();
        }
    } else {
        LogShop("\"" + name() + "\" has no showcase template; the shop opens without a showcase.");
    }
    if (ShopButtonController* shopButton = _shopButtonController.get()) shopButton->SetNotificationActive();
    // Raised last, so listeners find the panel already open with its page and showcase in place.
    openChanged.Raise(true);
}

void ShopPanelController::DeactivateShop() {
    if (!_isOpen) return;
    _isOpen = false;
    SetShown(_content, false);
    SetShown(_backgroundObject, false);
    for (const Engine::Ref<Engine::GameObject>& entry : _openCloseObjectList) SetShown(entry, true);
    if (ShopButtonController* shopButton = _shopButtonController.get()) shopButton->SetNotificationActive();
    // OnExit moves the hair back to the runner and destroys the showcase, so the reference is
    // cleared right after and the next opening starts with a new one.
    if (ShopGameState* showcase = spawnedShopGameState.get()) showcase->OnExit();
    spawnedShopGameState = nullptr;
    if (Engine::Button* back = _backButton.get()) back->gameObject()->SetActive(false);
    openChanged.Raise(false);
}

void ShopPanelController::OnMarketButtonClicked(BaseShopController* clickedBaseShopController) {
    _activeBaseShopController = clickedBaseShopController;
    // The clicked page is skipped; closing it as well would throw away tabs it may still need.
    for (const Engine::Ref<BaseShopController>& page : _baseShopControllerList)
        if (BaseShopController* p = page.get(); p != nullptr && p != clickedBaseShopController) p->OnOtherMarketButtonClicked();
}

ShopPart ShopPanelController::ActivePart() const {
    // Whatever is not a colour page counts as Accessory, including no active page at all, so
    // callers get a usable part even before the first page opens.
    return dynamic_cast<const ShopColorController*>(_activeBaseShopController.get()) != nullptr ? ShopPart::Color : ShopPart::Accessory;
}

float ShopPanelController::AdPrice(ShopPart shopPart) {
    const HalvixFrameworkSettings& settings = Framework::HalvixFramework::Settings();
    const float price = shopPart == ShopPart::Accessory ? settings.AccessoryItemAdPrice() : settings.ColorItemAdPrice();
    // Zero is accepted as a price, while negative, infinite and NaN settings fall back. A setting
    // of 250 gives 250, 0 gives 0 and -5 gives 1000.
    return std::isfinite(price) && price >= 0.0f ? price : kDefaultAdPrice;
}

// Does more than switch the button: it draws the item that the next money buy will grant and
// stores it. Label, button state and purchase all use that one item, so calling this again can
// change the offer.
void ShopPanelController::SetRandomPurchaseButtonActiveness(ShopPart shopPart) {
    std::vector<BaseUpgradeableObject*> affordable;
    if (const CharacterUpgradeService* service = Upgrades())
        for (BaseUpgradeableObject* item : service->GetShopList(ShopType::Good, shopPart))
            if (item != nullptr && !item->IsUnlocked() && item->CanAfford()) affordable.push_back(item);
    // The upper bound passed is the list size, so the draw relies on Range leaving it out: three
    // items give index 0, 1 or 2. An empty list is handled first, because there would be nothing
    // to index.
    randomPurchaseItem = affordable.empty() ? nullptr
                                            : affordable[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(affordable.size())))];
    SetRandomPurchaseButtonPrice(randomPurchaseItem != nullptr ? randomPurchaseItem->Price() : kNoItemPrice);
    if (PurchaseButtonController* random = _randomPurchaseButtonController.get()) {
        if (randomPurchaseItem != nullptr)
            random->ActivateButton();
        else
            random->DeactivateButton();
    }
}

// The button is on when the service still reports something to upgrade in the Good group and the
// balance reaches the price, equality included: with a price of 1000, a balance of 1000 is enough
// and 999 is not. A missing currency counts as a balance of 0.
void ShopPanelController::SetAdPurchaseButtonActiveness(ShopPart shopPart) {
    PurchaseButtonController* ad = _adPurchaseButtonController.get();
    if (ad == nullptr) return;
    const CharacterUpgradeService* service = Halvix::GetService<CharacterUpgradeService>();
    const CurrencyService* currencies = Halvix::GetService<CurrencyService>();
    const HalvixCurrency* money = currencies != nullptr ? currencies->GetCurrency(0) : nullptr;
    const double amount = money != nullptr ? money->Currency() : 0.0;
    if (service != nullptr && service->CanUpgradeType(ShopType::Good, shopPart) && amount >= static_cast<double>(AdPrice(shopPart)))
        ad->ActivateButton();
    else
        ad->DeactivateButton();
}

void ShopPanelController::SetAdPurchaseButtonsPrice(float price) {
    if (PurchaseButtonController* ad = _adPurchaseButtonController.get())
        if (Engine::TextLabel* text = ad->PriceText()) text->SetText(Engine::ToText(price));
}

void ShopPanelController::SetRandomPurchaseButtonPrice(float price) {
    if (PurchaseButtonController* random = _randomPurchaseButtonController.get())
        if (Engine::TextLabel* text = random->PriceText()) text->SetText(Engine::ToText(price));
}

void ShopPanelController::WatchAdButtonTap() {
    if (_isAdButtonClicked) return;  // one request at a time
    CharacterUpgradeService* service = Upgrades();
    if (service == nullptr) return;
    // The item is drawn before the advertisement starts and remembered, so the name sent with the
    // placement is the one later granted.
    BaseUpgradeableObject* item = service->GetRandomUpgradeableObject(ShopType::Good, ActivePart());
    if (item == nullptr) return;
    GameManager* manager = Halvix::GetService<GameManager>();
    if (manager == nullptr) {
        LogShop("no game manager; the advertisement buy is not offered.");
        return;
    }
    selectRandomUpgradeableObject = item;
    // Set before the request for the same reason as in the item button: an answer that arrives
    // during the call has to find the flag set and be able to clear it.
    _isAdButtonClicked = true;
    const Engine::Ref<ShopPanelController> self(this);
    manager->ShowRewarded(kGoodPlacement,
                          GameManager::PlacementParameters(kGoodPlacement, std::pair<std::string, Framework::Analytics::ParamValue>(
                                                                               "claim_object_name", item->ObjectID())),
                          [self](bool isWatched) {
                              if (ShopPanelController* me = self.get()) me->RewardedGetButtonTapWatchedRewarded(isWatched);
                          });
}

void ShopPanelController::RewardedGetButtonTapWatchedRewarded(bool isWatched) {
    // Released whatever the answer was, so a cancelled advertisement does not block the next
    // request.
    _isAdButtonClicked = false;
    BaseUpgradeableObject* item = selectRandomUpgradeableObject;
    // The pending item is taken into a local and cleared at once, so a repeated answer finds null
    // and grants nothing.
    selectRandomUpgradeableObject = nullptr;
    if (!isWatched || item == nullptr) return;
    const ShopPart part = ActivePart();
    UnlockAndWear(item);
    TakeMoney(static_cast<double>(AdPrice(part)));
    itemBought.Raise(item, "ad");
    RefreshAfterBuy(part, true);
}

void ShopPanelController::OnRandomPurchaseButtonClicked() {
    const ShopPart part = ActivePart();
    BaseUpgradeableObject* item = randomPurchaseItem;
    // Checked again at the tap because money and unlocks may have changed since the draw, for
    // example when an advertisement buy granted this very item.
    if (item == nullptr || item->IsUnlocked() || !item->CanAfford()) {
        // What the label showed can no longer be bought: choose again, buy nothing.
        SetRandomPurchaseButtonActiveness(part);
        return;
    }
    // Read before the unlock, so the charge is the price the item had when it was checked.
    const double price = static_cast<double>(item->Price());
    UnlockAndWear(item);
    TakeMoney(price);
    // Listeners are told after the item is worn and the money is taken, so they read the final
    // state.
    itemBought.Raise(item, "money");
    RefreshAfterBuy(part, false);
}

void ShopPanelController::RefreshAfterBuy(ShopPart shopPart, bool adFirst) {
    // Counts as a tap on the active tab, which rebuilds its items so that the new one appears
    // unlocked and selected.
    if (BaseShopController* page = _activeBaseShopController.get())
        if (TabButtonController* tab = page->ActiveTab()) tab->OnButtonClicked();
    // The flag changes just the order of the two refreshes; both buttons are updated either way,
    // since a buy alters the balance and the set of locked items that they depend on.
    if (adFirst) {
        SetAdPurchaseButtonActiveness(shopPart);
        SetRandomPurchaseButtonActiveness(shopPart);
    } else {
        SetRandomPurchaseButtonActiveness(shopPart);
        SetAdPurchaseButtonActiveness(shopPart);
    }
}

// The shared end of all three ways to get an item; it also serves the choice of one already owned,
// where the unlock repeats. It neither charges nor notifies, which stays with the callers.
void ShopPanelController::UnlockAndWear(BaseUpgradeableObject* item) {
    if (item == nullptr) return;
    item->Unlock();
    BaseUpgradeableObjectData* category = item->BaseUpgradeableObjectData();
    CharacterUpgradeService* service = Halvix::GetService<CharacterUpgradeService>();
    if (category == nullptr) {
        LogShop("item \"" + item->ObjectID() + "\" has no category; it is unlocked but not worn.");
    } else {
        // Wearing an accessory takes the "wear nothing" choice off first, or the runner would stay bare.
        if (service != nullptr && dynamic_cast<UpgradeableObject*>(item) != nullptr && !IsDestroyAccessoryItem(item))
            service->DestroyAccessoriesButtonDisabled();
        // The category is updated first and then passed to the service, which therefore receives
        // it with the new item already active.
        category->SetActiveObjectByID(item->ObjectID());
        if (service != nullptr) service->SetAllActiveObjects(category);
    }
}

// The page list described here also fixes which page opens first, since ActivateShop takes its
// front entry.
void ShopPanelController::Describe(Engine::TypeBuilder<ShopPanelController>& t) {
    t.Name(std::string(kTypeName))
        .Field("_backgroundObject", &ShopPanelController::_backgroundObject)
        .Field("_shopTabData", &ShopPanelController::_shopTabData)
        .Field("_openCloseObjectList", &ShopPanelController::_openCloseObjectList)
        .Field("_baseShopControllerList", &ShopPanelController::_baseShopControllerList)
        .Field("_backButton", &ShopPanelController::_backButton)
        .Field("_shopButtonController", &ShopPanelController::_shopButtonController)
        .Field("_adPurchaseButtonController", &ShopPanelController::_adPurchaseButtonController)
        .Field("_randomPurchaseButtonController", &ShopPanelController::_randomPurchaseButtonController)
        .Field("_content", &ShopPanelController::_content)
        .Field("shopGameStateTemplate", &ShopPanelController::shopGameStateTemplate);
}

}  // namespace HalvixGames
