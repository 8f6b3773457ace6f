#include "corvel/widgets/PendingFocus.h"

namespace corvel::widgets
{
namespace
{
/** Watches the focus until it first leaves the component; when it went elsewhere in the window,
    outside the component's own parent, without a click since (the window handing the focus back
    to what it had before a menu opened), hands it back once. Owns itself. */
class PendingFocus final : private juce::FocusChangeListener, private juce::MouseListener
{
public:
    explicit PendingFocus (juce::Component& c) : target (&c)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    }

    ~PendingFocus() override
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
        juce::Desktop::getInstance().removeFocusChangeListener (this);
    }

private:
    void globalFocusChanged (juce::Component* focused) override
    {
        auto* component = target.getComponent();
        if (component != nullptr && focused == component)
            return; // it has the focus: keep watching until the focus first leaves it
        if (component != nullptr && focused != nullptr && component->isShowing() && ! clickedSince()
            && focused->getTopLevelComponent() == component->getTopLevelComponent()
            && ! isAround (*component, *focused))
        {
            // A text field keeps what was selected in it, so typing still replaces the name.
            auto* field = dynamic_cast<juce::TextEditor*> (component);
            const auto selection = field != nullptr ? field->getHighlightedRegion() : juce::Range<int>();
            component->grabKeyboardFocus();
            if (field != nullptr)
                field->setHighlightedRegion (selection);
        }
        delete this;
    }

    // The focus moved to a neighbour by keyboard (Tab within a dialog) rather than handed back.
    static bool isAround (juce::Component& component, juce::Component& focused)
    {
        auto* parent = component.getParentComponent();
        return parent != nullptr && parent->isParentOf (&focused);
    }

    void mouseDown (const juce::MouseEvent&) override { clicked = true; }
    bool clickedSince() const { return clicked; }

    juce::Component::SafePointer<juce::Component> target;
    bool clicked = false;
};
} // namespace

void grabKeyboardFocusWhenActive (juce::Component& component)
{
    component.grabKeyboardFocus();
    if (component.isShowing())
        new PendingFocus (component);
}
} // namespace corvel::widgets
