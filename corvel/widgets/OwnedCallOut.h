#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvel::widgets
{
/** A call-out box and its content, owned by whatever opened it. Dismissing it (a click outside,
    Escape) only hides it; it is deleted at the next show, at close() or with its owner, at once.
    The framework's own asynchronous call-out is deleted later from the message loop, which can be
    after what its content is attached to has gone. */
class OwnedCallOut
{
public:
    OwnedCallOut() = default;
    ~OwnedCallOut();

    /** Closes the open one, then shows this content pointing at the area (in the parent's
        coordinates; on the desktop, in screen coordinates, without a parent). */
    void show (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area, juce::Component* parent);
    void close();

    /** The content while the call-out shows, else null. */
    juce::Component* getShownContent() const noexcept;
    juce::CallOutBox* getBox() const noexcept { return box.get(); }

private:
    std::unique_ptr<juce::Component> content;
    std::unique_ptr<juce::CallOutBox> box;

    JUCE_DECLARE_NON_COPYABLE (OwnedCallOut)
};
} // namespace corvel::widgets
