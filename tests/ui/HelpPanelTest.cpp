// The help overlay: what it shows for each page from the catalogue, "Guide me", and closing.

#include "rig/EditorRig.h"

#include "ui/HelpPanel.h"
#include "ui/learning/Catalogue.h"

#include "widgets/harness/Input.h"

namespace vantrel::test
{
using ui::MainPage;

namespace
{
// Builds a help panel over a catalogue and sizes it to 420 by 776, so every layout rectangle the
// tests compare is fixed.
struct ShownHelp
{
    // Declared before the panel, so the panel is destroyed first, since members go in reverse
    // order of declaration.
    learning::Catalogue catalogue;
    std::unique_ptr<ui::widgets::HelpPanel> panel;

    explicit ShownHelp (const juce::String& xml = {})
    {
        // An empty string loads the built-in learning catalogue; any other text is parsed as
        // catalogue XML, as with "<learning/>" below.
        if (xml.isEmpty())
            learning::loadLearningCatalogue (catalogue);
        else
            catalogue.loadFromText (xml);
        panel = std::make_unique<ui::widgets::HelpPanel> (catalogue);
        panel->setBounds (0, 0, 420, 776);
    }
};
} // namespace

TEST_F (EditorRig, SoundHelpShowsActionsTheGuidedTutorialAndRelatedTopics)
{
    ShownHelp help;
    auto& panel = *help.panel;
    const auto& layout = panel.getLayout();
    EXPECT_EQ (panel.titleText(), "Sound Help");
    EXPECT_EQ (panel.getTitle(), "Sound Help");
    // A 48-pixel square close button inset 24 from the top and right edges: 420 - 24 - 48 = 348.
    EXPECT_EQ (layout.close, juce::Rectangle<int> (348, 24, 48, 48));
    EXPECT_EQ (panel.getCloseButton().getBounds(), layout.close);
    EXPECT_TRUE (panel.summaryText().startsWith ("Shape the oscillator"));
    EXPECT_EQ (panel.shownActions().size(), 2);
    EXPECT_EQ (layout.items.size(), 2u);
    EXPECT_FALSE (layout.guidedLabel.isEmpty() || layout.tutorialTitle.isEmpty() || layout.tutorialSummary.isEmpty());
    EXPECT_EQ (help.catalogue.tutorial (help.catalogue.page ("sound")->tutorial)->title, "Create a modulation route");

    auto& guide = panel.getGuideButton();
    EXPECT_TRUE (guide.isVisible());
    EXPECT_EQ (guide.getButtonText(), "Guide me");
    // Only x, width and height are compared, because the button's height on the panel follows the
    // text above it; the next check orders it below the tutorial summary.
    EXPECT_EQ (guide.getBounds().withY (0), juce::Rectangle<int> (24, 0, 372, 48));
    EXPECT_GT (guide.getY(), layout.tutorialSummary.getBottom());
    EXPECT_EQ (panel.relatedText(), "Phase distortion / Shape and DCW");
    EXPECT_GT (layout.related.getY(), guide.getBottom());

    juce::StringArray started;
    // A click on "Guide me" hands this callback the id of the tutorial linked to the shown page.
    panel.onStartTutorial = [&] (juce::String id) { started.add (id); };
    guide.onClick();
    EXPECT_EQ (started, juce::StringArray ("modulate-filter-cutoff"));

    panel.setPage (MainPage::perform); // no tutorial: the related topics follow the actions
    EXPECT_EQ (panel.titleText(), "Perform Help");
    EXPECT_FALSE (guide.isVisible());
    EXPECT_TRUE (layout.guidedLabel.isEmpty() && layout.guide.isEmpty());
    // With no tutorial section, the related topics sit 24 pixels under the last action.
    EXPECT_EQ (layout.relatedLabel.getY(), layout.items.back().getBottom() + 24);
    EXPECT_EQ (panel.relatedText(), "Macros / Modulation");
}

TEST_F (EditorRig, HelpWithoutACataloguePageSaysSoAndAtMostThreeActionsShow)
{
    // A catalogue with no pages gives the placeholder summary, and every section but the summary
    // lays out empty.
    ShownHelp empty ("<learning/>");
    const auto& layout = empty.panel->getLayout();
    EXPECT_EQ (empty.panel->summaryText(), "Help for this page is not available yet.");
    EXPECT_FALSE (layout.summary.isEmpty());
    EXPECT_TRUE (layout.items.empty() && layout.tryThisLabel.isEmpty() && layout.guidedLabel.isEmpty()
                 && layout.relatedLabel.isEmpty());
    EXPECT_FALSE (empty.panel->getGuideButton().isVisible());

    // Five actions on one page: the panel keeps only the first three, in their order.
    ShownHelp five (R"(<learning><pages><page id="sound"><summary>S</summary><tryThis>
        <action>one</action><action>two</action><action>three</action><action>four</action><action>five</action>
        </tryThis></page></pages></learning>)");
    EXPECT_EQ (five.panel->shownActions(), juce::StringArray ({ "one", "two", "three" }));
    EXPECT_EQ (five.panel->getLayout().items.size(), 3u);
}

TEST_F (EditorRig, EscapeClosesTheHelpOverlay)
{
    REQUIRE_X_INPUT();
    auto editor = openEditor();
    EditorWindow window (*editor);
    ASSERT_TRUE (window.isFocused());
    editor->setOverlay (ui::OverlayKind::help);
    // The key goes to whatever holds keyboard focus, so the test waits until the help panel or one
    // of its children has it before tapping Escape.
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return editor->getHelpPanel().hasKeyboardFocus (true); }));
    xinput->tapKey (widgets_test::XInput::escapeKey);
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return editor->getOverlay() == ui::OverlayKind::none; }));
    EXPECT_FALSE (editor->getHelpPanel().isVisible());
}
} // namespace vantrel::test
