#include "ui/theme/HierarchyTier.h"

#include "corvel/widgets/SectionFrame.h"
#include "corvel/widgets/ThemeJson.h"
#include "ui/TokenPalette.h"
#include "ui/theme/Oklab.h"

namespace vantrel::ui
{
namespace
{
// A utility panel sits behind the primary and secondary ones, so its children are a step quieter
// than the secondary tier's both while on and while off.
constexpr float utilityActiveChildAlpha = 0.84f;
constexpr float utilityInactiveChildAlpha = 0.72f;
} // namespace

const juce::Identifier& hierarchyTierProperty()
{
    static const juce::Identifier id { "vantrelHierarchyTier" };
    return id;
}

const juce::Identifier& ignoresParentAlphaProperty()
{
    static const juce::Identifier id { "vantrelIgnoresParentAlpha" };
    return id;
}

HierarchyTier hierarchyTierFromText (const juce::String& text) noexcept
{
    if (text == "primary")
        return HierarchyTier::primary;
    if (text == "utility")
        return HierarchyTier::utility;
    return HierarchyTier::secondary;
}

const char* hierarchyTierText (HierarchyTier tier) noexcept
{
    switch (tier)
    {
        case HierarchyTier::primary: return "primary";
        case HierarchyTier::utility: return "utility";
        case HierarchyTier::secondary: break;
    }
    return "secondary";
}

HierarchyTierStyle hierarchyTierStyle (HierarchyTier tier)
{
    const auto& t = tokens();
    switch (tier)
    {
        case HierarchyTier::primary:
            return { t.bgSurface2, t.accentDisplay.withAlpha (0.34f), 1.0f, 1.0f, 0.85f };
        case HierarchyTier::utility:
            return { t.bgSurface.withAlpha (0.52f), t.borderHair.withAlpha (0.4f), 1.0f,
                     utilityActiveChildAlpha, utilityInactiveChildAlpha };
        case HierarchyTier::secondary: break;
    }
    return { t.bgSurface, t.borderHair.withAlpha (0.54f), 1.0f, 0.92f, 0.82f };
}

void applyHierarchyTier (corvel::widgets::SectionFrame& frame, HierarchyTier tier)
{
    frame.getProperties().set (hierarchyTierProperty(), juce::String (hierarchyTierText (tier)));
    const auto style = hierarchyTierStyle (tier);
    frame.setFillColour (style.fill);
    frame.setBorderColour (style.border);
    frame.setBorderWidth (style.borderWidth);
}

void reapplyHierarchyTier (corvel::widgets::SectionFrame& frame)
{
    const auto text = frame.getProperties()[hierarchyTierProperty()].toString();
    if (text.isNotEmpty())
    {
        applyHierarchyTier (frame, hierarchyTierFromText (text));
        return;
    }
    frame.setFillRole (corvel::ColourRole::surfaceRaised);
    frame.setBorderRole (corvel::ColourRole::borderSubtle);
}

HierarchyTier hierarchyTierOf (const juce::Component& component)
{
    return hierarchyTierFromText (component.getProperties()[hierarchyTierProperty()].toString());
}

bool ignoresParentAlpha (const juce::Component& child)
{
    return static_cast<bool> (child.getProperties().getWithDefault (ignoresParentAlphaProperty(), false));
}

float readableDimming (float wanted)
{
    // A dimmed text is its colour mixed towards the ground it is drawn on, and the strokes of a
    // small text cover its pixels only in part, which mixes it further. Pairs already short at full
    // strength are not the dimming's to mend, but it must not take them further down. Whether a pair
    // is one the palette means to be read is judged from its plain colours: a caption the palette
    // holds at 3:1 reads a little under that through its strokes, and must not be dimmed further.
    constexpr double minimum = 3.05;  // a little over the inactive texts' 3:1, for rounding
    const auto& t = tokens();
    const juce::Colour texts[] = { t.textPrimary, t.textSecondary, t.textTertiary, t.controlText, t.controlValue };
    const juce::Colour grounds[] = { t.bgSurface, t.bgSurface2, t.bgSurface3, t.bgPanel, t.controlFill, t.controlFillInactive };
    const auto readableAt = [&] (float alpha)
    {
        for (const auto text : texts)
            for (const auto ground : grounds)
                if (const auto full = corvel::strokeContrast (text, ground);
                    theme::contrastRatio (text, ground) >= 2.8
                    && corvel::strokeContrast (text.withMultipliedAlpha (alpha), ground) < std::min (minimum, full))
                    return false;
        return true;
    };
    auto alpha = juce::jlimit (0.0f, 1.0f, wanted);
    while (alpha < 1.0f && ! readableAt (alpha))
        alpha = std::min (1.0f, alpha + 0.02f);
    return alpha;
}

namespace
{
const juce::Identifier& dimmingProperty()
{
    static const juce::Identifier id { "vantrelDimming" };
    return id;
}
} // namespace

void dimTo (juce::Component& component, float wanted)
{
    component.getProperties().set (dimmingProperty(), wanted);
    component.setAlpha (readableDimming (wanted));
}

void reapplyDimming (juce::Component& component)
{
    if (const auto* wanted = component.getProperties().getVarPointer (dimmingProperty()))
        component.setAlpha (readableDimming (static_cast<float> (*wanted)));
}
} // namespace vantrel::ui
