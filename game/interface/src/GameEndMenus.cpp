/*
 * Runs what follows a finished level. A win arrives through the hook set in Awake; Init then
 * clears the state of the last win, counts one play towards the current hair skin and leads to
 * either the unlock panel or the multiplier panel with its swinging arrow. Taps go through
 * AskForAd and, on the won menu's two get buttons, Pay, and the flow ends in ReloadGameScene. The
 * click flags hold off a second tap while a request or payment is under way. Callbacks that touch
 * a menu keep an Engine::Ref and look it up when they run, because the menu may be gone by then.
 */
#include "interface/GameEndMenus.h"

#include <cmath>
#include <limits>
#include <string>

#include "economy/Currency.h"
#include "economy/CurrencyPanelHandler.h"  // the won menu's counter is authored beside it
#include "economy/HairSkins.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "foundation/GameManager.h"
#include "foundation/GameService.h"
#include "foundation/Halvix.h"
#include "foundation/LevelService.h"
#include "foundation/Levels.h"
#include "foundation/SceneService.h"
#include "framework/HalvixFramework.h"
#include "framework/HalvixFrameworkSettings.h"
#include "interface/MenuService.h"
#include "minigames/FinishGameState.h"
#include "tasks/waits.h"
#include "tween/shortcuts.h"
#include "tween/ui_shortcuts.h"

