/*
 * Drives a finger through a run and writes a time-stamped account of it. Autopilot::Steer is asked
 * for a finger position through the HookSource that MakeSource builds; an empty answer means the
 * finger is up. RunDriver looks at the game after a frame: it hooks up to the manager, the brush
 * and the runner as each turns up, then reports through their signals and through polling in Look.
 * Quiet compares stored revisions with the current ones to skip a look that would find nothing.
 * The text goes through Line to AccountLine, except for the closing summary, which Finish prints
 * itself.
 */
#include "run_driver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "effects/audio.h"
#include "engine/application.h"
#include "engine/gameobject.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "foundation/Halvix.h"
#include "interface/BasePanel.h"
#include "interface/Feedbacks.h"
#include "interface/HandTutorials.h"
#include "interface/PanelService.h"
#include "foundation/GameManager.h"
#include "foundation/GameService.h"
#include "minigames/FinishSlapGameState.h"
#include "minigames/VipFinishGameState.h"
#include "runner/BaseCharacterState.h"
#include "runner/BasePlayerController.h"
#include "runner/CharacterSettings.h"
#include "runner/Collectables.h"
#include "runner/PlayerHairController.h"
#include "runner/hair/BaseHairController.h"
#include "runner/ProgressBar.h"
#include "runner/ToolPlayer.h"
#include "runner/TrackNavigation.h"
#include "runner/PlayerCollisionController.h"
#include "spline/spline_computer.h"
#include "spline/spline_follower.h"
#include "touch/input.h"

