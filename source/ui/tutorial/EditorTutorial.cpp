// The editor's guided tutorial: routing LFO 1 to the filter cutoff, shown step by step on the
// coach card over the Sound page, and finished by the user's own drag or by "Assign for me".

#include "ui/Editor.h"

#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"

namespace vantrel::ui
{
namespace
{
const juce::String cutoffTutorial { "modulate-filter-cutoff" };
constexpr int lfo1Source = 5;
constexpr int firstStepMs = 1200;
const char* const matrixFullMessage = "Matrix is full. Clear a route before adding another.";
const char* const routeMadeMessage = "LFO 1 now modulates Filter Cutoff";

int cutoffDestination() { return modDestinationIndexForParameter ("filterCutoff"); }

/** One delayed call; the editor owns it, so it cannot run after the editor has gone. */
class DelayedStep : public juce::Timer
{
public:
    void start (int ms, std::function<void()> c)
    {
        call = std::move (c);
        startTimer (ms);
    }

    void timerCallback() override
    {
        stopTimer();
        if (call)
            call();
    }

private:
    std::function<void()> call;
};

/** A slot that can take the route: an empty one, or one of LFO 1's with a free target. */
bool hasSlotForRoute (const matrix::MatrixParameters& matrix)
{
    for (int slot = 1; slot <= matrix::MatrixParameters::numSlots; ++slot)
    {
        const auto source = matrix.slotSource (slot);
        if (source == 0 || (source == lfo1Source && matrix.findTarget (slot, 0) > 0))
            return true;
    }
    return false;
}
} // namespace

void Editor::startTutorial (const juce::String& id)
{
    if (id != cutoffTutorial)
        return;

    const auto destination = cutoffDestination();
    const bool routed = destination > 0 && modulationMatrix.findRouteSlot (lfo1Source, destination) > 0;
    if (destination <= 0 || (! routed && ! hasSlotForRoute (modulationMatrix)))
    {
        showToast (matrixFullMessage, corvel::widgets::Toast::warning);
        return;
    }

    // The tutorial gives the focus back to where it was; when it starts from an overlay, that is
    // where the focus was before the overlay opened. A restart keeps what the first start found.
    const bool fromOverlay = activeOverlay != OverlayKind::none;
    auto* focusedBefore = juce::Component::getCurrentlyFocusedComponent();
    closeOverlays();
    if (! isTutorialRunning())
        focusBeforeTutorial = fromOverlay ? juce::Component::getCurrentlyFocusedComponent() : focusedBefore;
    setActivePage (MainPage::sound);

    tutorialId = id;
    tutorialStep = 0;
    ++tutorialRun;
    coachOverlay->setVisible (true);
    coachOverlay->toFront (false);
    refreshTutorialCoachBounds();
    coachOverlay->grabKeyboardFocus();
}

void Editor::endTutorial (bool restoreFocus)
{
    if (! isTutorialRunning())
        return;
    tutorialId.clear();
    tutorialStep = 0;
    coachOverlay->setVisible (false);
    knobRegistry.clearDropHighlights();

    if (restoreFocus)
        giveFocusBack (focusBeforeTutorial);
    focusBeforeTutorial = nullptr;
}

void Editor::refreshTutorialCoachBounds()
{
    if (! isTutorialRunning() || coachOverlay == nullptr)
        return;

    if (tutorialStep > 0)
    {
        juce::Rectangle<int> target;
        if (workspace != nullptr)
            if (const auto knob = workspace->cutoffTargetBounds(); ! knob.isEmpty())
                target = content.getLocalArea (workspace.get(), knob);
        // Any refresh after the first shows the second step at once: the user has moved on.
        tutorialStep = 2;
        coachOverlay->setStep ("Drag LFO 1 onto Filter Cutoff.", target, true);
        return;
    }

    const auto chip = footer.lfoSourceBounds();
    coachOverlay->setStep ("Start with LFO 1.", chip.isEmpty() ? chip : content.getLocalArea (&footer, chip), false);
    tutorialStep = 1;

    juce::Component::SafePointer<Editor> safe (this);
    const auto run = tutorialRun;
    const auto secondStep = [safe, run]
    {
        // The editor may be gone, the tutorial over, or restarted since: then this step is stale.
        if (safe == nullptr || ! safe->isTutorialRunning() || safe->tutorialRun != run)
            return;
        safe->tutorialStep = 2;
        safe->refreshTutorialCoachBounds();
    };
    // The editor's own timer by default (it goes with the editor, so no step outlives it); a
    // newer step replaces the waiting one.
    if (! tutorialDelayedCall)
        tutorialDelayedCall = [timer = std::make_shared<DelayedStep>()] (int ms, std::function<void()> call)
        { timer->start (ms, std::move (call)); };
    tutorialDelayedCall (firstStepMs, secondStep);
}

void Editor::assignTutorialRoute()
{
    const auto destination = cutoffDestination();
    if (destination <= 0 || ! processor.addModulationRoute (lfo1Source, destination))
    {
        showToast (matrixFullMessage, corvel::widgets::Toast::warning);
        endTutorial (true);
        return;
    }
    showToast (routeMadeMessage, corvel::widgets::Toast::success);
    endTutorial (false);
    if (workspace != nullptr)
        workspace->focusActivePage();
}

void Editor::finishTutorialOnRoute()
{
    if (tutorialId != cutoffTutorial)
        return;
    if (const auto destination = cutoffDestination();
        destination > 0 && modulationMatrix.findRouteSlot (lfo1Source, destination) > 0)
    {
        showToast (routeMadeMessage, corvel::widgets::Toast::success);
        endTutorial (false);
    }
}
} // namespace vantrel::ui
