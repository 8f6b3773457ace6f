// The Effects page over a real processor inside a real editor: where its racks, cards, fields and
// knobs lie, what the knobs show, which of them are modulation destinations, how the cards follow
// their enable switches, and the sync switches that swap a knob over to its tempo division.

#include "processor/ModulationRouting.h"
#include "ui/theme/HierarchyTier.h"
#include "processor/ParameterLayout.h"
#include "ui/pages/FxPage.h"
#include "ui/rig/EditorRig.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

namespace vantrel::test
{
namespace
{
using corvel::widgets::Knob;
using ui::widgets::EffectCard;
using ui::widgets::FxPage;

// Runs each test against the Effects page of a real editor. Page index 3 must be the FxPage, or
// the cast gives null and SetUp stops the test.
class FxPageTest : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        editor = openEditor();
        editor->setActivePage (ui::MainPage::effects);
        page = dynamic_cast<FxPage*> (editor->getWorkspace().getPageComponent (3));
        ASSERT_NE (page, nullptr);
    }

    // The editor is destroyed before the rig's own teardown runs.
    void TearDown() override
    {
        editor.reset();
        EditorRig::TearDown();
    }

    float plain (const char* id) { return getParameterPlainValue (processor().apvts, id); }
    void setPlain (const char* id, float value) { setParameterPlainValue (processor().apvts, id, value); }
    // The value text the knob itself would show.
    static juce::String text (Knob& knob) { return knob.formatValue (knob.getValue()); }

    /** The visible knobs' span in the card, left edge of the first to right edge of the last. */
    static juce::Range<int> knobRow (EffectCard& card)
    {
        // The first knob sets the range, and each later knob widens it by union. A card with no
        // knobs gives an empty range at 0.
        juce::Range<int> row;
        for (int i = 0; i < card.getNumKnobs(); ++i)
        {
            const auto b = card.getKnob (i).getBounds();
            row = i == 0 ? juce::Range<int> (b.getX(), b.getRight()) : row.getUnionWith ({ b.getX(), b.getRight() });
        }
        return row;
    }

    std::unique_ptr<ui::Editor> editor;
    FxPage* page = nullptr;
};

TEST_F (FxPageTest, RacksCardsFieldsAndKnobRowsLieOnTheirGrid)
{
    // The racks are full width and 304 high, with the voice rack at y 48 and the master rack at y
    // 368. Every card sits at y 36 in its rack and is 264 high. Each row lists card x, card width
    // and expected knob-row width.
    ASSERT_EQ (page->getBounds().getWidth(), 1336);
    EXPECT_EQ (page->getVoiceRack().getBounds(), juce::Rectangle<int> (0, 48, 1336, 304));
    EXPECT_EQ (page->getMasterRack().getBounds(), juce::Rectangle<int> (0, 368, 1336, 304));

    struct Row
    {
        EffectCard* card;
        int x, width, rowWidth;
    };
    const Row rows[] = {
        { &page->getMultibandDriveCard(), 16, 424, 304 }, { &page->getModFxCard(), 456, 424, 200 },
        { &page->getPostEqCard(), 896, 424, 148 },        { &page->getDelayCard(), 16, 314, 200 },
        { &page->getReverbCard(), 346, 314, 252 },        { &page->getBitCrushCard(), 676, 314, 200 },
        { &page->getLimiterCard(), 1006, 314, 96 },
    };
    for (const auto& row : rows)
    {
        // The qualification picks the component's title string, since the card's own getTitle
        // returns a title widget.
        const auto& title = row.card->juce::Component::getTitle();
        EXPECT_EQ (row.card->getBounds(), juce::Rectangle<int> (row.x, 36, row.width, 264)) << title;
        const auto span = knobRow (*row.card);
        EXPECT_EQ (span.getLength(), row.rowWidth) << title;
        // Centring by integer division. For example, the limiter's (314 - 96) / 2 puts its knob
        // row at 109.
        EXPECT_EQ (span.getStart(), (row.width - row.rowWidth) / 2) << title << ": the row is centred";
        for (int i = 0; i < row.card->getNumKnobs(); ++i)
            EXPECT_EQ (row.card->getKnob (i).getBounds().getHeight(), 104) << title;
    }
    // The limiter reserves the field zone, so its knobs stand level with the delay's.
    EXPECT_EQ (page->getLimiterCard().getKnob (0).getY(), page->getDelayCard().getKnob (0).getY());

    // (424 - 304) / 2 = 60, so the boxes start at 60 and step by 104: 60, 164, 268. The last ends
    // at 364, the right edge of the 304 knob row.
    auto& drive = page->getMultibandDriveCard();
    // The three mode boxes are equally wide and span the knob row below them.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (drive.getFieldBox (i).getBounds(), juce::Rectangle<int> (60 + i * 104, 56, 96, 72)) << i;
}

