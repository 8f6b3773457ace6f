// The detail panel's summary of what a preset does, read from its own document, and the buttons
// that follow the shown entry.

#include "processor/ModulationTables.h"
#include "processor/PresetManifest.h"
#include "ui/TokenPalette.h"
#include "ui/browser/BrowseView.h"
#include "ui/browser/DetailPanel.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using ui::presenters::analysePreset;

/** A user preset file in a scratch folder, named by its absolute path as user entries are. */
struct PresetFileFixture
{
    // Each call writes a new file, p0.xml, then p1.xml and so on, because count goes up each time.
    // A failed write is reported but does not stop the test. The entry's tags are the ones passed
    // in, not ones read from the body.
    PresetEntry write (const juce::String& body, std::vector<juce::String> tags = {})
    {
        const auto file = folder.getFile().getChildFile ("p" + juce::String (count++) + ".xml");
        EXPECT_TRUE (file.replaceWithText (body));
        PresetEntry entry;
        entry.xml = file.getFullPathName();
        entry.tags = std::move (tags);
        return entry;
    }

    // The temporary file only names a path, so it is made into a folder here, before write() puts
    // any child in it.
    PresetFileFixture() { folder.getFile().createDirectory(); }
    juce::TemporaryFile folder;
    int count = 0;
};

// Builds one PARAM element with id and value attributes, the same form the preset reader takes
// from a saved document.
juce::String param (const juce::String& id, double value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + juce::String (value) + "\"/>";
}

TEST (PresetSummary, ReadsTermsBlocksRoutesMacrosAndMetadata)
{
    PresetFileFixture files;

    // The tags include a duplicate that differs only in case and a blank one. The expected terms
    // keep the first spelling, upper-cased and in order, and drop the blank.
    const auto tagged = files.write ("<PARAMS author=\"Ann\" created=\"2026-01-02\"><pack> Night </pack></PARAMS>", { "Reese", "reese", "  ", "dark" });
    const auto summary = analysePreset (&tagged);
    EXPECT_EQ (summary.terms, (std::vector<juce::String> { "REESE", "DARK" }));
    EXPECT_EQ (summary.blocks, (std::vector<juce::String> { "OSC 1", "FILTER" })) << "the defaults pass these two tests only";
    EXPECT_TRUE (summary.routes.empty());
    EXPECT_EQ (summary.author, "Ann");
    EXPECT_EQ (summary.date, "2026-01-02");
    EXPECT_EQ (summary.pack, "Night");

    // A depth under 0.001 is no route; six active routes give five; a negative depth stays.
    juce::String routes = param ("mod1Source", 5) + param ("mod1Target1Dest", 1) + param ("mod1Target1Depth", 0.0005);
    // Targets 2 to 7 each get destination t. Target 2 gets depth -0.5 and the rest get 0.25, so
    // the first route kept is the negative one.
    for (int t = 2; t <= 7; ++t)
        routes << param ("mod1Target" + juce::String (t) + "Dest", t) << param ("mod1Target" + juce::String (t) + "Depth", t == 2 ? -0.5 : 0.25);
    // Expected blocks: osc2Level at -12 adds OSC 2, filterEnabled 0 drops FILTER, and delayEnable
    // 1 adds FX.
    const auto routed = files.write ("<PARAMS>" + routes + param ("osc2Level", -12) + param ("filterEnabled", 0) + param ("delayEnable", 1) + "</PARAMS>");
    const auto r = analysePreset (&routed);
    ASSERT_EQ (r.routes.size(), 5u);
    EXPECT_FLOAT_EQ (r.routes[0].depth, -0.5f);
    // Target 2's destination value is 2, so its label must match modDestinationShortLabel(2).
    EXPECT_EQ (r.routes[0].destination, modDestinationShortLabel (2));
    EXPECT_EQ (r.blocks, (std::vector<juce::String> { "OSC 1", "OSC 2", "FX" }));

    // A MACRO with index 7 is skipped yet counted; "unassigned" in any spelling is no destination.
    const auto macros = files.write ("<PARAMS><MACROS>"
                                     "<MACRO name=\"bite\" dest=\"filterCutoff\" value=\"1.5\"/>"
                                     "<MACRO index=\"7\" name=\"lost\"/>"
                                     "<MACRO name=\"air\" dest=\"Unassigned\" value=\"0.25\"/>"
                                     "</MACROS></PARAMS>");
    const auto m = analysePreset (&macros);
    EXPECT_EQ (m.macros[0].name, "BITE");
    EXPECT_TRUE (m.macros[0].assigned);
    // The document gives 1.5, and the expected value is 1.0, so a macro value is held to at most
    // 1.
    EXPECT_FLOAT_EQ (m.macros[0].value, 1.0f);
    // Slot 1 is not filled by the macro named "lost". It keeps the name MOTION, and the third
    // MACRO still lands in slot 2.
    EXPECT_EQ (m.macros[1].name, "MOTION");
    EXPECT_EQ (m.macros[2].name, "AIR");
    EXPECT_FALSE (m.macros[2].assigned);
    // An unassigned macro still shows its stored value.
    EXPECT_FLOAT_EQ (m.macros[2].value, 0.25f);

    // The document is cut off mid-element. The tags still come from the entry, and UNAVAILABLE is
    // added after them as a term.
    const auto damaged = files.write ("<PARAMS><PARAM", { "pad" });
    EXPECT_EQ (analysePreset (&damaged).terms, (std::vector<juce::String> { "PAD", "UNAVAILABLE" }));
}

