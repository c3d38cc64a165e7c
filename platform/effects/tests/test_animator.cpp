// Animator: typed parameters by name and by id, authored parameter lists, layers, states and the call log.

#include <gtest/gtest.h>

#include "effects_fixture.h"

using Effects::Animator;
using Effects::AnimatorCallKind;
using Effects::AnimatorParameter;
using Effects::AnimatorParameterType;

namespace {

class AnimatorTest : public fx::EffectsTest {};

TEST_F(AnimatorTest, StringToHashIsFixedFnv1a) {
    // Reference values of 32-bit FNV-1a, read as signed ints.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(2166136261u));
    // 0xe40c292c is 3826002220, above the largest 32-bit int, so the id reads as -468965076. Ids
    // may be negative and a sign check can't tell a bad one.
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xe40c292cu));
    EXPECT_EQ(Animator::StringToHash("Run"), Animator::StringToHash(std::string("Run")));
    // Hashing respects case, so "Run" and "run" are two different parameters.
    EXPECT_NE(Animator::StringToHash("Run"), Animator::StringToHash("run"));
}

TEST_F(AnimatorTest, ParametersCreatedOnFirstSetReadBackByNameAndId) {
    Animator* a = Make<Animator>("Runner");
    const int run = Animator::StringToHash("Run");
    // Set by id here and read by name further down: both forms must reach the same parameter.
    a->SetBool(run, true);
    a->SetFloat("Speed", 2.5f);
    a->SetInteger("Kind", 3);
    a->SetTrigger("HairSlap");

    EXPECT_TRUE(a->GetBool("Run"));
    EXPECT_FLOAT_EQ(a->GetFloat(Animator::StringToHash("Speed")), 2.5f);
    EXPECT_EQ(a->GetInteger("Kind"), 3);
    EXPECT_TRUE(a->IsTriggerSet("HairSlap"));
    // Four parameters for four sets, so mixing ids and names has created no duplicates.
    EXPECT_EQ(a->parameterCount(), 4);

    // Nothing consumes a trigger headless; ResetTrigger clears it.
    Frames(3);
    EXPECT_TRUE(a->IsTriggerSet("HairSlap"));
    a->ResetTrigger(Animator::StringToHash("HairSlap"));
    EXPECT_FALSE(a->IsTriggerSet("HairSlap"));
    // Reading a parameter that was never set is quiet and reads the default.
    EXPECT_FALSE(a->GetBool("Never"));
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0u);
}

TEST_F(AnimatorTest, CallLogKeepsNameValueAndFrameOfEveryCall) {
    Animator* a = Make<Animator>();
    a->SetTrigger("JumpDown");
    Frames(2);
    a->SetBool(Animator::StringToHash("Run"), true);  // by id: the log still names it
    a->SetFloat("Blend", 0.5f);

    const auto& calls = a->calls();
    // Stops the test here if a record is absent, because the lines below index the list directly.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, AnimatorCallKind::SetTrigger);
    EXPECT_EQ(calls[0].name, "JumpDown");
    EXPECT_EQ(calls[0].frame, 0);
    EXPECT_EQ(calls[1].kind, AnimatorCallKind::SetBool);
    EXPECT_EQ(calls[1].name, "Run");
    // The log keeps values as numbers, so true is stored as 1.0.
    EXPECT_EQ(calls[1].value, 1.0);
    // Two frames ran between the trigger and this call, hence frame 0 for the first record and 2
    // here.
    EXPECT_EQ(calls[1].frame, 2);
    EXPECT_EQ(calls[2].value, 0.5);
    EXPECT_EQ(a->CountCalls(AnimatorCallKind::SetTrigger, "JumpDown"), 1);
    a->ClearCalls();
    EXPECT_TRUE(a->calls().empty());
}

