#include "ui/Header.h"

#include "processor/PluginProcessor.h"
#include "ui/FormatSignedValue.h"
#include "ui/TokenPalette.h"
#include "ui/theme/IconSet.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/Typography.h"

#include <cmath>

namespace vantrel::ui
{
namespace
{
constexpr int rowHeight = 32;
constexpr int wordmarkWidth = 216;

// x and width of each child in header coordinates.
struct Slot
{
    int x, width;
};
constexpr Slot navigatorSlot { 224, 440 }, compareSlot { 672, 64 }, manageSlot { 744, 104 }, settingsSlot { 856, 144 },
    tempoSlot { 1008, 104 }, masterSlot { 1120, 192 }, meterSlot { 1320, 16 };

const juce::String unsavedMark { " *" };

const char* const internalTempoTip = "Internal tempo used for LFO sync. Click to edit.";
const char* const hostTempoTip = "Host tempo (read-only while sync is active)";
} // namespace

juce::String Header::formatTempo (double bpm)
{
    return bpm < 100.0 ? juce::String (bpm, 1) : juce::String (juce::roundToInt (bpm));
}

juce::String Header::formatMasterGain (double decibels)
{
    return decibels <= -59.5 ? juce::String ("OFF") : formatSignedValue (decibels, 1, false, false, false) + " dB";
}

Header::Header (VantrelAudioProcessor& p) : processor (p), parameters (p.apvts)
{
    presetNavigator.onPrevious = [this] { if (onPreviousPreset) onPreviousPreset(); };
    presetNavigator.onNext = [this] { if (onNextPreset) onNextPreset(); };
    presetNavigator.onBrowse = [this] { if (onBrowsePresets) onBrowsePresets(); };

    compareButton.setTooltip ("Compare snapshots");
    compareButton.onClick = [this] { if (onCompareMenu) onCompareMenu (compareButton); };
    manageButton.setTooltip ("Manage presets: randomise, save, load from file");
    manageButton.onClick = [this] { if (onManageMenu) onManageMenu (manageButton); };
    settingsButton.setIcon (makeIconPainter (IconId::settings, 16), 16);
    settingsButton.setTitle ("Settings");
    settingsButton.setTooltip ("Open settings");
    settingsButton.onClick = [this] { if (onOpenSettings) onOpenSettings(); };

    tempoChip.attachToParameter (parameters, "lfoSyncBpm");
    tempoChip.setValueFontRole (6);
    masterChip.attachToParameter (parameters, "outputGain");
    masterChip.setValueFontRole (6);
    masterChip.setValueFormatter ([] (double value) { return formatMasterGain (value); });
    masterChip.setTooltip ("Master output gain. Click to edit.");

    for (auto* child : std::initializer_list<juce::Component*> { &presetNavigator, &compareButton, &manageButton,
                                                                 &settingsButton, &tempoChip, &masterChip, &meter })
        addAndMakeVisible (child);

    syncListener = corvel::widgets::AsyncParamListener::forComponent (parameters, { "lfo1Sync", "lfoSyncBpm" }, *this,
                                                                      [] (Header& header) { header.refreshBpm(); });
    refreshBpm();
}

Header::~Header() { syncListener.reset(); }

void Header::setPresetName (const juce::String& name)
{
    presetName = name;
    showPresetName();
}

void Header::showPresetName()
{
    // A name too long for the navigator ends in an ellipsis before the unsaved mark, so the mark
    // always shows.
    auto shown = presetName;
    if (presetName.endsWith (unsavedMark))
    {
        const auto nameFont = corvel::typography::font (corvel::TextStyle::labelStrong);
        const auto counterFont = corvel::typography::font (corvel::TextStyle::label);
        // The navigator's own split of its name area between the name and the counter.
        const auto inner = juce::jmax (0, presetNavigator.getNameArea().getWidth() - 16);
        const auto counter = (int) std::ceil (corvel::widgets::measureTextWidth (counterFont, presetNavigator.getCounterText()));
        const auto counterWidth = juce::jmin (inner, counter + 8);
        const auto room = (float) (inner - counterWidth - juce::jmin (8, inner - counterWidth));

        auto stem = presetName.dropLastCharacters (unsavedMark.length());
        const auto ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");
        while (stem.isNotEmpty() && corvel::widgets::measureTextWidth (nameFont, shown) > room)
        {
            stem = stem.dropLastCharacters (1).trimEnd();
            shown = stem + ellipsis + unsavedMark;
        }
    }
    if (presetNavigator.getPresetName() != shown)
        presetNavigator.setPresetName (shown);
}

void Header::setPresetCounter (int position, int count)
{
    presetNavigator.setPosition (juce::jmax (1, position), juce::jmax (1, count));
    showPresetName();
    presetNavigator.repaint();
}

void Header::setOutputLevel (float decibels) { meter.setLevelDb (decibels); }

void Header::refreshBpm()
{
    const auto* sync = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter ("lfo1Sync"));
    const bool synced = sync != nullptr && sync->getIndex() != 0;

    juce::String syncedText;
    if (synced)
    {
        // What the synced clocks run at, as the processor publishes it: a host's play head is
        // valid only inside its audio callback, so the editor never asks it.
        syncedText = formatTempo ((double) processor.getEngineTempo());
    }

    // The editor's timer calls this 20 times a second: only a change is worth a repaint.
    if (shownTempo && synced == shownTempo->synced && syncedText == shownTempo->text)
        return;
    shownTempo = ShownTempo { synced, syncedText };

    tempoChip.setLabel (synced ? "SYNC" : "BPM");
    tempoChip.setEnabled (! synced);
    if (synced)
    {
        tempoChip.setValueFormatter ([syncedText] (double) { return syncedText; });
        tempoChip.setTooltip (hostTempoTip);
    }
    else
    {
        tempoChip.setValueFormatter ([] (double value) { return formatTempo (value); });
        tempoChip.setTooltip (internalTempoTip);
    }
    tempoChip.repaint();
}

void Header::resized()
{
    const auto y = (getHeight() - rowHeight) / 2;
    const auto place = [y] (juce::Component& child, Slot slot) { child.setBounds (slot.x, y, slot.width, rowHeight); };
    place (presetNavigator, navigatorSlot);
    place (compareButton, compareSlot);
    place (manageButton, manageSlot);
    place (settingsButton, settingsSlot);
    place (tempoChip, tempoSlot);
    place (masterChip, masterSlot);
    place (meter, meterSlot);
    showPresetName();
}

void Header::paint (juce::Graphics& g)
{
    using namespace typography;
    const auto wordmark = makeFont ({ spec (TextRole::wordmark), typeface (TypefaceRole::semibold) }).withExtraKerningFactor (0.025f);
    g.setFont (wordmark);
    g.setColour (tokens().accentBrand);
    g.drawText ("VANTREL", juce::Rectangle<int> (0, (getHeight() - rowHeight) / 2, wordmarkWidth, rowHeight),
                juce::Justification::centredLeft, true);
}
} // namespace vantrel::ui
