// The header and the status footer on a real editor: their layout, what they show of the processor
// and what they report.

#include "processor/ModulationTables.h"
#include "ui/MacroRing.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/rig/EditorRig.h"
#include "ui/theme/Typography.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/ThemeJson.h"
#include "corvel/widgets/Typography.h"

namespace vantrel::test
{
namespace
{
using widgets_test::pumpUntil;

// Converts the plain value to the parameter's 0 to 1 range before writing it, so callers can pass
// units such as dB or BPM. A failed ASSERT only returns from this helper, so the calling test
// carries on after an unknown id.
void setPlain (VantrelAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** A host that reports a tempo (or none) and counts how often it is asked: its position is
    valid only inside the audio callback. */
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<double> bpm;
    // It is mutable because getPosition is const. The tempo test reads it before and after a timer
    // tick to show that the editor never asks the play head.
    mutable int calls = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        ++calls;
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
};

// Counts every pixel in the area that widgets_test::near accepts with a tolerance of 8.
// Antialiased edges may fall either way, so the tests use these counts only as "none" or "more
// than some".
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += widgets_test::near (image.getPixelAt (x, y), colour, 8) ? 1 : 0;
    return count;
}
} // namespace

TEST_F (EditorRig, HeaderLaysOutItsPartsAndShowsThePresetAndMaster)
{
    auto editor = openEditor();
    auto& header = editor->getHeader();
    EXPECT_EQ (header.getBounds(), juce::Rectangle<int> (16, 16, 1336, 32));

    // The rectangles are local to the header, and each part starts 8 units after the previous one
    // ends. The navigator ends at 224 + 440 = 664, so the compare button starts at 672. The meter
    // ends at 1320 + 16 = 1336, the header's full width, and the first 224 units belong to the
    // wordmark.
    const std::pair<juce::Component*, juce::Rectangle<int>> layout[] = {
        { &header.getPresetNavigator(), { 224, 0, 440, 32 } }, { &header.getCompareButton(), { 672, 0, 64, 32 } },
        { &header.getManageButton(), { 744, 0, 104, 32 } },    { &header.getSettingsButton(), { 856, 0, 144, 32 } },
        { &header.getTempoChip(), { 1008, 0, 104, 32 } },      { &header.getMasterChip(), { 1120, 0, 192, 32 } },
        { &header.getMeter(), { 1320, 0, 16, 32 } },
    };
    for (const auto& [child, bounds] : layout)
        EXPECT_EQ (child->getBounds(), bounds) << child->getTitle();

    EXPECT_EQ (header.getPresetNavigator().getPresetName(), "init clean");
    EXPECT_EQ (header.getPresetNavigator().getCounterText(), "01 / 100");
    EXPECT_EQ (header.getMasterChip().getValueText(), "-6.0 dB");
    // An output gain of -60 dB shows as OFF rather than a number, while 3.5 dB shows without a
    // plus sign.
    setPlain (processor(), "outputGain", -60.0f);
    EXPECT_EQ (header.getMasterChip().getValueText(), "OFF");
    setPlain (processor(), "outputGain", 3.5f);
    EXPECT_EQ (header.getMasterChip().getValueText(), "3.5 dB");

    // The wordmark in the brand colour, and nothing of it past its 216 units.
    ASSERT_EQ (ui::tokens().accentBrand, juce::Colour (0xffc8f500));
    const auto image = widgets_test::renderComponent (header);
    // The wordmark must put more than 40 brand-coloured pixels in its 216 units, and none in the
    // 8-unit gap before the navigator at 224.
    EXPECT_GT (countPixels (image, { 0, 0, 216, 32 }, ui::tokens().accentBrand), 40);
    EXPECT_EQ (countPixels (image, { 216, 0, 8, 32 }, ui::tokens().accentBrand), 0);

    // A long name ends in an ellipsis; the unsaved mark stays in sight.
    const juce::String longName ("Sub-harmonic growl with a long descriptive name that runs on and on, past the counter");
    header.setPresetName (longName + " *");
    EXPECT_EQ (header.getPresetName(), longName + " *");
    const auto shown = header.getPresetNavigator().getShownName();
    EXPECT_TRUE (shown.endsWith (juce::String::fromUTF8 ("\xe2\x80\xa6 *"))) << shown;
    // Dropping three characters removes the ellipsis, the space and the star, and what remains
    // must be a leading part of the full name.
    EXPECT_TRUE (longName.startsWith (shown.dropLastCharacters (3))) << shown;
    header.setPresetName ("init clean *");
    EXPECT_EQ (header.getPresetNavigator().getShownName(), "init clean *");

    // A zero index and a zero total both show as 01.
    header.setPresetCounter (0, 0);
    EXPECT_EQ (header.getPresetNavigator().getCounterText(), "01 / 01");
    // A level of -200 dB reaches the meter clamped to its -120 dB floor.
    header.setOutputLevel (-200.0f);
    EXPECT_FLOAT_EQ (header.getMeter().getInputDb(), -120.0f);
}

