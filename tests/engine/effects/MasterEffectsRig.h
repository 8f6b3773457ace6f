/*
 * Runs the master effects rack the way the engine does. `MasterRig` owns a plugin processor for
 * its parameter tree and a `MasterEffects` bound to it. `set` writes values in plain units, and
 * `render` splits a signal into blocks, calling `updateParameters` before each `process`, so a
 * change made between render calls takes effect at the next block boundary. The free functions
 * below generate test signals (silence, sine bursts, seeded noise, constants) and measure outputs
 * (RMS, peak, peak index, correlation, high-band share, reverberation time) over clamped or
 * explicit sample windows.
 */
#pragma once

#include "engine/effects/MasterEffects.h"
#include "processor/PluginProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// The master rack driven as the engine drives it: parameters written through the real
// parameter tree, read once per block, the whole block processed in place.
namespace vantrel::test
{

using Signal = std::vector<float>;

struct Stereo
{
    Signal left, right;
};

class MasterRig
{
public:
    // Parameters are bound first, then neutral values are written, and only then is the rack
    // prepared and reset.
    explicit MasterRig (double sampleRate = 48000.0, int blockSize = 256)
        : fs (sampleRate), block (blockSize)
    {
        fx.bindParameters (processor.apvts);

        // A neutral starting point: every effect off, unity output gain.
        set ("delayEnable", 0.0f);
        set ("reverbEnable", 0.0f);
        set ("crushEnable", 0.0f);
        set ("limiterEnable", 0.0f);
        set ("outputGain", 0.0f);

        fx.prepare (fs);
        fx.reset();
    }

    // Sets a parameter the way a host or the editor does, in its own units.
    void set (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        jassert (parameter != nullptr);
        // `convertTo0to1` maps a plain value (ms, Hz, dB, index) to the normalised range that
        // `setValueNotifyingHost` takes.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The current plain value, read from the tree's atomic.
    float raw (const char* id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    // Renders samples [from, to) of a stereo signal through the rack in blocks, in place.
    void render (Stereo& s, int from = 0, int to = -1)
    {
        // A negative `to` means the end of the signal.
        const auto total = to < 0 ? static_cast<int> (s.left.size()) : to;
        for (int start = from; start < total; start += block)
        {
            // The last block may be short; for example, 1000 samples in blocks of 256 run as 256,
            // 256, 256, 232.
            const auto n = std::min (block, total - start);
            float* channels[2] { s.left.data() + start, s.right.data() + start };
            // The buffer refers to the vector's memory without copying, so processing writes
            // straight into `s`.
            juce::AudioBuffer<float> buffer (channels, 2, n);
            // Parameters are read once per block, so a `set` between two render calls applies from
            // the next block onward.
            fx.updateParameters();
            fx.process (buffer);
        }
    }

    // The same for a one-channel (mono) output bus.
    void renderMono (Signal& s, int from = 0, int to = -1)
    {
        const auto total = to < 0 ? static_cast<int> (s.size()) : to;
        for (int start = from; start < total; start += block)
        {
            const auto n = std::min (block, total - start);
            float* channels[1] { s.data() + start };
            juce::AudioBuffer<float> buffer (channels, 1, n);
            fx.updateParameters();
            fx.process (buffer);
        }
    }

    Stereo renderCopy (const Stereo& input)
    {
        auto s = input;
        render (s);
        return s;
    }

    // Rounded to the nearest sample; for example, 0.2 s at 48 kHz is 9600.
    int samples (double seconds) const { return static_cast<int> (std::lround (seconds * fs)); }

    double fs;
    int block;
    VantrelAudioProcessor processor;
    vantrel::dsp::MasterEffects fx;
};

//==============================================================================
inline Signal silence (int n) { return Signal (static_cast<size_t> (n), 0.0f); }

// The sine starts at phase zero at `start`. Samples before `start` and after `start + length` stay
// zero.
inline Signal sine (int n, double hz, double fs, float amplitude, int start = 0, int length = -1)
{
    Signal s (static_cast<size_t> (n), 0.0f);
    const auto end = length < 0 ? n : std::min (n, start + length);
    for (int i = start; i < end; ++i)
        s[static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * (i - start) / fs));
    return s;
}

inline Signal noise (int n, float amplitude, int seed = 1, int start = 0, int length = -1)
{
    // A fixed seed gives the same uniform noise in [-amplitude, amplitude) on every run.
    juce::Random random (seed);
    Signal s (static_cast<size_t> (n), 0.0f);
    const auto end = length < 0 ? n : std::min (n, start + length);
    for (int i = start; i < end; ++i)
        s[static_cast<size_t> (i)] = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return s;
}

inline Signal constant (int n, float value) { return Signal (static_cast<size_t> (n), value); }

inline double rms (const Signal& s, int start, int end)
{
    // The window is clamped to the signal, and an empty window gives 0.
    start = std::max (0, start);
    end = std::min (static_cast<int> (s.size()), end);
    if (end <= start)
        return 0.0;
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += static_cast<double> (s[static_cast<size_t> (i)]) * s[static_cast<size_t> (i)];
    return std::sqrt (sum / (end - start));
}

inline double rms (const Signal& s) { return rms (s, 0, static_cast<int> (s.size())); }

inline float peak (const Signal& s, int start = 0, int end = -1)
{
    if (end < 0)
        end = static_cast<int> (s.size());
    float p = 0.0f;
    // The window is clamped and `p` starts at 0, so an empty window returns 0.
    for (int i = std::max (0, start); i < std::min (end, static_cast<int> (s.size())); ++i)
        p = std::max (p, std::abs (s[static_cast<size_t> (i)]));
    return p;
}

inline int indexOfPeak (const Signal& s, int start = 0, int end = -1)
{
    if (end < 0)
        end = static_cast<int> (s.size());
    // The window is not clamped, so `start` must be a valid index. Ties keep the earliest index.
    int best = start;
    for (int i = start; i < end; ++i)
        if (std::abs (s[static_cast<size_t> (i)]) > std::abs (s[static_cast<size_t> (best)]))
            best = i;
    return best;
}

inline int firstAbove (const Signal& s, float threshold, int start = 0)
{
    for (int i = std::max (0, start); i < static_cast<int> (s.size()); ++i)
        if (std::abs (s[static_cast<size_t> (i)]) > threshold)
            return i;
    // Returns -1 when no sample exceeds the threshold.
    return -1;
}

// The 1e-30 floor turns a zero ratio into -600 dB instead of minus infinity.
inline double toDb (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1.0e-30)); }

