#pragma once

#include <juce_core/juce_core.h>

namespace vantrel
{
class PresetManifest;
}

namespace vantrel::ui::presenters
{
/** The preset catalogue shared by the browse view and the quick picker: factory and user entries
    and which of them is current. */
class PresetCataloguePresenter
{
public:
    explicit PresetCataloguePresenter (const vantrel::PresetManifest& manifest);
    ~PresetCataloguePresenter();

    /** The current preset's key ("factory:" or "user:" and its id). */
    void setCurrentPresetKey (const juce::String& key) { currentKey = key; }
    const juce::String& getCurrentPresetKey() const noexcept { return currentKey; }

    void rescanUserPresets() {}

private:
    const vantrel::PresetManifest& manifest;
    juce::String currentKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCataloguePresenter)
};
} // namespace vantrel::ui::presenters
