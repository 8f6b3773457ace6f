#include "corvel/widgets/MenuFrom.h"

namespace corvel::widgets
{
void showMenuFrom (juce::Component& shownFrom, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                   std::function<void (int)> onResult)
{
    menu.setLookAndFeel (&shownFrom.getLookAndFeel());
    // A menu in a window of its own leaves what it covered to be redrawn by the window below, as
    // the display tells it: a display without a compositor may tell it late, and a window drawn
    // through OpenGL may not redraw for it at all. The window it was shown from redraws at once.
    menu.showMenuAsync (options, [from = juce::Component::SafePointer<juce::Component> (&shownFrom),
                                  onResult = std::move (onResult)] (int result)
    {
        if (auto* component = from.getComponent())
            component->getTopLevelComponent()->repaint();
        if (onResult)
            onResult (result);
    });
}
} // namespace corvel::widgets
