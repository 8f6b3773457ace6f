#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/PerformanceState.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

/** The plug-in state and preset tree: an XML tree rooted in "PARAMS" with one PARAM {id, value}
    per parameter, then MACROS, PATTERN, MIDILEARN and UISTATE, stamped with its version. These
    functions read and write that tree; they know parameters only through the tree of parameters
    they are given, and hold no state of their own. Everything read here is untrusted: missing
    values take defaults, numbers are clamped, and anything unknown is ignored. */
namespace vantrel::state
{
constexpr int currentStateVersion = 7;

/** Element and attribute names of the format (made on first use: identifiers must not be
    static objects, whose construction order across files is not defined). */
namespace ids
{
    inline const juce::Identifier& params() { static const juce::Identifier name { "PARAMS" }; return name; }
    inline const juce::Identifier& param() { static const juce::Identifier name { "PARAM" }; return name; }
    inline const juce::Identifier& id() { static const juce::Identifier name { "id" }; return name; }
    inline const juce::Identifier& value() { static const juce::Identifier name { "value" }; return name; }
    inline const juce::Identifier& version() { static const juce::Identifier name { "vantrelStateVersion" }; return name; }
    inline const juce::Identifier& macros() { static const juce::Identifier name { "MACROS" }; return name; }
    inline const juce::Identifier& macro() { static const juce::Identifier name { "MACRO" }; return name; }
    inline const juce::Identifier& index() { static const juce::Identifier name { "index" }; return name; }
    inline const juce::Identifier& name() { static const juce::Identifier name { "name" }; return name; }
    inline const juce::Identifier& dest() { static const juce::Identifier name { "dest" }; return name; }
    inline const juce::Identifier& depth() { static const juce::Identifier name { "depth" }; return name; }
    inline const juce::Identifier& pattern() { static const juce::Identifier name { "PATTERN" }; return name; }
    inline const juce::Identifier& stepCount() { static const juce::Identifier name { "stepCount" }; return name; }
    inline const juce::Identifier& step() { static const juce::Identifier name { "STEP" }; return name; }
    inline const juce::Identifier& note() { static const juce::Identifier name { "note" }; return name; }
    inline const juce::Identifier& tie() { static const juce::Identifier name { "tie" }; return name; }
    inline const juce::Identifier& accent() { static const juce::Identifier name { "accent" }; return name; }
    inline const juce::Identifier& vel() { static const juce::Identifier name { "vel" }; return name; }
    inline const juce::Identifier& midiLearn() { static const juce::Identifier name { "MIDILEARN" }; return name; }
    inline const juce::Identifier& map() { static const juce::Identifier name { "MAP" }; return name; }
    inline const juce::Identifier& cc() { static const juce::Identifier name { "cc" }; return name; }
    inline const juce::Identifier& paramRef() { static const juce::Identifier name { "param" }; return name; }
    inline const juce::Identifier& uiState() { static const juce::Identifier name { "UISTATE" }; return name; }
    inline const juce::Identifier& presetName() { static const juce::Identifier name { "presetName" }; return name; }
    inline const juce::Identifier& presetSource() { static const juce::Identifier name { "presetSource" }; return name; }
    inline const juce::Identifier& activeView() { static const juce::Identifier name { "activeView" }; return name; }
    inline const juce::Identifier& canvasDisclosure() { static const juce::Identifier name { "canvasDisclosure" }; return name; }
    inline const juce::Identifier& unsavedChanges() { static const juce::Identifier name { "unsavedChanges" }; return name; }
    inline const juce::Identifier& displayName() { static const juce::Identifier name { "displayName" }; return name; }
} // namespace ids

//==============================================================================
// Reading untrusted text.

/** Whether the bytes are UTF-8 as the standard defines it: no overlong forms, no surrogates, no
    code points beyond Unicode, no sequence cut short. */
bool isValidUtf8 (const void* bytes, size_t sizeInBytes) noexcept;

/** The XML inside a state block written by the framework's copyXmlToBinary (magic 0x21324356,
    32-bit little-endian text length, UTF-8 text). Null for anything else: blocks shorter than 9
    bytes, another magic, a length of 0 or with its top bit set, text that is not valid UTF-8, or
    text that parseXmlSafely refuses. Never reads outside the block, whatever its length field says. */
std::unique_ptr<juce::XmlElement> xmlFromStateBlock (const void* data, int sizeInBytes);

/** The tree juce::ValueTree::fromXml makes of xmlFromStateBlock's XML (invalid where that is
    null), read without the framework's parser where the text is in the plain form this program
    writes (see readPlainXmlTree): a host's thread restoring a state then takes no lock the
    message thread takes while it paints. */
juce::ValueTree treeFromStateBlock (const void* data, int sizeInBytes);

/** The state block the framework's copyXmlToBinary makes of tree.createXml(), byte for byte,
    written without the XmlElement (see writePlainXml). */
void writeStateBlock (const juce::ValueTree& tree, juce::MemoryBlock& destData);

/** Parses XML text that may come from anywhere. Refuses (null) documents with a DTD (whose
    entity expansion the framework's parser does not bound), documents nested deeper than the
    format could ever need, and text too large to be a state or preset. */
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);

