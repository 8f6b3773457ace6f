/*
 * A transient notice component that is added to a parent, shown near its bottom centre, and that
 * pushes earlier notices upward. show allocates the toast, fades it in, and schedules scheduleFade
 * after its duration plus the fade. scheduleFade fades it out once, then schedules
 * requestDeletion, which deletes it on the message loop. Both delays go through a single file-wide
 * scheduler, which setDelayedCall can swap for all toasts at once. Every step holds a SafePointer,
 * so a toast deleted early by its parent just makes the pending steps do nothing.
 */
#include "corvel/widgets/Toast.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"

namespace corvel::widgets
{
namespace
{
/** A notice read out like a tooltip: its text, and nothing to do. */
class ToastAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    // The tooltip role presents the notice as information, with no actions.
    ToastAccessibilityHandler (Toast& toast)
        : juce::AccessibilityHandler (toast, juce::AccessibilityRole::tooltip), owner (toast)
    {
    }

    juce::String getTitle() const override { return owner.getText(); }
    juce::String getDescription() const override { return owner.getText(); }

private:
    Toast& owner;
};

void callAfterDelayOnTheTimer (int milliseconds, std::function<void()> call)
{
    juce::Timer::callAfterDelay (milliseconds, std::move (call));
}

// This one scheduler is shared by every toast, and it is the JUCE timer delay unless it has been
// replaced.
Toast::DelayedCall delayedCall = callAfterDelayOnTheTimer;
} // namespace

void Toast::setDelayedCall (DelayedCall scheduler) noexcept
{
    // Passing null restores the timer-based scheduler.
    delayedCall = scheduler != nullptr ? scheduler : callAfterDelayOnTheTimer;
}

// A negative duration is clamped to 0, so the notice fades as soon as the fade-in ends.
Toast::Toast (juce::String t, Tone toneToUse, int duration)
    : text (std::move (t)), tone (toneToUse), durationMs (juce::jmax (0, duration))
{
    // Clicks pass through to whatever lies beneath, and the toast never takes keyboard focus.
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
    setWantsKeyboardFocus (false);
    setTitle (text);
    setDescription (text);
}

Toast::~Toast() = default;

juce::Component::SafePointer<Toast> Toast::show (juce::Component& parent, juce::String text, Tone tone,
                                                 int durationMs)
{
    // Every existing toast in the parent moves up by stackStep, so after three calls the first one
    // sits two steps above the newest.
    for (auto* child : parent.getChildren())
        if (auto* older = dynamic_cast<Toast*> (child))
            older->setTopLeftPosition (older->getX(), older->getY() - stackStep);

    auto* toast = new Toast (std::move (text), tone, durationMs);
    parent.addAndMakeVisible (toast);
    // The toast is centred horizontally, with its top edge bottomOffset above the parent's bottom.
    toast->setBounds (parent.getWidth() / 2 - width / 2, parent.getHeight() - bottomOffset, width, height);

    toast->setAlpha (0.0f);
    // The bounds are unchanged; only the alpha animates from 0 to 1 over fadeMs.
    juce::Desktop::getInstance().getAnimator().animateComponent (toast, toast->getBounds(), 1.0f, fadeMs, false,
                                                                 1.0, 1.0);

    juce::Component::SafePointer<Toast> safe (toast);
    // Counting fadeMs as well means the notice stays fully shown for its whole duration after the
    // fade-in.
    delayedCall (toast->durationMs + fadeMs,
                 [safe]
                 {
                     if (auto* t = safe.getComponent())
                         t->scheduleFade();
                 });
    return safe;
}

void Toast::scheduleFade()
{
    // The flag makes a second call do nothing, so the fade and the deletion are scheduled at most
    // once.
    if (fading)
        return;
    fading = true;

    juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMs);
    // The animator carries the visible fade, while the toast itself is hidden at once.
    setVisible (false);

    juce::Component::SafePointer<Toast> safe (this);
    // Deletion waits until the fade has had fadeMs to run.
    delayedCall (fadeMs,
                 [safe]
                 {
                     if (auto* t = safe.getComponent())
                         t->requestDeletion();
                 });
}

void Toast::requestDeletion()
{
    juce::Component::SafePointer<Toast> safe (this);
    // Deletion is posted to the message loop rather than done inside the scheduler's callback. If
    // the toast is already gone, the SafePointer yields null, and deleting null does nothing.
    juce::MessageManager::callAsync ([safe] { delete safe.getComponent(); });
}

juce::Colour Toast::colourForTone (Tone tone)
{
    const auto& theme = Theme::current();
    switch (tone)
    {
        case success: return theme.colour (ColourRole::accentPrimary);
        case warning: return theme.colour (ColourRole::semanticWarn);
        case error: return theme.colour (ColourRole::semanticError);
        case info:
        // info, and any value not listed, use the primary text colour.
        default: return theme.colour (ColourRole::textPrimary);
    }
}

void Toast::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    paint::drawShadow (g, bounds, ShadowLevel::md, 4.0f);
    paint::drawRoleSurface (g, bounds, ColourRole::surfaceRaised, 4.0f, ColourRole::borderSubtle, 1.0f);

    // The text is inset by 16 on each side, and the width is clamped at 0 so a very narrow toast
    // never gets a negative area.
    const juce::Rectangle<float> area (16.0f, 0.0f, juce::jmax (0.0f, bounds.getWidth() - 32.0f),
                                       juce::jmax (0.0f, bounds.getHeight()));
    typography::drawText (g, TextStyle::body, text, area, colourForTone (tone), juce::Justification::centred);
}

std::unique_ptr<juce::AccessibilityHandler> Toast::createAccessibilityHandler()
{
    return std::make_unique<ToastAccessibilityHandler> (*this);
}
} // namespace corvel::widgets
