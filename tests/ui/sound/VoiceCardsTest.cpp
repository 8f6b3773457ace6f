// The sub, noise, LFO and drive cards on a real processor: layout, value texts and parsing, the
// previews' maths, host gestures, the remembered power levels, and every parameter bound.

#include "ui/sound/HostWrite.h"

#include "ui/theme/HierarchyTier.h"
#include "corvel/widgets/BypassToggleChip.h"
#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/ScrubField.h"
#include "corvel/widgets/SectionTitle.h"
#include "corvel/widgets/SegmentCell.h"
#include "corvel/widgets/Toggle.h"
#include "engine/effects/DriveShaper.h"
#include "engine/modulation/Lfo.h"
#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/sound/CardSettingsPanel.h"
#include "ui/pages/sound/DriveCard.h"
#include "ui/pages/sound/DriveThumbnail.h"
#include "ui/pages/sound/LfoCard.h"
#include "ui/pages/sound/LfoPreviewStrip.h"
#include "ui/pages/sound/NoiseCard.h"
#include "ui/pages/sound/SingleCanvasView.h"
#include "ui/pages/sound/SubCard.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using namespace ui::widgets;
using R = juce::Rectangle<int>;


float plain (VantrelAudioProcessor& p, const juce::String& id) { return getParameterPlainValue (p.apvts, id); }

/** The text a knob shows for its current value. */
juce::String shown (corvel::widgets::Knob& knob) { return knob.formatValue (knob.getValue()); }

juce::String minus() { return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")); }

// Fixture with the four cards built directly on one processor. They sit outside any window unless
// a test adds them. The processor is declared first, so it exists before the registry and the
// cards that take it.
class VoiceCards : public ::testing::Test
{
protected:
    VoiceCards()
    {
        // Bounds are set here so that every test sees the cards already laid out. The sub and
        // noise cards share one 104 × 328 size.
        sub.setBounds (0, 0, 104, 328);
        noise.setBounds (0, 0, 104, 328);
        lfo.setBounds (0, 0, 440, 216);
        drive.setBounds (0, 0, 328, 216);
    }

    void pump() { widgets_test::pumpMessages (30); }

    VantrelAudioProcessor processor;
    ui::KnobRegistry registry { processor };
    SubCard sub { processor };
    NoiseCard noise { processor };
    LfoCard lfo { processor.apvts, processor };
    DriveCard drive { processor.apvts, processor };
};
} // namespace

