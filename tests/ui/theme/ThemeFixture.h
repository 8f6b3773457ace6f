#pragma once

// Theme tests write the process-wide palette and the widget library's current theme: this puts
// both back after each test.

#include "ui/TokenPalette.h"

#include "corvel/widgets/Theme.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
class ThemeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPalette = ui::tokens();
        savedTheme = corvel::Theme::current();
    }

    void TearDown() override
    {
        ui::tokens() = savedPalette;
        corvel::Theme::current().replace (corvel::Theme (savedTheme));
    }

private:
    ui::TokenPalette savedPalette;
    corvel::Theme savedTheme;
};

inline juce::Colour rgb (juce::uint32 word) { return juce::Colour (word | 0xff000000u); }
} // namespace vantrel::test