namespace HairRun {

using HalvixGames::PlayerController;

// --- Autopilot ---

void Autopilot::CollectTargets() {
    // Steer calls this when it finds a runner, so the list is a snapshot of the pick-ups present
    // then. Without a runner or a path it stays empty, and the steering keeps to the middle of the
    // track.
    targets_.clear();
    const PlayerController* runner = runner_.get();
    const Splines::SplineComputer* path = runner && runner->SplineFollower() ? runner->SplineFollower()->spline() : nullptr;
    if (path == nullptr) return;
    // Hair-length pick-ups are worth steering for; the rest are passed where they lie.
    for (const auto* item : Engine::FindObjectsOfType<HalvixGames::HairLengthCollectableController>()) {
        const Engine::Vector3 position = item->transform()->position();
        const double percent = path->Project(position);
        const Splines::SplineSample sample = path->Evaluate(percent);
        // The offset is the signed sideways distance from the path, the unit the runner's
        // horizontal value is steered in: a pick-up 1.5 units towards sample.right gives 1.5, one
        // on the other side -1.5.
        targets_.push_back({percent, Engine::Vector3::Dot(position - sample.position, sample.right)});
    }
    // Steer finds the next pick-up by binary search, which needs this order.
    std::sort(targets_.begin(), targets_.end(), [](const Target& a, const Target& b) { return a.percent < b.percent; });
}

// True means the finish decides the finger for this frame, and an empty finger then means lifted.
// False leaves the frame to the normal steering in Steer. A null runner counts as no finish.
bool Autopilot::AtFinish(PlayerController* runner, std::optional<Engine::Vector2>& finger) {
    HalvixGames::BaseGameState* state = runner ? runner->CurrentGameState() : nullptr;
    // What kind of finish the state is, told apart once per state (the casts cost more than the steering).
    if (state != finishState_.raw() || !finishState_) {
        // The raw pointer alone does not settle it: when the stored reference no longer holds, the
        // state is told apart again even at an equal address. A null state comes through here too,
        // and its casts give null, hence None.
        finishState_ = state;
        // The two special finishes are tried before FinishGameState, so a state that is also a
        // FinishGameState keeps its special kind.
        finishSlap_ = dynamic_cast<HalvixGames::FinishSlapGameState*>(state);
        finishKind_ = finishSlap_ != nullptr                                          ? FinishKind::Slap
                      : dynamic_cast<HalvixGames::VipFinishGameState*>(state) != nullptr ? FinishKind::Vip
                      : dynamic_cast<HalvixGames::FinishGameState*>(state) != nullptr    ? FinishKind::Plain
                                                                                         : FinishKind::None;
    }
    const float width = static_cast<float>(Engine::Screen::width());
    if (HalvixGames::FinishSlapGameState* slap = finishKind_ == FinishKind::Slap ? finishSlap_ : nullptr) {
        // Lifting first makes a tap last one frame: the call after it starts from an empty finger
        // again.
        finger.reset();
        // Leaving here for a rate of zero or less also keeps the division below valid. The tap
        // clock stands still while tapping is not active.
        if (!slap->IsTapToSlapActive() || tapRate_ <= 0.0f) return true;
        // One tap (a frame down, then up) each 1 / rate seconds of game time.
        tapClock_ += Engine::Time::deltaTime();
        // The small tolerance absorbs float rounding: at 5 taps a second and 60 frames a second,
        // twelve steps of 1/60 may add up to just under 0.2, and the tap would slip to the
        // thirteenth frame. The clock restarts from zero, so taps fall on whole frames: 8 a second
        // (7.5 frames) becomes one each 8 frames.
        if (tapClock_ + 1e-4f >= 1.0f / tapRate_) {
            tapClock_ = 0.0f;
            finger = Engine::Vector2(width * 0.5f, kFingerY);
        }
        return true;
    }
    if (finishKind_ == FinishKind::Vip) {
        if (runner->CurrentState() == nullptr || runner->CurrentState()->name() != HalvixGames::VipFinishGameState::kSteeringState) {
            finger.reset();
            // Until the steering part begins the finger stays up and the wave is put back to its
            // start, so the sweep begins at its left end.
            sweepFrames_ = 0;
            return true;
        }
        // Side to side over the money grid: a slow triangle wave of the finger.
        const int period = 120;
        // The wave takes 120 calls: phase 0 gives t = 0, phase 30 gives 0.5, phase 60 gives 1 and
        // phase 90 gives 0.5 again. On a screen 1000 pixels wide the finger therefore travels
        // between 300 and 700.
        const int phase = sweepFrames_++ % period;
        const float t = static_cast<float>(phase < period / 2 ? phase : period - phase) / static_cast<float>(period / 2);
        finger = Engine::Vector2(std::round(width * (0.3f + 0.4f * t)), kFingerY);
        return true;
    }
    // The default finish needs no finger.
    if (finishKind_ != FinishKind::Plain) return false;
    finger.reset();
    return true;
}

// Decides one frame in a fixed order: find the runner, let a finish take over, lift the finger if
// the runner is not ready, put it down if it is up, and only then move it. The finger's last
// position is kept in finger_ because each step is added to it.
std::optional<Engine::Vector2> Autopilot::Steer(int frame) {
    (void)frame;
    PlayerController* runner = runner_.get();
    if (runner == nullptr) {
        // The search repeats on each call until a runner is found, and again once the reference is
        // empty. The targets belong to that runner's path, so they are collected anew with it.
        runner_ = Engine::FindAnyObjectOfType<PlayerController>();
        runner = runner_.get();
        if (runner != nullptr) CollectTargets();
    }
    if (std::optional<Engine::Vector2> finger; AtFinish(runner, finger)) {
        // Keeping finger_ equal to what was returned lets normal steering carry on from the true
        // position, or put the finger down afresh if the finish had lifted it.
        finger_ = finger;
        return finger;
    }
    const Splines::SplineFollower* follower = runner ? runner->SplineFollower() : nullptr;
    const HalvixGames::CharacterSettings* settings = runner ? runner->CharacterSettings() : nullptr;
    if (follower == nullptr || settings == nullptr || runner->CurrentState() == nullptr) {
        finger_.reset();
        return std::nullopt;
    }
    const float width = static_cast<float>(Engine::Screen::width());
    // A new touch lands in the middle and makes no step in its first frame; the next call moves it
    // from there. The middle leaves equal room to both sides.
    if (!finger_ || regrip_) {
        regrip_ = false;
        finger_ = Engine::Vector2(width * 0.5f, kFingerY);
        return finger_;
    }

    // The next pick-up within reach, else the middle of the track.
    target_ = 0.0f;
    // A percent that is not a number would compare false with each target, and the search would
    // run to the end and find none; that case starts at the first target instead. Otherwise a
    // pick-up at exactly the current percent counts as passed.
    const double percent = follower->percent();
    if (const Splines::SplineComputer* path = follower->spline()) {
        // The first pick-up ahead (the targets are sorted by percent; every one is ahead of a broken percent).
        const auto ahead = std::isnan(percent) ? targets_.begin()
                                               : std::upper_bound(targets_.begin(), targets_.end(), percent,
                                                                  [](double p, const Target& t) { return p < t.percent; });
        // Reach is measured as length along the path, since the same difference in percent is a
        // longer way on a longer track. Only the nearest pick-up ahead is considered; if it is too
        // far, the target stays at the middle.
        if (ahead != targets_.end() && path->CalculateLength(percent, ahead->percent) <= kLookAhead) target_ = ahead->offset;
    }
    const Engine::Vector2 clamp = runner->LimitedMotionPositionX();
    // Keeps the target a quarter unit inside the runner's limits: with limits of -2 and 2, a
    // pick-up at offset 3 is steered for at 1.75.
    target_ = Engine::Mathf::Clamp(target_, clamp.x + 0.25f, clamp.y - 0.25f);

    // Pixels of finger movement per unit of sideways target (the runner divides by the width and scales).
    const float pixelsPerUnit =
        settings->HorizontalSpeed() > 0.0f ? width / settings->HorizontalSpeed() * Touch::Input::scaleFactor() : 0.0f;
    // The step is proportional to the remaining distance, so it shrinks as the runner closes in.
    // With width 1000, speed 10 and scale 1 a unit is 100 pixels, and being 0.5 off asks for 50
    // pixels before the limit applies. A speed of zero or less gives a step of 0.
    const float step = Engine::Mathf::Clamp((target_ - runner->CurrentHorizontalValue()) * pixelsPerUnit,
                                            -kMaxStepPixels, kMaxStepPixels);
    // Positions are rounded to quarter pixels: 512.37 becomes 512.25. From a position on that
    // grid, a step under an eighth of a pixel leaves the finger where it is.
    const float next = std::round((finger_->x + step) * 4.0f) / 4.0f;
    // A finger about to leave the usable width is lifted for this frame and put down in the middle
    // on the next steering call, so a long sideways move can be made in several strokes.
    if (next < kEdgeMargin || next > width - kEdgeMargin) {
        finger_.reset();
        regrip_ = true;
        return std::nullopt;
    }
    finger_->x = next;
    return finger_;
}

std::shared_ptr<Touch::HookSource> Autopilot::MakeSource(std::shared_ptr<Autopilot> autopilot) {
    // The lambda holds its own shared pointer, so the autopilot lives at least as long as the
    // source that calls it.
    return std::make_shared<Touch::HookSource>(
        Touch::HookSource::SingleSteering([autopilot](int frame) { return autopilot->Steer(frame); }));
}

// --- RunDriver ---

RunDriver::RunDriver(bool startGame, bool verbose, std::FILE* out)
    : startGame_(startGame), verbose_(verbose), out_(out) {
    // Connected at construction because the signal belongs to the class, not to a runner. The
    // runner and its state are looked up when the event arrives, and without them the line is
    // written with no detail.
    connections_.push_back(HalvixGames::FinishGameState::LevelScored().Connect([this](std::string_view ending, int score) {
        std::string detail;
        HalvixGames::BaseGameState* state = runner_ ? runner_->CurrentGameState() : nullptr;
        if (const auto* slap = dynamic_cast<const HalvixGames::FinishSlapGameState*>(state)) {
            detail = " (meter " + Engine::ToText(slap->TapValue()) + ", bonus " + std::to_string(slap->Bonus()) +
                     (slap->LandingPlatformIndex() >= 0 ? ", the enemy flew " + Engine::ToText(slap->FlightTime()) + " s to platform " +
                                                              std::to_string(slap->LandingPlatformIndex())
                                                        : ", no platform to fly to") + ")";
        } else if (const auto* finish = dynamic_cast<const HalvixGames::FinishGameState*>(state)) {
            if (const HalvixGames::BaseEndGamePlatform* platform = finish->CurrentSelectedEndGamePlatform())
                detail = " (platform " + std::to_string(platform->Id()) + (platform->IsLastPlatform() ? ", the last" : "") + ")";
        }
        Line("finish " + std::string(ending) + " won, score " + std::to_string(score) + detail);
    }));
}

RunDriver::~RunDriver() {
    // The callbacks capture this, and the signals can outlive the driver; a connection left in
    // place would call into a destroyed object.
    for (Engine::Connection& c : connections_) c.Disconnect();
}

void AccountLine(std::FILE* out, const std::string& text) {
    if (out == nullptr) return;
    // Several watchers hear some events (the menus and the run both follow the game state): one line each.
    static std::FILE* lastOut = nullptr;
    static int lastFrame = -1;
    static std::string lastText;
    const int frame = Engine::Time::frameCount();
    // Only the line written last is compared: A, A in one frame gives one line, but A, B, A gives
    // three. Two separate events with the same text, such as touching two items of one name in a
    // frame, also share a line.
    if (out == lastOut && frame == lastFrame && text == lastText) return;
    lastOut = out;
    lastFrame = frame;
    lastText = text;
    // As fprintf("t=%.2fs %s\n") writes it (to_chars rounds as printf does), without the cost of its parsing.
    const double now = Engine::Time::timeAsDouble();
    char stamp[48] = {'t', '='};
    // The range starts after "t=" and keeps two bytes free for the "s " added below. A time of
    // 12.5 gives "t=12.50s ". A number too long for the range reports an error and takes the
    // fprintf path.
    const std::to_chars_result r = std::to_chars(stamp + 2, stamp + sizeof stamp - 2, now, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) {
        std::fprintf(out, "t=%.2fs %s\n", now, text.c_str());
        return;
    }
    char* end = r.ptr;
    *end++ = 's';
    *end++ = ' ';
    const std::size_t head = static_cast<std::size_t>(end - stamp);
    // Stops at an embedded zero character, as %s does in the path above. When there is none, find
    // returns the largest size and the minimum is the text's own length.
    const std::size_t length = std::min(text.size(), text.find('\0'));
    // Most lines are short: one write of the whole line.
    if (char line[256]; head + length < sizeof line) {
        std::memcpy(line, stamp, head);
        std::memcpy(line + head, text.data(), length);
        line[head + length] = '\n';
        std::fwrite(line, 1, head + length + 1, out);
        return;
    }
    std::fwrite(stamp, 1, head, out);
    std::fwrite(text.data(), 1, length, out);
    std::fputc('\n', out);
}

namespace {
// "<prefix><value with one decimal>%" as snprintf("%.1f%%") writes it.
std::string PercentText(std::string_view prefix, double value) {
    char digits[32];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
    // A value too long for the buffer falls back to snprintf. The prefix is passed with its length
    // there, as a string view need not end in a zero character. Normally "track " and 45.67 give
    // "track 45.7%".
    if (r.ec != std::errc()) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*s%.1f%%", static_cast<int>(prefix.size()), prefix.data(), value);
        return text;
    }
    std::string text(prefix);
    text.append(digits, r.ptr).push_back('%');
    return text;
}
}  // namespace

