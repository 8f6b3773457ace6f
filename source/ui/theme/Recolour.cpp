/*
 * Gives components the current palette's colours again after a theme change. Token names are kept
 * in component properties, under the identifiers defined here. applyThemeToTree walks a component
 * hierarchy, and applyThemeToComponent dispatches on each component's type: labels and text
 * editors are coloured from their stored tokens, frames get their tier back, and every component
 * gets its dimming back. configureThemedLabel is what stores the label token, so it must run
 * before a later pass can follow the theme.
 */
#include "ui/theme/Recolour.h"

#include "ui/TokenPalette.h"
#include "ui/theme/HierarchyTier.h"
#include "ui/theme/ThemePalette.h"

#include "corvel/widgets/SectionFrame.h"

namespace vantrel::ui::theme
{
const juce::Identifier& labelTokenProperty()
{
    static const juce::Identifier id { "vantrel.theme.label" };
    return id;
}

const juce::Identifier& editorBackgroundProperty()
{
    static const juce::Identifier id { "vantrel.theme.editor.bg" };
    return id;
}

const juce::Identifier& editorOutlineProperty()
{
    static const juce::Identifier id { "vantrel.theme.editor.outline" };
    return id;
}

const juce::Identifier& editorFocusProperty()
{
    static const juce::Identifier id { "vantrel.theme.editor.focus" };
    return id;
}

const juce::Identifier& editorTextProperty()
{
    static const juce::Identifier id { "vantrel.theme.editor.text" };
    return id;
}

const juce::Identifier& editorPlaceholderProperty()
{
    static const juce::Identifier id { "vantrel.theme.editor.placeholder" };
    return id;
}

namespace
{
void recolourLabel (juce::Label& label)
{
    // A label without the property reads an empty var, so its token name is empty and it falls
    // through to the capitals rule below.
    const auto tokenName = label.getProperties()[labelTokenProperty()].toString();
    if (tokenName.isNotEmpty())
    {
        label.setColour (juce::Label::textColourId,
                         colourFor (tokenName, label.findColour (juce::Label::textColourId)));
        return;
    }
    const auto text = label.getText().trim();
    // Text with no letters, such as "12" or an empty label, equals its upper case and so also gets
    // textSecondary; "GAIN" is secondary and "Gain" is tertiary.
    label.setColour (juce::Label::textColourId, text == text.toUpperCase() ? tokens().textSecondary : tokens().textTertiary);
}

void recolourTextEditor (juce::TextEditor& editor)
{
    struct Binding
    {
        const juce::Identifier& property;
        std::initializer_list<int> colourIds;
    };
    // One property can drive several colour ids: the focus token sets both the focused outline and
    // the caret.
    const Binding bindings[] = {
        { editorBackgroundProperty(), { juce::TextEditor::backgroundColourId } },
        { editorOutlineProperty(), { juce::TextEditor::outlineColourId } },
        { editorFocusProperty(), { juce::TextEditor::focusedOutlineColourId, juce::CaretComponent::caretColourId } },
        { editorTextProperty(), { juce::TextEditor::textColourId, juce::TextEditor::highlightedTextColourId } },
    };
    for (const auto& binding : bindings)
    {
        const auto tokenName = editor.getProperties()[binding.property].toString();
        // An unset property leaves that binding's colours as they are.
        if (tokenName.isEmpty())
            continue;
        for (const auto id : binding.colourIds)
            editor.setColour (id, colourFor (tokenName, editor.findColour (id)));
    }
    // The placeholder colour is not a colour id, so the existing empty-text string is set again
    // with the new colour.
    if (const auto tokenName = editor.getProperties()[editorPlaceholderProperty()].toString(); tokenName.isNotEmpty())
        editor.setTextToShowWhenEmpty (editor.getTextToShowWhenEmpty(), colourFor (tokenName, juce::Colours::grey));
}
} // namespace

void applyThemeToComponent (juce::Component& component)
{
    // These are separate ifs rather than else-ifs, so a component matching several types is
    // recoloured for each.
    if (auto* label = dynamic_cast<juce::Label*> (&component))
        recolourLabel (*label);
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
        recolourTextEditor (*editor);
    if (auto* frame = dynamic_cast<corvel::widgets::SectionFrame*> (&component))
        reapplyHierarchyTier (*frame);
    reapplyDimming (component);
}

void applyThemeToTree (juce::Component& component)
{
    applyThemeToComponent (component);
    for (auto* child : component.getChildren())
        applyThemeToTree (*child);
}
} // namespace vantrel::ui::theme

namespace vantrel::ui
{
void configureThemedLabel (juce::Label& label, const char* text, juce::Font font, juce::Colour colour)
{
    // The token is stored only when the colour maps to a token name; otherwise later passes colour
    // the label by the capitals rule.
    if (const auto tokenName = theme::tokenNameFor (colour); tokenName.isNotEmpty())
        label.getProperties().set (theme::labelTokenProperty(), tokenName);
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::topLeft);
    label.setInterceptsMouseClicks (false, false);
}
} // namespace vantrel::ui