TEST_F (FxPageTest, FreshProcessorShowsOnlyTheLimiterActiveAndTheKnobsSpeakTheirUnits)
{
    for (auto* card : page->getCards())
    {
        const bool limiter = card == &page->getLimiterCard();
        EXPECT_EQ (card->isActive(), limiter) << card->juce::Component::getTitle();
        EXPECT_EQ (card->getTitle().getStatusText(), limiter ? "" : "BYPASS") << card->juce::Component::getTitle();
    }
    auto& limiter = page->getLimiterCard();
    EXPECT_EQ (text (*limiter.findKnob ("CEIL")), "-0.3 dB");
    EXPECT_EQ (text (*limiter.findKnob ("REL")), "80 ms");

    struct Case
    {
        EffectCard& card;
        const char* caption;
        const char* parameter;
        float value;
        const char* expected;
    };
    const Case cases[] = {
        { page->getModFxCard(), "RATE", "modFxRate", 0.6f, "0.60 Hz" },
        { page->getPostEqCard(), "NOTCH", "postEqNotchHz", 8000.0f, "8000 Hz" },
        { page->getDelayCard(), "TIME", "delayTimeMs", 250.0f, "0.25 s" },
        { page->getBitCrushCard(), "BITS", "crushBits", 12.0f, "12.0 b" },
        { page->getDelayCard(), "TONE", "delayTone", 6000.0f, "6.0 kHz" },
        { page->getReverbCard(), "DECAY", "reverbDecay", 0.95f, "95%" },
        { page->getMultibandDriveCard(), "X-LOW", "mbdLowCross", 200.0f, "200 Hz" },
    };
    for (const auto& c : cases)
    {
        setPlain (c.parameter, c.value);
        auto* knob = c.card.findKnob (c.caption);
        ASSERT_NE (knob, nullptr) << c.caption;
        EXPECT_EQ (text (*knob), c.expected) << c.parameter;
    }
}

TEST_F (FxPageTest, OnlyTheVoiceDestinationsAreWiredForModulation)
{
    auto& registry = editor->getKnobRegistry();
    // Finds the destination a knob was registered with by matching widgets in the registry. An
    // unregistered knob gives 0.
    const auto destinationOf = [&] (Knob* knob)
    {
        for (const auto& entry : registry.knobs)
            if (entry.widget.get() == knob)
                return entry.destination;
        return 0;
    };
    struct Case
    {
        EffectCard& card;
        const char* caption;
        int destination;
    };
    // The drive band knobs, the mod FX rate and depth, and the notch are destinations 29 to 34.
    // Each of them accepts modulation drops.
    const Case wired[] = {
        { page->getMultibandDriveCard(), "LOW", 29 }, { page->getMultibandDriveCard(), "MID", 30 },
        { page->getMultibandDriveCard(), "HIGH", 31 }, { page->getModFxCard(), "RATE", 32 },
        { page->getModFxCard(), "DEPTH", 33 },         { page->getPostEqCard(), "NOTCH", 34 },
    };
    for (const auto& c : wired)
    {
        auto* knob = c.card.findKnob (c.caption);
        EXPECT_EQ (destinationOf (knob), c.destination) << c.caption;
        EXPECT_TRUE (knob->isModulationDropEnabled()) << c.caption;
    }

    // The crossover and every knob of the delay, reverb, bit crush and limiter cards must be
    // neither registered nor open to drops.
    std::vector<Knob*> plainKnobs { page->getMultibandDriveCard().findKnob ("X-LOW") };
    for (auto* card : { static_cast<EffectCard*> (&page->getDelayCard()), static_cast<EffectCard*> (&page->getReverbCard()),
                        static_cast<EffectCard*> (&page->getBitCrushCard()), static_cast<EffectCard*> (&page->getLimiterCard()) })
        for (int i = 0; i < card->getNumKnobs(); ++i)
            plainKnobs.push_back (&card->getKnob (i));
    for (auto* knob : plainKnobs)
    {
        EXPECT_EQ (destinationOf (knob), 0) << knob->getLabel();
        EXPECT_FALSE (knob->isModulationDropEnabled()) << knob->getLabel();
    }
}