void RunDriver::Line(const std::string& text) {
    // The one place where the verbose switch silences event lines. Callbacks still run without it,
    // so the counts and flags they keep stay up to date.
    if (verbose_) AccountLine(out_, text);
}

void RunDriver::LabelLine(float value) {
    // A label that is gone, or one without settings, still gets its line, just without the
    // postfix.
    const HalvixGames::ProgressBarController* label = label_.get();
    const HalvixGames::ProgressBarSettings* settings = label ? label->Settings() : nullptr;
    Line("label " + Engine::ToText(value) + (settings ? settings->PostFix() : std::string()));
}

// The channel tells music from sound effects: the music service routes its tracks to the "Music" group.
namespace {
bool IsMusic(const Effects::AudioPlay& play) { return play.channel == "Music"; }
}  // namespace

void RunDriver::AudioLines() {
    const std::vector<Effects::AudioPlay>& plays = Effects::Audio::plays();
    // Read after the look (which may make this runtime's record): until it moves, the list reads the same.
    audioRevision_ = Effects::Audio::playsRevision();
    audioRuntime_ = Engine::Runtime::Current();
    audioRead_ = true;
    if (audioSeen_ > plays.size()) audioSeen_ = 0;  // the record dropped its oldest entries
    // The index is a member, so the next call goes on where this one stopped. After a reset with
    // 25 entries in the list, all 25 are written.
    for (; audioSeen_ < plays.size(); ++audioSeen_) {
        const Effects::AudioPlay& p = plays[audioSeen_];
        Line(std::string(IsMusic(p) ? "music " : "sound ") + p.clip + " on " + (p.channel.empty() ? "default" : p.channel) +
             (p.oneShot ? " (one-shot)" : "") + " at volume " + Engine::ToText(p.volume));
    }
}

