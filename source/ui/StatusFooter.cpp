/*
 * Builds the bottom row of the editor, from left to right: the page tabs, the draggable
 * modulation-source chips, a CPU readout and a Help button, all at fixed x positions. It also
 * creates one hidden macro control per macro, which turns drags, the wheel, keys and assistive
 * edits into begin/value/end gesture callbacks. The editor drives the footer through its setters
 * (active page, help page, sample rate, CPU load, macro values and names), and none of these calls
 * a callback. User actions reach the editor only through onPageSelected, onHelp and the macro
 * callbacks. Each tab and chip is tied by index to its row in tabRows and sourceRows.
 */
#include "ui/StatusFooter.h"

#include "processor/ModulationTables.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/TokenPalette.h"
#include "ui/theme/IconSet.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/ThemeJson.h"
#include "corvel/widgets/Typography.h"

#include <utility>

#include <cmath>

namespace vantrel::ui::widgets
{
namespace
{
// Every part is a row of this height, centred vertically: a footer 40 units tall puts the row at y
// = 4.
constexpr int rowHeight = 32;
// Each tab gets this width divided by numMainPages, rounded down.
constexpr int tabStripWidth = 432;
// The chips run from 508 to 8 units before the divider at 1004: their labels ("Aftertouch",
// "Mod wheel") need more than 440 units to show unsqueezed.
constexpr int chipsX = 508, chipsWidth = 488, chipGap = 8;
// The readout spans 1136 to 1224 and stops just before the divider at 1228.
constexpr int readoutX = 1136, readoutWidth = 88;
// The Help button starts just after the divider at 1228.
constexpr int helpX = 1232, helpWidth = 104;
// These fall in the gaps: after the tab strip (432 to 508), after the chips (996 to 1136) and
// between the readout and Help.
constexpr int dividerXs[] = { 444, 1004, 1228 };

// The caption is drawn upper-cased on the tab, and the description becomes the tab's tooltip,
// title and accessible description.
struct TabRow
{
    const char* caption;
    MainPage page;
    const char* description; // UTF-8
};

// The row order is the left-to-right order of the tabs; getTab and setActivePage match tabs[i] to
// tabRows[i].
const TabRow tabRows[numMainPages] = {
    { "Main", MainPage::sound, "Design the sound \xe2\x80\x94 oscillators, filter, drive, envelope, and LFOs" },
    { "FX", MainPage::effects, "Shape the voice and master bus with drive, modulation, EQ, delay, reverb, and more" },
    { "Matrix", MainPage::matrix, "Route any modulation source to any destination with depth, mode, and curve control" },
    { "Perform", MainPage::perform, "Set how patterns, arp, latch, and macros respond while playing" },
    { "Seq", MainPage::pattern, "Write the sequence. Preview it here; enable Seq on Perform for playable triggering" },
};

// The id is looked up with findModSource, both for the label and for the chip's colour.
struct SourceRow
{
    const char* id;
    const char* labelOverride; // null: the source's own name
};

// The row order is the chip order. The first row must stay lfo1, because lfoSourceBounds returns
// the first chip's bounds.
const SourceRow sourceRows[StatusFooter::numSourceChips] = {
    { "lfo1", nullptr },
    { "velocity", nullptr },
    { "key", "Keytrack" },
    { "modwheel", nullptr },
    { "aftertouch", nullptr },
};

// What a compact, draggable chip keeps beside its label: the dot with its gap, the grip and a
// margin. A chip this much wider than its label shows the label unsqueezed.
constexpr int chipChromeWidth = 40;

// A page index out of range falls back to the sound page's title: -1 gives the same name as
// MainPage::sound.
juce::String helpNameOf (int page)
{
    return pageTitle (page >= 0 && page < numMainPages ? static_cast<MainPage> (page) : MainPage::sound);
}

juce::String kilohertzText (double sampleRate)
{
    // 48000 gives 48, shown as "48 kHz". 44100 gives 44.1, which is 0.1 from 44, so it shows one
    // decimal: "44.1 kHz".
    const auto khz = sampleRate / 1000.0;
    const auto whole = std::round (khz);
    return (std::abs (khz - whole) < 1.0e-9 ? juce::String ((int) whole) : juce::String (khz, 1)) + " kHz";
}

// Rounds to a whole percent: 12.6 shows as "13%".
juce::String percentText (float percent) { return juce::String::formatted ("%.0f%%", (double) percent); }
} // namespace

//==============================================================================
StatusFooter::FooterButton::FooterButton (const juce::String& caption) : corvel::widgets::Tab (caption)
{
    // The default description, "<caption> workspace", is replaced by the row's description in the
    // footer's constructor.
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setDescription (caption + " workspace");
}

void StatusFooter::FooterButton::setDescription (const juce::String& description)
{
    // Hover text, accessible description and accessible title all carry one string. The base-class
    // call is qualified because this method hides Component::setDescription, and an unqualified
    // call would recurse.
    setTooltip (description);
    juce::Component::setDescription (description);
    setTitle (description);
}

void StatusFooter::FooterButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& palette = tokens();
    const auto& theme = corvel::Theme::current();
    const bool on = getToggleState();
    const auto bounds = getLocalBounds().toFloat();

