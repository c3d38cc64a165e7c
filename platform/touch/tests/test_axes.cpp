// Named axes and buttons: values read back per runtime, a press is "down" in its own frame only, bad
// values are refused and Reset forgets them.

#include <gtest/gtest.h>

#include <limits>

#include "engine/engine.h"
#include "engine/log.h"
#include "touch/touch.h"

TEST(TouchAxes, AxesAndButtonsReadBackAndAPressIsDownInItsFrameOnly) {
    Engine::Runtime runtime;
    EXPECT_EQ(Touch::Input::GetAxis("Horizontal"), 0.0f) << "an axis never set reads 0";
    Touch::Input::SetAxis("Horizontal", -0.5f);
    EXPECT_EQ(Touch::Input::GetAxis("Horizontal"), -0.5f);
    {
        Engine::LogCapture log;
        // Infinity is refused with a message, and the -0.5 set before must still be there
        // afterwards.
        Touch::Input::SetAxis("Horizontal", std::numeric_limits<float>::infinity());
        EXPECT_TRUE(log.Contains("not a number"));
    }
    EXPECT_EQ(Touch::Input::GetAxis("Horizontal"), -0.5f);

    runtime.Step();
    Touch::Input::SetButton("Jump", true);
    EXPECT_TRUE(Touch::Input::GetButton("Jump"));
    EXPECT_TRUE(Touch::Input::GetButtonDown("Jump"));
    Touch::Input::SetButton("Jump", true);  // still held: not pressed again
    // The step ends the frame of the press: the held state lasts beyond it, the "down" does not.
    runtime.Step();
    EXPECT_TRUE(Touch::Input::GetButton("Jump"));
    EXPECT_FALSE(Touch::Input::GetButtonDown("Jump")) << "down only in the frame it was pressed";
    Touch::Input::SetButton("Jump", false);
    EXPECT_FALSE(Touch::Input::GetButton("Jump"));
    // Released and pressed without a step in between, which still counts as a new press because
    // the button was false just before.
    Touch::Input::SetButton("Jump", true);
    EXPECT_TRUE(Touch::Input::GetButtonDown("Jump")) << "released and pressed again";

    Touch::Input::Reset();
    EXPECT_FALSE(Touch::Input::GetButton("Jump"));
    EXPECT_EQ(Touch::Input::GetAxis("Horizontal"), 0.0f);
}

// The first runtime ends with its block, so a value held anywhere that outlives a runtime would
// show up in the second one.
TEST(TouchAxes, EachRuntimeStartsWithNothingSet) {
    {
        Engine::Runtime first;
        Touch::Input::SetAxis("Mouse X", 2.0f);
        Touch::Input::SetButton("Look", true);
    }
    Engine::Runtime second;
    EXPECT_EQ(Touch::Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_FALSE(Touch::Input::GetButton("Look"));
}
