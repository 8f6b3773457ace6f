// The oscillator cards on a real processor: layout, value texts, the SHAPE binding across waves,
// power, "Copy from", the relation's dimming and rebinding that waits for a drag's end.

#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/ScrubField.h"
#include "corvel/widgets/SectionTitle.h"
#include "corvel/widgets/Toast.h"
#include "corvel/widgets/Toggle.h"
#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/Editor.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/sound/DcwVisualiser.h"
#include "ui/pages/sound/OscCard.h"
#include "ui/pages/sound/SingleCanvasView.h"
#include "ui/pages/sound/WaveStrip.h"
#include "ui/rig/EditorRig.h"
#include "ui/sound/SoundTestSupport.h"
#include "ui/theme/HierarchyTier.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using ui::widgets::OscCard;
using R = juce::Rectangle<int>;

using namespace sound;
// The oscillator body parameter suffixes. Each is appended to "osc1" or "osc2" to make a parameter
// id, so the copy test below can compare and restore the two oscillators one body parameter at a
// time.
const auto& tenSuffixes = ui::widgets::oscBodySuffixes;

// Members are built in declaration order, so the processor exists before the registry and the two
// cards that are given it. The cards take 1 and 2, and the tests pair cardA with the osc1
// parameters and cardB with the osc2 parameters.
class Cards : public ::testing::Test
{
protected:
    // Thirty turns of the message loop let the asynchronous updates that follow a host write or a
    // button click reach the cards before a test reads them.
    void pump() { widgets_test::pumpMessages (30); }

    VantrelAudioProcessor processor;
    ui::KnobRegistry registry { processor };
    OscCard cardA { processor, 1 };
    OscCard cardB { processor, 2 };
};

// Looks the widget up by address, in the registry's scrubFields list when field is true and in its
// knobs list otherwise. It returns -1 when nothing matches, the entry's destination when exactly
// one entry matches, and 999 when two or more match. So a widget registered twice fails any check
// against a real destination: two entries for the level knob give 999, not 8.
int destinationOf (ui::KnobRegistry& registry, juce::Component& widget, bool field)
{
    int found = -1;
    for (const auto& e : field ? registry.scrubFields : registry.knobs)
        if (e.widget.get() == &widget)
            found = found < 0 ? e.destination : 999; // a second entry shows as 999
    return found;
}
} // namespace

// Both cards must lay out identically at 440 x 328. The title starts at the left margin of 16 and
// may end no later than x 232, where the sync toggle begins.
TEST_F (Cards, ChildrenSitOnTheCardGrid)
{
    for (auto* card : { &cardA, &cardB })
    {
        card->setBounds (0, 0, 440, 328);
        const auto l = OscCard::layoutFor (card->getLocalBounds());
        EXPECT_EQ (l.header, R (16, 8, 408, 24));
        EXPECT_EQ (card->getVisualiser().getBounds(), R (16, 40, 296, 176));
        EXPECT_EQ (card->getWaveStrip().getBounds(), R (16, 224, 296, 64));
        EXPECT_EQ (card->getSemiField().getBounds(), R (16, 296, 96, 24));
        EXPECT_EQ (card->getFineField().getBounds(), R (116, 296, 96, 24));
        EXPECT_EQ (card->getPulseWidthField().getBounds(), R (216, 296, 96, 24));
        EXPECT_EQ (card->getShapeKnob().getBounds(), R (320, 80, 104, 86));
        EXPECT_EQ (card->getLevelKnob().getBounds(), R (350, 206, 44, 74));
        EXPECT_EQ (card->getPowerButton().getBounds(), R (400, 8, 24, 24));
        EXPECT_EQ (card->getCopyButton().getBounds(), R (296, 8, 96, 24));
        EXPECT_EQ (card->getSyncToggle().getBounds(), R (232, 8, 56, 24));
        EXPECT_EQ (card->getTitle().getX(), 16);
        EXPECT_LE (card->getTitle().getRight(), 232);
    }
    // Each card's copy button names the other oscillator as its source.
    EXPECT_EQ (cardB.getCopyButton().getButtonText(), "Copy from A");
    EXPECT_EQ (cardA.getCopyButton().getButtonText(), "Copy from B");
}

