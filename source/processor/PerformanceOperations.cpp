// The processor's public performance operations for the editor: pattern and hold, macros, MIDI
// learn and the modulation-routing operations. Each forwards to the object that owns the feature.

#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"

namespace
{
// Raises both flags together; every pattern edit and accepted macro rename in this file calls it
// after the change is made.
void markChanged (std::atomic<bool>& stateDirty, std::atomic<bool>& recheckDirty)
{
    stateDirty.store (true);
    recheckDirty.store (true);
}
} // namespace

//==============================================================================
// Pattern sequencer and arpeggiator.
void VantrelAudioProcessor::setHoldEnabled (bool shouldHold)
{
    // exchange returns the previous setting in one atomic step, so a call that repeats the current
    // setting returns here without bumping the counter or queueing an event.
    const bool was = hold.exchange (shouldHold);
    if (was == shouldHold)
        return;

    // fetch_add returns the count before the increment, so adding one gives the count including
    // this change: the first change yields 1, the second 2.
    const auto changes = holdChanges.fetch_add (1) + 1;

    // Releasing the latch lets go of the latched keys at the next block.
    if (was && ! shouldHold)
        events.push ({ vantrel::PerformEventType::reset, static_cast<int> (changes & 0x7fffffffu), 0.0f });
}

void VantrelAudioProcessor::setPreviewLoopRunning (bool shouldRun) { phrase.setPreviewLoop (shouldRun); }
bool VantrelAudioProcessor::isPreviewLoopRunning() const { return phrase.isPreviewLoopOn(); }
int VantrelAudioProcessor::getCurrentPatternStep() const { return phrase.getCurrentStep(); }
int VantrelAudioProcessor::getCurrentPhraseNote() const { return phrase.getCurrentNote(); }
int VantrelAudioProcessor::getPatternStepCount() const { return phrase.getStepCount(); }
// Each of these step getters calls phrase.getStep on its own, so reading note, flags and velocity
// of one step takes three separate reads.
int VantrelAudioProcessor::getPatternStepNote (int step) const { return phrase.getStep (step).note; }
int VantrelAudioProcessor::getPatternStepFlags (int step) const { return phrase.getStep (step).flags; }
float VantrelAudioProcessor::getPatternStepVelocity (int step) const { return phrase.getStep (step).velocity; }

void VantrelAudioProcessor::setPatternStep (int step, int note, bool tie, bool accent, float velocity)
{
    // Tie and accent are separate bits, so both set gives tieFlag | accentFlag and neither gives
    // 0.
    const int flags = (tie ? vantrel::PatternStep::tieFlag : 0) | (accent ? vantrel::PatternStep::accentFlag : 0);
    phrase.setStep (step, { note, flags, velocity });
    markChanged (stateDirty, recheckDirty);
}

void VantrelAudioProcessor::setPatternStepCount (int count)
{
    phrase.setStepCount (count);
    markChanged (stateDirty, recheckDirty);
}

void VantrelAudioProcessor::clearPattern()
{
    phrase.clearSteps();
    markChanged (stateDirty, recheckDirty);
}

// Static forwards to PhraseEngine that use no instance state.
int VantrelAudioProcessor::scalePitchClassMask (int scaleIndex) { return vantrel::PhraseEngine::scalePitchClassMask (scaleIndex); }
double VantrelAudioProcessor::syncDivisionBeats (int divisionIndex) { return vantrel::PhraseEngine::syncDivisionBeats (divisionIndex); }

//==============================================================================
// Macros.
float VantrelAudioProcessor::getMacroValue (int macro) const { return macros.getValue (macro); }
// Unlike a rename, setting a macro's value does not raise the changed flags here.
void VantrelAudioProcessor::setMacroValue (int macro, float value, int phase) { macros.setValue (macro, value, phase); }
juce::String VantrelAudioProcessor::getMacroName (int macro) const { return macros.getName (macro); }