void RunDriver::HintLines() {
    if (!verbose_) return;
    // Every appearing panel was told apart at the last look: until a panel starts to appear or a list
    // changes (a new panel service lists its panels too), a look finds nothing new.
    const std::uint64_t revision = HalvixGames::BasePanel::StateRevision();
    if (hintsRevision_ == revision) return;
    if (!panels_ && HalvixGames::Halvix::HasService<HalvixGames::PanelService>())
        panels_ = HalvixGames::Halvix::GetService<HalvixGames::PanelService>();
    const HalvixGames::PanelService* panels = panels_.get();
    if (panels == nullptr) return;
    // Stored only once the panel service is there. Setting it earlier would make the next call
    // return at the revision check and miss panels that were already listed.
    hintsRevision_ = revision;
    // The live list itself, not a copy of it each frame (nothing below changes the list).
    for (const Engine::Ref<HalvixGames::IPanel>& ref : panels->Panels()) {
        // Few panels are appearing at a time: that check first, the casts only for those.
        HalvixGames::IPanel* entry = ref.get();
        auto* panel = entry != nullptr && entry->IsAppearing() ? dynamic_cast<HalvixGames::BasePanel*>(entry) : nullptr;
        if (panel == nullptr) continue;
        const bool hint = dynamic_cast<HalvixGames::IHandTutorial*>(panel) || dynamic_cast<HalvixGames::IFeedback*>(panel);
        // Instance ids are remembered for the whole run, so a hint that appears a second time gets
        // no second line.
        if (!hint || std::count(hintsSeen_.begin(), hintsSeen_.end(), panel->GetInstanceID())) continue;
        hintsSeen_.push_back(panel->GetInstanceID());
        std::string text;
        if (auto* t = dynamic_cast<HalvixGames::BaseHandTutorial*>(panel)) text = t->Text();
        if (auto* f = dynamic_cast<HalvixGames::TextFeedback*>(panel)) text = f->Text();
        Line(std::string(dynamic_cast<HalvixGames::IFeedback*>(panel) ? "feedback " : "hand tutorial ") + panel->name() +
             (text.empty() ? "" : " \"" + text + "\""));
    }
}