TEST_F (EditorRig, TempoChipShowsTheInternalTempoOrWhileSyncedTheHostTempo)
{
    auto editor = openEditor();
    auto& header = editor->getHeader();
    auto& chip = header.getTempoChip();
    auto& synced = header.getSyncedTempo();
    // By default the editable chip shows the internal tempo parameter at 120, and the synced field
    // is hidden.
    EXPECT_EQ (chip.getLabel(), "BPM");
    EXPECT_TRUE (chip.isVisible());
    EXPECT_FALSE (synced.isVisible());
    EXPECT_EQ (chip.getValueText(), "120");

    // Synced without a host tempo: the internal tempo, read-only in the chip's place, following
    // the parameter.
    setPlain (processor(), "lfo1Sync", 1.0f);
    // The swap does not happen at once, so the test pumps messages until the synced field appears.
    ASSERT_TRUE (pumpUntil ([&] { return synced.isVisible(); }));
    EXPECT_FALSE (chip.isVisible());
    EXPECT_EQ (synced.getBounds(), chip.getBounds());
    EXPECT_EQ (synced.getTooltip(), "Host tempo (read-only while sync is active)");
    setPlain (processor(), "lfoSyncBpm", 98.5f);
    EXPECT_TRUE (pumpUntil ([&] { return synced.getValueText() == "98.5"; })) << synced.getValueText();

    // The host's tempo reaches the chip through the blocks the processor renders: the host
    // changes it only around its audio callback, and the editor never asks its play head.
    TestPlayHead host;
    // prepareToPlay comes before any processBlock, and the play head is attached only after it.
    processor().prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor().setPlayHead (&host);
    // A tempo of 99.5 shows as "99.5", while the whole 128 shows without a decimal.
    for (const auto& [bpm, text] : { std::pair<double, const char*> { 99.5, "99.5" }, { 128.0, "128" } })
    {
        host.bpm = bpm;
        processor().processBlock (buffer, midi);
        host.bpm = 60.0; // between callbacks the play head says nothing that counts
        // Setting 60 after the block and counting calls around timerCallback shows that the chip's
        // text comes from what the block stored, not from a fresh play-head query.
        const int asked = host.calls;
        editor->timerCallback();
        EXPECT_EQ (synced.getValueText(), text);
        EXPECT_EQ (host.calls, asked);
        EXPECT_FLOAT_EQ (processor().getEngineTempo(), (float) bpm);
    }
    // A block without a host tempo goes back to the internal one.
    host.bpm = {};
    processor().processBlock (buffer, midi);
    // With no host tempo in the last block, the field falls back to the internal 98.5 set earlier.
    processor().setPlayHead (nullptr);
    editor->timerCallback();
    EXPECT_EQ (synced.getValueText(), "98.5");
    // Pairs with the prepareToPlay above, before sync is turned off again.
    processor().releaseResources();

    setPlain (processor(), "lfo1Sync", 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return chip.isVisible() && ! synced.isVisible(); }));
    // With sync off, the editable chip returns and keeps the internal tempo written while synced.
    EXPECT_EQ (chip.getValueText(), "98.5");
}

