#pragma once

#include "corvel/widgets/Knob.h"
#include "corvel/widgets/ModulationMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvel::widgets
{
/** The library's compact value field: a slider drawn as a labelled value (and, in two kinds, as a
    small fader) that is changed by dragging, takes a typed value on double-click and is a
    modulation destination like the knob, with the same context menu, drops and depth item.

    Kinds 0 to 3 drag by speed (vertical movement, shift for a tenth of the speed); kind 4 is a
    horizontal fader and kind 5 a vertical one, both jumping to the mouse.

    It looks modulated (value bullet and colour, source dots) only while its destination has a
    route, that is while the describe hook gives a non-empty summary. */
class ScrubField : public juce::Slider, public juce::DragAndDropTarget
{
public:
    enum Kind : int
    {
        valueOnly = 0,
        labelled = 1, // also any number other than 0, 2, 3, 4, 5
        labelledShort = 2,
        stacked = 3,
        horizontalFader = 4,
        verticalFader = 5
    };

    using ValueFormatter = std::function<juce::String (double)>;
    using ValueParser = std::function<std::optional<double> (const juce::String&)>;

    explicit ScrubField (int kind = labelled, bool bipolar = false);
    ~ScrubField() override;

    static juce::Rectangle<int> defaultSizeForKind (int kind);

    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    void setLabel (const juce::String& label);
    const juce::String& getLabel() const noexcept { return label; }

    /** The base tooltip; the shown one adds the route summary. */
    void setTooltipText (const juce::String& text);

    /** The shown tooltip, composed when asked so the route summary is never stale. */
    juce::String getTooltip() override;

    /** An empty formatter restores the two-decimal default. */
    void setValueFormatter (ValueFormatter formatter);

    /** Reads typed and pasted text in place of the library's parser; no value rejects the text. */
    void setValueParser (ValueParser parser);

    void setModulationSources (juce::StringArray sourceNames, std::function<void (int)> onAssign);
    void setMidiLearnCallback (std::function<void()> onMidiLearn);
    void setRevealInMatrixCallback (std::function<void()> onReveal);
    void setSourceDropCallback (std::function<void (int)> onDrop);
    void setModulationDescription (std::function<juce::String()> describe, std::function<void()> remove);
    void setDepthCallbacks (std::function<float()> getDepth, std::function<void()> onGestureBegin,
                            std::function<void (float)> setDepth, std::function<void()> onGestureEnd);
    void setModulationColourProvider (std::function<juce::Colour()> provider);
    void setSourceDotsProvider (Knob::SourceDotsProvider provider);

    void setMidiLearnActive (bool active);
    bool isMidiLearnActive() const noexcept { return midiLearnActive; }

    void setModulationDropEnabled (bool enabled);
    bool isModulationDropEnabled() const noexcept { return dropEnabled; }
    void setDropHighlight (bool highlighted, juce::Colour colour);
    bool isDropHighlighted() const noexcept { return dropHighlight; }
    bool isDragHovering() const noexcept { return dragHover; }

    /** True while the destination has a route (the describe hook gives a summary). */
    bool showsModulation() const;

    /** The value as shown: formatted, signed for a positive bipolar value, bulleted while
        modulated. */
    juce::String valueText() const;
    juce::String formatValue (double value) const;

    int getKind() const noexcept { return kind; }
    bool isBipolar() const noexcept { return bipolar; }
    bool isEditing() const noexcept { return editing; }
    juce::TextEditor* getInlineEditor() const noexcept { return inlineEditor.get(); }
    juce::Rectangle<int> getValueTextBounds() const noexcept { return valueTextBounds; }
    juce::Justification getEditJustification() const noexcept { return editJustification; }

    /** The context menu as the field would show it right now, and what choosing an item does. */
    juce::PopupMenu createContextMenu();
    void handleMenuResult (int itemId);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    static constexpr const char* modulationHintSuffix = "  -  click badge or right-click for depth";

private:
    /** Blinks the field while MIDI learn waits for a controller. */
    struct PulseTimer : juce::Timer
    {
        explicit PulseTimer (ScrubField& f) : field (f) {}
        void timerCallback() override;
        ScrubField& field;
    };

    enum class Press
    {
        none,
        value,
        other
    };

    void enterEditMode();
    void showContextMenu();
    void refreshTooltip();
    juce::String composeTooltip() const;
    void setValueAsGesture (double newValue);
    std::optional<double> parseText (const juce::String& text) const;
    bool isVelocityKind() const noexcept { return kind >= 0 && kind <= 3; }
    juce::Rectangle<int> innerBounds() const;
    juce::Rectangle<int> valueTextArea() const;
    void startedDragging() override;
    void stoppedDragging() override;

    int kind = labelled;
    bool bipolar = false;
    bool hover = false;
    bool pressed = false;
    bool editing = false;
    bool fine = false;
    bool midiLearnActive = false;
    bool dropEnabled = false;
    bool dragHover = false;
    bool dropHighlight = false;
    juce::Colour highlightColour;
    float phase = 0.0f;
    Press press = Press::none;
    bool valueGestureOpen = false;
    bool menuShowing = false;

    juce::String label;
    juce::String baseTooltip;
    ValueFormatter valueFormatter;
    ValueParser valueParser;
    juce::Rectangle<int> valueTextBounds;
    juce::Justification editJustification { juce::Justification::centred };

    ModulationHooks hooks;
    Knob::SourceDotsProvider sourceDotsProvider;
    std::function<void (int)> sourceDrop;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    std::unique_ptr<juce::TextEditor> inlineEditor;
    PulseTimer pulseTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrubField)
};
} // namespace corvel::widgets
