#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::widgets
{
/** Asks for a name in a modal card over a parent: a title, an optional one-line message, a
    single-line field pre-filled and selected, and a confirm and a cancel button. A blank name is
    refused: the confirm button is disabled, the prompt stays open, and the message line says why
    (blankText) until a name is typed.

    Exactly one of onCommit (with the name trimmed at both ends, never empty) and onCancel runs,
    once, after the prompt has been deleted. Escape, a click outside the card and any other way of
    closing count as cancel. If the parent is deleted while the prompt is open, the prompt goes
    with it and runs neither callback. */
class NamePromptDialog
{
public:
    struct Config
    {
        juce::String title;
        juce::String message;
        juce::String initialText;
        /** Shown in place of the message while the name is blank. */
        juce::String blankText { "Type a name first" };
        juce::String confirmText { "Save" };
        juce::String cancelText { "Cancel" };
        juce::String accessibleTitle { "Name prompt dialog" };
    };

    static constexpr int cardWidth = 420;
    static constexpr int cardHeight = 180;

    static void show (juce::Component& parent, Config config, std::function<void (juce::String)> onCommit,
                      std::function<void()> onCancel);

    NamePromptDialog() = delete;
};
} // namespace corvel::widgets
