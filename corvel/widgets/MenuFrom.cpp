#include "corvel/widgets/MenuFrom.h"

namespace corvel::widgets
{
void showMenuFrom (juce::Component& shownFrom, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                   std::function<void (int)> onResult)
{
    menu.setLookAndFeel (&shownFrom.getLookAndFeel());
    if (onResult)
        menu.showMenuAsync (options, std::move (onResult));
    else
        menu.showMenuAsync (options);
}
} // namespace corvel::widgets