void RunDriver::WatchGame() {
    if (manager_) return;
    // Only once the manager's start ran: a start of play before it would go unheard.
    auto* manager = Engine::FindAnyObjectOfType<HalvixGames::GameManager>();
    HalvixGames::GameService* game = manager && manager->IsFollowingGameState() ? manager->GameService() : nullptr;
    if (game == nullptr) return;
    // Set only after the checks above, so a failed attempt is repeated at a later look, while a
    // successful one is not connected twice.
    manager_ = manager;
    connections_.push_back(game->OnGameStateChanged.Connect([this](HalvixGames::GameState state) {
        Line("game state " + std::string(HalvixGames::GameStateName(state)));
    }));
    connections_.push_back(manager->PlayStarted().Connect([this]() { Line("game manager: play starts after the camera blend"); }));
    // The tap on play, until the home menu has one.
    if (startGame_ && game->CurrentGameState() == HalvixGames::GameState::Ready) {
        gameStarted_ = true;
        game->StartGame();
    }
}

void RunDriver::WatchBrush() {
    if (brushWatched_) return;
    auto* brush = brushes_.Find();
    if (brush == nullptr) return;
    // This flag, unlike the reference beside it, stays set when the brush goes away, so the search
    // is not taken up again.
    brushWatched_ = true;
    brush_ = brush;
    connections_.push_back(brush->AnimChanged().Connect([this](HalvixGames::BrushAnimType type) {
        Line(type == HalvixGames::BrushAnimType::Paint ? "brush paints" : "brush idles");
    }));
}