    // The fill alpha is 0.62 while pressed, 0.48 when selected and 0.3 on hover alone. A selected
    // tab uses the overlay colour, a hovered one the raised colour.
    if (on || highlighted || down)
    {
        const auto fill = theme.colour (on ? corvel::ColourRole::surfaceOverlay : corvel::ColourRole::surfaceRaised);
        g.setColour (fill.withAlpha (down ? 0.62f : (on ? 0.48f : 0.3f)));
        g.fillRect (bounds.reduced (1.0f));
    }
    if (on)
    {
        g.setColour (theme.colour (corvel::ColourRole::accentPrimary).withAlpha (0.86f));
        g.fillRoundedRectangle ({ bounds.getX() + 12.0f, bounds.getBottom() - 2.0f, bounds.getWidth() - 24.0f, 2.0f }, 1.0f);
    }

    const auto colour = ! isEnabled() ? palette.textDisabled : (on || highlighted ? palette.textPrimary : palette.textSecondary);
    typography::drawText (g, typography::TextRole::caption, getButtonText().toUpperCase(),
                          bounds.withTrimmedLeft (8.0f).withTrimmedRight (8.0f), colour, juce::Justification::centred);

    // A 1-unit separator on the right edge, inset 6 units top and bottom. The last tab suppresses
    // it, because the strip's own outline closes the row there.
    if (! separatorSuppressed)
    {
        g.setColour (palette.borderHair.withAlpha (on || highlighted ? 0.3f : 0.18f));
        g.fillRect (juce::Rectangle<float> (bounds.getRight() - 1.0f, bounds.getY() + 6.0f, 1.0f, bounds.getHeight() - 12.0f));
    }

    if (hasKeyboardFocus (false))
        corvel::paint::drawFocusRing (g, bounds.reduced (2.0f), corvel::paint::FocusShape::roundedRectangle, 4.0f);
}

//==============================================================================
StatusFooter::MacroControl::MacroControl (StatusFooter& o, int m) : owner (o), macro (m)
{
    // Taking focus lets the arrow, Backspace and Delete keys in keyPressed reach the control.
    setWantsKeyboardFocus (true);
    refreshTexts();
}

StatusFooter::MacroControl::~MacroControl()
{
    // A control destroyed during a drag still ends its gesture, so the host never keeps an
    // unclosed begin. std::exchange also clears the flag.
    if (std::exchange (pressed, false) && owner.onMacroGestureEnd)
        owner.onMacroGestureEnd (macro);
}

// For values coming from the editor: the value is clamped to 0..1, the texts are refreshed, and no
// callback fires.
void StatusFooter::MacroControl::setState (const juce::String& newName, float newValue)
{
    name = newName;
    value = juce::jlimit (0.0f, 1.0f, newValue);
    refreshTexts();
}

void StatusFooter::MacroControl::refreshTexts()
{
    const auto trimmed = name.trim();
    // A blank or all-space name falls back to "M<n>". Macro 0 with name "  " and value 0.426 gives
    // the title "Macro 1: M1" and a description starting "Macro 1: M1, 43%".
    const auto title = "Macro " + juce::String (macro + 1) + ": " + (trimmed.isNotEmpty() ? trimmed : "M" + juce::String (macro + 1));
    const auto description = title + ", " + juce::String (juce::roundToInt (value * 100.0f)) + "%"
                             + ". Drag up or down to adjust; double-click resets to 0%.";
    setTitle (title);
    setDescription (description);
    setTooltip (description);
}

