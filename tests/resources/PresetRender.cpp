/*
 * Builds note stimuli, plays factory presets through a fresh processor block by block, and
 * measures the stereo output. A stimulus comes from stimulusForCategory or commonStimulus and can
 * be reshaped by atVelocity and withChord. renderPreset then turns its notes into sample-timed
 * MIDI and collects the output in a Render. The measurements read a Render or its channel vectors
 * either whole or over a half-open sample range clamped to the data's length; the spectral ones
 * share welchPower, and the filters share Biquad. Times become samples through toSamples at the
 * fixed 48 kHz rate, which the K-weighting coefficients also assume.
 */
#include "PresetRender.h"

#include "processor/PresetManifest.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace preset_render
{
// Rounds to the nearest sample: 0.4 s gives 19200, 0.1 s gives 4800 and 0.02 s gives 960.
size_t toSamples (double seconds) { return (size_t) std::llround (seconds * sampleRate); }

// Returns 0 for a stimulus with no notes, so its render length is then just the tail.
double Stimulus::lastNoteOff() const
{
    double last = 0.0;
    for (const auto& n : notes)
        last = std::max (last, n.off);
    return last;
}

// The stimulus is taken by value, so the caller's copy keeps its velocities.
Stimulus atVelocity (Stimulus stimulus, int velocity)
{
    for (auto& n : stimulus.notes)
        n.velocity = velocity;
    return stimulus;
}

Stimulus withChord (Stimulus stimulus, const std::vector<int>& voicing)
{
    // Each strike of the chord is the chord's notes sharing one start; the voicing's notes take
    // the first chord note's start, end and velocity, so a voicing may have more or fewer notes.
    std::vector<Note> notes;
    // With an empty chord every note fails the find and is kept, so the result is the same notes
    // with the voicing as its chord.
    for (const auto& n : stimulus.notes)
    {
        if (std::find (stimulus.chord.begin(), stimulus.chord.end(), n.note) == stimulus.chord.end())
            notes.push_back (n);
        else if (n.note == stimulus.chord.front())
            for (int note : voicing)
                notes.push_back ({ n.on, n.off, note, n.velocity });
    }
    // Example: chord {48, 52, 58, 62} struck at 0.0 with voicing {50, 57}; note 48 becomes 50 and
    // 57 at 0.0, and 52, 58 and 62 are dropped.
    stimulus.notes = std::move (notes);
    // Later calls such as chordNoteLevelsDb need the voicing as the chord, since the struck notes
    // have changed.
    stimulus.chord = voicing;
    return stimulus;
}

Stimulus stimulusForCategory (const juce::String& id)
{
    // A ninth chord without its fifth (C E B-flat D): no two notes a fourth or a fifth apart, so
    // each note's harmonics stay apart from the others' and every note can be heard.
    const std::vector<int> chord { 48, 52, 58, 62 };
    // Each time in the list strikes every chord note with the same length, so three times give
    // twelve notes.
    auto struck = [&chord] (std::initializer_list<double> times, double length)
    {
        std::vector<Note> notes;
        for (double t : times)
            for (int note : chord)
                notes.push_back ({ t, t + length, note });
        return notes;
    };

    if (id == "bass")
        return { { { 0.0, 0.25, 36 }, { 0.3, 0.55, 24 }, { 0.6, 0.85, 36 }, { 0.9, 1.4, 31 } }, 1.5 };
    if (id == "lead" || id == "init")
    {
        // A note and its fast repeat, a detached pair, a long held note, then a step down that
        // overlaps the held note's end, so legato and glide take part.
        return { { { 0.0, 0.35, 60 }, { 0.4, 0.6, 60 }, { 0.8, 1.05, 64 }, { 1.25, 1.5, 67 }, { 1.8, 4.1, 72 },
                   { 4.0, 4.5, 67 } },
                 2.5, {}, 1.8, 4.0 };
    }
    // Three 0.4 s strikes, 0.5 s apart, each released 0.1 s before the next.
    if (id == "keys" || id == "plucks") // the chord struck three times, as comping or strumming would
        return { struck ({ 0.0, 0.5, 1.0 }, 0.4), 3.5, chord };
    if (id == "bells") // a chord left to ring, then struck again
        return { struck ({ 0.0, 1.5 }, 1.2), 6.0, chord };
    // The hold window spans the whole single strike, 0.0 to 3.2 s.
    if (id == "pad" || id == "strings" || id == "vox" || id == "brass_winds")
        return { struck ({ 0.0 }, 3.2), 5.0, chord, 0.0, 3.2 };
    if (id == "percussion")
    {
        // A bar of eighth-note hits alternating between C2 and C3.
        std::vector<Note> hits;
        // Hits start at 0, 0.25, ... 1.75 s and last 0.1 s each, so the last note-off is at 1.85
        // s.
        for (int i = 0; i < 8; ++i)
            hits.push_back ({ 0.25 * i, 0.25 * i + 0.1, i % 2 == 0 ? 36 : 48 });
        return { hits, 2.5 };
    }
    if (id == "fx")
        return { { { 0.0, 2.5, 48 } }, 6.0, {}, 0.0, 2.5 };
    // No hold window is given, so holdEnd <= holdStart and no steady level is judged.
    if (id == "sfx")
        return { { { 0.0, 1.5, 48 } }, 6.0 };
    // Any other category id gets one 1.2 s strike of the chord with a 4 s tail.
    return { struck ({ 0.0 }, 1.2), 4.0, chord };
}

Stimulus commonStimulus() { return { { { 0.0, 1.0, 36 }, { 1.0, 2.0, 60 } }, 0.5 }; }

float presetValue (const juce::String& fileName, const juce::String& parameterId, float fallback)
{
    // Takes the first PARAM child whose id matches; the fallback also stands in when that element
    // has no value attribute or the file does not load.
    if (auto xml = vantrel::loadFactoryPresetXml (fileName))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == parameterId)
                return (float) param->getDoubleAttribute ("value", fallback);
    return fallback;
}

