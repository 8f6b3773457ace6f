// The Sound page grid, the page header row and the layout functions the cards share.

#include "processor/PluginProcessor.h"
#include "ui/pages/cards/CardLayout.h"
#include "ui/pages/cards/PageHeader.h"
#include "ui/pages/sound/SingleCanvasView.h"

#include <gtest/gtest.h>

using juce::Rectangle;
using namespace vantrel::ui;
using Canvas = views::SingleCanvasView;

// The grid columns are separated by 8-pixel gutters: 0–440, 448–664, 672–1112, 1120–1224 and
// 1232–1336; the rows start at 0, 336 and 560.
TEST (SoundPageCanvas, CardsSitOnTheFixedGridWhateverTheCanvasSize)
{
    VantrelAudioProcessor processor;
    Canvas canvas (processor);

    // In creation order, which is also the order of the children.
    const std::pair<const char*, Rectangle<int>> expected[] = {
        { "Oscillator A panel", { 0, 0, 440, 328 } }, { "Oscillator B panel", { 672, 0, 440, 328 } },
        { "Oscillator relationship \xe2\x80\x94 detune, drift, phase and voicing", { 448, 0, 216, 328 } },      { "Sub oscillator", { 1120, 0, 104, 328 } },
        { "Noise generator", { 1232, 0, 104, 328 } },      { "Voice filter panel", { 0, 336, 328, 216 } },
        { "Drive", { 336, 336, 328, 216 } },     { "Envelopes \xe2\x80\x94 amplifier, filter and phase-distortion ADSR", { 0, 560, 1336, 216 } },
        { "LFO 1 panel", { 672, 336, 440, 216 } },       { "Macros", { 1120, 336, 216, 216 } },
    };
    // The count is asserted first so that every getChildComponent (i) below exists.
    ASSERT_EQ (canvas.getNumChildComponents(), Canvas::numCards);

    // A larger canvas of 1600 by 900 must give the same bounds as the exact 1336 by 776.
    for (const auto size : { Rectangle<int> (0, 0, 1336, 776), Rectangle<int> (0, 0, 1600, 900) })
    {
        canvas.setBounds (size);
        for (int i = 0; i < Canvas::numCards; ++i)
        {
            auto* child = canvas.getChildComponent (i);
            // The Card enumeration is numbered in the same order as the children.
            EXPECT_EQ (child, canvas.getCard ((Canvas::Card) i));
            // The expected titles are UTF-8 byte strings, so they are decoded as UTF-8 before
            // comparing with the component's title.
            EXPECT_EQ (child->getTitle(), juce::String (juce::CharPointer_UTF8 (expected[i].first)));
            EXPECT_EQ (child->getBounds(), expected[i].second) << expected[i].first << " at " << size.toString();
        }
    }

    // A canvas without width leaves every card where it was.
    canvas.getCard (Canvas::sub)->setBounds (1, 2, 3, 4);
    // Width 0 with full height: the canvas then skips its layout, leaving the card at 1, 2, 3, 4.
    canvas.setBounds (0, 0, 0, 776);
    EXPECT_EQ (canvas.getCard (Canvas::sub)->getBounds(), Rectangle<int> (1, 2, 3, 4));

    // The cutoff target lies inside the voice filter card (0, 336, 328, 216): x runs 204 to 308
    // and y runs 390 to 498.
    EXPECT_EQ (canvas.cutoffTargetBounds(), Rectangle<int> (204, 390, 104, 108));
    EXPECT_EQ (canvas.getProperties()["vantrelHierarchyTier"].toString(), "secondary");
    // The canvas uses no padding, which is why the first cards start at 0, 0.
    EXPECT_EQ (canvas.getPadding(), 0);
}

