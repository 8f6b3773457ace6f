#pragma once

#include "corvel/widgets/SurfaceCache.h"
#include "corvel/widgets/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace corvel::widgets
{
/** A rounded, themed panel with padding and an optional content component that it lays out.

    A fill or border taken from a colour role follows the current theme (it is looked up when
    painting); an explicitly set colour stays as set. While inactive the panel fills flat (no
    sheen) in the theme's inactive control fill. The content component is held weakly: it may be
    deleted elsewhere. */
class SectionFrame : public juce::Component
{
public:
    SectionFrame();
    ~SectionFrame() override;

    /** The local bounds less the padding on every side. */
    juce::Rectangle<int> getContentBounds() const;

    void setFillColour (juce::Colour colour);
    void setFillRole (ColourRole role);
    void setBorderColour (juce::Colour colour);
    void setBorderRole (ColourRole role);
    void setCornerRadius (float radius);
    void setBorderWidth (float width);
    void setPadding (int pixels);
    virtual void setActive (bool shouldBeActive);

    /** Shows the component (not owned) as the frame's content, filling the content bounds; null
        removes the current one as a child without deleting it. */
    void setContentComponent (juce::Component* content);
    juce::Component* getContentComponent() const noexcept { return content.getComponent(); }

    int getPadding() const noexcept { return padding; }
    float getCornerRadius() const noexcept { return cornerRadius; }
    float getBorderWidth() const noexcept { return borderWidth; }
    bool isActive() const noexcept { return active; }

    /** The fill painted now: the fill colour while active, the inactive control fill otherwise. */
    juce::Colour getEffectiveFill() const;
    juce::Colour getBorderColour() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Takes out of g's clip (in the owner's coordinates) every part of the owner's visible
        descendants that a frame is known to cover with an opaque fill, so what the owner paints
        under them is not rasterised only to be covered. A frame counts once it has painted its own
        background (a subclass whose paint skips it never does) while its fill is opaque. */
    /** True when the last paint filled the frame's interior opaquely and the fill still is opaque. */
    bool coversOpaquely() const;

    static void excludeOpaqueDescendants (juce::Graphics& g, const juce::Component& owner);

private:
    /** A colour given either by a theme role (looked up when used) or explicitly. */
    struct ColourSource
    {
        std::optional<ColourRole> role;
        juce::Colour colour;

        juce::Colour resolve() const { return role.has_value() ? Theme::current().colour (*role) : colour; }
    };

    void setFillSource (ColourSource source);
    void setBorderSource (ColourSource source);

    int padding = 12;
    ColourSource fill { ColourRole::surfaceRaised, {} };
    ColourSource border { ColourRole::borderSubtle, {} };
    float borderWidth = 0.0f;
    float cornerRadius = 8.0f;
    bool active = true;
    juce::Component::SafePointer<juce::Component> content;
    bool paintsOwnBackground = false;
    paint::SurfaceCache background; // fill, outline and sheen: static until a colour, the size or the light moves

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionFrame)
};
} // namespace corvel::widgets