namespace HalvixGames {

namespace {

// Key with which Pay looks up the currency; if the lookup finds nothing the reward is logged as
// not paid.
constexpr std::string_view kMenuMoneyKey = "Money";
constexpr float kPulseScale = 0.1f;
// Time of one way of the pulse; with the yoyo loop, a swell and its return take 0.5 s together.
constexpr float kPulseSeconds = 0.25f;

using Completion = std::function<void(bool)>;

// The advertisement requests of the end menus go through the level's game manager; without one the request
// cannot be made, which reads as an advertisement not shown.
void AskForAd(bool rewarded, std::string_view placement, const GameManager::Parameters& parameters, Completion done) {
    GameManager* manager = Halvix::GetService<GameManager>();
    // Here the answer comes back inside the call, before AskForAd returns. Callers therefore set
    // their click flag first, so that a refusal can clear it again.
    if (manager == nullptr) {
        Engine::Debug::LogError("GameEndMenus: no game manager to show \"" + std::string(placement) + "\"; it counts as not shown.");
        if (done) done(false);
        return;
    }
    if (rewarded)
        manager->ShowRewarded(placement, parameters, std::move(done));
    else
        manager->ShowInterstitial(placement, parameters, std::move(done));
}

// Shared last step of the won menu, the fail menu and RetryButtonHandler.
void ReloadGameScene() {
    if (SceneService* scenes = Halvix::GetService<SceneService>()) {
        scenes->LoadGameScene(true);
        return;
    }
    Engine::Debug::LogError("GameEndMenus: no scene service; the game scene is not reloaded.");
}

// A looping pulse of a button: +0.1 of its scale and back, forever, after a start delay; scale 1 at its start.
Tweening::Tween PulseOf(Engine::Button* button, float startDelay, const Engine::Object* owner) {
    if (button == nullptr) return {};
    Engine::Transform* t = button->transform();
    // The tween is relative, so it adds 0.1 to whatever scale it finds. Without this reset, a
    // pulse killed at 1.07 would make the next one swing between 1.07 and 1.17, and the button
    // would grow with repeated restarts.
    t->SetLocalScale(Engine::Vector3::one);
    return Tweening::Scale(t, Engine::Vector3(kPulseScale, kPulseScale, kPulseScale), kPulseSeconds)
        .SetRelative()
        .SetEase(Tweening::Ease::InOutSine)
        .SetDelay(startDelay)
        .SetLoops(-1, Tweening::LoopType::Yoyo)
        .SetTarget(owner);
}

// Runs an action after some unscaled seconds, as a routine of the owner (it ends with it).
Tasks::Routine AfterUnscaled(double seconds, std::function<void()> action) {
    // The action is a by-value parameter, so the routine's own frame keeps it alive across the
    // wait. A reference would point at the caller's temporary, which is gone by the time the
    // routine resumes.
    co_await Tasks::WaitForSecondsUnscaled(seconds);
    action();
}

}  // namespace

// --- GameWonMenu ---

void GameWonMenu::MultiplierRange::Describe(Engine::TypeBuilder<MultiplierRange>& t) {
    t.Name(std::string(kTypeName))
        .Field("rangeStart", &MultiplierRange::rangeStart)
        .Field("rangeEnd", &MultiplierRange::rangeEnd)
        .Field("multiplyAmount", &MultiplierRange::multiplyAmount)
        .Field("itemGO", &MultiplierRange::itemGO);
}

// Finds the multiplier for an arrow angle; both ends of a range count as inside and the last
// matching range wins. With 0 to 30 giving 2 and 30 to 60 giving 3, an angle of 30 gives 3, 12
// gives 2, and 75 gives 0 because no range holds it. The label and the payout both use this
// method, so they agree for the same angle.
int GameWonMenu::LabelMultiplier(const std::vector<MultiplierRange>& ranges, float angle) {
    if (!std::isfinite(angle)) return 0;
    int found = 0;
    for (const MultiplierRange& r : ranges)
        if (static_cast<float>(r.rangeStart) <= angle && angle <= static_cast<float>(r.rangeEnd)) found = r.multiplyAmount;
    return found;
}

// Unlike LabelMultiplier, this takes the first range whose end lies above the value and ignores
// rangeStart, so the result depends on the ranges being listed by ascending end. A value equal to
// an end falls to the next range, and one at or beyond the last end gives 0.
int GameWonMenu::GetMultiplierValue(int currentValue) const {
    for (const MultiplierRange& r : multipliers)
        if (currentValue < r.rangeEnd) return r.multiplyAmount;
    return 0;
}

// Multiplies in 64 bits so that the product cannot overflow before it is clamped. A score of
// 2000000000 times 2 is 4000000000, which comes back as the int maximum 2147483647; zero and
// negative products come back as 0.
int GameWonMenu::Reward(int score, int multiplier) {
    const long long product = static_cast<long long>(score) * static_cast<long long>(multiplier);
    if (product <= 0) return 0;
    return product > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(product);
}

// False before the arrow's delay has passed and also while a tap holds the arrow paused, since a
// paused tween is active but not playing.
bool GameWonMenu::IsArrowSwinging() const { return arrowTween.IsActive() && arrowTween.IsPlaying(); }

void GameWonMenu::Awake() {
    BaseMenu::Awake();
    // The finish of a default level reaches the won menu through this hook; the menu service is asked at the
    // moment of the win, so a menu made or destroyed later is still found (or missed with a line).
    FinishGameState::SetWonMenuInit([](int score) {
        MenuService* menus = Halvix::GetService<MenuService>();
        GameWonMenu* menu = menus ? menus->Get<GameWonMenu>() : nullptr;
        if (menu == nullptr) {
            Engine::Debug::LogError("GameWonMenu: no won menu to show the score " + std::to_string(score) + ".");
            return;
        }
        menu->Init(score);
    });
}

// Connects one button to a member function and keeps the connection in taps. A missing button is
// skipped, so the other buttons still work. The Ref is resolved at the moment of the tap, which
// makes a tap after the menu's end do nothing.
void GameWonMenu::Bind(Engine::Button* button, void (GameWonMenu::*tap)()) {
    if (button == nullptr) return;
    Engine::Ref<GameWonMenu> self(this);
    taps.push_back(button->onClick().Connect([self, tap] {
        if (GameWonMenu* me = self.get()) (me->*tap)();
    }));
}

void GameWonMenu::Start() {
    if (!rewardedGetButton || !normalGetButton)
        Engine::Debug::LogError("GameWonMenu: \"" + name() + "\" lacks its reward buttons; the won menu cannot pay.");
    // Connected here and not in Init, because Init runs again for later wins and would add another
    // connection to the same button, firing its handler more than once per tap.
    Bind(rewardedGetButton.get(), &GameWonMenu::RewardedGetButtonTap);
    Bind(normalGetButton.get(), &GameWonMenu::NormalGetButtonTap);
    Bind(rewardedKeepItButton.get(), &GameWonMenu::KeepItButtonTap);
    Bind(loseItButton.get(), &GameWonMenu::LoseItButtonTap);
}

void GameWonMenu::Init(int score) {
    // The menu outlives the game scene, so every win starts from a fresh menu state.
    arrowTween.Kill();
    // This handle holds the pulse of either the get button or the keep-it button, depending on
    // which panel was last shown.
    rewardedGetButtonSequence.Kill();
    widgetBreath.Kill();
    // Killing the tweens is not enough: a routine still waiting out its delay would start an arrow
    // that belongs to the previous win.
    if (arrowRoutine) Tasks::StopRoutine(arrowRoutine);
    isClicked = false;
    keepItClicked = false;
    multiplier = 0;
    currentArrowAngle = 0;
    if (Engine::Button* button = rewardedGetButton.get()) button->SetInteractable(true);
    // Both panels are hidden first; SetHairSkinUI then decides which one comes back.
    EnabledUnlockPanelItems(false, kItemDuration, Tweening::Ease::OutBack);
    EnabledMultiplierPanelItems(false, kItemDuration, Tweening::Ease::OutBack);

    currentHairLength = score;
    if (Engine::TextLabel* text = normalGetText.get()) text->SetText(std::to_string(score));
    // The arrow has not moved yet, so the label starts with the reward at angle 0. OnArrow takes
    // over once the swing begins.
    if (Engine::TextLabel* text = rewardedGetText.get())
        text->SetText(std::to_string(Reward(score, LabelMultiplier(multipliers, currentArrowAngle))));
    SetHairSkinUI();
}

// Counts this win towards the target skin and picks the panel to show. The unlock panel appears
// only if the raised count has unlocked the skin; the other paths lead to the multiplier panel, so
// the player gets a way to collect the reward.
void GameWonMenu::SetHairSkinUI() {
    HairSkinService* skins = Halvix::GetService<HairSkinService>();
    HairSkinOrderItem* target = nullptr;
    if (skins != nullptr) {
        skins->SetLastSelectHairSkinOrderItem(nullptr);
        target = skins->GetTargetCurrentHairSkinOrderItem();
    }
    LevelService* levels = Halvix::GetService<LevelService>();
    const ILevel* level = levels ? levels->CurrentLevel() : nullptr;
    const bool vip = level != nullptr && level->VipHair();
    ::HalvixGames::HairSkinUI* widget = hairSkinUI.get();
    targetCurrentHairSkinOrderItem = nullptr;
    // With no target skin, with hair progress switched off or on a VIP level, no play is counted
    // and the widget is hidden. The stored target stays empty, so a later keep-it request carries
    // no hair type.
    if (target == nullptr || !Framework::HalvixFramework::Settings().HairProgressSystemActive() || vip) {
        GetMultiplierPanel();
        if (widget != nullptr) widget->gameObject()->SetActive(false);
        return;
    }
    const std::int32_t count = target->NumberOfPlayCount();
    const std::int32_t needed = target->NumberOfPlaysToUnlock();
    // A skin needing no plays reads as complete.
    auto fraction = [needed](std::int32_t plays) {
        // The cast comes before the division, since integer division would give 0 until the skin
        // is complete. With 5 plays needed, a count of 2 fills the bar to 0.4 and the next win
        // moves it to 0.6.
        return needed <= 0 ? 1.0f : static_cast<float>(plays) / static_cast<float>(needed);
    };
    // Stays at the largest value instead of overflowing, which would be undefined for a signed
    // integer.
    const std::int32_t next = count < std::numeric_limits<std::int32_t>::max() ? count + 1 : count;
    // The count is raised before the bar animates, so the play is counted even if the animation
    // does not reach its end. The earlier count is kept in a local because the bar still has to
    // start from it.
    targetCurrentHairSkinOrderItem = target;
    target->SetNumberOfPlayCount(next);  // may unlock the skin
    if (widget == nullptr) {
        Engine::Debug::LogError("GameWonMenu: \"" + name() + "\" has no hair-skin widget; the progress is counted unseen.");
        if (target->IsUnlocked())
            GetUnlockPanel();
        else
            GetMultiplierPanel();
        return;
    }
    widget->gameObject()->SetActive(true);
    widget->Init(fraction(count), target);
    // A duration of zero puts the widget back at once; the previous win may have left it at the
    // unlock position.
    widget->SkinUIMovement(widget->ReferenceDefaultPos(), 0.0f, Tweening::Ease::OutBack);
    Engine::Ref<GameWonMenu> self(this);
    Engine::Ref<HairSkinOrderItem> skin(target);
    // The panel is chosen after the one-second fill, not before it. If the skin is gone by then,
    // the multiplier panel is shown.
    widget->SetNewValue(fraction(next), 1.0f, Tweening::Ease::Linear, 0.0f).OnComplete([self, skin] {
        GameWonMenu* me = self.get();
        if (me == nullptr) return;
        if (skin && skin->IsUnlocked())
            me->GetUnlockPanel();
        else
            me->GetMultiplierPanel();
    });
}

void GameWonMenu::GetMultiplierPanel() {
    EnabledMultiplierPanelItems(true, kItemDuration, Tweening::Ease::OutBack);
    StartMultiplierTween(kArrowDelayMs);
}

// Swaps the multiplier items for the unlock items and moves the widget to its unlock position. The
// breathing of the widget and the pulse of the keep-it button wait in settle until that move is
// done, so the scale loop does not start during the move.
void GameWonMenu::GetUnlockPanel() {
    EnabledMultiplierPanelItems(false, kItemDuration, Tweening::Ease::OutBack);
    ::HalvixGames::HairSkinUI* widget = hairSkinUI.get();
    Tweening::Tween moved;
    if (widget != nullptr) {
        moved = widget->SkinUIMovement(widget->ReferenceUnlockPos(), 0.65f, Tweening::Ease::OutBack);
        if (Engine::TextLabel* percent = widget->PercentText()) percent->gameObject()->SetActive(false);
    }
    EnabledUnlockPanelItems(true, kItemDuration, Tweening::Ease::OutBack);
    Engine::Ref<GameWonMenu> self(this);
    auto settle = [self] {
        GameWonMenu* me = self.get();
        if (me == nullptr) return;
        if (::HalvixGames::HairSkinUI* w = me->hairSkinUI.get()) {
            me->widgetBreath.Kill();
            me->widgetBreath = Tweening::Scale(w->transform(), Engine::Vector3(0.06f, 0.06f, 0.06f), 1.5f)
                                   .SetRelative()
                                   .SetEase(Tweening::Ease::InOutSine)
                                   .SetLoops(-1, Tweening::LoopType::Yoyo)
                                   .SetTarget(me);
        }
        // The keep-it button borrows the get button's pulse handle. When the multiplier panel
        // returns, MultiplierTween kills this pulse before it starts the other one.
        me->rewardedGetButtonSequence.Kill();
        me->rewardedGetButtonSequence = PulseOf(me->rewardedKeepItButton.get(), 1.0f, me);
    };
    // Without a widget, moved is an empty tween that would not report completion, so settle has to
    // be called directly for the keep-it pulse to start.
    if (moved.IsActive())
        moved.OnComplete(settle);
    else
        settle();
}

void GameWonMenu::EnableItems(const std::vector<Engine::Ref<Engine::Transform>>& items, bool active, float duration,
                              Tweening::Ease ease) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        Engine::Transform* item = items[i].get();
        if (item == nullptr) continue;
        // The object's name is the tween id, so the items need distinct names: two with the same
        // name would end each other's scale-in.
        const std::string id = item->gameObject()->name();
        // A scale-in still running ends at the item's own scale, which the next scale-in starts from.
        Tweening::Kill(id, true);
        item->gameObject()->SetActive(active);
        // Hiding takes effect at once; duration and ease matter only for showing.
        if (!active) continue;
        const Engine::Vector3 own = item->localScale();
        item->SetLocalScale(Engine::Vector3::zero);
        // The delay grows with the place in the list, counted from 1, and a missing item keeps its
        // place. The third item starts after three staggers even if the second is null.
        Tweening::Scale(item, own, duration)
            .SetEase(ease)
            .SetDelay(static_cast<float>(i + 1) * kItemStagger)
            .SetId(id);
    }
}

