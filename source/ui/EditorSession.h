#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <random>

class VantrelAudioProcessor;

namespace vantrel::ui
{
/** The editor's work on the whole sound and on the user's folders: two compare snapshots (A and
    B) with recall and morph, randomising groups of sound parameters, undo and redo through the
    processor's undo manager, saving user presets and the theme template. The only thing it shows is
    the question it must ask before a file of the user's is replaced, over the parent it is given;
    its callers refresh the display. Message thread only. */
class EditorSession
{
public:
    explicit EditorSession (VantrelAudioProcessor& processor);

    /** The slot takes the processor's parameter state as it is now. */
    void capture (bool slotA);
    bool hasSnapshot (bool slotA) const;
    bool canMorph() const;

    /** Puts the slot's state back (the processor's undo history is emptied by it); false for an
        empty slot. */
    bool recall (bool slotA);

    /** Moves every parameter both snapshots hold to A + (B - A) x amount in its own units, as one
        undoable step; false unless both slots hold a state. */
    bool morph (float amount);

    /** "osc", "filter", "drive", "movement" or "full": new random values for that group of sound
        parameters, as one undoable step. False, changing nothing, for any other mode. */
    bool randomise (const juce::String& mode);

    /** True when there was something to undo (or redo) and it was done. */
    bool undo();
    bool redo();

    /** The user preset folder (not created). */
    juce::File userPresetFolder() const;
    /** Creates the user preset folder when it is missing, then shows it in the file manager
        (revealToUser). */
    void revealUserPresetFolder (std::function<void()> whenNotOpened = {});

    /** A name made safe as a file name: trimmed; letters, digits, spaces, "-", "." and "_" stay,
        anything else becomes "_"; "preset" for a blank name. A leading dot becomes "_" (a file name
        beginning with a dot is hidden), and the result is cut, at a character boundary, to at most
        maxBytes bytes of UTF-8. */
    static juce::String sanitiseFileName (const juce::String& name, size_t maxBytes = maxFileNameBytes);

    /** The longest file name, in UTF-8 bytes, that Linux file systems take (NAME_MAX)... */
    static constexpr size_t fileSystemNameBytes = 255;
    /** ...less room for ".xml" and a numbered suffix (" 10000"). */
    static constexpr size_t maxFileNameBytes = fileSystemNameBytes - 4 - 6;

    /** Where saveUserPreset puts a preset of that name: the file that already holds a preset of
        this very name, else the first free one of "Name.xml", "Name 2.xml", "Name 3.xml"... (two
        names may sanitise alike). Invalid when there is no free name left. */
    juce::File userPresetFileFor (const juce::String& name) const;

    /** The first of "Name 2", "Name 3"... that no user preset has yet: a preset kept beside
        another of its name. */
    juce::String unusedPresetName (const juce::String& name) const;

    /** Saves the current sound under the name (kept exactly as typed in the file's
        "displayName") in userPresetFileFor (name), replacing it when it exists, and makes the file
        the current preset. */
    juce::Result saveUserPreset (const juce::String& name);

    /** Saves the current sound under the name into that file of the user preset folder. The file
        is written beside its target, flushed and renamed into place, so nothing is ever left half
        written; with keepExisting a file found at the target then (another program's) is left as
        it is and the save fails. A failure changes nothing and says why in words for the user. */
    juce::Result saveUserPresetTo (const juce::String& name, const juce::File& target, bool keepExisting = false);

    /** Where the questions are asked (the editor's scaled content); null: nowhere, and what would
        need an answer is not done. */
    void setQuestionParent (juce::Component* parent) noexcept { questionParent = parent; }

    /** What a save reports: whether it was written, and the name it was saved under. */
    using SaveDone = std::function<void (const juce::Result& result, const juce::String& savedAs)>;

    /** Saves under the name, first asking "Replace preset?" (Replace, Keep both, Cancel) when the
        name's file exists, unless it is the current user preset saved again on purpose
        (savingTheCurrentPreset). Nothing is written before the answer. done runs after every save
        tried; cancelling saves nothing and never runs it. */
    void saveAskingBeforeReplacing (const juce::String& name, bool savingTheCurrentPreset, SaveDone done);

    /** Renames the current preset. A user preset's file moves to the name's file (its stored sound
        and its unsaved mark kept as they are), asking as saveAskingBeforeReplacing does when the
        name belongs to another preset; the old file is removed only once the new one is written.
        A sound no user file holds (a factory sound) takes the name and counts as changed. done
        runs after every rename tried, with the name given; cancelling changes nothing. */
    void renameCurrentPreset (const juce::String& name, SaveDone done);

    /** Writes the theme template into the themes folder only when that folder does not exist yet;
        returns the folder. */
    juce::File writeThemeTemplate (const juce::String& json);

    /** What reveals a folder to the user; tests replace it (an empty function restores the file
        manager). */
    using RevealFunction = std::function<void (const juce::File&)>;
    static void setRevealFunction (RevealFunction reveal);
    /** Shows the folder in the file manager; whenNotOpened runs on the message thread, once the
        attempt has ended, when nothing opened it. */
    static void revealToUser (const juce::File& folder, std::function<void()> whenNotOpened = {});

private:
    /** Writes a preset under the name into that file of the user folder (see saveUserPresetTo). */
    using Writer = juce::Result (EditorSession::*) (const juce::String& name, const juce::File& target, bool keepExisting);
    void writeAskingBeforeReplacing (const juce::String& name, bool writingTheCurrentPreset, Writer write, SaveDone done);
    /** Writes under the first of "Name 2", "Name 3"... free when it writes, never over a file:
        the answer "Keep both". savedAs gets the name used. */
    juce::Result writeBesideOthers (const juce::String& name, juce::String& savedAs, Writer write);
    /** The preset under the name (its "displayName") into the target, safely (see saveUserPresetTo). */
    juce::Result writePresetXml (juce::XmlElement& xml, const juce::String& name, const juce::File& target, bool keepExisting);
    /** The current user preset file's sound, under the name, into the target; the old file goes. */
    juce::Result moveCurrentPresetTo (const juce::String& name, const juce::File& target, bool keepExisting);

    /** Runs the writes as one named step of the undo history, whatever was edited just before. */
    void asOneUndoStep (const juce::String& name, const std::function<void()>& writes);
    float nextUnit();
    void setPlain (const char* parameterId, float plainValue);
    void setRandomChoice (const char* parameterId);
    void randomiseGroup (const juce::String& group);

    VantrelAudioProcessor& processor;
    juce::ValueTree snapshotA, snapshotB;
    std::mt19937 engine;
    juce::Component* questionParent = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorSession)
};
} // namespace vantrel::ui
