#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::widgets
{
/** A chip standing for a modulation source: a coloured dot, the source's label and, when
    draggable, a dotted grip. Dragging it starts a drag-and-drop of the source (inside the enclosing
    drag-and-drop container); a click, Return or Space asks to choose a destination. What a drop or
    a choice means is the owner's business, through the callbacks. */
class SourceChip : public juce::Component, public juce::TooltipClient
{
public:
    SourceChip (const juce::String& sourceId, const juce::String& label);
    ~SourceChip() override;

    void setSource (const juce::String& sourceId, const juce::String& label, const juce::String& detail,
                    juce::Colour colour, bool muted);

    void setOnChoose (std::function<void()> callback);
    void setDragCallbacks (std::function<void (const juce::String&, juce::Colour)> onDragStart,
                           std::function<void()> onDragEnd);

    /** Builds the drag description from the source identifier; without one the description is the
        identifier itself. */
    void setDragDescriptionProvider (std::function<juce::var (const juce::String&)> provider);

    void setDraggable (bool shouldBeDraggable);
    void setCompact (bool shouldBeCompact);

    const juce::String& getSourceId() const noexcept { return sourceId; }
    const juce::String& getLabel() const noexcept { return label; }
    juce::Colour getColour() const noexcept { return colour; }
    bool isDraggable() const noexcept { return draggable; }
    bool isMuted() const noexcept { return muted; }
    const juce::String& getDescription() const noexcept { return description; }

    /** The image shown under the pointer while dragging. */
    juce::Image createDragImage() const;

    /** The description a drag of this chip carries. */
    juce::var makeDragDescription() const;

    juce::String getTooltip() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Runs the choose callback, if any; the chip may be gone afterwards. */
    void runChoose();

private:
    void refreshDescription();

    juce::String sourceId;
    juce::String label;
    juce::String detail;
    juce::Colour colour { juce::Colours::transparentBlack };
    bool muted = false;
    bool draggable = true;
    bool compact = false;
    bool dragStarted = false;
    bool hovered = false;
    bool pressed = false;
    std::function<void()> onChoose;
    std::function<void (const juce::String&, juce::Colour)> onDragStart;
    std::function<void()> onDragEnd;
    std::function<juce::var (const juce::String&)> dragDescriptionProvider;
    juce::String description;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceChip)
};
} // namespace corvel::widgets