void GameWonMenu::EnabledMultiplierPanelItems(bool active, float duration, Tweening::Ease ease) {
    EnableItems(multiplierPanelItems, active, duration, ease);
}

void GameWonMenu::EnabledUnlockPanelItems(bool active, float duration, Tweening::Ease ease) {
    EnableItems(skinUnLockPanelItems, active, duration, ease);
}

void GameWonMenu::StartMultiplierTween(int delay) {
    // Keeps a single arrow routine: an older one still in its delay would otherwise start a second
    // swing after the new one.
    if (arrowRoutine) Tasks::StopRoutine(arrowRoutine);
    arrowRoutine = Tasks::StartRoutine(this, MultiplierTween(delay));
}

Tasks::Routine GameWonMenu::MultiplierTween(int delay) {
    // The divisor is a double on purpose: with whole numbers a delay of 250 ms would become 0
    // instead of 0.25 s.
    co_await Tasks::WaitForSeconds(delay / 1000.0);
    arrowTween.Kill();
    Engine::Ref<GameWonMenu> self(this);
    arrowTween = Tweening::Value(kArrowFrom, kArrowTo, kArrowSeconds,
                                 [self](float v) {
                                     if (GameWonMenu* me = self.get()) me->OnArrow(v);
                                 })
                     .SetEase(Tweening::Ease::InOutSine)
                     .SetLoops(-1, Tweening::LoopType::Yoyo)
                     .SetTarget(this);
    // The arrow is already swinging during this second wait; the button's pulse joins in later.
    co_await Tasks::WaitForSeconds(kPulseDelayMs / 1000.0);
    rewardedGetButtonSequence.Kill();
    rewardedGetButtonSequence = PulseOf(rewardedGetButton.get(), 1.0f, this);
}

