// The demo scene's hair on a whole run: the finger the autopilot gives collects hair and the label ends
// higher than it starts; a finger that steers into the scissors ends lower. Each run is the same every time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "runner/BasePlayerController.h"
#include "runner/PlayerHairController.h"
#include "runner/PlayerParticleController.h"
#include "runner/ProgressBar.h"
#include "test_support/demo_run.h"
#include "touch/input.h"
#include "touch/sources.h"

using namespace HalvixGames;

namespace {

struct HairRun {
    std::vector<float> labelValues;  // each value the label took, in order
    std::vector<HairType> hairTypes;  // the hair worn at the end
};

std::string DataFile(const std::string& name) { return std::string(HX_ASSETS_DIR) + "/../game/runner/tests/data/" + name; }

HairRun PlayDemo(const std::string& script) {
    HairRun result;
    TestSupport::DemoRun run;
    PlayerController* runner = run.runner();
    auto* hair = runner ? runner->GetComponent<PlayerHairController>() : nullptr;
    ProgressBarController* label = hair ? hair->ProgressBar() : nullptr;
    if (label == nullptr || runner->GetComponent<PlayerParticleController>() == nullptr) {
        ADD_FAILURE() << "the demo runner lacks its hair, its particles or its label";
        return result;
    }
    // One controller per hair type, all under the hair parent.
    std::vector<HairType> types;
    for (const auto& controller : hair->BaseHairControllerList()) {
        if (controller) types.push_back(controller->HairData().HairType());
    }
    EXPECT_EQ(types, (std::vector<HairType>{HairType::Porch, HairType::Braid, HairType::Ponytail, HairType::Afrobraid,
                                            HairType::Afro}));
    label->ValueChanged().Subscribe([&](float value) { result.labelValues.push_back(value); });

    auto source = Touch::ScriptSource::FromFile(DataFile(script));
    EXPECT_NE(source, nullptr) << script;
    run.Start(std::move(source));
    run.Play(12 * 60);
    if (BaseHairController* worn = hair->CurrentIHairOperation()) result.hairTypes.push_back(worn->GetHairData().HairType());
    return result;
}

TEST(HalvixHairDemo, TheAutopilotRunGrowsTheHairAndTheScissorsRunCutsIt) {
    struct Case {
        const char* script;
        bool endsHigher;
    };
    for (const Case& c : {Case{"hair_demo_autopilot_fingers.jsonl", true}, Case{"hair_demo_cuts_fingers.jsonl", false}}) {
        SCOPED_TRACE(c.script);
        const HairRun first = PlayDemo(c.script);
        const HairRun second = PlayDemo(c.script);
        ASSERT_GE(first.labelValues.size(), 3u);
        // The first count runs from 0 to the start length; the run starts from there.
        const float start = first.labelValues[0];
        const float end = first.labelValues.back();
        EXPECT_EQ(start, 30.0f);
        if (c.endsHigher)
            EXPECT_GT(end, start);
        else
            EXPECT_LT(end, start);
        // The same on every run.
        EXPECT_EQ(first.labelValues, second.labelValues);
        EXPECT_EQ(first.hairTypes, second.hairTypes);
    }
}

}  // namespace
