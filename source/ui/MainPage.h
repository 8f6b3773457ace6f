#pragma once

#include <juce_core/juce_core.h>

namespace vantrel::ui
{
/** The editor's five pages, in tab order. The values are stored in the settings file and in the
    plug-in state. */
enum class MainPage : int
{
    sound = 0,
    perform = 1,
    pattern = 2,
    effects = 3,
    matrix = 4
};

constexpr int numMainPages = 5;

/** A stored page value: 1 to 4 as they are, anything else the sound page. */
constexpr MainPage mainPageFromStored (int value) noexcept
{
    return value >= 1 && value <= 4 ? static_cast<MainPage> (value) : MainPage::sound;
}

/** "Sound", "Perform", "Pattern", "Effects", "Matrix". */
juce::String pageTitle (MainPage page);

/** The help catalogue's key of a page: "sound", "macros", "pattern", "fx", "matrix". */
juce::String learningPageKey (MainPage page);

/** The overlays over the workspace; at most one is open. */
enum class OverlayKind
{
    none,
    browse,
    settings,
    help
};
} // namespace vantrel::ui
