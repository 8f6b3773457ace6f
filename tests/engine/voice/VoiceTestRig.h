#pragma once

#include "engine/voice/Voice.h"
#include "processor/ParameterLayout.h"
#include "tests/common/NullProcessor.h"
#include "tests/common/SignalMeasures.h"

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

using vantrel::test::powerSpectrum;
using vantrel::test::zeroCrossingFrequency;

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

using vantrel::test::largestStep;
using vantrel::test::peak;
using vantrel::test::rms;
using vantrel::test::silenceStart;
} // namespace vantrel::dsp::test
