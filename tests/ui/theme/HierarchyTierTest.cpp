/*
 * Checks that tier names are parsed case-sensitively, with anything unrecognised (the empty string
 * included) falling back to secondary. It checks that each tier's style takes its colours from the
 * token palette, and that applying a parsed tier to a section frame rewrites the stored name and
 * sets the frame's fill, border colour and width.
 */
#include <gtest/gtest.h>

#include "corvel/widgets/SectionFrame.h"
#include "ui/TokenPalette.h"
#include "ui/theme/HierarchyTier.h"

using namespace vantrel::ui;

TEST (HierarchyTier, TextMapsToTierAndFrameTakesTheStyle)
{
    EXPECT_EQ (hierarchyTierFromText ("primary"), HierarchyTier::primary);
    EXPECT_EQ (hierarchyTierFromText ("utility"), HierarchyTier::utility);
    // A capitalised name is not a tier, so it lands on the secondary default just as the empty
    // string does.
    EXPECT_EQ (hierarchyTierFromText ("Primary"), HierarchyTier::secondary);
    EXPECT_EQ (hierarchyTierFromText (""), HierarchyTier::secondary);

    const auto primary = hierarchyTierStyle (HierarchyTier::primary);
    EXPECT_EQ (primary.fill, tokens().bgSurface2);
    EXPECT_EQ (primary.border, tokens().accentDisplay.withAlpha (0.34f));
    EXPECT_FLOAT_EQ (primary.inactiveChildAlpha, 0.85f);
    const auto secondary = hierarchyTierStyle (HierarchyTier::secondary);
    EXPECT_FLOAT_EQ (secondary.activeChildAlpha, 0.92f);
    EXPECT_FLOAT_EQ (secondary.inactiveChildAlpha, 0.82f);

    corvel::widgets::SectionFrame frame;
    frame.getProperties().set (hierarchyTierProperty(), "Primary");
    applyHierarchyTier (frame, hierarchyTierOf (frame));
    // The capitalised value parsed to secondary, and applying that tier wrote the lowercase
    // canonical name back over it.
    EXPECT_EQ (frame.getProperties()[hierarchyTierProperty()].toString(), "secondary");
    EXPECT_EQ (frame.getEffectiveFill(), tokens().bgSurface);
    EXPECT_EQ (frame.getBorderColour(), tokens().borderHair.withAlpha (0.54f));
    EXPECT_FLOAT_EQ (frame.getBorderWidth(), 1.0f);
}
