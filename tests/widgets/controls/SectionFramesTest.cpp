// Section frames, headers and titles, bypassable panels, field boxes, knob rows and empty states.

#include "corvel/widgets/BypassablePanel.h"
#include "corvel/widgets/EmptyState.h"
#include "corvel/widgets/FieldBox.h"
#include "corvel/widgets/KnobRow.h"
#include "corvel/widgets/SectionFrame.h"
#include "corvel/widgets/SectionHeader.h"
#include "corvel/widgets/SectionTitle.h"
#include "widgets/controls/ControlsSupport.h"
#include "widgets/harness/TestProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using corvel::ColourRole;
using namespace corvel::widgets;
using controls_test::countPixelsNear;
using widgets_test::probeColour;
using widgets_test::pumpMessages;
using widgets_test::pumpUntil;

TEST (SectionFrame, PaddingRadiusBorderAndContent)
{
    SectionFrame frame;
    frame.setBounds (0, 0, 200, 100);
    // With the default padding of 12 on each side, the content is 200 − 2·12 = 176 wide and 100 −
    // 2·12 = 76 tall, starting at (12, 12).
    EXPECT_EQ (frame.getContentBounds(), juce::Rectangle<int> (12, 12, 176, 76));

    // A negative padding is clamped to zero rather than pushing the content outside the frame.
    frame.setPadding (-5);
    EXPECT_EQ (frame.getPadding(), 0);
    frame.setPadding (150);
    // A padding of 150 on a 200 × 100 frame would leave a negative size, so the content rectangle
    // keeps the padding offset and collapses to zero width and height.
    EXPECT_EQ (frame.getContentBounds(), juce::Rectangle<int> (150, 150, 0, 0));
    frame.setPadding (10);

    // The radius stays 8 after a request of 8.0005, so 8 is the starting radius here and a
    // difference below 0.001 does not count as a change.
    frame.setCornerRadius (8.0005f);
    EXPECT_EQ (frame.getCornerRadius(), 8.0f) << "a change below 0.001 is ignored";
    // Negative radii and border widths are clamped to zero.
    frame.setCornerRadius (-3.0f);
    EXPECT_EQ (frame.getCornerRadius(), 0.0f);
    frame.setBorderWidth (-1.0f);
    EXPECT_EQ (frame.getBorderWidth(), 0.0f);

    // The content is laid out, held weakly, and may be deleted elsewhere.
    auto content = std::make_unique<juce::Component>();
    // The content is placed inside the padding of 10 set above: 200 − 20 = 180 by 100 − 20 = 80,
    // and the frame becomes its parent.
    frame.setContentComponent (content.get());
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (10, 10, 180, 80));
    EXPECT_EQ (content->getParentComponent(), &frame);
    // Once the content is deleted, the frame reports no content at all, and no dangling pointer.
    content.reset();
    EXPECT_EQ (frame.getContentComponent(), nullptr);
    // Resizing with the content gone runs the layout with nothing to place; the deleted component
    // must not be touched.
    frame.setSize (300, 100);

    juce::Component next;
    frame.setContentComponent (&next);
    // The new content follows the new width: 300 − 2·10 = 280.
    EXPECT_EQ (next.getBounds(), juce::Rectangle<int> (10, 10, 280, 80));
    // The component here lives on the stack, so passing null may only detach it from the frame.
    frame.setContentComponent (nullptr);
    EXPECT_EQ (next.getParentComponent(), nullptr) << "removed, not deleted";
}

