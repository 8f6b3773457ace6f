#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class VantrelAudioProcessor;

namespace vantrel
{
struct PresetEntry;
}

namespace vantrel::ui::presenters
{
class PresetCataloguePresenter;
}

namespace vantrel::ui::views
{
class DetailPanel;

/** The full preset browser over the page area: a category rail, a searchable results list and the
    detail panel of the selected result with its live preview. A load goes through the editor's
    unsaved-changes check, then through the processor; the editor is told the loaded id. */
class BrowseView : public juce::Component
{
public:
    BrowseView (VantrelAudioProcessor& processor, presenters::PresetCataloguePresenter& presenter);
    ~BrowseView() override;

    /** Each time the overlay is shown and after a user preset was saved: the user folder is listed
        again, the category selection survives by id, the current preset mark follows the sound. */
    void refreshCatalogue();
    /** The catalogue's entries changed (a background read finished): the results are fetched again. */
    void catalogueChanged();

    std::function<void()> onClose;
    std::function<void (const juce::String&)> onPresetLoaded;
    /** Asks the editor to run the action once unsaved changes may be discarded. */
    std::function<void (std::function<void()>)> confirmPresetReplacement;
    /** The chosen preset's file could not be read any more: nothing was applied. */
    std::function<void()> onPresetUnreadable;

    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // What tests and the screenshot tool look at.
    const std::vector<const PresetEntry*>& getResults() const noexcept;
    int getSelectedResult() const noexcept;
    juce::String getResultsHeader() const;
    juce::TextEditor& getSearchEditor() noexcept;
    DetailPanel& getDetailPanel() noexcept;
    /** Selects the rail row of that category id; false when there is none. */
    bool selectCategory (const juce::String& categoryId);
    /** The bounds of a results row or a rail row, in this view's coordinates. */
    juce::Rectangle<int> getResultRowBounds (int index) const;
    juce::Rectangle<int> getCategoryRowBounds (int index) const;

    static constexpr int railWidth = 328, listX = 336, listWidth = 560, detailX = 904, detailWidth = 432;
    static constexpr int bandTop = 88, railRowHeight = 48, resultRowHeight = 76;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseView)
};
} // namespace vantrel::ui::views
