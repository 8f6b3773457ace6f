// The processor's plug-in state, presets, host programs, preset identity and unsaved-changes
// tracking. The tree format itself lives in StateFormat; this file connects it to the parameter
// tree and the processor's other data.

#include "processor/PluginProcessor.h"

#include "processor/PresetIdentity.h"
#include "processor/StateFormat.h"

#include <cstring>
#include <string>

namespace ids = vantrel::state::ids;

namespace
{
constexpr const char* initPresetFile = "init_clean.xml";
constexpr const char* initPresetFallbackName = "init clean";

// The clean snapshot of a state restored with unsaved changes: no snapshot of a sound is this text.
constexpr const char* unknownCleanSound = "\n";

// The editor's pages: a stored page index outside them would point at nothing.
constexpr int numEditorPages = 5;

juce::String macroValueId (int macro) { return "macro" + juce::String (macro + 1) + "Value"; }

/** A preset document (root PARAMS) as a sanitised tree; an invalid tree for any other document. */
juce::ValueTree sanitisedPresetTree (const VantrelAudioProcessor& processor, const juce::XmlElement& preset)
{
    if (preset.getTagName() != ids::params().toString())
        return {};
    auto tree = juce::ValueTree::fromXml (preset);
    if (tree.isValid())
        processor.sanitiseState (tree);
    return tree;
}
} // namespace

//==============================================================================
void VantrelAudioProcessor::DirtyTracker::parameterChanged (const juce::String& parameterID, float)
{
    // May run on the audio thread under host automation: only flags. Macro values are
    // performance, not part of the sound a preset saves.
    if (processor.loading.load() || vantrel::state::isMacroValueId (parameterID))
        return;

    processor.stateDirty.store (true);
    processor.recheckDirty.store (true);
}

//==============================================================================
void VantrelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A host may call from any thread: the whole sound is read under soundLock, the rest from
    // atomics and short-locked copies.
    juce::ValueTree tree;
    {
        const std::lock_guard<std::mutex> locked (soundLock);
        tree = copyUserSoundTree();
        vantrel::state::writeMidiLearn (tree, getMidiLearnRecord(), stateParameters);
    }

    vantrel::state::UiStateRecord ui;
    {
        const juce::ScopedLock sl (presetLock);
        ui.presetName = presetName;
        ui.presetSource = presetSource;
    }
    ui.activeView = activeView.load();
    ui.canvasDisclosure = canvasDisclosure.load();
    recheckDirtyState();
    ui.unsavedChanges = stateDirty.load();
    vantrel::state::writeUiState (tree, ui);

    vantrel::state::writeStateBlock (tree, destData);
}

void VantrelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreStateInformation (data, sizeInBytes); // a host may call from any thread
}

bool VantrelAudioProcessor::restoreStateInformation (const void* data, int sizeInBytes)
{
    auto tree = vantrel::state::treeFromStateBlock (data, sizeInBytes);
    if (! tree.hasType (ids::params()))
        return false;

    sanitiseState (tree);
    const auto learn = vantrel::state::readMidiLearn (tree, stateParameters);
    const auto ui = vantrel::state::readUiState (tree);
    const auto slots = vantrel::state::readMacros (tree);
    const auto pattern = vantrel::state::readPattern (tree);
    const auto values = parameterValuesOf (tree);
    auto unknown = unknownPartsOf (tree);
    // Hosts that remember the last chosen program compare it with ours after a restore and set it
    // again when they differ; ours follows the restored sound, and that one repeat reloads nothing,
    // so the restored edits stay.
    const auto restoredProgram = programOfIdentity (ui.presetSource);

    {
        // A block may start while the sound is half written; the sound comes out whole all the same.
        // The restore's values reach the host when it is settled (see HostValueSync).
        const vantrel::HostValueSync::SoundWrite writing (hostValues, false);
        std::vector<juce::RangedAudioParameter*> moved;
        {
            const std::lock_guard<std::mutex> locked (soundLock);
            {
                // The restore replaces all of a sound a preview holds aside.
                const juce::ScopedLock sl (heldSoundLock);
                heldSound.reset();
            }
            moved = setParameterValues (values);
            unknownParts = unknown;
            setMidiLearnRecord (learn);
            setMacroSlotRecords (slots);
            setPatternRecord (pattern);
            {
                const juce::ScopedLock sl (presetLock);
                presetName = ui.presetName;
                presetSource = ui.presetSource;
            }
            currentProgram.store (restoredProgram);
            programPutInPlaceByRestore.store (restoredProgram);
            activeView.store (juce::jlimit (0, numEditorPages - 1, ui.activeView));
            canvasDisclosure.store (ui.canvasDisclosure);
        }
        tellListeners (moved);
    }
    parameterTreeReplaced();

    // The macro values came back with the parameters; the voices take them at the next block.
    macros.restoreValuesFromParameters();
    patternChanges.sendChangeMessage();

    markStateClean();
    if (ui.unsavedChanges)
        markStateChangedFromAnUnknownSound();
    resetRequested.store (true);
    hostValues.stateRestored();
    return true;
}