TEST (SectionFrame, RoleFillsFollowTheThemeExplicitColoursStay)
{
    // The probe theme stays installed for this scope, so every role maps to its own recognisable
    // colour.
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    SectionFrame frame;
    frame.setBounds (0, 0, 120, 80);
    // The centre pixel of an untouched, active frame shows the surfaceRaised role, within a
    // tolerance of 1.
    EXPECT_PIXEL (widgets_test::renderComponent (frame), 60, 40, probeColour (ColourRole::surfaceRaised), 1);

    // A theme change after construction shows at the next paint.
    auto other = widgets_test::makeProbeTheme();
    // Three distinct colours for three roles, so each fill below can be traced back to the role
    // that produced it.
    other.colours[ColourRole::surfaceRaised] = juce::Colour (0xff3050a0);
    other.colours[ColourRole::controlFillInactive] = juce::Colour (0xff705030);
    other.colours[ColourRole::surfacePanel] = juce::Colour (0xff206020);
    {
        // The nested scope swaps the theme without touching the frame; when it closes, the probe
        // theme is back in place.
        widgets_test::ScopedTheme changed (other);
        EXPECT_PIXEL (widgets_test::renderComponent (frame), 60, 40, juce::Colour (0xff3050a0), 1);
        // An inactive frame fills with controlFillInactive instead of its fill role.
        frame.setActive (false);
        EXPECT_PIXEL (widgets_test::renderComponent (frame), 60, 40, juce::Colour (0xff705030), 1);
        frame.setActive (true);
        frame.setFillRole (ColourRole::surfacePanel);
        EXPECT_PIXEL (widgets_test::renderComponent (frame), 60, 40, juce::Colour (0xff206020), 1);
    }
    // The role chosen inside the scope is kept, but its colour is looked up again at paint, so the
    // probe theme's surfacePanel now shows.
    EXPECT_PIXEL (widgets_test::renderComponent (frame), 60, 40, probeColour (ColourRole::surfacePanel), 1);

    // An explicit colour stays through theme changes.
    frame.setFillColour (juce::Colour (0xff112233));
    {
        widgets_test::ScopedTheme changed (other);
        // The explicit colour wins over the role even under a different theme.
        EXPECT_PIXEL (widgets_test::renderComponent (frame), 60, 40, juce::Colour (0xff112233), 1);
    }

    // The border: inside the edge, only with a width.
    frame.setBorderRole (ColourRole::borderFocus);
    // The border width is still zero from the clamp above, so setting a role alone draws nothing,
    // and the top edge shows the fill.
    EXPECT_PIXEL (widgets_test::renderComponent (frame), 60, 0, juce::Colour (0xff112233), 1);
    frame.setBorderWidth (1.0f);
    // With a width of 1, the border covers row 0, so it is drawn inside the bounds.
    EXPECT_PIXEL (widgets_test::renderComponent (frame), 60, 0, probeColour (ColourRole::borderFocus), 1);
    frame.setBorderColour (juce::Colours::transparentBlack);
    // A transparent border colour overrides the role and leaves the fill visible at the edge.
    EXPECT_PIXEL (widgets_test::renderComponent (frame), 60, 0, juce::Colour (0xff112233), 1);
}

// ---------------------------------------------------------------------------------------------

namespace
{
/** A frame whose own paint draws nothing: it never covers what lies under it. */
struct BareFrame : SectionFrame
{
    // An empty paint leaves the frame's whole area to whatever the parent draws.
    void paint (juce::Graphics&) override {}
};

// Counts the pixels in the area that match the colour exactly (tolerance 0); finding even one
// background pixel reveals a hole.
int countPixelsOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += widgets_test::near (image.getPixelAt (x, y), colour, 0) ? 1 : 0;
    return count;
}
} // namespace