// Runs for every step of the swing. It stores the angle that the payout reads later, so the stored
// angle, the arrow and the label have to change together here.
void GameWonMenu::OnArrow(float value) {
    currentArrowAngle = value;
    if (Engine::Image* image = arrow.get()) image->transform()->SetLocalEulerAngles(Engine::Vector3(0, 0, value));
    if (Engine::TextLabel* text = rewardedGetText.get())
        text->SetText(std::to_string(Reward(currentHairLength, LabelMultiplier(multipliers, value))));
}

void GameWonMenu::ToggleRewardedGetButton(bool state) {
    if (Engine::Button* button = rewardedGetButton.get()) button->SetInteractable(state);
    if (state) return;
    for (const Engine::Ref<Engine::Image>& graphic : rewardedGetButtonGraphics)
        if (Engine::Image* image = graphic.get()) Tweening::Color(image, disabledColor, 0.2f);
}

// onArrived carries the next step, such as the advertisement or the reload, so both branches have
// to pass it on or run it. It must not be empty, because the branch without a currency calls it
// unchecked.
void GameWonMenu::Pay(int amount, Engine::Vector2 from, std::function<void()> onArrived) {
    CurrencyService* currencies = Halvix::GetService<CurrencyService>();
    HalvixCurrency* money = currencies ? currencies->GetCurrency(kMenuMoneyKey) : nullptr;
    if (money == nullptr) {
        // Nothing can be paid; the menu still moves on, so the level does not hang on its won menu.
        Engine::Debug::LogError("GameWonMenu: no currency \"Money\"; the reward of " + std::to_string(amount) + " is not paid.");
        onArrived();
        return;
    }
    money->AddCurrency(static_cast<double>(amount), from, std::move(onArrived), 0);
}

