#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/*  What knobs and scrub fields share about modulation: reading a dragged modulation source, the
    hooks through which the product answers modulation questions, and the context menu built from
    them. The controls know nothing of routing; every fact and every edit goes through the hooks,
    and an empty hook simply leaves its feature out. */

namespace corvel::widgets
{
/** Modulation sources are numbered 1..17 (velocity, key, mod wheel, ... unison voice index). */
constexpr int firstModulationSource = 1;
constexpr int lastModulationSource = 17;

inline bool isModulationSource (int index) noexcept
{
    return index >= firstModulationSource && index <= lastModulationSource;
}

/** The source a drag description names: an integer is taken as the index itself, a string is
    looked up among the source keys ("velocity", "key", "modwheel" ... "unisonVoiceIndex", exact
    match); anything else gives 0. The caller decides which indices it accepts. */
int sourceIndexFromDescription (const juce::var& description);

/** The key of a source index 1..17, or an empty string. */
juce::String modulationSourceKey (int sourceIndex);

/** The product's answers and actions for one modulation destination. */
struct ModulationHooks
{
    juce::StringArray sourceNames;            // the "Modulate from" submenu, in source order
    std::function<void (int)> assign;         // 1-based position in sourceNames
    std::function<juce::String()> describe;   // summary of the routes, empty without one
    std::function<void()> remove;             // remove every route to the destination
    std::function<float()> getDepth;
    std::function<void()> beginDepthGesture;
    std::function<void (float)> setDepth;
    std::function<void()> endDepthGesture;
    std::function<juce::Colour()> colour;     // colour of the destination's first route
    std::function<void()> midiLearn;
    std::function<void()> revealInMatrix;

    /** The describe hook's text, or empty without the hook. */
    juce::String description() const { return describe ? describe() : juce::String(); }

    /** The colour provider's result, or transparent without a provider. */
    juce::Colour routeColour() const { return colour ? colour() : juce::Colours::transparentBlack; }
};

namespace modulation_menu
{
/** Result ids of the context menu. Items a caller appends must avoid all of these. */
enum ItemId : int
{
    midiLearnItem = 2,
    resetItem = 3,
    copyItem = 4,
    pasteItem = 5,
    enterValueItem = 6,
    revealItem = 7,
    removeItem = 8,
    firstSourceItem = 101, // source n of the submenu (1-based) is 100 + n
    depthItem = 300
};

/** The context menu of a modulation destination: the modulation section (the route summary as a
    header with the depth slider and "Remove modulation" beneath when there is a route, and the
    "Modulate from" submenu), MIDI learn, the value items, "Reveal in matrix", then whatever
    appendExtraItems adds after a separator. */
juce::PopupMenu build (const ModulationHooks& hooks, bool midiLearnActive,
                       const std::function<void (juce::PopupMenu&)>& appendExtraItems = {});

/** The 1-based source position an id stands for, or 0 when it is not one of the submenu's ids. */
int sourcePositionForId (int itemId, int numSources) noexcept;
} // namespace modulation_menu
} // namespace corvel::widgets
