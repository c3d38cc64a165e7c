// Buttons and toggles on interface buttons tapped through the event system: sounds, haptics, the
// interactable test, the log line and events; toggles and the three stored switches; the settings drawer
// and its automatic close; the sliding switch look; plain-button sounds and haptics; the drag threshold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/haptics.h"
#include "engine/event_system.h"
#include "engine/ui.h"
#include "foundation/DataService.h"
#include "interface/Buttons.h"
#include "interface_audio_fixture.h"

using namespace HalvixGames;
using Effects::HapticPreset;
using HalvixGames::TestSupport::AudioTest;

namespace {

// Checks what a tap does to a control built beside an engine button: the sounds started, the
// haptic records, the log lines, the events and the stored switches. The constructor sets up the
// sound service and the button sounds, then each test builds its controls with MakeControl or by
// hand, taps them through the event system and reads the results. TakePlayed returns only what
// started since its last call, so a tap whose sounds are not read shows up in the next check.
// Timed behaviour moves only when Seconds runs frames of 0.05 s.
class Buttons : public AudioTest {
protected:
    Buttons() {
        MakeSoundService();
        MakeButtonSounds();
        // Moves the read position past whatever the set-up recorded, so a test's first TakePlayed
        // starts with its own sounds.
        TakePlayed();
    }

    /// An interface object with an engine button and a T beside it, woken with everything in place.
    template <class T>
    T* MakeControl(const std::string& name, bool interactable = true) {
        auto* go = Engine::GameObject::Create(name);
        go->SetActive(false);
        go->AddComponent<Engine::RectTransform>();
        // The button and its interactable flag are in place before T is added, so T never wakes
        // beside a half-built button.
        go->AddComponent<Engine::Button>()->SetInteractable(interactable);
        T* c = go->AddComponent<T>();
        go->SetActive(true);
        return c;
    }

