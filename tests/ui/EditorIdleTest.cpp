// An idle editor (no note, the pointer away, the audio running silent) repaints nothing whose
// picture does not change: a steady meter, a scope showing the same model, a CPU readout whose
// figure stays the same. Only the LFO strip scrolls for as long as it shows. Nor do its displays'
// ticks ask the X server anything (whether the window is minimised is a round trip there): only
// the framework's tooltip layer follows the pointer.

#include "ui/rig/EditorRig.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/harness/WindowGrab.h"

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
        std::set<std::string> repainting, asking;
        widgets_test::RepaintRecorder* recorder = nullptr;
        const auto tickAll = [&] (int rounds)
        {
            for (int round = 0; round < rounds; ++round)
                for (auto& ticking : timers)
                {
                    processor().cpuLoad.store (loads[round % 4]);
                    const auto areasBefore = recorder != nullptr ? recorder->areas.size() : 0;
                    const auto requestsBefore = widgets_test::nextDisplayRequest();
                    ticking.timer->timerCallback();
                    if (recorder != nullptr && recorder->areas.size() != areasBefore)
                        repainting.insert (ticking.kind);
                    if (widgets_test::nextDisplayRequest() != requestsBefore && ticking.kind != "TooltipLayer")
                        asking.insert (ticking.kind);
                }
        };
        tickAll (40); // what the first ticks bring in settles
        asking.clear();
        recorder = &widgets_test::RepaintRecorder::install (*editor);
        recorder->areas.clear(); // installing it repaints the whole editor once
        tickAll (60);

        const auto list = [] (const std::set<std::string>& kinds)
        {
            std::ostringstream text;
            for (const auto& kind : kinds)
                text << kind << " ";
            return text.str();
        };
        EXPECT_TRUE (recorder->areas.empty()) << ui::pageTitle (shown) << ": " << recorder->areas.size()
                                              << " repaints, first " << recorder->areas.front().toString() << ", from "
                                              << list (repainting);
        EXPECT_TRUE (asking.empty()) << ui::pageTitle (shown) << ": the X server asked by " << list (asking);
    }
}
} // namespace vantrel::test