TEST_F (VoiceCards, BoundsAndFreshState)
{
    // Both cards are viewed through SmallSourceCard, so one loop checks the layout they share.
    for (SmallSourceCard* card : { (SmallSourceCard*) &sub, (SmallSourceCard*) &noise })
    {
        EXPECT_EQ (card->getPowerButton().getBounds(), R (72, 8, 24, 24));
        EXPECT_EQ (card->getChoiceBox().getBounds(), R (8, 36, 88, 28));
        EXPECT_EQ (card->getLevelKnob().getBounds(), R (8, 86, 88, 108));
        EXPECT_EQ (card->getSecondKnob().getBounds(), R (8, 202, 88, 104));
        // The settings button fits between the header label and the power button, which starts at
        // x 72.
        EXPECT_LE (card->getSettingsButton().getRight(), 72);
        EXPECT_GE (card->getSettingsButton().getX(), card->getHeaderLabel().getRight());
        EXPECT_FALSE (card->isActive());
        EXPECT_TRUE (card->isOff());
    }
    // Fresh cards read differently: the sub level shows "OFF", while the noise level shows a
    // number at −90 dB.
    EXPECT_EQ (shown (sub.getLevelKnob()), "OFF");
    EXPECT_EQ (shown (noise.getLevelKnob()), minus() + "90 dB");

    EXPECT_EQ (lfo.getTitleComponent().getBounds().getY(), 8);
    EXPECT_EQ (lfo.getTitleComponent().getX(), 16);
    EXPECT_EQ (lfo.getPowerButton().getBounds(), R (400, 12, 24, 24));
    EXPECT_EQ (lfo.getPreview().getBounds(), R (16, 48, 408, 120));
    const auto& syncSwitch = *lfo.getSyncSwitch();
    EXPECT_EQ (syncSwitch.getX(), 16);
    EXPECT_EQ (lfo.getRateField().getBounds().getY(), 176);
    EXPECT_EQ (lfo.getRateField().getHeight(), 24);
    EXPECT_EQ (lfo.getPhaseField().getRight(), 424);
    EXPECT_LE (lfo.getRetrigToggle().getRight(), lfo.getPowerButton().getX());
    EXPECT_GE (lfo.getRetrigToggle().getX(), lfo.getShapeBox().getRight());
    EXPECT_EQ (lfo.getTitleComponent().getStatusText(), "OFF");
    // The title of an LFO that is off is dimmed to the readable level derived from 0.82.
    EXPECT_NEAR (lfo.getTitleComponent().getAlpha(), ui::readableDimming (0.82f), 0.001f);
    EXPECT_EQ (lfo.getRateField().valueText(), "1.00 Hz");

    EXPECT_EQ (drive.getThumbnail().getBounds(), R (16, 48, 296, 32));
    // The three drive knobs sit at x 42, 134 and 226, each 60 wide and 92 apart. The last ends at
    // 286, which leaves 42 pixels on each side of the 328-wide card.
    int x = 42;
    for (auto* knob : { &drive.getAmountKnob(), &drive.getFeedbackKnob(), &drive.getMixKnob() })
    {
        EXPECT_EQ (knob->getBounds(), R (x, 96, 60, 104));
        x += 92;
    }
    EXPECT_TRUE (drive.isActive());
    EXPECT_EQ (shown (drive.getAmountKnob()), "0.0 dB");
    EXPECT_EQ (shown (drive.getFeedbackKnob()), "0%");
    EXPECT_EQ (shown (drive.getMixKnob()), "100%");
    // The settings button sits between the mode box and the bypass chip.
    EXPECT_LE (drive.getSettings().getButton().getRight(), drive.getBypassChip()->getX());
    EXPECT_GE (drive.getSettings().getButton().getX(), drive.getModeBox().getRight());
}

