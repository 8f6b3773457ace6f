// The browse overlay in a real editor over a user folder: search over texts and summaries, the
// header's counts, the descriptor chips, and loads that never replace the loaded preset again.

#include "ui/browser/BrowseView.h"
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

void hostWriteCutoff (juce::RangedAudioParameter& parameter, float plain)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
    parameter.endChangeGesture();
}
const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));

/** The processor's audio device: a 10 ms block every 10 ms on a thread of its own. */
class BlockFeed : private juce::Thread
{
public:
    explicit BlockFeed (VantrelAudioProcessor& p) : juce::Thread ("block feed"), processor (p)
    {
        processor.prepareToPlay (48000.0, 480);
        startThread();
    }
    ~BlockFeed() override { stopThread (2000); }

private:
    void run() override
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        while (! threadShouldExit())
        {
            processor.processBlock (buffer, midi);
            wait (10);
        }
    }

    VantrelAudioProcessor& processor;
};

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

    /** A user preset whose one parameter holds a plain value of its own. */
    void writeWith (const juce::String& file, const juce::String& name, const juce::String& id, float plain)
    {
        auto preset = processor().createPresetXml();
        auto* parameter = processor().apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr);
        for (auto* param : preset->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                param->setAttribute ("value", plain);
        preset->setAttribute ("displayName", name);
        ASSERT_TRUE (preset->writeTo (userFolder.getChildFile (file + ".xml")));
    }

    /** Shows the editor as a window first and opens the browser over it, as a musician does: the
        browser takes the keyboard focus. The user folder is read again on opening. */
    void openBrowserInWindow()
    {
        editor->setOverlay (ui::OverlayKind::none);
        window = std::make_unique<EditorWindow> (*editor);
        editor->setOverlay (ui::OverlayKind::browse);
        ASSERT_TRUE (view().selectCategory ("__user__"));
        ASSERT_TRUE (pumpUntil ([&] { return view().hasKeyboardFocus (true); }, inputTimeout));
    }

    /** Whether a results row lies wholly in the list's visible band. */
    bool rowInView (int index)
    {
        const auto row = view().getResultRowBounds (index);
        return row.getY() >= ui::views::BrowseView::bandTop && row.getBottom() <= view().getHeight() - 24;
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

TEST_F (Browse, ArrowKeysWalkTheResultsKeepingTheSelectionInViewAndReturnLoadsIt)
{
    auto* xinput = XInput::get();
    if (xinput == nullptr)
        VANTREL_SKIP_OR_FAIL ("no X display with XTest");
    for (int i = 1; i <= 12; ++i)
        write ("row" + juce::String (i).paddedLeft ('0', 2), "Row " + juce::String (i).paddedLeft ('0', 2), "", "");
    openBrowserInWindow();
    const auto count = (int) names().size();
    ASSERT_EQ (count, 16);
    ASSERT_FALSE (rowInView (count - 1)) << "the list must be longer than its band";

    constexpr unsigned long up = 0xff52, down = 0xff54;
    const auto press = [&] (unsigned long key, int expected)
    {
        xinput->tapKey (key);
        return pumpUntil ([&] { return view().getSelectedResult() == expected; }, inputTimeout);
    };

    // Up on the first row stays there; Down walks to the last row, each scrolled into view.
    EXPECT_EQ (view().getSelectedResult(), 0);
    xinput->tapKey (up);
    widgets_test::pumpMessages (100);
    EXPECT_EQ (view().getSelectedResult(), 0) << "Up from the first row";
    for (int i = 1; i < count; ++i)
    {
        ASSERT_TRUE (press (down, i)) << "Down to row " << i << ", at " << view().getSelectedResult();
        EXPECT_TRUE (rowInView (i)) << "row " << i;
    }
    EXPECT_FALSE (rowInView (0)) << "the list scrolled";
    xinput->tapKey (down);
    widgets_test::pumpMessages (100);
    EXPECT_EQ (view().getSelectedResult(), count - 1) << "Down from the last row";
    for (int i = count - 2; i >= 0; --i)
    {
        ASSERT_TRUE (press (up, i)) << "Up to row " << i << ", at " << view().getSelectedResult();
        EXPECT_TRUE (rowInView (i)) << "row " << i;
    }

    // A row chosen with the mouse: the keys go on from it, and Return loads it (the click must not
    // hand the keyboard to a button beside the list).
    xinput->click (screen (view().getResultRowBounds (2).getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return view().getSelectedResult() == 2; }, inputTimeout));
    EXPECT_TRUE (press (down, 3)) << "Down after a click, at " << view().getSelectedResult();

    // Return loads the selected preset and closes the browser.
    const auto chosen = view().getResults()[(size_t) view().getSelectedResult()]->xml;
    ASSERT_NE (chosen, processor().getPresetSource());
    xinput->tapKey (XInput::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return editor->getOverlay() == ui::OverlayKind::none; }, inputTimeout));
    EXPECT_EQ (processor().getPresetSource(), "user:" + chosen) << processor().getPresetName();
}

