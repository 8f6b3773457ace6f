/*
 * Lays out and switches the five pages. The constructor adds every page and the phrase strip as
 * children, and updateVisibility shows only the page whose index is in `page`, plus the strip on
 * pages 1 and 2. setPage changes that index, reapplies visibility and moves keyboard focus to the
 * page now showing. Layout gives the canvas, effects and matrix pages the whole area and places
 * the macros and play pages below the strip.
 */
#include "ui/WorkspaceHost.h"

namespace vantrel::ui::views
{
namespace
{
// Pixel sizes used by resized: the strip's height and the gap left under it before the macros and
// play pages.
constexpr int phraseStripHeight = 76;
constexpr int stripGap = 16;
} // namespace

WorkspaceHost::WorkspaceHost (VantrelAudioProcessor& processor, const PageServices& services)
    : canvas (std::make_unique<SingleCanvasView> (processor, services)),
      macros (processor),
      playOverlay (processor, services.overlayParent),
      fxPage (processor),
      matrixPage (processor),
      phraseStrip (processor)
{
    for (auto* child : { static_cast<juce::Component*> (canvas.get()), static_cast<juce::Component*> (&macros),
                         static_cast<juce::Component*> (&playOverlay), static_cast<juce::Component*> (&fxPage),
                         static_cast<juce::Component*> (&matrixPage), static_cast<juce::Component*> (&phraseStrip) })
        if (child != nullptr)
            addAndMakeVisible (*child);
    // Applied once here so that only page 0 (the starting value of `page`) is visible at first.
    updateVisibility();
}

WorkspaceHost::~WorkspaceHost() = default;

juce::Component* WorkspaceHost::getPageComponent (int p) const
{
    switch (p)
    {
        case 0: return canvas.get();
        // The method is const but returns pointers that callers may change, hence the const_casts.
        case 1: return const_cast<widgets::MacrosSlideOut*> (&macros);
        case 2: return const_cast<widgets::PlayOverlay*> (&playOverlay);
        case 3: return const_cast<widgets::FxPage*> (&fxPage);
        case 4: return const_cast<widgets::MatrixPage*> (&matrixPage);
        default: return nullptr;
    }
}

void WorkspaceHost::setPage (int newPage)
{
    // The early return keeps a repeated selection from reapplying visibility and pulling keyboard
    // focus back to the page.
    if (newPage == page)
        return;
    page = newPage;
    updateVisibility();
    focusActivePage();
}

void WorkspaceHost::updateVisibility()
{
    for (int p = 0; p < 5; ++p)
        if (auto* component = getPageComponent (p))
            component->setVisible (p == page);
    // The strip is shown or hidden by its own rule, since getPageComponent never returns it.
    phraseStrip.setVisible (page == 1 || page == 2);
    repaint();
}

void WorkspaceHost::focusActivePage()
{
    if (auto* component = getPageComponent (page))
        component->grabKeyboardFocus();
}

juce::Rectangle<int> WorkspaceHost::cutoffTargetBounds() const
{
    if (canvas == nullptr)
        return {};
    const auto target = canvas->cutoffTargetBounds();
    // An empty target stays empty rather than becoming a zero-sized rectangle moved to the canvas
    // position.
    return target.isEmpty() ? juce::Rectangle<int>() : target + canvas->getPosition();
}

void WorkspaceHost::resized()
{
    const auto full = getLocalBounds();
    juce::Rectangle<int> strip, rest = full;
    if (full.getWidth() > 0 && full.getHeight() > 0)
    {
        // For example, a 600-pixel-tall host gives the strip y 0..76, drops the 16-pixel gap and
        // leaves rest at y 92, 508 high. At 80 pixels, rest is only 4 high, so no gap is taken.
        strip = rest.removeFromTop (juce::jmin (full.getHeight(), phraseStripHeight));
        if (rest.getHeight() > stripGap)
            rest.removeFromTop (stripGap);
    }

    phraseStrip.setBounds (strip);
    if (canvas != nullptr)
        canvas->setBounds (full);
    fxPage.setBounds (full);
    matrixPage.setBounds (full);
    macros.setBounds (rest);
    playOverlay.setBounds (rest);
}
} // namespace vantrel::ui::views
