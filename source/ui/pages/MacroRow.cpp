/*
 * Builds one macro's row in the assignment inspector from a shared column layout, then reads and
 * writes the processor's per-macro parameters through the row's name label, four destination
 * buttons, four depth bars and clear button. Parameters are found by ID as "macro" plus the macro
 * number (1-4), "Target" plus the target number (1-8), then "Dest" or "Depth". The page chosen by
 * setTargetPage decides which four target numbers the shown controls stand for. Each menu pick or
 * clear goes to the host as a gesture of its own, and refresh then reads every value back from the
 * processor.
 */
#include "ui/pages/MacroRow.h"

#include "ui/theme/HierarchyTier.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/LayoutSteps.h"
#include "ui/TokenPalette.h"
#include "ui/pages/MacroPerformanceCard.h"
#include "ui/theme/IconSet.h"
#include "ui/theme/Recolour.h"
#include "corvel/widgets/MenuFrom.h"
#include "corvel/widgets/Typography.h"

namespace vantrel::ui::widgets
{
namespace
{
// Button text for a target whose destination choice is 0 or out of range.
const juce::String unassigned { "(unassigned)" };

using layout::takeLeft;

/** One host gesture around one write. */
void writeInGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace

MacroRowLayout computeMacroRowLayout (juce::Rectangle<int> area)
{
    // Worked example at the default 704 x 64 size: the inset leaves 672 x 48. Badge 48, swatch 24,
    // gap 16, name 112 and gap 8 leave 464, and the clear column 48 and its gap 8 leave total =
    // 408 for the targets.
    MacroRowLayout layout;
    auto content = juce::Rectangle<int> (area.getX() + 16, area.getY() + 8, juce::jmax (area.getWidth() - 32, 0),
                                         juce::jmax (area.getHeight() - 16, 0));
    layout.badge = takeLeft (content, 48);
    layout.swatch = takeLeft (content, 24);
    takeLeft (content, 16);
    layout.name = takeLeft (content, 112);
    takeLeft (content, 8);
    layout.clear = content.removeFromRight (juce::jmin (content.getWidth(), 48));
    content.removeFromRight (juce::jmin (content.getWidth(), 8));
    const auto total = content.getWidth();
    for (int t = 0; t < 4; ++t)
    {
        if (t > 0)
            takeLeft (content, 4);
        // The first three columns take (total - 12) / 4, raised to at least 104 and capped at
        // total, and the fourth takes whatever is left. With total = 408, (408 - 12) / 4 = 99
        // becomes 104, so the columns are 104, 104 and 104, and after the three 4-pixel gaps the
        // last is 84.
        layout.targets[(size_t) t] = t == 3 ? content : takeLeft (content, juce::jmin (total, juce::jmax ((total - 12) / 4, 104)));
    }
    return layout;
}

// The index is clamped to 0..3, so the parameter IDs and the badge only ever name macros 1-4.
MacroRow::MacroRow (VantrelAudioProcessor& p, int index)
    : processor (p), macroIndex (juce::jlimit (0, 3, index)), clearButton ("Clear macro routing", makeIconPainter (IconId::close, 16))
{
    const auto& palette = tokens();
    // An edit starts on a single or a double click, and losing focus keeps the typed text rather
    // than discarding it.
    nameLabel.setEditable (true, true, false);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setColour (juce::Label::textColourId, palette.textPrimary);
    nameLabel.getProperties().set (theme::labelTokenProperty(), "text.primary");
    nameLabel.setFont (corvel::typography::font (corvel::TextStyle::label));
    nameLabel.setTooltip ("Macro name");
    // The trimmed text goes straight to the processor; refresh reads the name back from there.
    nameLabel.onTextChange = [this] { processor.setMacroName (macroIndex, nameLabel.getText().trim()); };
    addAndMakeVisible (nameLabel);

    for (int t = 0; t < targetsPerPage; ++t)
    {
        auto button = std::make_unique<corvel::widgets::CommandButton> (juce::String(), corvel::widgets::ButtonVariant::secondary);
        button->setIcon (makeIconPainter (IconId::chevronDown, 14), 14);
        // The lambdas capture the shown slot t, not a target number, and resolve targetNumber(t)
        // only when they run, so after a page switch the same button and bar act on targets 5-8.
        button->onClick = [this, t] { showDestinationMenu (t); };
        addAndMakeVisible (*button);
        destinationButtons[(size_t) t] = std::move (button);

        auto& bar = depthBars[(size_t) t];
        bar.setInteractive (true);
        bar.setShowsReadout (false);
        // A bar drag is one held gesture: begin opens it on the current depth parameter, each
        // value change writes without a gesture of its own, and end closes it.
        bar.onGestureStart = [this, t] { depthGestures[(size_t) t].begin (depthParameter (targetNumber (t))); };
        bar.onValueChange = [this, t] (float v)
        {
            // The bar works in the parameter's real range, because refresh feeds it the raw value,
            // so the value is converted to 0..1 before the host write.
            if (auto* depth = depthParameter (targetNumber (t)))
                depth->setValueNotifyingHost (depth->convertTo0to1 (v));
        };
        bar.onGestureEnd = [this, t] { depthGestures[(size_t) t].end(); };
        addAndMakeVisible (bar);
    }

    clearButton.setTitle ("Clear macro routing");
    clearButton.setTooltip ("Clear macro routing");
    clearButton.setDescription ("Remove this macro's destination assignment.");
    clearButton.onClick = [this] { clearRouting(); };
    addAndMakeVisible (clearButton);

    // setTargetPage(0) sets the tooltips and runs the first refresh, so it must come after the
    // buttons and bars exist.
    setSize (704, 64);
    setTargetPage (0);
}

MacroRow::~MacroRow() = default;

juce::AudioParameterChoice* MacroRow::destinationParameter (int target) const
{
    // Null when no parameter has the ID or it is not a choice parameter; refresh, the menu and
    // clearRouting all test for that.
    return dynamic_cast<juce::AudioParameterChoice*> (
        processor.apvts.getParameter ("macro" + juce::String (macroIndex + 1) + "Target" + juce::String (target) + "Dest"));
}

juce::RangedAudioParameter* MacroRow::depthParameter (int target) const
{
    return processor.apvts.getParameter ("macro" + juce::String (macroIndex + 1) + "Target" + juce::String (target) + "Depth");
}

void MacroRow::setTargetPage (int page)
{
    // The page is clamped to 0 or 1, so firstTarget is 0 or 4 and targetNumber(t) runs 1-4 or 5-8.
    firstTarget = juce::jlimit (0, 1, page) * targetsPerPage;
    for (int t = 0; t < targetsPerPage; ++t)
    {
        destinationButtons[(size_t) t]->setTooltip ("Macro target " + juce::String (targetNumber (t)));
        depthBars[(size_t) t].setTooltip ("Macro target " + juce::String (targetNumber (t)) + " depth");
    }
    refresh();
}

void MacroRow::refresh()
{
    // An open editor is left alone so that a refresh during typing does not overwrite the text.
    if (! nameLabel.isBeingEdited())
        nameLabel.setText (processor.getMacroName (macroIndex), juce::dontSendNotification);
    for (int t = 0; t < targetsPerPage; ++t)
    {
        const auto number = targetNumber (t);
        auto* destination = destinationParameter (number);
        const auto index = destination == nullptr ? 0 : destination->getIndex();
        // Choice 0 means unassigned. Only indices 1 to the last choice count as assigned, and a
        // missing parameter counts as unassigned.
        const bool assigned = destination != nullptr && index >= 1 && index <= destination->choices.size() - 1;
        auto& button = *destinationButtons[(size_t) t];
        button.setButtonText (assigned ? destination->choices[index] : unassigned);
        // Unassigned targets are dimmed to 0.62.
        dimTo (button, assigned ? 1.0f : 0.62f);
        auto& bar = depthBars[(size_t) t];
        // The raw value is the depth in its real range, the same units that the bar's
        // onValueChange converts back to 0..1.
        if (auto* depth = processor.apvts.getRawParameterValue ("macro" + juce::String (macroIndex + 1) + "Target"
                                                                + juce::String (number) + "Depth"))
            bar.setValue (depth->load());
        // The bar is hidden while its target is unassigned, so a depth can only be dragged on a
        // routed target.
        bar.setVisible (assigned);
    }
    repaint();
}

juce::PopupMenu MacroRow::createDestinationMenu (int shownTarget)
{
    juce::PopupMenu menu;
    const auto number = targetNumber (shownTarget);
    auto* destination = destinationParameter (number);
    // With no destination parameter the menu comes back empty.
    if (destination == nullptr)
        return menu;
    const auto current = destination->getIndex();
    // The item actions run after the menu closes. The SafePointer lets them skip the refresh if
    // the row is gone by then; the parameter pointers are used directly.
    juce::Component::SafePointer<MacroRow> safe (this);
    menu.addItem ("(unassigned)", true, current == 0, [safe, destination]
    {
        writeInGesture (*destination, 0.0f);
        if (safe != nullptr)
            safe->refresh();
    });
    menu.addSeparator();
    const auto last = destination->choices.size() - 1;
    auto* depth = depthParameter (number);
    for (int i = 1; i <= last; ++i)
    {
        const auto text = destination->choices[i];
        if (text.startsWith ("macro ")) // a macro never targets the macro values
            continue;
        menu.addItem (text, true, i == current, [safe, destination, depth, i, last]
        {
            // Choice i is written as i / last; with 10 choices (last = 9), for example, choice 3
            // is written as 0.333.
            writeInGesture (*destination, (float) i / (float) last);
            // If the depth is still at zero in real units (within 0.001), picking a destination
            // sets it to 0.5, so the new routing does not start with no depth. A depth already set
            // is kept.
            if (depth != nullptr && std::abs (depth->convertFrom0to1 (depth->getValue())) < 0.001f)
                writeInGesture (*depth, depth->convertTo0to1 (0.5f));
            if (safe != nullptr)
                safe->refresh();
        });
    }
    return menu;
}

void MacroRow::showDestinationMenu (int shownTarget)
{
    auto& button = *destinationButtons[(size_t) shownTarget];
    corvel::widgets::showMenuFrom (button, createDestinationMenu (shownTarget),
                                   juce::PopupMenu::Options().withTargetComponent (&button));
}

void MacroRow::clearRouting()
{
    // Clears targets 1 to 8 (both pages), whichever page is shown, and each write is a gesture of
    // its own.
    for (int target = 1; target <= 2 * targetsPerPage; ++target)
    {
        if (auto* destination = destinationParameter (target))
            writeInGesture (*destination, 0.0f);
        // The depth goes to real 0 through convertTo0to1, since 0 on a signed range is not 0.0
        // normalised; on -1..1, for example, it is 0.5.
        if (auto* depth = depthParameter (target))
            writeInGesture (*depth, depth->convertTo0to1 (0.0f));
    }
    refresh();
}

void MacroRow::resized()
{
    const auto layout = computeMacroRowLayout (getLocalBounds());
    // The name field is at most 48 tall and keeps the top of its column.
    nameLabel.setBounds (layout.name.withHeight (juce::jmin (layout.name.getHeight(), 48)));
    const auto side = juce::jmin (layout.clear.getWidth(), layout.clear.getHeight(), 48);
    // The clear button is a square whose side is the smallest of the column's width, its height
    // and 48, centred in the column.
    clearButton.setBounds (juce::Rectangle<int> (side, side).withCentre (layout.clear.getCentre()));
    for (int t = 0; t < targetsPerPage; ++t)
    {
        const auto column = layout.targets[(size_t) t];
        // Each target column gets a block up to 48 tall, centred vertically. It holds a
        // destination button up to 24 tall, a 4-pixel gap only when more than 4 remain, then the
        // bar up to 18. At 48 that is 24 + 4 + 18, with 2 spare.
        auto block = column.withSizeKeepingCentre (column.getWidth(), juce::jmin (column.getHeight(), 48));
        destinationButtons[(size_t) t]->setBounds (block.removeFromTop (juce::jmin (block.getHeight(), 24)));
        if (block.getHeight() > 4)
            block.removeFromTop (4);
        auto& bar = depthBars[(size_t) t];
        bar.setBounds (block.removeFromTop (juce::jmin (block.getHeight(), 18)));
        bar.setTrackWidth (column.getWidth());
    }
}

void MacroRow::paint (juce::Graphics& g)
{
    const auto& palette = tokens();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette.bgSurface.withAlpha (0.56f));
    g.fillRoundedRectangle (bounds, 2.0f);
    g.setColour (palette.borderHair.withAlpha (0.64f));
    // The 0.5 inset keeps the 1-pixel stroke inside the bounds on whole pixels.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 2.0f, 1.0f);
    // The layout is recomputed from the same bounds that resized uses, so the painted badge and
    // swatch line up with the child components.
    const auto layout = computeMacroRowLayout (getLocalBounds());
    // The name field is filled here, in the palette of the moment: a colour given to the label
    // itself would stay that of the palette it was made under.
    if (nameLabel.isVisible())
    {
        const auto field = nameLabel.getBounds().toFloat();
        g.setColour (palette.bgSurface2.withAlpha (0.72f));
        g.fillRect (field);
        g.setColour (palette.borderHair.withAlpha (0.72f));
        g.drawRect (field, 1.0f);
    }
    // The badge reads "M1" to "M4".
    corvel::typography::drawText (g, corvel::TextStyle::label, "M" + juce::String (macroIndex + 1), layout.badge.toFloat(),
                                  palette.textSecondary, juce::Justification::centredLeft);
    g.setColour (macroAccentColour (macroIndex));
    // An 8-pixel dot in the macro's accent colour, centred in the swatch column.
    g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (layout.swatch.toFloat().getCentre()));
}
} // namespace vantrel::ui::widgets
