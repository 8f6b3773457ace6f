/*
 * Builds the sub card on the small-card base and maps its single shape box onto two parameters,
 * subMode and subWave. Id 1 stands for the sine, and each phase-distortion wave in the table gets
 * its index plus 2. A listener on both parameters calls refreshShape, which writes the box without
 * notifying, while a user's choice goes through onShapeChosen, which writes the parameters and
 * then re-reads them.
 */
#include "ui/pages/sound/SubCard.h"

#include "corvel/widgets/AsyncParamListener.h"
#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/Knob.h"
#include "processor/ModulationRouting.h"
#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/FormatSignedValue.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/pages/sound/CardSettingsPanel.h"

#include <juce_core/juce_core.h>

namespace vantrel::ui::widgets
{
namespace
{
constexpr int sineId = 1;

juce::String formatSubLevel (double v)
{
    // At or below -90 the level reads OFF; otherwise values under 10 in size get one decimal, so
    // -6.5 keeps its decimal and -24 shows none.
    if (v <= -90.0)
        return "OFF";
    return formatSignedValue (v, std::abs (v) < 10.0 ? 1 : 0, false, true, false) + " dB";
}
} // namespace

SubCard::SubCard (VantrelAudioProcessor& p, juce::Component* overlayParent)
    : SmallSourceCard (p, { "SUB", "Sub oscillator", "subLevel", "Sub enable",
                            "Toggle Sub oscillator. When off the level is at -inf dB." })
{
    auto& state = processor.apvts;
    auto box = std::make_unique<corvel::widgets::ChoiceDropdown> ("Sub shape");
    box->setStyle (1);
    box->setJustification (juce::Justification::centredLeft);
    box->setCompact (true);
    box->addItem ("SINE", sineId);
    // Wave ids start at 2 so they never collide with the sine's id 1.
    for (const auto& wave : oscWaveTable())
        box->addItem (wave.shortLabel, wave.index + 2);
    box->getComboBox().onChange = [this] { onShapeChosen(); };
    box->getComboBox().setTooltip (juce::String (juce::CharPointer_UTF8 ("Sub waveform \xe2\x80\x94 SINE or one of the PD wave family")));

    auto level = makeKnob ("LEVEL", formatSubLevel, corvel::widgets::Knob::large);
    level->setTooltip ("Sub level");
    level->attachToParameter (state, "subLevel");
    matrix::wireKnobByParameter (*level, processor, "subLevel");

    auto dirt = makeKnob ("DIRT", formatPercent, corvel::widgets::Knob::small);
    dirt->setTooltip (juce::String (juce::CharPointer_UTF8 ("Sub drive send \xe2\x80\x94 amount routed through the Drive stage")));
    dirt->attachToParameter (state, "subDriveSend");
    matrix::wireKnobByParameter (*dirt, processor, "subDriveSend");

    // The launcher gets a factory rather than a panel; each call builds a new CardSettingsPanel
    // for five sub parameters, the last two without a formatter.
    auto settings = std::make_unique<CardSettingsLauncher> ("Sub", [&p]
    {
        const auto semitones = [] (double v) { return formatSignedValue (v, 0, true, false, false) + " st"; };
        const auto cents = [] (double v) { return formatSignedValue (v, 0, true, true, false) + " ct"; };
        return std::make_unique<CardSettingsPanel> (p, "SUB",
                                                    std::vector<CardSettingsPanel::Entry> { { "subSemitone", "SEMI", semitones },
                                                                                            { "subFine", "FINE", cents },
                                                                                            { "subDcwDepth", "DCW", formatPercent },
                                                                                            { "subOctave", "OCTAVE" },
                                                                                            { "subRouting", "ROUTING" } });
    }, overlayParent);
    // LEVEL goes in as the level control, so the base card follows subLevel for power and dimming.
    finishConstruction (std::move (box), std::move (level), std::move (dirt), std::move (settings));

    shapeListener = corvel::widgets::AsyncParamListener::forComponent (state, { "subMode", "subWave" }, *this,
                                                                       [] (SubCard& c) { c.refreshShape(); });
    refreshShape();
}

// The shape listener is dropped in the body, before the base card's destructor runs, so its
// callback cannot reach a half-destroyed card.
SubCard::~SubCard() { shapeListener.reset(); }

void SubCard::refreshShape()
{
    const auto& state = processor.apvts;
    const int mode = choiceParameterIndex (state, "subMode");
    // A negative wave index is read as the first wave.
    const int wave = std::max (0, choiceParameterIndex (state, "subWave"));
    // Mode 0 shows the sine; any other mode shows wave + 2, so wave 3 selects id 5.
    const int id = mode == 0 ? sineId : 2 + wave;
    // The guard makes onShapeChosen ignore any change this causes.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    getChoiceBox().setSelectedId (id, juce::dontSendNotification);
    repaint();
}

void SubCard::onShapeChosen()
{
    if (updating)
        return;
    const int id = getChoiceBox().getSelectedId();
    // Id 0 means nothing is selected.
    if (id <= 0)
        return;
    auto& state = processor.apvts;
    if (id == sineId)
        setChoiceParameterIndex (state, "subMode", 0);
    else
    {
        setChoiceParameterIndex (state, "subMode", 1);
        // Ids 2 and up carry the wave index plus 2, so id 5 writes wave 3.
        setChoiceParameterIndex (state, "subWave", id - 2);
    }
    // Re-reading brings the box in line with the values the parameters took.
    refreshShape();
}
} // namespace vantrel::ui::widgets
