#pragma once

#include "ui/browser/FavouriteButton.h"
#include "ui/browser/PresetPreviewController.h"
#include "ui/browser/PresetSummary.h"
#include "ui/browser/PreviewPlayButton.h"

#include "corvel/widgets/AsyncChangeListener.h"
#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/EmptyState.h"
#include "corvel/widgets/IconButton.h"

#include <functional>
#include <memory>
#include <vector>

namespace vantrel::ui::views
{
/** The browser's right-hand column: the selected preset as a candidate, with its descriptor chips,
    the live preview, its description and suggestions, and a summary of what it does, worked out
    from its own document. Its buttons close the browser, mark a favourite and load the preset. */
class DetailPanel : public juce::Component
{
public:
    explicit DetailPanel (VantrelAudioProcessor& processor);
    ~DetailPanel() override;

    /** After every selection change and results refresh; the entry is read at once. */
    void setEntry (const PresetEntry* entry, const juce::String& categoryLabel, bool favourite, bool current);

    std::function<void()> onClose, onLoad, onFavouriteToggled;
    std::function<void (const juce::String&)> onDescriptorClicked;
    /** Tells the user's own presets from factory ones (their descriptions and authors differ). */
    std::function<bool (const PresetEntry*)> isUserEntry;

    const presenters::PresetSummary& getSummary() const noexcept { return summary; }
    presenters::PresetPreviewController& getPreviewController() noexcept { return previewController; }
    PreviewPlayButton& getPreviewButton() noexcept { return previewButton; }
    FavouriteButton& getFavouriteButton() noexcept { return favouriteButton; }
    corvel::widgets::CommandButton& getLoadButton() noexcept { return loadButton; }
    corvel::widgets::IconButton& getCloseButton() noexcept { return closeButton; }
    /** The descriptor chips of the last paint, with their texts. */
    struct Chip
    {
        juce::Rectangle<int> area;
        juce::String text;
    };
    const std::vector<Chip>& getDescriptorChips() const noexcept { return descriptorChips; }
    /** The modulation and macro bars of the last paint: each track and the proportion filled. */
    struct Bar
    {
        juce::Rectangle<float> track;
        float proportion = 0.0f;
    };
    const std::vector<Bar>& getBars() const noexcept { return bars; }

    /** The preview strip's section, where the play button sits over its left end. */
    juce::Rectangle<int> previewSectionBounds() const;
    /** The preview ended or started: the button and the strip follow. */
    void previewStateChanged();
    /** The preview strip's label: whether a preview is possible, sounds or would sound. */
    juce::String previewStatusText();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;

    static constexpr int bottomBand = 56;

private:
    int chipAt (juce::Point<int> p) const;
    /** The header's height for the shown entry: its descriptor chips take as many rows as they need. */
    int headerHeight() const;
    void paintHeader (juce::Graphics& g, juce::Rectangle<int> area);
    void paintPreviewStrip (juce::Graphics& g, juce::Rectangle<int> area);

    const PresetEntry* entry = nullptr;
    juce::String categoryLabel;
    bool favourite = false, current = false;
    presenters::PresetSummary summary;
    presenters::PresetPreviewController previewController;
    corvel::widgets::CommandButton loadButton { "LOAD SELECTED", corvel::widgets::ButtonVariant::primary };
    corvel::widgets::IconButton closeButton;
    FavouriteButton favouriteButton;
    PreviewPlayButton previewButton;
    corvel::widgets::EmptyState emptyState;
    std::vector<Chip> descriptorChips;
    std::vector<Bar> bars;
    // Audio that stops or starts changes what the strip says.
    std::unique_ptr<corvel::widgets::AsyncChangeListener> blockFlowListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailPanel)
};
} // namespace vantrel::ui::views
