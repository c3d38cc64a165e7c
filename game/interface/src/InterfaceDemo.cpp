/*
 * Two small scene components that each act once, from Start. One asks the music service to play a
 * track by name; the other shows a sliding hand hint, waits, then takes it away and puts up a
 * coloured text feedback. The tutorial and feedback objects come from services looked up through
 * Halvix, and the sequence stops quietly when a service or object is not there.
 */
#include "interface/InterfaceDemo.h"

#include "engine/log.h"
#include "foundation/Halvix.h"
#include "interface/Feedbacks.h"
#include "interface/HandTutorials.h"
#include "interface/MusicService.h"

namespace HalvixGames {

void PlayMusicOnStart::Start() {
    MusicService::PlayByName(musicName);
}

void PlayMusicOnStart::Describe(Engine::TypeBuilder<PlayMusicOnStart>& t) {
    t.Name(std::string(kTypeName)).Field("musicName", &PlayMusicOnStart::musicName);
}

void HintSequence::Start() {
    TutorialService* tutorials = Halvix::GetService<TutorialService>();
    SlideHandTutorial* hint = tutorials ? tutorials->Create<SlideHandTutorial>() : nullptr;
    if (hint == nullptr) return;
    hint->SetTextValue(hintText);
    hint->Appear();
    Engine::Debug::Log("Hand tutorial shown: " + hintText);
    // The hint may be destroyed during the wait, so the callback holds a Ref and checks it. The
    // text is copied, so later changes to feedbackText do not alter this run.
    Engine::Ref<SlideHandTutorial> ref(hint);
    std::string text = feedbackText;
    next_ = Tasks::AddDelay(this, hintSeconds, [ref, text]() {
        if (SlideHandTutorial* h = ref.get()) h->Disappear();
        FeedbackService* feedbacks = Halvix::GetService<FeedbackService>();
        ColoredTextFeedback* label = feedbacks ? feedbacks->Create<ColoredTextFeedback>() : nullptr;
        if (label == nullptr) return;
        label->SetText(text);
        label->SetColor({1.0f, 0.84f, 0.2f, 1.0f});
        label->SetCharacterSpacing(8.0f);
        label->Appear();
        Engine::Debug::Log("Feedback shown: " + text);
    });
}

void HintSequence::Describe(Engine::TypeBuilder<HintSequence>& t) {
    t.Name(std::string(kTypeName))
        .Field("hintText", &HintSequence::hintText)
        .Field("hintSeconds", &HintSequence::hintSeconds)
        .Field("feedbackText", &HintSequence::feedbackText);
}

}  // namespace HalvixGames