TEST_F (EditorRig, FooterLaysOutTabsChipsReadoutAndHelp)
{
    auto editor = openEditor();
    auto& footer = editor->getFooter();
    // The footer has the header's 16-unit margin and 1336 width, placed at y 856.
    EXPECT_EQ (footer.getBounds(), juce::Rectangle<int> (16, 856, 1336, 32));

    using ui::MainPage;
    // The tabs are 86 units wide with no gap, so each x is 86 times its position; the pattern tab
    // ends at 344 + 86 = 430.
    const std::pair<MainPage, int> tabs[] = { { MainPage::sound, 0 }, { MainPage::effects, 86 }, { MainPage::matrix, 172 },
                                              { MainPage::perform, 258 }, { MainPage::pattern, 344 } };
    for (const auto& [page, x] : tabs)
        EXPECT_EQ (footer.getTab (page).getBounds(), juce::Rectangle<int> (x, 0, 86, 32)) << (int) page;
    EXPECT_TRUE (footer.getTab (MainPage::sound).getToggleState());
    // The readout spans 1136 to 1224, then there is an 8-unit gap to the help button at 1232,
    // which ends at 1336, the footer's width.
    EXPECT_EQ (footer.getReadout().getBounds(), juce::Rectangle<int> (1136, 0, 88, 32));
    EXPECT_EQ (footer.getHelpButton().getBounds(), juce::Rectangle<int> (1232, 0, 104, 32));

    // The chips fill their strip left to right, each wide enough for the label it draws.
    const juce::StringArray labels { "LFO 1", "Velocity", "Keytrack", "Mod wheel", "Aftertouch" };
    const auto labelFont = corvel::typography::font (corvel::TextStyle::label);
    // The source chips start at 508, and each following chip starts 8 units after the previous
    // one's right edge. The last chip must end at or before 996.
    int right = 508;
    for (int i = 0; i < ui::widgets::StatusFooter::numSourceChips; ++i)
    {
        const auto& chip = footer.getSourceChip (i);
        EXPECT_EQ (chip.getLabel(), labels[i]);
        EXPECT_EQ (chip.getX(), i == 0 ? 508 : right + 8) << labels[i];
        // The compact chip keeps 40 units for its dot, grip and margin.
        EXPECT_GE ((float) chip.getWidth() - 40.0f, corvel::widgets::measureTextWidth (labelFont, labels[i])) << labels[i];
        right = chip.getRight();
    }
    EXPECT_LE (right, 996);
    // lfoSourceBounds reports exactly the first chip, the LFO 1 source.
    EXPECT_EQ (footer.lfoSourceBounds(), footer.getSourceChip (0).getBounds());
}

TEST_F (EditorRig, FooterReadoutAndTabs)
{
    auto editor = openEditor();
    auto& footer = editor->getFooter();
    auto& readout = footer.getReadout();

    using ui::TokenPalette;
    struct Row
    {
        double rate;
        float load;
        const char* value;
        const char* kilohertz;
        // The colour is a pointer to a TokenPalette member, so it is read from the current tokens
        // when each row is checked.
        juce::Colour TokenPalette::*colour;
    };
    // A load of 69.6 rounds to "70%" but keeps the tertiary colour, while 70.0 turns to the
    // warning colour. A rate of 44100 shows one decimal as "44.1 kHz", while 96000 shows "96 kHz".
    const Row rows[] = { { 44100.0, 69.6f, "70%", "44.1 kHz", &TokenPalette::textTertiary },
                         { 96000.0, 70.0f, "70%", "96 kHz", &TokenPalette::semanticWarn },
                         { 48000.0, 12.0f, "12%", "48 kHz", &TokenPalette::textTertiary } };
    for (const auto& row : rows)
    {
        footer.setSampleRate (row.rate);
        footer.setCpuLoad (row.load);
        EXPECT_EQ (readout.getLabel(), "CPU");
        EXPECT_EQ (readout.getValueText(), row.value);
        EXPECT_TRUE (readout.getDescription().contains (row.kilohertz)) << readout.getDescription();
        // The colour is judged on the unrounded load.
        const auto image = widgets_test::renderComponent (readout);
        EXPECT_GT (countPixels (image, image.getBounds(), ui::tokens().*(row.colour)), 0) << row.load;
    }

    // The value 9 names no page and gives the Sound help; the page enum names the Matrix help
    // directly.
    footer.setHelpPage (9);
    EXPECT_EQ (footer.getHelpButton().getTooltip(), "Help for Sound");
    footer.setHelpPage (ui::MainPage::matrix);
    EXPECT_EQ (footer.getHelpButton().getTooltip(), "Help for Matrix");

    int selected = -1;
    footer.onPageSelected = [&] (ui::MainPage page) { selected = (int) page; };
    // The number passed here is not the tab position: 2 selects the pattern tab, the fifth tab. A
    // change made in code does not fire onPageSelected, so selected stays -1.
    footer.setActivePage (2);
    EXPECT_TRUE (footer.getTab (ui::MainPage::pattern).getToggleState());
    EXPECT_FALSE (footer.getTab (ui::MainPage::sound).getToggleState());
    EXPECT_EQ (selected, -1);
}

