#pragma once

#include "ui/browser/PresetCataloguePresenter.h"

#include "corvel/widgets/CommandButton.h"

#include <functional>
#include <vector>

namespace vantrel::ui::views
{
/** The small preset list that drops down under the header's preset name: categories on the left,
    their presets on the right, opening on the loaded preset. It covers the editor's content while
    open, so a click beside its card only closes it. */
class PresetQuickPicker : public juce::Component
{
public:
    explicit PresetQuickPicker (presenters::PresetCataloguePresenter& presenter);
    ~PresetQuickPicker() override;

    void open();
    void close();
    bool isOpen() const noexcept { return opened; }
    /** Where the card hangs from, in the picker's (the content's) coordinates. */
    void setAnchorBounds (juce::Rectangle<int> anchor);
    juce::Rectangle<int> getCardBounds() const;
    /** The catalogue's entries changed (a background read finished): the rows are fetched again. */
    void catalogueChanged();

    int getSelectedCategory() const noexcept { return selectedCategory; }
    int getSelectedRow() const noexcept { return selectedRow; }
    int getRowScroll() const noexcept { return rowScroll; }
    const std::vector<presenters::PresetRow>& getRows() const noexcept { return rows; }
    /** The rectangle of a preset row or a category row (picker coordinates, before clipping). */
    juce::Rectangle<int> getRowBounds (int index) const;
    juce::Rectangle<int> getCategoryBounds (int index) const;
    /** Where the category list shows: whole category rows only. */
    juce::Rectangle<int> getCategoryBand() const;
    /** Where the preset rows show. */
    juce::Rectangle<int> getRowBand() const;

    std::function<void (const juce::String&)> onPresetChosen;
    std::function<void()> onOpenFullBrowser, onClosed;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    int bandHeight() const;
    int categoryLimit() const;
    int rowLimit() const;
    int categoryAt (juce::Point<int> p) const;
    int rowAt (juce::Point<int> p) const;
    bool starAt (juce::Point<int> p, int row) const;
    void refresh();
    void reloadRows();
    void selectCategory (int index);
    void selectRow (int index);
    void chooseSelected();
    void centreRow (int index);
    void paintRow (juce::Graphics& g, int index);

    presenters::PresetCataloguePresenter& presenter;
    corvel::widgets::CommandButton openButton { "OPEN FULL BROWSER", 1 };
    juce::Rectangle<int> anchorBounds;
    std::vector<presenters::PresetCategoryRow> categories;
    std::vector<presenters::PresetRow> rows;
    int selectedCategory = 0, selectedRow = -1;
    int hoveredCategory = -1, hoveredRow = -1, hoveredStar = -1;
    int categoryScroll = 0, rowScroll = 0;
    bool opened = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetQuickPicker)
};
} // namespace vantrel::ui::views
