/*
 * Owns a call-out box and its content together, so both are deleted at once by the next show, by
 * close or with the owner, rather than later from the message loop.
 */
#include "corvel/widgets/OwnedCallOut.h"

namespace corvel::widgets
{
OwnedCallOut::~OwnedCallOut() { close(); }

void OwnedCallOut::show (std::unique_ptr<juce::Component> newContent, juce::Rectangle<int> area, juce::Component* parent)
{
    close();
    if (newContent == nullptr)
        return;
    content = std::move (newContent);
    box = std::make_unique<juce::CallOutBox> (*content, area, parent);
    box->setVisible (true);
    // Modal without deletion on dismissal, so a dismissed box stays owned here.
    box->enterModalState (true);
}

void OwnedCallOut::close()
{
    // The box first: it holds the content as a child.
    box.reset();
    content.reset();
}

juce::Component* OwnedCallOut::getShownContent() const noexcept
{
    return box != nullptr && box->isVisible() ? content.get() : nullptr;
}
} // namespace corvel::widgets