// Look calls this until a runner is found; started_ then ends the calls, so the signals below are
// connected once. The parts a runner lacks are skipped, and their lines do not appear.
void RunDriver::FollowRunner() {
    PlayerController* runner = Engine::FindAnyObjectOfType<PlayerController>();
    if (runner == nullptr) return;
    runner_ = runner;
    started_ = true;
    connections_.push_back(runner->StateChanged().Connect(
        [this](HalvixGames::BaseCharacterState* from, HalvixGames::BaseCharacterState* to) {
            ++stateChanges_;
            Line("state " + (from ? from->name() : std::string("(none)")) + " -> " + to->name());
        }));
    if (auto* sensor = runner->GetComponent<HalvixGames::PlayerCollisionController>()) {
        connections_.push_back(sensor->ItemTouched().Connect([this](Engine::GameObject& item) {
            touched_.push_back(item.name());
            Line("item " + item.name());
        }));
    }
    if (auto* hair = runner->GetComponent<HalvixGames::PlayerHairController>()) {
        if (HalvixGames::ProgressBarController* label = hair->ProgressBar()) {
            label_ = label;
            // The signal reports changes only, so the starting value is written here before
            // connecting.
            LabelLine(label->CurrentProgressBarValue());
            connections_.push_back(label->ValueChanged().Connect([this](float value) { LabelLine(value); }));
        }
    }
    if (Splines::SplineFollower* follower = runner->SplineFollower()) {
        connections_.push_back(follower->onEndReached().Connect([this](double) {
            // The follower may report its end more than once; only the first report makes a line.
            if (reachedEnd_) return;
            reachedEnd_ = true;
            Line("end of the track");
        }));
    }
    if (HalvixGames::CharacterNodeController* junctions = runner->NodeController()) {
        connections_.push_back(junctions->Switched().Connect([this](Splines::SplineComputer* path) {
            Line("junction: onto " + (path ? path->gameObject()->name() : std::string("(none)")));
        }));
    }
}

// True only if a look would have nothing to report. Whatever Look starts to watch needs a matching
// check here, or its changes go unreported until something else causes a look.
bool RunDriver::Quiet() const {
    if (!started_ || settledAt_ != Engine::Object::livenessRevision()) return false;
    if (verbose_ && (!audioRead_ || audioRevision_ != Effects::Audio::playsRevision() ||
                     hintsRevision_ != HalvixGames::BasePanel::StateRevision() || audioRuntime_ != Engine::Runtime::Current()))
        return false;
    if (!brushWatched_ && brushes_.MayFind()) return false;
    // The tolerance lets a clock that adds up to a hair under a whole second count as having
    // reached it.
    if (Engine::Time::timeAsDouble() + 1e-9 >= static_cast<double>(nextSecond_)) return false;
    // The look read last (through objects that live while settledAt_ holds) stays until the look revision moves.
    return !runnerAlive_ || hairLookAt_ == HalvixGames::HairData::LookRevision();
}

void RunDriver::AfterFrame() {
    // Most frames change nothing: their checks touch the least memory that tells so.
    if (Quiet()) [[likely]] return;
    Look();
}

