#pragma once

// Finding what the editor put up: dialogs, their buttons and fields, toasts (components of a
// type: overlays_test::findFirst).

#include "corvel/widgets/Toast.h"
#include "widgets/overlays/OverlayTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantrel::test
{
/** The first showing button with this text, or null. */
inline juce::Button* findButton (juce::Component& root, const juce::String& text)
{
    if (auto* button = dynamic_cast<juce::Button*> (&root); button != nullptr && button->getButtonText() == text && button->isShowing())
        return button;
    for (auto* child : root.getChildren())
        if (auto* found = findButton (*child, text))
            return found;
    return nullptr;
}

/** The texts of the toasts over the component, oldest first. */
inline juce::StringArray toastTexts (juce::Component& parent)
{
    juce::StringArray texts;
    for (auto* child : parent.getChildren())
        if (auto* toast = dynamic_cast<corvel::widgets::Toast*> (child))
            texts.add (toast->getText());
    return texts;
}

/** Runs a popup menu's item of that text (in a submenu too); false when it is missing or disabled. */
inline bool runMenuItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();
        if (item.text == text && item.subMenu == nullptr)
        {
            if (! item.isEnabled || ! item.action)
                return false;
            item.action();
            return true;
        }
    }
    return false;
}
} // namespace vantrel::test