// A parent frame skips painting under the opaque inside of its child frames; everything a child
// leaves uncovered (rounded corners, translucent fills, faded or bare frames) must still get the
// parent's fill, at every scale.
TEST (SectionFrame, ParentsPaintUnderEverythingTheirChildrenLeaveUncovered)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    const auto parentFill = probeColour (ColourRole::surfaceRaised);
    const juce::Colour childFill (0xffb03020);

    // Four kinds of child are tested: a plain child frame, a frame that paints nothing, a frame
    // inside a plain holder, and a frame inside a scaled component.
    SectionFrame parent, child;
    BareFrame bare;
    juce::Component holder, scaled; // plain components between the parent and a frame
    SectionFrame nested, shrunk;
    parent.setBounds (0, 0, 240, 120);
    parent.addAndMakeVisible (child);
    parent.addAndMakeVisible (bare);
    parent.addAndMakeVisible (holder);
    holder.addAndMakeVisible (nested);
    child.setBounds (21, 21, 101, 61); // odd edges: half pixels at 1.5 and 0.75
    bare.setBounds (131, 21, 40, 60);
    holder.setBounds (181, 21, 50, 60);
    // The nested frame covers x 171..211 in the parent, but its holder starts at 181, so only its
    // right part is visible.
    nested.setBounds (-10, 9, 40, 40); // partly outside its holder
    parent.addAndMakeVisible (scaled);
    scaled.addAndMakeVisible (shrunk);
    scaled.setBounds (0, 0, 40, 40);
    // Under this transform, shrunk lands at 3·0.75 + 13 = 15.25, 1·0.75 + 89 = 89.75, with size
    // 24.75 × 23.25, so none of its edges fall on whole pixels.
    scaled.setTransform (juce::AffineTransform::scale (0.75f).translated (13.0f, 89.0f));
    shrunk.setBounds (3, 1, 33, 31);
    child.setFillColour (childFill);
    nested.setFillColour (childFill);
    shrunk.setFillColour (childFill);

    // The painting the frames learn from comes first; the exclusions apply from the second on.
    const auto render = [&parent] (float scale)
    {
        // The image follows the scale: 240 × 120 at 1, 180 × 90 at 0.75 and 360 × 180 at 1.5.
        const auto w = juce::roundToInt (240 * scale), h = juce::roundToInt (120 * scale);
        // This first render is thrown away; it only gives the frames their first painting.
        widgets_test::renderPainting (w, h, [&] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (scale)); parent.paintEntireComponent (g, true); });
        return widgets_test::renderPainting (w, h, [&] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (scale)); parent.paintEntireComponent (g, true); });
    };

    for (const auto scale : { 1.0f, 0.75f, 1.5f })
    {
        SCOPED_TRACE (scale);
        const auto image = render (scale);
        // The 8-pixel inset matches the starting corner radius of 8 seen earlier, which keeps the
        // parent's own rounded corners, where the background shows, out of the count.
        const auto inside = juce::Rectangle<int> (0, 0, 240, 120).reduced (8).toFloat() * scale;
        EXPECT_EQ (countPixelsOf (image, inside.toNearestInt(), widgets_test::renderBackground), 0)
            << "no hole inside the parent";
        // (70, 50) lies inside the child's bounds, 21..122 by 21..82, at every scale.
        EXPECT_PIXEL (image, juce::roundToInt (70 * scale), juce::roundToInt (50 * scale), childFill, 1);
        // (150, 50) lies inside the bare frame, which paints nothing, so only the parent's fill
        // can appear there.
        EXPECT_PIXEL (image, juce::roundToInt (150 * scale), juce::roundToInt (50 * scale), parentFill, 1);
    }

    auto image = render (1.0f);
    // (22, 22) is one pixel inside the child's rounded top-left corner; the tolerance of 8 allows
    // for antialiasing.
    EXPECT_PIXEL (image, 22, 22, parentFill, 8) << "the child's rounded corner shows the parent";
    // (185, 50) falls inside the part of the nested frame that its holder does not clip.
    EXPECT_PIXEL (image, 185, 50, childFill, 1) << "the nested frame's visible part";

    child.setFillColour (childFill.withAlpha (0.5f));
    // A 50% fill must be blended over the parent's fill; this only works if the parent still
    // paints under that child.
    EXPECT_PIXEL (render (1.0f), 70, 50, widgets_test::blend (parentFill, childFill, 0.5f), 2) << "translucent fill";

    child.setFillColour (childFill);
    // Fading the whole component has to show the parent through it in the same way as a
    // translucent fill.
    child.setAlpha (0.5f);
    EXPECT_PIXEL (render (1.0f), 70, 50, widgets_test::blend (parentFill, childFill, 0.5f), 2) << "faded frame";
}

namespace
{
/** A card as the pages build them: it owns its chip and counts its state changes. */
struct Card : BypassablePanel
{
    explicit Card (const juce::String& t) : BypassablePanel (t) {}
    // Records each state change reported to the subclass, in order.
    void activeStateChanged (bool isActive) override { changes.add (isActive); }

    // The subclass owns the chip; installEnableControl fills this slot.
    std::unique_ptr<BypassToggleChip> chip;
    juce::Array<bool> changes;
};
} // namespace

class BypassablePanels : public ::testing::Test
{
protected:
    // Drains pending messages before each test starts.
    void SetUp() override { pumpMessages (10); }

    widgets_test::TestProcessor processor;
    // The boolean parameter that the enable chip is bound to in each test.
    juce::RangedAudioParameter& enabled = *processor.getState().getParameter ("enabled");
};