std::vector<float> VantrelAudioProcessor::parameterValuesOf (juce::ValueTree tree) const
{
    vantrel::state::completeParameters (tree, stateParameters);
    std::vector<float> values (parameterList.size());
    for (size_t i = 0; i < parameterList.size(); ++i)
        values[i] = vantrel::state::defaultPlainValue (*parameterList[i]);
    for (const auto& child : tree)
        if (child.hasType (ids::param()))
            if (const auto index = stateParameters.indexOf (child[ids::id()].toString()); index >= 0)
                values[static_cast<size_t> (index)] = static_cast<float> (child[ids::value()]);
    return values;
}

juce::ValueTree VantrelAudioProcessor::unknownPartsOf (const juce::ValueTree& tree) const
{
    // Only what is unknown is copied: a host's thread restoring a state makes and frees as little
    // as it can (each allocation may wait for another thread that holds the allocator's lock).
    juce::ValueTree kept (tree.getType());
    kept.copyPropertiesFrom (tree, nullptr);
    for (const auto& child : tree)
    {
        const bool known = child.hasType (ids::param()) ? stateParameters.indexOf (child[ids::id()].toString()) >= 0
                                                         : child.hasType (ids::macros()) || child.hasType (ids::pattern())
                                                               || child.hasType (ids::midiLearn()) || child.hasType (ids::uiState());
        if (! known)
            kept.appendChild (child.createCopy(), nullptr);
    }
    return kept;
}

std::vector<juce::RangedAudioParameter*> VantrelAudioProcessor::setParameterValues (const std::vector<float>& plainValues)
{
    // A switch or a choice must hold exactly its step: one that a host left at 0.398 has the raw
    // value 0, as its stored value has, yet must come back to exactly 0. A continuous parameter
    // whose value already is the sound's is left alone: setting it again could move it by an ulp.
    std::vector<juce::RangedAudioParameter*> moved;
    for (size_t i = 0; i < parameterList.size() && i < plainValues.size(); ++i)
    {
        auto* parameter = parameterList[i];
        const auto value = plainValues[i];
        const auto target = juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (value));
        const bool holdsIt = parameter->isDiscrete() ? parameter->getValue() == target
                                                     : parameter->convertFrom0to1 (parameter->getValue()) == value;
        if (! holdsIt)
        {
            parameter->setValue (target);
            hostValues.soundValue (i, target);
            moved.push_back (parameter);
        }
    }
    return moved;
}

void VantrelAudioProcessor::tellListeners (const std::vector<juce::RangedAudioParameter*>& moved)
{
    // The host hears of each value that moves, as of any other change, or it would go on holding
    // the one it left (while a state is restored the wrappers pass nothing on, and the restore
    // tells the host later). Each is told the value its parameter holds when it is told: a writer
    // that came after this one has told, or will tell, its own.
    loading.fetch_add (1);
    for (auto* parameter : moved)
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
    loading.fetch_sub (1);
}

float VantrelAudioProcessor::soundValueOf (size_t index) const
{
    const auto* parameter = parameterList[index];
    const auto own = parameter->getValue();
    if (const auto* raw = rawValues[index]; raw != nullptr)
        if (const auto value = raw->load(); parameter->convertTo0to1 (value) == own)
            return value;
    return parameter->convertFrom0to1 (own);
}

