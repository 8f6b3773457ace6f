/*
 * Carries editor actions on the processor's sound that outlive a single widget: two A/B snapshot
 * slots with recall and morph, grouped randomisation, undo and redo, and writing user preset
 * files. Morph and randomise write parameters inside asOneUndoStep, so each menu action undoes as
 * one step. Saving and renaming go through writeAskingBeforeReplacing. It picks a file with
 * userPresetFileFor and may ask Replace or Keep both when questionParent is set. It then calls a
 * Writer member, saveUserPresetTo or moveCurrentPresetTo, and both write through writePresetXml.
 * The reveal override is static, so every session shares it.
 */
#include "ui/EditorSession.h"

#include "processor/PluginProcessor.h"
#include "processor/ProductFolder.h"
#include "processor/StateFormat.h"
#include "ui/FileErrorText.h"
#include "ui/FolderOpener.h"
#include "ui/PresetFile.h"
#include "ui/ReplaceFile.h"

#include "corvel/widgets/ConfirmDialog.h"

#include <cerrno>
#include <filesystem>

#include <locale>

namespace vantrel::ui
{
namespace
{
EditorSession::RevealFunction& revealFunction()
{
    // A function-local static, so a reveal function set through any session applies to all of
    // them. It stays empty until setRevealFunction is called.
    static EditorSession::RevealFunction reveal;
    return reveal;
}

// A continuous value of a group: the parameter gets u x scale + offset, u uniform in [0, 1).
struct RandomRange
{
    const char* parameterId;
    // Example: filterCutoff with scale 11880 and offset 120 lands in [120, 12000).
    float scale, offset;
};

// Gives the order in which "full" randomises groups. Apart from "full", these are the only modes
// randomise accepts.
constexpr const char* groupOrder[] = { "osc", "filter", "drive", "movement" };

// Caps both the numbered names tried (" 2" up to " 10000") and the retries in writeBesideOthers.
constexpr int maxNumberedNames = 10000;

const juce::String presetExtension { ".xml" };

/** Letters and digits of every script, whatever the process's own locale is. */
bool isLetterOrDigit (juce::juce_wchar c)
{
    // The facet is looked up once, on first use.
    static const auto& classes = []() -> const std::ctype<wchar_t>&
    {
        try
        {
            static const std::locale unicode ("C.UTF-8");
            return std::use_facet<std::ctype<wchar_t>> (unicode);
        }
        catch (const std::runtime_error&)
        {
            // If the "C.UTF-8" locale cannot be built, the classic locale's classification is used
            // instead. Characters it does not count as letters then become underscores in
            // sanitiseFileName.
            return std::use_facet<std::ctype<wchar_t>> (std::locale::classic());
        }
    }();
    return classes.is (std::ctype_base::alnum, static_cast<wchar_t> (c));
}
} // namespace

// Both slots start from one copy of the state taken at construction, so recall and morph work at
// once. Slot B is a deep copy, so capturing into A does not alter B.
EditorSession::EditorSession (VantrelAudioProcessor& p)
    : processor (p),
      snapshotA (p.copyUserParameterState()),
      snapshotB (snapshotA.createCopy()),
      engine (std::random_device {}())
{
}

//==============================================================================
void EditorSession::capture (bool slotA) { (slotA ? snapshotA : snapshotB) = processor.copyUserParameterState(); }

// A slot stays valid once filled; capture only replaces it.
bool EditorSession::hasSnapshot (bool slotA) const { return (slotA ? snapshotA : snapshotB).isValid(); }

bool EditorSession::canMorph() const { return hasSnapshot (true) && hasSnapshot (false); }

bool EditorSession::recall (bool slotA)
{
    const auto& slot = slotA ? snapshotA : snapshotB;
    // An empty slot returns false, so the menu does not refresh the header.
    if (! slot.isValid())
        return false;
    processor.recallParameterState (slot);
    return true;
}

// Interpolates in plain units for each parameter that appears in both snapshots with an id and a
// value. Entries found only in A, lacking a value, or unknown to the tree are skipped. Example: va
// 100, vb 300, amount 0.25 gives 150, which is then normalised. It returns true even when nothing
// moved.
bool EditorSession::morph (float amount)
{
    if (! canMorph())
        return false;

    const auto a = juce::jlimit (0.0f, 1.0f, amount);
    const auto& ids = state::ids::id();
    const auto& values = state::ids::value();
    asOneUndoStep ("Morph", [&]
    {
        for (const auto& fromA : snapshotA)
        {
            if (! fromA.hasProperty (ids) || ! fromA.hasProperty (values))
                continue;
            const auto id = fromA.getProperty (ids).toString();
            const auto fromB = snapshotB.getChildWithProperty (ids, id);
            if (! fromB.isValid() || ! fromB.hasProperty (values))
                continue;
            auto* parameter = processor.apvts.getParameter (id);
            if (parameter == nullptr)
                continue;
            const auto va = (float) fromA.getProperty (values);
            const auto vb = (float) fromB.getProperty (values);
            const auto target = parameter->convertTo0to1 (va + (vb - va) * a);
            // A parameter already there is left alone: no gesture, and no rounding drift through
            // the normalised range.
            if (std::abs (target - parameter->getValue()) < 1.0e-6f)
                continue;
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (target);
            parameter->endChangeGesture();
        }
    });
    return true;
}

//==============================================================================
float EditorSession::nextUnit() { return (float) (engine() >> 8) * (1.0f / 16777216.0f); }

void EditorSession::setPlain (const char* parameterId, float plainValue)
{
    // An unknown id is skipped silently. Each value is written in its own host gesture.
    if (auto* parameter = processor.apvts.getParameter (parameterId))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        parameter->endChangeGesture();
    }
}

