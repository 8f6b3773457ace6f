/*
 * Implements MouseScript, which hands mouse events straight to one component's handlers and keeps
 * the press state that every event carries between calls. Also implements a depth-first button
 * search and the count of active modal components. Call press before drag or release, since press
 * sets the press position, time and held buttons that later events report.
 */
#include "widgets/overlays/OverlayTestSupport.h"

namespace overlays_test
{
juce::MouseEvent MouseScript::event (juce::Point<float> position, juce::ModifierKeys mods, int clicks) const
{
    // The event and originating components are both the target, so positions stay in its local
    // coordinates. The press position, press time, click count and moved flag come from the
    // script's state.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, juce::Time::getCurrentTime(),
                             downPosition, downTime, clicks, moved);
}

void MouseScript::press (juce::Point<float> position, juce::ModifierKeys mods)
{
    held = mods;
    downPosition = last = position;
    downTime = juce::Time::getCurrentTime();
    moved = false;
    component.mouseDown (event (position, held));
}

void MouseScript::drag (juce::Point<float> position)
{
    // Once the pointer leaves the press position, moved stays true even if the pointer later
    // returns there.
    moved = moved || position != downPosition;
    last = position;
    component.mouseDrag (event (position, held));
}

void MouseScript::release (juce::Point<float> position)
{
    last = position;
    // A release reports the button that went up among the modifiers, as the framework does.
    component.mouseUp (event (position, held));
    // Cleared after the event, so a later exit with buttonDown reports no buttons.
    held = juce::ModifierKeys();
}

void MouseScript::move (juce::Point<float> position)
{
    last = position;
    component.mouseMove (event (position, juce::ModifierKeys()));
}

void MouseScript::exit (juce::Point<float> position, bool buttonDown)
{
    component.mouseExit (event (position, buttonDown ? held : juce::ModifierKeys()));
}

void MouseScript::doubleClick (juce::Point<float> position)
{
    // Only the position is updated. The earlier press time and moved flag are kept, and the event
    // claims the left button with a count of two.
    downPosition = last = position;
    component.mouseDoubleClick (event (position, juce::ModifierKeys::leftButtonModifier, 2));
}

void MouseScript::wheel (float deltaX, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    // The wheel event is placed wherever the last gesture left the pointer.
    component.mouseWheelMove (event (last, juce::ModifierKeys()), details);
}

void MouseScript::click (juce::Point<float> position, juce::ModifierKeys mods)
{
    press (position, mods);
    release (position);
}

juce::Button* findButton (juce::Component& root, const juce::String& text)
{
    // The root is checked before its children, so a matching root wins over any descendant.
    if (auto* b = dynamic_cast<juce::Button*> (&root); b != nullptr && b->getButtonText() == text)
        return b;
    for (auto* child : root.getChildren())
        if (auto* found = findButton (*child, text))
            return found;
    return nullptr;
}

int activeModalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}
} // namespace overlays_test