void StatusFooter::MacroControl::setByUser (float newValue)
{
    // Clamped, so drags, the wheel or keys past either end stop at 0 or 1.
    value = juce::jlimit (0.0f, 1.0f, newValue);
    refreshTexts();

    // A key, the wheel, a reset or an assistive tool changes the value outside a press: that
    // change is a gesture of its own, as hosts expect every edit to be.
    const bool ownGesture = ! pressed;
    if (ownGesture && owner.onMacroGestureBegin)
        owner.onMacroGestureBegin (macro);
    if (owner.onMacroValueChanged)
        owner.onMacroValueChanged (macro, value);
    if (ownGesture && owner.onMacroGestureEnd)
        owner.onMacroGestureEnd (macro);
}

// The drag is measured from this start point rather than from the last event, so the value tracks
// the pointer without building up rounding error.
void StatusFooter::MacroControl::mouseDown (const juce::MouseEvent& e)
{
    dragStartValue = value;
    dragStartY = e.position.y;
    pressed = true;
    // This begin pairs with the end in mouseUp, or in the destructor if the control goes first;
    // setByUser sees pressed and opens no gesture of its own.
    if (owner.onMacroGestureBegin)
        owner.onMacroGestureBegin (macro);
}

void StatusFooter::MacroControl::mouseDrag (const juce::MouseEvent& e)
{
    // Moving up raises the value, since y shrinks. 200 units cover the full range, 400 with Shift:
    // from 0.5, 50 units up gives 0.75, or 0.625 with Shift.
    const auto pixelsPerUnit = e.mods.isShiftDown() ? 400.0f : 200.0f;
    setByUser (dragStartValue + (dragStartY - e.position.y) / pixelsPerUnit);
}

void StatusFooter::MacroControl::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    if (owner.onMacroGestureEnd)
        owner.onMacroGestureEnd (macro);
}

void StatusFooter::MacroControl::mouseDoubleClick (const juce::MouseEvent&) { setByUser (0.0f); }

void StatusFooter::MacroControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Each unit of wheel delta moves 0.05, or 0.01 with Shift.
    setByUser (value + (e.mods.isShiftDown() ? 0.01f : 0.05f) * wheel.deltaY);
}

bool StatusFooter::MacroControl::keyPressed (const juce::KeyPress& key)
{
    const auto step = key.getModifiers().isShiftDown() ? 0.01f : 0.05f;
    const auto code = key.getKeyCode();
    // Up and Right raise the value, Down and Left lower it, and Backspace and Delete reset it to
    // 0. Any other key returns false so it passes on to the parent.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        setByUser (value + step);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        setByUser (value - step);
    else if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        setByUser (0.0f);
    else
        return false;
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> StatusFooter::MacroControl::createAccessibilityHandler()
{
    // Exposes the macro as a slider over 0..1 in 0.01 steps. Writes go through setByUser, so an
    // assistive edit is its own gesture and reaches onMacroValueChanged.
    struct MacroValueInterface : juce::AccessibilityRangedNumericValueInterface
    {
        explicit MacroValueInterface (MacroControl& c) : control (c) {}
        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return control.getValue(); }
        void setValue (double newValue) override { control.setByUser ((float) newValue); }
        juce::AccessibilityValueInterface::AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }
        MacroControl& control;
    };
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider,
                                                         juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<MacroValueInterface> (*this) });
}

//==============================================================================
StatusFooter::StatusFooter (juce::AudioProcessorValueTreeState& parameters)
{
    // The loop relies on tabRows having one row per tab, in the same order.
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        const auto& row = tabRows[i];
        auto& tab = tabs[i];
        tab = std::make_unique<FooterButton> (row.caption);
        tab->setDescription (juce::String::fromUTF8 (row.description));
        // Clicking does not toggle the tab; setActivePage sets the toggle state for every tab, so
        // exactly one tab is lit.
        tab->setClickingTogglesState (false);
        tab->onClick = [this, page = row.page]
        {
            setActivePage (page);
            // The tab is lit before onPageSelected runs, so the callback already sees the new page
            // selected.
            if (onPageSelected)
                onPageSelected (page);
        };
        addAndMakeVisible (*tab);
    }
    tabs.back()->setSeparatorSuppressed (true);

    helpButton.setIcon (makeIconPainter (IconId::info, 16), 16);
    helpButton.setTitle ("Help");
    helpButton.onClick = [this] { if (onHelp) onHelp(); };
    addAndMakeVisible (helpButton);

    readout.setValueFontRole (10);
    addAndMakeVisible (readout);

    // Each chip takes its source's colour, drags onto this editor's wired controls and opens their
    // assignment menu when chosen.
    for (size_t i = 0; i < sourceChips.size(); ++i)
    {
        const auto& row = sourceRows[i];
        const auto* source = findModSource (row.id);
        jassert (source != nullptr);
        const auto label = row.labelOverride != nullptr ? juce::String (row.labelOverride) : juce::String (source->name);
        // Every chip gets the same parameter state and is drawn compact. resized sizes each chip
        // from the label it is given here.
        sourceChips[i] = std::make_unique<SourceChip> (row.id, label);
        sourceChips[i]->setValueTreeState (&parameters);
        sourceChips[i]->setCompact (true);
        addAndMakeVisible (*sourceChips[i]);
    }
    // Runs once the chips exist, so they have their colours before the first paint.
    refreshSourceColours();

    for (size_t i = 0; i < macroControls.size(); ++i)
    {
        // The macro controls are added hidden, and resized gives them empty bounds. They start as
        // "M1", "M2"... at 0 until the editor calls setMacroName and setMacroValue.
        macroControls[i] = std::make_unique<MacroControl> (*this, (int) i);
        macroControls[i]->setState ("M" + juce::String ((int) i + 1), 0.0f);
        addChildComponent (*macroControls[i]);
    }

    setActivePage (MainPage::sound);
    setHelpPage (MainPage::sound);
    refreshReadout();
}