TEST_F (BypassablePanels, FollowTheChipParameter)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    // The parameter is switched off before the card exists, so installation sees the bypassed
    // state.
    enabled.setValueNotifyingHost (0.0f);
    pumpMessages (20);

    Card card ("Filter");
    card.setBounds (0, 0, 400, 200);
    // The qualified call reads the component's accessible title, not the panel's title component.
    EXPECT_EQ (card.juce::Component::getTitle(), "Filter") << "the accessible title";
    // Before a chip is installed, the title ends 68 pixels short of the right edge (400 − 332),
    // the same gap that returns once the chip is gone.
    EXPECT_EQ (card.getHeaderReservedWidth(), 48);
    EXPECT_EQ (card.SectionFrame::getContentBounds(), juce::Rectangle<int> (12, 12, 376, 176));
    EXPECT_EQ (static_cast<BypassablePanel&> (card).getTitle().getBounds(), juce::Rectangle<int> (20, 8, 312, 24));

    // Arguments: the subclass's chip slot, the state, the parameter id, the chip's title, its
    // description, and a chip width of 28.
    card.installEnableControl (card.chip, processor.getState(), "enabled", "Filter on", "Switches the filter.", 28);
    ASSERT_NE (card.chip, nullptr);
    EXPECT_EQ (card.getBypassChip(), card.chip.get());
    EXPECT_EQ (card.getHeaderReservedWidth(), 40);
    // The chip gets the requested width of 28 and the title's height of 24, and the title shrinks
    // to end 52 pixels from the right edge (400 − 348).
    EXPECT_EQ (card.chip->getBounds(), juce::Rectangle<int> (352, 12, 28, 24));
    auto& title = static_cast<BypassablePanel&> (card).getTitle();
    EXPECT_EQ (title.getBounds(), juce::Rectangle<int> (20, 8, 328, 24));

    // The parameter is off: the card starts bypassed.
    EXPECT_FALSE (card.isActive());
    EXPECT_EQ (title.getStatusText(), "BYPASS");
    // Installing with the parameter off reports a single change to inactive.
    EXPECT_EQ (card.changes, juce::Array<bool> ({ false }));
    // A bypassed card paints the inactive fill, just as a frame that has been made inactive does.
    EXPECT_PIXEL (widgets_test::renderComponent (card), 200, 120, probeColour (ColourRole::controlFillInactive), 1);

    // Switched on from another thread: the card follows once the change is posted.
    std::thread host ([this] { enabled.setValueNotifyingHost (1.0f); });
    host.join();
    ASSERT_TRUE (pumpUntil ([&] { return card.isActive(); }));
    EXPECT_EQ (title.getStatusText(), "");
    EXPECT_EQ (card.changes, juce::Array<bool> ({ false, true }));
    EXPECT_PIXEL (widgets_test::renderComponent (card), 200, 120, probeColour (ColourRole::surfaceRaised), 1);

    // Repeated states are not changes; the bypass text applies from the next change.
    card.setActive (true);
    // The new text is not shown right away; it appears only when the card is next bypassed.
    card.setBypassText ("OFF");
    enabled.setValueNotifyingHost (0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return ! card.isActive(); }));
    EXPECT_EQ (title.getStatusText(), "OFF");
    EXPECT_EQ (card.changes, juce::Array<bool> ({ false, true, false }));

    // The subclass drops its chip: the panel no longer touches it.
    card.chip.reset();
    EXPECT_EQ (card.getBypassChip(), nullptr);
    card.setSize (300, 120);
    // Without a chip, the reserved width goes back to 48 and the title keeps the same 68-pixel
    // gap: 300 − 232.
    EXPECT_EQ (card.getHeaderReservedWidth(), 48);
    EXPECT_EQ (title.getBounds(), juce::Rectangle<int> (20, 8, 212, 24));
}

TEST_F (BypassablePanels, AChipWidthBelowTwoBecomesOne)
{
    Card card ("Drive");
    card.setBounds (0, 0, 200, 100);
    // The parameter keeps its initial value here, which the assertions show is on, and the width 0
    // is raised to 1.
    card.installEnableControl (card.chip, processor.getState(), "enabled", "On", "", 0);
    EXPECT_EQ (card.chip->getWidth(), 1);
    EXPECT_TRUE (card.isActive());
    EXPECT_TRUE (card.changes.isEmpty()) << "no change at installation when the parameter is on";
}

