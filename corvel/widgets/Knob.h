#pragma once

#include "corvel/widgets/ModulationMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvel::widgets
{
/** The library's rotary parameter control and the main modulation destination of the editor.

    It is a slider bound to one host parameter by identifier. Around the dial it shows the
    parameter's modulation: a faint ring, one arc for the summed depth of the routes, a marker for
    the live modulated value, up to three coloured source dots beside the caption. It takes
    modulation by a dropped source, by dragging the depth (on the ring, with the command key, or
    anywhere in routing mode) and through its context menu.

    The knob knows nothing of routing: every modulation fact arrives through a hook the product
    installs, and every modulation edit leaves through one. An empty hook turns its feature off.

    Host gestures: every change the knob makes to its parameter happens inside one begin/end pair,
    and every depth gesture it opens through the hooks is closed exactly once, whatever happens in
    between (routing mode changing, the menu being dismissed, the knob being deleted). */
class Knob : public juce::Slider, public juce::DragAndDropTarget, private juce::Timer
{
public:
    /** Size classes; any other number is treated as standard. */
    enum Kind : int
    {
        small = 0,
        standard = 1,
        large = 2,
        hero = 3
    };

    /** Drawing measures in pixels for a reference dial diameter; everything scales with the dial
        actually drawn. */
    struct Geometry
    {
        float referenceDiameter = 48.0f;
        float trackDiameter = 30.0f;
        float bodyDiameter = 34.0f;
        float ringDiameter = 44.0f;
        float ringStroke = 4.0f;
        float activeRingStroke = 4.75f;
        float ringHitTolerance = 5.5f; // half-width of the band around the ring that grabs depth
        float markerDiameter = 4.0f;

        Geometry scaledBy (float factor) const;
    };

    /** One detent, in the slider's own value units (the parameter's real range once attached). */
    struct SnapPoint
    {
        double value = 0.0;
        double captureRadius = 0.0;
        double strength = 0.65; // 0..1
    };

    /** One route reaching the destination. Macro routes are shown by their own macro controls, so
        they are left out of the summed arc. */
    struct ModulationOverlay
    {
        juce::Colour colour;  // the source's colour; carried for the product, not drawn here
        float depth = 0.0f;   // -1..1
        float offset = 0.0f;  // carried for the product, not drawn here
        int fromMacro = 0;    // 1 for a macro route, 0 for a matrix route
    };

    /** One routed source, shown as a dot beside the caption. */
    struct SourceDot
    {
        int sourceIndex = 0; // 1..17
        juce::Colour colour;
    };

    using ValueFormatter = std::function<juce::String (double)>;
    using OverlaysProvider = std::function<std::vector<ModulationOverlay>()>;
    using SourceDotsProvider = std::function<std::vector<SourceDot>()>;

    explicit Knob (int kind = standard, bool bipolar = false, bool modulated = false);
    ~Knob() override;

    static Geometry geometryForKind (int kind);
    static juce::Rectangle<int> defaultSizeForKind (int kind);

    //==============================================================================================
    /** Binds to a parameter of the tree, replacing any previous binding. An identifier the tree
        does not hold leaves the knob unbound. Asked for during a value drag, the binding changes
        when the drag is released, so its gesture closes on the parameter it opened on. */
    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    void setLabel (const juce::String& caption);
    const juce::String& getLabel() const noexcept { return caption; }
    void setCompactLabel (bool compact);

    /** An empty formatter restores the two-decimal default. */
    void setValueFormatter (ValueFormatter formatter);
    juce::String formatValue (double value) const;

    /** Keeps only usable detents (finite, positive radius and strength; strength at most 1). */
    void setSnapPoints (std::vector<SnapPoint> points);
    const std::vector<SnapPoint>& getSnapPoints() const noexcept { return snapPoints; }

    static std::vector<SnapPoint> sanitiseSnapPoints (std::vector<SnapPoint> points);

    /** Pulls a dragged value towards the nearest detent that captures it: exactly onto the detent
        within 35 % of its radius, then with a smooth falloff to the edge of the radius. Fine mode
        (shift) shrinks the radius to a quarter and the pull to 35 %. Only while dragging. */
    static double snapToPoints (double value, bool dragging, bool fine, const std::vector<SnapPoint>& points);

    //==============================================================================================
    // State the product refreshes (the editor does so on every tick): each repaints only when the
    // state really changed.
    void setModulated (bool shouldBeModulated);
    bool isModulated() const noexcept { return modulated; }

    /** The live modulated position as a proportion 0..1 of the range. */
    void setModulatedValue (double proportion);
    double getModulatedValue() const noexcept { return modulatedValue; }

    void setMidiLearnActive (bool active);
    bool isMidiLearnActive() const noexcept { return midiLearnActive; }

    /** Turning drops off also clears the hover and the highlight. */
    void setModulationDropEnabled (bool enabled);
    bool isModulationDropEnabled() const noexcept { return dropEnabled; }

    /** A transparent colour means the modulation colour. */
    void setDropHighlight (bool highlighted, juce::Colour colour);
    bool isDropHighlighted() const noexcept { return dropHighlight; }
    bool isDragHovering() const noexcept { return dragHover; }

    //==============================================================================================
    // Hooks installed by the product.
    void setModulationOverlaysProvider (OverlaysProvider provider);
    void setModulationColourProvider (std::function<juce::Colour()> provider);
    void setSourceDotsProvider (SourceDotsProvider provider);
    void setModulationDescription (std::function<juce::String()> describe, std::function<void()> remove);
    void setDepthCallbacks (std::function<float()> getDepth, std::function<void()> onGestureBegin,
                            std::function<void (float)> setDepth, std::function<void()> onGestureEnd);
    void setModulationSources (juce::StringArray sourceNames, std::function<void (int)> onAssign);

    /** Called with a dropped source 1..17; returns whether a route was added or found. */
    void setSourceDropCallback (std::function<bool (int)> onDrop);
    void setMidiLearnCallback (std::function<void()> onMidiLearn);
    void setRevealInMatrixCallback (std::function<void()> onReveal);

    /** Appends the product's own items to the context menu. Their ids must avoid 2..8, 101 onwards
        and 300; each item carries its own action. */
    void setExtraMenuItems (std::function<void (juce::PopupMenu&)> appendItems);

    /** The base tooltip; the shown one adds the modulation summary or the routing-mode hint. */
    void setTooltip (const juce::String& newTooltip) override;
    const juce::String& getBaseTooltip() const noexcept { return baseTooltip; }

    /** The shown tooltip, composed when asked so the route summary is never stale. */
    juce::String getTooltip() override;

    //==============================================================================================
    // Modulation interactions.

    /** With a source above 0, every left press drags that source's depth through these hooks until
        routing mode ends; 0 or less ends routing mode. Changing routing mode ends a running depth
        drag first (its own end hook is called). */
    void enterRoutingMode (int sourceIndex, juce::Colour sourceColour, std::function<float()> getDepth,
                           std::function<void()> onGestureBegin, std::function<void (float)> setDepth,
                           std::function<void()> onGestureEnd);
    void exitRoutingMode();
    bool isRoutingModeActive() const noexcept { return routingActive; }
    int getRoutingSource() const noexcept { return routingSource; }

    bool isDepthDragActive() const noexcept { return depthDrag.active; }

    /** Points the knob out: its ring pulses for one second. */
    void startPulse();
    bool isPulsing() const noexcept { return pulseActive; }

    /** Opens the in-place value editor over the value text (only once the value text has been
        laid out by a paint of the enabled knob). */
    void beginInlineEdit();
    juce::TextEditor* getInlineEditor() const noexcept { return inlineEditor.get(); }

    /** The context menu as the knob would show it right now, and what choosing an item does. */
    juce::PopupMenu createContextMenu();
    void handleMenuResult (int itemId);

    //==============================================================================================
    int getKind() const noexcept { return kind; }
    bool isBipolar() const noexcept { return bipolar; }

    /** The dial's geometry scaled to the current size, its centre and the value-text area (the
        last as of the latest paint). */
    Geometry getScaledGeometry() const;
    juce::Point<float> getDialCentre() const;
    juce::Rectangle<int> getValueTextBounds() const noexcept { return valueTextBounds; }

    //==============================================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    static constexpr const char* routingModeHint = "Routing mode - drag to set depth, Esc to exit";
    // Named as the key that isCommandDown() reads here: Command on macOS, Ctrl elsewhere.
   #if JUCE_MAC
    static constexpr const char* modulationHintSuffix = "  -  Cmd-drag to adjust, right-click for slots";
   #else
    static constexpr const char* modulationHintSuffix = "  -  Ctrl-drag to adjust, right-click for slots";
   #endif

private:
    enum class Press
    {
        none,
        value, // handed to the slider's own drag
        depth,
        other  // menu, alt reset: the rest of the press is ignored
    };

    struct DepthDrag
    {
        bool active = false;
        float startDepth = 0.0f;
        int mouseDownY = 0;
        // Taken when the drag starts, so the drag always ends through the hook it began with.
        std::function<void (float)> setDepth;
        std::function<void()> end;
    };

    struct Layout
    {
        Geometry geometry;
        juce::Point<float> centre;
        juce::Rectangle<int> captionRow;
        juce::Rectangle<int> valueRow;
    };

    Layout computeLayout() const;
    void timerCallback() override;
    void startedDragging() override;
    void stoppedDragging() override;

    void showContextMenu();
    void refreshTooltip();
    juce::String composeTooltip() const;
    void beginDepthDrag (const juce::MouseEvent& e);
    void endDepthDrag();
    bool isOnRingBand (juce::Point<float> position) const;
    void setValueAsGesture (double newValue);
    juce::Colour modulationColour() const;
    float pulseAlpha() const;
    bool expirePulse();
    void paintCaption (juce::Graphics& g, juce::Rectangle<int> row);

    int kind = standard;
    bool bipolar = false;
    bool modulated = false;
    bool midiLearnActive = false;
    bool compactLabel = false;
    bool dropEnabled = false;
    bool dragHover = false;
    bool dropHighlight = false;
    juce::Colour highlightColour;
    bool fine = false;
    Press press = Press::none;
    DepthDrag depthDrag;
    bool valueGestureOpen = false;
    bool menuShowing = false;

    bool pulseActive = false;
    juce::uint32 pulseEnd = 0;
    float phase = 0.0f;

    double modulatedValue = 0.0;
    std::vector<SnapPoint> snapPoints;
    juce::String caption;
    juce::String baseTooltip;
    ValueFormatter valueFormatter;

    ModulationHooks hooks;
    OverlaysProvider overlaysProvider;
    SourceDotsProvider sourceDotsProvider;
    std::function<bool (int)> sourceDrop;
    std::function<void (juce::PopupMenu&)> extraMenuItems;

    bool routingActive = false;
    int routingSource = 0;
    juce::Colour routingColour;
    std::function<float()> routingGetDepth;
    std::function<void()> routingBegin;
    std::function<void (float)> routingSetDepth;
    std::function<void()> routingEnd;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    struct PendingAttachment
    {
        juce::AudioProcessorValueTreeState* state = nullptr;
        juce::String parameterId;
    };
    PendingAttachment pendingAttachment; // asked for while a value drag held the old one
    std::unique_ptr<juce::TextEditor> inlineEditor;
    juce::Rectangle<int> valueTextBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace corvel::widgets
