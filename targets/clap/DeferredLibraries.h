#pragma once

namespace vantrel::clap
{
/** Loads every library the plug-in defers to first use; false (with a message on stderr) when one
    is missing. True at once where nothing is deferred. */
bool loadDeferredLibraries();
} // namespace vantrel::clap