void GameWonMenu::RewardedGetButtonTap() {
    // The flag is shared with the normal get button, so one win cannot be collected through both.
    if (isClicked) return;
    isClicked = true;
    // Paused and not killed, because an advertisement that was not watched lets the swing go on
    // from this angle.
    arrowTween.Pause();
    Engine::Ref<GameWonMenu> self(this);
    // The wait is in unscaled time, so a slowed or stopped game clock does not hold it up.
    Tasks::StartRoutine(this, AfterUnscaled(0.3, [self] {
        GameWonMenu* me = self.get();
        if (me == nullptr) return;
        // The payout follows the label the player saw on the stopped arrow.
        me->multiplier = LabelMultiplier(me->multipliers, me->currentArrowAngle);
        AskForAd(true, kRewardedPlacement, GameManager::PlacementParameters(kRewardedPlacement), [self](bool watched) {
            if (GameWonMenu* m = self.get()) m->RewardedGetButtonTapWatchedRewarded(watched);
        });
    }));
}

// A refusal gives the player a new try with a moving arrow. After a watched advertisement
// isClicked stays set until the next Init, which prevents a second payout. The amount uses the
// multiplier stored before the request: a score of 40 at 3 pays 120.
void GameWonMenu::RewardedGetButtonTapWatchedRewarded(bool isWatched) {
    if (!isWatched) {
        arrowTween.Play();
        isClicked = false;
        return;
    }
    arrowTween.Kill();
    rewardedGetButtonSequence.Kill();
    ToggleRewardedGetButton(false);
    Engine::Ref<GameWonMenu> self(this);
    Pay(Reward(currentHairLength, multiplier), Engine::Vector2(0, -125), [self] {
        // The reload waits another 0.25 s after Pay reports back, as a routine of the menu, so it
        // does not happen if the menu is gone.
        if (GameWonMenu* me = self.get()) Tasks::StartRoutine(me, AfterUnscaled(0.25, [] { ReloadGameScene(); }));
    });
}