/** parseXmlSafely of UTF-8 bytes (up to the first zero byte); null for bytes that are not valid
    UTF-8. */
std::unique_ptr<juce::XmlElement> parseUtf8XmlSafely (const void* data, size_t sizeInBytes);

/** A number from an attribute: numbers pass, text must be a plain decimal number (optional sign,
    digits, point, exponent); anything else, including "nan" and "inf", gives nothing. */
std::optional<double> numberFrom (const juce::var& value);

/** numberFrom, limited to the int range and truncated; the fallback when it is no number. */
int integerFrom (const juce::var& value, int fallback);

//==============================================================================
// Parameters.

/** The processor's parameters in layout order, found by identifier in constant time. */
class ParameterSet
{
public:
    ParameterSet() = default;
    explicit ParameterSet (const std::vector<juce::RangedAudioParameter*>& parametersInOrder);

    /** Index in layout order, or -1 when no parameter has that identifier. */
    int indexOf (const juce::String& parameterId) const;
    juce::RangedAudioParameter* find (const juce::String& parameterId) const;
    const std::vector<juce::RangedAudioParameter*>& list() const noexcept { return parameters; }

    /** The default of the parameter at that index as stored text (see defaultPlainValue). */
    const juce::String& defaultText (size_t index) const { return defaultTexts[index]; }

private:
    std::vector<juce::RangedAudioParameter*> parameters;
    std::unordered_map<juce::String, int> indexById;
    std::vector<juce::String> defaultTexts;
};

/** True for the four macro value identifiers, which presets and the unsaved-changes check leave out. */
bool isMacroValueId (const juce::String& parameterId);

/** The form in which a plain value is stored and compared: one that the parameter's own
    conversions and snapping bring back to the same stored form. A value within a millionth of the
    default is the default exactly as the parameter reports it; any other value is normalised,
    denormalised, snapped and clamped until it stays where it is. */
float snapParameterValue (float plainValue, const juce::RangedAudioParameter& parameter);

/** The parameter's default in its own units, as it reports it (and as it is stored). */
float defaultPlainValue (const juce::RangedAudioParameter& parameter);

/** Version attribute of a tree; 0 when missing or not a number. */
int stateVersionOf (const juce::ValueTree& tree);

/** Brings a tree of any older version (0..6) up to the current one in place. A newer version is
    left as it is. */
void migrateState (juce::ValueTree& tree);

void stampStateVersion (juce::ValueTree& tree);

/** Migrates, then makes every child {id, value} that names a parameter hold a legal value:
    clamped, snapped, stable; a value that is not a finite number becomes the default. */
void sanitiseState (juce::ValueTree& tree, const ParameterSet& parameters);

/** Makes the tree hold exactly one PARAM with a value for every parameter: later duplicates are
    dropped, a PARAM without a value and a missing parameter get the default. Keeps the sound of a
    load independent of what was playing before it. */
void completeParameters (juce::ValueTree& tree, const ParameterSet& parameters);

/** Removes every direct child of that type. */
void removeChildrenOfType (juce::ValueTree& tree, const juce::Identifier& type);

/** Sets (or adds) the PARAM of that identifier. */
void setParamValue (juce::ValueTree& tree, const juce::String& parameterId, float plainValue);

/** Shortest decimal text that reads back as exactly the same float. */
juce::String valueText (float value);

/** Appends a PARAM {id, value} with the value as its shortest exact text. */
void appendParamValue (juce::ValueTree& tree, const juce::String& parameterId, float plainValue);

//==============================================================================
// Children.

void writeMacros (juce::ValueTree& tree, const MacroSlotRecords& slots);
MacroSlotRecords readMacros (const juce::ValueTree& tree);

void writePattern (juce::ValueTree& tree, const PatternRecord& pattern);
PatternRecord readPattern (const juce::ValueTree& tree);

/** One MAP per controller bound to an existing parameter; the element only when it has one. */
void writeMidiLearn (juce::ValueTree& tree, const MidiLearnRecord& learn, const ParameterSet& parameters);
/** Bindings of valid MAP entries. */
MidiLearnRecord readMidiLearn (const juce::ValueTree& tree, const ParameterSet& parameters);

struct UiStateRecord
{
    juce::String presetName, presetSource;
    int activeView = 0;
    int canvasDisclosure = 0;
    /** The sound had changes no preset holds; written only when set, so a state saved clean reads
        as before, and one from before the flag existed reads as clean. */
    bool unsavedChanges = false;
};

void writeUiState (juce::ValueTree& tree, const UiStateRecord& ui);
/** A tree without UISTATE gives an empty identity, zeros and no unsaved changes. */
UiStateRecord readUiState (const juce::ValueTree& tree);

} // namespace vantrel::state
