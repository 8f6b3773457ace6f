#pragma once

#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

namespace vantrel::ui::presenters
{
/** Plays a candidate preset for 1.7 seconds: the processor holds the user's sound aside and
    plays the candidate's, one held note sounds until 0.9 seconds, and then, once what still rings
    has faded out in the candidate's own sound, everything the user had comes back as it was:
    parameters, macros, pattern, the hold latch and the pattern loop (MIDI learn, identity, the
    unsaved-changes state and the undo history are never touched). Saves and host states taken
    meanwhile hold the user's sound. A load, a restore or a user action while the preview runs or
    fades (from anywhere: header, picker, file, host) puts the user's sound back first and ends the
    preview. Nothing starts, and nothing claims to play, while no blocks are being rendered.
    Message thread only. */
class PresetPreviewController : private juce::Timer
{
public:
    enum State
    {
        unavailable = 0,
        ready = 1,
        playing = 2
    };

    explicit PresetPreviewController (VantrelAudioProcessor& processor);
    ~PresetPreviewController() override;

    /** The entry to preview, copied (a rescan may replace the catalogue's entries). A different
        entry ends a running preview first; the same one again leaves it playing. */
    void setEntry (const PresetEntry* entry);

    void start();
    /** Ends a preview; the user's sound comes back at a later tick, when the fade is over (or
        when no block has been rendered for a while: nothing rings then). */
    void stop();
    /** Ends a preview and puts the user's sound back now, for a caller that needs it at once (a
        load over it, the editor closing); what rings is cut short by the fade in the user's
        sound. */
    void stopAndRestoreNow();
    State getState() const noexcept { return state; }
    int getNote() const noexcept { return note; }

    /** Called at the end of every stop. */
    std::function<void()> onStateChanged;

    /** The clock in milliseconds (tests step it; the default is the high-resolution counter). */
    void setClock (std::function<double()> clock);
    /** The timed note-off and end, and the restore after the fade; the timer calls it 30 times
        a second. */
    void tick();

    /** Whether blocks are being rendered: without them a preview neither starts nor plays on. */
    bool audioIsRunning();

    /** The note a preview plays for these tags: the first tag naming a kind of sound decides. */
    static int noteForTags (const std::vector<juce::String>& tags);

    static constexpr double noteOffMs = 900.0, endMs = 1700.0;
    /** A fade that has not ended after this long, over at least two blocks, was cut short by a
        reset that stops at once. */
    static constexpr double longestFadeWaitMs = 200.0;
    static constexpr float velocity = 0.86f;

private:
    void timerCallback() override { tick(); }
    bool entryAvailable() const noexcept { return entry.has_value() && entry->available; }
    void restoreOnceFaded();
    void restoreNow();
    /** The user's sound, hold latch and pattern loop come back, unless something else put the
        sound back already. */
    void endSwap();

    VantrelAudioProcessor& processor;
    std::optional<PresetEntry> entry;
    State state = unavailable;

    // What the preview changed besides the sound the processor holds aside, valid while `swapped`.
    bool swapped = false;
    bool savedHold = false, savedLoop = false;
    // A stopped preview's restore, waiting for the fade it queued.
    bool restorePending = false;
    std::uint32_t fadesAtStop = 0, blocksAtStop = 0;
    double stopTimeMs = 0.0;

    std::function<double()> clock;
    double startTimeMs = 0.0;
    int note = -1;
    bool noteReleased = false, noteStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPreviewController)
};
} // namespace vantrel::ui::presenters