// Pays the plain score without a multiplier, then shows an interstitial, then reloads. The
// rewarded button is disabled first, and the flag is not cleared here because this path has no
// refusal.
void GameWonMenu::NormalGetButtonTap() {
    if (isClicked) return;
    isClicked = true;
    ToggleRewardedGetButton(false);
    arrowTween.Pause();
    Engine::Ref<GameWonMenu> self(this);
    Pay(currentHairLength, Engine::Vector2(0, -640), [self] {
        if (GameWonMenu* me = self.get()) me->ShowInterstitial();
    });
}

void GameWonMenu::ShowInterstitial() {
    Engine::Ref<GameWonMenu> self(this);
    AskForAd(false, kNormalPlacement, GameManager::PlacementParameters(kNormalPlacement), [self](bool watched) {
        if (GameWonMenu* me = self.get()) me->WatchedInterstitial(watched);
    });
}

void GameWonMenu::WatchedInterstitial(bool isWatched) {
    (void)isWatched;  // the scene reloads whatever the advertisement did
    ReloadGameScene();
}

void GameWonMenu::LoadGameScene() { ReloadGameScene(); }

void GameWonMenu::KeepItButtonTap() {
    // Separate from isClicked, because the get buttons must still work after the skin has been
    // dealt with.
    if (keepItClicked) return;
    keepItClicked = true;
    // Stays empty when no skin was stored, so the request then goes out without the extra
    // parameter.
    std::optional<std::pair<std::string, Framework::Analytics::ParamValue>> hairType;
    if (const HairSkinOrderItem* skin = targetCurrentHairSkinOrderItem.get())
        hairType.emplace("hairType", std::string(HairTypeName(skin->HairData().HairType())));
    Engine::Ref<GameWonMenu> self(this);
    AskForAd(true, kKeepItPlacement, GameManager::PlacementParameters(kKeepItPlacement, std::move(hairType)), [self](bool watched) {
        if (GameWonMenu* me = self.get()) me->KeepItRewardedWatched(watched);
    });
}