TEST_F (VoiceCards, TextsAndParses)
{
    // With sync on, the rate field formats and parses note divisions instead of Hz.
    hostWrite (processor, "lfo1Sync", 1.0f);
    auto* rate = processor.apvts.getParameter ("lfo1Rate");
    auto& rateField = lfo.getRateField();
    // The middle of the rate range reads as 1/8.
    EXPECT_EQ (rateField.formatValue (rate->convertFrom0to1 (0.5f)), "1/8");
    const auto sixteenth = lfo.parseRate ("1/16");
    ASSERT_TRUE (sixteenth.has_value());
    // "1/16" parses to a rate that maps back to 7/9 of the normalised range.
    EXPECT_NEAR (rate->convertTo0to1 ((float) *sixteenth), 7.0f / 9.0f, 1.0e-5f);
    // A leading space makes the division text unparseable.
    EXPECT_FALSE (lfo.parseRate (" 1/5").has_value());
    hostWrite (processor, "lfo1Sync", 0.0f);
    // 9.996 rounds to "10.00" with two decimals, while exactly 10.0 gets one decimal. The number
    // of decimals follows the unrounded value.
    EXPECT_EQ (rateField.formatValue (9.996), "10.00 Hz");
    EXPECT_EQ (rateField.formatValue (10.0), "10.0 Hz");
    // In free mode a bare number parses as Hz.
    EXPECT_NEAR (lfo.parseRate ("3").value_or (0.0), 3.0, 1.0e-9);

    struct Case
    {
        corvel::widgets::Knob& knob;
        double value;
        juce::String expected;
    };
    // Noise second knob: 999 stays in Hz, 1000 becomes "1 kHz", 2500 drops its trailing zero to
    // "2.5 kHz", and 1234.567 shows "1.23457 kHz". Sub level: −100 reads "OFF", −12 has no decimal
    // and −6 has one.
    const Case cases[] = {
        { noise.getSecondKnob(), 999.0, "999 Hz" },      { noise.getSecondKnob(), 1000.0, "1 kHz" },
        { noise.getSecondKnob(), 1234.567, "1.23457 kHz" }, { noise.getSecondKnob(), 2500.0, "2.5 kHz" },
        { sub.getLevelKnob(), -100.0, "OFF" },           { sub.getLevelKnob(), -12.0, minus() + "12 dB" },
        { sub.getLevelKnob(), -6.0, minus() + "6.0 dB" }, { drive.getAmountKnob(), 12.0, "12.0 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.knob.formatValue (c.value), c.expected) << c.value;

    // Typed drive amounts clamp to the range.
    auto& thumbnail = drive.getThumbnail();
    // "30" is above the drive range and lands at 24, its top. "12" is inside the range and is
    // kept.
    for (const auto& [typed, expected] : { std::pair<const char*, float> { "12", 12.0f }, { "30", 24.0f } })
    {
        thumbnail.commitInlineEdit (typed);
        EXPECT_NEAR (plain (processor, "drive"), expected, 1.0e-4f) << typed;
    }
}

TEST_F (VoiceCards, ASettingsSwitchSaysWhetherItIsOn)
{
    // The drive's AUTO MAKEUP row: the caption names the switch, the switch shows its state.
    CardSettingsPanel panel (processor, "DRIVE", { { "driveAutoMakeup", "AUTO MAKEUP" } });
    // The false, true, false order checks both transitions, not just the initial state.
    for (const bool on : { false, true, false })
    {
        hostWrite (processor, "driveAutoMakeup", on ? 1.0f : 0.0f);
        pump();
        const auto text = widgets_test::paintedText (panel);
        // paintedText joins the painted strings without spaces, which is why the caption and the
        // state run together.
        EXPECT_TRUE (text.endsWith (on ? "AUTOMAKEUPON" : "AUTOMAKEUPOFF")) << text;
    }
}

TEST_F (VoiceCards, DriveThumbnailDrawsTheStagesOwnTransferFunction)
{
    // The drawn samples are the drive stage's static transfer function at the mode and amount the
    // parameters hold, inputs -1..1: the curve the voice's shaper plays for a slow input.
    auto& thumbnail = drive.getThumbnail();
    // Three modes × five amounts give 15 curves to check.
    for (int mode : { dsp::DriveShaper::soft, dsp::DriveShaper::diode, dsp::DriveShaper::fold })
        for (float db : { 0.0f, 0.5f, 3.0f, 12.0f, 24.0f })
        {
            hostWrite (processor, "driveMode", (float) mode);
            hostWrite (processor, "drive", db);
            // The amount is read back from the parameter, so any clamping or snapping of the
            // written dB is matched by the reference.
            const float amount = plain (processor, "drive");
            const auto drawn = thumbnail.currentCurve();
            const auto ghost = thumbnail.ghostCurve();
            ASSERT_EQ (drawn.size(), 96u);
            ASSERT_EQ (ghost.size(), 96u);
            float worst = 0.0f;
            for (size_t i = 0; i < drawn.size(); ++i)
            {
                // x spans −1 to 1 over the 96 samples: i 0 gives −1 and i 95 gives 1.
                const float x = 2.0f * (float) i / 95.0f - 1.0f;
                worst = std::max (worst, std::abs (drawn[i] - dsp::DriveShaper::transfer (mode, amount, x)));
                // The ghost curve is the transfer 12 dB higher, capped at 24. At 12 dB and at 24
                // dB both ghosts use 24.
                worst = std::max (worst, std::abs (ghost[i] - dsp::DriveShaper::transfer (mode, std::min (amount + 12.0f, 24.0f), x)));
            }
            EXPECT_LT (worst, 1.0e-6f) << "mode " << mode << " at " << db << " dB";
        }
}

TEST_F (VoiceCards, LfoStripStepsAtTheSyncedDivision)
{
    // The strip's phase: at 120 BPM, synced, slowest division (4 beats) = half a cycle per second.
    hostWrite (processor, "lfoSyncBpm", 120.0f);
    hostWrite (processor, "lfo1Sync", 1.0f);
    hostWrite (processor, "lfo1Rate", processor.apvts.getParameter ("lfo1Rate")->convertFrom0to1 (0.0f));
    auto& strip = lfo.getPreview();
    const float before = strip.getPreviewPhase();
    strip.tick();
    EXPECT_NEAR (strip.getPreviewPhase() - before, 1.0f / 60.0f, 1.0e-6f);
    hostWrite (processor, "lfo1Rate", processor.apvts.getParameter ("lfo1Rate")->convertFrom0to1 (1.0f));
    // The top of the rate range is 1/32, an eighth of a beat: 2 beats per second × 8 = 16 cycles
    // per second.
    EXPECT_NEAR (strip.cyclesPerSecond(), 16.0f, 1.0e-4f); // 1/32: an eighth of a beat
    // The strip was never shown in a window, so it does not animate.
    EXPECT_FALSE (strip.isAnimating()); // not on screen
}

TEST_F (VoiceCards, LfoStripDrawsTheEnginesLawAtTheTempoTheEngineUses)
{
    auto& strip = lfo.getPreview();
    // The phase starts at 0, so each drawn point's phase is known from its index alone.
    ASSERT_EQ (strip.getPreviewPhase(), 0.0f);
    // Each drawn point against the engine's LFO started at that point's phase.
    constexpr int count = 256;
    float drawn[count];
    for (int shape : { dsp::Lfo::sine, dsp::Lfo::triangle, dsp::Lfo::square })
    {
        hostWrite (processor, "lfo1Shape", (float) shape);
        strip.fillWave (drawn, count);
        float worst = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            // u runs from 0 to 2, covering two cycles. The fractional part wraps it back into 0 to
            // 1 before it becomes degrees, so the last point, u = 2, sits at 0 degrees.
            const float u = 2.0f * (float) i / (float) (count - 1);
            // A fresh engine LFO for each point, whose first sample is compared with the drawn
            // value at that phase.
            dsp::Lfo engineLfo;
            engineLfo.prepare (48000.0);
            engineLfo.setShape (shape);
            engineLfo.setPhaseOffsetDegrees (360.0f * (u - std::floor (u)));
            worst = std::max (worst, std::abs (drawn[i] - engineLfo.next (1.0f)));
        }
        EXPECT_LT (worst, 1.0e-4f) << "shape " << shape;
    }

    // Synced, the strip scrolls at the host's tempo, which the engine takes from the blocks it
    // renders, not at the internal tempo.
    struct Host : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (150.0);
            return info;
        }
    } host;
    // The internal tempo is set to 120, unlike the host's 150, so the check below tells which
    // tempo the strip follows.
    hostWrite (processor, "lfoSyncBpm", 120.0f);
    hostWrite (processor, "lfo1Sync", 1.0f);
    const float position = 0.3f;
    hostWrite (processor, "lfo1Rate", processor.apvts.getParameter ("lfo1Rate")->convertFrom0to1 (position));
    // Rendering one block lets the engine read the host tempo. The play head is cleared
    // afterwards, so the processor keeps no pointer to the local host.
    processor.prepareToPlay (48000.0, 256);
    processor.setPlayHead (&host);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    processor.setPlayHead (nullptr);

    // A reference LFO set to the same division at 150 BPM. Its per-sample increment times 48000 is
    // the rate the strip should report.
    dsp::Lfo engineLfo;
    engineLfo.prepare (48000.0);
    engineLfo.setSynced (true);
    engineLfo.setTempo (150.0f);
    engineLfo.setSyncDivisionFromPosition (processor.apvts.getParameter ("lfo1Rate")->getValue());
    engineLfo.updateIncrement();
    EXPECT_NEAR (strip.cyclesPerSecond(), engineLfo.getPhaseIncrement() * 48000.0f, 1.0e-3f);
    processor.releaseResources();
}

