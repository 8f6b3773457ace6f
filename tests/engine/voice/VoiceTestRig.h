#pragma once

#include "engine/voice/Voice.h"
#include "processor/ParameterLayout.h"
#include "tests/common/NullProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace vantrel::dsp::test
{
/** The real parameter layout in a tree of its own, read by voices through their parameter source. */
class TestParameters : public VoiceParameterSource
{
public:
    TestParameters() : tree (processor, nullptr, "PARAMS", vantrel::createParameterLayout()), source (tree) {}

    std::atomic<float>* getRawParameterValue (const juce::String& id) const override { return source.getRawParameterValue (id); }
    juce::NormalisableRange<float> getParameterRange (const juce::String& id, juce::NormalisableRange<float> fallback) const override
    {
        return source.getParameterRange (id, fallback);
    }

    /** Writes a plain value the way the host's parameter objects leave it for the audio thread. */
    void set (const juce::String& id, float value)
    {
        auto* raw = tree.getRawParameterValue (id);
        jassert (raw != nullptr);
        raw->store (value);
    }

    float get (const juce::String& id) const { return tree.getRawParameterValue (id)->load(); }

    /** A neutral patch for measurements: character, mono-low and the velocity route out of the way. */
    void setClean()
    {
        set ("character", 0.0f);
    }

private:
    vantrel::test::NullProcessor processor;
    juce::AudioProcessorValueTreeState tree;
    ApvtsVoiceParameterSource source;
};

/** Stereo audio rendered from one voice. */
struct Rendered
{
    std::vector<float> left, right;
};

/** A voice with its parameters, rendered in host-sized blocks. */
struct VoiceRig
{
    explicit VoiceRig (double rate = 48000.0, int block = 256, int voiceIndex = 0)
        : sampleRate (rate), blockSize (block), voice (parameters)
    {
        voice.setVoiceIndex (voiceIndex);
    }

    void prepare()
    {
        voice.prepare (sampleRate, blockSize);
        voice.reset();
    }

    /** Renders n samples (in blocks) and appends them to out. */
    void render (int n, Rendered& out, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);

        while (n > 0)
        {
            const int len = std::min (n, blockSize);
            buffer.clear();
            voice.render (buffer, 0, len);
            for (int i = 0; i < len; ++i)
            {
                out.left.push_back (buffer.getSample (0, i));
                out.right.push_back (buffer.getSample (numChannels > 1 ? 1 : 0, i));
            }
            n -= len;
        }
    }

    Rendered render (int n, int numChannels = 2)
    {
        Rendered out;
        render (n, out, numChannels);
        return out;
    }

    int samples (double seconds) const { return (int) std::lround (seconds * sampleRate); }

    double sampleRate;
    int blockSize;
    TestParameters parameters;
    Voice voice;
};

//==============================================================================
// Measurements.

/** Frequency from rising zero crossings (linear interpolation) over [start, end). */
inline double zeroCrossingFrequency (const std::vector<float>& x, double sampleRate, size_t start = 0, size_t end = 0)
{
    if (end == 0 || end > x.size())
        end = x.size();

    double first = -1.0, last = -1.0;
    int count = 0;

    for (size_t i = std::max<size_t> (start, 1); i < end; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + (double) x[i - 1] / ((double) x[i - 1] - (double) x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
        }
    }

    if (count < 2)
        return 0.0;

    return (count - 1) * sampleRate / (last - first);
}

/** Power spectrum (magnitude squared) of x[start .. start + 2^order) under a 4-term Blackman-Harris window. */
inline std::vector<double> powerSpectrum (const std::vector<float>& x, size_t start, int order)
{
    const int n = 1 << order;
    std::vector<std::complex<float>> in ((size_t) n), out ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        const double t = 2.0 * juce::MathConstants<double>::pi * i / (n - 1);
        const double w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
        const size_t index = start + (size_t) i;
        in[(size_t) i] = { index < x.size() ? (float) (x[index] * w) : 0.0f, 0.0f };
    }

    juce::dsp::FFT fft (order);
    fft.perform (in.data(), out.data(), false);

    std::vector<double> power ((size_t) n / 2);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = (double) std::norm (out[k]);
    return power;
}

inline double toDb (double power) { return 10.0 * std::log10 (std::max (power, 1.0e-30)); }

/** Sum of power between two frequencies. */
inline double bandPower (const std::vector<double>& power, double sampleRate, double lowHz, double highHz)
{
    const double binHz = sampleRate / (2.0 * (double) power.size());
    double sum = 0.0;
    for (size_t k = (size_t) std::ceil (lowHz / binHz); k < power.size() && (double) k * binHz < highHz; ++k)
        sum += power[k];
    return sum;
}

/** Largest absolute difference between neighbouring samples. */
inline float largestStep (const std::vector<float>& x, size_t start = 0, size_t end = 0)
{
    if (end == 0 || end > x.size())
        end = x.size();
    float worst = 0.0f;
    for (size_t i = std::max<size_t> (start, 1); i < end; ++i)
        worst = std::max (worst, std::abs (x[i] - x[i - 1]));
    return worst;
}

inline float peak (const std::vector<float>& x, size_t start = 0, size_t end = 0)
{
    if (end == 0 || end > x.size())
        end = x.size();
    float worst = 0.0f;
    for (size_t i = start; i < end; ++i)
        worst = std::max (worst, std::abs (x[i]));
    return worst;
}

inline double rms (const std::vector<float>& x, size_t start = 0, size_t end = 0)
{
    if (end == 0 || end > x.size())
        end = x.size();
    double sum = 0.0;
    for (size_t i = start; i < end; ++i)
        sum += (double) x[i] * x[i];
    return end > start ? std::sqrt (sum / (double) (end - start)) : 0.0;
}
} // namespace vantrel::dsp::test