TEST_F(AnimatorTest, AuthoredParametersRefuseUnknownNamesAndWrongTypes) {
    Animator* a = Make<Animator>("Girl");
    // Once a list is authored, setting an unlisted name no longer creates it. Slap is authored as
    // true on purpose of the trigger check below, which expects it to start unset.
    a->SetAuthoredParameters({{"Run", AnimatorParameterType::Bool, 0, 0, true},
                              {"Speed", AnimatorParameterType::Float, 1.5f, 0, false},
                              {"Slap", AnimatorParameterType::Trigger, 0, 0, true}});
    // Defaults apply; a trigger never starts set.
    EXPECT_TRUE(a->GetBool("Run"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.5f);
    EXPECT_FALSE(a->IsTriggerSet("Slap"));

    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Each entry breaks one rule: a name outside the list, a setter of the wrong type, or a value
    // that is not finite. All are expected to log one warning and leave a record marked as not
    // accepted.
    const Case refused[] = {
        {"unknown trigger", [&] { a->SetTrigger("Fly"); }},
        {"bool on a float", [&] { a->SetBool("Speed", true); }},
        {"float on a bool", [&] { a->SetFloat("Run", 1.0f); }},
        {"non-finite float", [&] { a->SetFloat("Speed", std::numeric_limits<float>::quiet_NaN()); }},
        {"int on a trigger", [&] { a->SetInteger("Slap", 1); }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the count of one warning belongs to this call alone.
        log.Clear();
        const std::size_t before = a->calls().size();
        c.call();
        // A refused call is still recorded. This has to hold before back() can be taken as the
        // record of this very call.
        ASSERT_EQ(a->calls().size(), before + 1);
        EXPECT_FALSE(a->calls().back().accepted);
        EXPECT_EQ(log.Count(Engine::LogType::Warning), 1u);
    }
    // The refused writes must have left the earlier values in place, and "Fly" must not have been
    // added along the way.
    EXPECT_TRUE(a->GetBool("Run"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.5f);
    EXPECT_FALSE(a->HasParameter("Fly"));

    a->SetFloat("Speed", 3.0f);
    a->Rebind();  // back to the authored defaults
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.5f);
}

TEST_F(AnimatorTest, LayersWeightsAndStates) {
    Animator* a = Make<Animator>();
    a->SetLayers({"Base", "Arms"});
    EXPECT_EQ(a->GetLayerIndex("Arms"), 1);
    // With no weights set, the first layer starts at full weight and the second at zero.
    EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.0f);
    a->SetLayerWeight(1, 0.75f);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.75f);

    // Out-of-range layers never index the tables.
    for (int bad : {-1, 2, 1 << 30}) {
        SCOPED_TRACE(bad);
        a->SetLayerWeight(bad, 0.5f);
        EXPECT_FALSE(a->calls().back().accepted);
        EXPECT_FLOAT_EQ(a->GetLayerWeight(bad), 0.0f);
    }

    a->Play("Idle");
    EXPECT_EQ(a->currentState(), "Idle");
    a->Play();  // replays the current state
    EXPECT_EQ(a->calls().back().name, "Idle");
    a->Play("Wave", 1);
    EXPECT_EQ(a->currentState(1), "Wave");
    // Asking for the state of a layer that does not exist gives an empty name, not an error.
    EXPECT_EQ(a->currentState(7), "");
    a->SetSpeed(2.0f);
    // An infinite speed is refused, so the 2.0 set just before stays.
    a->SetSpeed(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(a->speed(), 2.0f);
}

TEST_F(AnimatorTest, LayerWeightTweenFollowsTheLibrary) {
    Animator* a = Make<Animator>();
    a->SetLayers({"Base", "Top"});
    // Linear easing makes the halfway check exact: two frames of 0.25 s are half of the one-second
    // tween, so the weight goes from 0 to 0.5. The handle is dropped, and the tween runs on
    // without it.
    Effects::Tweens::LayerWeight(a, 1, 1.0f, 1.0f).SetEase(Tweening::Ease::Linear);
    Frames(2);  // 0.5 s
    EXPECT_NEAR(a->GetLayerWeight(1), 0.5f, 1e-5f);
    Frames(2);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 1.0f);
    // A layer that does not exist gives an empty handle and an error line.
    EXPECT_FALSE(Effects::Tweens::LayerWeight(a, 5, 1.0f, 1.0f).IsActive());
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "has no layer 5"));
}

}  // namespace
