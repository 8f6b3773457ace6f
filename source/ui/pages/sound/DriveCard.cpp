/*
 * Builds the drive card: a saturation-mode dropdown, the curve thumbnail, three knobs and a
 * settings launcher, all bound to parameters of the given state. The enable chip is installed on
 * the mix parameter. The constructor attaches each knob to its parameter and wires it to the
 * processor's modulation by parameter id. The settings panel is only described by a factory the
 * launcher owns. resized places the header row (title, mode box, settings button) and then splits
 * the body into the thumbnail above a centred knob row. The destructor releases the children it
 * created after the chip, in reverse order of creation.
 */
#include "ui/pages/sound/DriveCard.h"

#include "corvel/widgets/BypassToggleChip.h"
#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/Knob.h"
#include "processor/PluginProcessor.h"
#include "ui/FormatSignedValue.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/CardLayout.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/pages/sound/CardSettingsPanel.h"
#include "ui/pages/sound/DriveThumbnail.h"
#include "ui/theme/HierarchyTier.h"

namespace vantrel::ui::widgets
{
namespace
{
// Side margin of the header and body, and the gap kept between thumbnail and knobs and under the
// knobs.
constexpr int inset = 16;
// Side of the square settings button.
constexpr int settingsWidth = 20;
// Space between the settings button and the enable chip's reserved header room.
constexpr int settingsGap = 4;
} // namespace

DriveCard::DriveCard (juce::AudioProcessorValueTreeState& state, VantrelAudioProcessor& processor,
                      juce::Component* overlayParent)
    : SectionPanel (DriveCardSpec().title)
{
    // Local copy of the labels and parameter ids; the base class already took its title from a
    // temporary spec, since no member exists yet at that point.
    const DriveCardSpec spec;
    applyHierarchyTier (*this, HierarchyTier::secondary);
    setTitle ("Drive");
    setBypassText ("OFF");
    installEnableControl (enableChip, state, spec.mixParameter, "Drive enable", "Enable drive.", 24);

    modeBox = std::make_unique<corvel::widgets::ChoiceDropdown> (state, spec.modeParameter, "Drive mode");
    modeBox->setStyle (1);
    modeBox->getComboBox().setTooltip ("Saturation character: soft clip, diode clip, or wave fold");
    addAndMakeVisible (*modeBox);

    thumbnail = std::make_unique<DriveThumbnail> (state);
    addAndMakeVisible (*thumbnail);

    // Builds one knob. Snap points are added only when detent is set, and they come from the
    // defaults for that parameter id. The knob is then attached to the state and wired for
    // modulation by the same id, and ownership returns to the caller.
    auto addKnob = [&] (const char* label, std::function<juce::String (double)> format, const char* parameterId,
                        const char* tooltip, bool detent)
    {
        auto knob = makeKnob (label, std::move (format));
        if (detent)
            knob->setSnapPoints (defaultSnapPointsFor (parameterId));
        knob->setTooltip (tooltip);
        knob->attachToParameter (state, parameterId);
        matrix::wireKnobByParameter (*knob, processor, parameterId);
        addAndMakeVisible (*knob);
        return knob;
    };
    // Amount reads with one decimal and a " dB" suffix; it snaps to its default points.
    amountKnob = addKnob (spec.amountLabel, [] (double v) { return formatSignedValue (v, 1, false, false, false) + " dB"; },
                          spec.amountParameter, "Drive amount", true);
    // Feedback uses a literal parameter id rather than one from the spec, and has no snap points.
    feedbackKnob = addKnob ("FDBK", formatPercent, "feedbackAmount", "Drive feedback", false);
    mixKnob = addKnob (spec.mixLabel, formatPercent, spec.mixParameter,
                       "Parallel mix: blend between dry and saturated signal", true);

    // The factory captures the processor by reference and builds the panel only when the launcher
    // calls it. Each entry is a parameter id, a label and an optional formatter; the last three
    // entries carry no formatter.
    settings = std::make_unique<CardSettingsLauncher> ("Drive", [&processor]
    {
        return std::make_unique<CardSettingsPanel> (
            processor, "DRIVE",
            std::vector<CardSettingsPanel::Entry> { { "driveGain", "MAKEUP", formatDecibels },
                                                    { "velToDrive", "VEL", formatPercent },
                                                    { "feedbackTone", "FB TONE", formatFrequency },
                                                    { "character", "CHARACTER", formatPercent },
                                                    { "preDriveHpf", "PRE HPF", formatFrequency },  { "driveAutoMakeup", "AUTO MAKEUP" },
                                                    { "drivePosition", "POSITION" }, { "feedbackPosition", "FEEDBACK" } });
    }, overlayParent);
    // Only the launcher's button becomes a child of the card; the panel itself opens on
    // overlayParent.
    addAndMakeVisible (settings->getButton());
}

DriveCard::~DriveCard()
{
    settings.reset();
    mixKnob.reset();
    feedbackKnob.reset();
    amountKnob.reset();
    thumbnail.reset();
    modeBox.reset();
}

void DriveCard::resized()
{
    SectionPanel::resized();
    // Skips layout while the card has no area or after the thumbnail has been released.
    if (getWidth() <= 0 || getHeight() <= 0 || thumbnail == nullptr)
        return;
    const auto bounds = getLocalBounds();
    // Header room taken by the enable chip plus the settings button and its gap, so the mode box
    // is laid out clear of both.
    const int reserved = getHeaderReservedWidth() + settingsWidth + settingsGap;
    const auto header = views::layoutCardHeader (bounds, modeBox->getIdealWidth(), reserved, 64, 104, inset);
    getTitle().setBounds (header.title);
    modeBox->setBounds (header.control);
    // The settings button sits just left of the enable chip's reserved room.
    const int settingsRight = bounds.getRight() - inset - getHeaderReservedWidth();
    // A 20 px square, its top 10 px down (less on a shorter card), its right edge at
    // settingsRight. It is clipped to the card so it never spills outside.
    settings->getButton().setBounds (juce::Rectangle<int> (settingsRight - settingsWidth, std::min (10, bounds.getHeight()),
                                                           settingsWidth, settingsWidth)
                                         .getIntersection (bounds));

    // The body starts 48 px down, below the header, with 16 px trimmed from each side.
    auto body = bounds.withTrimmedTop (std::min (48, bounds.getHeight())).reduced (inset, 0);
    body.setWidth (std::max (0, body.getWidth()));
    // The bottom margin is taken only when more than 16 px remain, so a very short body is not
    // consumed by it.
    if (body.getHeight() > inset)
        body.removeFromBottom (inset);
    // With no body left, the thumbnail and knobs get empty bounds instead of keeping stale ones.
    if (body.isEmpty())
    {
        for (juce::Component* c : { (juce::Component*) thumbnail.get(), (juce::Component*) amountKnob.get(),
                                    (juce::Component*) feedbackKnob.get(), (juce::Component*) mixKnob.get() })
            c->setBounds ({});
        return;
    }
    // The knob strip takes up to 104 px at the bottom; the thumbnail gets the rest, less a 16 px
    // gap. For a card 260 px tall: body 212, minus 16 is 196; knobs take 104, leaving 92; minus 16
    // leaves 76 for the thumbnail.
    auto knobArea = body.removeFromBottom (std::min (104, body.getHeight()));
    if (body.getHeight() > inset)
        body.removeFromBottom (inset);
    thumbnail->setBounds (body);
    // The row is at most 244 px wide, centred in the strip.
    const auto row = knobArea.withSizeKeepingCentre (std::min (244, knobArea.getWidth()), std::min (104, knobArea.getHeight()));
    views::layoutRowCentred (row, 3, 32, { amountKnob.get(), feedbackKnob.get(), mixKnob.get() }, 60, 104);
}
} // namespace vantrel::ui::widgets