TEST_F (Cards, ValueTexts)
{
    struct Case
    {
        std::function<juce::String (double)> format;
        double value;
        juce::String expected;
    };
    // Both helpers wrap a widget's own formatValue in a function of a double. They capture the
    // widget by reference, which holds because the cards are fixture members that outlive the
    // cases.
    auto knob = [] (corvel::widgets::Knob& k) { return [&k] (double v) { return k.formatValue (v); }; };
    auto field = [] (corvel::widgets::ScrubField& f) { return [&f] (double v) { return f.formatValue (v); }; };
    // Negative values on the fine field and on the level knob expect this character ahead of the
    // digits, while the semitone field expects the plain ASCII hyphen, as the cases show.
    const auto minus = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    // Pulse width keeps one decimal below 10% (0.05 gives 5.0%) and none at 50%. Semitones carry
    // an explicit sign except at 0. The level knob shows OFF at -90, one decimal at -6.0 and none
    // at -12.4, which rounds to 12. The shape knob rounds 0.374 to 37%.
    const Case cases[] = {
        { field (cardA.getPulseWidthField()), 0.05, "5.0%" },  { field (cardA.getPulseWidthField()), 0.5, "50%" },
        { field (cardA.getSemiField()), 7.0, "+7 st" },        { field (cardA.getSemiField()), -12.0, "-12 st" },
        { field (cardA.getSemiField()), 0.0, "0 st" },         { field (cardA.getFineField()), -12.0, minus + "12 ct" },
        { knob (cardA.getLevelKnob()), -90.0, "OFF" },         { knob (cardA.getLevelKnob()), -6.0, minus + "6.0 dB" },
        { knob (cardA.getLevelKnob()), -12.4, minus + "12 dB" }, { knob (cardA.getShapeKnob()), 0.374, "37%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), c.expected) << c.value;
}

TEST_F (Cards, EveryWaveBindsShapeAndShowsPulseWidthWhereItShapesTheWave)
{
    // Pumping first lets whatever the cards do after construction settle before the registry is
    // read. Level knobs must hold destinations 8 and 9 and the pulse width fields 21 and 22, while
    // the semitone and fine fields must not be registered at all.
    pump();
    EXPECT_EQ (destinationOf (registry, cardA.getLevelKnob(), false), 8);
    EXPECT_EQ (destinationOf (registry, cardB.getLevelKnob(), false), 9);
    EXPECT_EQ (destinationOf (registry, cardA.getPulseWidthField(), true), 21);
    EXPECT_EQ (destinationOf (registry, cardB.getPulseWidthField(), true), 22);
    for (auto* f : { &cardA.getSemiField(), &cardA.getFineField(), &cardB.getSemiField(), &cardB.getFineField() })
        EXPECT_EQ (destinationOf (registry, *f, true), -1);

    // Both oscillators get the same wave on each pass, waves 0 to 9. Only wave 8 binds the SHAPE
    // knob to the pulse width parameter and its destination (21 or 22); every other wave binds it
    // to DCW depth (4 or 5). The pulse width field shows for waves 0 to 4 and for wave 9, so it is
    // hidden for waves 5, 6, 7 and 8.
    for (int wave = 0; wave < 10; ++wave)
    {
        hostWrite (processor, "osc1Wave", (float) wave);
        hostWrite (processor, "osc2Wave", (float) wave);
        pump();
        const bool pwm = wave == 8;
        const bool widthShown = wave < 5 || wave == 9;
        for (auto* card : { &cardA, &cardB })
        {
            const bool a = card == &cardA;
            EXPECT_EQ (card->getShapeParameterId(), juce::String (a ? "osc1" : "osc2") + (pwm ? "PulseWidth" : "DcwDepth")) << wave;
            EXPECT_EQ (destinationOf (registry, card->getShapeKnob(), false), pwm ? (a ? 21 : 22) : (a ? 4 : 5)) << wave;
            EXPECT_EQ (card->getPulseWidthField().isVisible(), widthShown) << wave;
        }
    }
}

TEST_F (Cards, PowerRemembersTheLevelOnlyWhenItsOwnButtonSwitchedOff)
{
    pump();
    // A fresh card B: the oscillator is off.
    EXPECT_TRUE (cardB.isOff());
    // Being off shows as the OFF status, an inactive card, a visualiser faded to about 0.14 alpha
    // and an unlit power button.
    EXPECT_EQ (cardB.getTitle().getStatusText(), "OFF");
    EXPECT_FALSE (cardB.isActive());
    EXPECT_NEAR (cardB.getVisualiser().getAlpha(), 0.14f, 0.01f);
    EXPECT_FALSE (cardB.getPowerButton().getToggleState());

    widgets_test::GestureRecorder recorder (processor);
    // With no level remembered, switching on writes 0 dB inside exactly one gesture, lights the
    // button and clears the status text.
    cardB.togglePower();
    pump();
    EXPECT_EQ (plain (processor, "osc2Level"), 0.0f);
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_TRUE (cardB.getPowerButton().getToggleState());
    EXPECT_EQ (cardB.getTitle().getStatusText(), "");

    hostWrite (processor, "osc2Level", -6.0f);
    pump();
    // Switching off after the host set -6 drops the level to -90 and remembers -6. Switching on
    // again restores it to within 1e-4.
    cardB.togglePower();
    pump();
    EXPECT_EQ (plain (processor, "osc2Level"), -90.0f);
    cardB.togglePower();
    pump();
    EXPECT_NEAR (plain (processor, "osc2Level"), -6.0f, 1.0e-4f);

    // Off reached by a drag forgets the remembered level.
    hostWrite (processor, "osc2Level", -90.0f);
    pump();
    EXPECT_EQ (cardB.getTitle().getStatusText(), "OFF");
    // The host reached -90 on its own, so the button has nothing remembered and switching on falls
    // back to 0. The recorder then checks that every gesture opened during the test was closed.
    cardB.togglePower();
    pump();
    EXPECT_EQ (plain (processor, "osc2Level"), 0.0f);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
}

TEST_F (Cards, PowerButtonGlowsInsideWhileOnAndMutesItsGlyphWhileOff)
{
    // Under the probe theme, osc1Level 0 switches card A's power button on and osc2Level -90
    // switches card B's off.
    widgets_test::ScopedTheme theme (widgets_test::makeProbeTheme());
    hostWrite (processor, "osc1Level", 0.0f);
    hostWrite (processor, "osc2Level", -90.0f);
    pump();
    for (auto* card : { &cardA, &cardB })
        card->setBounds (0, 0, 440, 328);
    // At four times the size the strokes cover whole pixels.
    auto render = [] (juce::Button& button)
    {
        // The 24 x 24 button, scaled by four, fills the 96 x 96 image, so each pixel coordinate
        // below is a quarter pixel of the button.
        return widgets_test::renderPainting (96, 96, [&] (juce::Graphics& g)
                                             {
                                                 g.addTransform (juce::AffineTransform::scale (4.0f));
                                                 button.paintEntireComponent (g, false);
                                             });
    };
    auto fromAccent = [] (juce::Colour c)
    {
        const auto a = corvel::Theme::current().colour (corvel::ColourRole::accentPrimary);
        return std::abs (c.getRed() - a.getRed()) + std::abs (c.getGreen() - a.getGreen()) + std::abs (c.getBlue() - a.getBlue());
    };

    // On: inside the glyph's arc (clear of its strokes) the glow lies over the fill.
    const auto on = render (cardA.getPowerButton());
    ASSERT_TRUE (cardA.getPowerButton().getToggleState());
    // Pixel (34, 46) lies inside the glyph's arc and (14, 48) on plain fill. The fill pixel must
    // be more than 10 units further from the accent than the glow pixel.
    const auto glow = on.getPixelAt (34, 46), fillOnly = on.getPixelAt (14, 48);
    EXPECT_LT (fromAccent (glow) + 10, fromAccent (fillOnly)) << widgets_test::describe (glow) << " " << widgets_test::describe (fillOnly);

    // Off: the stem is drawn in the muted text colour, opaque.
    const auto off = render (cardB.getPowerButton());
    ASSERT_FALSE (cardB.getPowerButton().getToggleState());
    // The stem pixel (47, 36) is compared with the muted text colour brightened by 0.04.
    EXPECT_PIXEL (off, 47, 36, corvel::Theme::current().colour (corvel::ColourRole::textMuted).brighter (0.04f), 3);
}

TEST_F (Cards, CloneDimsCardBAndTheRelationBarShowsTheMode)
{
    cardA.setBounds (0, 0, 440, 328);
    cardB.setBounds (0, 0, 440, 328);
    // Card B is switched on at 0 dB so its look is not that of an oscillator that is off. Pixel
    // (9, 100) of each rendered card is sampled as its relation bar.
    hostWrite (processor, "osc2Level", 0.0f);
    pump();
    auto barPixel = [] (OscCard& card) { return widgets_test::renderComponent (card).getPixelAt (9, 100); };
    auto towardsAccent = [] (juce::Colour c)
    {
        const auto a = ui::tokens().accentPrimary;
        return std::abs (c.getRed() - a.getRed()) + std::abs (c.getGreen() - a.getGreen()) + std::abs (c.getBlue() - a.getBlue());
    };
    const auto freeA = barPixel (cardA), freeB = barPixel (cardB);

    // LINKED (relation 1) must bring both bars nearer the primary accent than they were in SPLIT.
    hostWrite (processor, "oscRelation", 1.0f);
    pump();
    const auto linkedA = barPixel (cardA), linkedB = barPixel (cardB);
    EXPECT_LT (towardsAccent (linkedA), towardsAccent (freeA));
    EXPECT_LT (towardsAccent (linkedB), towardsAccent (freeB));

    // CLONE (relation 2) brings card B's bar nearer still, while card A's bar returns exactly to
    // its free colour.
    hostWrite (processor, "oscRelation", 2.0f);
    pump();
    const auto clonedB = barPixel (cardB);
    EXPECT_LT (towardsAccent (clonedB), towardsAccent (linkedB));
    EXPECT_EQ (barPixel (cardA), freeA);

    // Under CLONE, card B drops to the utility tier and hides its copy button. Each of its editing
    // controls is dimmed to readableDimming (0.3) and disabled. Card A stays primary, with its
    // SHAPE knob enabled.
    EXPECT_EQ (ui::hierarchyTierOf (cardB), ui::HierarchyTier::utility);
    EXPECT_EQ (ui::hierarchyTierOf (cardA), ui::HierarchyTier::primary);
    EXPECT_FALSE (cardB.getCopyButton().isVisible());
    for (juce::Component* c : { (juce::Component*) &cardB.getShapeKnob(), (juce::Component*) &cardB.getLevelKnob(),
                                (juce::Component*) &cardB.getWaveStrip(), (juce::Component*) &cardB.getSyncToggle(),
                                (juce::Component*) &cardB.getPulseWidthField() })
    {
        EXPECT_NEAR (c->getAlpha(), ui::readableDimming (0.3f), 0.01f);
        EXPECT_FALSE (c->isEnabled());
    }
    EXPECT_TRUE (cardA.getShapeKnob().isEnabled());
}

TEST_F (Cards, ClonedPreviewTakesNoDragAndAShapeDragKeepsItsParameterUntilRelease)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (900, 340);
    window.addAndMakeVisible (cardA);
    window.addAndMakeVisible (cardB);
    cardA.setBounds (0, 0, 440, 328);
    cardB.setBounds (448, 0, 440, 328);
    // Both DCW depths start at 0 under CLONE, so any effect of the drags below shows as a depth
    // above 0.
    hostWrite (processor, "osc1DcwDepth", 0.0f);
    hostWrite (processor, "osc2DcwDepth", 0.0f);
    hostWrite (processor, "oscRelation", 2.0f);
    ASSERT_TRUE (window.showAndWait());
    pump();

    widgets_test::GestureRecorder recorder (processor);
    auto& preview = cardB.getVisualiser();
    // A drag of 60 px upwards on card B's cloned preview must neither change osc2DcwDepth nor open
    // any gesture.
    const auto press = widgets_test::TestWindow::screenPointOf (preview, { 148, 150 });
    xinput->moveTo (press);
    xinput->pressButton();
    xinput->moveTo (press.translated (0, -60));
    pump();
    xinput->releaseButton();
    pump();
    EXPECT_EQ (plain (processor, "osc2DcwDepth"), 0.0f);
    EXPECT_EQ (recorder.begins, 0);

    // The host picks pwm while the SHAPE knob of card A is held: the knob keeps the depth.
    auto& knob = cardA.getShapeKnob();
    // The knob is dragged 20 px up from its centre. pumpUntil waits up to 1000 for the depth to
    // rise, which shows the drag is live before the host acts.
    const auto centre = widgets_test::TestWindow::screenPointOf (knob, knob.getLocalBounds().getCentre());
    xinput->moveTo (centre);
    xinput->pressButton();
    xinput->moveTo (centre.translated (0, -20));
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return plain (processor, "osc1DcwDepth") > 0.0f; }, 1000));
    // Wave 8 would normally bind SHAPE to pulse width. While the knob is held it must keep writing
    // DCW depth, so the next 20 px raise the depth further and pulse width stays at 0.5.
    hostWrite (processor, "osc1Wave", 8.0f);
    pump();
    const float depthBefore = plain (processor, "osc1DcwDepth");
    xinput->moveTo (centre.translated (0, -40));
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return plain (processor, "osc1DcwDepth") > depthBefore; }, 1000));
    xinput->releaseButton();
    pump();
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    EXPECT_EQ (plain (processor, "osc1PulseWidth"), 0.5f);
    // Released, the knob follows pulse width.
    hostWrite (processor, "osc1PulseWidth", 0.3f);
    pump();
    EXPECT_NEAR (knob.getValue(), 0.3, 1.0e-6);
    // Parks the pointer at the screen origin once the test is done.
    xinput->moveTo ({ 0, 0 });
}

