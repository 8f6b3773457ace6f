#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** A label over one field. The field is shown but not owned, and held weakly: a field deleted
    elsewhere simply disappears from the box. */
class FieldBox : public juce::Component
{
public:
    explicit FieldBox (const juce::String& label);
    ~FieldBox() override;

    /** Shows the component as the field (null for none); the previous field is removed as a child,
        not deleted. */
    void setField (juce::Component* field);
    juce::Component* getField() const noexcept { return field.getComponent(); }

    void setCompact (bool shouldBeCompact);
    bool isCompact() const noexcept { return compact; }

    void setLabel (const juce::String& text);
    void setLabelJustification (juce::Justification justification);

    juce::Rectangle<int> getLabelArea() const;
    juce::Rectangle<int> getFieldArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String label;
    juce::Justification labelJustification { juce::Justification::centredLeft };
    juce::Component::SafePointer<juce::Component> field;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FieldBox)
};
} // namespace corvel::widgets