// Turning mod FX on makes the card active, and its knobs take the alpha for 0.92. Restoring a
// fresh processor's state turns mod FX off again. The card then follows to BYPASS, and its knobs
// and field boxes fall to the alpha for 0.82. The waits are there because the card only updates
// once messages are pumped.
TEST_F (FxPageTest, AStateRestoreThatTurnsAnEffectOffDimsItsCard)
{
    auto& card = page->getModFxCard();
    setPlain ("modFxEnable", 1.0f);
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return card.isActive(); }));
    EXPECT_NEAR (card.findKnob ("RATE")->getAlpha(), ui::readableDimming (0.92f), 0.005f);

    VantrelAudioProcessor fresh;
    juce::MemoryBlock state;
    // A new processor's state, with its default values, is the state restored below.
    fresh.getStateInformation (state);
    processor().setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return ! card.isActive(); }));
    EXPECT_EQ (card.getTitle().getStatusText(), "BYPASS");
    EXPECT_NEAR (card.findKnob ("RATE")->getAlpha(), ui::readableDimming (0.82f), 0.005f);
    EXPECT_NEAR (card.getFieldBox (0).getAlpha(), ui::readableDimming (0.82f), 0.005f);
}

TEST_F (FxPageTest, DetentsSnapTiltAndCeilingToZeroWhileDragged)
{
    REQUIRE_X_INPUT();
    EditorWindow window (*editor);
    widgets_test::GestureRecorder recorder (processor());

    // 250 pixels span the whole range: one pixel is 0.096 dB of tilt, 0.048 dB of ceiling.
    struct Case
    {
        Knob* knob;
        const char* parameter;
        float start;
        int pixels; // upwards, into the capture
        int beyond; // then on, out of it
    };
    // Tilt starts at 0. Moving 1 pixel up gives 0.096, which snaps to 0, and 6 pixels up gives
    // 0.576, past the capture. Ceiling starts at -0.3. Moving 3 pixels up gives -0.156, which
    // snaps to 0, and 5 pixels down gives -0.54.
    const Case cases[] = {
        { page->getPostEqCard().findKnob ("TILT"), "postEqTilt", 0.0f, 1, -6 },
        { page->getLimiterCard().findKnob ("CEIL"), "limiterCeilingDb", -0.3f, 3, 5 },
    };
    // Each step waits until the editor has taken the X event, not for a fixed time: a loaded
    // machine can take longer than any wait that is short enough for a test.
    const auto pointerAt = [] (juce::Point<int> p)
    {
        return widgets_test::pumpUntil ([p] { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() == p; });
    };
    for (const auto& c : cases)
    {
        setPlain (c.parameter, c.start);
        widgets_test::pumpMessages (30);
        // A fixed point inside the knob's bounds, turned into screen coordinates for the X
        // pointer.
        const auto from = c.knob->localPointToGlobal (juce::Point<int> (22, 24));
        xinput->moveTo (from);
        ASSERT_TRUE (pointerAt (from));
        xinput->pressButton();
        ASSERT_TRUE (widgets_test::pumpUntil ([&c] { return c.knob->isMouseButtonDown(); }));
        xinput->moveTo (from.translated (0, -c.pixels));
        ASSERT_TRUE (pointerAt (from.translated (0, -c.pixels)));
        widgets_test::pumpMessages (20);
        // Compared for exact equality: the detent must store 0, not a value near it.
        EXPECT_EQ (plain (c.parameter), 0.0f) << c.parameter << ": inside the capture, exactly on the detent";
        xinput->moveTo (from.translated (0, c.beyond));
        ASSERT_TRUE (pointerAt (from.translated (0, c.beyond)));
        widgets_test::pumpMessages (20);
        xinput->releaseButton();
        ASSERT_TRUE (widgets_test::pumpUntil ([&c] { return ! c.knob->isMouseButtonDown(); }));
        widgets_test::pumpMessages (20);
        const auto released = plain (c.parameter);
        EXPECT_NE (released, 0.0f) << c.parameter << ": outside the inner 35 % it moves on";
    }
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    // At least one gesture for each case.
    EXPECT_GE (recorder.begins, 2);
}

