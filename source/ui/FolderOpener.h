#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vantrel::ui
{
/** Shows a folder in the desktop's file manager through "xdg-open". The opener runs as a child
    process that is watched from the message thread until it ends, so it is always reaped (the
    framework's own way forks and never waits, leaving a defunct process), and its outcome is
    told: whether something opened the folder. Nothing opens it when no opener is installed, or
    when the opener finds no program for folders. Message thread only. */
namespace FolderOpener
{
/** Called on the message thread once the opener has ended: true when it opened the folder. */
using Outcome = std::function<void (bool opened)>;

/** Starts opening the folder; the outcome comes later, or at once when no process could start. */
void open (const juce::File& folder, Outcome outcome);
} // namespace FolderOpener
} // namespace vantrel::ui
