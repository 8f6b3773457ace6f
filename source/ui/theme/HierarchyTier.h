#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
class SectionFrame;
}

namespace vantrel::ui
{
/** The visual weight of a framed panel. Stored on the frame as the text property
    `vantrelHierarchyTier`, so that a theme change can re-colour every tiered frame. */
enum class HierarchyTier : int
{
    primary = 0,
    secondary = 1,
    utility = 2
};

struct HierarchyTierStyle
{
    juce::Colour fill;
    juce::Colour border;
    float borderWidth;
    float activeChildAlpha;   // children of a panel that is on
    float inactiveChildAlpha; // children of a panel that is off or bypassed
};

/** Component property keys, made once per process. */
const juce::Identifier& hierarchyTierProperty();
const juce::Identifier& ignoresParentAlphaProperty();

/** "primary" and "utility" name their tiers; every other text (and none) means secondary. */
HierarchyTier hierarchyTierFromText (const juce::String& text) noexcept;
const char* hierarchyTierText (HierarchyTier tier) noexcept;

/** The tier's colours from the current palette. */
HierarchyTierStyle hierarchyTierStyle (HierarchyTier tier);

/** Writes the tier's canonical text into the frame's property and gives the frame its fill,
    border colour and border width. */
void applyHierarchyTier (corvel::widgets::SectionFrame& frame, HierarchyTier tier);

/** The re-colouring of a frame after a theme change: a frame with a tier text gets its tier's
    style again (its text made canonical); one without keeps following the library's raised
    surface and subtle border roles. */
void reapplyHierarchyTier (corvel::widgets::SectionFrame& frame);

/** The tier a component carries in its property (secondary when it has none). */
HierarchyTier hierarchyTierOf (const juce::Component& component);

/** The alpha a dimmed (off, inactive or empty) panel gives its children: the wanted one where the
    palette's texts still stand 3:1 from their grounds at it, else the least brighter one at which
    they do, so an inactive text stays readable however the palette is coloured. */
float readableDimming (float wanted);

/** Dims a component to the readable alpha for the wanted one and keeps the wanted one, so a theme
    change can dim it again for the new palette (see reapplyDimming). */
void dimTo (juce::Component& component, float wanted);
void reapplyDimming (juce::Component& component);

/** True when the child keeps its own alpha while its panel dims its children. */
bool ignoresParentAlpha (const juce::Component& child);
} // namespace vantrel::ui