TEST_F (VoiceCards, ShapeBoxAndSwitchWriteOnlyWhatChanges)
{
    pump();
    auto& box = sub.getChoiceBox();
    {
        // Separate recorders count gestures on the mode and on the wave.
        widgets_test::GestureRecorder mode (*processor.apvts.getParameter ("subMode"));
        widgets_test::GestureRecorder wave (*processor.apvts.getParameter ("subWave"));
        // PWM sets the mode to 1 and the wave to 8. SINE then changes only the mode, which is why
        // the mode records 2 gestures and the wave 1.
        box.setSelectedId (10, juce::sendNotificationSync); // PWM
        EXPECT_EQ (choiceParameterIndex (processor.apvts, "subMode"), 1);
        EXPECT_EQ (choiceParameterIndex (processor.apvts, "subWave"), 8);
        box.setSelectedId (1, juce::sendNotificationSync); // SINE
        EXPECT_EQ (choiceParameterIndex (processor.apvts, "subMode"), 0);
        EXPECT_EQ (choiceParameterIndex (processor.apvts, "subWave"), 8);
        EXPECT_EQ (mode.begins, 2);
        EXPECT_EQ (wave.begins, 1);
        EXPECT_TRUE (mode.balanced() && wave.balanced());
    }
    // With the mode at 0, a new wave leaves the box showing SINE.
    hostWrite (processor, "subWave", 3.0f);
    pump();
    EXPECT_EQ (box.getComboBox().getText(), "SINE");

    widgets_test::GestureRecorder all (processor);
    widgets_test::GestureRecorder sync (*processor.apvts.getParameter ("lfo1Sync"));
    auto& syncSwitch = *lfo.getSyncSwitch();
    // Clicking the cell that is already lit starts no gesture on any parameter.
    syncSwitch.getCell (1).triggerClick(); // RATE while free: lit already
    pump();
    EXPECT_EQ (all.begins, 0);
    // Cell 0 starts exactly one gesture, on lfo1Sync, and none elsewhere.
    syncSwitch.getCell (0).triggerClick();
    pump();
    EXPECT_EQ (sync.begins, 1);
    EXPECT_EQ (all.begins, 1);
    EXPECT_TRUE (syncSwitch.getCell (0).getToggleState());
    EXPECT_FALSE (syncSwitch.getCell (1).getToggleState());

    // The first clear drops earlier counts, and the second drops the host write's own gesture, so
    // only what the switch does afterwards is counted.
    all.clear();
    hostWrite (processor, "lfo1Sync", 0.0f);
    all.clear();
    pump();
    EXPECT_TRUE (syncSwitch.getCell (1).getToggleState());
    EXPECT_EQ (all.begins, 0) << "following the host writes nothing back";
    EXPECT_TRUE (all.balanced()) << all.firstFault();

    // The enable chip: off is fully dry, on fully wet.
    hostWrite (processor, "driveMix", 0.3f);
    pump();
    EXPECT_FALSE (drive.isActive());
    EXPECT_EQ (drive.getTitle().getStatusText(), "OFF");
    drive.getBypassChip()->triggerClick();
    pump();
    EXPECT_EQ (plain (processor, "driveMix"), 1.0f);
    drive.getBypassChip()->triggerClick();
    pump();
    EXPECT_EQ (plain (processor, "driveMix"), 0.0f);
}