    // ASSERT_TRUE needs a void function and returns only from Tap, so after a failed tap the test
    // goes on and its later checks may fail too.
    static void Tap(Engine::Component* c) { ASSERT_TRUE(Engine::EventSystem::Tap(c->gameObject())); }
};

TEST_F(Buttons, ClickPlaysTapAndSelectionLogsAndRaisesWhenInteractable) {
    struct Case {
        bool interactable;
        std::vector<std::string> sounds;
        HapticPreset haptic;
        bool logged;
    };
    // A control that is not interactable still gives the press and release sounds. Only the last
    // sound, the haptic and the log line differ.
    const Case cases[] = {
        {true, {"ButtonDown", "ButtonUp", "ButtonTap"}, HapticPreset::Selection, true},
        {false, {"ButtonDown", "ButtonUp", "ButtonInactive"}, HapticPreset::Warning, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interactable);
        // Both cases share one log and one haptic record. Without clearing, the "Button clicked"
        // line of the first case would still be found in the second, which expects none.
        log_.Clear();
        Effects::Haptics::ClearRecords();
        auto* button = MakeControl<DefaultButton>("Play", c.interactable);
        // The handlers hold references to these loop locals, so a button must not be tapped after
        // its own pass ends. Each case makes a new one.
        int clicks = 0, downs = 0, ups = 0, engineClicks = 0;
        button->OnPointerClickEvent().Subscribe([&clicks] { ++clicks; });
        button->OnPointerDownEvent().Subscribe([&downs] { ++downs; });
        button->OnPointerUpEvent().Subscribe([&ups] { ++ups; });
        button->EngineButton()->onClick().Subscribe([&engineClicks] { ++engineClicks; });
        Tap(button);
        EXPECT_EQ(TakePlayed(), c.sounds);
        // Comparing the whole list also proves that one tap plays exactly one preset.
        EXPECT_EQ(Effects::Haptics::playedPresets(), (std::vector<HapticPreset>{c.haptic}));
        EXPECT_EQ(log_.Contains("Button clicked: DefaultButton"), c.logged) << "an empty description names the class";
        EXPECT_EQ(clicks, c.logged ? 1 : 0);
        EXPECT_EQ(engineClicks, c.logged ? 1 : 0);
        // Down and up are raised in both cases; only the click depends on the interactable flag.
        EXPECT_EQ(downs, 1);
        EXPECT_EQ(ups, 1);
    }
    auto* named = MakeControl<DefaultButton>("Retry");
    // A description that is set replaces the class name in the log line.
    named->SetDescription("RetryButton");
    Tap(named);
    EXPECT_TRUE(log_.Contains("Button clicked: RetryButton"));
}

TEST_F(Buttons, ATogglePlaysTheSoundOfItsStateBeforeTheToggleAndAlwaysToggles) {
    struct Case {
        bool interactable, startOn;
        std::string sound;
    };
    // The sound is picked from the state before the tap. In the first case the toggle starts on,
    // plays "ButtonEnabled", and ends off with the label "OFF" and one "off" event. The third case
    // shows that a button that is not interactable changes the sound but still flips the toggle.
    const Case cases[] = {{true, true, "ButtonEnabled"}, {true, false, "ButtonDisabled"}, {false, true, "ButtonInactive"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        auto* toggle = MakeControl<DefaultToggleButton>("Toggle", c.interactable);
        auto* label = Engine::GameObject::Create("Label")->AddComponent<Engine::TextLabel>();
        toggle->buttonText = label;
        toggle->useText = true;
        // Called after the label is wired, because the next check expects the start state to be
        // written to it at once.
        toggle->Initialize(c.startOn);
        EXPECT_EQ(label->text(), c.startOn ? "ON" : "OFF");
        std::vector<std::string> events;
        toggle->OnToggleOnEvent().Subscribe([&events] { events.push_back("on"); });
        toggle->OnToggleOffEvent().Subscribe([&events] { events.push_back("off"); });
        Tap(toggle);
        // The press and release sounds come first, so the last entry is the one that depends on
        // the state.
        EXPECT_EQ(TakePlayed().back(), c.sound);
        EXPECT_EQ(toggle->ToggleState(), !c.startOn);
        EXPECT_EQ(events, (std::vector<std::string>{c.startOn ? "off" : "on"}));
        EXPECT_EQ(label->text(), c.startOn ? "OFF" : "ON");
    }
}

TEST_F(Buttons, ToggleLookFollowsColourIconTextAndObjects) {
    auto* toggle = MakeControl<DefaultToggleButton>("Look");
    auto* icon = Engine::GameObject::Create("Icon")->AddComponent<Engine::Image>();
    auto* on = Engine::GameObject::Create("On");
    auto* off = Engine::GameObject::Create("Off");
    toggle->buttonIcon = icon;
    toggle->useColor = true;
    toggle->useIcon = true;
    toggle->enabledIcon = {"speaker", {64, 64}, {32, 32}};
    toggle->disabledIcon = {"speaker-off", {64, 64}, {32, 32}};
    toggle->useObject = true;
    toggle->enabledObject = on;
    toggle->disabledObject = off;
    // An icon is required only while a look that uses it is on and none is assigned. Here it is
    // assigned; the end of the test removes it and expects the opposite answer.
    EXPECT_FALSE(toggle->IsButtonIconRequired());
    // Starting off must apply the whole off look without a tap: the second sprite, alpha 0.2, and
    // the "On" object hidden.
    toggle->Initialize(false);
    EXPECT_EQ(icon->spriteName(), "speaker-off");
    EXPECT_FLOAT_EQ(icon->color().a, 0.2f);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    Tap(toggle);
    EXPECT_EQ(icon->spriteName(), "speaker");
    EXPECT_FLOAT_EQ(icon->color().a, 1.0f);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    toggle->buttonIcon = nullptr;
    EXPECT_TRUE(toggle->IsButtonIconRequired());
}

TEST_F(Buttons, EachSwitchToggleStoresItsSwitchAndActsOnIt) {
    auto* data = Engine::GameObject::Create("Data")->AddComponent<DataService>();
    MusicService* music = MakeMusicService();
    MusicComponent* track = MakeTrack("Menu");
    music->Play("Menu");
    Seconds(1.2);
    // A looping sound keeps playing by itself, so the stop checked below can only come from the
    // switch.
    SoundComponent* loop = MakeSound("Confetti", 1.0f, true);
    loop->Play();
    // Drops the start of "Confetti", so the list after the tap holds only the tap's own sounds.
    TakePlayed();

    // Sound: off stops every sound, and the click sound "ButtonDisabled" is not heard.
    auto* sound = MakeControl<ToggleSoundButton>("Sound");
    Seconds(0.05);  // Start: the look takes the switch
    std::vector<std::string> events;
    sound->OnToggleOffEvent().Subscribe([&events] { events.push_back("sound off"); });
    Tap(sound);
    // The fallback passed here is true, so false can only come from a value that was really
    // stored.
    EXPECT_FALSE(SaveService::Get("Halvix.SoundService.IsSoundEnabled", true));
    EXPECT_FALSE(loop->AudioSource()->isPlaying());
    EXPECT_EQ(TakePlayed(), (std::vector<std::string>{"ButtonDown", "ButtonUp"})) << "silent from the switch on";
    EXPECT_FALSE(sound->ToggleState());
    Tap(sound);
    EXPECT_TRUE(SoundService::StoredIsSoundEnabled());
    // Here the sound names the new state: turning the switch on plays "ButtonEnabled".
    // DefaultToggleButton above names the state before the tap.
    EXPECT_EQ(TakePlayed().back(), "ButtonEnabled");

    // Music: off fades the track out and pauses it.
    auto* musicToggle = MakeControl<ToggleMusicButton>("Music");
    musicToggle->OnToggleOffEvent().Subscribe([&events] { events.push_back("music off"); });
    Tap(musicToggle);
    EXPECT_FALSE(SaveService::Get("Halvix.MusicService.IsMusicEnabled", true));
    // The switch is stored at once, but the pause comes only after the fade, so 22 frames (1.1 s)
    // are run before looking at the source.
    Seconds(1.1);
    EXPECT_TRUE(track->AudioSource()->isPaused());

    // Haptics: off silences the presets, the toggle's own haptic included from the next tap.
    auto* haptic = MakeControl<ToggleHapticButton>("Haptic");
    haptic->OnToggleOffEvent().Subscribe([&events] { events.push_back("haptic off"); });
    Tap(haptic);
    // The switch has to reach both places: the data service that keeps it and the haptics module
    // that obeys it.
    EXPECT_FALSE(data->IsHapticEnabled());
    EXPECT_FALSE(Effects::Haptics::enabled());
    // Removes anything recorded by earlier taps, the haptic toggle's own included, so the empty
    // list below speaks for the next tap alone.
    Effects::Haptics::ClearRecords();
    Tap(sound);
    EXPECT_TRUE(Effects::Haptics::playedPresets().empty());
    // The last "sound off" comes from the third tap on the sound toggle, which the second tap had
    // turned on again. That second tap leaves no entry because only the off events are subscribed.
    EXPECT_EQ(events, (std::vector<std::string>{"sound off", "music off", "haptic off", "sound off"}));
}

TEST_F(Buttons, SettingsDrawerOpensClosesAndClosesByItself) {
    auto* drawer = MakeControl<ToggleSettingsButton>("Settings");
    auto* icon = Engine::GameObject::Create("Icon")->AddComponent<Engine::RectTransform>();
    auto* panel = Engine::GameObject::Create("Drawer")->AddComponent<Engine::RectTransform>();
    // The closed height is 128. Opening doubles it to 256 and keeps the width, and closing has to
    // bring back exactly 128.
    panel->SetSizeDelta({128, 128});
    drawer->iconTransform = icon;
    drawer->parentTransform = panel;
    std::vector<std::string> events;
    drawer->OnToggleOnEvent().Subscribe([&events] { events.push_back("open"); });
    drawer->OnToggleOffEvent().Subscribe([&events] { events.push_back("closed"); });

    Tap(drawer);
    EXPECT_EQ(TakePlayed().back(), "ButtonEnabled") << "the sound follows the new state";
    // Seven frames, enough for the drawer and the icon turn to finish before the exact size is
    // compared.
    Seconds(0.35);
    EXPECT_TRUE(drawer->ToggleState());
    EXPECT_EQ(panel->sizeDelta(), (Engine::Vector2{128, 256}));
    EXPECT_NEAR(icon->transform()->localEulerAngles().z, 180.0f, 1e-3f);
    Seconds(4.7);  // 5.05 s after the tap
    EXPECT_FALSE(drawer->ToggleState()) << "closed by itself at 5 s";
    Seconds(0.35);
    EXPECT_EQ(panel->sizeDelta(), (Engine::Vector2{128, 128}));
    // Adding 360 and taking the remainder makes 0, 360 and -360 all read as 0, so any whole turn
    // passes.
    EXPECT_NEAR(std::fmod(icon->transform()->localEulerAngles().z + 360.0f, 360.0f), 0.0f, 1e-3f);

    // Open at 0, close by tap at 2, open again at 3: stays open until 8.
    events.clear();
    Tap(drawer);
    Seconds(2.0);
    Tap(drawer);
    EXPECT_FALSE(drawer->ToggleState());
    // Closing by tap must also drop the waiting close, or it would fire at 5 s into the second
    // opening.
    EXPECT_FALSE(drawer->IsAutoClosePending());
    Seconds(1.0);
    Tap(drawer);
    // Now at 7.9 s: past 5 s, when the first opening would have closed, and just short of 8 s for
    // the second.
    Seconds(4.9);
    EXPECT_TRUE(drawer->ToggleState()) << "the first opening's close was cancelled";
    Seconds(0.15);
    EXPECT_FALSE(drawer->ToggleState());
    // There is no second "closed" although the drawer is shut: the close by timer changes the
    // state without raising the off event. Code that must know about every close cannot rely on
    // that event alone.
    EXPECT_EQ(events, (std::vector<std::string>{"open", "closed", "open"}));
}

TEST_F(Buttons, SlidingSwitchFollowsTheToggleEvents) {
    auto* go = Engine::GameObject::Create("Switch");
    // Kept inactive until the ball, positions and images are assigned, so the look never wakes or
    // starts with empty references.
    go->SetActive(false);
    go->AddComponent<Engine::Button>();
    auto* toggle = go->AddComponent<DefaultToggleButton>();
    auto* look = go->AddComponent<CustomToggleButtonBehaviour>();
    auto* ball = Engine::GameObject::Create("Ball")->transform();
    auto* onPos = Engine::GameObject::Create("OnPos")->transform();
    auto* offPos = Engine::GameObject::Create("OffPos")->transform();
    onPos->SetLocalPosition({40, 0, 0});
    offPos->SetLocalPosition({-40, 0, 0});
    auto* background = Engine::GameObject::Create("Background")->AddComponent<Engine::Image>();
    auto* cross = Engine::GameObject::Create("Cross")->AddComponent<Engine::Image>();
    look->ball = ball;
    look->ballOnPosition = onPos;
    look->ballOffPosition = offPos;
    look->background = background;
    look->disablevector = cross;
    go->SetActive(true);
    Seconds(0.05);  // Start
    // The toggle starts off, so the look places the ball at the off position without sliding.
    EXPECT_EQ(ball->localPosition(), (Engine::Vector3{-40, 0, 0}));
    EXPECT_EQ(background->color(), CustomToggleButtonBehaviour::ColorFromRgba(0xF3F3F3FFu));
    EXPECT_TRUE(cross->enabled());

    Tap(toggle);
    EXPECT_FALSE(cross->enabled()) << "at once";
    Seconds(0.05);
    EXPECT_EQ(ball->localPosition(), (Engine::Vector3{-40, 0, 0})) << "waits 0.05 s";
    // Together with the 0.05 s wait this is 0.3 s after the tap, when the slide and the colour
    // change are over.
    Seconds(0.25);
    EXPECT_EQ(ball->localPosition(), (Engine::Vector3{40, 0, 0}));
    const Engine::Color on = CustomToggleButtonBehaviour::ColorFromRgba(0xEAFAE7FFu);
    // Red is the highest byte of the packed colour: 0xEA is 234, so 234/255. This checks the byte
    // order apart from the helper that makes the expected colour.
    EXPECT_NEAR(background->color().r, 234.0f / 255.0f, 1e-5f);
    EXPECT_EQ(background->color(), on);
    // The look has a state of its own that does not follow the toggle, so ask the toggle, not the
    // look, whether the switch is on.
    EXPECT_FALSE(look->ToggleStateValue()) << "the look's own state is left alone";
}

TEST_F(Buttons, PlainButtonSoundsAndHaptics) {
    auto* go = Engine::GameObject::Create("Plain");
    auto* engineButton = go->AddComponent<Engine::Button>();
    auto* sound = go->AddComponent<ButtonSound>();
    go->AddComponent<ButtonHaptic>();
    sound->playUpSound = true;
    Effects::Haptics::ClearRecords();
    Tap(engineButton);
    EXPECT_EQ(TakePlayed(), (std::vector<std::string>{"ButtonUp", "ButtonTap"}));
    // One tap gives two soft impacts, not one.
    EXPECT_EQ(Effects::Haptics::CountPlayed(HapticPreset::SoftImpact), 2);
    engineButton->SetInteractable(false);
    Tap(engineButton);
    // The release sound ignores the interactable flag, while "ButtonTap" is lost with the engine
    // click.
    EXPECT_EQ(TakePlayed(), (std::vector<std::string>{"ButtonUp"})) << "the tap sound follows the engine click";
}

TEST_F(Buttons, DragThresholdScalesWithTheScreenDensity) {
    struct Case {
        float dpi;
        int want;
    };
    // The expected values fit 8 pixels per 100 dpi: 400 gives 32, and 160 gives 12.8, expected as
    // 13. Zero and negative densities must give 8, not zero or a negative threshold.
    const Case cases[] = {{400.0f, 32}, {160.0f, 13}, {100.0f, 8}, {0.0f, 8}, {-5.0f, 8}};
    auto* go = Engine::GameObject::Create("EventSystem");
    auto* system = go->AddComponent<Engine::EventSystem>();
    auto* adapt = go->AddComponent<AdaptingEventSystemDragThreshold>();
    for (const Case& c : cases) {
        adapt->UpdatePixelDrag(c.dpi);
        EXPECT_EQ(system->pixelDragThreshold(), c.want) << c.dpi;
    }
    // Has to be set before the object wakes, since the threshold is worked out at that moment from
    // the screen's density.
    facts_.screenDpi = 400.0f;
    auto* other = Engine::GameObject::Create("Other");
    other->SetActive(false);
    auto* woken = other->AddComponent<Engine::EventSystem>();
    other->AddComponent<AdaptingEventSystemDragThreshold>();
    other->SetActive(true);
    EXPECT_EQ(woken->pixelDragThreshold(), 32) << "runs when it wakes";
    // This object is active, so the component wakes as soon as it is added and finds no event
    // system beside it. It must log that and carry on.
    Engine::GameObject::Create("Lonely")->AddComponent<AdaptingEventSystemDragThreshold>();
    EXPECT_TRUE(log_.Contains(
        "Trying to set pixel drag for adapting to screen dpi, but there is no event system assigned to the script"));
}

}  // namespace
