/*
 * Draws a rounded surface with a title in small caps and an optional Close button. The constructor
 * and setTitle fix the text, and paint draws it with the themed palette. The border turns to the
 * focus colour while the panel itself has keyboard focus, and the focus callbacks repaint to show
 * it.
 */
#include "ui/StandInPanel.h"

#include "ui/TokenPalette.h"
#include "ui/theme/Typography.h"

namespace vantrel::ui
{
namespace
{
constexpr float cornerRadius = 8.0f;
constexpr int titleHeight = 40;
} // namespace

StandInPanel::StandInPanel (const juce::String& t, bool wantsFocus) : title (t)
{
    setWantsKeyboardFocus (wantsFocus);
}

void StandInPanel::setTitle (const juce::String& newTitle)
{
    // An unchanged title skips the repaint.
    if (title == newTitle)
        return;
    title = newTitle;
    repaint();
}

juce::Rectangle<int> StandInPanel::getBodyArea() const
{
    // A 16-unit margin, then 24 more off the top, puts the body's top at titleHeight: a 200 by 120
    // panel gives (16, 40, 168, 64).
    return getLocalBounds().reduced (16).withTrimmedTop (titleHeight - 16);
}

void StandInPanel::addCloseButton (const std::function<void()>& onClose)
{
    closeButton = std::make_unique<corvel::widgets::CommandButton> ("Close");
    closeButton->onClick = [&onClose] { if (onClose) onClose(); };
    addAndMakeVisible (*closeButton);
    // Lays out the new button at once instead of waiting for the next resize.
    resized();
}

void StandInPanel::resized()
{
    if (closeButton != nullptr)
        closeButton->setBounds (getBodyArea().removeFromBottom (32).removeFromRight (104));
}

void StandInPanel::paint (juce::Graphics& g)
{
    const auto& palette = tokens();
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (palette.bgSurface);
    g.fillRoundedRectangle (bounds, cornerRadius);
    // Passing false tests only the panel's own focus, so a focused Close button leaves the border
    // plain.
    g.setColour (hasKeyboardFocus (false) ? palette.borderFocus : palette.borderHair);
    g.drawRoundedRectangle (bounds, cornerRadius, 1.0f);

    auto titleArea = getLocalBounds().toFloat().reduced (16.0f, 0.0f);
    // A panel under 80 units tall centres its title over its full height; a taller one keeps it in
    // a 40-unit band from y = 8.
    if (getHeight() >= titleHeight * 2)
        titleArea = titleArea.withHeight ((float) titleHeight).withY (8.0f);
    typography::drawText (g, typography::TextRole::eyebrow, title, titleArea, palette.textSecondary,
                          juce::Justification::centredLeft);
}
} // namespace vantrel::ui