Render renderPreset (const juce::String& fileName, const Stimulus& stimulus, std::array<float, 4> macros, double extraSeconds,
                     const Overrides& overrides)
{
    // On a failed load this is returned with empty channels and loaded false.
    Render out;
    VantrelAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    auto xml = vantrel::loadFactoryPresetXml (fileName);
    if (xml == nullptr || ! processor.loadPresetFromXml (*xml, false))
        return out;
    out.loaded = true;

    // Ids the processor does not have are skipped without error; values are given in plain units
    // and mapped to the 0..1 range.
    auto set = [&processor] (const juce::String& id, float plain)
    {
        if (auto* p = processor.apvts.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    // Set before the overrides, so an override can turn the limiter back on.
    set ("limiterEnable", 0.0f);
    for (const auto& [id, plain] : overrides)
        set (id, plain);
    // Done last, after the load that resets macros and after the overrides.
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

    // Example: the bass stimulus ends at 1.4 s with a 1.5 s tail, so 2.9 s gives 139200 samples,
    // 543 full blocks and a final block of 192.
    const size_t total = toSamples (stimulus.lastNoteOff() + (extraSeconds < 0.0 ? stimulus.tailSeconds : extraSeconds));
    out.left.reserve (total);
    out.right.reserve (total);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t now = 0, next = 0;
    // Each pass sends the events that fall inside [now, now + n) at their offset within the block,
    // so timing is exact to the sample.
    while (now < total)
    {
        const int n = (int) std::min<size_t> ((size_t) blockSize, total - now);
        midi.clear();
        // Events are sorted by time, so a single forward index covers them; events at or after
        // total are never sent.
        while (next < events.size() && events[next].time < now + (size_t) n)
        {
            midi.addEvent (events[next].message, (int) (events[next].time - now));
            ++next;
        }
        // Shrinks only the final partial block, and avoids reallocating; clearing gives the
        // processor silent input, so the output is only what it generates.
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
    // The feedback terms assume a0 = 1; z1 and z2 hold the filter state, so each channel and stage
    // needs its own instance.
    double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
    // Transposed direct form II: the output uses z1, then both states are updated from the input
    // and output.
    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The filters start from zero state on each call, so left and right are weighted independently
// over the same range.
std::vector<double> kWeightedSquares (const std::vector<float>& x, size_t start, size_t end)
{
    // Coefficients fixed for a 48 kHz rate, as the struct comment states.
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
    // A range shorter than one 400 ms block, 19200 samples, passes this check but yields no blocks
    // below and returns -200.
    end = std::min ({ end, left.size(), right.size() });
    if (end <= start)
        return -200.0;

    const auto l = kWeightedSquares (left, start, end);
    const auto r = kWeightedSquares (right, start, end);
    const size_t block = toSamples (0.4), hop = toSamples (0.1);
    std::vector<double> powers;
    // 400 ms blocks stepped by 100 ms: a 1 s range gives (48000 - 19200) / 4800 + 1 = 7 blocks.
    // Channel powers are added with weight 1.
    for (size_t s = 0; s + block <= l.size(); s += hop)
    {
        double sum = 0.0;
        for (size_t i = s; i < s + block; ++i)
            sum += l[i] + r[i];
        powers.push_back (sum / (double) block);
    }
    if (powers.empty())
        return -200.0;

    // A power of 1 gives -0.691 LUFS; the floor keeps log10 finite on silence.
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

    // When no block is louder than -70 LUFS, the range counts as silent and -200 is returned.
    const double absoluteGated = gatedMean (-70.0);
    if (absoluteGated <= 0.0)
        return -200.0;
    // The loudest block is at least the mean, so it always passes this gate and the final mean is
    // never 0.
    const double relativeGate = loudnessOf (absoluteGated) - 10.0;
    return loudnessOf (gatedMean (relativeGate));
}

float peakAbs (const std::vector<float>& x, size_t start, size_t end)
{
    float p = 0.0f;
    // A start beyond the end gives 0.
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
    // An empty range gives 0 rather than dividing by zero.
    return end > start ? sum / (double) (end - start) : 0.0;
}

bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

namespace
{
/** Welch average of the power spectrum of the mono sum over [start, end), Hann-windowed frames of
    2^order points with half overlap (a shorter range is taken as one zero-padded frame). */
std::vector<double> welchPower (const Render& r, size_t start, size_t end, int order)
{
    // The frame holds 2n floats because the JUCE frequency-only transform works in place and needs
    // that space; it returns magnitudes in the first n/2 bins.
    const int n = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> power ((size_t) n / 2, 0.0);
    std::vector<float> frame ((size_t) n * 2);
    end = std::min ({ end, r.left.size(), r.right.size() });
    // Example with n = 4096 over 10000 samples: frames at 0, 2048 and 4096, then 6144 + 4096
    // exceeds the end and the loop stops. An empty range leaves all powers at 0.
    for (size_t s = start; s < end; s += (size_t) n / 2)
    {
        if (s + (size_t) n > end && s > start)
            break; // whole frames only, unless the range is shorter than one
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < n && s + (size_t) i < end; ++i)
        {
            // A symmetric Hann window, dividing by n - 1 so both ends are zero.
            const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (n - 1));
            frame[(size_t) i] = (float) (0.5 * (r.left[s + (size_t) i] + r.right[s + (size_t) i]) * w);
        }
        fft.performFrequencyOnlyForwardTransform (frame.data());
        // Powers are summed over frames, not divided by their count, so absolute levels grow with
        // the range's length.
        for (int k = 0; k < n / 2; ++k)
            power[(size_t) k] += (double) frame[(size_t) k] * (double) frame[(size_t) k];
    }
    return power;
}

// Silence maps to -300 dB, not to minus infinity.
double toDb (double power) { return 10.0 * std::log10 (std::max (power, 1.0e-30)); }

/** A 2-pole Butterworth low-pass (four in a row make the steep one the low-end checks use). */
Biquad lowPass (double cornerHz)
{
    // Cookbook low-pass with Q = 1/sqrt 2; each stage is -3 dB at the corner, so four in a row
    // give -12 dB there.
    const double w = 2.0 * juce::MathConstants<double>::pi * cornerHz / sampleRate;
    const double alpha = std::sin (w) / std::sqrt (2.0), c = std::cos (w), a0 = 1.0 + alpha;
    return { (1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
}
} // namespace

std::vector<double> thirdOctaveProfile (const Render& r)
{
    constexpr int order = 12, n = 1 << order;
    const auto power = welchPower (r, 0, std::min (r.left.size(), r.right.size()), order);

    // About 11.7 Hz per bin with 4096 points at 48 kHz.
    const double binHz = sampleRate / n;
    std::vector<double> bands;
    for (int b = -17; b <= 12; ++b) // 1 kHz x 2^(b/3): 19.7 Hz .. 16 kHz
    {
        const double centre = 1000.0 * std::pow (2.0, b / 3.0);
        const double lo = centre * std::pow (2.0, -1.0 / 6.0), hi = centre * std::pow (2.0, 1.0 / 6.0);
        double sum = 1.0e-20;
        // The lowest bands are narrower than a bin: the 19.7 Hz band spans 17.5 to 22.1 Hz and
        // holds no bin, so it keeps the 1e-20 seed and ends at the floor.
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
    // The floor is applied before the total is subtracted, so a band sits at most 80 dB below the
    // strongest band.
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
    // A trailing part shorter than 20 ms gets no frame.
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
    // The mean square of the mono sum; a frame ten times that power reads +10 dB, a silent frame
    // -60 dB.
    const double overall = std::max (total / (double) std::max<size_t> (1, length), 1.0e-20);
    std::vector<double> env;
    for (double p : power)
        env.push_back (std::max (10.0 * std::log10 (std::max (p, 1.0e-30) / overall), -60.0));
    return env;
}

double spectralCentroid (const Render& r, size_t start, size_t end)
{
    constexpr int order = 12;
    const auto power = welchPower (r, start, end, order);
    const double binHz = sampleRate / (1 << order);
    double weighted = 0.0, total = 1.0e-30;
    // k * binHz is the bin's centre; the tiny total seed makes a silent range give about 0 Hz.
    for (size_t k = 0; k < power.size(); ++k)
        if (k * binHz >= 30.0 && k * binHz <= 20000.0)
        {
            weighted += power[k] * (double) k * binHz;
            total += power[k];
        }
    return weighted / total;
}

double monoSumLossDb (const Render& r, size_t start, size_t end)
{
    end = std::min ({ end, r.left.size(), r.right.size() });
    // Seeds keep the ratio finite on silence; mid is the mono sum's power, and channels is the
    // mean power of the two channels.
    double mid = 1.0e-30, channels = 1.0e-30;
    for (size_t i = start; i < end; ++i)
    {
        const double m = 0.5 * (r.left[i] + r.right[i]);
        mid += m * m;
        channels += 0.5 * ((double) r.left[i] * r.left[i] + (double) r.right[i] * r.right[i]);
    }
    return toDb (mid / channels);
}

LowEnd lowEnd (const Render& r, double cornerHz, size_t start, size_t end)
{
    end = std::min ({ end, r.left.size(), r.right.size() });
    std::array<Biquad, 4> leftFilters, rightFilters;
    leftFilters.fill (lowPass (cornerHz));
    rightFilters.fill (lowPass (cornerHz));
    double ll = 1.0e-30, rr = 1.0e-30, lr = 0.0, all = 1.0e-30;
    // The loop starts at sample 0, not at start, so the 8-pole filters have settled by the range.
    for (size_t i = 0; i < end; ++i)
    {
        double l = r.left[i], rt = r.right[i];
        for (size_t k = 0; k < 4; ++k)
        {
            l = leftFilters[k].process (l);
            rt = rightFilters[k].process (rt);
        }
        if (i < start)
            continue; // the filters settle first
        ll += l * l;
        rr += rt * rt;
        lr += l * rt;
        all += (double) r.left[i] * r.left[i] + (double) r.right[i] * r.right[i];
    }
    LowEnd e;
    // Silence gives 0, since the seeds make the denominator 1e-30 while lr stays 0.
    e.correlation = lr / std::sqrt (ll * rr);
    // mid and side powers: (ll + rr +- 2 lr) / 4
    e.sideBelowMidDb = toDb ((ll + rr + 2.0 * lr) / std::max (ll + rr - 2.0 * lr, 1.0e-30));
    // The low end's power against the full-band power of both channels over the same range.
    e.shareDb = toDb ((ll + rr) / all);
    return e;
}

std::vector<double> windowLevelsDb (const Render& r, size_t start, size_t end, double windowSeconds)
{
    const size_t window = toSamples (windowSeconds);
    end = std::min ({ end, r.left.size(), r.right.size() });
    std::vector<double> levels;
    // A trailing partial window is dropped.
    for (size_t s = start; s + window <= end; s += window)
    {
        double sum = 1.0e-30;
        for (size_t i = s; i < s + window; ++i)
            sum += (double) r.left[i] * r.left[i] + (double) r.right[i] * r.right[i];
        levels.push_back (toDb (sum / (double) window));
    }
    return levels;
}

std::vector<double> chordNoteLevelsDb (const Render& r, const std::vector<int>& notes, size_t start, size_t end)
{
    // 32768 points, about 0.68 s; a shorter range is analysed as one zero-padded frame.
    constexpr int order = 15; // 1.5 Hz bins, so neighbouring notes' harmonics stay apart
    const auto power = welchPower (r, start, end, order);
    const double binHz = sampleRate / (1 << order);
    // Equal temperament with MIDI note 69 at 440 Hz.
    auto hz = [] (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); };

    std::vector<double> levels;
    for (int note : notes)
    {
        double sum = 1.0e-30;
        for (int h = 1; h <= 8; ++h)
        {
            const double f = h * hz (note);
            bool shared = false;
            for (int other : notes)
                for (int k = 1; k <= 12 && other != note; ++k)
                    shared = shared || std::abs (k * hz (other) - f) < 2.0;
            if (shared)
                continue;
            const int centre = (int) std::lround (f / binHz);
            double peak = 0.0;
            // The peak of three bins allows for a partial falling between bins.
            for (int k = centre - 1; k <= centre + 1; ++k)
                if (k > 0 && k < (int) power.size())
                    peak = std::max (peak, power[(size_t) k]);
            sum += peak;
        }
        // A note whose harmonics are all shared keeps the seed and reads -300 dB.
        levels.push_back (toDb (sum));
    }
    return levels;
}

double bandLevelDb (const Render& r, size_t start, size_t end, double loHz, double hiHz)
{
    constexpr int order = 13;
    const auto power = welchPower (r, start, end, order);
    const double binHz = sampleRate / (1 << order);
    double sum = 1.0e-30;
    // Bin 0 (DC) is skipped; the band is half-open, [loHz, hiHz).
    for (size_t k = 1; k < power.size(); ++k)
        if (k * binHz >= loHz && k * binHz < hiHz)
            sum += power[k];
    return toDb (sum);
}

double dominantHz (const Render& r, size_t start, size_t end, double loHz, double hiHz)
{
    constexpr int order = 14;
    const auto power = welchPower (r, start, end, order);
    const double binHz = sampleRate / (1 << order);
    size_t best = 0;
    // The first and last bins are excluded so the peak always has two neighbours; 0 stays as "no
    // bin in range".
    for (size_t k = 1; k + 1 < power.size(); ++k)
        if (k * binHz >= loHz && k * binHz < hiHz && (best == 0 || power[k] > power[best]))
            best = k;
    if (best == 0)
        return 0.0;
    // Parabolic interpolation over the log powers of the peak and its neighbours.
    const double a = toDb (power[best - 1]), b = toDb (power[best]), c = toDb (power[best + 1]);
    const double denominator = a - 2.0 * b + c;
    // A true peak makes the denominator negative. Example: a = -10, b = 0, c = -6 gives -16 and a
    // shift of +0.125 bin, towards the louder neighbour.
    const double shift = denominator < 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return ((double) best + shift) * binHz;
}

bool writeSpectrogramPng (const Render& r, const juce::File& file)
{
    constexpr int order = 11, n = 1 << order, hop = n / 4, height = 360;
    const size_t length = std::min (r.left.size(), r.right.size());
    // 2048-point frames every 512 samples: 1 s (48000 samples) gives (48000 - 2048) / 512 + 1 = 90
    // columns, one pixel each.
    const int frames = length > (size_t) n ? (int) ((length - (size_t) n) / hop) + 1 : 0;
    if (frames <= 0)
        return false;

    juce::dsp::FFT fft (order);
    std::vector<float> frame ((size_t) n * 2);
    std::vector<std::vector<float>> columns ((size_t) frames, std::vector<float> ((size_t) n / 2));
    // One maximum over the whole render, so the brightest pixel is 0 dB and the rest are relative
    // to it.
    float loudest = 1.0e-12f;
    for (int f = 0; f < frames; ++f)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < n; ++i)
        {
            const size_t s = (size_t) (f * hop + i);
            const float w = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) (n - 1));
            frame[(size_t) i] = 0.5f * (r.left[s] + r.right[s]) * w;
        }
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (int k = 0; k < n / 2; ++k)
        {
            columns[(size_t) f][(size_t) k] = frame[(size_t) k];
            loudest = std::max (loudest, frame[(size_t) k]);
        }
    }

    juce::Image image (juce::Image::RGB, frames, height, true);
    const double binHz = sampleRate / n, lowHz = 30.0, highHz = 20000.0;
    for (int y = 0; y < height; ++y)
    {
        // Row 0 is 20 kHz and the bottom row 30 Hz, spaced logarithmically; the bin is clamped to
        // skip DC and stay in range.
        const double hz = lowHz * std::pow (highHz / lowHz, (double) (height - 1 - y) / (height - 1));
        const int bin = juce::jlimit (1, n / 2 - 1, (int) std::lround (hz / binHz));
        for (int x = 0; x < frames; ++x)
        {
            const float db = juce::Decibels::gainToDecibels (columns[(size_t) x][(size_t) bin] / loudest, -90.0f);
            const float v = juce::jlimit (0.0f, 1.0f, (db + 90.0f) / 90.0f);
            // 90 dB or more below the loudest gives black; hue runs from blue (0.7) at low level
            // to red (0) at the loudest.
            image.setPixelAt (x, y, juce::Colour::fromHSV (0.7f - 0.7f * v, 0.9f, v, 1.0f));
        }
    }

    file.getParentDirectory().createDirectory();
    // Removing the old file first means the stream writes a fresh image, since FileOutputStream
    // appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// Example: {0, -3} against {0, 1} differ by 0 and -4, giving sqrt(16 / 2), about 2.83; empty
// profiles give 0.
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