void EditorSession::setRandomChoice (const char* parameterId)
{
    // A missing parameter, or one that is not a choice, is skipped.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (parameterId));
    if (choice == nullptr)
        return;
    // The floor of 1 keeps the distribution from getting the empty range 0..-1 when there are no
    // choices. The chosen index is written as a plain value.
    const auto count = juce::jmax (1, choice->choices.size());
    std::uniform_int_distribution<int> pick (0, count - 1);
    setPlain (parameterId, (float) pick (engine));
}

void EditorSession::randomiseGroup (const juce::String& group)
{
    const auto continuous = [this] (std::initializer_list<RandomRange> ranges)
    {
        for (const auto& range : ranges)
            setPlain (range.parameterId, nextUnit() * range.scale + range.offset);
    };

    // Any other group name falls through and changes nothing.
    if (group == "osc")
    {
        setRandomChoice ("osc1Wave");
        setRandomChoice ("osc2Wave");
        // For example, osc2Detune spans [-18, 18), and the DCW depths span [0, 0.9).
        continuous ({ { "osc1DcwDepth", 0.9f, 0.0f }, { "osc2DcwDepth", 0.9f, 0.0f }, { "osc2Detune", 36.0f, -18.0f },
                      { "reeseBeat", 8.0f, 0.0f }, { "reeseSpread", 0.65f, 0.0f }, { "pdMorphAmount", 0.6f, 0.0f } });
    }
    else if (group == "filter")
    {
        setRandomChoice ("filterModel");
        continuous ({ { "filterCutoff", 11880.0f, 120.0f }, { "filterReso", 0.72f, 0.0f }, { "filterEnvAmount", 50.0f, -18.0f } });
    }
    else if (group == "drive")
    {
        setRandomChoice ("driveMode");
        // driveMix spans [0.45, 1), so the randomised drive never mixes below 45 % wet.
        continuous ({ { "drive", 18.0f, 0.0f }, { "driveMix", 0.55f, 0.45f }, { "feedbackAmount", 0.35f, 0.0f },
                      { "feedbackTone", 8820.0f, 180.0f } });
    }
    else if (group == "movement")
    {
        setRandomChoice ("lfo1Shape");
        continuous ({ { "lfo1Rate", 11.88f, 0.12f }, { "lfo1Depth", 1.0f, 0.0f } });
        // Slot 1 stays: it carries the preset's main movement.
        for (int slot = 2; slot <= 8; ++slot)
            setPlain (("mod" + juce::String (slot) + "Target1Depth").toRawUTF8(), nextUnit() - 0.5f);
    }
}