TEST_F (EditorRig, ClickOnAFooterTabSelectsItsPage)
{
    // The click is sent as real pointer input to a focused window, so it takes the same path as a
    // user's click.
    REQUIRE_X_INPUT();
    auto editor = openEditor();
    EditorWindow window (*editor);
    ASSERT_TRUE (window.isFocused());

    auto& fx = editor->getFooter().getTab (ui::MainPage::effects);
    xinput->click (widgets_test::TestWindow::screenPointOf (fx, fx.getLocalBounds().getCentre()));
    EXPECT_TRUE (pumpUntil ([&] { return editor->getActivePage() == ui::MainPage::effects; }));
    EXPECT_TRUE (fx.getToggleState());
    // The processor stores 3 for the effects page, which is not the effects tab's position 1 among
    // the tabs.
    EXPECT_EQ (processor().activeView.load(), 3);
}

TEST_F (EditorRig, MacroRingDrawsItsValueArcOnlyAboveTheThreshold)
{
    // Each style colour is distinct, so the pixel counts can tell disc, track and value apart.
    ui::widgets::MacroRingStyle style;
    style.discColour = juce::Colour (0xff203040);
    style.trackColour = juce::Colour (0xff00a0ff);
    style.valueColour = juce::Colour (0xffff4000);
    style.activeTrackAlpha = 0.25f;
    style.inset = 4.0f;
    style.trackWidth = 3.0f;
    style.valueWidth = 3.0f;
    // With a threshold of 0.0001, a value of 0 stays idle and draws no value arc.
    style.activeThreshold = 0.0001f;

    const auto render = [&] (float value)
    {
        return widgets_test::renderPainting (64, 64, [&] (juce::Graphics& g) { ui::widgets::drawMacroRing (g, { 0, 0, 64, 64 }, value, style); });
    };
    const juce::Rectangle<int> all (0, 0, 64, 64);

    const auto idle = render (0.0f);
    EXPECT_PIXEL (idle, 32, 32, style.discColour, 2);
    EXPECT_GT (countPixels (idle, all, style.trackColour), 20);
    EXPECT_EQ (countPixels (idle, all, style.valueColour), 0);

    // At half the value reaches twelve o'clock: the top of the ring, and not its right side.
    const auto half = render (0.5f);
    // Above the threshold, no pixel keeps the full track colour.
    EXPECT_EQ (countPixels (half, all, style.trackColour), 0);
    // The value colour appears in the 8 by 8 square at the top centre (x 28 to 36), and nowhere in
    // the strip on the right edge.
    EXPECT_GT (countPixels (half, { 28, 0, 8, 8 }, style.valueColour), 0);
    EXPECT_EQ (countPixels (half, { 56, 24, 8, 16 }, style.valueColour), 0);

    // Nothing at all when the area is smaller than the inset.
    EXPECT_EQ (widgets_test::paintedBounds (widgets_test::renderPainting (64, 64, [&] (juce::Graphics& g)
                                            { ui::widgets::drawMacroRing (g, { 0, 0, 6, 6 }, 1.0f, style); })),
               juce::Rectangle<int>());
}
} // namespace vantrel::test