StatusFooter::~StatusFooter() = default;

juce::Button& StatusFooter::getTab (MainPage page)
{
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabRows[i].page == page)
            return *tabs[i];
    // A page with no row falls back to the first tab.
    return *tabs.front();
}

void StatusFooter::setActivePage (int page)
{
    // An index out of range selects the sound page. dontSendNotification leaves onClick and
    // onPageSelected silent.
    const auto newPage = page >= 0 && page < numMainPages ? static_cast<MainPage> (page) : MainPage::sound;
    for (size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->setToggleState (tabRows[i].page == newPage, juce::dontSendNotification);
    // Repaints only when the page actually changes.
    if (std::exchange (activePage, newPage) != newPage)
        repaint();
}

void StatusFooter::setHelpPage (int page)
{
    const auto text = "Help for " + helpNameOf (page);
    helpButton.setTooltip (text);
    helpButton.setDescription (text);
}

void StatusFooter::setSampleRate (double newRate)
{
    // The readout is rebuilt only when the rate changes; setCpuLoad does the same, with a tolerant
    // float comparison.
    if (std::exchange (sampleRate, newRate) != newRate)
        refreshReadout();
}

void StatusFooter::setCpuLoad (float percent)
{
    if (! juce::approximatelyEqual (std::exchange (cpuLoad, percent), percent))
        refreshReadout();
}

void StatusFooter::refreshReadout()
{
    readout.setLabel ("CPU");
    readout.setValueText (percentText (cpuLoad));
    // A load of 70% or more shows in the warning colour: 72.4 reads "72%" in warn, while 69.9
    // rounds to "70%" but stays tertiary.
    readout.setValueColour (cpuLoad >= 70.0f ? tokens().semanticWarn : tokens().textTertiary);
    readout.setTitle ("CPU load");
    // The accessible description joins audio status, sample rate and CPU load with a separator
    // character; the visible text shows only the CPU figure.
    readout.setDescription ("Audio ON" + juce::String::fromUTF8 (" \xc2\xb7 ") + kilohertzText (sampleRate)
                            + juce::String::fromUTF8 (" \xc2\xb7 ") + "CPU " + percentText (cpuLoad));
}

void StatusFooter::setMacroValue (int macro, float value)
{
    // An index outside the macro range is ignored. Neither this setter nor setMacroName fires a
    // callback.
    if (macro < 0 || macro >= (int) macroControls.size())
        return;
    auto& control = *macroControls[(size_t) macro];
    // The incoming value is clamped before the comparison, so 1.3 against a stored 1.0 counts as
    // no change.
    if (! juce::approximatelyEqual (control.getValue(), juce::jlimit (0.0f, 1.0f, value)))
        control.setState (control.getMacroName(), value);
}

void StatusFooter::setMacroName (int macro, const juce::String& name)
{
    if (macro < 0 || macro >= (int) macroControls.size())
        return;
    auto& control = *macroControls[(size_t) macro];
    if (control.getMacroName() != name)
        control.setState (name, control.getValue());
}

// The first chip, which sourceRows makes the LFO 1 chip.
juce::Rectangle<int> StatusFooter::lfoSourceBounds() const { return sourceChips.front()->getBounds(); }

void StatusFooter::resized()
{
    const auto y = (getHeight() - rowHeight) / 2;

    auto left = tabStripWidth;
    // The tab width is rounded down, so up to numMainPages - 1 units at the strip's right end stay
    // empty. The last tab is clipped if the widths would run past the strip.
    const auto each = juce::jmax (tabStripWidth / numMainPages, 0);
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        const auto width = juce::jmin (each, left);
        tabs[i]->setBounds ((int) i * each, y, width, rowHeight);
        left -= width;
    }

    // Each chip is as wide as the label it draws needs; room to spare is shared out evenly.
    std::array<int, numSourceChips> widths {};
    int natural = chipGap * (numSourceChips - 1);
    for (size_t i = 0; i < sourceChips.size(); ++i)
    {
        const auto text = corvel::widgets::measureTextWidth (corvel::typography::font (corvel::TextStyle::label),
                                                             sourceChips[i]->getLabel());
        // A chip's natural width is its measured label width, rounded up, plus chipChromeWidth,
        // and never less than 48. The total also counts the gaps between chips.
        widths[i] = juce::jmax ((int) std::ceil (text) + chipChromeWidth, 48);
        natural += widths[i];
    }
    const auto spare = juce::jmax (chipsWidth - natural, 0);
    for (int i = 0; i < numSourceChips; ++i)
        widths[(size_t) i] += spare / numSourceChips + (i < spare % numSourceChips ? 1 : 0);

    auto x = chipsX;
    auto available = chipsWidth;
    for (size_t i = 0; i < sourceChips.size(); ++i)
    {
        // If the natural widths exceed chipsWidth, each chip takes what is left: later chips are
        // clipped, and a chip left with nothing gets empty bounds. A gap is added only when more
        // than a gap's width remains.
        const auto width = juce::jmin (widths[i], available);
        sourceChips[i]->setBounds (width > 0 ? juce::Rectangle<int> (x, y, width, rowHeight) : juce::Rectangle<int>());
        x += width;
        available -= width;
        if (i + 1 < sourceChips.size() && available > chipGap)
        {
            x += chipGap;
            available -= chipGap;
        }
    }

    readout.setBounds (readoutX, y, readoutWidth, rowHeight);
    helpButton.setBounds (helpX, y, helpWidth, rowHeight);
    for (auto& control : macroControls)
        control->setBounds ({});
}