bool EditorSession::randomise (const juce::String& mode)
{
    const bool full = mode == "full";
    // An unknown mode returns false before any undo step is opened.
    if (! full && std::none_of (std::begin (groupOrder), std::end (groupOrder), [&mode] (const char* group) { return mode == group; }))
        return false;

    asOneUndoStep ("Randomise", [&]
    {
        for (const auto* group : groupOrder)
            if (full || mode == group)
                randomiseGroup (group);
    });
    return true;
}

//==============================================================================
void EditorSession::asOneUndoStep (const juce::String& name, const std::function<void()>& writes)
{
    // The scope lives for the whole call, so every write made by writes falls under this one named
    // step.
    const UndoSteps::Scope step (processor.undoSteps, name);
    writes();
}

bool EditorSession::undo() { return processor.undoSteps.undo(); }

bool EditorSession::redo() { return processor.undoSteps.redo(); }

//==============================================================================
juce::File EditorSession::userPresetFolder() const { return defaultUserPresetFolder(); }

void EditorSession::setRevealFunction (RevealFunction reveal) { revealFunction() = std::move (reveal); }

void EditorSession::revealToUser (const juce::File& folder, std::function<void()> whenNotOpened)
{
    // An installed reveal function replaces FolderOpener completely. whenNotOpened is then never
    // called.
    if (auto& reveal = revealFunction())
    {
        reveal (folder);
        return;
    }
    FolderOpener::open (folder, [whenNotOpened = std::move (whenNotOpened)] (bool opened)
    {
        if (! opened && whenNotOpened)
            whenNotOpened();
    });
}

void EditorSession::revealUserPresetFolder (std::function<void()> whenNotOpened)
{
    const auto folder = userPresetFolder();
    if (! folder.isDirectory())
        folder.createDirectory();
    revealToUser (folder, std::move (whenNotOpened));
}

// Keeps letters, digits, space, '-', '.' and '_', turns every other character and a leading dot
// into '_', and stops before the first character that would pass maxBytes. Trailing spaces left by
// the cut are then trimmed. Examples: ".cfg" becomes "_cfg" and "a/b" becomes "a_b". An empty
// result becomes "preset".
juce::String EditorSession::sanitiseFileName (const juce::String& name, size_t maxBytes)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return "preset";

    juce::String result;
    result.preallocateBytes (juce::jmin (trimmed.getNumBytesAsUTF8(), maxBytes));
    size_t bytes = 0;
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        const bool keep = isLetterOrDigit (c) || c == ' ' || c == '-' || c == '.' || c == '_';
        if (! keep || (result.isEmpty() && c == '.')) // a name beginning with a dot is hidden
            c = '_';

        // Whole characters only: a cut inside one would leave bytes that are no UTF-8.
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (bytes > maxBytes)
            break;
        result += c;
    }
    result = result.trimEnd();
    return result.isNotEmpty() ? result : juce::String ("preset");
}

juce::File EditorSession::userPresetFileFor (const juce::String& name) const
{
    const auto folder = userPresetFolder();
    const auto base = sanitiseFileName (name);
    // Tries "base.xml", then "base 2.xml", and so on. It returns the first free name, or the first
    // existing file whose stored display name equals name exactly, so saving "Bass" again reuses
    // its own file. When all are taken, the result is a default File.
    for (int n = 1; n <= maxNumberedNames; ++n)
    {
        const auto candidate = folder.getChildFile (n == 1 ? base + presetExtension
                                                           : base + " " + juce::String (n) + presetExtension);
        if (! candidate.exists())
            return candidate;
        // A directory with a candidate name is passed over, because existsAsFile is false for it.
        if (candidate.existsAsFile() && presetFileDisplayName (candidate, readPresetFile (candidate).get()) == name)
            return candidate;
    }
    return {};
}

