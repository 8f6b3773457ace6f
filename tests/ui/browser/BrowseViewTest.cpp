// The browse overlay in a real editor over a user folder: search over texts and summaries, the
// header's counts, the descriptor chips, and loads that never replace the loaded preset again.

#include "ui/browser/DetailPanel.h"
#include "ui/rig/EditorRig.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

namespace vantrel::test
{
namespace
{
using widgets_test::pumpUntil;
using widgets_test::XInput;
constexpr int inputTimeout = 10000;
const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));

class Browse : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        userFolder = configHome.getChildFile ("Vantrel").getChildFile ("User");
        ASSERT_TRUE (userFolder.createDirectory());
        write ("growl", "Growl", "dark and wide", "", "delayEnable");
        write ("wobble", "Wobble", "moves", "reese");
        write ("other", "Other", "A Reese bass", "");
        write ("plain", "Plain", "", "");
        editor = openEditor();
        editor->setOverlay (ui::OverlayKind::browse);
        ASSERT_TRUE (view().selectCategory ("__user__"));
    }

    void TearDown() override
    {
        window.reset();
        editor.reset();
        EditorRig::TearDown();
    }

    void write (const juce::String& file, const juce::String& name, const juce::String& description, const juce::String& tags,
                const juce::String& switchedOn = {})
    {
        auto preset = processor().createPresetXml();
        for (auto* param : preset->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == switchedOn)
                param->setAttribute ("value", 1.0);
        preset->setAttribute ("displayName", name);
        if (tags.isNotEmpty())
            preset->setAttribute ("tags", tags);
        if (description.isNotEmpty())
            preset->createNewChildElement ("description")->addTextElement (description);
        ASSERT_TRUE (preset->writeTo (userFolder.getChildFile (file + ".xml")));
    }

    /** Typing: the field's text changes and it reports the change. */
    void search (const juce::String& text)
    {
        auto& field = view().getSearchEditor();
        field.setText (text, juce::dontSendNotification);
        field.onTextChange();
    }

    std::vector<juce::String> names() const
    {
        std::vector<juce::String> result;
        for (const auto* entry : editor->getBrowseView().getResults())
            result.push_back (entry->displayName);
        return result;
    }

    int indexOf (const juce::String& name) const
    {
        const auto all = names();
        return (int) (std::find (all.begin(), all.end(), name) - all.begin());
    }

    ui::views::BrowseView& view() { return editor->getBrowseView(); }
    juce::Point<int> screen (juce::Point<int> p) { return view().localPointToGlobal (p); }

    juce::File userFolder;
    std::unique_ptr<ui::Editor> editor;
    std::unique_ptr<EditorWindow> window;
};

TEST_F (Browse, SearchFindsTextsAndSummariesAndCountsOnlyWhileFiltering)
{
    EXPECT_EQ (view().getResultsHeader(), "USER" + dot + "4");

    search (" REESE ");
    EXPECT_EQ (names(), (std::vector<juce::String> { "Other", "Wobble" })) << "a tag, a description's word";
    EXPECT_EQ (view().getResultsHeader(), "USER" + dot + "2 MATCHES OF 4");

    search ("growl dark");
    EXPECT_EQ (names(), (std::vector<juce::String> { "Growl" }));

    search ("fx");
    EXPECT_EQ (names(), (std::vector<juce::String> { "Growl" })) << "what the preset does: its delay is on";

    search ("");
    EXPECT_EQ (view().getResultsHeader(), "USER" + dot + "4");
    EXPECT_EQ (view().getSelectedResult(), 0);
}