void StatusFooter::refreshSourceColours()
{
    // The matrix's colour of each source, as a small dot on the chip's own fill: where it stands
    // out by less than 3:1 it moves in lightness by the least that does (the palette keeps it).
    const auto& theme = corvel::Theme::current();
    // The dot is checked against the fill of a chip in its normal state, under the theme that is
    // current.
    const auto chipKind = corvel::paint::variantStyle (corvel::paint::SurfaceVariant::statusChip).normalKind;
    const auto chipFill = theme.colour (theme.surface (chipKind).fill);
    for (size_t i = 0; i < sourceChips.size(); ++i)
    {
        auto& chip = *sourceChips[i];
        const auto* source = findModSource (sourceRows[i].id);
        const auto colour = corvel::readableOn (source != nullptr ? matrix::modSourceColour ((int) source->index)
                                                                  : tokens().accentPrimary,
                                                chipFill, 3.0);
        // A chip is updated only when its colour differs, which keeps the per-paint call below
        // cheap. The chip keeps its id and label.
        if (chip.getColour() != colour)
            chip.setSource (chip.getSourceId(), chip.getLabel(), {}, colour, false);
    }
}

void StatusFooter::paint (juce::Graphics& g)
{
    // A change of palette repaints the whole editor without a word to its parts: the footer
    // paints before its chips, so they show the new colours in the same paint.
    refreshSourceColours();

    const auto y = (float) ((getHeight() - rowHeight) / 2);
    const auto strip = juce::Rectangle<float> (0.0f, y, (float) tabStripWidth, (float) rowHeight);
    // Draws a faint background and a hairline outline behind the tab strip, aligned with the tabs'
    // row.
    g.setColour (corvel::Theme::current().colour (corvel::ColourRole::surfaceRaised).withAlpha (0.18f));
    g.fillRoundedRectangle (strip, 2.0f);
    const auto hair = tokens().borderHair;
    g.setColour (hair.withAlpha (0.38f));
    g.drawRoundedRectangle (strip.reduced (0.5f), 2.0f, 1.0f);

    g.setColour (hair.withAlpha (0.42f));
    for (const auto x : dividerXs)
        g.fillRect (juce::Rectangle<float> ((float) x, y + 4.0f, 1.0f, 24.0f));
}
} // namespace vantrel::ui::widgets