TEST_F (VoiceCards, InlineDriveEditorEndsOnceWhicheverWay)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (360, 240);
    juce::TextEditor elsewhere;
    window.addAndMakeVisible (drive);
    window.addAndMakeVisible (elsewhere);
    // A second editor to take focus, which is the third way of ending an edit.
    elsewhere.setBounds (0, 220, 100, 20);
    ASSERT_TRUE (window.showAndWait());
    auto& thumbnail = drive.getThumbnail();
    widgets_test::GestureRecorder recorder (processor);

    struct Case
    {
        const char* typed;
        int ending; // 0 Return, 1 Escape, 2 focus loss
        float expected;
    };
    hostWrite (processor, "drive", 3.0f);
    // Starting from 3: "12" with Return commits 12, and "6" with Escape leaves 12. "9" followed by
    // focus loss commits 9, and "abc" with Return leaves 9.
    const Case cases[] = { { "12", 0, 12.0f }, { "6", 1, 12.0f }, { "9", 2, 9.0f }, { "abc", 0, 9.0f } };
    for (const auto& c : cases)
    {
        // A double-click on the curve opens the field; a second one replaces it.
        const auto centre = widgets_test::TestWindow::screenPointOf (thumbnail, thumbnail.getLocalBounds().getCentre());
        xinput->doubleClick (centre);
        ASSERT_TRUE (widgets_test::pumpUntil ([&] { return thumbnail.getInlineEditor() != nullptr; }, 2000)) << c.typed;
        // Opening again while the field is open replaces it. The loop then checks that the
        // replacement still ends once.
        thumbnail.openInlineEditor();
        auto* editor = thumbnail.getInlineEditor();
        ASSERT_NE (editor, nullptr);
        // The test waits for focus so that the typed keys reach the editor.
        ASSERT_TRUE (widgets_test::pumpUntil ([&] { return editor->hasKeyboardFocus (true); }, 2000));
        editor->setText (c.typed, false);
        if (c.ending == 0)
            xinput->tapKey (0xff0d); // Return
        else if (c.ending == 1)
            xinput->tapKey (0xff1b); // Escape
        else
            elsewhere.grabKeyboardFocus();
        EXPECT_TRUE (widgets_test::pumpUntil ([&] { return thumbnail.getInlineEditor() == nullptr; }, 2000)) << c.typed;
        EXPECT_NEAR (plain (processor, "drive"), c.expected, 1.0e-4f) << c.typed;
    }
    // Every gesture is begun and ended in pairs across all four endings.
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    // The pointer is moved away so that it does not rest on the cards afterwards.
    xinput->moveTo ({ 0, 0 });
}

