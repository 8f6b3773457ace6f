/*
 * Checks that the embedded-resource lookup finds every listed name with a positive size, and gives
 * null and size 0 for absent, altered, hash-colliding, empty or null names.
 */
#include <gtest/gtest.h>

#include "processor/EmbeddedResources.h"
#include "VantrelContent.h"

#include <cstdint>

using vantrel::findEmbeddedResource;

TEST (EmbeddedResources, EveryEmbeddedNameIsFound)
{
    ASSERT_GT (VantrelContent::namedResourceListSize, 0);
    for (int i = 0; i < VantrelContent::namedResourceListSize; ++i)
    {
        const char* name = VantrelContent::namedResourceList[i];
        // Starting at -1 makes the size check fail if a successful lookup never writes size.
        int size = -1;
        const char* data = findEmbeddedResource (name, size);
        EXPECT_NE (data, nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }

    int size = 0;
    EXPECT_NE (findEmbeddedResource ("init_clean_xml", size), nullptr);
    EXPECT_NE (findEmbeddedResource ("icon_svg", size), nullptr);
}

TEST (EmbeddedResources, UnknownAndCollidingNamesFindNothing)
{
    // "jOit_clean_xml" has the same 31-based hash as "init_clean_xml": only the name may decide.
    auto hash = [] (const char* s) {
        std::uint32_t h = 0;
        // 'i','n' give 105*31+110 = 3365 and 'j','O' give 106*31+79 = 3365, and the remaining
        // characters match, so the two hashes agree.
        for (; *s != 0; ++s)
            h = h * 31u + static_cast<std::uint32_t> (static_cast<signed char> (*s));
        return h;
    };
    ASSERT_EQ (hash ("jOit_clean_xml"), hash ("init_clean_xml"));

    for (const char* name : { "jOit_clean_xml", "init_clean.xml", "Init_clean_xml", "play_svg", "manifest.xml", "" })
    {
        // A nonzero start shows that a miss writes 0 rather than leaving size untouched.
        int size = 123;
        EXPECT_EQ (findEmbeddedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }

    int size = 123;
    EXPECT_EQ (findEmbeddedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}
