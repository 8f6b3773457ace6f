#pragma once

#include "corvel/widgets/Toast.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantrel::ui
{
/** Shows a short notice over the editor's scaled content for that many milliseconds. */
using ToastCallback = std::function<void (const juce::String& text, corvel::widgets::Toast::Tone tone, int durationMs)>;

/** What the editor hands the pages when it makes them, so that no page looks up the editor: a way
    to show a toast and the component that holds call-outs and dialogs (the scaled content, which
    outlives every page). Either may be empty: a page made on its own then toasts nothing and puts
    its call-outs and dialogs on its own top-level component. */
struct PageServices
{
    ToastCallback showToast;
    juce::Component* overlayParent = nullptr;
};

/** Where a component's call-outs and dialogs go: the overlay parent when there is one, else the
    component's top-level component (the component itself while it has no parent). */
inline juce::Component* overlayParentFor (juce::Component& component, juce::Component* overlayParent)
{
    return overlayParent != nullptr ? overlayParent : component.getTopLevelComponent();
}
} // namespace vantrel::ui