TEST_F (VoiceCards, PowerRemembersOnlyItsOwnSwitchOff)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (580, 340);
    window.addAndMakeVisible (sub);
    window.addAndMakeVisible (lfo);
    sub.setBounds (0, 0, 104, 328);
    lfo.setBounds (112, 0, 440, 216);
    ASSERT_TRUE (window.showAndWait());
    widgets_test::GestureRecorder recorder (processor);
    auto click = [&] (juce::Component& c)
    {
        xinput->click (widgets_test::TestWindow::screenPointOf (c, c.getLocalBounds().getCentre()));
        pump();
    };
    // The drag moves in four equal steps of pixels / 4, pumping messages between steps so the
    // control sees each intermediate position.
    auto dragDown = [&] (juce::Component& c, int pixels)
    {
        const auto from = widgets_test::TestWindow::screenPointOf (c, c.getLocalBounds().getCentre());
        xinput->moveTo (from);
        xinput->pressButton();
        widgets_test::pumpMessages (40);
        for (int step = 1; step <= 4; ++step)
        {
            xinput->moveTo (from.translated (0, pixels * step / 4));
            widgets_test::pumpMessages (30);
        }
        xinput->releaseButton();
        pump();
    };

    // The power button switches −12 off to −90 and restores −12. After a drag to the floor, power
    // gives 0 dB instead, because only its own switch-off is remembered.
    hostWrite (processor, "subLevel", -12.0f);
    pump();
    click (sub.getPowerButton());
    EXPECT_EQ (plain (processor, "subLevel"), -90.0f);
    EXPECT_TRUE (sub.isOff());
    click (sub.getPowerButton());
    EXPECT_NEAR (plain (processor, "subLevel"), -12.0f, 1.0e-3f);
    dragDown (sub.getLevelKnob(), 400);
    EXPECT_LE (plain (processor, "subLevel"), -90.0f);
    click (sub.getPowerButton());
    EXPECT_EQ (plain (processor, "subLevel"), 0.0f);

    // The LFO depth behaves the same way: 0.6 goes to 0 and back to 0.6. After a drag to 0, power
    // gives 1.0.
    hostWrite (processor, "lfo1Depth", 0.6f);
    pump();
    click (lfo.getPowerButton());
    EXPECT_EQ (plain (processor, "lfo1Depth"), 0.0f);
    EXPECT_EQ (lfo.getTitleComponent().getStatusText(), "OFF");
    click (lfo.getPowerButton());
    EXPECT_NEAR (plain (processor, "lfo1Depth"), 0.6f, 1.0e-5f);
    dragDown (lfo.getLevelField(), 400);
    EXPECT_EQ (plain (processor, "lfo1Depth"), 0.0f);
    click (lfo.getPowerButton());
    EXPECT_EQ (plain (processor, "lfo1Depth"), 1.0f);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    xinput->moveTo ({ 0, 0 });
}