TEST_F (Browse, ChipClickFiltersAndTheLoadedPresetIsNeverLoadedAgain)
{
    auto* xinput = XInput::get();
    if (xinput == nullptr)
        VANTREL_SKIP_OR_FAIL ("no X display with XTest");

    editor->loadPresetByXmlFile (userFolder.getChildFile ("wobble.xml").getFullPathName());
    editor->setOverlay (ui::OverlayKind::browse);
    window = std::make_unique<EditorWindow> (*editor);

    // A real click on the REESE chip of the selected preset filters by that descriptor.
    view().getResults(); // the refresh on showing selected the first result
    ASSERT_TRUE (view().selectCategory ("__user__"));
    const auto wobble = indexOf ("Wobble");
    const auto row = view().getResultRowBounds (wobble);
    xinput->click (screen (row.getCentre()));
    auto& panel = view().getDetailPanel();
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.getDescriptorChips().empty(); }, inputTimeout));
    const auto chip = panel.getDescriptorChips().front();
    ASSERT_EQ (chip.text, "REESE");
    xinput->click (panel.localPointToGlobal (chip.area.getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return view().getSearchEditor().getText() == "reese"; }, inputTimeout));
    EXPECT_EQ (names(), (std::vector<juce::String> { "Wobble" })) << "the description's Reese is no descriptor";

    // Wobble is loaded and selected: LOAD, Return and a double click replace nothing.
    processor().recheckDirtyState();
    const auto replacements = processor().getStateReplacementCount();
    EXPECT_FALSE (panel.getLoadButton().isEnabled());
    view().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    const auto first = screen (view().getResultRowBounds (0).getCentre());
    xinput->doubleClick (first);
    widgets_test::pumpMessages (200);
    EXPECT_EQ (processor().getStateReplacementCount(), replacements);
    EXPECT_EQ (editor->getOverlay(), ui::OverlayKind::browse);

    // Escape typed into the search field closes the browser, as it does elsewhere.
    xinput->click (screen (view().getSearchEditor().getBounds().getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return view().getSearchEditor().hasKeyboardFocus (true); }, inputTimeout));
    xinput->tapKey (XInput::escapeKey);
    EXPECT_TRUE (pumpUntil ([&] { return editor->getOverlay() == ui::OverlayKind::none; }, inputTimeout));
}

TEST_F (Browse, AUserPresetShowsNoPathAndItsOwnMaker)
{
    auto* xinput = XInput::get();
    if (xinput == nullptr)
        VANTREL_SKIP_OR_FAIL ("no X display with XTest");
    window = std::make_unique<EditorWindow> (*editor);
    ASSERT_TRUE (view().selectCategory ("__user__"));

    // "Plain" has no description: neither its row nor the detail panel shows its file's path.
    xinput->click (screen (view().getResultRowBounds (indexOf ("Plain")).getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return view().getSelectedResult() == indexOf ("Plain"); }, inputTimeout));
    widgets_test::pumpMessages (50);
    const auto pathStart = userFolder.getFullPathName().substring (0, 12);
    const auto shown = widgets_test::paintedText (view());
    EXPECT_FALSE (shown.contains (pathStart)) << shown;
    // Spaces draw no glyph.
    EXPECT_TRUE (shown.contains ("User/DATE-")) << shown;
    EXPECT_FALSE (shown.contains ("Factory/")) << shown;

    // One with a description shows it.
    xinput->click (screen (view().getResultRowBounds (indexOf ("Growl")).getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return view().getSelectedResult() == indexOf ("Growl"); }, inputTimeout));
    EXPECT_TRUE (widgets_test::paintedText (view().getDetailPanel()).contains ("darkandwide"));
}

TEST_F (Browse, ALateContinuationDoesNothing)
{
    std::function<void()> continuation;
    view().confirmPresetReplacement = [&] (std::function<void()> action) { continuation = std::move (action); };
    search ("plain");
    ASSERT_EQ (names(), (std::vector<juce::String> { "Plain" }));
    view().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (continuation != nullptr);

    const auto source = processor().getPresetSource();
    const auto replacements = processor().getStateReplacementCount();
    editor.reset();
    continuation();
    EXPECT_EQ (processor().getStateReplacementCount(), replacements);
    EXPECT_EQ (processor().getPresetSource(), source);
}

TEST_F (Browse, AFileSpoiledAfterTheScanAppliesNothing)
{
    view().confirmPresetReplacement = nullptr;
    search ("plain");
    const auto before = processor().getStateReplacementCount();
    ASSERT_TRUE (userFolder.getChildFile ("plain.xml").replaceWithText ("<PARAMS><oops"));
    juce::String loaded;
    view().onPresetLoaded = [&] (const juce::String& id) { loaded = id; };
    view().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (processor().getStateReplacementCount(), before);
    EXPECT_TRUE (loaded.isEmpty());
    EXPECT_EQ (editor->getOverlay(), ui::OverlayKind::browse);
}
} // namespace
} // namespace vantrel::test
