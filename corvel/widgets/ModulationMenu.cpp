/*
 * Translates between modulation source indices 1..17 and their string keys, and builds a
 * destination's context menu from whichever hooks are set. The key table's order defines the
 * indices: table entry i is source i + 1. build calls the description, depth and colour hooks once
 * while assembling the menu and passes the depth hooks to the slider item; sourcePositionForId
 * decodes the submenu ids it assigns.
 */
#include "corvel/widgets/ModulationMenu.h"

#include "corvel/widgets/DepthSliderItem.h"

#include <cmath>
#include <limits>

namespace corvel::widgets
{
namespace
{
const char* const sourceKeys[] = { "velocity",   "key",        "modwheel",     "aftertouch", "lfo1",
                                   "dcw1Env",    "dcw2Env",    "filterEnv",    "ampEnv",     "noteRandom",
                                   "smoothRandom", "beatPhase", "macro1",      "macro2",     "macro3",
                                   "macro4",     "unisonVoiceIndex" };

// Keeps the table and the source count in step: adding a key without raising lastModulationSource
// fails to compile.
static_assert (sizeof (sourceKeys) / sizeof (sourceKeys[0]) == lastModulationSource);
} // namespace

int sourceIndexFromDescription (const juce::var& description)
{
    if (description.isInt() || description.isInt64())
    {
        // An integer is not checked against 1..17, so 42 comes back as 42 and the caller filters
        // it.
        const auto i = static_cast<juce::int64> (description);
        // A 64-bit value beyond int must not wrap into a valid index.
        return (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) ? static_cast<int> (i) : 0;
    }

    if (description.isString())
    {
        const auto text = description.toString();
        // Exact, case-sensitive match: "lfo1" is table entry 4 and so yields 5.
        for (int i = 0; i < lastModulationSource; ++i)
            if (text == sourceKeys[i])
                return i + 1;
    }

    return 0;
}

juce::String modulationSourceKey (int sourceIndex)
{
    // Index 1 reads table entry 0, "velocity"; 0, 18 and negatives give an empty string.
    return isModulationSource (sourceIndex) ? juce::String (sourceKeys[sourceIndex - 1]) : juce::String();
}

namespace modulation_menu
{
juce::PopupMenu build (const ModulationHooks& hooks, bool midiLearnActive,
                       const std::function<void (juce::PopupMenu&)>& appendExtraItems)
{
    juce::PopupMenu menu;
    const auto header = hooks.description();

    // Without names or an assign hook the whole modulation section, header and depth slider
    // included, is left out.
    if (! hooks.sourceNames.isEmpty() && hooks.assign)
    {
        juce::PopupMenu sources;
        for (int i = 0; i < hooks.sourceNames.size(); ++i)
            sources.addItem (firstSourceItem + i, hooks.sourceNames[i], true, false);

        if (header.isNotEmpty())
        {
            menu.addSectionHeader (header);

            if (hooks.setDepth && hooks.getDepth)
            {
                const auto depth = hooks.getDepth();
                // A NaN or infinite depth starts the slider at 0; finite depths are clamped to
                // -1..1.
                auto item = std::make_unique<DepthSliderItem> (hooks.routeColour(),
                                                               std::isfinite (depth) ? juce::jlimit (-1.0f, 1.0f, depth) : 0.0f,
                                                               hooks.beginDepthGesture, hooks.setDepth,
                                                               hooks.endDepthGesture);
                juce::PopupMenu::Item depthEntry;
                depthEntry.itemID = depthItem;
                // From here the menu item's reference-counted pointer holds the slider.
                depthEntry.customComponent = item.release();
                menu.addItem (std::move (depthEntry));
                menu.addSeparator();
            }

            menu.addSubMenu ("Modulate from", sources);

            if (hooks.remove)
                menu.addItem (removeItem, "Remove modulation");

            menu.addSeparator();
        }
        else
        {
            menu.addSubMenu ("Modulate from", sources);
        }
    }

    if (hooks.midiLearn)
        menu.addItem (midiLearnItem, midiLearnActive ? "Cancel MIDI learn" : "MIDI learn");

    menu.addItem (resetItem, "Reset to default");
    menu.addItem (copyItem, "Copy value");
    menu.addItem (pasteItem, "Paste value");
    menu.addItem (enterValueItem, "Enter value...");

    if (hooks.revealInMatrix)
    {
        menu.addSeparator();
        menu.addItem (revealItem, "Reveal in matrix");
    }

    if (appendExtraItems)
    {
        menu.addSeparator();
        appendExtraItems (menu);
    }

    return menu;
}

int sourcePositionForId (int itemId, int numSources) noexcept
{
    // Id 101 gives 1 and 117 gives 17; with 17 sources, 118 or depthItem 300 fall outside and give
    // 0, as does any id below 101.
    const auto position = itemId - (firstSourceItem - 1);
    return (itemId >= firstSourceItem && position <= numSources) ? position : 0;
}
} // namespace modulation_menu
} // namespace corvel::widgets