TEST_F (VoiceCards, DragsAreOneGesturePerParameterAndMixSnapsToItsCentre)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (780, 240);
    window.addAndMakeVisible (lfo);
    window.addAndMakeVisible (drive);
    lfo.setBounds (0, 0, 440, 216);
    drive.setBounds (448, 0, 328, 216);
    // A non-zero depth, so the strip animates once it is shown.
    hostWrite (processor, "lfo1Depth", 0.5f);
    ASSERT_TRUE (window.showAndWait());
    EXPECT_TRUE (lfo.getPreview().isAnimating());
    pump();

    widgets_test::GestureRecorder rate (*processor.apvts.getParameter ("lfo1Rate"));
    widgets_test::GestureRecorder depth (*processor.apvts.getParameter ("lfo1Depth"));
    auto& strip = lfo.getPreview();
    const auto from = widgets_test::TestWindow::screenPointOf (strip, strip.getLocalBounds().getCentre());
    const float rateBefore = processor.apvts.getParameter ("lfo1Rate")->getValue();
    xinput->moveTo (from);
    xinput->pressButton();
    widgets_test::pumpMessages (40);
    // A 24-pixel horizontal drag moves the rate by about 0.1 and leaves the depth at 0.5. Even so,
    // each of the two parameters gets exactly one balanced gesture.
    xinput->moveTo (from.translated (24, 0)); // a purely horizontal drag
    widgets_test::pumpMessages (40);
    xinput->releaseButton();
    pump();
    EXPECT_EQ (rate.begins, 1);
    EXPECT_EQ (depth.begins, 1);
    EXPECT_TRUE (rate.balanced() && depth.balanced());
    EXPECT_NEAR (processor.apvts.getParameter ("lfo1Rate")->getValue() - rateBefore, 0.1f, 0.01f);
    EXPECT_EQ (plain (processor, "lfo1Depth"), 0.5f);

    // Hidden, the strip stops and keeps its phase.
    strip.setVisible (false);
    EXPECT_FALSE (strip.isAnimating());
    const float phase = strip.getPreviewPhase();
    widgets_test::pumpMessages (100);
    EXPECT_EQ (strip.getPreviewPhase(), phase);
    strip.setVisible (true);
    EXPECT_TRUE (strip.isAnimating());

    // MIX: 0.55, then 10 pixels down (250 span the range) lands at 0.51, inside the centre's capture.
    hostWrite (processor, "driveMix", 0.55f);
    pump();
    auto& mix = drive.getMixKnob();
    // The point (30, 30) lies inside the 60 × 104 mix knob.
    const auto knobPoint = widgets_test::TestWindow::screenPointOf (mix, { 30, 30 });
    xinput->moveTo (knobPoint);
    xinput->pressButton();
    widgets_test::pumpMessages (40);
    xinput->moveTo (knobPoint.translated (0, 10));
    widgets_test::pumpMessages (60);
    xinput->releaseButton();
    pump();
    // 10 pixels out of 250 is 0.04, so the drag lands at 0.51, which is captured and snapped to
    // 0.5.
    EXPECT_EQ (plain (processor, "driveMix"), 0.5f);
    xinput->moveTo ({ 0, 0 });
}