// Runs on an EditorRig, which supplies the processor() and openEditor() used below.
class CardCopy : public EditorRig
{
};

TEST_F (CardCopy, CopyFromAIsOneUndoStepAndToasts)
{
    auto& p = processor();
    auto editor = openEditor();
    // Card B is fetched through the editor's first page, so the click below goes to the card the
    // editor actually shows.
    auto* canvas = dynamic_cast<ui::views::SingleCanvasView*> (editor->getWorkspace().getPageComponent (0));
    ASSERT_NE (canvas, nullptr);
    auto* card = dynamic_cast<OscCard*> (canvas->getCard (ui::views::SingleCanvasView::oscillatorB));
    ASSERT_NE (card, nullptr);
    auto& cardB = *card;
    writeOsc1Body (p);
    widgets_test::pumpMessages (50);
    p.apvts.copyState();
    // A new undo transaction starts here, so the undo at the end reverts only what follows this
    // line.
    p.undoManager.beginNewTransaction();

    std::map<juce::String, float> before;
    // The snapshot is taken after this write, so the single undo must bring osc2DcwDepth back to
    // 0.8 and go no further back.
    hostWrite (p, "osc2DcwDepth", 0.8f); // a drag just before the copy
    for (auto* s : tenSuffixes)
        before[s] = plain (p, juce::String ("osc2") + s);

    // After the click, every osc2 body parameter must equal its osc1 counterpart exactly.
    cardB.getCopyButton().triggerClick();
    widgets_test::pumpMessages (50);
    for (auto* s : tenSuffixes)
        EXPECT_EQ (plain (p, juce::String ("osc2") + s), plain (p, juce::String ("osc1") + s)) << s;

    corvel::widgets::Toast* toast = nullptr;
    // Walks every descendant of the editor content and keeps the last Toast it meets. The
    // std::function lets the lambda call itself.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* t = dynamic_cast<corvel::widgets::Toast*> (child))
                toast = t;
            find (*child);
        }
    };
    find (editor->getContent());
    ASSERT_NE (toast, nullptr);
    // The toast names both oscillators, offers Undo and stays for 4000 ms.
    EXPECT_EQ (toast->getText(), "OSC B copied from OSC A. Undo");
    EXPECT_EQ (toast->getDurationMs(), 4000);

    // One undo must bring back every osc2 body value of the snapshot to within 1e-4, which shows
    // the whole copy was a single undo step.
    p.undoManager.undo();
    for (auto* s : tenSuffixes)
        EXPECT_NEAR (plain (p, juce::String ("osc2") + s), before[s], 1.0e-4f) << s;
}
} // namespace vantrel::test