// Tries " 2", " 3" and so on after the trimmed name, returning the first whose file does not exist
// yet. After 10000 tries the name comes back unchanged.
juce::String EditorSession::unusedPresetName (const juce::String& name) const
{
    for (int n = 2; n <= maxNumberedNames; ++n)
    {
        const auto numbered = name.trimEnd() + " " + juce::String (n);
        if (! userPresetFileFor (numbered).exists())
            return numbered;
    }
    return name;
}

juce::Result EditorSession::saveUserPreset (const juce::String& name)
{
    return saveUserPresetTo (name, userPresetFileFor (name));
}

juce::Result EditorSession::saveUserPresetTo (const juce::String& name, const juce::File& target, bool keepExisting)
{
    auto xml = processor.createPresetXml();
    if (xml == nullptr)
        return juce::Result::fail ("the sound could not be read");
    const auto written = writePresetXml (*xml, name, target, keepExisting);
    if (written.failed())
        return written;

    // The identity moves only after a successful write, so a failed save keeps the old name and
    // key.
    processor.setPresetIdentity (name, userPresetKey (target));
    return juce::Result::ok();
}

juce::Result EditorSession::writePresetXml (juce::XmlElement& xml, const juce::String& name, const juce::File& target, bool keepExisting)
{
    const auto fail = [] (int errorNumber) { return juce::Result::fail (fileErrorText (errorNumber)); };

    const auto folder = userPresetFolder();
    std::error_code error;
    // The folder is created through std::filesystem so that its error code can go to
    // fileErrorText.
    std::filesystem::create_directories (folder.getFullPathName().toStdString(), error);
    if (error)
        return fail (error.value());
    if (! folder.isDirectory())
        return fail (ENOTDIR);
    // The target must sit directly in the user folder. The default File that userPresetFileFor
    // returns when every name is taken fails here with the same message.
    if (target == juce::File() || target.getParentDirectory() != folder)
        return juce::Result::fail ("every numbered name is taken");

    // The name is stored inside the file; presetFileDisplayName and userPresetFileFor read it back
    // from there.
    xml.setAttribute (state::ids::displayName(), name);
    juce::MemoryOutputStream text;
    xml.writeTo (text, {}); // the default format: "\r\n" line ends, no byte-order mark

    // Written beside the target under a short hidden name (whatever the length of the target's),
    // flushed and renamed over it: a preset is never left half written.
    return keepExisting ? writeNewFile (target, text.getData(), text.getDataSize())
                        : replaceFileContents (target, text.getData(), text.getDataSize());
}

juce::Result EditorSession::moveCurrentPresetTo (const juce::String& name, const juce::File& target, bool keepExisting)
{
    const auto current = userPresetFileForKey (processor.getPresetSource());
    auto xml = readPresetFile (current);
    if (xml == nullptr)
        return juce::Result::fail ("the preset file could not be read");

    // The stored sound is kept as it is, under its new name; the old file goes only once the new
    // one is written, so a failure leaves the preset where it was.
    const auto written = writePresetXml (*xml, name, target, keepExisting);
    if (written.failed())
        return written;
    // When the new name maps to the same file, it has just been rewritten, so it must not be
    // deleted.
    if (target != current)
        current.deleteFile();

    processor.renamePreset (name, userPresetKey (target));
    return juce::Result::ok();
}

void EditorSession::saveAskingBeforeReplacing (const juce::String& name, bool savingTheCurrentPreset, SaveDone done)
{
    // Saving writes the live sound; renaming uses moveCurrentPresetTo, which keeps the stored
    // sound instead.
    writeAskingBeforeReplacing (name, savingTheCurrentPreset, &EditorSession::saveUserPresetTo, std::move (done));
}

void EditorSession::renameCurrentPreset (const juce::String& name, SaveDone done)
{
    // An unchanged name returns without calling done.
    if (name == processor.getPresetName())
        return;

    // A sound no user file holds keeps its new name only in the state: it counts as changed
    // until it is saved, so the name is never lost without a question.
    if (! userPresetFileForKey (processor.getPresetSource()).existsAsFile())
    {
        processor.renameUnsavedSound (name);
        if (done)
            done (juce::Result::ok(), name);
        return;
    }

    writeAskingBeforeReplacing (name, true, &EditorSession::moveCurrentPresetTo, std::move (done));
}