void VantrelAudioProcessor::setMacroName (int macro, const juce::String& name)
{
    // The flags are raised only when setName returns true.
    if (macros.setName (macro, name))
        markChanged (stateDirty, recheckDirty);
}

vantrel::MacroTargetInfo VantrelAudioProcessor::getMacroTarget (int macro, int target) const { return macros.getTarget (macro, target); }
vantrel::MacroTargetArray VantrelAudioProcessor::getMacroTargets (int macro) const { return macros.getTargets (macro); }
bool VantrelAudioProcessor::macroHasTargets (int macro) const { return macros.hasTargets (macro); }
// Randomising and resetting macros forward straight to the bank and raise no flags here.
void VantrelAudioProcessor::randomizeMacro (int macro, float amount) { macros.randomize (macro, amount); }
void VantrelAudioProcessor::randomizeAllMacros (float amount) { macros.randomizeAll (amount); }
void VantrelAudioProcessor::resetMacros() { macros.resetAll(); }

//==============================================================================
// MIDI learn.
int VantrelAudioProcessor::beginMidiLearn (const juce::String& parameterId)
{
    // The found index is armed and returned as it is; the other learn methods here treat a
    // negative index as no parameter.
    const int index = parameterIndexOf (parameterId);
    midiLearn.arm (index);
    return index;
}

void VantrelAudioProcessor::cancelMidiLearn() { midiLearn.cancel(); }

bool VantrelAudioProcessor::isMidiLearnPending (const juce::String& parameterId) const
{
    const int index = parameterIndexOf (parameterId);
    // Without the index >= 0 test, an unknown identifier could match a pending value that is
    // itself negative.
    return index >= 0 && index == midiLearn.getPendingParameter();
}

juce::String VantrelAudioProcessor::getMidiLearnBinding (int controller) const
{
    const int index = midiLearn.getBinding (controller);
    // A negative binding means the controller is unbound and gives an empty identifier.
    return index >= 0 ? parameterList[static_cast<size_t> (index)]->getParameterID() : juce::String();
}

bool VantrelAudioProcessor::setMidiLearnBinding (int controller, const juce::String& parameterId)
{
    const int index = parameterIndexOf (parameterId);
    // Short-circuiting means bind is never called for an identifier that has no index.
    return index >= 0 && midiLearn.bind (controller, index);
}

void VantrelAudioProcessor::clearMidiLearnBindings() { midiLearn.unbindAll(); }
void VantrelAudioProcessor::publishLearnedParameters()
{
    // A controller's moves are not editor actions: they must not each fill a step of the history.
    const vantrel::UndoSteps::Untracked controllerMoves (undoSteps);
    midiLearn.publishLearnedValues (true);
}

//==============================================================================
// Modulation routing.
bool VantrelAudioProcessor::addModulationRoute (int source, int destination)
{
    // A new route writes up to four parameters: one undo step.
    const vantrel::UndoSteps::Scope step (undoSteps);
    return vantrel::routing::addModulationRoute (apvts, source, destination);
}

// This and the find functions below pass the parameter tree to the routing helpers, which do the
// actual work.
void VantrelAudioProcessor::ensureLfoAudible (int source) { vantrel::routing::ensureLfoAudible (apvts, source); }

int VantrelAudioProcessor::findRouteSlot (int source, int destination) const
{
    return vantrel::routing::findRouteSlot (apvts, source, destination);
}

int VantrelAudioProcessor::findModSlotForDestination (int destination) const
{
    return vantrel::routing::findModSlotForDestination (apvts, destination);
}

int VantrelAudioProcessor::findTargetForDestination (int slot, int destination) const
{
    return vantrel::routing::findTargetForDestination (apvts, slot, destination);
}

int VantrelAudioProcessor::findFreeTargetSlot (int slot) const { return vantrel::routing::findFreeTargetSlot (apvts, slot); }

float VantrelAudioProcessor::getParameterPlainValue (const juce::String& identifier) const
{
    // Forwards to the namespace helper with this processor's parameter tree.
    return vantrel::getParameterPlainValue (apvts, identifier);
}