void GameWonMenu::KeepItRewardedWatched(bool isWatched) {
    if (!isWatched) {
        keepItClicked = false;
        return;
    }
    BackToMultiplierPanel(false);
}

void GameWonMenu::LoseItButtonTap() { BackToMultiplierPanel(true); }

// Keep-it and lose-it leave the unlocked skin as it is; they only change what the menu shows.
void GameWonMenu::BackToMultiplierPanel(bool shrinkWidget) {
    // Reverse of GetUnlockPanel: the unlock items go, the widget returns to its default position,
    // and the multiplier items and the arrow come back once that move has ended.
    EnabledUnlockPanelItems(false, kItemDuration, Tweening::Ease::OutBack);
    widgetBreath.Kill();
    ::HalvixGames::HairSkinUI* widget = hairSkinUI.get();
    Tweening::Tween moved = widget ? widget->SkinUIMovement(widget->ReferenceDefaultPos(), 0.65f, Tweening::Ease::OutBack)
                                   : Tweening::Tween();
    Engine::Ref<GameWonMenu> self(this);
    auto then = [self, shrinkWidget] {
        GameWonMenu* me = self.get();
        if (me == nullptr) return;
        if (::HalvixGames::HairSkinUI* w = me->hairSkinUI.get()) {
            // Lose-it shrinks the widget away, while keep-it leaves it in view and brings back the
            // percent label that GetUnlockPanel had hidden.
            if (shrinkWidget)
                Tweening::Scale(w->transform(), 0.0f, 0.5f).SetEase(Tweening::Ease::InBack);
            else if (Engine::TextLabel* percent = w->PercentText())
                percent->gameObject()->SetActive(true);
        }
        me->EnabledMultiplierPanelItems(true, kItemDuration, Tweening::Ease::OutBack);
        me->StartMultiplierTween(kArrowDelayMs);
    };
    if (moved.IsActive())
        moved.OnComplete(then);
    else
        then();
}

// The strings are the registered field names, separate from the C++ identifiers. Flags, tweens and
// the arrow routine are left out; Init resets them for a new win.
void GameWonMenu::Describe(Engine::TypeBuilder<GameWonMenu>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseMenu>()
        .Field("rewardedGetButton", &GameWonMenu::rewardedGetButton)
        .Field("normalGetButton", &GameWonMenu::normalGetButton)
        .Field("rewardedKeepItButton", &GameWonMenu::rewardedKeepItButton)
        .Field("loseItButton", &GameWonMenu::loseItButton)
        .Field("disabledColor", &GameWonMenu::disabledColor)
        .Field("rewardedGetText", &GameWonMenu::rewardedGetText)
        .Field("normalGetText", &GameWonMenu::normalGetText)
        .Field("multipliers", &GameWonMenu::multipliers)
        .Field("rewardedGetButtonGraphics", &GameWonMenu::rewardedGetButtonGraphics)
        .Field("multiplierPanelItems", &GameWonMenu::multiplierPanelItems)
        .Field("skinUnLockPanelItems", &GameWonMenu::skinUnLockPanelItems)
        .Field("arrow", &GameWonMenu::arrow)
        .Field("hairSkinUI", &GameWonMenu::hairSkinUI);
}

// --- GameFailMenu ---

