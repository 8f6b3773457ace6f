/*
 * Sets up the noise source's card on the shared small-source card. It adds a compact colour
 * dropdown and two knobs, LEVEL (large) and HPF (small), both attached to their parameters and
 * wired into the modulation matrix. It also adds a settings launcher whose factory builds a panel
 * holding the single routing entry, then hands all four parts to finishConstruction.
 */
#include "ui/pages/sound/NoiseCard.h"

#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/Knob.h"
#include "processor/PluginProcessor.h"
#include "ui/FormatSignedValue.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/pages/sound/CardSettingsPanel.h"

#include <sstream>

namespace vantrel::ui::widgets
{
NoiseCard::NoiseCard (VantrelAudioProcessor& p, juce::Component* overlayParent)
    : SmallSourceCard (p, { "NOISE", "Noise generator", "noiseLevel", "Noise enable",
                            "Toggle Noise generator. When off the level is at -inf dB." })
{
    auto& state = processor.apvts;
    // The dropdown binds to the "noiseColour" choice parameter.
    auto box = std::make_unique<corvel::widgets::ChoiceDropdown> (state, "noiseColour", "Noise colour");
    box->setStyle (1);
    box->setJustification (juce::Justification::centredLeft);
    box->setCompact (true);
    box->getComboBox().setTooltip ("Noise colour: white, pink, or brown");

    auto level = makeKnob ("LEVEL", [] (double v)
                           { return formatSignedValue (v, std::abs (v) < 10.0 ? 1 : 0, false, true, false) + " dB"; },
                           corvel::widgets::Knob::large);
    level->setTooltip ("Noise level");
    level->attachToParameter (state, "noiseLevel");
    matrix::wireKnobByParameter (*level, processor, "noiseLevel");

    auto hpf = makeKnob ("HPF", formatCutoff, corvel::widgets::Knob::small);
    hpf->setTooltip ("Noise high-pass cutoff");
    hpf->attachToParameter (state, "noiseHpf");
    matrix::wireKnobByParameter (*hpf, processor, "noiseHpf");

    // The factory captures the processor by reference, so every panel it builds reads the same
    // processor.
    auto settings = std::make_unique<CardSettingsLauncher> ("Noise", [&p]
    {
        return std::make_unique<CardSettingsPanel> (p, "NOISE",
                                                    std::vector<CardSettingsPanel::Entry> { { "noiseRouting", "ROUTING", formatPercent } });
    }, overlayParent);
    finishConstruction (std::move (box), std::move (level), std::move (hpf), std::move (settings));
}

NoiseCard::~NoiseCard() = default;

juce::String NoiseCard::formatCutoff (double hz)
{
    // Below 1 kHz in magnitude the value is rounded to whole hertz, so 999.4 gives "999 Hz".
    if (std::abs (hz) < 1000.0)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    std::ostringstream out; // the default notation: six significant digits, no trailing zeros
    // For example, 1234.567 Hz prints as "1.23457" and 1000 Hz as "1", each followed by " kHz".
    out << hz / 1000.0;
    return juce::String (out.str()) + " kHz";
}
} // namespace vantrel::ui::widgets
