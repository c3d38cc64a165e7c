/*
 * Gathers the registration of the sound, music, button, feedback and hand tutorial types, with the
 * demo components, behind one function, so a caller needs neither the type names nor the headers
 * included here.
 */
#include "interface/InterfaceTypes.h"

#include "engine/registry.h"
#include "interface/Buttons.h"
#include "interface/Feedbacks.h"
#include "interface/HandTutorials.h"
#include "interface/InterfaceDemo.h"
#include "interface/MusicService.h"
#include "interface/SoundService.h"

namespace HalvixGames {

// Each type is passed as a template argument, so its header has to be included above; a new type
// added to this group needs its own line here. Variants are listed one by one: ColoredTextFeedback
// and EmojiFeedback have lines beside TextFeedback, because a call names one type and says nothing
// about its relatives. Services and the components that go with them are registered the same way.
void RegisterInterfaceTypes() {
    Engine::Registry::EnsureRegistered<SoundService>();
    Engine::Registry::EnsureRegistered<SoundComponent>();
    Engine::Registry::EnsureRegistered<MusicService>();
    Engine::Registry::EnsureRegistered<MusicComponent>();
    Engine::Registry::EnsureRegistered<PlayMusicOnStart>();
    Engine::Registry::EnsureRegistered<DefaultButton>();
    Engine::Registry::EnsureRegistered<DefaultToggleButton>();
    Engine::Registry::EnsureRegistered<ToggleSoundButton>();
    Engine::Registry::EnsureRegistered<ToggleMusicButton>();
    Engine::Registry::EnsureRegistered<ToggleHapticButton>();
    Engine::Registry::EnsureRegistered<ToggleSettingsButton>();
    Engine::Registry::EnsureRegistered<CustomToggleButtonBehaviour>();
    Engine::Registry::EnsureRegistered<ButtonSound>();
    Engine::Registry::EnsureRegistered<ButtonHaptic>();
    Engine::Registry::EnsureRegistered<AdaptingEventSystemDragThreshold>();
    Engine::Registry::EnsureRegistered<FeedbackService>();
    Engine::Registry::EnsureRegistered<TextFeedback>();
    Engine::Registry::EnsureRegistered<ColoredTextFeedback>();
    Engine::Registry::EnsureRegistered<EmojiFeedback>();
    Engine::Registry::EnsureRegistered<TutorialService>();
    Engine::Registry::EnsureRegistered<TapHandTutorial>();
    Engine::Registry::EnsureRegistered<TapAndHoldHandTutorial>();
    Engine::Registry::EnsureRegistered<SlideHandTutorial>();
    Engine::Registry::EnsureRegistered<EightSlideHandTutorial>();
    Engine::Registry::EnsureRegistered<TextTutorial>();
    Engine::Registry::EnsureRegistered<HandEightPath>();
    Engine::Registry::EnsureRegistered<HintSequence>();
}

}  // namespace HalvixGames