TEST (PresetSummary, FactoryIdsNeverReadTheWorkingDirectory)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    // A file with the factory id's name is planted in the scratch folder, with an author that
    // would show if that file were read.
    ASSERT_TRUE (folder.getFile().getChildFile ("init_clean.xml").replaceWithText ("<PARAMS author=\"Planted\"/>"));
    const auto previous = juce::File::getCurrentWorkingDirectory();
    folder.getFile().setAsCurrentWorkingDirectory();
    PresetEntry factory;
    factory.xml = "init_clean.xml";
    const auto summary = analysePreset (&factory);
    // The working directory is put back straight after the one call, so later tests do not run
    // inside the scratch folder.
    previous.setAsCurrentWorkingDirectory();
    EXPECT_NE (summary.author, "Planted");
    // The summary must come from neither the planted file nor a failed lookup, which would add
    // UNAVAILABLE.
    EXPECT_EQ (std::count (summary.terms.begin(), summary.terms.end(), "UNAVAILABLE"), 0);
}

TEST (DetailPanel, LoadButtonFollowsTheEntry)
{
    VantrelAudioProcessor processor;
    ui::views::DetailPanel panel (processor);
    panel.setBounds (0, 0, 432, 776);

    PresetEntry available, missing;
    available.xml = missing.xml = "init_clean.xml";
    missing.available = false;
    // Each case pairs an entry, and whether it is the loaded one, with the button's expected text,
    // tooltip and enabled state. The null entry stands for no selection.
    struct Case { const PresetEntry* entry; bool current; const char* text; const char* tooltip; bool enabled; };
    for (const auto& c : { Case { &available, false, "LOAD CANDIDATE", "Commit the selected browser candidate.", true },
                           Case { &available, true, "CURRENTLY LOADED", "This preset is already loaded.", false },
                           Case { &missing, false, "LOAD CANDIDATE", "This preset file is unavailable.", false },
                           Case { nullptr, false, "LOAD CANDIDATE", "Select a preset to load it.", false } })
    {
        // The fourth argument marks the entry as currently loaded. The same panel is reused, so
        // each case also checks that state set by the case before is replaced.
        panel.setEntry (c.entry, "BASS", false, c.current);
        // The tooltip is streamed into the failure message so a failing case can be told apart.
        EXPECT_EQ (panel.getLoadButton().getButtonText(), c.text) << c.tooltip;
        EXPECT_EQ (panel.getLoadButton().getTooltip(), c.tooltip);
        EXPECT_EQ (panel.getLoadButton().isEnabled(), c.enabled) << c.tooltip;
    }
}

TEST (DetailPanel, ThePreviewStripClaimsToPlayOnlyWhileBlocksAreRendered)
{
    VantrelAudioProcessor processor;
    double nowMs = 0.0;
    // The block flow reads time from nowMs, so the test alone decides how long ago a block was
    // rendered.
    processor.getBlockFlow().setClock ([&nowMs] { return nowMs; });
    // 480 samples at 48000 Hz is 10 ms per block, matching the 10 ms step in play().
    processor.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    const auto play = [&] (double ms)
    {
        // play(30) renders three blocks, moving the clock 10 ms before each later one.
        for (const auto end = nowMs + ms; nowMs < end; nowMs += 10.0)
            processor.processBlock (buffer, midi);
    };

    ui::views::DetailPanel panel (processor);
    PresetEntry entry;
    entry.xml = "init_clean.xml";
    panel.setEntry (&entry, "BASS", false, false);
    auto& button = panel.getPreviewButton();
    using Controller = ui::presenters::PresetPreviewController;

    // No block rendered: the button does nothing, and the strip says why.
    EXPECT_EQ (panel.previewStatusText(), "NO AUDIO OUTPUT");
    // With no block rendered yet, a click leaves the controller in ready and the status unchanged.
    button.onClick();
    EXPECT_EQ (panel.getPreviewController().getState(), Controller::ready);
    EXPECT_EQ (panel.previewStatusText(), "NO AUDIO OUTPUT");

    play (30.0);
    EXPECT_EQ (panel.previewStatusText(), "READY");
    button.onClick();
    EXPECT_EQ (panel.previewStatusText(), "PLAYING PREVIEW");
    // Time passes with no block processed, so the panel no longer treats audio as flowing.
    nowMs += 500.0; // blocks stop
    EXPECT_EQ (panel.previewStatusText(), "NO AUDIO OUTPUT");

    panel.setEntry (nullptr, {}, false, false);
    EXPECT_EQ (panel.previewStatusText(), "NO PREVIEW AVAILABLE");
}