void RunDriver::Look() {
    if (verbose_) AudioLines();  // only the account reads the sounds
    // Each watcher is entered only when it may have something to do (a frame's reporting is mostly these
    // checks, and calls into code the frame has pushed out of the caches cost more than the checks).
    if (verbose_ && hintsRevision_ != HalvixGames::BasePanel::StateRevision()) HintLines();
    if (!manager_) WatchGame();
    if (!brushWatched_ && brushes_.MayFind()) WatchBrush();
    // Before the runner exists, the brush gets the line for each second. It shares nextSecond_
    // with the runner's loop below, so the runner's lines go on from the same count.
    if (HalvixGames::BrushPlayer* brush = started_ ? nullptr : brush_.get()) {
        while (Engine::Time::timeAsDouble() + 1e-9 >= static_cast<double>(nextSecond_)) {
            char text[96];
            const Splines::SplineFollower* f = brush->SplineFollower();
            std::snprintf(text, sizeof text, "brush track %.1f%%, height %.2f", f ? f->percent() * 100.0 : 0.0,
                          brush->transform()->position().y);
            Line(text);
            ++nextSecond_;
        }
    }
    if (!started_) [[unlikely]] {
        // The frame that finds the runner only connects to it; its hair and track are first read
        // at the next look.
        FollowRunner();
        return;
    }
    const PlayerController* runner = runner_.get();
    runnerAlive_ = runner != nullptr;
    // Until the manager is hooked up, WatchGame has to be tried again, so kUnsettled is stored in
    // place of a revision that Quiet could match.
    settledAt_ = manager_ ? Engine::Object::livenessRevision() : kUnsettled;
    hairLookAt_ = HalvixGames::HairData::LookRevision();
    if (const HalvixGames::PlayerHairController* hair = runner ? runner->PlayerHairController() : nullptr) {
        if (HalvixGames::BaseHairController* worn = hair->CurrentIHairOperation()) {
            const HalvixGames::HairData& data = worn->GetHairData();
            // Packs the look into one number, so that unchanged hair costs no text. Type 2, colour
            // 5 and dirty give (2 * 1024 + 5) * 2 + 1 = 4107. Looks stay distinct while colour
            // values are in 0 to 1023.
            const long key = (static_cast<long>(data.HairType()) * 1024 + static_cast<long>(data.ColorType())) * 2 +
                             (data.IsDirty() ? 1 : 0);
            if (key != hairKey_) [[unlikely]] {
                hairKey_ = key;
                std::string look = "hair " + std::string(HalvixGames::HairTypeName(data.HairType())) + ", " +
                                   std::string(HalvixGames::ColorTypeName(data.ColorType())) + (data.IsDirty() ? ", dirty" : "");
                // Different keys can still produce the same text; comparing the text as well
                // avoids repeating a line.
                if (look != hairLook_) {
                    Line(look);
                    hairLook_ = std::move(look);
                }
            }
        }
    }
    // Catches up when a frame passes several seconds. The turns of the loop then build the same
    // text in the same frame, and AccountLine keeps one of them. The count advances even without a
    // follower, or the loop would not end.
    while (Engine::Time::timeAsDouble() + 1e-9 >= static_cast<double>(nextSecond_)) {
        if (const Splines::SplineFollower* follower = runner ? runner->SplineFollower() : nullptr)
            Line(PercentText("track ", follower->percent() * 100.0));
        ++nextSecond_;
    }
}

void RunDriver::Finish() {
    if (!verbose_ || out_ == nullptr) return;
    // Picks up the sounds played since the last look, so their lines come before the summary.
    AudioLines();
    std::vector<std::string> sounds, music;
    // Counts what the audio record holds now, from its start and not from audioSeen_; entries it
    // has already dropped are not included.
    for (const Effects::AudioPlay& p : Effects::Audio::plays()) (IsMusic(p) ? music : sounds).push_back(p.clip);
    auto list = [](const std::vector<std::string>& names) {
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
        return out.empty() ? std::string("none") : out;
    };
    std::fprintf(out_, "account: %zu sounds played: %s\n", sounds.size(), list(sounds).c_str());
    std::fprintf(out_, "account: %zu music tracks started: %s\n", music.size(), list(music).c_str());
    // Without a runner there are no state, item or track figures, so the summary ends here. If a
    // runner was followed but is gone by now, the counts are still printed and the track reads
    // 0.0%.
    if (!started_) {
        std::fprintf(out_, "account: no runner in the scene\n");
        return;
    }
    const PlayerController* runner = runner_.get();
    const Splines::SplineFollower* follower = runner ? runner->SplineFollower() : nullptr;
    std::fprintf(out_, "account: %d state changes, %zu items touched, track %.1f%%\n", stateChanges_, touched_.size(),
                 follower ? follower->percent() * 100.0 : 0.0);
    if (const HalvixGames::GameManager* manager = manager_.get()) {
        if (HalvixGames::GameService* game = const_cast<HalvixGames::GameManager*>(manager)->GameService())
            std::fprintf(out_, "account: game state %s\n", std::string(HalvixGames::GameStateName(game->CurrentGameState())).c_str());
    }
    if (const HalvixGames::ProgressBarController* label = label_.get()) {
        const HalvixGames::ProgressBarSettings* settings = label->Settings();
        std::fprintf(out_, "account: label %s%s\n", Engine::ToText(label->CurrentProgressBarValue()).c_str(),
                     settings ? settings->PostFix().c_str() : "");
    }
}

}  // namespace HairRun