inline bool allFinite (const Signal& s)
{
    return std::all_of (s.begin(), s.end(), [] (float x) { return std::isfinite (x); });
}

inline double correlation (const Signal& a, const Signal& b, int start, int end)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int i = start; i < end; ++i)
    {
        const auto x = static_cast<double> (a[static_cast<size_t> (i)]);
        const auto y = static_cast<double> (b[static_cast<size_t> (i)]);
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    // A normalised product without removing the mean. The floor keeps a silent input from dividing
    // by zero and makes it return 0.
    return ab / std::sqrt (std::max (aa * bb, 1.0e-300));
}

// Share of the energy above splitHz in a stretch of signal (Hann-windowed FFT frames).
inline double highBandShare (const Signal& s, int start, int end, double fs, double splitHz)
{
    constexpr int order = 11;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<float> frame (2 * size);
    double high = 0.0, total = 0.0;
    // Frames are 2048 samples with a hop of half a frame. The buffer holds 2 x size floats, as
    // JUCE's frequency-only transform requires. For example, 1000 Hz at 48 kHz gives split bin 42.
    const auto splitBin = static_cast<int> (splitHz / fs * size);

    for (int f = start; f + size <= end; f += size / 2)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        std::copy (s.begin() + f, s.begin() + f + size, frame.begin());
        window.multiplyWithWindowingTable (frame.data(), size);
        fft.performFrequencyOnlyForwardTransform (frame.data());
        // The DC bin is skipped. A stretch shorter than one frame adds no energy and returns 0.
        for (int bin = 1; bin < size / 2; ++bin)
        {
            const auto e = static_cast<double> (frame[static_cast<size_t> (bin)]) * frame[static_cast<size_t> (bin)];
            total += e;
            if (bin >= splitBin)
                high += e;
        }
    }
    return total > 0.0 ? high / total : 0.0;
}

// Reverberation time from an impulse response: Schroeder backward integration, a straight
// line fitted to the decay curve between -5 and -25 dB, extrapolated to 60 dB.
inline double reverbTimeSeconds (const Signal& left, const Signal& right, double fs)
{
    const auto n = left.size();
    std::vector<double> energy (n + 1, 0.0);
    for (size_t i = n; i-- > 0;)
        energy[i] = energy[i + 1] + static_cast<double> (left[i]) * left[i] + static_cast<double> (right[i]) * right[i];
    if (energy[0] <= 0.0)
        return 0.0;

    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    int count = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const auto db = 10.0 * std::log10 (std::max (energy[i] / energy[0], 1.0e-30));
        // Only points between -5 and -25 dB are fitted. Points before -5 dB are skipped, and the
        // loop stops once the curve passes -25 dB.
        if (db > -5.0)
            continue;
        if (db < -25.0)
            break;
        const auto t = static_cast<double> (i) / fs;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        ++count;
    }
    if (count < 2)
        return 0.0;
    // This is the least-squares slope of dB against time.
    const auto slope = (count * sxy - sx * sy) / (count * sxx - sx * sx); // dB per second
    // A decay of -120 dB/s gives 60/120 = 0.5 s. A flat or rising curve gives 0.
    return slope < 0.0 ? -60.0 / slope : 0.0;
}

} // namespace vantrel::test
