#pragma once

#include <juce_core/juce_core.h>

namespace vantrel::learning
{
/** The embedded help and tutorial texts that the help panel and the guided tutorial read. */
class Catalogue
{
public:
    Catalogue();
    ~Catalogue();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Catalogue)
};
} // namespace vantrel::learning
