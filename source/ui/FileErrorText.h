#pragma once

#include <juce_core/juce_core.h>

namespace vantrel::ui
{
/** Why a file operation failed, in words for the user ("the disk is full", "permission denied"),
    from the system's error number. Numbers without words of their own give the system's text. */
juce::String fileErrorText (int errorNumber);
} // namespace vantrel::ui
