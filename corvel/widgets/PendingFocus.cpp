#include "corvel/widgets/PendingFocus.h"

namespace corvel::widgets
{
namespace
{
/** Waits for the first focus change and then hands the focus to the component; owns itself. */
class PendingFocus final : private juce::FocusChangeListener
{
public:
    explicit PendingFocus (juce::Component& c) : target (&c) { juce::Desktop::getInstance().addFocusChangeListener (this); }

    ~PendingFocus() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

private:
    void globalFocusChanged (juce::Component* focused) override
    {
        if (auto* component = target.getComponent(); component != nullptr && focused != component && focused != nullptr
                                                       && component->isShowing()
                                                       && focused->getTopLevelComponent() == component->getTopLevelComponent())
            component->grabKeyboardFocus();
        delete this;
    }

    juce::Component::SafePointer<juce::Component> target;
};
} // namespace

void grabKeyboardFocusWhenActive (juce::Component& component)
{
    component.grabKeyboardFocus();
    if (component.hasKeyboardFocus (false) || ! component.isShowing())
        return;
    new PendingFocus (component);
}
} // namespace corvel::widgets
