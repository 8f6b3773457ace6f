#pragma once

#include "corvel/widgets/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*  Themed painting shared by every library control and by the editor's own panels. Every routine
    reads the current theme when it paints and keeps nothing between calls, apart from the one
    process-wide light source that gives surfaces their directional sheen. */

namespace corvel::paint
{
/** The light that surfaces' sheens face, in the coordinates of the top-level component being
    painted. Disabled until the editor first lays itself out; the editor places it on every resize. */
struct LightSource
{
    bool enabled = false;
    float x = 0.0f;
    float y = 0.0f;
    float falloff = 1.0f;   // pixels over which the sheen weakens; below 1 counts as 1
    float intensity = 0.0f; // 0..1
};

/** The process-wide light. Written on the message thread, read by painting (message thread or the
    OpenGL render thread under the message-thread lock). */
LightSource& lightSource();

enum class FocusShape : int
{
    roundedRectangle = 0,
    ellipse = 1,
    pill = 2
};

/** The look of a button-like control; the ids are stable (the editor maps component properties
    onto them). */
enum class SurfaceVariant : int
{
    command = 0,
    destructiveCommand = 1,
    iconCommand = 2,
    choice = 3,
    menuChoice = 4,
    stepper = 5,
    toggle = 6,
    textInput = 7,
    valueInput = 8,
    scrubValue = 9,
    readout = 10,
    value = 11,
    icon = 12,
    waveCell = 13,
    statusChip = 14,
    row = 15,
    macro = 16,
    plot = 17
};

struct VariantStyle
{
    SurfaceKind normalKind = SurfaceKind::surfaceControl;
    SurfaceKind activeKind = SurfaceKind::surfaceControlActive;
    float cornerRadius = 4.0f;
    ColourRole barRole = ColourRole::accentPrimary;
    bool insetBar = false;
    bool commandLook = false; // hover lifts the surface; active draws an outline, not a bar
    bool noBar = false;
};

VariantStyle variantStyle (int variant);
inline VariantStyle variantStyle (SurfaceVariant variant) { return variantStyle (static_cast<int> (variant)); }

/** What a control is doing right now, filled by the caller for every paint. */
struct ControlSurfaceState
{
    bool hover = false;
    bool pressed = false;
    bool selected = false;
    bool on = false;
    bool focused = false;
    bool enabled = true;
    bool inactive = false;
    bool muted = false;
    bool warning = false;
    bool live = false;
    bool modulated = false;
    bool armed = false;
    bool dropCandidate = false;
    bool dropTarget = false;
    bool error = false;
    bool pulsing = false;
    bool emphasised = false;
    bool invalid = false;
    bool caution = false;

    int variant = static_cast<int> (SurfaceVariant::command);
    juce::Component* owner = nullptr; // with an owner the surface also gets the light sheen

    /** The visual state as one number 0..21 (first matching flag wins; 8 and 11 never occur). */
    int code() const;
};

/** A theme surface: drop shadow, vertical shading (or recessed inner shading), top highlight and
    outline. A negative radius or stroke takes the style's own. */
void drawSurface (juce::Graphics& g, juce::Rectangle<float> r, SurfaceKind kind, float cornerRadius = -1.0f,
                  float stroke = -1.0f);
void drawSurface (juce::Graphics& g, juce::Rectangle<int> r, SurfaceKind kind, float cornerRadius = -1.0f,
                  float stroke = -1.0f);

/** A surface of the kind floating over the page in any shape (a bubble with an arrow, say): the
    shape's drop shadow blurred over the shadow level's radius, its body shaded over the shape's
    height, the top highlight and the outline inside the shape. A negative stroke takes the style's
    own. */
void drawFloatingSurface (juce::Graphics& g, const juce::Path& shape, SurfaceKind kind, float stroke = -1.0f);

/** How far a floating surface's blurred shadow reaches past its shape on any side. */
int floatingShadowReach (SurfaceKind kind);

/** The drop shadow alone: one solid shape, not blurred. */
void drawShadow (juce::Graphics& g, juce::Rectangle<float> r, ShadowLevel level, float cornerRadius);

/** A theme surface that floats over the page (a dialog's card): as drawSurface, with its drop shadow
    blurred over the shadow level's radius instead of one solid shape, so it has no edge of its own. */
void drawFloatingSurface (juce::Graphics& g, juce::Rectangle<float> r, SurfaceKind kind, float cornerRadius = -1.0f,
                          float stroke = -1.0f);

/** A raised surface in arbitrary roles, shaded like the surface kind its fill role suggests. */
void drawRoleSurface (juce::Graphics& g, juce::Rectangle<float> r, ColourRole fill, float cornerRadius,
                      ColourRole border, float stroke);

/** drawSurface, then the light sheen at full intensity. */
void drawSurfaceWithSheen (juce::Graphics& g, juce::Component& owner, juce::Rectangle<float> r, SurfaceKind kind,
                           float cornerRadius = -1.0f, float stroke = -1.0f);

/** A 2-pixel border.focus ring on the rectangle inset by 1. */
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> r, FocusShape shape, float cornerRadius);

/** The focus ring, only while the component itself (not a child) has keyboard focus. */
void drawFocusRingIfFocused (juce::Graphics& g, juce::Rectangle<float> r, const juce::Component& component,
                             FocusShape shape, float cornerRadius);

/** The geometry of a sheen: how strong it is and the line its gradient runs along (from the side
    facing the light to the far side), in the painted component's coordinates. */
struct SheenGeometry
{
    float strength = 0.0f;
    juce::Point<float> start;
    juce::Point<float> end;
};

/** r and lightPosition in the component's coordinates; distance measured in top-level
    coordinates. */
SheenGeometry computeSheen (const LightSource& light, juce::Rectangle<float> r, juce::Point<float> lightPosition,
                            float distance, float intensity);

/** Channel-wise a + (b - a) * t, fully opaque. */
juce::Colour mixColour (juce::Colour a, juce::Colour b, float t);

/** The sheen a surface of the component gets from the process-wide light (strength 0: none). */
SheenGeometry sheenFor (const juce::Component& component, juce::Rectangle<float> r, float intensity);

/** Paints a sheen worked out by sheenFor. */
void drawSheen (juce::Graphics& g, const SheenGeometry& sheen, juce::Rectangle<float> r, float cornerRadius,
                juce::Colour base, bool recessed);

/** A gradient over the surface running from the side that faces the light, with a 1-pixel edge. */
void drawLightSheen (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> r,
                     float cornerRadius, juce::Colour base, bool recessed, float intensity);

/** The background of any button-like control for its state and variant. */
void drawControlSurface (juce::Graphics& g, juce::Rectangle<float> r, const ControlSurfaceState& state);

/** The colour drawControlSurface shows for the state at the middle of the surface, where its
    shading and sheen are even: the inactive control fill while disabled or inactive, else the fill
    of the variant's surface for the state (hover and press washes left out). */
juce::Colour controlSurfaceFill (const ControlSurfaceState& state);

/** What the texts of a control in the state sit on: controlSurfaceFill with the hover or press
    wash drawControlSurface lays over it. */
juce::Colour controlSurfaceShown (const ControlSurfaceState& state);

/** The drag-and-drop highlight around a control; a transparent colour means accent.modRing. */
void drawHighlightFrame (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool strong, bool error,
                         float cornerRadius);
} // namespace corvel::paint

namespace corvel::widgets
{
/** Fill, then (when the width is positive and the outline visible) an outline inside the edge. */
void fillAndOutlineRoundedRect (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour fill, juce::Colour outline,
                                float cornerRadius, float outlineWidth);
} // namespace corvel::widgets