void VantrelAudioProcessor::parameterTreeReplaced()
{
    noteStateReplaced();
    if (juce::MessageManager::existsAndIsCurrentThread())
        takeParameterTreeReplacement();
    else
        treeFollower.trigger();
}

void VantrelAudioProcessor::takeParameterTreeReplacement()
{
    // Copying the state hands the tree every value that moved (through the undo manager, as the
    // tree's timer would), and the emptied history forgets them with everything before.
    treeFollower.cancel();
    apvts.copyState();
    undoManager.clearUndoHistory();
}

void VantrelAudioProcessor::sanitiseState (juce::ValueTree& tree) const
{
    vantrel::state::sanitiseState (tree, stateParameters);
}

void VantrelAudioProcessor::readMacrosFrom (const juce::ValueTree& tree)
{
    setMacroSlotRecords (vantrel::state::readMacros (tree));
}

void VantrelAudioProcessor::readPatternFrom (const juce::ValueTree& tree)
{
    setPatternRecord (vantrel::state::readPattern (tree));
}

//==============================================================================
juce::ValueTree VantrelAudioProcessor::copyUserSoundTree()
{
    auto tree = userParameterTree();

    sanitiseState (tree);
    vantrel::state::writeMacros (tree, userMacroSlotRecords());
    vantrel::state::writePattern (tree, userPatternRecord());
    vantrel::state::stampStateVersion (tree);
    return tree;
}

std::unique_ptr<juce::XmlElement> VantrelAudioProcessor::createPresetXml()
{
    juce::ValueTree tree;
    {
        const std::lock_guard<std::mutex> locked (soundLock);
        tree = copyUserSoundTree();
    }

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.hasProperty (ids::id()) && child.hasProperty (ids::value())
            && vantrel::state::isMacroValueId (child[ids::id()].toString()))
            tree.removeChild (i, nullptr);
    }
    vantrel::state::removeChildrenOfType (tree, ids::midiLearn());
    vantrel::state::removeChildrenOfType (tree, ids::uiState());
    return tree.createXml();
}

bool VantrelAudioProcessor::loadPresetFromXml (const juce::XmlElement& preset, bool keepPattern)
{
    auto tree = sanitisedPresetTree (*this, preset);
    if (! tree.isValid())
        return false;

    programPutInPlaceByRestore.store (-1);
    const auto slots = vantrel::state::readMacros (tree);

    // A preset carries no macro values: every macro starts at 0, written into the sound itself so
    // that the parameters, the host and the next saved state all see the same 0.
    for (int m = 0; m < vantrel::state::numMacroSlots; ++m)
        vantrel::state::setParamValue (tree, macroValueId (m), 0.0f);
    auto values = parameterValuesOf (tree);
    auto unknown = unknownPartsOf (tree);
    const auto keptRoot = static_cast<size_t> (parameterIndexOf ("patternRoot"));
    const auto keptDivision = static_cast<size_t> (parameterIndexOf ("patternSyncDiv"));
    auto pattern = vantrel::state::readPattern (tree);

    {
        const vantrel::HostValueSync::Replacement replacing (hostValues);
        std::vector<juce::RangedAudioParameter*> moved;
        {
            const std::lock_guard<std::mutex> locked (soundLock);
            // A sound a preview holds aside is the user's: a kept pattern is taken from it, not
            // from the preview's, and nothing stays held.
            std::optional<SoundValues> held;
            {
                const juce::ScopedLock sl (heldSoundLock);
                std::swap (held, heldSound);
            }
            if (keepPattern)
            {
                pattern = held.has_value() ? held->pattern : getPatternRecord();
                for (const auto index : { keptRoot, keptDivision })
                    if (index < values.size())
                        values[index] = held.has_value() && index < held->parameters.size() ? held->parameters[index] : soundValueOf (index);
            }
            moved = setParameterValues (values);
            unknownParts = unknown;
            setMacroSlotRecords (slots);
            setPatternRecord (pattern);
        }
        tellListeners (moved);
    }
    parameterTreeReplaced();
    stateDirty.store (false);

    macros.clearValuesForPresetLoad();
    patternChanges.sendChangeMessage();

    markStateClean();
    return true;
}

