#pragma once

// Measurements of rendered audio shared by the tests that listen to a voice or to the whole
// processor. A range [start, end) whose end is 0 or past the signal runs to the signal's end.

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace vantrel::test
{
inline size_t rangeEnd (const std::vector<float>& x, size_t end) { return end == 0 || end > x.size() ? x.size() : end; }

/** Times (in samples, interpolated) of the rising zero crossings in [start, end). */
inline std::vector<double> risingZeroCrossings (const std::vector<float>& x, size_t start = 0, size_t end = 0)
{
    std::vector<double> times;
    for (size_t i = std::max<size_t> (start, 1); i < rangeEnd (x, end); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            times.push_back ((double) (i - 1) + (double) x[i - 1] / ((double) x[i - 1] - (double) x[i]));
    return times;
}

/** Frequency from the rising zero crossings over [start, end); 0 with fewer than two. */
inline double zeroCrossingFrequency (const std::vector<float>& x, double sampleRate, size_t start = 0, size_t end = 0)
{
    const auto t = risingZeroCrossings (x, start, end);
    return t.size() < 2 ? 0.0 : (double) (t.size() - 1) * sampleRate / (t.back() - t.front());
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

/** Largest absolute difference between neighbouring samples. */
inline float largestStep (const std::vector<float>& x, size_t start = 0, size_t end = 0)
{
    float worst = 0.0f;
    for (size_t i = std::max<size_t> (start, 1); i < rangeEnd (x, end); ++i)
        worst = std::max (worst, std::abs (x[i] - x[i - 1]));
    return worst;
}

inline float peak (const std::vector<float>& x, size_t start = 0, size_t end = 0)
{
    float worst = 0.0f;
    for (size_t i = start; i < rangeEnd (x, end); ++i)
        worst = std::max (worst, std::abs (x[i]));
    return worst;
}

/** One past the last sample that is not exactly 0: where exact silence begins (0 when all is). */
inline size_t silenceStart (const std::vector<float>& x)
{
    size_t end = x.size();
    while (end > 0 && x[end - 1] == 0.0f)
        --end;
    return end;
}

inline double rms (const std::vector<float>& x, size_t start = 0, size_t end = 0)
{
    end = rangeEnd (x, end);
    double sum = 0.0;
    for (size_t i = start; i < end; ++i)
        sum += (double) x[i] * (double) x[i];
    return end > start ? std::sqrt (sum / (double) (end - start)) : 0.0;
}
} // namespace vantrel::test
