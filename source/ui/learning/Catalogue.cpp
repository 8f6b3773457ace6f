/*
 * Reads the help catalogue from XML. loadFromText empties the page, topic and tutorial lists and
 * parses the text. If the root is learning, it appends each pages/page, topics/topic and
 * tutorials/tutorial entry that has a non-empty id, in document order. The id lookups scan those
 * lists linearly, and loadLearningCatalogue fetches the embedded learning_xml bytes and hands them
 * to loadFromText.
 */
#include "ui/learning/Catalogue.h"

#include "processor/EmbeddedResources.h"
#include "processor/StateFormat.h"

namespace vantrel::learning
{
namespace
{
juce::String attribute (const juce::XmlElement& element, const char* name)
{
    return element.getStringAttribute (name).trim();
}

// A missing child yields an empty string; otherwise the result is all of its nested text, trimmed.
juce::String childText (const juce::XmlElement& element, const char* name)
{
    const auto* child = element.getChildByName (name);
    return child != nullptr ? child->getAllSubText().trim() : juce::String();
}

/** The trimmed, non-empty texts of the `item` children of the `list` child. */
juce::StringArray childTexts (const juce::XmlElement& element, const char* list, const char* item)
{
    juce::StringArray texts;
    if (const auto* parent = element.getChildByName (list))
        for (const auto* child : parent->getChildWithTagNameIterator (item))
            if (const auto text = child->getAllSubText().trim(); text.isNotEmpty())
                texts.add (text);
    return texts;
}

// Calls visit on each item-tagged child of the first list-tagged child, and does nothing when that
// list is absent.
template <typename Visit>
void forEachChild (const juce::XmlElement& root, const char* list, const char* item, Visit&& visit)
{
    if (const auto* parent = root.getChildByName (list))
        for (const auto* child : parent->getChildWithTagNameIterator (item))
            visit (*child);
}
} // namespace

Catalogue::Catalogue() = default;
Catalogue::~Catalogue() = default;

// A linear scan, so when ids repeat the one earlier in the document wins.
const Catalogue::Page* Catalogue::page (const juce::String& id) const
{
    for (const auto& p : pages)
        if (p.id == id)
            return &p;
    return nullptr;
}

const Catalogue::Tutorial* Catalogue::tutorial (const juce::String& id) const
{
    for (const auto& t : tutorials)
        if (t.id == id)
            return &t;
    return nullptr;
}

void Catalogue::clear()
{
    pages.clear();
    topics.clear();
    tutorials.clear();
}

void Catalogue::loadFromText (const juce::String& xmlText)
{
    // Clearing first means every early return below leaves an empty catalogue rather than entries
    // from an earlier load.
    clear();
    const auto root = state::parseXmlSafely (xmlText);
    if (root == nullptr)
    {
        juce::Logger::writeToLog ("learning catalogue: failed to parse embedded learning_xml");
        return;
    }
    if (! root->hasTagName ("learning"))
    {
        juce::Logger::writeToLog ("learning catalogue: root element is '" + root->getTagName() + "', expected 'learning'");
        return;
    }

    forEachChild (*root, "pages", "page", [this] (const juce::XmlElement& element)
    {
        Page p { attribute (element, "id"), attribute (element, "title"), childText (element, "summary"),
                 attribute (element, "tutorial"), childTexts (element, "tryThis", "action"), {} };
        // Related topics without an id are dropped, but the page itself is kept even if none of
        // them survive.
        forEachChild (element, "related", "topic", [&p] (const juce::XmlElement& topic)
        {
            auto title = attribute (topic, "title");
            // The title attribute wins whenever it is present, even when empty; otherwise the
            // topic's own text becomes the title, so <topic id="osc">Oscillators</topic> gets the
            // title Oscillators.
            if (! topic.hasAttribute ("title"))
                title = topic.getAllSubText().trim();
            if (auto id = attribute (topic, "id"); id.isNotEmpty())
                p.related.push_back ({ id, title });
        });
        // Entries without an id are skipped here and below, so looking up an empty id always
        // returns null.
        if (p.id.isNotEmpty())
            pages.push_back (std::move (p));
    });

    forEachChild (*root, "topics", "topic", [this] (const juce::XmlElement& element)
    {
        Topic t { attribute (element, "id"), attribute (element, "title"), childText (element, "body") };
        if (t.id.isNotEmpty())
            topics.push_back (std::move (t));
    });

    forEachChild (*root, "tutorials", "tutorial", [this] (const juce::XmlElement& element)
    {
        Tutorial t { attribute (element, "id"), attribute (element, "title"), childText (element, "summary"),
                     childTexts (element, "steps", "step") };
        if (t.id.isNotEmpty())
            tutorials.push_back (std::move (t));
    });
}

void loadLearningCatalogue (Catalogue& catalogue)
{
    catalogue.clear();
    int size = 0;
    const auto* data = findEmbeddedResource ("learning_xml", size);
    // A zero or negative size counts as missing, the same as a null pointer.
    if (data == nullptr || size <= 0)
    {
        juce::Logger::writeToLog ("learning catalogue: learning_xml not embedded in BinaryData");
        return;
    }
    // Decodes exactly size bytes as UTF-8.
    catalogue.loadFromText (juce::String::fromUTF8 (data, size));
}
} // namespace vantrel::learning