bool VantrelAudioProcessor::applyPresetXml (const juce::XmlElement& preset)
{
    return loadPresetFromXml (preset, false);
}

bool VantrelAudioProcessor::loadInitPreset()
{
    const auto xml = vantrel::loadFactoryPresetXml (initPresetFile);
    if (xml == nullptr || ! loadPresetFromXml (*xml, false))
        return false;

    juce::String name (initPresetFallbackName);
    if (const auto* entry = vantrel::findManifestPreset (factoryManifest, initPresetFile))
        if (entry->displayName.isNotEmpty())
            name = entry->displayName;

    setPresetIdentity (name, vantrel::factoryPresetKey (initPresetFile));
    return true;
}

//==============================================================================
int VantrelAudioProcessor::getNumPrograms() { return factoryPrograms.getNumPrograms(); }

int VantrelAudioProcessor::getCurrentProgram()
{
    // The VST3 wrapper reads the current program when it brings its controller in line with a
    // restored state, the first call a host makes after a restore in which the wrapper passes
    // changes on again: the restore's values go to the host there, before any process call
    // could report or bring back what an earlier program change passed on.
    hostValues.settle();
    const auto program = currentProgram.load();
    return program >= 0 ? juce::jmin (program, getNumPrograms() - 1) : 0;
}

void VantrelAudioProcessor::setCurrentProgram (int index)
{
    hostValues.settle();
    const auto clamped = factoryPrograms.clampIndex (index);
    const auto restoredProgram = programPutInPlaceByRestore.exchange (-1);
    // The first program set after a restore and before any block, whoever sets it, loads
    // nothing: it is taken for the host setting the program it remembers while it reopens a
    // session, whichever it names (a session saved before its program followed the editor's
    // loads, or one of a user preset, remembers another), so the restored sound stays. So does
    // the first repeat of the restored program. Any later program set loads, played or not.
    // Whatever a set does not load, a host with the editor open is told the program that plays.
    const auto reopening = hostValues.takeReopeningProgram();
    if (clamped < 0)
    {
        currentProgram.store (0);
        return;
    }
    if (reopening || clamped == restoredProgram)
    {
        programSetNotLoaded (clamped);
        return;
    }

    const auto* entry = factoryPrograms.entryAt (clamped);
    const auto xml = vantrel::loadFactoryPresetXml (entry->xml);
    if (xml == nullptr || ! loadPresetFromXml (*xml, patternLock.load()))
    {
        programSetNotLoaded (clamped);
        return;
    }

    currentProgram.store (clamped);
    setPresetIdentity (entry->displayName, vantrel::factoryPresetKey (entry->xml));
}

void VantrelAudioProcessor::programSetNotLoaded (int setIndex)
{
    if (currentProgram.load() != setIndex && getActiveEditor() != nullptr)
        programShown.trigger();
    else
        programShown.cancel();
}

int VantrelAudioProcessor::programOfIdentity (const juce::String& presetKey) const
{
    if (vantrel::isFactoryPresetKey (presetKey))
        if (const auto index = factoryPrograms.indexOf (vantrel::presetIdFromKey (presetKey)); index >= 0)
            return index;
    return juce::jmax (0, factoryPrograms.indexOf (initPresetFile));
}

const juce::String VantrelAudioProcessor::getProgramName (int index) { return factoryPrograms.getProgramName (index); }

void VantrelAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
juce::String VantrelAudioProcessor::getPresetName() const
{
    const juce::ScopedLock sl (presetLock);
    return presetName;
}

juce::String VantrelAudioProcessor::getPresetSource() const
{
    const juce::ScopedLock sl (presetLock);
    return presetSource;
}

void VantrelAudioProcessor::setPresetName (const juce::String& name)
{
    const juce::ScopedLock sl (presetLock);
    presetName = name;
}

void VantrelAudioProcessor::setPresetIdentity (const juce::String& name, const juce::String& source)
{
    {
        const juce::ScopedLock sl (presetLock);
        presetName = name;
        presetSource = source;
    }
    markStateClean();

    // A factory sound loaded from the editor (browser, header, quick picker) becomes the host's
    // program, so the host shows it and a host that sets its remembered program again after a
    // restore names this one.
    if (vantrel::isFactoryPresetKey (source))
        if (const auto index = factoryPrograms.indexOf (vantrel::presetIdFromKey (source)); index >= 0 && currentProgram.exchange (index) != index)
        {
            updateHostDisplay (ChangeDetails().withProgramChanged (true));
        }
}

