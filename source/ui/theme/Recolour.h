#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Components keep the colours they were given; after a theme change this pass gives them the new
    palette's colours again: labels and text editors by the token names stored in their
    properties, tiered frames by their tier. */
namespace vantrel::ui::theme
{
const juce::Identifier& labelTokenProperty();        // "vantrel.theme.label"
const juce::Identifier& editorBackgroundProperty();  // "vantrel.theme.editor.bg"
const juce::Identifier& editorOutlineProperty();     // "vantrel.theme.editor.outline"
const juce::Identifier& editorFocusProperty();       // "vantrel.theme.editor.focus"
const juce::Identifier& editorTextProperty();        // "vantrel.theme.editor.text"
const juce::Identifier& editorPlaceholderProperty(); // "vantrel.theme.editor.placeholder"

/** Re-colours one component (not its children). A label without a token name becomes
    text.secondary when its text is all capitals, else text.tertiary. */
void applyThemeToComponent (juce::Component& component);

/** applyThemeToComponent on the component and, depth first, every component below it. */
void applyThemeToTree (juce::Component& component);
} // namespace vantrel::ui::theme

namespace vantrel::ui
{
/** A static label that follows theme changes: keeps the token name of its colour, shows the text
    (no notification) in the font and colour, top-left, and lets clicks through. */
void configureThemedLabel (juce::Label& label, const char* text, juce::Font font, juce::Colour colour);
} // namespace vantrel::ui