namespace vantrel::test
{
TEST_F (EditorRig, FooterMacroControlsWriteTheMacrosInBalancedGestures)
{
    auto editor = openEditor();
    // Control 1 carries the title "Macro 2". It is hidden, so the test calls keyPressed directly
    // instead of sending input.
    auto& control = editor->getFooter().getMacroControl (1);
    EXPECT_FALSE (control.isVisible());
    widgets_test::GestureRecorder recorder (processor());

    // Keys: each change a gesture of its own.
    EXPECT_TRUE (control.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FLOAT_EQ (processor().getMacroValue (1), 0.05f);
    EXPECT_TRUE (control.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FLOAT_EQ (processor().getMacroValue (1), 0.06f);
    EXPECT_TRUE (control.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_FLOAT_EQ (processor().getMacroValue (1), 0.01f);
    EXPECT_TRUE (control.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_FLOAT_EQ (processor().getMacroValue (1), 0.0f);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    EXPECT_EQ (recorder.begins, 4);

    // The title and tooltip are refreshed on the timer tick, not on the key presses.
    editor->timerCallback();
    EXPECT_EQ (control.getTitle(), "Macro 2: " + processor().getMacroName (1));
    EXPECT_TRUE (control.getTooltip().contains ("0%"));
}
} // namespace vantrel::test

namespace vantrel::test
{
TEST_F (EditorRig, MasterChipDragIsOneBalancedGesture)
{
    REQUIRE_X_INPUT();
    auto editor = openEditor();
    EditorWindow window (*editor);
    ASSERT_TRUE (window.isFocused());
    auto& chip = editor->getHeader().getMasterChip();
    auto& gain = *processor().apvts.getParameter ("outputGain");
    const auto before = gain.getValue();

    widgets_test::GestureRecorder recorder (processor());
    const auto centre = widgets_test::TestWindow::screenPointOf (chip, chip.getLocalBounds().getCentre());
    // The pointer moves, then presses, then climbs in six steps of 8 units (48 in all). Messages
    // are pumped after each step so every move is delivered on its own. Dragging upward must raise
    // the gain.
    xinput->moveTo (centre);
    widgets_test::pumpMessages (30);
    xinput->pressButton();
    widgets_test::pumpMessages (30);
    for (int step = 1; step <= 6; ++step)
    {
        xinput->moveTo (centre - juce::Point<int> (0, 8 * step));
        widgets_test::pumpMessages (20);
    }
    xinput->releaseButton();
    // The test waits until the recorder shows the gesture closed before reading the final value.
    EXPECT_TRUE (pumpUntil ([&] { return ! recorder.open && recorder.ends > 0; }));

    EXPECT_GT (gain.getValue(), before);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    // The whole drag makes one begin and its matching end, not one gesture per move.
    EXPECT_EQ (recorder.begins, 1);
    // The chip's text must match Header::formatMasterGain applied to the parameter's plain value.
    EXPECT_EQ (chip.getValueText(), ui::Header::formatMasterGain (gain.convertFrom0to1 (gain.getValue())));
}

// In every built-in palette: the synced tempo is one of the header's fields with readable texts,
// the meter at rest is a well like them, and the footer's source dots show the matrix's colours
// standing out from their chips.
TEST_F (EditorRig, HeaderFieldsAndFooterDotsReadInEveryPalette)
{
    widgets_test::ScopedLight noLight;
    auto editor = openEditor();
    auto& header = editor->getHeader();
    auto& footer = editor->getFooter();
    auto& synced = header.getSyncedTempo();
    setPlain (processor(), "lfo1Sync", 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return synced.isVisible(); }));

    // Each built-in theme is checked in both dark and light modes. The appearance mode is set
    // before the theme is selected.
    for (int row = 0; row < ui::theme::numBuiltInThemes; ++row)
        for (const bool dark : { true, false })
        {
            editor->getSettingsPanel().onAppearanceModeChanged (dark ? "dark" : "light");
            editor->selectTheme (ui::theme::builtInThemeAt (row).id);
            const auto palette = juce::String (ui::theme::builtInThemeAt (row).id) + (dark ? " dark" : " light");

            // Caption 3:1, value 4.5:1, measured from the painted pixels.
            const auto field = synced.getBounds().toFloat();
            int texts = 0;
            // Texts are captured at scale 2 over black, so their bounds are halved back to header
            // units. A text counts only if its centre lies in the synced field.
            for (const auto& text : widgets_test::paintedTexts (header, 2.0f, juce::Colours::black))
                if (text.shows && field.contains ((text.bounds.toFloat() / 2.0f).getCentre()))
                {
                    ++texts;
                    // SYNC is held to 3:1 and the value text to 4.5:1, each allowing 0.1 below the
                    // ratio.
                    EXPECT_GE (text.contrast, (text.text == "SYNC" ? 3.0 : 4.5) - 0.1) << palette << ": " << text.text;
                }
            // Exactly two texts must land in the field: the caption and the tempo.
            EXPECT_EQ (texts, 2) << palette;

            // The synced field and the meter's well are filled like the master field.
            const auto image = widgets_test::renderComponent (header);
            const auto centreY = synced.getBounds().getCentreY();
            // All three samples sit on the synced field's centre row: 100 units into the master
            // chip, 50 into the synced field, and at the meter's centre, each within a tolerance
            // of 6.
            const auto master = image.getPixelAt (header.getMasterChip().getX() + 100, centreY);
            EXPECT_TRUE (widgets_test::near (image.getPixelAt (synced.getX() + 50, centreY), master, 6)) << palette;
            EXPECT_TRUE (widgets_test::near (image.getPixelAt (header.getMeter().getBounds().getCentreX(), centreY), master, 6))
                << palette << ": meter " << widgets_test::describe (image.getPixelAt (header.getMeter().getBounds().getCentreX(), centreY))
                << ", master " << widgets_test::describe (master);

            // Each dot in the matrix's colour of its source, moved only as far as 3:1 on its chip needs.
            const auto& theme = corvel::Theme::current();
            // This fill is the status chip's normal surface in the current theme. readableOn moves
            // the source colour only as far as 3:1 against it needs.
            const auto chipFill = theme.colour (
                theme.surface (corvel::paint::variantStyle (corvel::paint::SurfaceVariant::statusChip).normalKind).fill);
            const auto footerImage = widgets_test::renderComponent (footer);
            for (int i = 0; i < ui::widgets::StatusFooter::numSourceChips; ++i)
            {
                auto& chip = footer.getSourceChip (i);
                const auto* source = findModSource (chip.getSourceId().toRawUTF8());
                ASSERT_NE (source, nullptr);
                const auto centre = chip.getBounds().getCentreY();
                // The dot is sampled 7 units into the chip and its background 12 units in, both on
                // the chip's centre row.
                const auto dot = footerImage.getPixelAt (chip.getX() + 7, centre);
                const auto ground = footerImage.getPixelAt (chip.getX() + 12, centre);
                const auto expected = corvel::readableOn (ui::matrix::modSourceColour ((int) source->index), chipFill, 3.0);
                EXPECT_TRUE (widgets_test::near (dot, expected, 3))
                    << palette << ", " << chip.getLabel() << ": " << widgets_test::describe (dot) << " for " << widgets_test::describe (expected);
                // The painted dot must reach 3:1 against the painted chip, allowing 0.05 below.
                EXPECT_GE (corvel::contrastRatio (dot, ground), 3.0 - 0.05) << palette << ", " << chip.getLabel();
            }
        }

    // A source colour as light as the chips (as a palette grown from an accent may give) moves
    // until it stands out; the palette keeps its colour.
    auto& velocity = ui::tokens().sourceVelocity;
    const auto stored = velocity;
    const auto& theme = corvel::Theme::current();
    // Setting the velocity token equal to the chip fill gives a colour with no contrast at all, so
    // the footer must shift it when painting.
    velocity = theme.colour (theme.surface (corvel::paint::variantStyle (corvel::paint::SurfaceVariant::statusChip).normalKind).fill);
    const auto image = widgets_test::renderComponent (footer);
    auto& chip = footer.getSourceChip (1);
    ASSERT_EQ (chip.getSourceId(), "velocity");
    const auto centre = chip.getBounds().getCentreY();
    EXPECT_GE (corvel::contrastRatio (image.getPixelAt (chip.getX() + 7, centre), image.getPixelAt (chip.getX() + 12, centre)), 3.0 - 0.05);
    // The shift happens only in painting; the token itself still holds the chip fill.
    EXPECT_EQ (ui::tokens().sourceVelocity, velocity);
    // Restores the shared token for the tests that follow.
    velocity = stored;
}
} // namespace vantrel::test