TEST_F (BypassablePanels, ClickingTheChipBypassesTheCard)
{
    // Skips the test when no X display with synthetic input is available.
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (420, 220);
    Card card ("Filter");
    window.addAndMakeVisible (card);
    card.setBounds (10, 10, 400, 200);
    card.installEnableControl (card.chip, processor.getState(), "enabled", "Filter on", "", 24);
    ASSERT_TRUE (window.showAndWait());

    // Counts the begin and end gestures on the parameter, so the test can check that the click
    // came through as a single gesture.
    widgets_test::GestureCounter gestures (enabled);
    // A click on the chip flips the parameter from on to off.
    xinput->click (controls_test::screenCentre (*card.chip));
    ASSERT_TRUE (pumpUntil ([&] { return ! card.isActive(); }));
    EXPECT_EQ (enabled.getValue(), 0.0f);
    EXPECT_EQ (gestures.begins.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);
    // Only one entry: installing with the parameter on reports nothing, and the click reports the
    // bypass.
    EXPECT_EQ (card.changes, juce::Array<bool> ({ false }));
}

// ---------------------------------------------------------------------------------------------

TEST (SectionHeader, ActionAreaKeysAndClicks)
{
    SectionHeader header ("Envelope");
    // A header starts out 420 × 44.
    EXPECT_EQ (header.getBounds(), juce::Rectangle<int> (0, 0, 420, 44));
    EXPECT_TRUE (header.getWantsKeyboardFocus());
    EXPECT_EQ (header.getTitleFontRole(), corvel::TextStyle::eyebrow);

    int actions = 0;
    // Without an action, Return is left for others to handle.
    EXPECT_FALSE (header.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))) << "no action, not consumed";
    header.onAction = [&] { ++actions; };
    // With no detail text, the action area stays empty even once an action is set.
    EXPECT_TRUE (header.getActionArea().isEmpty());
    EXPECT_TRUE (header.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (header.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    // Other keys are neither consumed nor counted as actions.
    EXPECT_FALSE (header.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (actions, 2);

    // A detail wider than half the row is cut to half.
    header.setDetailText ("a very long detail text that does not fit anywhere near half of this row");
    // The detail is capped at half of 420, so the action area runs from 210 to the right edge and
    // covers the full height.
    EXPECT_EQ (header.getActionArea(), juce::Rectangle<int> (210, 0, 210, 44));
    header.setDetailText ("reset");
    const auto area = header.getActionArea();
    // A short detail stays narrow and right-aligned.
    EXPECT_LT (area.getWidth(), 80);
    EXPECT_EQ (area.getRight(), 420);
    // The title area ends 4 pixels before the action area; it is a float rectangle, hence the
    // cast.
    EXPECT_EQ (header.getTitleArea().getRight(), static_cast<float> (area.getX() - 4));

    SectionTitle title ("Osc");
    bool clicks = true, childClicks = true;
    // A section title takes no clicks, either for itself or for its children.
    title.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    title.setStatusText ("BYPASS");
    // The status text is shown through the detail text.
    EXPECT_EQ (title.getDetailText(), "BYPASS");
}

TEST (SectionHeader, PaintsDetailInCapitalsAndTheEmphasisMarker)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    SectionHeader lower ("Mod");
    lower.setDetailText ("reset");
    SectionHeader upper ("Mod");
    upper.setDetailText ("RESET");
    // Lower- and upper-case details render pixel for pixel the same, so the detail is drawn in
    // capitals.
    EXPECT_EQ (widgets_test::countDifferentPixels (widgets_test::renderComponent (lower),
                                                   widgets_test::renderComponent (upper)),
               0);

    // Without an action the detail is muted; with one it reads as primary text.
    const auto detailArea = upper.getActionArea();
    // Counts pixels within 40 of primary text inside the action area only; without an action there
    // must be none.
    EXPECT_EQ (countPixelsNear (widgets_test::renderComponent (upper), probeColour (ColourRole::textPrimary), 40, detailArea), 0);
    upper.onAction = [] {};
    EXPECT_GT (countPixelsNear (widgets_test::renderComponent (upper), probeColour (ColourRole::textPrimary), 40, detailArea), 3);

    // The emphasised style draws a small marker at the left edge and its title in primary text.
    SectionHeader emphasised ("Voices");
    // The heading font role selects the emphasised style.
    emphasised.setTitleFontRole (corvel::TextStyle::heading);
    const auto image = widgets_test::renderComponent (emphasised);
    // (0, 22) sits on the left edge, halfway down the 44-pixel height, where the marker blends
    // borderSubtle at 0.28 over the background.
    EXPECT_PIXEL (image, 0, 22,
                  widgets_test::blend (widgets_test::renderBackground, probeColour (ColourRole::borderSubtle), 0.28f), 3);
    EXPECT_GT (countPixelsNear (image, probeColour (ColourRole::textPrimary), 8), 5);
}

TEST (SectionHeader, RealClicksHitOnlyTheActionArea)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (460, 80);
    SectionHeader header ("Macros");
    window.addAndMakeVisible (header);
    header.setTopLeftPosition (20, 20);
    header.setDetailText ("edit");
    int actions = 0;
    header.onAction = [&] { ++actions; };
    ASSERT_TRUE (window.showAndWait());

    // (40, 22) lies in the title, left of the action area; the pause that follows gives any stray
    // action time to fire.
    xinput->click (controls_test::screenPoint (header, { 40, 22 }));
    pumpMessages (400);
    EXPECT_EQ (actions, 0);
    // A click in the centre of the action area fires the action once.
    xinput->click (controls_test::screenPoint (header, header.getActionArea().getCentre()));
    EXPECT_TRUE (pumpUntil ([&] { return actions == 1; }));
}

