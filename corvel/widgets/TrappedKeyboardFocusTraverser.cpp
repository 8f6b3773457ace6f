/*
 * Restricts the framework traverser's focus order to one panel. Each query lets the base class
 * collect candidates from a root inside the panel, then drops any outside it. Next and previous
 * step through that filtered list and wrap around at its ends.
 */
#include "corvel/widgets/TrappedKeyboardFocusTraverser.h"

#include <algorithm>

namespace corvel::widgets
{
TrappedKeyboardFocusTraverser::TrappedKeyboardFocusTraverser (juce::Component& p) : panel (&p) {}

bool TrappedKeyboardFocusTraverser::isInside (const juce::Component* component) const
{
    auto* p = panel.getComponent();
    return p != nullptr && component != nullptr && (component == p || p->isParentOf (component));
}

juce::Component* TrappedKeyboardFocusTraverser::rootFor (juce::Component* component) const
{
    // A parent outside the panel, or null, is replaced by the panel, so the search never starts
    // above it.
    return isInside (component) ? component : panel.getComponent();
}

std::vector<juce::Component*> TrappedKeyboardFocusTraverser::getAllComponents (juce::Component* parentComponent)
{
    if (panel == nullptr)
        return {};

    auto all = juce::KeyboardFocusTraverser::getAllComponents (rootFor (parentComponent));
    // Keeps only the panel itself and its descendants.
    all.erase (std::remove_if (all.begin(), all.end(), [this] (juce::Component* c) { return ! isInside (c); }),
               all.end());
    return all;
}

juce::Component* TrappedKeyboardFocusTraverser::getDefaultComponent (juce::Component* parentComponent)
{
    if (panel == nullptr)
        return nullptr;

    auto* root = rootFor (parentComponent);
    // The framework's default choice is used only if it lies inside the panel; otherwise the first
    // non-null candidate is used.
    if (auto* framework = juce::KeyboardFocusTraverser::getDefaultComponent (root); isInside (framework))
        return framework;

    for (auto* c : getAllComponents (root))
        if (c != nullptr)
            return c;

    return nullptr;
}

juce::Component* TrappedKeyboardFocusTraverser::step (juce::Component* current, int direction)
{
    if (panel == nullptr)
        return nullptr;

    const auto all = getAllComponents (panel.getComponent());
    if (all.empty())
        return nullptr;

    // Focus that is not in the list, including null, moves to the first component.
    const auto found = std::find (all.begin(), all.end(), current);
    if (found == all.end())
        return all.front();

    const auto size = static_cast<int> (all.size());
    const auto index = static_cast<int> (std::distance (all.begin(), found));
    // Adding size before the modulo keeps the index non-negative: stepping back from index 0 of 5
    // gives (0 - 1 + 5) % 5 = 4, the last.
    return all[static_cast<size_t> ((index + direction + size) % size)];
}

juce::Component* TrappedKeyboardFocusTraverser::getNextComponent (juce::Component* current)
{
    return step (current, 1);
}

juce::Component* TrappedKeyboardFocusTraverser::getPreviousComponent (juce::Component* current)
{
    return step (current, -1);
}
} // namespace corvel::widgets
