/*
 * Builds the voicing pop-out from three spec tables: each entry becomes a dropdown, knob or toggle
 * attached to its parameter in the processor's state, and is recorded in controls with its id. The
 * controls are laid out as three rows, top to bottom. paint draws the dropdowns' captions in the
 * strip that resized leaves above them. The box order must match boxSpecs, because paint reads
 * each caption by the same index.
 */
#include "ui/pages/sound/OscVoicingPanel.h"

#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/Toggle.h"
#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/FormatSignedValue.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/CardLayout.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/theme/Typography.h"

namespace vantrel::ui::widgets
{
namespace
{
// One dropdown: its parameter, the caption painted above it, and its tooltip.
struct BoxSpec
{
    const char* parameterId;
    const char* caption;
    const char* tooltip;
};

const BoxSpec boxSpecs[] = {
    { "mode", "OSC MIX", "How OSC 1 and OSC 2 combine: mixed, or ring-modulated" },
    { "phaseMode", "PHASE RESET", "Oscillator phase: free running, reset on the first note, or on every note" },
    { "stereoMode", "STEREO", "Wide spreads the voices across the stereo field; mono keeps them centred" },
};

// One knob: its parameter, its label, the value formatter passed to makeKnob, and its tooltip.
struct KnobSpec
{
    const char* parameterId;
    const char* label;
    juce::String (*format) (double);
    const char* tooltip;
};

juce::String formatBeat (double hz) { return formatSignedValue (hz, 1, false, false, false) + " Hz"; }

const KnobSpec knobSpecs[] = {
    { "reeseBeat", "BEAT", formatBeat, "Reese beat rate between the two oscillators" },
    { "reeseSpread", "SPREAD", formatPercent, "Reese spread: how far the detuned voices fan out" },
    { "pdMorphAmount", "MORPH", formatPercent, "Phase-distortion morph between the two oscillators' shapes" },
    { "stereoWidth", "WIDTH", formatPercent, "Stereo width of the voices" },
    { "monoLowFreq", "LOW FREQ", formatFrequency, "Below this frequency the sound stays mono" },
};

struct ToggleSpec
{
    const char* parameterId;
    const char* text;
    const char* tooltip;
};

const ToggleSpec toggleSpecs[] = {
    { "reeseLock", "LOCK BEAT", "Keep the Reese beat rate the same on every note" },
    { "monoLowEnabled", "MONO LOW", "Keep the low end mono below the mono-low frequency" },
};

// Margin on every side. captionHeight is the strip above the dropdowns that paint fills with their
// captions.
constexpr int inset = 12;
constexpr int captionHeight = 14;
} // namespace

OscVoicingPanel::OscVoicingPanel (VantrelAudioProcessor& processor)
{
    setTitle ("Oscillator voicing");
    auto& state = processor.apvts;

    for (const auto& spec : boxSpecs)
    {
        // The dropdown is built with the lower-cased caption; the visible caption is painted
        // separately in paint.
        auto box = std::make_unique<corvel::widgets::ChoiceDropdown> (state, spec.parameterId, juce::String (spec.caption).toLowerCase());
        box->setCompact (true);
        box->getComboBox().setTooltip (spec.tooltip);
        addAndMakeVisible (*box);
        // controls holds a non-owning pointer beside the id, while the owning vectors keep each
        // component alive for the panel's life.
        controls.push_back ({ box.get(), spec.parameterId });
        boxes.push_back (std::move (box));
    }
    for (const auto& spec : knobSpecs)
    {
        auto knob = makeKnob (spec.label, spec.format, corvel::widgets::Knob::small);
        knob->setCompactLabel (true);
        knob->setTooltip (spec.tooltip);
        knob->attachToParameter (state, spec.parameterId);
        // Only modulation destinations are wired: the others would show routes that are not theirs.
        if (const int destination = modDestinationIndexForParameter (spec.parameterId); destination > 0)
            matrix::wireKnob (*knob, processor, spec.parameterId, destination);
        addAndMakeVisible (*knob);
        controls.push_back ({ knob.get(), spec.parameterId });
        knobs.push_back (std::move (knob));
    }
    for (const auto& spec : toggleSpecs)
    {
        auto toggle = std::make_unique<corvel::widgets::Toggle> (spec.text);
        toggle->setTooltip (spec.tooltip);
        toggle->attachToParameter (state, spec.parameterId);
        addAndMakeVisible (*toggle);
        controls.push_back ({ toggle.get(), spec.parameterId });
        toggles.push_back (std::move (toggle));
    }
    // The fixed size is set last, after every child exists, so the first resized lays out all the
    // controls.
    setSize (panelWidth, panelHeight);
}

OscVoicingPanel::~OscVoicingPanel() = default;

// Returns the list by value, in construction order: dropdowns, then knobs, then toggles.
std::vector<OscVoicingPanel::Control> OscVoicingPanel::getControls() const { return controls; }

void OscVoicingPanel::paint (juce::Graphics& g)
{
    // The choice boxes' captions above them.
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        // The caption sits in the captionHeight strip directly above the box, with the same x and
        // width.
        const auto box = boxes[i]->getBounds();
        typography::drawText (g, typography::TextRole::eyebrow, boxSpecs[i].caption,
                              box.withY (box.getY() - captionHeight).withHeight (captionHeight).toFloat(), tokens().textSecondary,
                              juce::Justification::centredLeft);
    }
}

void OscVoicingPanel::resized()
{
    // From the top: caption strip 14, dropdown row 24, gap 8. From the bottom: toggle row 24, gap
    // 8. The knobs take what is left in the middle.
    auto area = getLocalBounds().reduced (inset);
    area.removeFromTop (captionHeight);
    auto boxRow = area.removeFromTop (24);
    area.removeFromTop (8);
    auto toggleRow = area.removeFromBottom (24);
    area.removeFromBottom (8);

    std::vector<juce::Component*> row;
    for (auto& b : boxes)
        row.push_back (b.get());
    views::layoutRowCentred (boxRow, (int) row.size(), 8, row, 1000, 24);

    row.clear();
    for (auto& k : knobs)
        row.push_back (k.get());
    views::layoutRowCentred (area, (int) row.size(), 8, row, 60, 104);

    row.clear();
    for (auto& t : toggles)
        row.push_back (t.get());
    views::layoutRowCentred (toggleRow, (int) row.size(), 8, row, 120, 24);
}
} // namespace vantrel::ui::widgets