// ---------------------------------------------------------------------------------------------

TEST (FieldBox, LayoutAndWeakFields)
{
    FieldBox box ("Cutoff");
    box.setBounds (0, 0, 200, 120);
    // At 200 × 120 the label sits directly above the field: 32 + 24 = 56, and the field is inset
    // by 12 at the sides.
    EXPECT_EQ (box.getLabelArea(), juce::Rectangle<int> (0, 32, 200, 24));
    EXPECT_EQ (box.getFieldArea(), juce::Rectangle<int> (12, 56, 176, 48));

    auto field = std::make_unique<juce::Component>();
    box.setField (field.get());
    EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (12, 56, 176, 48));

    // Compact mode puts the label at the top and stretches the field full width right below it.
    box.setCompact (true);
    EXPECT_EQ (box.getLabelArea(), juce::Rectangle<int> (0, 0, 200, 24));
    EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (0, 24, 200, 48));

    box.setSize (200, 40);
    // At a height of 40, the compact field gets what remains below the label: 40 − 24 = 16.
    EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (0, 24, 200, 16));
    box.setCompact (false);
    // Back in normal mode at height 40, the field's height clamps to zero instead of going
    // negative.
    EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (12, 40, 176, 0));

    // A field deleted elsewhere is forgotten; the next one is shown normally.
    field.reset();
    // The box holds the field weakly, so deleting it elsewhere leaves the box with no field.
    EXPECT_EQ (box.getField(), nullptr);
    box.setSize (200, 120);
    juce::Component other;
    box.setField (&other);
    EXPECT_EQ (other.getBounds(), juce::Rectangle<int> (12, 56, 176, 48));
    box.setField (nullptr);
    EXPECT_EQ (other.getParentComponent(), nullptr) << "removed, not deleted";
}

