// An idle editor (no note, the pointer away, the audio running silent) repaints nothing whose
// picture does not change: a steady meter, a scope showing the same model, a CPU readout whose
// figure stays the same. Only the LFO strip scrolls for as long as it shows.

#include "ui/rig/EditorRig.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

#include "tests/common/RunningTimers.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace vantrel::test
{
TEST_F (EditorRig, IdlePagesRepaintNothingThatStaysTheSame)
{
    for (int page = 0; page < ui::numMainPages; ++page)
    {
        const auto shown = static_cast<ui::MainPage> (page);
        auto editor = openEditor();
        editor->setActivePage (shown);
        EditorWindow window (*editor);
        if (auto* input = widgets_test::XInput::get())
            input->moveTo ({ 2150, 1450 });

        // Ticked here only, the LFO strip's scroll left out: it is a change.
        auto timers = runningTimers (*editor);
        for (auto& ticking : timers)
            ticking.timer->stopTimer();
        timers.erase (std::remove_if (timers.begin(), timers.end(), [] (const Ticking& t) { return t.kind == "LfoPreviewStrip"; }),
                      timers.end());
        ASSERT_FALSE (timers.empty());

        // The audio thread's load wanders by fractions of a percent; the readout shows whole ones.
        const float loads[] = { 3.1f, 3.3f, 2.9f, 3.2f };
        const auto tickAll = [&] (int rounds, std::set<std::string>* repainting, widgets_test::RepaintRecorder* recorder)
        {
            for (int round = 0; round < rounds; ++round)
                for (auto& ticking : timers)
                {
                    processor().cpuLoad.store (loads[round % 4]);
                    const auto before = recorder != nullptr ? recorder->areas.size() : 0;
                    ticking.timer->timerCallback();
                    if (recorder != nullptr && recorder->areas.size() != before)
                        repainting->insert (ticking.kind);
                }
        };
        tickAll (40, nullptr, nullptr); // what the first ticks bring in settles
        auto& recorder = widgets_test::RepaintRecorder::install (*editor);
        recorder.areas.clear(); // installing it repaints the whole editor once
        std::set<std::string> repainting;
        tickAll (60, &repainting, &recorder);

        std::ostringstream kinds;
        for (const auto& kind : repainting)
            kinds << kind << " ";
        EXPECT_TRUE (recorder.areas.empty()) << ui::pageTitle (shown) << ": " << recorder.areas.size()
                                             << " repaints, first " << recorder.areas.front().toString() << ", from "
                                             << kinds.str();
    }
}
} // namespace vantrel::test