TEST_F (VoiceCards, EveryParameterOfTheCardsIsBoundWithTheCallOutsOpen)
{
    widgets_test::TestWindow window (1400, 800);
    ui::views::SingleCanvasView canvas (processor);
    window.addAndMakeVisible (canvas);
    canvas.setBounds (0, 0, 1336, 776);
    ASSERT_TRUE (window.showAndWait());

    // The roots are the canvas plus each settings panel that opens, so the panels' controls are
    // included in the snapshots.
    std::vector<juce::Component*> roots { &canvas };
    auto openSettings = [&] (CardSettingsLauncher& launcher)
    {
        launcher.getButton().triggerClick();
        pump();
        auto* panel = launcher.getOpenPanel();
        EXPECT_NE (panel, nullptr);
        if (panel != nullptr)
            roots.push_back (panel);
    };
    auto* subCard = dynamic_cast<SubCard*> (canvas.getCard (ui::views::SingleCanvasView::sub));
    auto* noiseCard = dynamic_cast<NoiseCard*> (canvas.getCard (ui::views::SingleCanvasView::noise));
    auto* driveCard = dynamic_cast<DriveCard*> (canvas.getCard (ui::views::SingleCanvasView::drive));
    ASSERT_TRUE (subCard != nullptr && noiseCard != nullptr && driveCard != nullptr);
    ASSERT_NE (dynamic_cast<LfoCard*> (canvas.getCard (ui::views::SingleCanvasView::lfo)), nullptr);
    openSettings (subCard->getSettings());
    openSettings (noiseCard->getSettings());
    openSettings (driveCard->getSettings());
    pump();
    // The sub's wave shows only in pd mode.
    hostWrite (processor, "subMode", 1.0f);
    pump();

    // What every control shows, to see which one follows a parameter.
    auto snapshot = [&roots]
    {
        std::vector<juce::String> states;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (&c))
                states.push_back (juce::String (slider->getValue()));
            else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
                states.push_back (juce::String (box->getSelectedId()));
            else if (auto* button = dynamic_cast<juce::Button*> (&c))
                states.push_back (button->getToggleState() ? "1" : "0");
            for (auto* child : c.getChildren())
                visit (*child);
        };
        for (auto* root : roots)
            visit (*root);
        return states;
    };

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto id = ranged->getParameterID();
        const bool ours = id.startsWith ("sub") || id.startsWith ("noise") || id.startsWith ("drive")
                          || id.startsWith ("feedback") || id.startsWith ("lfo1") || id == "character"
                          || id == "preDriveHpf" || id == "velToDrive";
        if (! ours)
            continue;
        const auto before = snapshot();
        const float old = ranged->getValue();
        // The parameter is flipped to the opposite end of its range, so the value always moves,
        // and it is restored after the comparison.
        ranged->setValueNotifyingHost (old > 0.5f ? 0.0f : 1.0f);
        pump();
        EXPECT_NE (snapshot(), before) << id << " moves no control";
        ranged->setValueNotifyingHost (old);
        pump();
    }
    // The settings panels are closed before the canvas goes out of scope.
    subCard->getSettings().close();
    noiseCard->getSettings().close();
    driveCard->getSettings().close();
}
} // namespace vantrel::test
