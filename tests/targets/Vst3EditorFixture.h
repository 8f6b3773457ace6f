#pragma once

#include <gtest/gtest.h>

#include "common/SkipOrFail.h"
#include "targets/ScratchSettings.h"
#include "widgets/harness/Input.h"

#include <cstdlib>

namespace vst3test
{
/** A test of the built VST3 whose hosts may open its editor: it needs an X display (without one it
    skips, or fails where the test command forbids skipping) and keeps the editor's settings in a
    scratch folder of its own. */
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            VANTREL_SKIP_OR_FAIL ("no X display");
        widgets_test::XInput::get(); // a bare X server lacks atoms the framework asks for: errors are not fatal
    }

    vantrel::test::ScratchSettings settings;
};
} // namespace vst3test
