// The learning catalogue: the embedded content as shipped, and the reader's leniency with texts
// that are incomplete or wrong.

#include "ui/learning/Catalogue.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
/** Collects the framework's log lines while it lives. */
struct LogCapture : juce::Logger
{
    // Installs itself as the framework's current logger for its lifetime. The destructor sets the
    // logger to nullptr rather than restoring an earlier one, so only one capture should live at a
    // time.
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};
} // namespace

TEST (LearningCatalogue, TheEmbeddedCatalogueLoadsWithoutALogLine)
{
    // The capture is made before the load, so any warning the embedded content triggers fails the
    // test.
    LogCapture log;
    learning::Catalogue catalogue;
    learning::loadLearningCatalogue (catalogue);
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");

    ASSERT_EQ (catalogue.pages.size(), 5u);
    EXPECT_EQ (catalogue.topics.size(), 6u);
    ASSERT_EQ (catalogue.tutorials.size(), 2u);
    juce::StringArray pageIds;
    for (const auto& page : catalogue.pages)
        pageIds.add (page.id);
    EXPECT_EQ (pageIds, juce::StringArray ({ "sound", "macros", "pattern", "fx", "matrix" }));

    const auto* sound = catalogue.page ("sound");
    ASSERT_NE (sound, nullptr);
    // page() returns a pointer into pages, not a copy.
    EXPECT_EQ (sound, &catalogue.pages.front());
    EXPECT_EQ (sound->summary, "Shape the oscillator, filter, envelope, and drive first. In Vantrel, the fastest route to "
                               "character is usually Shape or DCW before the filter, then drive for weight.");
    EXPECT_EQ (sound->tutorial, "modulate-filter-cutoff");
    EXPECT_EQ (sound->tryThis.size(), 2);
    ASSERT_EQ (sound->related.size(), 2u);
    EXPECT_EQ (sound->related[1].title, "Shape and DCW");
    // Id lookup is case-sensitive: "Sound" finds nothing.
    EXPECT_EQ (catalogue.page ("Sound"), nullptr);
    // A page without a tutorial gets an empty tutorial id, not a missing entry.
    EXPECT_TRUE (catalogue.page ("macros")->tutorial.isEmpty());

    const auto* route = catalogue.tutorial ("modulate-filter-cutoff");
    ASSERT_NE (route, nullptr);
    EXPECT_EQ (route->title, "Create a modulation route");
    EXPECT_EQ (route->steps, juce::StringArray ({ "Start with LFO 1.", "Drag LFO 1 onto Filter Cutoff." }));
    EXPECT_EQ (catalogue.tutorial ("make-this-preset-yours")->steps.size(), 5);
}

TEST (LearningCatalogue, IncompleteEntriesAreTrimmedSkippedOrFilledIn)
{
    learning::Catalogue catalogue;
    // Ids and actions are trimmed. Empty or blank actions and steps are dropped. Pages and topics
    // without an id are skipped, and elements of other names are ignored. A topic without a title
    // takes its text.
    catalogue.loadFromText (R"(<learning>
        <pages>
          <page id=" a " title="A">
            <tryThis><action>  first  </action><action/><action>  </action><action>second</action></tryThis>
            <related><topic id="t1">From text</topic><topic title="No id"/><topic id="t2" title="Titled"/></related>
          </page>
          <page title="no id"/>
          <other id="x"/>
          <page id="a" title="duplicate"/>
        </pages>
        <tutorials><tutorial id="tour"><steps><step>one</step><step/></steps></tutorial></tutorials>
      </learning>)");

    // Of the four children of pages, the page without an id and the <other> element are dropped.
    // The duplicate "a" is kept, which gives two.
    ASSERT_EQ (catalogue.pages.size(), 2u);
    const auto* page = catalogue.page ("a");
    ASSERT_EQ (page, &catalogue.pages.front()); // duplicates stay; the first is found
    EXPECT_EQ (page->title, "A");
    EXPECT_TRUE (page->summary.isEmpty());
    EXPECT_EQ (page->tryThis, juce::StringArray ({ "first", "second" }));
    ASSERT_EQ (page->related.size(), 2u);
    EXPECT_EQ (page->related[0].id, "t1");
    EXPECT_EQ (page->related[0].title, "From text");
    EXPECT_EQ (page->related[1].id, "t2");
    // The document has no topics section, so the topic list stays empty rather than failing the
    // load.
    EXPECT_TRUE (catalogue.topics.empty());
    ASSERT_NE (catalogue.tutorial ("tour"), nullptr);
    EXPECT_EQ (catalogue.tutorial ("tour")->steps, juce::StringArray ("one"));
}

// Each case first loads a valid one-page document. The test thereby shows that a failed load
// clears earlier content instead of keeping it, and writes exactly one log line that names the
// cause: a wrong root element in one case, unparseable text in the other.
TEST (LearningCatalogue, ABrokenDocumentLeavesItEmptyWithOneLogLine)
{
    struct Case { const char* text; const char* line; };
    const Case cases[] {
        { "<help><pages><page id=\"sound\"/></pages></help>", "learning catalogue: root element is 'help', expected 'learning'" },
        { "<learning><pages>", "learning catalogue: failed to parse embedded learning_xml" },
    };
    for (const auto& c : cases)
    {
        learning::Catalogue catalogue;
        catalogue.loadFromText ("<learning><pages><page id=\"old\"/></pages></learning>");
        ASSERT_EQ (catalogue.pages.size(), 1u);
        LogCapture log;
        catalogue.loadFromText (c.text);
        EXPECT_TRUE (catalogue.pages.empty() && catalogue.topics.empty() && catalogue.tutorials.empty());
        EXPECT_EQ (log.lines, juce::StringArray (c.line));
    }
}
} // namespace vantrel::test
