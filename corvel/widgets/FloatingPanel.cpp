/*
 * Shows one content component, which it does not own, as a modal card over its parent, with an
 * optional dimmed background. open() fills the parent, remembers the focused component, shows the
 * panel, animates the entrance and enters the modal state. close() reverses this: it leaves the
 * modal state, fades out, hides the panel, restores focus and runs onClose as the very last step.
 * Escape and presses outside the card close the panel when their flags allow. The card bounds are
 * recomputed on demand from the panel size, the requested card size, the margin and the content
 * inset.
 */
#include "corvel/widgets/FloatingPanel.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/TrappedKeyboardFocusTraverser.h"

namespace corvel::widgets
{
FloatingPanel::FloatingPanel()
{
    setOpaque (false);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
    setAlwaysOnTop (true);
    setVisible (false);
    // The panel starts hidden and fully transparent; open() sets the starting alpha for its
    // entrance.
    setAlpha (0.0f);
    setTitle (accessibleTitle);
}

FloatingPanel::~FloatingPanel()
{
    // Never runs onClose: a panel deleted by its owner has nothing left to report.
    if (isCurrentlyModal (false))
        exitModalState (0);
    // Cancelling stops the animator from moving a component that is being destroyed.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
}

void FloatingPanel::setContent (juce::Component* newContent)
{
    if (newContent == content)
        return;

    // The old content is detached as a child, not deleted.
    if (content != nullptr)
        removeChildComponent (content);

    content = newContent;

    if (content != nullptr)
    {
        addAndMakeVisible (content);
        content->setBounds (getContentBounds());
    }
}

void FloatingPanel::setCardSize (int width, int height)
{
    // Negative sizes become 0, and a zero width or height makes the card take the whole free area.
    cardWidth = juce::jmax (0, width);
    cardHeight = juce::jmax (0, height);
    resized();
}

void FloatingPanel::setEntrance (int newEntrance)
{
    entrance = newEntrance;
}

void FloatingPanel::setAccessibleTitle (juce::String title)
{
    accessibleTitle = std::move (title);
    setTitle (accessibleTitle);
}

juce::Rectangle<int> FloatingPanel::getCardBounds() const
{
    const auto local = getLocalBounds();
    const auto w = local.getWidth();
    const auto h = local.getHeight();
    if (w <= 0 || h <= 0)
        return local;

    // The margin shrinks on small panels: a 200 by 120 panel uses at most 120 / 4 = 30.
    const auto m = juce::jmin (margin, juce::jmin (w, h) / 4);
    const juce::Rectangle<int> free (local.getX() + m, local.getY() + m, juce::jmax (0, w - 2 * m),
                                     juce::jmax (0, h - 2 * m));

    // When even the minimum card does not fit, the card takes the whole panel.
    if (free.getWidth() < minimumCardSize || free.getHeight() < minimumCardSize)
        return local;

    if (cardWidth == 0 || cardHeight == 0)
        return free;

    // The requested size plus the inset on both sides is clamped between the minimum and the free
    // area, then centred in it.
    const auto cw = juce::jlimit (minimumCardSize, free.getWidth(), cardWidth + 2 * contentInset);
    const auto ch = juce::jlimit (minimumCardSize, free.getHeight(), cardHeight + 2 * contentInset);
    return { free.getX() + (free.getWidth() - cw) / 2, free.getY() + (free.getHeight() - ch) / 2, cw, ch };
}

juce::Rectangle<int> FloatingPanel::getContentBounds() const
{
    const auto card = getCardBounds();
    return { card.getX() + contentInset, card.getY() + contentInset,
             juce::jmax (0, card.getWidth() - 2 * contentInset), juce::jmax (0, card.getHeight() - 2 * contentInset) };
}

bool FloatingPanel::isInWindow() const
{
    return getPeer() != nullptr || isOnDesktop();
}

void FloatingPanel::fillParent()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void FloatingPanel::open()
{
    if (isOpen)
        return;
    isOpen = true;

    fillParent();
    // The focused component is remembered so close() can return focus to it.
    previousFocus = juce::Component::getCurrentlyFocusedComponent();

    setVisible (true);
    const auto inWindow = isInWindow();
    toFront (inWindow);

    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation (this, false);

    // A fade starts transparent; a slide starts opaque and one full panel size off its final
    // position.
    setAlpha (entrance == fade ? 0.0f : 1.0f);
    // finalBounds is read after fillParent(), so every entrance ends exactly over the parent.
    const auto finalBounds = getBounds();
    switch (entrance)
    {
        case slideFromTop: setBounds (finalBounds.translated (0, -finalBounds.getHeight())); break;
        case slideFromBottom: setBounds (finalBounds.translated (0, finalBounds.getHeight())); break;
        case slideFromLeft: setBounds (finalBounds.translated (-finalBounds.getWidth(), 0)); break;
        case slideFromRight: setBounds (finalBounds.translated (finalBounds.getWidth(), 0)); break;
        default: break;
    }
    // All entrance types share this one animation to the final bounds at full alpha.
    animator.animateComponent (this, finalBounds, 1.0f, animationMs, false, 1.0, 0.0);

    // The panel takes focus with the modal state only when it is in a window; no callback is given
    // and it is not deleted on dismissal.
    enterModalState (inWindow, nullptr, false);

    if (inWindow)
    {
        if (content != nullptr)
            content->grabKeyboardFocus();
        else
            grabKeyboardFocus();
    }
}

void FloatingPanel::close()
{
    if (! isOpen)
        return;
    isOpen = false;

    // The modal state is exited only if the panel still holds it, for example after an earlier
    // exit by another path.
    if (isCurrentlyModal (false))
        exitModalState (0);

    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation (this, false);
    // fadeOut animates a proxy image of the panel, so the fade still shows after setVisible(false)
    // hides the panel itself.
    animator.fadeOut (this, animationMs);
    setVisible (false);

    // Focus listeners run inside the grab and could take this panel's parent (and the panel) away.
    const SafePointer<FloatingPanel> self (this);
    // Focus goes back only to a remembered component that is still in a window.
    if (auto* focus = previousFocus.get(); focus != nullptr && focus->getPeer() != nullptr)
        focus->grabKeyboardFocus();
    if (self == nullptr)
        return;
    previousFocus = nullptr;

    // Last step: the handler may delete this panel.
    auto handler = std::move (onClose);
    onClose = nullptr;
    if (handler)
        handler();
}

void FloatingPanel::mouseDown (const juce::MouseEvent& e)
{
    // Only presses on the panel itself arrive here: the dimmed area or the card's border.
    if (closesOnOutsideClick && ! getCardBounds().contains (e.getPosition()))
        close();
}

void FloatingPanel::parentHierarchyChanged()
{
    // A panel reparented while open refits to its new parent.
    if (isOpen)
        fillParent();
}

void FloatingPanel::parentSizeChanged()
{
    // Resizing the parent refits the panel even while it is closed.
    fillParent();
}

std::unique_ptr<juce::ComponentTraverser> FloatingPanel::createKeyboardFocusTraverser()
{
    return std::make_unique<TrappedKeyboardFocusTraverser> (*this);
}

void FloatingPanel::paint (juce::Graphics& g)
{
    // The dimming is one fill under the card: pieces around the card would each blend their shared
    // edges at a scaled size, leaving seams across the whole panel.
    if (dimsBackground)
        g.fillAll (Theme::current().colour (ColourRole::surfaceBase).withAlpha (dimAlpha));

    const auto card = getCardBounds();
    if (! card.isEmpty())
        paint::drawFloatingSurface (g, card.toFloat(), SurfaceKind::surfacePopup, 8.0f, 1.0f);
}

bool FloatingPanel::keyPressed (const juce::KeyPress& key)
{
    if (closesOnEscape && key.isKeyCode (juce::KeyPress::escapeKey))
    {
        close(); // may delete this panel
        // Returns at once without touching members, because close() may have deleted the panel.
        return true;
    }
    return false;
}

void FloatingPanel::resized()
{
    if (content != nullptr)
        content->setBounds (getContentBounds());
}

void FloatingPanel::inputAttemptWhenModal()
{
    // Input aimed at other components while this panel is modal counts as an outside click.
    if (closesOnOutsideClick)
        close();
}
} // namespace corvel::widgets
