// The quick preset picker in a real editor: where its card hangs, opening on the loaded preset,
// and real clicks and keys for favourites, choosing and closing.

#include "ui/rig/EditorRig.h"
#include "widgets/harness/Input.h"

namespace vantrel::test
{
namespace
{
using widgets_test::pumpUntil;
using widgets_test::XInput;
// Limit passed to pumpUntil for each wait on the effect of a real click or key.
constexpr int inputTimeout = 10000;

// Each test gets a fresh editor whose user preset folder, Vantrel/User under the rig's config
// home, exists before the editor opens, so presets written there show up in the USER list.
class QuickPicker : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        userFolder = configHome.getChildFile ("Vantrel").getChildFile ("User");
        ASSERT_TRUE (userFolder.createDirectory());
        editor = openEditor();
    }

    // The window is built on the editor, so it goes first; then the editor, and only then the base
    // rig's teardown.
    void TearDown() override
    {
        window.reset();
        editor.reset();
        EditorRig::TearDown();
    }

    ui::views::PresetQuickPicker& picker() { return editor->getQuickPicker(); }
    // XInput clicks take screen coordinates, so points in the picker's own space are made global
    // here.
    juce::Point<int> screen (juce::Point<int> p) { return picker().localPointToGlobal (p); }

    juce::File userFolder;
    std::unique_ptr<ui::Editor> editor;
    std::unique_ptr<EditorWindow> window;
};

// The cases show the rules. The card hangs 8 below the anchor's bottom (16 + 32 + 8 = 56) and
// stays 24 from the left edge (anchor x 10 gives card x 24). Its right edge pulls back to end 24
// short of 1368 (1368 - 496 - 24 = 848). It goes above the anchor when it would not fit below (800
// - 384 - 8 = 408).
TEST_F (QuickPicker, CardHangsFromTheAnchorInsideTheContent)
{
    struct Case { juce::Rectangle<int> anchor; juce::Rectangle<int> card; };
    for (const auto& [anchor, card] : { Case { { 10, 16, 300, 32 }, { 24, 56, 496, 384 } },
                                        Case { { 600, 16, 300, 32 }, { 600, 56, 496, 384 } },
                                        Case { { 1200, 16, 160, 32 }, { 1368 - 496 - 24, 56, 496, 384 } },
                                        Case { { 600, 800, 300, 32 }, { 600, 800 - 384 - 8, 496, 384 } } })
    {
        picker().setAnchorBounds (anchor);
        EXPECT_EQ (picker().getCardBounds(), card) << anchor.toString();
    }
}

TEST_F (QuickPicker, ListsShowWholeRowsWhereverTheWheelLeavesThem)
{
    // Thirty user presets give the USER list more rows than the card can show, so its rows can
    // scroll.
    for (int i = 1; i <= 30; ++i)
    {
        auto preset = processor().createPresetXml();
        preset->setAttribute ("displayName", "Bass " + juce::String (i));
        ASSERT_TRUE (preset->writeTo (userFolder.getChildFile ("b" + juce::String (i) + ".xml")));
    }
    editor->getHeader().onBrowsePresets();
    ASSERT_TRUE (picker().isOpen());
    // A direct mouseDown at the centre of category 2 selects it; the next check expects that list
    // to hold at least the 30 written presets.
    picker().mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                          picker().getCategoryBounds (2).getCentre().toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                          &picker(), &picker(), juce::Time::getCurrentTime(),
                                          picker().getCategoryBounds (2).getCentre().toFloat(), juce::Time::getCurrentTime(), 1, false));
    ASSERT_GE (picker().getRows().size(), 30u) << "USER, with rows to scroll";

    // Each row of a list lies wholly inside its band or wholly outside it.
    const auto cutRows = [this]
    {
        juce::StringArray cut;
        // A row counts as cut when it overlaps its band without lying wholly inside it; rows fully
        // outside are fine.
        const auto check = [&cut] (const char* list, juce::Rectangle<int> band, juce::Rectangle<int> row, int index)
        {
            if (band.intersects (row) && ! band.contains (row))
                cut.add (juce::String (list) + " " + juce::String (index) + " at " + row.toString() + " in " + band.toString());
        };
        for (int k = 0; k < 20; ++k)
            check ("category", picker().getCategoryBand(), picker().getCategoryBounds (k), k);
        for (int i = 0; i < (int) picker().getRows().size(); ++i)
            check ("row", picker().getRowBand(), picker().getRowBounds (i).withHeight (42), i);
        return cut.joinIntoString ("; ");
    };
    EXPECT_EQ (cutRows(), "") << "at opening";
    // Small, fractional, large and opposite wheel deltas each go to both bands in turn, and the
    // check runs after every one, so no scroll position leaves a row half shown.
    for (const float delta : { -0.1f, -0.37f, -1.0f, 0.23f, -5.0f, 0.6f })
        for (const auto& band : { picker().getCategoryBand(), picker().getRowBand() })
        {
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = delta;
            const auto at = band.getCentre().toFloat();
            picker().mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f,
                                                       0.0f, 0.0f, &picker(), &picker(), juce::Time::getCurrentTime(), at,
                                                       juce::Time::getCurrentTime(), 0, false),
                                     wheel);
            EXPECT_EQ (cutRows(), "") << "after a wheel of " << delta;
        }
}

