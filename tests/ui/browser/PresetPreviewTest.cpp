// The preset preview played through processBlock: which note, when it starts and ends, and that
// everything the user had is back afterwards, unless another load took over meanwhile.

#include "processor/PerformTestSupport.h"
#include "ui/EditorSession.h"
#include "ui/browser/PresetPreviewController.h"
#include "ui/browser/PreviewPlayButton.h"
#include "ui/rig/EditorRig.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace vantrel::test
{
namespace
{
using perform_test::Kind;
using state::PatternRecord;
using Controller = ui::presenters::PresetPreviewController;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480; // 10 ms

/** A processor played in 10 ms blocks (or blocks of another length), the preview's clock and
    timer following them. */
struct PreviewRig
{
    explicit PreviewRig (int samplesPerBlock = blockSize, double rate = sampleRate) : h (rate, samplesPerBlock)
    {
        preview = std::make_unique<Controller> (h.processor);
        preview->setClock ([this] { return nowMs; });
        h.processor.getBlockFlow().setClock ([this] { return nowMs; });
    }

    /** Plays blocks until the clock reaches the time, ticking the preview after each block. */
    void playUntil (double ms)
    {
        while (nowMs < ms)
        {
            h.block (blockSize);
            nowMs += 10.0;
            if (preview != nullptr)
                preview->tick();
        }
    }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        h.processor.getStateInformation (block);
        return block;
    }

    /** One undoable edit, as a control makes it. */
    void edit (const juce::String& id, float plain)
    {
        h.processor.undoManager.beginNewTransaction();
        h.setParameter (id, plain);
        h.processor.apvts.copyState(); // the tree takes the value, and the undo history its step
    }

    /** A factory preset whose cutoff differs from the current sound's. */
    const PresetEntry& otherFactoryPreset()
    {
        for (const auto* entry : flattenPresetManifest (h.processor.getFactoryManifest()))
            if (entry->available)
                if (const auto xml = loadFactoryPresetXml (entry->xml))
                {
                    VantrelAudioProcessor::SoundValues values;
                    const auto cutoff = h.processor.parameterIndexOf ("filterCutoff");
                    if (h.processor.getPresetSoundValues (*xml, values)
                        && values.parameters[(size_t) cutoff] != h.raw ("filterCutoff"))
                        return *entry;
                }
        ADD_FAILURE() << "no factory preset with another cutoff";
        static PresetEntry none;
        return none;
    }

    perform_test::Harness h;
    std::unique_ptr<Controller> preview;
    double nowMs = 0.0;
};

TEST (PresetPreview, TagsChooseTheNote)
{
    struct Case { std::vector<juce::String> tags; int note; };
    for (const auto& [tags, note] : { Case { { "dark", "pad", "bass" }, 48 }, Case { { "Sub Bass" }, 36 },
                                      Case { { "subtle" }, 36 }, Case { { "lead" }, 60 }, Case { {}, 48 },
                                      Case { { "warm", "PLUCK" }, 60 } })
        EXPECT_EQ (Controller::noteForTags (tags), note) << juce::StringArray (tags.data(), (int) tags.size()).joinIntoString (",");
}

TEST (PresetPreview, PlaysOneNoteThenPutsTheSoundBackAsItWas)
{
    PreviewRig rig;
    auto& p = rig.h.processor;
    rig.edit ("filterCutoff", 300.0f);
    rig.edit ("filterReso", 0.61f);
    p.setHoldEnabled (true);
    p.setPreviewLoopRunning (true);
    rig.playUntil (50.0);
    p.recheckDirtyState();
    ASSERT_TRUE (p.stateDirty.load());
    const auto before = rig.state();
    const auto cutoffBefore = rig.h.raw ("filterCutoff");

    auto entry = rig.otherFactoryPreset();
    entry.tags = { "Sub Bass" };
    rig.preview->setEntry (&entry);
    ASSERT_EQ (rig.preview->getState(), Controller::ready);
    rig.h.recorder.calls.clear();
    const auto start = rig.h.now;
    rig.preview->start();
    EXPECT_NE (rig.h.raw ("filterCutoff"), cutoffBefore) << "the preset's sound is swapped in";

    rig.playUntil (50.0 + 1690.0);
    EXPECT_EQ (rig.preview->getState(), Controller::playing);
    rig.playUntil (50.0 + 1700.0);
    EXPECT_EQ (rig.preview->getState(), Controller::ready);
    rig.playUntil (50.0 + 1710.0); // the block of the fade, then the restore

    // reset, the note at 0.86, and one release at the first tick at or after 900 ms.
    const auto calls = rig.h.recorder.playing();
    ASSERT_GE (calls.size(), 3u);
    EXPECT_EQ (calls[0].kind, Kind::reset);
    EXPECT_EQ (calls[1].kind, Kind::noteOn);
    EXPECT_EQ (calls[1].note, 36);
    EXPECT_FLOAT_EQ (calls[1].value, 0.86f);
    std::vector<perform_test::TimedCall> releases;
    std::copy_if (calls.begin(), calls.end(), std::back_inserter (releases),
                  [] (const auto& c) { return c.kind == Kind::releaseNote || c.kind == Kind::releaseAll; });
    ASSERT_EQ (releases.size(), 1u);
    EXPECT_EQ (releases[0].time - start, (long long) (0.9 * sampleRate)) << "released in the block after the 900 ms tick";

    EXPECT_EQ (rig.state(), before);
    EXPECT_TRUE (p.stateDirty.load());
    p.recheckDirtyState();
    EXPECT_TRUE (p.stateDirty.load());
    EXPECT_TRUE (p.hold.load());
    EXPECT_TRUE (p.isPreviewLoopRunning());
    ASSERT_TRUE (p.undoManager.undo());
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_NE (rig.h.raw ("filterCutoff"), 300.0f);
    EXPECT_NE (rig.h.raw ("filterReso"), 0.61f);
}

TEST (PresetPreview, ClosingTheEditorMidwayRestoresAndALoadMidwayStays)
{
    {
        PreviewRig rig;
        rig.edit ("filterCutoff", 300.0f);
        rig.playUntil (20.0);
        const auto before = rig.state();
        const auto& entry = rig.otherFactoryPreset();
        rig.preview->setEntry (&entry);
        rig.preview->start();
        rig.playUntil (1000.0);
        rig.preview.reset();
        rig.playUntil (1100.0);
        EXPECT_EQ (rig.state(), before);
        EXPECT_TRUE (rig.h.processor.undoManager.canUndo());
    }
    {
        PreviewRig rig;
        rig.edit ("filterCutoff", 300.0f);
        const auto& entry = rig.otherFactoryPreset();
        rig.playUntil (10.0);
        rig.preview->setEntry (&entry);
        rig.preview->start();
        rig.playUntil (500.0);
        const auto init = loadFactoryPresetXml ("init_clean.xml");
        ASSERT_NE (init, nullptr);
        ASSERT_TRUE (rig.h.processor.loadPresetFromXml (*init, false));
        const auto loaded = rig.state();
        rig.playUntil (2000.0);
        EXPECT_EQ (rig.preview->getState(), Controller::ready);
        EXPECT_EQ (rig.state(), loaded);
        EXPECT_NE (rig.h.raw ("filterCutoff"), 300.0f);
    }
}

TEST (PresetPreview, FactoryIdsNeverReadTheWorkingDirectoryAndBadFilesChangeNothing)
{
    PreviewRig rig;
    auto& p = rig.h.processor;
    const auto embedded = loadFactoryPresetXml ("init_clean.xml");
    ASSERT_NE (embedded, nullptr);
    VantrelAudioProcessor::SoundValues expected;
    ASSERT_TRUE (p.getPresetSoundValues (*embedded, expected));
    const auto cutoff = (size_t) p.parameterIndexOf ("filterCutoff");

    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    auto planted = std::make_unique<juce::XmlElement> (*embedded);
    for (auto* child : planted->getChildIterator())
        if (child->getStringAttribute ("id") == "filterCutoff")
            child->setAttribute ("value", expected.parameters[cutoff] > 1000.0f ? 200.0 : 5000.0);
    ASSERT_TRUE (planted->writeTo (folder.getFile().getChildFile ("init_clean.xml")));
    const auto previous = juce::File::getCurrentWorkingDirectory();
    folder.getFile().setAsCurrentWorkingDirectory();

    PresetEntry factory;
    factory.xml = "init_clean.xml";
    rig.playUntil (10.0);
    rig.preview->setEntry (&factory);
    rig.preview->start();
    EXPECT_EQ (rig.h.raw ("filterCutoff"), expected.parameters[cutoff]);
    rig.preview->stop();

    // A user file that is not a preset: nothing starts, nothing is swapped.
    const auto before = rig.state();
    const auto theme = folder.getFile().getChildFile ("theme.xml");
    ASSERT_TRUE (theme.replaceWithText ("<THEME/>"));
    PresetEntry user;
    user.xml = theme.getFullPathName();
    rig.preview->setEntry (&user);
    rig.preview->start();
    EXPECT_EQ (rig.preview->getState(), Controller::unavailable);
    EXPECT_EQ (rig.state(), before);
    previous.setAsCurrentWorkingDirectory();
}

/** A candidate whose note still rings when the preview ends, with its sound. */
std::optional<std::pair<PresetEntry, VantrelAudioProcessor::SoundValues>> ringingCandidate (VantrelAudioProcessor& p)
{
    const auto release = (size_t) p.parameterIndexOf ("ampRelease");
    for (const auto* entry : flattenPresetManifest (p.getFactoryManifest()))
        if (const auto xml = entry->available ? loadFactoryPresetXml (entry->xml) : nullptr)
        {
            VantrelAudioProcessor::SoundValues values;
            if (p.getPresetSoundValues (*xml, values) && values.parameters[release] >= 1.5f)
                return std::pair { *entry, values };
        }
    return {};
}

TEST (PresetPreview, TheCandidateFadesOutAtTheEndAndTheNextNotePlaysTheUsersSound)
{
    PreviewRig rig;
    auto& p = rig.h.processor;

    // A candidate whose note still rings when the preview ends.
    const auto candidate = ringingCandidate (p);
    ASSERT_TRUE (candidate.has_value());
    const std::optional<PresetEntry> ringing = candidate->first;

    std::vector<float> out;
    const auto play = [&]
    {
        rig.h.block (blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                out.push_back (rig.h.buffer.getSample (ch, i));
    };
    // Samples interleaved per block and channel: a step is between neighbours of one channel.
    const auto sample = [&] (size_t n, int ch) { return out[(n / blockSize) * 2 * blockSize + (size_t) ch * blockSize + n % blockSize]; };
    const auto largestStep = [&] (size_t from, size_t to)
    {
        float largest = 0.0f;
        for (size_t n = juce::jmax<size_t> (from, 1); n < to; ++n)
            for (int ch = 0; ch < 2; ++ch)
                largest = juce::jmax (largest, std::abs (sample (n, ch) - sample (n - 1, ch)));
        return largest;
    };

    rig.playUntil (10.0);
    rig.preview->setEntry (&*ringing);
    rig.preview->start();
    while (rig.preview->getState() == Controller::playing)
    {
        play();
        rig.nowMs += 10.0;
        rig.preview->tick();
    }
    const auto restoreAt = out.size() / 2; // the fade starts with the next block
    for (int b = 0; b < 10; ++b)
    {
        play();
        rig.preview->tick();
    }
    const auto total = out.size() / 2;

    const auto before = largestStep (restoreAt - 960, restoreAt);
    ASSERT_GT (before, 1.0e-4f) << "the candidate still rings at the end";

    size_t silentFrom = restoreAt;
    for (size_t n = restoreAt; n < total; ++n)
        if (sample (n, 0) != 0.0f || sample (n, 1) != 0.0f)
            silentFrom = n + 1;
    EXPECT_LE (silentFrom, restoreAt + 480) << "exact silence within 10 ms of the restore";
    EXPECT_LE (largestStep (restoreAt, silentFrom + 1), before) << "no step in the fade larger than the sound had";

    // The next note: the user's own sound, as a processor that never previewed plays it.
    perform_test::Harness reference { sampleRate, blockSize };
    juce::MidiBuffer noteOn;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    rig.h.block (blockSize, noteOn);
    reference.block (blockSize, noteOn);
    double difference = 0.0, level = 0.0;
    for (int b = 0; b < 20; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto want = reference.buffer.getSample (ch, i);
                difference = juce::jmax (difference, (double) std::abs (rig.h.buffer.getSample (ch, i) - want));
                level = juce::jmax (level, (double) std::abs (want));
            }
        rig.h.block (blockSize);
        reference.block (blockSize);
    }
    ASSERT_GT (level, 1.0e-3);
    EXPECT_LE (difference, level * 1.0e-4) << "largest difference from the user's sound, at a peak of " << level;
}

TEST (PresetPreview, TheFadeAtTheEndPlaysTheCandidatesOwnSoundAndOnlyThenTheUsersComesBack)
{
    // The preview beside a processor that plays the same candidate the same way and keeps its
    // sound through the fade: every sample of the fade must be the same. The user's sound is far
    // from the candidate's, so a fade in the user's sound would differ.
    PreviewRig rig;
    perform_test::Harness reference { sampleRate, blockSize };
    for (auto* h : { &rig.h, &reference })
    {
        h->setParameter ("filterCutoff", 120.0f);
        h->setParameter ("outputGain", -24.0f);
        h->block (blockSize);
    }
    const auto userCutoff = rig.h.raw ("filterCutoff");
    const auto candidate = ringingCandidate (rig.h.processor);
    ASSERT_TRUE (candidate.has_value());
    const auto& [entry, sound] = *candidate;
    const auto note = Controller::noteForTags (entry.tags);

    rig.preview->setEntry (&entry);
    rig.preview->start();
    reference.processor.setPreviewLoopRunning (false);
    reference.processor.queueReset();
    reference.processor.writeSoundValuesQuietly (sound);
    reference.processor.queueHeldNoteOn (note, Controller::velocity);

    double difference = 0.0, level = 0.0;
    const auto compareBlock = [&]
    {
        rig.h.block (blockSize);
        reference.block (blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto want = reference.buffer.getSample (ch, i);
                difference = juce::jmax (difference, (double) std::abs (rig.h.buffer.getSample (ch, i) - want));
                level = juce::jmax (level, (double) std::abs (want));
            }
    };

    bool released = false;
    while (rig.preview->getState() == Controller::playing)
    {
        rig.h.block (blockSize);
        reference.block (blockSize);
        rig.nowMs += 10.0;
        rig.preview->tick();
        if (! released && rig.nowMs >= Controller::noteOffMs)
        {
            reference.processor.queueHeldNoteOff (note);
            released = true;
        }
    }
    reference.processor.queueFadingReset();

    // The block of the fade: the candidate still rings in it, in its own sound.
    compareBlock();
    ASSERT_GT (level, 1.0e-4) << "the candidate still rings at the end";
    EXPECT_LE (difference, level * 1.0e-4) << "largest difference from the candidate's own fade, at a peak of " << level;
    EXPECT_NE (rig.h.raw ("filterCutoff"), userCutoff) << "the user's sound waits for the fade";

    // Once the fade is over, the user's sound is back at the next tick.
    rig.nowMs += 10.0;
    rig.preview->tick();
    EXPECT_EQ (rig.h.raw ("filterCutoff"), userCutoff);
}

/** A parameter's value in a preset or state document; NaN when it holds none. */
float valueIn (const juce::XmlElement& document, const juce::String& id)
{
    for (const auto* child : document.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return (float) child->getDoubleAttribute ("value");
    return std::numeric_limits<float>::quiet_NaN();
}

TEST (PresetPreview, SavesAndHostStatesDuringAPreviewOrItsFadeHoldTheUsersSound)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const ScopedEnvironment config ("XDG_CONFIG_HOME", folder.getFile().getFullPathName().toRawUTF8());

    for (const bool fading : { false, true })
    {
        SCOPED_TRACE (fading ? "during the fade" : "while the preview plays");
        PreviewRig rig;
        auto& p = rig.h.processor;
        ui::EditorSession session (p);
        rig.edit ("filterCutoff", 321.0f);
        const auto userCutoff = rig.h.raw ("filterCutoff");
        ASSERT_TRUE (session.saveUserPreset ("My Bass").wasOk());
        rig.edit ("drive", 5.0f); // an unsaved edit: the next Save takes it
        rig.playUntil (20.0);

        const auto& entry = rig.otherFactoryPreset();
        rig.preview->setEntry (&entry);
        rig.preview->start();
        rig.playUntil (500.0);
        if (fading)
        {
            rig.preview->stop(); // the fade is queued; the candidate's sound stays until it has run
        }
        ASSERT_NE (rig.h.raw ("filterCutoff"), userCutoff) << "the candidate's sound plays";

        ASSERT_TRUE (session.saveUserPreset ("My Bass").wasOk());
        const auto saved = juce::parseXML (session.userPresetFileFor ("My Bass"));
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (valueIn (*saved, "filterCutoff"), userCutoff);
        EXPECT_EQ (valueIn (*saved, "drive"), 5.0f);

        const auto state = rig.state();
        const auto stateXml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (stateXml, nullptr);
        EXPECT_EQ (valueIn (*stateXml, "filterCutoff"), userCutoff);
        EXPECT_EQ (valueIn (*stateXml, "drive"), 5.0f);

        // Once the preview is over, the sound is the one just saved, and reads as saved.
        rig.playUntil (2500.0);
        EXPECT_EQ (rig.h.raw ("filterCutoff"), userCutoff);
        p.recheckDirty.store (true);
        p.recheckDirtyState();
        EXPECT_FALSE (p.stateDirty.load());
    }
}

TEST (PresetPreview, CompareSnapshotsLoadsAndActionsDuringAPreviewTakeTheUsersSound)
{
    PreviewRig rig;
    auto& p = rig.h.processor;
    ui::EditorSession session (p);
    rig.edit ("filterCutoff", 321.0f);
    rig.edit ("drive", 5.0f);
    const auto userCutoff = rig.h.raw ("filterCutoff");
    PatternRecord pattern;
    pattern.steps[0] = { 60, 0, 0.7f };
    p.setPatternRecord (pattern);
    rig.playUntil (20.0);
    const auto& entry = rig.otherFactoryPreset();
    rig.preview->setEntry (&entry);
    const auto startPreview = [&]
    {
        rig.playUntil (rig.nowMs + 50.0); // the last preview, if any, has seen its end
        rig.preview->start();
        ASSERT_EQ (rig.preview->getState(), Controller::playing);
        rig.playUntil (rig.nowMs + 200.0);
        ASSERT_NE (rig.h.raw ("filterCutoff"), userCutoff);
    };

    // A snapshot taken during a preview is the user's sound.
    startPreview();
    session.capture (true);
    rig.preview->stopAndRestoreNow();
    rig.edit ("filterCutoff", 1000.0f);
    ASSERT_TRUE (session.recall (true));
    EXPECT_EQ (rig.h.raw ("filterCutoff"), userCutoff);

    // An action during a preview (here randomise, as one undo step) ends it first and changes the
    // user's sound; undo takes it back to the user's, not to the candidate's.
    startPreview();
    ASSERT_TRUE (session.randomise ("drive"));
    EXPECT_EQ (rig.h.raw ("filterCutoff"), userCutoff);
    rig.playUntil (rig.nowMs + 50.0);
    EXPECT_EQ (rig.preview->getState(), Controller::ready);
    ASSERT_TRUE (session.undo());
    EXPECT_EQ (rig.h.raw ("drive"), 5.0f);
    EXPECT_EQ (rig.h.raw ("filterCutoff"), userCutoff);

    // So does a compare recall; a load keeping the pattern keeps the user's, not the candidate's.
    startPreview();
    ASSERT_TRUE (session.recall (true));
    EXPECT_EQ (p.getPatternRecord(), pattern);
    startPreview();
    const auto init = loadFactoryPresetXml ("init_clean.xml");
    ASSERT_NE (init, nullptr);
    ASSERT_TRUE (p.loadPresetFromXml (*init, true));
    EXPECT_EQ (p.getPatternRecord(), pattern);
    rig.playUntil (rig.nowMs + 2000.0);
    EXPECT_EQ (p.getPatternRecord(), pattern);
}

TEST (PresetPreview, BlocksLongerThanATickFadeTheCandidateFirstAndStoppedAudioRestoresInTime)
{
    // 2048 samples at 48 kHz: a block every 42.7 ms, while the preview ticks every 33 ms.
    constexpr int longBlock = 2048;
    constexpr double blockMs = 1000.0 * longBlock / sampleRate, tickMs = 1000.0 / 30.0;
    for (const bool audioStops : { false, true })
    {
        SCOPED_TRACE (audioStops ? "no block after the stop" : "blocks go on");
        PreviewRig rig (longBlock);
        auto& p = rig.h.processor;
        rig.h.setParameter ("filterCutoff", 120.0f);
        const auto userCutoff = rig.h.raw ("filterCutoff");
        const auto candidate = ringingCandidate (p);
        ASSERT_TRUE (candidate.has_value());
        rig.preview->setEntry (&candidate->first);

        rig.h.block (longBlock);
        rig.preview->start();
        for (int b = 0; b < 10; ++b)
        {
            rig.h.block (longBlock);
            rig.nowMs += blockMs;
            rig.preview->tick();
        }
        rig.preview->stop(); // just after a block: the next tick comes before the next block
        const auto fadesAtStop = p.getFinishedFades();

        rig.nowMs += tickMs;
        rig.preview->tick();
        EXPECT_NE (rig.h.raw ("filterCutoff"), userCutoff) << "the user's sound came back before the fade had run";

        if (! audioStops)
        {
            rig.nowMs += blockMs - tickMs;
            rig.h.block (longBlock);
            ASSERT_NE (p.getFinishedFades(), fadesAtStop) << "the fade runs in the block after the stop";
            rig.nowMs += tickMs;
            rig.preview->tick();
            EXPECT_EQ (rig.h.raw ("filterCutoff"), userCutoff);
            continue;
        }

        // No audio: the user's sound comes back once no block has come for a few block lengths.
        int ticks = 1;
        for (; ticks < 30 && rig.h.raw ("filterCutoff") != userCutoff; ++ticks)
        {
            rig.nowMs += tickMs;
            rig.preview->tick();
        }
        EXPECT_EQ (rig.h.raw ("filterCutoff"), userCutoff);
        EXPECT_LE (ticks * tickMs, 6 * blockMs);
        EXPECT_EQ (p.getFinishedFades(), fadesAtStop);
    }
}

TEST (PresetPreview, BlocksLongerThanTheStallFloorPlayOnAndStoppedAudioIsStillFound)
{
    // 8192 samples at 44.1 kHz: a block every 186 ms, longer than the shortest time without a
    // block that counts as stopped audio; the preview ticks about five times between two blocks.
    constexpr int longBlock = 8192;
    constexpr double rate = 44100.0, blockMs = 1000.0 * longBlock / rate, tickMs = 1000.0 / 30.0;
    for (const bool audioStops : { false, true })
    {
        SCOPED_TRACE (audioStops ? "the host stops" : "the host plays on");
        PreviewRig rig (longBlock, rate);
        const auto userCutoff = rig.h.raw ("filterCutoff");
        rig.preview->setEntry (&rig.otherFactoryPreset());

        // The host renders each block when it is due; the preview's timer ticks in between.
        double nextBlockMs = 0.0, lastBlockMs = 0.0;
        const auto tickUntil = [&] (double endMs, bool blocks, auto&& eachTick)
        {
            while (rig.nowMs < endMs)
            {
                if (blocks && rig.nowMs >= nextBlockMs)
                {
                    rig.h.block (longBlock);
                    lastBlockMs = rig.nowMs;
                    nextBlockMs += blockMs;
                }
                rig.nowMs += tickMs;
                rig.preview->tick();
                if (! eachTick())
                    return;
            }
        };
        const auto nothing = [] { return true; };

        tickUntil (2 * blockMs, true, nothing);
        rig.preview->start();
        ASSERT_EQ (rig.preview->getState(), Controller::playing);
        const auto startMs = rig.nowMs;

        if (! audioStops)
        {
            // It plays its whole length, however long the gaps between blocks, then the
            // candidate fades and the user's sound comes back.
            tickUntil (startMs + Controller::endMs - tickMs, true, [&]
            {
                EXPECT_EQ (rig.preview->getState(), Controller::playing) << "judged stopped " << rig.nowMs - lastBlockMs << " ms after a block";
                return rig.preview->getState() == Controller::playing;
            });
            tickUntil (startMs + Controller::endMs + 3 * blockMs, true, nothing);
            EXPECT_EQ (rig.preview->getState(), Controller::ready);
            EXPECT_EQ (rig.h.raw ("filterCutoff"), userCutoff);
            continue;
        }

        // The blocks stop a little into the preview: it ends, and the user's sound is back,
        // within a second of the last block, long before the preview would have ended itself.
        tickUntil (startMs + 300.0, true, nothing);
        tickUntil (startMs + Controller::endMs, false, [&] { return rig.preview->getState() == Controller::playing; });
        EXPECT_EQ (rig.preview->getState(), Controller::ready);
        EXPECT_LE (rig.nowMs - lastBlockMs, 1000.0);
        EXPECT_EQ (rig.h.raw ("filterCutoff"), userCutoff);
    }
}

TEST (PresetPreview, WithoutBlocksNothingClaimsToPlay)
{
    PreviewRig rig;
    const auto& entry = rig.otherFactoryPreset();
    const auto userCutoff = rig.h.raw ("filterCutoff");
    rig.preview->setEntry (&entry);

    // No block has ever been rendered (no audio output): the preview does not start.
    for (int t = 0; t < 10; ++t)
    {
        rig.nowMs += 33.0;
        rig.preview->tick();
    }
    rig.preview->start();
    EXPECT_EQ (rig.preview->getState(), Controller::ready);
    EXPECT_EQ (rig.h.raw ("filterCutoff"), userCutoff) << "nothing is swapped in";

    // Blocks stop while a preview plays: it ends, and the user's sound is back, without waiting
    // for its end.
    rig.playUntil (rig.nowMs + 100.0);
    rig.preview->start();
    ASSERT_EQ (rig.preview->getState(), Controller::playing);
    rig.playUntil (rig.nowMs + 200.0);
    for (int t = 0; t < 10; ++t)
    {
        rig.nowMs += 33.0;
        rig.preview->tick();
    }
    EXPECT_EQ (rig.preview->getState(), Controller::ready);
    EXPECT_EQ (rig.h.raw ("filterCutoff"), userCutoff);
}

TEST (PresetPreview, PlayButtonFollowsThePreviewState)
{
    ui::views::PreviewPlayButton button;
    EXPECT_FALSE (button.isEnabled());
    struct Case { int state; bool enabled; const char* tooltip; };
    for (const auto& [state, enabled, tooltip] : { Case { 1, true, "Preview this preset" }, Case { 2, true, "Stop preview" },
                                                   Case { 0, false, "No audio preview included with this preset" } })
    {
        button.setPreviewState (state);
        EXPECT_EQ (button.isEnabled(), enabled);
        EXPECT_EQ (button.getTooltip(), tooltip);
    }
}
} // namespace
} // namespace vantrel::test