TEST_F (Browse, APreviewOutlivesRefreshesOfItsCandidateAndEndsOnAnother)
{
    auto* xinput = XInput::get();
    if (xinput == nullptr)
        VANTREL_SKIP_OR_FAIL ("no X display with XTest");
    // Two presets of one name, told apart only by their files and their sound.
    writeWith ("twin_a", "Twin", "filterCutoff", 300.0f);
    writeWith ("twin_b", "Twin", "filterCutoff", 9000.0f);
    auto* cutoff = processor().apvts.getParameter ("filterCutoff");
    hostWriteCutoff (*cutoff, 2000.0f);
    openBrowserInWindow();
    const auto state = [this]
    {
        juce::MemoryBlock block;
        processor().getStateInformation (block);
        return block;
    };
    const auto plainCutoff = [this] { return processor().apvts.getRawParameterValue ("filterCutoff")->load(); };

    search ("twin");
    ASSERT_EQ (names(), (std::vector<juce::String> { "Twin", "Twin" }));
    auto& panel = view().getDetailPanel();
    auto& preview = panel.getPreviewController();
    preview.setClock ([] { return 0.0; }); // the preview plays until something ends it
    const BlockFeed audio (processor());
    const auto first = view().getResults()[0]->xml;
    const auto before = state();

    using Controller = ui::presenters::PresetPreviewController;
    xinput->clickCentre (panel.getPreviewButton());
    ASSERT_TRUE (pumpUntil ([&] { return preview.getState() == Controller::playing; }, inputTimeout));
    const auto candidateCutoff = plainCutoff();
    ASSERT_NEAR (candidateCutoff, first.contains ("twin_a") ? 300.0f : 9000.0f, 1.0f);

    // A new search that still lists the candidate first, and a star clicked on it: the same candidate.
    search ("twi");
    ASSERT_EQ (view().getResults()[(size_t) view().getSelectedResult()]->xml, first);
    EXPECT_EQ (preview.getState(), Controller::playing) << "after a new search";
    xinput->clickCentre (panel.getFavouriteButton());
    widgets_test::pumpMessages (100);
    EXPECT_EQ (preview.getState(), Controller::playing) << "after the star";
    EXPECT_EQ (plainCutoff(), candidateCutoff);

    // The other twin is another candidate: the preview ends and the user's sound is back as it was.
    xinput->click (screen (view().getResultRowBounds (1).getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return view().getSelectedResult() == 1; }, inputTimeout));
    EXPECT_NE (preview.getState(), Controller::playing) << "another candidate";
    // Back at the preview's next tick, once nothing of the candidate rings.
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (plainCutoff() - 2000.0f) <= 0.5f; }, inputTimeout)) << plainCutoff();
    EXPECT_TRUE (state() == before) << "the restore put back everything";
}

TEST_F (Browse, TheCategoryRailShowsThatItScrollsAndKeepsTheChosenRowInView)
{
    using ui::views::BrowseView;
    const auto& categories = processor().getFactoryManifest().categories;
    ASSERT_FALSE (categories.empty());
    const int last = 3 + (int) categories.size() - 1; // after ALL, FAVOURITES and the user row
    const int bandBottom = view().getHeight() - 24;
    ASSERT_GT (view().getCategoryRowBounds (last).getBottom(), bandBottom) << "every row fits: nothing to show";

    // The thumb, in the gutter right of the rows, stands out from the surface just right of it:
    // at the top of the band first, at its bottom once the rail has scrolled to its end.
    const int indicatorX = BrowseView::railWidth - 12, beside = indicatorX + 5;
    const int topY = BrowseView::bandTop + 12, bottomY = bandBottom - 12;
    auto thumbAt = [&] (const juce::Image& image, int y) { return ! widgets_test::near (image.getPixelAt (indicatorX, y), image.getPixelAt (beside, y), 6); };
    const auto first = widgets_test::renderComponent (view());
    EXPECT_TRUE (thumbAt (first, topY));

    // A category chosen from elsewhere comes into view.
    ASSERT_TRUE (view().selectCategory (categories.back().id));
    const auto row = view().getCategoryRowBounds (last);
    EXPECT_GE (row.getY(), BrowseView::bandTop);
    EXPECT_LE (row.getBottom(), bandBottom);
    const auto scrolled = widgets_test::renderComponent (view());
    EXPECT_TRUE (thumbAt (scrolled, bottomY));

    ASSERT_TRUE (view().selectCategory ("__all__"));
    EXPECT_EQ (view().getCategoryRowBounds (0).getY(), BrowseView::bandTop);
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
