#include "processor/UndoSteps.h"

namespace vantrel
{
namespace
{
// A user action begins: before it writes anything (see UndoSteps::beforeUserAction).
void userActs (const std::function<void()>& beforeUserAction)
{
    if (beforeUserAction)
        beforeUserAction();
}
} // namespace

UndoSteps::UndoSteps (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& t, MessageThreadParts& parts)
    : processor (p),
      tree (t),
      undoManager (parts.undoManager),
      stepEnd (parts.addUpdate ([this] { closeWhenDone(); })),
      held ((size_t) p.getParameters().size(), false)
{
    processor.addListener (this);
}

UndoSteps::~UndoSteps()
{
    processor.removeListener (this);
    stepEnd.cancel();
}

//==============================================================================
UndoSteps::Scope::Scope (UndoSteps& s, const juce::String& name) : steps (s)
{
    userActs (steps.beforeUserAction);
    if (steps.openScopes++ > 0 || steps.heldGestures > 0)
        return; // inside a step already: this joins it

    // An explicit step never joins the action before it, even one the message loop has not
    // finished with yet.
    if (steps.stepOpen)
        steps.close();
    steps.open (name);
}

UndoSteps::Scope::~Scope()
{
    if (--steps.openScopes == 0 && steps.heldGestures == 0 && steps.stepOpen)
        steps.close();
}

UndoSteps::Untracked::Untracked (UndoSteps& s) : steps (s) { ++steps.untrackedScopes; }
UndoSteps::Untracked::~Untracked() { --steps.untrackedScopes; }

//==============================================================================
void UndoSteps::seal()
{
    if (stepOpen)
        close();
    else
    {
        // Changes no user action made (a host's automation) become a step of their own.
        flush();
        undoManager.beginNewTransaction();
    }
}

bool UndoSteps::undo() { return step (false); }

bool UndoSteps::redo() { return step (true); }

bool UndoSteps::step (bool forward)
{
    userActs (beforeUserAction);
    seal();
    if (! (forward ? undoManager.redo() : undoManager.undo()))
        return false;
    absorbEcho();
    return true;
}

//==============================================================================
bool UndoSteps::tracksGesturesNow() const
{
    // The thread first: the scope count belongs to the message thread, and gestures reach this
    // listener from any thread.
    return juce::MessageManager::existsAndIsCurrentThread() && untrackedScopes == 0;
}

void UndoSteps::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    if (! tracksGesturesNow() || ! juce::isPositiveAndBelow (parameterIndex, (int) held.size()) || held[(size_t) parameterIndex])
        return;
    userActs (beforeUserAction);
    held[(size_t) parameterIndex] = true;
    ++heldGestures;
    if (! stepOpen)
        open ({});
}

void UndoSteps::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (! tracksGesturesNow() || ! juce::isPositiveAndBelow (parameterIndex, (int) held.size()) || ! held[(size_t) parameterIndex])
        return;
    held[(size_t) parameterIndex] = false;
    if (--heldGestures == 0 && openScopes == 0)
        stepEnd.trigger(); // the step ends once the event that ended the gesture is done
}

void UndoSteps::closeWhenDone()
{
    if (stepOpen && heldGestures == 0 && openScopes == 0)
        close();
}

//==============================================================================
void UndoSteps::flush()
{
    // Copying the state makes the tree hand every pending parameter change to the undo manager.
    tree.copyState();
}

void UndoSteps::open (const juce::String& name)
{
    flush(); // what was written before belongs to the step before
    undoManager.beginNewTransaction (name);
    stepOpen = true;
}

void UndoSteps::close()
{
    flush();
    undoManager.beginNewTransaction();
    stepOpen = false;
}

void UndoSteps::absorbEcho()
{
    // Undoing puts each value back into the tree, and the tree sets its parameter to it; reading
    // the parameter back can differ from the stored value in the last bit, and the tree would hand
    // that difference to the undo manager as a new edit, which throws away every step that could
    // be redone. The tree takes the parameter's own value here, without recording it.
    const juce::Identifier valueKey ("value"), idKey ("id");
    for (auto child : tree.state)
    {
        if (auto* raw = tree.getRawParameterValue (child.getProperty (idKey).toString()))
        {
            const auto current = raw->load();
            if (auto* stored = child.getPropertyPointer (valueKey); stored != nullptr && (float) *stored != current)
                child.setProperty (valueKey, current, nullptr);
        }
    }
}
} // namespace vantrel
