#pragma once

// Helpers for tests that play the whole processor through processBlock and listen to what comes
// out: a player that schedules MIDI at absolute sample times and keeps every rendered sample, a
// clean sine patch for measurements, and the few measurements these tests need.

#include "processor/PluginProcessor.h"
#include "tests/common/SignalMeasures.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace play_test
{
/** A prepared processor playing scheduled MIDI in host-sized blocks and keeping the output. */
class Player
{
public:
    explicit Player (double rate = 48000.0, int block = 512, int numChannels = 2)
        : sampleRate (rate), blockSize (block), channels (numChannels)
    {
        if (numChannels == 1)
        {
            auto layout = processor.getBusesLayout();
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
            processor.setBusesLayout (layout);
        }
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Sets a parameter to a plain value (a choice by its index, a switch by 0 or 1). */
    void set (const juce::String& id, float plain)
    {
        auto* p = processor.apvts.getParameter (id);
        jassert (p != nullptr);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    float raw (const juce::String& id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    /** A sine (the first wave at no distortion) without character, filter, limiter or velocity
        route, with a fast attack: what comes out is the sum of the voices' sines. */
    void cleanSine (float attack = 0.001f, float release = 0.05f)
    {
        set ("character", 0.0f);
        set ("filterEnabled", 0.0f);
        set ("limiterEnable", 0.0f);
        set ("mod1Target1Depth", 0.0f);
        set ("outputGain", 0.0f);
        set ("osc1Level", -12.0f);
        set ("ampAttack", attack);
        set ("ampDecay", 0.1f);
        set ("ampSustain", 1.0f);
        set ("ampRelease", release);
    }

    void at (long long time, const juce::MidiMessage& message) { scheduled.push_back ({ time, message }); }
    void noteOn (long long time, int note, int velocity = 100) { at (time, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity)); }
    void noteOff (long long time, int note) { at (time, juce::MidiMessage::noteOff (1, note)); }
    void controller (long long time, int number, int value) { at (time, juce::MidiMessage::controllerEvent (1, number, value)); }

    /** Renders n samples in blocks of the block size (the last one shorter), handing each block the
        scheduled messages that fall inside it. */
    void render (long long n)
    {
        std::stable_sort (scheduled.begin(), scheduled.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });
        const auto end = now + n;
        while (now < end)
            block ((int) std::min<long long> (blockSize, end - now));
    }

    void renderSeconds (double seconds) { render (samples (seconds)); }

    /** One block of n samples. */
    void block (int n)
    {
        juce::MidiBuffer midi;
        for (const auto& s : scheduled)
            if (s.time >= now && s.time < now + n)
                midi.addEvent (s.message, (int) (s.time - now));

        buffer.setSize (channels, n, false, false, true);
        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        for (int i = 0; i < n; ++i)
        {
            left.push_back (buffer.getSample (0, i));
            right.push_back (buffer.getSample (channels > 1 ? 1 : 0, i));
        }
        now += n;
    }

    long long samples (double seconds) const { return (long long) std::llround (seconds * sampleRate); }

    vantrel::dsp::VoiceEngine& engine() { return processor.engine; }

    struct Scheduled
    {
        long long time;
        juce::MidiMessage message;
    };

    double sampleRate;
    int blockSize, channels;
    VantrelAudioProcessor processor;
    std::vector<Scheduled> scheduled;
    juce::AudioBuffer<float> buffer;
    std::vector<float> left, right;
    long long now = 0;
    /** Blocks go through the host's bypass while set. */
    bool bypassed = false;
};

//==============================================================================
using vantrel::test::largestStep;
using vantrel::test::peak;
using vantrel::test::powerSpectrum;
using vantrel::test::risingZeroCrossings;
using vantrel::test::rms;
using vantrel::test::zeroCrossingFrequency;

inline double toDb (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1.0e-30)); }

/** Frequency of the strongest bin between two frequencies, refined by a parabola through its neighbours. */
inline double strongestFrequency (const std::vector<double>& power, double sampleRate, double lowHz, double highHz)
{
    const double binHz = sampleRate / (2.0 * (double) power.size());
    size_t best = 0;
    for (size_t k = (size_t) std::ceil (lowHz / binHz); k + 1 < power.size() && (double) k * binHz < highHz; ++k)
        if (best == 0 || power[k] > power[best])
            best = k;
    if (best == 0)
        return 0.0;
    const double a = std::log (power[best - 1] + 1e-30), b = std::log (power[best] + 1e-30), c = std::log (power[best + 1] + 1e-30);
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return ((double) best + shift) * binHz;
}

/** Power in a band around a frequency, in dB. */
inline double bandDb (const std::vector<double>& power, double sampleRate, double centreHz, double halfWidthHz)
{
    const double binHz = sampleRate / (2.0 * (double) power.size());
    double sum = 0.0;
    for (size_t k = (size_t) std::max (1.0, std::ceil ((centreHz - halfWidthHz) / binHz));
         k < power.size() && (double) k * binHz <= centreHz + halfWidthHz; ++k)
        sum += power[k];
    return 10.0 * std::log10 (std::max (sum, 1.0e-30));
}

inline double noteHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }
} // namespace play_test
