#include "ui/FolderOpener.h"

#include <juce_events/juce_events.h>

namespace vantrel::ui::FolderOpener
{
namespace
{
/** One opener being watched; it deletes itself once the process has ended and been reaped. */
class Watch : private juce::Timer
{
public:
    explicit Watch (Outcome o) : outcome (std::move (o)) {}

    bool start (const juce::File& folder)
    {
        // No pipe is read: the opener's output goes nowhere rather than filling one.
        if (! process.start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0))
            return false;
        startTimer (pollMs);
        return true;
    }

private:
    static constexpr int pollMs = 50;

    void timerCallback() override
    {
        if (process.isRunning()) // reaps the process once it has ended
            return;
        stopTimer();
        // A program that could not be run (no opener installed) ends as the shell does, with a
        // code that is not 0; so does an opener that found nothing to open folders with.
        const bool opened = process.getExitCode() == 0;
        auto told = std::move (outcome);
        delete this;
        if (told)
            told (opened);
    }

    juce::ChildProcess process;
    Outcome outcome;
};
} // namespace

void open (const juce::File& folder, Outcome outcome)
{
    auto watch = std::make_unique<Watch> (outcome);
    if (watch->start (folder))
    {
        watch.release(); // owned by itself until the process ends
        return;
    }
    if (outcome)
        outcome (false);
}
} // namespace vantrel::ui::FolderOpener