TEST_F (QuickPicker, OpensOnTheLoadedUserPresetAndTakesRealClicksAndKeys)
{
    auto* xinput = XInput::get();
    // Real input needs an X display with the XTest extension.
    if (xinput == nullptr)
        VANTREL_SKIP_OR_FAIL ("no X display with XTest");

    std::vector<juce::File> files;
    for (int i = 1; i <= 30; ++i)
    {
        auto preset = processor().createPresetXml();
        preset->setAttribute ("displayName", "Bass " + juce::String (i));
        files.push_back (userFolder.getChildFile ("b" + juce::String (i) + ".xml"));
        ASSERT_TRUE (preset->writeTo (files.back()));
    }
    // Loading the 20th file makes it the current preset, so the picker must open on row 19.
    editor->loadPresetByXmlFile (files[19].getFullPathName());
    ASSERT_EQ (processor().getPresetSource(), "user:" + files[19].getFullPathName());
    window = std::make_unique<EditorWindow> (*editor);

    editor->getHeader().onBrowsePresets();
    ASSERT_TRUE (picker().isOpen());
    // USER, the loaded row, centred among the five rows the card shows.
    ASSERT_EQ (picker().getRows().size(), 30u);
    EXPECT_EQ (picker().getSelectedRow(), 19);
    EXPECT_TRUE (picker().getRows()[19].current);
    // Rows are 46 apart and the selected row sits third of five, so the scroll leaves two rows
    // above it: (19 - 2) * 46 = 782.
    EXPECT_EQ (picker().getRowScroll(), (19 - 2) * 46);

    // Return on the current preset does nothing; Down moves; Up stays on the first row.
    xinput->tapKey (XInput::returnKey);
    // A fixed pump, since nothing changes for pumpUntil to wait on.
    widgets_test::pumpMessages (50);
    EXPECT_TRUE (picker().isOpen());
    xinput->tapKey (0xff54); // Down
    EXPECT_TRUE (pumpUntil ([&] { return picker().getSelectedRow() == 20; }, inputTimeout));
    xinput->tapKey (0xff52); // Up
    EXPECT_TRUE (pumpUntil ([&] { return picker().getSelectedRow() == 19; }, inputTimeout)) << "Up moves up";


    // A real click on a star keeps the favourite in the settings file.
    const auto row = picker().getRowBounds (18);
    const auto card = picker().getCardBounds();
    // With the 496-wide card the star is 208 + 256 - 16 = 448 right of the card's left edge, and
    // 20 below the row's top.
    const auto star = juce::Point<int> (card.getX() + 208 + (card.getWidth() - 240) - 16, row.getY() + 20);
    xinput->click (screen (star));
    // A favourite is stored under the preset file's full path.
    const auto key = "fav_" + files[18].getFullPathName();
    EXPECT_TRUE (pumpUntil ([&] { return storedSetting (key) == "1"; }, inputTimeout));
    EXPECT_TRUE (picker().getRows()[18].favourite);
    EXPECT_TRUE (picker().isOpen());

    // A double click on a row loads it and closes the picker.
    const auto name = picker().getRowBounds (18).getCentre().withX (row.getX() + 40);
    xinput->doubleClick (screen (name));
    EXPECT_TRUE (pumpUntil ([&] { return processor().getPresetSource() == "user:" + files[18].getFullPathName(); }, inputTimeout));
    EXPECT_FALSE (picker().isOpen());

    // Opened again, a click outside the card (on the preset name that opens it) only closes it.
    editor->getHeader().onBrowsePresets();
    ASSERT_TRUE (picker().isOpen());
    // The navigator's bounds are in the header's space, so the header's position is added.
    const auto navigator = editor->getHeader().getNavigatorBounds() + editor->getHeader().getPosition();
    xinput->click (screen (navigator.getCentre()));
    EXPECT_TRUE (pumpUntil ([&] { return ! picker().isOpen(); }, inputTimeout));
    // Pumping on after it has closed shows the click on the navigator did not also reopen the
    // picker.
    widgets_test::pumpMessages (100);
    EXPECT_FALSE (picker().isOpen());
    EXPECT_EQ (editor->getOverlay(), ui::OverlayKind::none);
    EXPECT_EQ (processor().getPresetSource(), "user:" + files[18].getFullPathName());

    // Right and Left step through the categories, each opening on its first row.
    editor->getHeader().onBrowsePresets();
    ASSERT_TRUE (picker().isOpen());
    const auto category = picker().getSelectedCategory();
    xinput->tapKey (0xff53); // Right
    EXPECT_TRUE (pumpUntil ([&] { return picker().getSelectedCategory() == category + 1; }, inputTimeout));
    // Changing category puts the selection on that list's first row.
    EXPECT_EQ (picker().getSelectedRow(), 0);
    xinput->tapKey (0xff51); // Left
    EXPECT_TRUE (pumpUntil ([&] { return picker().getSelectedCategory() == category; }, inputTimeout));
}
} // namespace
} // namespace vantrel::test