// The sync switch hides the free knob and shows a division knob in its place, with the same bounds
// and caption. Dragging then edits only the division parameter. Turning sync off through the
// parameter swaps the knobs back and clears the switch.
TEST_F (FxPageTest, SyncSwitchesSwapTheKnobToTheDivisionThatPlays)
{
    REQUIRE_X_INPUT();
    EditorWindow window (*editor);
    widgets_test::GestureRecorder recorder (processor());

    struct Case
    {
        EffectCard& card;
        const char* caption;
        const char* syncParameter;
        const char* divisionParameter;
        const char* freeParameter;
    };
    const Case cases[] = {
        { page->getDelayCard(), "TIME", "delaySync", "delaySyncDiv", "delayTimeMs" },
        { page->getModFxCard(), "RATE", "modFxSync", "modFxSyncDiv", "modFxRate" },
    };
    for (const auto& c : cases)
    {
        auto* freeKnob = c.card.findKnob (c.caption);
        auto* division = c.card.getDivisionKnob();
        auto* syncSwitch = c.card.getSyncSwitch();
        ASSERT_TRUE (freeKnob != nullptr && division != nullptr && syncSwitch != nullptr) << c.caption;
        EXPECT_TRUE (freeKnob->isVisible());
        EXPECT_FALSE (division->isVisible());
        EXPECT_EQ (division->getBounds(), freeKnob->getBounds());
        EXPECT_EQ (division->getLabel(), c.caption);

        // A real click on the switch's centre, so the toggle goes through its own mouse handling.
        xinput->moveTo (syncSwitch->localPointToGlobal (syncSwitch->getLocalBounds().getCentre()));
        widgets_test::pumpMessages (40);
        xinput->pressButton();
        widgets_test::pumpMessages (40);
        xinput->releaseButton();
        EXPECT_TRUE (widgets_test::pumpUntil ([&] { return plain (c.syncParameter) > 0.5f; })) << c.syncParameter;
        EXPECT_TRUE (widgets_test::pumpUntil ([&] { return division->isVisible() && ! freeKnob->isVisible(); }));
        // The division knob is expected to show 1/4 once sync is switched on.
        EXPECT_EQ (text (*division), "1/4");

        // Dragging the division knob edits the division, not the free-running value.
        const auto freeBefore = plain (c.freeParameter);
        // 60 pixels up must move the division index off 0, while the free parameter stays exactly
        // as it was.
        const auto from = division->localPointToGlobal (juce::Point<int> (22, 24));
        xinput->moveTo (from);
        xinput->pressButton();
        widgets_test::pumpMessages (40);
        xinput->moveTo (from.translated (0, -60));
        widgets_test::pumpMessages (60);
        xinput->releaseButton();
        widgets_test::pumpMessages (60);
        const auto index = juce::roundToInt (plain (c.divisionParameter));
        EXPECT_GT (index, 0) << c.divisionParameter;
        EXPECT_EQ (plain (c.freeParameter), freeBefore);
        // The knob's text must be the division list entry at the stored index.
        EXPECT_EQ (text (*division), divisionChoiceList()[index]);

        // A change from elsewhere (preset, automation) swaps back.
        setPlain (c.syncParameter, 0.0f);
        // An outside change to the sync parameter must also update the switch, not just the knobs.
        EXPECT_TRUE (widgets_test::pumpUntil ([&] { return freeKnob->isVisible() && ! division->isVisible(); }));
        EXPECT_FALSE (syncSwitch->getToggleState());
    }
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
}

// A connector is drawn between cards only when the gap between them is wider than 8 pixels.
TEST (FxRackSection, ConnectorsOnlyBetweenCardsMoreThanEightApart)
{
    ui::widgets::FxRackSection rack ("VOICE");
    rack.setSize (400, 200);
    juce::Component left, right;
    rack.setCards ({ &left, &right });
    for (const int gap : { 16, 8 })
    {
        left.setBounds (16, 36, 100, 120);
        // The left card ends at 116, so the right card starts at 132 or 124. Column 121 falls
        // inside the gap in both cases, never on a card.
        right.setBounds (116 + gap, 36, 100, 120);
        const auto image = widgets_test::renderComponent (rack);
        // The connector starts 4 right of the left card, 48 below the cards' top.
        const auto onLine = image.getPixelAt (121, 36 + 48);
        const auto beside = image.getPixelAt (121, 36 + 40);
        // A pixel on the connector line differs from one 8 pixels above it only when a connector
        // was drawn, which is expected for the 16 pixel gap and not for the 8 pixel one.
        EXPECT_EQ (onLine != beside, gap > 8) << "gap " << gap;
    }
}
} // namespace
} // namespace vantrel::test