void VantrelAudioProcessor::renamePreset (const juce::String& name, const juce::String& source)
{
    const juce::ScopedLock sl (presetLock);
    presetName = name;
    presetSource = source;
}

void VantrelAudioProcessor::renameUnsavedSound (const juce::String& name)
{
    setPresetName (name);
    markStateChangedFromAnUnknownSound();
}

juce::File VantrelAudioProcessor::getCurrentUserPresetFile (const juce::File& userFolder) const
{
    return vantrel::userPresetFileForKey (getPresetSource(), userFolder);
}

//==============================================================================
juce::String VantrelAudioProcessor::snapshotString() const
{
    // Compared only with itself, so it is written for speed: values as the bits of their snapped
    // floats, texts with their lengths so that no name can imitate another field.
    std::string text;
    text.reserve (parameterList.size() * 32 + 4096);

    auto appendHex = [&text] (std::uint32_t bits) {
        char digits[9];
        for (int i = 7; i >= 0; --i, bits >>= 4)
            digits[i] = "0123456789abcdef"[bits & 15u];
        digits[8] = '\n';
        text.append (digits, 9);
    };
    auto appendText = [&text] (const juce::String& s) {
        text += std::to_string (s.getNumBytesAsUTF8());
        text += ':';
        text.append (s.toRawUTF8(), s.getNumBytesAsUTF8());
        text += '\n';
    };
    auto appendFloat = [&appendHex] (float value) {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        appendHex (bits);
    };

    const juce::ScopedLock sl (heldSoundLock);
    const auto* held = heldSound.has_value() ? &heldSound->parameters : nullptr;
    for (size_t i = 0; i < parameterList.size(); ++i)
    {
        const auto* parameter = parameterList[i];
        const auto parameterId = parameter->getParameterID();
        if (vantrel::state::isMacroValueId (parameterId))
            continue;

        const auto value = held != nullptr && i < held->size() ? (*held)[i]
                         : rawValues[i] != nullptr             ? rawValues[i]->load()
                                                               : parameter->convertFrom0to1 (parameter->getValue());
        text.append (parameterId.toRawUTF8(), parameterId.getNumBytesAsUTF8());
        text += '=';
        appendFloat (vantrel::state::snapParameterValue (value, *parameter));
    }

    for (const auto& slot : userMacroSlotRecords())
    {
        appendText (slot.name);
        appendText (slot.dest);
        appendFloat (slot.depth);
    }

    const auto pattern = userPatternRecord();
    appendHex (static_cast<std::uint32_t> (pattern.stepCount));
    for (size_t i = 0; i < pattern.steps.size(); ++i)
    {
        const auto& step = pattern.steps[i];
        if (step.note < 0)
            continue;
        appendHex (static_cast<std::uint32_t> (i));
        appendHex (static_cast<std::uint32_t> (step.note));
        appendHex (static_cast<std::uint32_t> (step.flags));
        appendFloat (step.velocity);
    }

    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

void VantrelAudioProcessor::markStateClean()
{
    const auto text = snapshotString();
    {
        const juce::ScopedLock sl (snapshotLock);
        cleanSnapshot = text;
    }
    stateDirty.store (false);
    recheckDirty.store (false);
}

void VantrelAudioProcessor::recheckDirtyState()
{
    if (! recheckDirty.exchange (false))
        return;

    const auto current = snapshotString();
    juce::String clean;
    {
        const juce::ScopedLock sl (snapshotLock);
        clean = cleanSnapshot;
    }

    if (clean.isEmpty())
        markStateClean();
    else
        stateDirty.store (current != clean);
}

void VantrelAudioProcessor::markStateChangedFromAnUnknownSound()
{
    {
        const juce::ScopedLock sl (snapshotLock);
        cleanSnapshot = unknownCleanSound;
    }
    stateDirty.store (true);
    recheckDirty.store (false);
}

//==============================================================================
VantrelAudioProcessor::SoundValues VantrelAudioProcessor::getSoundValues()
{
    // Pending edits reach the tree, and the undo history, before the sound is taken.
    apvts.copyState();
    const std::lock_guard<std::mutex> locked (soundLock);
    return currentSound();
}

VantrelAudioProcessor::SoundValues VantrelAudioProcessor::currentSound() const
{
    SoundValues values;
    values.parameters.reserve (parameterList.size());
    for (size_t i = 0; i < parameterList.size(); ++i)
        values.parameters.push_back (soundValueOf (i));
    values.macroSlots = getMacroSlotRecords();
    values.pattern = getPatternRecord();
    return values;
}

bool VantrelAudioProcessor::getPresetSoundValues (const juce::XmlElement& preset, SoundValues& values) const
{
    auto tree = sanitisedPresetTree (*this, preset);
    if (! tree.isValid())
        return false;

    for (int m = 0; m < vantrel::state::numMacroSlots; ++m)
        vantrel::state::setParamValue (tree, macroValueId (m), 0.0f);
    values.parameters = parameterValuesOf (tree);
    values.macroSlots = vantrel::state::readMacros (tree);
    values.pattern = vantrel::state::readPattern (tree);
    return true;
}

void VantrelAudioProcessor::writeSoundValuesQuietly (const SoundValues& values) { writeSoundQuietly (&values, false); }

bool VantrelAudioProcessor::writeSoundQuietly (const SoundValues* candidate, bool holdUsersFirst)
{
    // replaceState would empty the undo history: each value goes into the parameter's own tree
    // node instead, without the undo manager. The raw value and the node both take the exact
    // value, so the tree's next flush finds nothing to record. Pending edits reach the tree, and
    // the undo history, first.
    if (candidate == nullptr && ! isUserSoundHeldAside())
        return false;
    apvts.copyState();
    std::optional<SoundValues> sound;
    {
        const vantrel::HostValueSync::Replacement replacing (hostValues);
        std::vector<juce::RangedAudioParameter*> moved;
        {
            // Holding the user's sound aside and writing the candidate, or taking the held sound
            // back and writing it, are one step for readers and other writers: a host's state
            // read meanwhile gets the user's sound, a host's restore replaces all of it.
            const std::lock_guard<std::mutex> locked (soundLock);
            {
                const juce::ScopedLock sl (heldSoundLock);
                if (candidate == nullptr)
                    std::swap (sound, heldSound);
                else if (holdUsersFirst && ! heldSound.has_value())
                    heldSound = currentSound();
            }
            if (candidate != nullptr)
                sound = *candidate;
            if (sound.has_value())
            {
                moved = setParameterValues (sound->parameters);
                setMacroSlotRecords (sound->macroSlots);
                setPatternRecord (sound->pattern);
            }
        }
        tellListeners (moved);

        for (size_t i = 0; sound.has_value() && i < parameterList.size() && i < sound->parameters.size(); ++i)
        {
            auto* parameter = parameterList[i];
            const auto value = sound->parameters[i];
            if (rawValues[i] == nullptr || parameter->getValue() != juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (value)))
                continue; // moved again meanwhile: the tree's timer takes its new value
            rawValues[i]->store (value);
            if (auto node = apvts.state.getChildWithProperty (ids::id(), parameter->getParameterID()); node.isValid())
                node.setProperty (ids::value(), value, nullptr);
        }
    }
    if (! sound.has_value())
        return false; // a host's restore or a load took the held sound meanwhile

    macros.restoreValuesFromParameters();
    patternChanges.sendChangeMessage();
    noteStateReplaced();
    return true;
}

