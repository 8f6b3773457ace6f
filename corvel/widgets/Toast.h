#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::widgets
{
/** A short notice near the bottom of a parent: it fades in, stays for a while, fades out and
    deletes itself. Newer toasts appear at the bottom and push the older ones up. It takes neither
    clicks nor focus, so the controls under it stay usable.

    The toast is a child of the parent but not owned by it. Every deferred step checks that the
    toast still exists, so the caller may delete it early through the returned pointer, and a toast
    whose parent goes first is simply left without one until it deletes itself. */
class Toast : public juce::Component
{
public:
    enum Tone
    {
        info = 0,
        success = 1,
        warning = 2,
        error = 3
    };

    static constexpr int width = 452;
    static constexpr int height = 48;
    static constexpr int bottomOffset = 72; // top edge above the parent's bottom
    static constexpr int stackStep = 56;
    static constexpr int fadeMs = 240;

    static juce::Component::SafePointer<Toast> show (juce::Component& parent, juce::String text, Tone tone,
                                                     int durationMs);

    ~Toast() override;

    const juce::String& getText() const noexcept { return text; }
    Tone getTone() const noexcept { return tone; }
    int getDurationMs() const noexcept { return durationMs; }
    bool isFadingOut() const noexcept { return fading; }

    /** Schedules a one-shot call after a delay. The toast's two timed steps (the fade-out after the
        shown time, the deletion after the fade) go through it: juce::Timer::callAfterDelay unless
        a test has set its own clock (nullptr restores the timer). Message thread only. */
    using DelayedCall = void (*) (int milliseconds, std::function<void()> call);
    static void setDelayedCall (DelayedCall scheduler) noexcept;

    /** The text colour of a tone; unknown tones read as info. */
    static juce::Colour colourForTone (Tone tone);

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    Toast (juce::String text, Tone tone, int durationMs);

    void scheduleFade();
    void requestDeletion();

    juce::String text;
    Tone tone = info;
    int durationMs = 0;
    bool fading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toast)
};
} // namespace corvel::widgets
