// A preset named in several scripts: the header, the browser's results and its detail panel draw
// every character, those the embedded faces lack with a system face that holds them.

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

// A character in the last private-use plane, which no face draws: every face answers it with
// its own missing-glyph shape.
const juce::juce_wchar nowhere = 0x10FFFD;

juce::String missingGlyphShape (const juce::Font& font)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getTypefacePtr()->getGlyphPositions (juce::String::charToString (nowhere), glyphs, offsets);
    juce::Path shape;
    if (! glyphs.isEmpty())
        font.getTypefacePtr()->getOutlineForGlyph (glyphs.getFirst(), shape);
    return shape.toString();
}

/** How many painted glyphs are their face's missing-glyph box, and how many have a shape at all. */
std::pair<int, int> boxesAndShapes (juce::Component& component)
{
    int boxes = 0, shapes = 0;
    for (const auto& painted : widgets_test::paintedGlyphs (component))
    {
        juce::Path shape;
        painted.font.getTypefacePtr()->getOutlineForGlyph (painted.glyph, shape);
        if (shape.isEmpty())
            continue;
        ++shapes;
        if (shape.toString() == missingGlyphShape (painted.font))
            ++boxes;
    }
    return { boxes, shapes };
}
} // namespace

using NamesInOtherScripts = EditorRig;

TEST_F (NamesInOtherScripts, EveryCharacterOfAMixedNameIsDrawnWithAGlyph)
{
    auto* xinput = XInput::get();
    if (xinput == nullptr)
        VANTREL_SKIP_OR_FAIL ("no X display with XTest");

    const auto name = juce::String::fromUTF8 ("Acid/Sub Gr\xc3\xb6\xc3\x9f" "e \xe4\xbd\x8e\xe9\x9f\xb3 \xe2\x98\x83");
    const auto userFolder = configHome.getChildFile ("Vantrel").getChildFile ("User");
    ASSERT_TRUE (userFolder.createDirectory());
    auto preset = processor().createPresetXml();
    preset->setAttribute ("displayName", name);
    const auto file = userFolder.getChildFile ("mixed.xml");
    ASSERT_TRUE (preset->writeTo (file));

    auto editor = openEditor();
    editor->loadPresetByXmlFile (file.getFullPathName());
    EditorWindow window (*editor);
    editor->setOverlay (ui::OverlayKind::browse);
    auto& view = editor->getBrowseView();
    ASSERT_TRUE (view.selectCategory ("__user__"));
    xinput->click (view.localPointToGlobal (view.getResultRowBounds (0).getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return view.getSelectedResult() == 0; }, 10000));
    widgets_test::pumpMessages (50);

    const std::pair<const char*, juce::Component*> places[] = {
        { "header", &editor->getHeader() },
        { "browser", &view },
        { "detail panel", &view.getDetailPanel() },
    };
    for (const auto& [where, component] : places)
    {
        SCOPED_TRACE (where);
        const auto [boxes, shapes] = boxesAndShapes (*component);
        EXPECT_EQ (boxes, 0);
        EXPECT_GE (shapes, name.removeCharacters (" ").length());
    }
}
} // namespace vantrel::test