void EditorSession::writeAskingBeforeReplacing (const juce::String& name, bool writingTheCurrentPreset, Writer write, SaveDone done)
{
    const juce::WeakReference<EditorSession> weak (this);
    // Runs the chosen writer on this session while it is still alive. It writes with keepExisting
    // false and reports the result and the name to done.
    const auto writeTo = [weak, write, done] (const juce::String& writtenName, const juce::File& file)
    {
        if (weak == nullptr)
            return;
        const auto result = (weak.get()->*write) (writtenName, file, false);
        if (done)
            done (result, writtenName);
    };

    const auto target = userPresetFileFor (name);
    const auto current = userPresetFileForKey (processor.getPresetSource());
    // Writing over the current preset's own file needs no question. The target goes through the
    // same key round trip as current, so the two are compared in one form.
    const bool overwritesOnPurpose = writingTheCurrentPreset && current != juce::File()
                                     && current == userPresetFileForKey (userPresetKey (target));
    if (! target.exists() || overwritesOnPurpose)
    {
        writeTo (name, target);
        return;
    }
    // With no parent for the question, nothing is written and done is not called.
    if (questionParent == nullptr)
        return;

    // Nothing is written until the user answers. Replace writes the file the question named;
    // Keep both looks for a free name again then (another instance may have taken the one offered
    // meanwhile), and never writes over a file, even one that appears while it writes.
    const auto otherName = unusedPresetName (name);
    const auto quoted = [] (const juce::String& text)
    {
        // Names longer than 40 characters are cut to 39, trailing spaces are trimmed, and a marker
        // is added, which keeps the message short.
        constexpr int longest = 40;
        return "\"" + (text.length() > longest ? text.substring (0, longest - 1).trimEnd() + juce::String::fromUTF8 ("\xe2\x80\xa6") : text) + "\"";
    };
    corvel::widgets::ConfirmDialog::Config config;
    config.title = "Replace preset?";
    config.message = "A preset named " + quoted (name) + " already exists. Replace it, or keep both and save this one as "
                     + quoted (otherName) + ".";
    config.confirmText = "Replace";
    config.secondaryText = "Keep both";
    config.cancelText = "Cancel";
    config.tone = 1;
    corvel::widgets::ConfirmDialog::show (
        *questionParent, std::move (config), [writeTo, name, target] { writeTo (name, target); },
        {},
        [weak, write, done, name]
        {
            if (weak == nullptr)
                return;
            juce::String savedAs;
            const auto result = weak->writeBesideOthers (name, savedAs, write);
            if (done)
                done (result, savedAs);
        });
}

juce::Result EditorSession::writeBesideOthers (const juce::String& name, juce::String& savedAs, Writer write)
{
    // Each try takes the first name free now; a name taken between the look and the write is
    // passed over for the next one.
    for (int attempt = 0; attempt < maxNumberedNames; ++attempt)
    {
        savedAs = unusedPresetName (name);
        const auto target = userPresetFileFor (savedAs);
        // A target that already exists here ends the search with a failure rather than a write
        // over it.
        if (target == juce::File() || target.exists())
            break;
        // Writes with keepExisting true. A failure while the target is still absent is returned as
        // it is. Example: if another instance creates "Bass 2" first, the write fails, the file
        // now exists, and the next attempt picks "Bass 3".
        const auto result = (this->*write) (savedAs, target, true);
        if (result.wasOk() || ! target.exists())
            return result;
    }
    return juce::Result::fail ("every numbered name is taken");
}

juce::File EditorSession::writeThemeTemplate (const juce::String& json)
{
    const auto folder = themesFolder();
    // The template is written only when the folder is created by this call; an existing folder is
    // left untouched. The folder is returned either way.
    if (! folder.exists() && folder.createDirectory().wasOk())
        folder.getChildFile ("custom-theme-template.json").replaceWithText (json, false, false, "\r\n");
    return folder;
}
} // namespace vantrel::ui
