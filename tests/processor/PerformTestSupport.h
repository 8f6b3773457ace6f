#pragma once

// Helpers for tests that play the processor through processBlock and watch what reaches the voice
// engine (through the processor's engine-call observer) and what reaches the host.

#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <vector>

namespace perform_test
{
using Kind = vantrel::EngineCall::Kind;

/** An engine call with its absolute time in samples since the harness started. */
struct TimedCall
{
    Kind kind;
    long long time;
    int note;
    float value;
    bool legato;
};

class CallRecorder final : public vantrel::EngineCallObserver
{
public:
    CallRecorder() { calls.reserve (1 << 16); }

    void engineCalled (const vantrel::EngineCall& call) noexcept override
    {
        calls.push_back ({ call.kind, blockStart + call.sampleOffset, call.note, call.value, call.legato });
    }

    std::vector<TimedCall> ofKind (Kind kind) const
    {
        std::vector<TimedCall> result;
        for (const auto& c : calls)
            if (c.kind == kind)
                result.push_back (c);
        return result;
    }

    /** Note-ons, releases, controllers and resets: what plays, without the per-block settings and
        render spans. */
    std::vector<TimedCall> playing() const
    {
        std::vector<TimedCall> result;
        for (const auto& c : calls)
            if (c.kind == Kind::noteOn || c.kind == Kind::releaseNote || c.kind == Kind::releaseAll || c.kind == Kind::pitchBend
                || c.kind == Kind::modWheel || c.kind == Kind::aftertouch || c.kind == Kind::reset)
                result.push_back (c);
        return result;
    }

    std::vector<TimedCall> calls;
    long long blockStart = 0;
};

/** A host play head whose position the test sets. */
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    void set (double bpm, double ppq, bool playing)
    {
        info = {};
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
    }

    PositionInfo info;
};

/** Records what the host hears of parameter changes and gestures. */
class HostRecorder final : public juce::AudioProcessorListener
{
public:
    struct Entry
    {
        enum Type
        {
            begin,
            change,
            end
        } type;
        int index;
        float value;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        entries.push_back ({ Entry::change, index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        entries.push_back ({ Entry::begin, index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        entries.push_back ({ Entry::end, index, 0.0f });
    }

    int count (Entry::Type type) const
    {
        int n = 0;
        for (const auto& e : entries)
            n += e.type == type ? 1 : 0;
        return n;
    }

    /** True when every change happened between a begin and an end of the same parameter. */
    bool everyChangeInsideGesture() const
    {
        std::vector<int> open;
        for (const auto& e : entries)
        {
            if (e.type == Entry::begin)
                open.push_back (e.index);
            else if (e.type == Entry::end)
            {
                const auto it = std::find (open.begin(), open.end(), e.index);
                if (it == open.end())
                    return false;
                open.erase (it);
            }
            else if (std::find (open.begin(), open.end(), e.index) == open.end())
                return false;
        }
        return open.empty();
    }

    std::vector<Entry> entries;
};

/** A prepared processor with a call recorder, rendering blocks and keeping absolute time. */
class Harness
{
public:
    explicit Harness (double sampleRate = 48000.0, int maxBlock = 512)
    {
        processor.prepareToPlay (sampleRate, maxBlock);
        processor.setEngineCallObserver (&recorder);
        setParameter ("lfoSyncBpm", 120.0f);
    }

    ~Harness() { processor.setEngineCallObserver (nullptr); }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.apvts.getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    /** Sets a parameter to a plain value (a choice by its index, a switch by 0 or 1). */
    void setParameter (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    float raw (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

    /** One block of n samples with the given MIDI (positions inside this block). */
    void block (int n, const juce::MidiBuffer& midi = {})
    {
        buffer.setSize (2, n, false, false, true);
        recorder.blockStart = now;
        auto copy = midi;
        processor.processBlock (buffer, copy);
        now += n;
    }

    /** Renders at least total samples in blocks of blockSize. */
    void run (long long total, int blockSize = 512)
    {
        const auto end = now + total;
        while (now < end)
            block (static_cast<int> (juce::jmin<long long> (blockSize, end - now)));
    }

    void runUntil (long long time, int blockSize = 512) { run (time - now, blockSize); }

    std::vector<TimedCall> noteOns() const { return recorder.ofKind (Kind::noteOn); }

    std::vector<long long> noteOnTimes() const
    {
        std::vector<long long> times;
        for (const auto& c : noteOns())
            times.push_back (c.time);
        return times;
    }

    std::vector<int> noteOnNotes() const
    {
        std::vector<int> notes;
        for (const auto& c : noteOns())
            notes.push_back (c.note);
        return notes;
    }

    VantrelAudioProcessor processor;
    CallRecorder recorder;
    juce::AudioBuffer<float> buffer;
    long long now = 0;
};

inline juce::MidiBuffer midiAt (int position, const juce::MidiMessage& message)
{
    juce::MidiBuffer midi;
    midi.addEvent (message, position);
    return midi;
}

inline juce::MidiBuffer noteOnAt (int position, int note, int velocity = 100)
{
    return midiAt (position, juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (velocity)));
}

inline juce::MidiBuffer noteOffAt (int position, int note) { return midiAt (position, juce::MidiMessage::noteOff (1, note)); }

inline juce::MidiBuffer controllerAt (int position, int controller, int value)
{
    return midiAt (position, juce::MidiMessage::controllerEvent (1, controller, value));
}
} // namespace perform_test
