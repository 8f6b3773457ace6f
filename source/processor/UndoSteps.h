#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/MessageThreadParts.h"

#include <functional>
#include <vector>

namespace vantrel
{
/** Cuts the processor's undo history into one step per user action.

    The parameter tree hands parameter changes to the undo manager only when it flushes them, on
    its own timer, so a step boundary set with beginNewTransaction alone lands wherever that timer
    happens to be: edits made just before join the next step, and writes that set no boundary at
    all (a route made from a menu, a drop on a knob, a slot cleared) join whatever step is open.
    Here every boundary flushes the tree first, and the boundaries follow the host gestures that
    every user edit is wrapped in:

    - A gesture opens a step when none is open. The step closes once no gesture is held any more
      and the message loop has finished the event that made the edit, so everything one click, drop,
      key or menu choice writes (a route is three parameters, a cleared slot nineteen) is one step,
      and a drag is one step from press to release.
    - A Scope makes what is written while it lives one step at once, sealed when the scope ends, and
      never joined to what came before; it may name the step.
    - undo and redo seal the step being made first, so they take back exactly the last action.

    Gestures on other threads (a host's, a controller's) and gestures inside an Untracked scope open
    no step: their changes join the step the user is making, else they form one of their own until
    the next user action. Message thread only, except that gestures may arrive from anywhere.
    The undo manager and the call that ends a step later are the processor's message-thread parts. */
class UndoSteps : private juce::AudioProcessorListener
{
public:
    UndoSteps (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& tree, MessageThreadParts& parts);
    ~UndoSteps() override;

    /** What is written while one lives is one undo step (nested scopes join the outermost). */
    class Scope
    {
    public:
        explicit Scope (UndoSteps& steps, const juce::String& name = {});
        ~Scope();

    private:
        UndoSteps& steps;
        JUCE_DECLARE_NON_COPYABLE (Scope)
    };

    /** Gestures made while one lives (controller moves, say) open no step of their own. */
    class Untracked
    {
    public:
        explicit Untracked (UndoSteps& steps);
        ~Untracked();

    private:
        UndoSteps& steps;
        JUCE_DECLARE_NON_COPYABLE (Untracked)
    };

    /** Ends the step being made, so that nothing written later joins it. */
    void seal();

    /** True when there was a step to take back (or to make again) and it was done. */
    bool undo();
    bool redo();

    /** Runs as each user action begins (a gesture on the message thread, a Scope) and before each
        undo and redo, before anything is written: the processor puts back a sound a preview holds
        aside, so the action and its step are made on the user's own sound. */
    std::function<void()> beforeUserAction;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    /** Closes the step once no gesture or scope holds it open any more. */
    void closeWhenDone();

    bool step (bool forward);
    bool tracksGesturesNow() const;
    void flush();
    void open (const juce::String& name);
    void close();
    /** Puts the tree back in step with the parameters after an undo or redo without recording it. */
    void absorbEcho();

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager& undoManager;
    MessageThreadParts::Update& stepEnd;
    // Message thread only: gestures from any other thread are left out before these are read.
    std::vector<bool> held; // per parameter index: a gesture is open
    int heldGestures = 0, openScopes = 0, untrackedScopes = 0;
    bool stepOpen = false;

    JUCE_DECLARE_NON_COPYABLE (UndoSteps)
};
} // namespace vantrel
