#include "PresetRender.h"

#include "processor/PresetManifest.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace preset_render
{
size_t toSamples (double seconds) { return (size_t) std::llround (seconds * sampleRate); }

double Stimulus::lastNoteOff() const
{
    double last = 0.0;
    for (const auto& n : notes)
        last = std::max (last, n.off);
    return last;
}

Stimulus stimulusForCategory (const juce::String& id)
{
    const std::vector<Note> triad { { 0.0, 1.2, 48 }, { 0.0, 1.2, 52 }, { 0.0, 1.2, 55 } };
    const std::vector<Note> longTriad { { 0.0, 1.6, 48 }, { 0.0, 1.6, 52 }, { 0.0, 1.6, 55 } };

    if (id == "bass")
        return { { { 0.0, 0.25, 36 }, { 0.3, 0.55, 24 }, { 0.6, 0.85, 36 }, { 0.9, 1.4, 31 } }, 1.5 };
    if (id == "lead" || id == "init") // slightly overlapping, so legato and glide take part
        return { { { 0.0, 0.45, 60 }, { 0.4, 0.85, 64 }, { 0.8, 1.5, 67 } }, 2.5 };
    if (id == "keys" || id == "plucks")
    {
        // The triad struck three times, as comping or strumming would.
        std::vector<Note> strums;
        for (double t : { 0.0, 0.5, 1.0 })
            for (int note : { 48, 52, 55 })
                strums.push_back ({ t, t + 0.4, note });
        return { strums, 3.5 };
    }
    if (id == "bells")
        return { triad, 6.0 };
    if (id == "pad" || id == "strings" || id == "vox" || id == "brass_winds")
        return { longTriad, 5.0 };
    if (id == "percussion")
    {
        // A bar of eighth-note hits alternating between C2 and C3.
        std::vector<Note> hits;
        for (int i = 0; i < 8; ++i)
            hits.push_back ({ 0.25 * i, 0.25 * i + 0.1, i % 2 == 0 ? 36 : 48 });
        return { hits, 2.5 };
    }
    if (id == "fx")
        return { { { 0.0, 2.0, 48 }, { 0.0, 2.0, 55 } }, 6.0 };
    if (id == "sfx")
        return { { { 0.0, 1.5, 48 } }, 6.0 };
    return { triad, 4.0 };
}

Stimulus commonStimulus() { return { { { 0.0, 1.0, 36 }, { 1.0, 2.0, 60 } }, 0.5 }; }

Render renderPreset (const juce::String& fileName, const Stimulus& stimulus, std::array<float, 4> macros, double extraSeconds)
{
    Render out;
    VantrelAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    auto xml = vantrel::loadFactoryPresetXml (fileName);
    if (xml == nullptr || ! processor.loadPresetFromXml (*xml, false))
        return out;
    out.loaded = true;

    auto set = [&processor] (const juce::String& id, float plain)
    {
        if (auto* p = processor.apvts.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    set ("limiterEnable", 0.0f);
    for (int m = 0; m < 4; ++m)
        processor.setMacroValue (m, macros[(size_t) m], 1);

    struct Event
    {
        size_t time;
        juce::MidiMessage message;
    };
    std::vector<Event> events;
    for (const auto& n : stimulus.notes)
    {
        events.push_back ({ toSamples (n.on), juce::MidiMessage::noteOn (1, n.note, (juce::uint8) n.velocity) });
        events.push_back ({ toSamples (n.off), juce::MidiMessage::noteOff (1, n.note) });
    }
    // Note-offs before note-ons at the same time, so a repeated key restarts cleanly.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
                      { return a.time != b.time ? a.time < b.time : (a.message.isNoteOff() && b.message.isNoteOn()); });

    const size_t total = toSamples (stimulus.lastNoteOff() + (extraSeconds < 0.0 ? stimulus.tailSeconds : extraSeconds));
    out.left.reserve (total);
    out.right.reserve (total);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t now = 0, next = 0;
    while (now < total)
    {
        const int n = (int) std::min<size_t> ((size_t) blockSize, total - now);
        midi.clear();
        while (next < events.size() && events[next].time < now + (size_t) n)
        {
            midi.addEvent (events[next].message, (int) (events[next].time - now));
            ++next;
        }
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        processor.processBlock (buffer, midi);
        out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
        now += (size_t) n;
    }
    return out;
}

//==============================================================================
namespace
{
/** The two K-weighting stages at 48 kHz: a high shelf for the head, then a high pass. */
struct Biquad
{
    double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

std::vector<double> kWeightedSquares (const std::vector<float>& x, size_t start, size_t end)
{
    Biquad shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
    Biquad highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
    std::vector<double> squares;
    squares.reserve (end - start);
    for (size_t i = start; i < end; ++i)
    {
        const double y = highPass.process (shelf.process ((double) x[i]));
        squares.push_back (y * y);
    }
    return squares;
}
} // namespace

double integratedLoudness (const std::vector<float>& left, const std::vector<float>& right, size_t start, size_t end)
{
    end = std::min ({ end, left.size(), right.size() });
    if (end <= start)
        return -200.0;

    const auto l = kWeightedSquares (left, start, end);
    const auto r = kWeightedSquares (right, start, end);
    const size_t block = toSamples (0.4), hop = toSamples (0.1);
    std::vector<double> powers;
    for (size_t s = 0; s + block <= l.size(); s += hop)
    {
        double sum = 0.0;
        for (size_t i = s; i < s + block; ++i)
            sum += l[i] + r[i];
        powers.push_back (sum / (double) block);
    }
    if (powers.empty())
        return -200.0;

    auto loudnessOf = [] (double power) { return -0.691 + 10.0 * std::log10 (std::max (power, 1.0e-30)); };
    auto gatedMean = [&] (double gateLufs)
    {
        double sum = 0.0;
        int count = 0;
        for (double p : powers)
            if (loudnessOf (p) > gateLufs)
            {
                sum += p;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };

    const double absoluteGated = gatedMean (-70.0);
    if (absoluteGated <= 0.0)
        return -200.0;
    const double relativeGate = loudnessOf (absoluteGated) - 10.0;
    return loudnessOf (gatedMean (relativeGate));
}

float peakAbs (const std::vector<float>& x, size_t start, size_t end)
{
    float p = 0.0f;
    for (size_t i = start; i < std::min (end, x.size()); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

double mean (const std::vector<float>& x, size_t start, size_t end)
{
    end = std::min (end, x.size());
    double sum = 0.0;
    for (size_t i = start; i < end; ++i)
        sum += x[i];
    return end > start ? sum / (double) (end - start) : 0.0;
}

bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

std::vector<double> thirdOctaveProfile (const Render& r)
{
    // Welch average of 4096-point Hann-windowed frames of the mono sum.
    constexpr int order = 12, n = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> power (n / 2, 0.0);
    std::vector<float> frame ((size_t) n * 2);
    const size_t length = std::min (r.left.size(), r.right.size());
    for (size_t start = 0; start + (size_t) n <= length; start += (size_t) n / 2)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < n; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (n - 1));
            frame[(size_t) i] = (float) (0.5 * (r.left[start + (size_t) i] + r.right[start + (size_t) i]) * w);
        }
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (int k = 0; k < n / 2; ++k)
            power[(size_t) k] += (double) frame[(size_t) k] * (double) frame[(size_t) k];
    }

    const double binHz = sampleRate / n;
    std::vector<double> bands;
    for (int b = -17; b <= 12; ++b) // 1 kHz x 2^(b/3): 19.7 Hz .. 16 kHz
    {
        const double centre = 1000.0 * std::pow (2.0, b / 3.0);
        const double lo = centre * std::pow (2.0, -1.0 / 6.0), hi = centre * std::pow (2.0, 1.0 / 6.0);
        double sum = 1.0e-20;
        for (int k = std::max (1, (int) std::ceil (lo / binHz)); k < n / 2 && k * binHz < hi; ++k)
            sum += power[(size_t) k];
        bands.push_back (10.0 * std::log10 (sum));
    }
    double total = 0.0, strongest = -1.0e9;
    for (double d : bands)
    {
        total += std::pow (10.0, d / 10.0);
        strongest = std::max (strongest, d);
    }
    const double totalDb = 10.0 * std::log10 (total);
    for (auto& d : bands)
        d = std::max (d, strongest - 80.0) - totalDb;
    return bands;
}

std::vector<double> envelopeProfile (const Render& r)
{
    const size_t frame = toSamples (0.02);
    const size_t length = std::min (r.left.size(), r.right.size());
    std::vector<double> power;
    double total = 0.0;
    for (size_t s = 0; s + frame <= length; s += frame)
    {
        double sum = 0.0;
        for (size_t i = s; i < s + frame; ++i)
        {
            const double m = 0.5 * (r.left[i] + r.right[i]);
            sum += m * m;
        }
        power.push_back (sum / (double) frame);
        total += sum;
    }
    const double overall = std::max (total / (double) std::max<size_t> (1, length), 1.0e-20);
    std::vector<double> env;
    for (double p : power)
        env.push_back (std::max (10.0 * std::log10 (std::max (p, 1.0e-30) / overall), -60.0));
    return env;
}

double rmsDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min (a.size(), b.size());
    if (n == 0)
        return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt (sum / (double) n);
}
} // namespace preset_render
