// The calls the built VST3 plug-in makes into a host's component handler, as the host sees them
// arrive: every edit begun is ended before the host's call that caused it returns (a host holds a
// control whose edit is still open as the plug-in's, and takes none of its own values for it), and
// nothing comes from the audio thread, whatever a block tells.

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include "common/SkipOrFail.h"
#include "targets/Vst3EditorFixture.h"
#include "targets/Vst3Support.h"
#include "widgets/harness/Input.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
using Call = vst3test::SdkHost::HandlerCall;

class Vst3HandlerCalls : public vst3test::EditorFixture
{
};

int callsOf (const vst3test::SdkHost& host, Call::Kind kind)
{
    int count = 0;
    for (const auto& call : host.handlerCalls())
        count += call.kind == kind ? 1 : 0;
    return count;
}

int callsFrom (const vst3test::SdkHost& host, std::thread::id thread)
{
    int count = 0;
    for (const auto& call : host.handlerCalls())
        count += call.thread == thread ? 1 : 0;
    return count;
}

/** No edit the plug-in began is still open; reported once, when one is. */
bool allEnded (const vst3test::SdkHost& host, const char* when)
{
    const auto open = host.editsLeftOpen();
    EXPECT_EQ (open, 0) << "parameters whose edit was begun and not ended " << when;
    return open == 0;
}

void play (vst3test::SdkHost& host, int blocks)
{
    for (int block = 0; block < blocks; ++block)
    {
        host.processBlock();
        host.idle();
    }
}
} // namespace

TEST_F (Vst3HandlerCalls, EveryEditAProgramChangeBeginsIsEndedBeforeTheHostsCallReturns)
{
    // Programs set by the host's user-interface thread (with the editor open the plug-in's message
    // thread, where the framework tells the host itself) or by a worker of the host's, in hosts
    // that give the plug-in their handler before connecting its halves (the plug-in then tells a
    // program off the message thread by edits of its own) or after (it cannot).
    struct Case
    {
        const char* name;
        bool editorOpen;
        vst3test::SdkHost::Kind kind;
        bool fromWorker;
    };
    constexpr vst3test::SdkHost::Kind editsOnlyHandlerFirst { false, true }, handlerFirst { true, true }, handlerAfter {};
    const Case cases[] = {
        { "editor closed, edits only, handler first", false, editsOnlyHandlerFirst, false },
        { "editor closed, handler first", false, handlerFirst, false },
        { "editor closed, handler after connecting", false, handlerAfter, false },
        { "editor closed, edits only, handler first, a worker thread", false, editsOnlyHandlerFirst, true },
        { "editor open, edits only, handler first", true, editsOnlyHandlerFirst, false },
        { "editor open, handler after connecting", true, handlerAfter, false },
        { "editor open, edits only, handler first, a worker thread", true, editsOnlyHandlerFirst, true },
        { "editor open, handler after connecting, a worker thread", true, handlerAfter, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto host = vst3test::SdkHost::load (c.editorOpen, c.kind);
        ASSERT_NE (host, nullptr);
        play (*host, 1);
        for (const auto program : { 10, 63, 30, 5 })
        {
            SCOPED_TRACE ("program " + juce::String (program));
            if (c.fromWorker)
                std::thread ([&] {
                    host->controller().setParamNormalized (host->programParameterId(), program / (double) (host->numPrograms() - 1));
                }).join();
            else
                host->setProgram (program);
            if (! allEnded (*host, "as the call returned"))
                break;

            // What the plug-in's message thread does after the call (the program shown, the
            // parameter tree) ends what it begins there too.
            host->idle();
            if (! allEnded (*host, "after the message thread's work"))
                break;
            play (*host, 1);
            if (! allEnded (*host, "after a block"))
                break;
        }
        // The programs were told: by the plug-in's own edits wherever it has the host's handler off
        // the message thread, by the framework's on it.
        const bool toldByItsOwnEdits = c.kind.handlerBeforeConnecting && (c.fromWorker || ! c.editorOpen);
        if (toldByItsOwnEdits)
            EXPECT_GT (callsOf (*host, Call::Kind::beginEdit), 0) << "edits the plug-in began";
        if (c.editorOpen && ! c.fromWorker)
            EXPECT_GT (callsOf (*host, Call::Kind::performEdit), 0) << "edits the framework told";
    }
}

TEST_F (Vst3HandlerCalls, ABlockThatTellsARestoredStateCallsNothingOfTheHostsOnTheAudioThread)
{
    // A host that sets a saved state on the component alone (no call to the edit controller
    // after it) leaves the first block to tell the restore. That block runs on the host's audio
    // thread, which a host never expects its handler to be called from (it may hold the handler's
    // lock while it waits for the block): the block tells by the values it reports only. The
    // programs before the restore moved values, so that the restore has values to tell.
    struct Case
    {
        const char* name;
        bool editorOpen;
        vst3test::SdkHost::Kind kind;
    };
    const Case cases[] = {
        { "editor closed, edits only, handler first", false, { false, true } },
        { "editor closed, handler first", false, { true, true } },
        { "editor open, edits only, handler first", true, { false, true } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto host = vst3test::SdkHost::load (c.editorOpen, c.kind);
        ASSERT_NE (host, nullptr);
        play (*host, 1);
        const auto saved = host->componentState();
        for (const auto program : { 63, 30 })
            host->setProgram (program);
        play (*host, 2);

        Steinberg::MemoryStream stream (const_cast<void*> (saved.getData()), (Steinberg::TSize) saved.getSize());
        ASSERT_EQ (host->component().setState (&stream), Steinberg::kResultOk);

        std::thread::id audioThread;
        std::atomic<int> rendered { 0 };
        std::thread audio ([&] {
            audioThread = std::this_thread::get_id();
            vst3test::renderAtDevicePace (*host, 3, 0, rendered);
        });
        audio.join();
        ASSERT_EQ (rendered.load(), 3);
        EXPECT_EQ (callsFrom (*host, audioThread), 0) << "calls into the host's handler from the audio thread";
        host->idle();
    }
}
