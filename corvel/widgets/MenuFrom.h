#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::widgets
{
/** Shows a menu drawn by the look and feel of the component it is shown from, submenus included.
    A menu window takes its look and feel when it is made, before it joins any parent, so a menu
    left to itself is drawn by the framework's default look and feel whatever its target or parent
    component. Every menu the library and its users open goes through here. */
void showMenuFrom (juce::Component& shownFrom, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                   std::function<void (int)> onResult = {});
} // namespace corvel::widgets
