#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/*  The single-line text editor that value controls lay over themselves so the user can type a value
    in place. It only builds, styles, places and wires the editor; parsing the text and destroying
    the editor are the caller's business, through the two callbacks.

    Ending is safe for every caller: an edit ends once (Return, Escape or focus loss, whichever
    comes first; anything after that is ignored), and the callback runs from a copy held on the
    stack, so the caller may destroy the editor inside onCommit or onCancel and go on using its own
    captured state afterwards. */
namespace corvel::widgets::inline_value_editor
{
struct Config
{
    juce::String text;
    juce::Font font;
    juce::Justification justification { juce::Justification::centred };
    std::optional<juce::Colour> textColour;
    std::optional<juce::Colour> highlightColour;
    std::optional<juce::Colour> backgroundColour;
    std::optional<juce::Colour> outlineColour;
    std::optional<juce::Colour> focusedOutlineColour;
    juce::BorderSize<int> border { 1, 8, 1, 8 };
    int leftIndent = 0;
    int topIndent = 0;
    std::function<void (const juce::String&)> onCommit;
    std::function<void()> onCancel;
};

/** Creates the editor as a visible child of the parent over the bounds, with its text selected
    and the keyboard focus. The caller owns it. */
std::unique_ptr<juce::TextEditor> begin (Config config, juce::Component& parent, juce::Rectangle<int> bounds);

/** Wires Return and focus loss to onCommit (with the whole text) and Escape to onCancel on any
    text editor, with the same once-only, safe-to-delete ending as begin(). For callers that build
    and style their own editor (a name field, for instance). */
void wireEndCallbacks (juce::TextEditor& editor, std::function<void (const juce::String&)> onCommit,
                       std::function<void()> onCancel);
} // namespace corvel::widgets::inline_value_editor
