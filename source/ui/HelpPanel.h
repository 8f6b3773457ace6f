#pragma once

#include "ui/MainPage.h"
#include "ui/learning/Catalogue.h"

#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/IconButton.h"

#include <functional>

namespace vantrel::ui::widgets
{
/** The help overlay: the learning catalogue's page for the editor's active page, with its summary,
    up to three suggested actions, the tutorial it names ("Guide me") and its related topics. */
class HelpPanel : public juce::Component
{
public:
    explicit HelpPanel (const vantrel::learning::Catalogue& catalogue);
    ~HelpPanel() override;

    void setPage (MainPage page);
    MainPage getPage() const noexcept { return page; }

    std::function<void()> onClose;
    std::function<void (juce::String)> onStartTutorial;

    /** Where each part goes; a part that is not shown has an empty rectangle. */
    struct Layout
    {
        juce::Rectangle<int> header, close, eyebrow, title, summary, tryThisLabel;
        std::vector<juce::Rectangle<int>> items;
        juce::Rectangle<int> guidedLabel, tutorialTitle, tutorialSummary, guide, relatedLabel, related;
    };
    const Layout& getLayout() const noexcept { return layout; }

    /** The page name with " Help" ("Sound Help"). */
    juce::String titleText() const;
    juce::String summaryText() const;
    /** The suggested actions shown (at most three). */
    juce::StringArray shownActions() const;
    /** The related topics' titles joined by " / "; empty without any. */
    juce::String relatedText() const;

    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::Button& getGuideButton() noexcept { return guideButton; }

    /** The height of the text wrapped at that width, up to the next whole unit and at most
        max (1, maxLines) rows of 24; 0 for an empty text or no width. */
    static int measureWrappedText (const juce::String& text, int width, const juce::Font& font, int maxLines);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    juce::String pageKey() const;
    const learning::Catalogue::Page* currentPage() const;

    const vantrel::learning::Catalogue& catalogue;
    MainPage page = MainPage::sound;
    corvel::widgets::IconButton closeButton;
    corvel::widgets::CommandButton guideButton;
    Layout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
};
} // namespace vantrel::ui::widgets
