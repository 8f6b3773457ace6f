/*
 * Lays out the Sound page's three envelope columns: amplifier, filter and phase distortion. The
 * four envelope cards are built from parameter-id prefixes. The two DCW cards share the third
 * column, and showDcwCard keeps exactly one of them visible and its chip selected. resized divides
 * the width into equal columns with gutters, lets layoutEnvelopeColumn place each title row and
 * card, and stores two separator rectangles that paint draws.
 */
#include "ui/pages/sound/EnvelopesPanel.h"

#include "corvel/widgets/ButtonVariant.h"
#include "corvel/widgets/ChipButton.h"
#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/ScrubField.h"
#include "corvel/widgets/SectionTitle.h"
#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/pages/sound/EnvelopeCard.h"
#include "ui/theme/HierarchyTier.h"

namespace vantrel::ui::widgets
{
namespace
{
// Margin left and right of the three columns.
constexpr int sideInset = 24;
constexpr int verticalInset = 8;
// Width between columns; each separator is drawn 16 px into it.
constexpr int columnGutter = 33;
constexpr int titleRowHeight = 24;
// Upper limit on a velocity field's width; it is also limited to half the title row.
constexpr int velocityFieldMaxWidth = 104;
constexpr int curveBoxWidth = 72;
constexpr int chipWidth = 56;
// Gap left after each control taken from a title row's right side.
constexpr int rowGap = 4;
} // namespace

EnvelopesPanel::EnvelopesPanel (juce::AudioProcessorValueTreeState& state, VantrelAudioProcessor& processor)
{
    applyHierarchyTier (*this, HierarchyTier::primary);
    setTitle (juce::String::fromUTF8 ("Envelopes \xe2\x80\x94 amplifier, filter and phase-distortion ADSR"));

    // Title order matches the Column enum.
    const char* titleTexts[] = { "AMP", "FILTER", "DCW" };
    for (size_t i = 0; i < titles.size(); ++i)
    {
        titles[i] = std::make_unique<corvel::widgets::SectionTitle> (titleTexts[i]);
        addAndMakeVisible (*titles[i]);
    }

    // Parameter ids come from the prefix, so "osc1Dcw" gives "osc1DcwAttack", "osc1DcwDecay",
    // "osc1DcwSustain" and "osc1DcwRelease".
    auto makeCard = [&processor] (const char* prefix, AdsrRow::PreviewRole role, const char* name)
    {
        const juce::String p (prefix);
        return std::make_unique<EnvelopeCard> (processor, p + "Attack", p + "Decay", p + "Sustain", p + "Release",
                                               role, name);
    };
    ampCard = makeCard ("amp", AdsrRow::amp, "Amplifier");
    filterCard = makeCard ("filter", AdsrRow::filter, "Filter");
    dcwACard = makeCard ("osc1Dcw", AdsrRow::dcw, "OSC A phase distortion");
    dcwBCard = makeCard ("osc2Dcw", AdsrRow::dcw, "OSC B phase distortion");
    addAndMakeVisible (*ampCard);
    addAndMakeVisible (*filterCard);
    // The DCW cards are added hidden; the showDcwCard call at the end of the constructor reveals
    // card A.
    addChildComponent (*dcwACard);
    addChildComponent (*dcwBCard);

    // Velocity fields use the labelled style with a percent readout. They are wired through
    // wireScrubFieldBasic, with no destination index, unlike the envelope fields.
    auto makeVelocityField = [&] (const juce::String& parameterId, const juce::String& tooltip)
    {
        auto field = std::make_unique<corvel::widgets::ScrubField> (corvel::widgets::ScrubField::labelled, false);
        field->setLabel ("VEL");
        field->setValueFormatter (formatPercent);
        field->setTooltipText (tooltip);
        field->attachToParameter (state, parameterId);
        matrix::wireScrubFieldBasic (*field, processor, parameterId);
        addAndMakeVisible (*field);
        return field;
    };
    ampVelocityField = makeVelocityField (
        "velToAmpEnv", juce::String::fromUTF8 ("Velocity sensitivity \xe2\x80\x94 how strongly key velocity scales amp "
                                             "envelope depth. 0% = fixed level, 100% = full velocity."));

    chipA = std::make_unique<corvel::widgets::ChipButton> ("OSC A", corvel::widgets::ButtonVariant::secondary);
    chipB = std::make_unique<corvel::widgets::ChipButton> ("OSC B", corvel::widgets::ButtonVariant::secondary);
    chipA->setTooltip ("Edit OSC A phase-distortion envelope");
    chipB->setTooltip ("Edit OSC B phase-distortion envelope");
    // Each chip passes 1 or 2 to showDcwCard.
    chipA->onClick = [this] { showDcwCard (1); };
    chipB->onClick = [this] { showDcwCard (2); };
    addAndMakeVisible (*chipA);
    addAndMakeVisible (*chipB);

    // Two more settings of the envelopes live in the title rows: the filter envelope's velocity
    // sensitivity, laid out like the amplifier's, and the amplifier envelope's level curve.
    filterVelocityField = makeVelocityField (
        "velToFilterEnv", juce::String::fromUTF8 ("Velocity sensitivity \xe2\x80\x94 how strongly key velocity scales "
                                                "filter envelope depth. 0% = fixed depth, 100% = full velocity."));
    curveBox = std::make_unique<corvel::widgets::ChoiceDropdown> (state, "ampEnvCurve", "Amp envelope curve");
    curveBox->setCompact (true);
    curveBox->getComboBox().setTooltip ("Amp envelope curve: linear, logarithmic or exponential");
    addAndMakeVisible (*curveBox);

    // Starts on oscillator A.
    showDcwCard (1);
}

// Children are released in reverse order of creation, and the titles last, from the back.
EnvelopesPanel::~EnvelopesPanel()
{
    curveBox.reset();
    filterVelocityField.reset();
    chipB.reset();
    chipA.reset();
    ampVelocityField.reset();
    dcwBCard.reset();
    dcwACard.reset();
    filterCard.reset();
    ampCard.reset();
    for (auto it = titles.rbegin(); it != titles.rend(); ++it)
        it->reset();
}

void EnvelopesPanel::showDcwCard (int oscillator)
{
    // Only 2 selects B; any other value, such as 0 or 3, selects A.
    const bool b = oscillator == 2;
    chipA->setSelected (! b);
    chipB->setSelected (b);
    dcwACard->setVisible (! b);
    dcwBCard->setVisible (b);
}

void EnvelopesPanel::resized()
{
    SectionFrame::resized();
    const auto area = getLocalBounds().reduced (sideInset, verticalInset);
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    // Equal column width after two gutters. The remainder of the division is split to centre the
    // columns. For a 1000 px area: (1000 - 66) / 3 = 311, the remainder is 1, and the offset is 0.
    const int c = (area.getWidth() - 2 * columnGutter) / 3;
    const int remainder = area.getWidth() - 2 * columnGutter - 3 * c;
    const int x = area.getX() + remainder / 2;
    for (int i = 0; i < 3; ++i)
        layoutEnvelopeColumn ((Column) i, { x + i * (c + columnGutter), area.getY(), c, area.getHeight() });

    // Each separator starts 16 px right of column i's right edge, is 1 px wide, and is trimmed 8
    // px at top and bottom (height never below 0). With x = 24 and c = 311, the first one sits at
    // 351.
    for (int i = 0; i < 2; ++i)
        separators[(size_t) i] = { x + (i + 1) * c + i * columnGutter + 16, area.getY() + 8, 1,
                                   juce::jmax (0, area.getHeight() - 16) };
}

void EnvelopesPanel::layoutEnvelopeColumn (Column column, juce::Rectangle<int> bounds)
{
    // Title row of up to 24 px, then an 8 px gap; the card gets what remains.
    auto row = bounds.removeFromTop (juce::jmin (titleRowHeight, bounds.getHeight()));
    bounds.removeFromTop (juce::jmin (8, bounds.getHeight()));
    auto* title = titles[(size_t) column].get();

    // Takes a width from the row's right end, then the gap, both clamped so the row never goes
    // negative.
    auto takeRight = [&row] (int width)
    {
        const auto taken = row.removeFromRight (juce::jmin (width, row.getWidth()));
        row.removeFromRight (juce::jmin (rowGap, row.getWidth()));
        return taken;
    };

    switch (column)
    {
        case ampColumn:
        {
            // For a 300 px row: the velocity field takes 104, a 4 px gap, the curve box 72,
            // another 4 px gap, and the title keeps 116.
            const int fieldWidth = juce::jmin (velocityFieldMaxWidth, row.getWidth() / 2);
            ampVelocityField->setBounds (takeRight (fieldWidth));
            curveBox->setBounds (takeRight (curveBoxWidth));
            title->setBounds (row);
            ampCard->setBounds (bounds);
            break;
        }
        case filterColumn:
            // Same width rule as the amplifier field, with no curve box.
            filterVelocityField->setBounds (takeRight (juce::jmin (velocityFieldMaxWidth, row.getWidth() / 2)));
            title->setBounds (row);
            filterCard->setBounds (bounds);
            break;
        case dcwColumn:
        // Any other column value falls back to the DCW layout. Both DCW cards get the same bounds,
        // and visibility decides which one shows.
        default:
            chipB->setBounds (takeRight (chipWidth));
            chipA->setBounds (takeRight (chipWidth));
            title->setBounds (row);
            dcwACard->setBounds (bounds);
            dcwBCard->setBounds (bounds);
            break;
    }
}

void EnvelopesPanel::paint (juce::Graphics& g)
{
    SectionFrame::paint (g);
    // Separators are drawn over the frame; empty rectangles, as before the first resized, are
    // skipped.
    g.setColour (tokens().borderHair.withAlpha (0.55f));
    for (const auto& s : separators)
        if (! s.isEmpty())
            g.fillRect (s);
}
} // namespace vantrel::ui::widgets