TEST (KnobRow, SlotsSizesAndWeakKnobs)
{
    struct Case
    {
        int width, count, gap;
        std::vector<std::pair<int, int>> slots; // start, length
    };
    // 352 − 2·12 = 328 split over three gives 109, 109, 110, with the leftover pixel going to the
    // last slot; when the gaps do not fit in 20, the lengths are 0 and the last start clamps to
    // 20.
    const Case cases[] = {
        { 352, 3, 12, { { 0, 109 }, { 121, 109 }, { 242, 110 } } },
        { 100, 1, 12, { { 0, 100 } } },
        { 20, 3, 12, { { 0, 0 }, { 12, 0 }, { 20, 0 } } },
        { 0, 0, 12, {} },
    };
    for (const auto& c : cases)
    {
        const auto slots = KnobRow::computeSlots (c.width, c.count, c.gap);
        ASSERT_EQ (slots.size(), static_cast<int> (c.slots.size())) << c.width;
        for (int i = 0; i < slots.size(); ++i)
        {
            EXPECT_EQ (slots[i].getStart(), c.slots[(size_t) i].first) << c.width << " slot " << i;
            EXPECT_EQ (slots[i].getLength(), c.slots[(size_t) i].second) << c.width << " slot " << i;
        }
    }

    KnobRow row (1);
    row.setBounds (0, 0, 352, 120);
    std::vector<std::unique_ptr<juce::Component>> knobs;
    juce::Array<juce::Component*> list;
    for (int i = 0; i < 10; ++i)
    {
        knobs.push_back (std::make_unique<juce::Component>());
        list.add (knobs.back().get());
    }

    row.setKnobs ({ list[0], list[1], list[2] });
    // Each 104 × 100 knob is centred in its slot: 0 + (109 − 104)/2 gives 2, 242 + (110 − 104)/2 =
    // 245, and (120 − 100)/2 = 10.
    EXPECT_EQ (knobs[0]->getBounds(), juce::Rectangle<int> (2, 10, 104, 100));
    EXPECT_EQ (knobs[1]->getBounds(), juce::Rectangle<int> (123, 10, 104, 100));
    EXPECT_EQ (knobs[2]->getBounds(), juce::Rectangle<int> (245, 10, 104, 100));

    // A knob deleted elsewhere leaves its slot empty.
    knobs[1].reset();
    // With the middle knob deleted, the other knobs keep their slots; at a height of 90 they
    // shrink to 90 tall with y 0.
    row.setSize (352, 90);
    EXPECT_EQ (knobs[0]->getBounds(), juce::Rectangle<int> (2, 0, 104, 90));
    EXPECT_EQ (knobs[2]->getBounds(), juce::Rectangle<int> (245, 0, 104, 90));
    row.setKnobs ({ knobs[0].get() }); // removing the deleted one is safe
    // Knobs left out of the new list are detached from the row.
    EXPECT_EQ (knobs[2]->getParentComponent(), nullptr);

    list.set (1, nullptr);
    // Ten entries with a null at index 1: the row ends up with eight knobs, including knob 7 but
    // not knob 8.
    row.setKnobs (list);
    EXPECT_EQ (row.getNumKnobs(), 8) << "the first eight";
    EXPECT_EQ (knobs[8]->getParentComponent(), nullptr);
    EXPECT_EQ (knobs[7]->getParentComponent(), &row);

    row.setGapToken (9);
    // The argument is a token rather than a pixel count: token 2 gives 8 pixels and token 9 gives
    // 0.
    EXPECT_EQ (row.getGap(), 0);
    row.setGapToken (2);
    EXPECT_EQ (row.getGap(), 8);

    EXPECT_EQ (KnobRow (0).getKnobSize(), juce::Point<int> (44, 104));
    EXPECT_EQ (KnobRow (2).getKnobSize(), juce::Point<int> (104, 108));
    EXPECT_EQ (KnobRow (3).getKnobSize(), juce::Point<int> (96, 132));
    // The constructor argument picks the knob size; 7 yields 104 × 100, the size used by the row
    // above.
    EXPECT_EQ (KnobRow (7).getKnobSize(), juce::Point<int> (104, 100));
}

// ---------------------------------------------------------------------------------------------

namespace
{
// Exposes the protected handler factory so the test can read its role.
struct ExposedEmptyState : EmptyState
{
    using EmptyState::createAccessibilityHandler;
};
} // namespace

