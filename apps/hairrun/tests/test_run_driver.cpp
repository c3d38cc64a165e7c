// The play driver on the demo scene: the runner starts once it is loaded, the autopilot steers it for the
// pick-ups inside its clamp, and the account reports state changes, touched items and the track percent.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arrival_watch.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "run_driver.h"
#include "runner/BasePlayerController.h"
#include "test_support/demo_run.h"
#include "touch/input.h"
#include "touch/sources.h"

namespace {

struct Played {
    std::string account;
    std::vector<std::string> touched;
    std::vector<std::string> fingerLines;
    float minSideways = 0.0f;
    float maxSideways = 0.0f;
    bool reachedEnd = false;
};

Played PlayDemo(bool autopilot, int frames) {
    Played out;
    HalvixGames::TestSupport::DemoRun run;
    Touch::Recorder recorder;
    recorder.Start();
    if (autopilot) Touch::Input::AddSource(HairRun::Autopilot::MakeSource(std::make_shared<HairRun::Autopilot>()));
    std::FILE* file = std::tmpfile();
    {
        HairRun::RunDriver driver(true, true, file);
        driver.AfterFrame();
        EXPECT_TRUE(driver.started());
        HalvixGames::PlayerController* runner = run.runner();
        run.Play(frames, [&](int) {
            driver.AfterFrame();
            out.minSideways = std::min(out.minSideways, runner->CurrentHorizontalValue());
            out.maxSideways = std::max(out.maxSideways, runner->CurrentHorizontalValue());
        });
        driver.Finish();
        out.touched = driver.touched();
        out.reachedEnd = driver.reachedEnd();
    }
    std::rewind(file);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.account.append(buffer, n);
    std::fclose(file);
    recorder.Stop();
    out.fingerLines = recorder.lines();
    return out;
}

}  // namespace

TEST(HalvixPlayDriver, AccountListsStateChangesItemsAndThePercentEverySecond) {
    const Played run = PlayDemo(false, 13 * 60);
    // The driver starts the game once the manager follows it; the manager starts the runner a frame later.
    const std::size_t playing = run.account.find(" game state Playing\n");
    const std::size_t play = run.account.find(" game manager: play starts after the camera blend\n");
    const std::size_t state = run.account.find(" state (none) -> AutoRunWhileHorizontalMovementState\n");
    ASSERT_NE(playing, std::string::npos) << run.account;
    ASSERT_NE(state, std::string::npos) << run.account;
    ASSERT_NE(play, std::string::npos) << run.account;
    EXPECT_LT(playing, state);
    EXPECT_LT(state, play);
    EXPECT_NE(run.account.find("t=1.00s track "), std::string::npos) << run.account;
    EXPECT_NE(run.account.find("t=12.00s track 100.0%\n"), std::string::npos) << run.account;
    EXPECT_NE(run.account.find("end of the track"), std::string::npos);
    for (const std::string& item : run.touched) EXPECT_NE(run.account.find(" item " + item + "\n"), std::string::npos);
    EXPECT_NE(run.account.find("account: 1 state changes, " + std::to_string(run.touched.size()) + " items touched"),
              std::string::npos)
        << run.account;
    EXPECT_TRUE(run.reachedEnd);
    EXPECT_TRUE(run.fingerLines.empty());
}

TEST(HalvixPlayDriver, AutopilotSteersForThePickUpsInsideTheClampTheSameWayEveryRun) {
    const Played first = PlayDemo(true, 12 * 60);
    const Played second = PlayDemo(true, 12 * 60);
    ASSERT_FALSE(first.fingerLines.empty());
    EXPECT_EQ(first.fingerLines, second.fingerLines);
    EXPECT_EQ(first.touched, second.touched);

    // It leaves the middle both ways and never presses against the clamp.
    EXPECT_LT(first.minSideways, -0.5f);
    EXPECT_GT(first.maxSideways, 0.5f);
    EXPECT_GE(first.minSideways, -3.25f - 1e-3f);
    EXPECT_LE(first.maxSideways, 3.25f + 1e-3f);
    int lengthPickUps = 0;
    for (const std::string& item : first.touched) lengthPickUps += item.rfind("HairLength", 0) == 0 ? 1 : 0;
    EXPECT_EQ(lengthPickUps, 4) << first.account;
}

// The watchers' skipped look-up must find what the engine's look-up finds: objects there before the watch,
// objects made later (awake at once, or woken later), an object woken, put away and brought back, and none
// once all are gone.
TEST(HalvixArrivalWatch, FindsWhatTheLookUpFindsWhetherObjectsWereThereCameLaterOrCameBack) {
    Engine::Runtime runtime;
    auto add = [](const char* name, bool active) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->SetActive(active);
        go->AddComponent<Engine::Button>();
        return go;
    };
    Engine::GameObject* before = add("Before", false);  // never woken when the watch starts
    HairRun::ArrivalWatch<Engine::Button> watch;
    auto same = [&watch](const char* when) {
        EXPECT_EQ(watch.Find(), Engine::FindAnyObjectOfType<Engine::Button>()) << when;
    };
    same("an asleep object only");
    EXPECT_EQ(watch.Find(), nullptr);
    before->SetActive(true);
    same("the object there before woke");
    EXPECT_NE(watch.Find(), nullptr);
    before->SetActive(false);
    same("it was put away");
    EXPECT_EQ(watch.Find(), nullptr);
    before->SetActive(true);
    same("it came back");
    EXPECT_NE(watch.Find(), nullptr);
    Engine::DestroyImmediate(before);
    same("it is gone");
    EXPECT_EQ(watch.Find(), nullptr);

    Engine::GameObject* later = add("Later", false);
    runtime.Step();
    same("a later object, asleep");
    later->SetActive(true);
    same("the later object woke");
    EXPECT_NE(watch.Find(), nullptr);
    Engine::DestroyImmediate(later);
    Engine::GameObject* awake = add("Awake", true);
    same("one made awake");
    EXPECT_NE(watch.Find(), nullptr);
    Engine::Destroy(awake);
    runtime.Step();
    same("all gone");
    EXPECT_EQ(watch.Find(), nullptr);
}