void GameFailMenu::Start() {
    // Logged once for either button, but the two are still connected independently, so the one
    // that exists keeps working.
    if (!skipButton || !retryButton)
        Engine::Debug::LogError("GameFailMenu: \"" + name() + "\" lacks its skip or retry button.");
    Engine::Ref<GameFailMenu> self(this);
    if (Engine::Button* button = skipButton.get())
        taps.push_back(button->onClick().Connect([self] {
            if (GameFailMenu* me = self.get()) me->OnSkipButtonTap();
        }));
    if (Engine::Button* button = retryButton.get())
        taps.push_back(button->onClick().Connect([self] {
            if (GameFailMenu* me = self.get()) me->OnRetryButtonTap();
        }));
}

void GameFailMenu::PostAppear() {
    BaseMenu::PostAppear();
    // The menu outlives the game scene: each appearance is a new failed level.
    isClicked = false;
    skipButtonSequence.Kill();
    skipButtonSequence = PulseOf(skipButton.get(), 0.5f, this);
}

void GameFailMenu::PostDisappear() {
    BaseMenu::PostDisappear();
    // The pulse loops without end, so it has to be killed when the menu goes; PostAppear starts a
    // fresh one.
    skipButtonSequence.Kill();
}

// Skip and retry share isClicked, so a tap on one blocks the other until the request is refused or
// the menu appears again.
void GameFailMenu::OnSkipButtonTap() {
    if (isClicked) return;
    isClicked = true;
    Engine::Ref<GameFailMenu> self(this);
    AskForAd(true, kSkipPlacement, GameManager::PlacementParameters(kSkipPlacement), [self](bool watched) {
        if (GameFailMenu* me = self.get()) me->SkipButtonTapWatchedRewarded(watched);
    });
}

void GameFailMenu::SkipButtonTapWatchedRewarded(bool isWatched) {
    if (!isWatched) {
        isClicked = false;
        return;
    }
    isClicked = true;
    // Reached only after a watched advertisement: the menu closes, the game service is told to
    // skip, and the scene is reloaded last. A missing game service does not stop the reload.
    Disappear();
    if (GameService* game = Halvix::GetService<GameService>()) game->SkipGame();
    ReloadGameScene();
}

void GameFailMenu::OnRetryButtonTap() {
    if (isClicked) return;
    isClicked = true;  // set before the request, so an answer inside the call cannot meet a second tap
    // The answer is ignored, since a retry reloads the scene whether or not the advertisement was
    // shown. The callback captures no menu, so it works even after the menu is gone.
    AskForAd(false, kRetryPlacement, GameManager::PlacementParameters(kRetryPlacement), [](bool) { ReloadGameScene(); });
}

void GameFailMenu::Describe(Engine::TypeBuilder<GameFailMenu>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseMenu>()
        .Field("skipButton", &GameFailMenu::skipButton)
        .Field("retryButton", &GameFailMenu::retryButton)
        .Field("skipButtonGraphics", &GameFailMenu::skipButtonGraphics)
        .Field("disabledColor", &GameFailMenu::disabledColor);
}

// --- RetryButtonHandler ---

void RetryButtonHandler::Start() {
    // Without a button on the same object the component does nothing.
    if (Engine::Button* button = GetComponent<Engine::Button>()) {
        Engine::Ref<RetryButtonHandler> self(this);
        tap = button->onClick().Connect([self] {
            if (RetryButtonHandler* me = self.get()) me->OnRetryButtonClick();
        });
    }
}

void RetryButtonHandler::OnRetryButtonClick() {
    // Reloads at once without an advertisement. The flag is not cleared here, so one instance asks
    // for a single reload however often it is tapped.
    if (isClicked) return;
    isClicked = true;
    ReloadGameScene();
}

void RetryButtonHandler::Describe(Engine::TypeBuilder<RetryButtonHandler>& t) { t.Name(std::string(kTypeName)); }

}  // namespace HalvixGames
