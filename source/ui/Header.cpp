/*
 * Lays out the top bar on one fixed row of slots and paints the wordmark to their left. The
 * navigator and buttons only call back to the editor. The tempo and master chips are bound to
 * their parameters. A listener on the LFO sync choice and the internal tempo keeps either the
 * editable tempo chip or the read-only synced field visible in the same slot.
 */
#include "ui/Header.h"

#include "processor/PluginProcessor.h"
#include "ui/FormatSignedValue.h"
#include "ui/TokenPalette.h"
#include "ui/theme/IconSet.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/InlineChipPainter.h"
#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Typography.h"

#include <utility>

namespace vantrel::ui
{
namespace
{
// Every child and the wordmark share this height, centred vertically in the header.
constexpr int rowHeight = 32;
constexpr int wordmarkWidth = 216;

// x and width of each child in header coordinates.
struct Slot
{
    int x, width;
};
// Slots sit 8 apart: the navigator ends at 224 + 440 = 664, and compare starts at 672. The tempo
// chip and the synced field share one slot, since only one of them is ever shown.
constexpr Slot navigatorSlot { 224, 440 }, compareSlot { 672, 64 }, manageSlot { 744, 104 }, settingsSlot { 856, 144 },
    tempoSlot { 1008, 104 }, masterSlot { 1120, 192 }, meterSlot { 1320, 16 };

const char* const internalTempoTip = "Internal tempo used for LFO sync. Click to edit.";
const char* const hostTempoTip = "Host tempo (read-only while sync is active)";
} // namespace

Header::SyncedTempo::SyncedTempo()
{
    setTooltip (hostTempoTip);
    setTitle ("Synced tempo");
}

void Header::SyncedTempo::setValueText (const juce::String& text)
{
    // std::exchange hands back the old text, so a repaint happens only when the text really
    // changed.
    if (std::exchange (valueText, text) != text)
        repaint();
}

void Header::SyncedTempo::paint (juce::Graphics& g)
{
    // The value fields' own surface: read-only, yet one of the row's fields.
    corvel::paint::drawSurface (g, getLocalBounds().toFloat(), corvel::SurfaceKind::controlValue, 2.0f);
    corvel::widgets::ChipSpec spec;
    spec.label = "SYNC";
    spec.value = valueText;
    spec.drawBackground = false;
    spec.kind = 2;
    spec.valueFontRole = 6;
    corvel::widgets::paintInlineChip (g, getLocalBounds(), spec);
}

juce::String Header::formatTempo (double bpm)
{
    // 98.5 gives "98.5" and 120.4 gives "120".
    return bpm < 100.0 ? juce::String (bpm, 1) : juce::String (juce::roundToInt (bpm));
}

juce::String Header::formatMasterGain (double decibels)
{
    // -6 gives "-6.0 dB", and +3 gives "3.0 dB" because no plus is asked for. A value that is
    // slightly negative still keeps its minus: "-0.0 dB".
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
    tempoChip.setValueFormatter ([] (double value) { return formatTempo (value); });
    tempoChip.setTooltip (internalTempoTip);
    masterChip.attachToParameter (parameters, "outputGain");
    masterChip.setValueFontRole (6);
    masterChip.setValueFormatter ([] (double value) { return formatMasterGain (value); });
    masterChip.setTooltip ("Master output gain. Click to edit.");

    for (auto* child : std::initializer_list<juce::Component*> { &presetNavigator, &compareButton, &manageButton,
                                                                 &settingsButton, &tempoChip, &masterChip, &meter })
        addAndMakeVisible (child);
    // Added hidden; refreshBpm at the end of the constructor decides which of it and the tempo
    // chip shows.
    addChildComponent (syncedTempo);

    // Either parameter changing leads, asynchronously, to refreshBpm on this header.
    syncListener = corvel::widgets::AsyncParamListener::forComponent (parameters, { "lfo1Sync", "lfoSyncBpm" }, *this,
                                                                      [] (Header& header) { header.refreshBpm(); });
    refreshBpm();
}

// The listener is dropped before the children it refreshes are destroyed.
Header::~Header() { syncListener.reset(); }

void Header::setPresetName (const juce::String& name)
{
    // The navigator fits the name to its room itself, keeping the unsaved mark in sight.
    presetName = name;
    // The navigator is touched only when its name differs, which avoids needless refitting.
    if (presetNavigator.getPresetName() != presetName)
        presetNavigator.setPresetName (presetName);
}

void Header::setPresetCounter (int position, int count)
{
    // Clamped so the counter never shows zero: position 0 of count 0 shows as 1 of 1.
    presetNavigator.setPosition (juce::jmax (1, position), juce::jmax (1, count));
}

void Header::setOutputLevel (float decibels) { meter.setLevelDb (decibels); }

void Header::refreshBpm()
{
    const auto* sync = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter ("lfo1Sync"));
    // Any choice but the first counts as synced. A missing or non-choice parameter counts as
    // unsynced.
    const bool synced = sync != nullptr && sync->getIndex() != 0;

    juce::String syncedText;
    if (synced)
    {
        // What the synced clocks run at, as the processor publishes it: a host's play head is
        // valid only inside its audio callback, so the editor never asks it.
        syncedText = formatTempo ((double) processor.getEngineTempo());
    }

    // The chip stays set up for the internal tempo; while synced the read-only field stands in
    // its place. The editor's timer calls this 20 times a second: each part repaints only on a
    // change.
    tempoChip.setVisible (! synced);
    syncedTempo.setVisible (synced);
    syncedTempo.setValueText (syncedText);
}

void Header::resized()
{
    // With a 48-pixel header, y = (48 - 32) / 2 = 8.
    const auto y = (getHeight() - rowHeight) / 2;
    const auto place = [y] (juce::Component& child, Slot slot) { child.setBounds (slot.x, y, slot.width, rowHeight); };
    place (presetNavigator, navigatorSlot);
    place (compareButton, compareSlot);
    place (manageButton, manageSlot);
    place (settingsButton, settingsSlot);
    place (tempoChip, tempoSlot);
    place (syncedTempo, tempoSlot);
    place (masterChip, masterSlot);
    place (meter, meterSlot);
}

void Header::paint (juce::Graphics& g)
{
    using namespace typography;
    // Drawn in the band from x 0 to 216, left of the navigator's slot at 224.
    const auto wordmark = makeFont ({ spec (TextRole::wordmark), typeface (TypefaceRole::semibold) }).withExtraKerningFactor (0.025f);
    g.setFont (wordmark);
    g.setColour (tokens().accentBrand);
    g.drawText ("VANTREL", juce::Rectangle<int> (0, (getHeight() - rowHeight) / 2, wordmarkWidth, rowHeight),
                juce::Justification::centredLeft, true);
}
} // namespace vantrel::ui