TEST (DetailPanel, FullMacroBarsEndInsideTheContentEdge)
{
    VantrelAudioProcessor processor;
    PresetFileFixture files;
    juce::String macros;
    // Four macros, all assigned with value 1, so every bar is drawn full.
    for (auto* name : { "a", "b", "c", "d" })
        macros << "<MACRO name=\"" << name << "\" dest=\"filterCutoff\" value=\"1\"/>";
    const auto entry = files.write ("<PARAMS><MACROS>" + macros + "</MACROS></PARAMS>");
    ui::views::DetailPanel panel (processor);
    panel.setBounds (0, 0, 432, 776);
    panel.setEntry (&entry, "BASS", false, false);
    ASSERT_TRUE (panel.getSummary().macros[1].assigned);

    const auto image = widgets_test::renderComponent (panel);
    const auto accent = ui::tokens().accentPrimary;
    // 432 - 24 gives 408. Columns 400 to 407 are the last units inside the content edge, and any
    // accent pixel at 408 or beyond counts as past it.
    constexpr int contentRight = 432 - 24;
    int inLastUnits = 0, pastEdge = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = contentRight - 8; x < image.getWidth(); ++x)
            if (widgets_test::near (image.getPixelAt (x, y), accent, 2))
                ++(x < contentRight ? inLastUnits : pastEdge);
    EXPECT_GT (inLastUnits, 0) << "the right column's full bars reach the content edge";
    EXPECT_EQ (pastEdge, 0);
}
TEST (DetailPanel, EveryFactoryPresetShowsItsTagsAndSuggestionsWholeAtEveryScale)
{
    VantrelAudioProcessor processor;
    ui::views::DetailPanel panel (processor);
    // The width is the browser's column width, so the layout matches what the editor shows.
    panel.setBounds (0, 0, ui::views::BrowseView::detailWidth, 776); // the browser's column in the editor
    const auto manifest = loadPresetManifest();
    const auto entries = flattenPresetManifest (manifest);
    ASSERT_GE (entries.size(), 100u);
    // Either a horizontal ellipsis or three dots in the painted text would mean a line was
    // shortened to fit.
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    // Suggestions are matched against the painted characters with their spaces removed, so the
    // search expects the painted text to carry no spaces.
    const auto withoutSpaces = [] (const juce::String& s) { return s.removeCharacters (" "); };
    for (const auto* entry : entries)
    {
        panel.setEntry (entry, "BASS", false, false);
        for (const float scale : { 0.75f, 1.0f, 1.5f })
        {
            SCOPED_TRACE (entry->displayName + " at " + juce::String (scale));
            const auto glyphs = widgets_test::glyphsPaintedBy (panel, scale);
            const auto text = widgets_test::charactersOf (glyphs);
            EXPECT_FALSE (text.contains (ellipsis) || text.contains ("...")) << text;
            for (const auto& painted : glyphs)
                // A pixel's slack at the edges: outlines reach a little past the line they sit on.
                if (! painted.area.isEmpty() && ! panel.getLocalBounds().getIntersection (painted.clip).toFloat().expanded (1.0f).contains (painted.area))
                {
                    // Only the first cut glyph is reported for each entry and scale, keeping
                    // failures short across more than a hundred presets.
                    ADD_FAILURE() << "glyph " << juce::String::charToString ((juce::juce_wchar) painted.glyph) << " at "
                                  << painted.area.toString() << " cut by " << painted.clip.toString();
                    break;
                }

            // Every tag is a chip of its own, and every suggestion is painted in full.
            std::vector<juce::String> chips;
            // One chip per summary term, in the same order, means no tag was merged or split
            // across chips.
            for (const auto& chip : panel.getDescriptorChips())
                chips.push_back (chip.text);
            EXPECT_EQ (chips, panel.getSummary().terms);
            for (const auto& line : entry->tryThis)
                EXPECT_TRUE (text.contains (withoutSpaces (line))) << line;
        }
    }
}
} // namespace
} // namespace vantrel::test
