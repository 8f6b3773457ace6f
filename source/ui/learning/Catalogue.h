#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vantrel::learning
{
/** The in-product help: one page per editor page (summary, suggested actions, related topics, an
    optional tutorial), topic articles and the guided tutorials, in file order. Read-only once
    loaded; every stored id is non-empty, every text trimmed, no list holds an empty text. */
class Catalogue
{
public:
    struct RelatedTopic
    {
        juce::String id, title;
    };

    struct Page
    {
        juce::String id, title, summary, tutorial;
        juce::StringArray tryThis;
        std::vector<RelatedTopic> related;
    };

    struct Topic
    {
        juce::String id, title, body;
    };

    struct Tutorial
    {
        juce::String id, title, summary;
        juce::StringArray steps;
    };

    Catalogue();
    ~Catalogue();

    /** The first entry with exactly this id, or null. */
    const Page* page (const juce::String& id) const;
    const Tutorial* tutorial (const juce::String& id) const;

    /** Empties the catalogue and reads the document; a document that does not parse, or whose
        root is not `learning`, leaves it empty and logs one line saying why. */
    void loadFromText (const juce::String& xmlText);
    void clear();

    std::vector<Page> pages;
    std::vector<Topic> topics;
    std::vector<Tutorial> tutorials;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Catalogue)
};

/** Empties the catalogue and loads the embedded "learning_xml" (logging one line when it is
    missing or broken). */
void loadLearningCatalogue (Catalogue& catalogue);
} // namespace vantrel::learning