TEST (EmptyState, LayoutMeasuresAndTheActionButton)
{
    ExposedEmptyState empty;
    bool clicks = true, childClicks = false;
    // The component itself passes clicks through, but its children, such as the action button,
    // still receive them.
    empty.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_TRUE (childClicks);
    EXPECT_FALSE (empty.isOpaque());
    EXPECT_EQ (empty.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::group);

    empty.setTitleText ("No presets");
    // The title text also becomes the accessible title.
    EXPECT_EQ (empty.getTitle(), "No presets");
    empty.setBounds (0, 0, 200, 100);
    auto layout = empty.computeLayout();
    // With only a title, the 24-pixel block is centred: (100 − 24)/2 = 38, and the column runs
    // from there to the bottom.
    EXPECT_EQ (layout.column, juce::Rectangle<int> (0, 38, 200, 62));
    EXPECT_EQ (layout.title, juce::Rectangle<float> (0.0f, 38.0f, 200.0f, 24.0f));

    // An empty message takes no height.
    EXPECT_EQ (empty.measureMessageHeight (336), 0);
    empty.setMessage ("Nothing here.");
    EXPECT_EQ (empty.getDescription(), "Nothing here.");
    // A one-line message takes one 24-pixel step.
    EXPECT_EQ (empty.measureMessageHeight (336), 24);
    EXPECT_EQ (empty.measureMessageHeight (0), 0);
    empty.setMessage ("Presets you save appear here. Try a factory category, clear the search text, or turn off "
                      "the favourites filter to see more of the library.");
    // Lines of the message style are 12 pixels: each 24-pixel step holds two.
    EXPECT_EQ (empty.measureMessageHeight (150), 72) << "five lines";
    // Width 60 needs more than six lines, but the height stays at three steps.
    EXPECT_EQ (empty.measureMessageHeight (60), 72) << "more are cut to three steps";
    EXPECT_EQ (empty.measureMessageHeight (200), 48) << "four lines";
    EXPECT_EQ (empty.measureMessageHeight (336), 24) << "two lines";

    // A wide component centres the 336 column.
    empty.setBounds (0, 0, 600, 400);
    empty.setActionText ("Clear search");
    auto* button = empty.getActionButton();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), "Clear search");
    EXPECT_EQ (button->getTitle(), "Clear search");
    layout = empty.computeLayout();
    // Title 24 + message 24 + gap 4 + 56 for the button (12 above it plus its 44-pixel height);
    // (400 − 108)/2 = 146.
    const int blockHeight = 24 + 24 + 4 + 56;
    EXPECT_EQ (layout.column.getX(), 300 - 168);
    EXPECT_EQ (layout.blockTop, (400 - blockHeight) / 2);
    // A 120-wide button, centred on x = 300, sits 12 below the gap.
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (300 - 60, layout.blockTop + 24 + 24 + 4 + 12, 120, 44));

    int actions = 0;
    empty.onAction = [&] { ++actions; };
    // The click reaches onAction only after messages are pumped.
    button->triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return actions == 1; }));

    empty.setActionText ("");
    // Empty action text removes the button.
    EXPECT_EQ (empty.getActionButton(), nullptr);
    empty.setActionText ("Go");
    ASSERT_NE (empty.getActionButton(), nullptr);
    // The width depends on the text: 96 for "Go" against 120 for "Clear search".
    EXPECT_EQ (empty.getActionButton()->getWidth(), 96);
}

TEST (EmptyState, PaintsIconTitleAndMessage)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    EmptyState empty;
    empty.setBounds (0, 0, 400, 200);
    empty.setTitleText ("No favourites");
    // The icon callback gets its rectangle and the colour to draw with.
    empty.setIcon ([] (juce::Graphics& g, const juce::Rectangle<float>& r, juce::Colour c)
                   {
                       g.setColour (c);
                       g.fillRect (r);
                   });
    const auto layout = empty.computeLayout();
    // A 32-pixel icon, centred horizontally: 200 − 16 = 184.
    EXPECT_EQ (layout.icon, juce::Rectangle<float> (184.0f, 66.0f, 32.0f, 32.0f));

    const auto image = widgets_test::renderComponent (empty);
    // (200, 80) lies inside the icon, whose colour comes out as textMuted blended at 0.62 over the
    // background.
    EXPECT_PIXEL (image, 200, 80,
                  widgets_test::blend (widgets_test::renderBackground, probeColour (ColourRole::textMuted), 0.62f), 3);
    EXPECT_GT (countPixelsNear (image, probeColour (ColourRole::textPrimary), 8, layout.title.toNearestInt()), 5);
    // The component is not opaque, so outside its block the background stays untouched.
    EXPECT_PIXEL (image, 5, 5, widgets_test::renderBackground, 0) << "transparent around the block";
}
