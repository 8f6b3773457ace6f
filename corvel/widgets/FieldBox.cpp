/*
 * Places a painted label and one weakly held child field in either of two fixed stacks. Compact
 * mode puts a 24 px label at the top with the field right below it, at full width. The normal mode
 * leaves 32 px above the label and starts the field at 56 px, inset 12 px on each side. The field
 * is at most 48 px high in both modes, and short heights clamp every area to zero.
 */
#include "corvel/widgets/FieldBox.h"

#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"

namespace corvel::widgets
{
FieldBox::FieldBox (const juce::String& l) : label (l)
{
}

FieldBox::~FieldBox() = default;

void FieldBox::setField (juce::Component* newField)
{
    // Passing the current field again does nothing, so it is not removed and re-added.
    if (newField == field.getComponent())
        return;

    // The old field is only detached as a child; whoever created it still owns it.
    if (auto* old = field.getComponent())
        removeChildComponent (old);

    field = newField;
    if (newField != nullptr)
        addAndMakeVisible (newField);
    resized();
}

void FieldBox::setCompact (bool shouldBeCompact)
{
    if (compact == shouldBeCompact)
        return;
    compact = shouldBeCompact;
    resized();
    repaint();
}

void FieldBox::setLabel (const juce::String& text)
{
    label = text;
    repaint();
}

void FieldBox::setLabelJustification (juce::Justification justification)
{
    labelJustification = justification;
    repaint();
}

juce::Rectangle<int> FieldBox::getLabelArea() const
{
    const auto b = getLocalBounds();
    const int h = b.getHeight();
    if (compact)
        return { b.getX(), b.getY(), b.getWidth(), juce::jmin (h, 24) };
    // With a height of 100, the normal label sits at y 32 with a height of 24, and the field at y
    // 56 with min(44, 48) = 44.
    return { b.getX(), b.getY() + juce::jmin (h, 32), b.getWidth(), juce::jmax (0, juce::jmin (h - 32, 24)) };
}

juce::Rectangle<int> FieldBox::getFieldArea() const
{
    const auto b = getLocalBounds();
    const int h = b.getHeight();
    if (compact)
        return { b.getX(), b.getY() + juce::jmin (h, 24), b.getWidth(), juce::jmax (0, juce::jmin (h - 24, 48)) };
    // The inset of 12 on each side takes 24 from the width, clamped at zero.
    return { b.getX() + 12, b.getY() + juce::jmin (h, 56), juce::jmax (0, b.getWidth() - 24),
             juce::jmax (0, juce::jmin (h - 56, 48)) };
}

void FieldBox::paint (juce::Graphics& g)
{
    typography::drawText (g, TextStyle::label, label, getLabelArea().toFloat(),
                          Theme::current().colour (ColourRole::textMuted), labelJustification);
}

void FieldBox::resized()
{
    // The SafePointer is null once the field has been deleted elsewhere, so nothing is laid out
    // then.
    if (auto* f = field.getComponent())
        f->setBounds (getFieldArea());
}
} // namespace corvel::widgets
