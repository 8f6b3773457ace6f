#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace vantrel::test
{
/** True under the project's test command, which sets VANTREL_TESTS_NO_SKIP=1: there a test may
    not skip for a missing display or a silent engine, because that condition is itself a fault of
    the run (a lost Xvfb, an engine that stopped sounding) that a skip would hide. */
inline bool skipsAreFailures()
{
    const char* value = std::getenv ("VANTREL_TESTS_NO_SKIP");
    return value != nullptr && std::strcmp (value, "1") == 0;
}
} // namespace vantrel::test

/** Skips the current test for the reason given, or fails it under the test command. */
#define VANTREL_SKIP_OR_FAIL(reason)                                                                                   \
    do                                                                                                                 \
    {                                                                                                                  \
        if (::vantrel::test::skipsAreFailures())                                                                       \
            FAIL() << reason << " (the test command does not allow this test to skip)";                                \
        else                                                                                                           \
            GTEST_SKIP() << reason;                                                                                    \
    } while (false)