TEST (PageHeader, IsFortyEightHighAtTheTopOfItsPageAndRightAlignsItsActions)
{
    // A full page gives the header its top 48 rows.
    EXPECT_EQ (primitives::PageHeader::boundsInPage ({ 0, 0, 1336, 776 }), Rectangle<int> (0, 0, 1336, 48));
    // A page only 30 high gives the header all 30 of them, at the page's own origin.
    EXPECT_EQ (primitives::PageHeader::boundsInPage ({ 16, 64, 900, 30 }), Rectangle<int> (16, 64, 900, 30));

    primitives::PageHeader header;
    juce::Component first, second;
    header.setBounds (0, 0, 1336, 48);
    // Actions are packed from the right edge in reverse order with 8-pixel gaps: 1336 − 96 = 1240
    // for second, then 1240 − 8 − 120 = 1112 for first; the null entry takes no space despite its
    // width of 500.
    header.setActions ({ { &first, 120 }, { nullptr, 500 }, { &second, 96 } });
    EXPECT_EQ (first.getBounds(), Rectangle<int> (1112, 0, 120, 48));
    EXPECT_EQ (second.getBounds(), Rectangle<int> (1240, 0, 96, 48));
    // setActions also makes each action a child of the header.
    EXPECT_EQ (first.getParentComponent(), &header);

    // Actions are at most 48 high, centred; a shorter header gives them its height.
    header.setActions ({ { &first, 120 } });
    header.setSize (600, 64);
    // At height 64 the 48-high action is centred: (64 − 48) / 2 = 8; at width 600 it starts at 600
    // − 120 = 480.
    EXPECT_EQ (first.getBounds(), Rectangle<int> (480, 8, 120, 48));
    header.setSize (600, 32);
    EXPECT_EQ (first.getBounds(), Rectangle<int> (480, 0, 120, 32));
}

TEST (CardLayout, HeaderRowPlacesTitleAndChoiceBox)
{
    const Rectangle<int> card (0, 0, 328, 216);
    // With 36 as the chip width, 104 as the control width and 16 as the inset: 328 − 16 − 36 − 104
    // = 172 is the control's left edge, and the title runs from 16 to 8 short of it, 148 wide.
    const auto withControl = views::layoutCardHeader (card, 80, 36, 64, 104, 16);
    EXPECT_EQ (withControl.control, Rectangle<int> (172, 12, 104, 24));
    EXPECT_EQ (withControl.title, Rectangle<int> (16, 8, 148, 24));

    // A zero in the second argument means no control: the title then reaches the chip, 276 − 16 =
    // 260 wide.
    const auto titleOnly = views::layoutCardHeader (card, 0, 36, 64, 104, 16);
    EXPECT_TRUE (titleOnly.control.isEmpty());
    EXPECT_EQ (titleOnly.title, Rectangle<int> (16, 8, 260, 24));

    // No room beyond inset, chip and the title's minimum: no control at all.
    const auto narrow = views::layoutCardHeader ({ 0, 0, 2 * 16 + 36 + 64, 216 }, 80, 36, 64, 104, 16);
    EXPECT_TRUE (narrow.control.isEmpty());
    // A card with no width gives an empty title too.
    EXPECT_TRUE (views::layoutCardHeader ({ 0, 0, 0, 216 }, 80, 36, 64, 104, 16).title.isEmpty());
}

TEST (CardLayout, RowCentresCappedCellsAndEffectBodyCentresTheKnobRow)
{
    juce::Component a, b, c;
    // Three 60-wide cells with 32-pixel gaps fill the 244 width exactly: x = 42, 134 and 226;
    // vertically (80 − 60) / 2 = 10 below the top gives y = 20.
    views::layoutRowCentred ({ 42, 10, 244, 80 }, 3, 32, { &a, &b, &c }, 60, 60);
    EXPECT_EQ (a.getBounds(), Rectangle<int> (42, 20, 60, 60));
    EXPECT_EQ (b.getBounds(), Rectangle<int> (134, 20, 60, 60));
    EXPECT_EQ (c.getBounds(), Rectangle<int> (226, 20, 60, 60));

    // A null cell is still consumed.
    views::layoutRowCentred ({ 42, 10, 244, 80 }, 3, 32, { nullptr, &b, nullptr }, 60, 60);
    EXPECT_EQ (b.getX(), 134);

    std::array<juce::Component, 6> knobs;
    std::vector<juce::Component*> row;
    for (auto& k : knobs)
        row.push_back (&k);
    // Six 44-wide knobs at a 52 pitch take 6 × 44 + 5 × 8 = 304 pixels, centred in 424 as (424 −
    // 304) / 2 = 60; the returned fields area sits above the knob row.
    const auto fields = views::layoutEffectCardBody ({ 0, 0, 424, 264 }, true, row);
    EXPECT_EQ (fields, Rectangle<int> (16, 56, 392, 72));
    for (size_t i = 0; i < knobs.size(); ++i)
        EXPECT_EQ (knobs[i].getBounds(), Rectangle<int> (60 + 52 * (int) i, 140, 44, 104)) << "knob " << i;

    // Too narrow for anything: every knob gets no width, nothing fails.
    views::layoutEffectCardBody ({ 0, 0, 20, 264 }, false, row);
    for (auto& k : knobs)
        EXPECT_EQ (k.getWidth(), 0);
}