void VantrelAudioProcessor::holdUserSoundAside (const SoundValues& candidate) { writeSoundQuietly (&candidate, true); }

void VantrelAudioProcessor::recallParameterState (const juce::ValueTree& parameters)
{
    putUserSoundBack(); // the recall replaces the parameters only: the rest is the user's
    const auto values = parameterValuesOf (parameters.createCopy());
    auto unknown = unknownPartsOf (parameters);
    {
        const vantrel::HostValueSync::Replacement replacing (hostValues);
        std::vector<juce::RangedAudioParameter*> moved;
        {
            const std::lock_guard<std::mutex> locked (soundLock);
            moved = setParameterValues (values);
            unknownParts = unknown;
        }
        tellListeners (moved);
    }
    parameterTreeReplaced();
    // Compared, not assumed: recalling the sound last saved leaves nothing unsaved.
    recheckDirty.store (true);
    recheckDirtyState();
}

bool VantrelAudioProcessor::putUserSoundBack() { return writeSoundQuietly (nullptr, false); }

bool VantrelAudioProcessor::isUserSoundHeldAside() const
{
    const juce::ScopedLock sl (heldSoundLock);
    return heldSound.has_value();
}

juce::ValueTree VantrelAudioProcessor::copyUserParameterState()
{
    const std::lock_guard<std::mutex> locked (soundLock);
    return userParameterTree();
}

