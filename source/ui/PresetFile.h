#pragma once

#include "ui/RegularFile.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vantrel::ui
{
/** Preset files come from anywhere (downloads, other machines, a mistyped path): one is read only
    when it is a regular file no larger than any preset could be, and only through the safe XML
    parser. Null for anything else; nothing about the file is changed. */
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);

/** The name a preset file shows: its root's "displayName", else the file name without ".xml". */
juce::String presetFileDisplayName (const juce::File& file, const juce::XmlElement* root);

/** readPresetFile that also says why a file cannot be used as a preset: the root (a PARAMS tree),
    or a reason for the list ("Damaged preset file", "Not a preset", "File too large",
    "File cannot be read") and no root. */
struct PresetFileCheck
{
    std::unique_ptr<juce::XmlElement> root;
    juce::String problem;
};
PresetFileCheck checkPresetFile (const juce::File& file);
} // namespace vantrel::ui
