#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace corvel::widgets
{
/** A dropdown of choices: a framework combo box filling the component, filled from a choice
    parameter with its choices in capitals and bound to it, or filled by its owner.

    The box carries component properties that the product's look and feel reads to draw it:
    "corvel.compactChoice" and "vantrel.compactChoice" (compact style) and "corvel.headerChoice"
    (header style). */
class ChoiceDropdown : public juce::Component
{
public:
    /** The visible box; its popup lists the choices with the current one ticked and opens at least
        as wide as the box, one column, items as tall as the box. */
    class ContainedComboBox : public juce::ComboBox
    {
    public:
        explicit ContainedComboBox (ChoiceDropdown& owner);

        void showPopup() override;

        /** The menu the popup shows: the box's items with the selected one ticked (or those its
            owner's isItemTicked names), or a single disabled item saying there are no choices. */
        juce::PopupMenu buildPopupMenu();

    private:
        ChoiceDropdown& dropdown;

        JUCE_DECLARE_NON_COPYABLE (ContainedComboBox)
    };

    /** Filled from the parameter's choices (item ID = index + 1) and bound to it. A parameter that
        is missing or not a choice gives an empty box. */
    ChoiceDropdown (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                    const juce::String& label);

    /** An empty, unbound box that the owner fills. */
    explicit ChoiceDropdown (const juce::String& label);

    ~ChoiceDropdown() override;

    /** Which items the popup ticks, for a box whose items stand for things in use rather than
        one choice; unset: the selected item. */
    std::function<bool (int itemId)> isItemTicked;

    void addItem (const juce::String& text, int itemId);
    void clear();
    int getSelectedId() const;
    void setSelectedId (int itemId, juce::NotificationType notification = juce::sendNotificationAsync);
    void setJustification (juce::Justification justification);
    juce::ComboBox& getComboBox() noexcept { return *box; }

    void setCompact (bool compact);

    /** 0 normal, 1 header (text at the right). */
    void setStyle (int newStyle);
    int getStyle() const noexcept { return style; }

    /** Wide enough for the widest item in the style's font plus the arrow column. */
    int getIdealWidth() const;

    /** The ideal width for a widest item text of the given width (whole pixels). */
    static int idealWidthFor (int widestTextWidth, int style, bool compact);

    void resized() override;

private:
    void configureBox (const juce::String& label);

    std::unique_ptr<ContainedComboBox> box;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
    int style = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceDropdown)
};
} // namespace corvel::widgets