juce::ValueTree VantrelAudioProcessor::userParameterTree() const
{
    // From the parameters, not from the parameter tree: the tree is the message thread's, and
    // follows a sound written on another thread only when the message thread comes to it.
    auto tree = unknownParts.createCopy();
    const juce::ScopedLock sl (heldSoundLock);
    for (size_t i = 0; i < parameterList.size(); ++i)
        vantrel::state::appendParamValue (tree, parameterList[i]->getParameterID(),
                                          heldSound.has_value() && i < heldSound->parameters.size() ? heldSound->parameters[i] : soundValueOf (i));
    return tree;
}

vantrel::state::MacroSlotRecords VantrelAudioProcessor::userMacroSlotRecords() const
{
    const juce::ScopedLock sl (heldSoundLock);
    return heldSound.has_value() ? heldSound->macroSlots : getMacroSlotRecords();
}

vantrel::state::PatternRecord VantrelAudioProcessor::userPatternRecord() const
{
    const juce::ScopedLock sl (heldSoundLock);
    return heldSound.has_value() ? heldSound->pattern : getPatternRecord();
}

//==============================================================================
vantrel::state::PatternRecord VantrelAudioProcessor::getPatternRecord() const
{
    vantrel::state::PatternRecord pattern;
    pattern.stepCount = phrase.getStepCount();
    for (size_t i = 0; i < pattern.steps.size(); ++i)
    {
        const auto step = phrase.getStep (static_cast<int> (i));
        pattern.steps[i] = { step.note, step.flags, step.velocity };
    }
    return pattern;
}

void VantrelAudioProcessor::setPatternRecord (const vantrel::state::PatternRecord& pattern)
{
    for (size_t i = 0; i < pattern.steps.size(); ++i)
    {
        const auto& step = pattern.steps[i];
        phrase.setStep (static_cast<int> (i), { step.note, step.flags, step.velocity });
    }
    phrase.setStepCount (pattern.stepCount);
}

vantrel::state::MacroSlotRecords VantrelAudioProcessor::getMacroSlotRecords() const
{
    const auto slots = macros.getSlots();
    vantrel::state::MacroSlotRecords records;
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = { slots[i].name, slots[i].dest, slots[i].depth };
    return records;
}

void VantrelAudioProcessor::setMacroSlotRecords (const vantrel::state::MacroSlotRecords& records)
{
    std::array<vantrel::MacroSlot, vantrel::state::numMacroSlots> slots;
    for (size_t i = 0; i < records.size(); ++i)
        slots[i] = { records[i].name, records[i].dest, records[i].depth };
    macros.setSlots (slots);
}

vantrel::state::MidiLearnRecord VantrelAudioProcessor::getMidiLearnRecord() const
{
    vantrel::state::MidiLearnRecord learn;
    for (int cc = 0; cc < vantrel::state::MidiLearnRecord::numControllers; ++cc)
        learn.ccToParameter[static_cast<size_t> (cc)] = midiLearn.getBinding (cc);
    return learn;
}

void VantrelAudioProcessor::setMidiLearnRecord (const vantrel::state::MidiLearnRecord& learn)
{
    // Every controller is unbound first; an armed learn target stays armed.
    midiLearn.unbindAll();
    for (int cc = 0; cc < vantrel::state::MidiLearnRecord::numControllers; ++cc)
        if (const auto index = learn.ccToParameter[static_cast<size_t> (cc)]; index >= 0)
            midiLearn.bind (cc, index);
}
