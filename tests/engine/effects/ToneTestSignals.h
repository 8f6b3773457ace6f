#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// Signal generators and measurements for the tests of the voice's tone stages: they render real
// signals through a stage and measure what comes out (gains, harmonics, steps, levels).
namespace vantrel::tonetest
{
constexpr double pi = 3.14159265358979323846;
constexpr double fs4 = 4.0 * 44100.0; // the voice's oversampled rate at 44.1 kHz

inline double toDb (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

// Complex amplitude of the component at `freq` in `y` (Hann-windowed correlation).
inline std::complex<double> toneAt (const std::vector<float>& y, double freq, double rate, size_t start = 0)
{
    const size_t n = y.size() - start;
    std::complex<double> acc;
    double wsum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (static_cast<double> (i) + 0.5) / static_cast<double> (n));
        const double ph = 2.0 * pi * freq * static_cast<double> (start + i) / rate;
        acc += w * static_cast<double> (y[start + i]) * std::complex<double> (std::cos (ph), -std::sin (ph));
        wsum += w;
    }
    return 2.0 * acc / wsum;
}

// Renders a sine of amplitude `amp` through `process` (float -> float) and returns the output
// samples after `settle` seconds for `measure` seconds (at least eight periods).
template <typename Process>
std::vector<float> renderSine (Process&& process, double freq, double rate, double amp = 1.0, double settle = 0.05,
                               double measure = 0.05)
{
    const auto settleN = static_cast<size_t> (settle * rate);
    const auto measureN = static_cast<size_t> (std::max (measure, 8.0 / freq) * rate);
    std::vector<float> out;
    out.reserve (measureN);
    for (size_t i = 0; i < settleN + measureN; ++i)
    {
        const auto x = static_cast<float> (amp * std::sin (2.0 * pi * freq * static_cast<double> (i) / rate));
        const float y = process (x);
        if (i >= settleN)
            out.push_back (y);
    }
    return out;
}

// Steady-state gain of `process` at `freq`, in dB.
template <typename Process>
double sineGainDb (Process&& process, double freq, double rate, double amp = 0.25, double settle = 0.05)
{
    const auto y = renderSine (process, freq, rate, amp, settle, 0.05);
    return toDb (std::abs (toneAt (y, freq, rate))) - toDb (amp);
}

inline float peak (const std::vector<float>& y, size_t from = 0, size_t to = static_cast<size_t> (-1))
{
    float p = 0.0f;
    for (size_t i = from; i < std::min (to, y.size()); ++i)
        p = std::max (p, std::abs (y[i]));
    return p;
}

inline double rmsOf (const std::vector<float>& y, size_t from = 0, size_t to = static_cast<size_t> (-1))
{
    double s = 0.0;
    size_t n = 0;
    for (size_t i = from; i < std::min (to, y.size()); ++i, ++n)
        s += static_cast<double> (y[i]) * static_cast<double> (y[i]);
    return n > 0 ? std::sqrt (s / static_cast<double> (n)) : 0.0;
}

// Largest sample-to-sample step in [from, to).
inline float maxStep (const std::vector<float>& y, size_t from = 1, size_t to = static_cast<size_t> (-1))
{
    float m = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, y.size()); ++i)
        m = std::max (m, std::abs (y[i] - y[i - 1]));
    return m;
}

inline bool allFinite (const std::vector<float>& y)
{
    return std::all_of (y.begin(), y.end(), [] (float v) { return std::isfinite (v); });
}

// Ratio of the energy of harmonics 2..10 to the fundamental (total harmonic distortion).
inline double thd (const std::vector<float>& y, double freq, double rate)
{
    const double f = std::abs (toneAt (y, freq, rate));
    double h = 0.0;
    for (int k = 2; k <= 10 && k * freq < 0.5 * rate; ++k)
        h += std::norm (toneAt (y, k * freq, rate));
    return std::sqrt (h) / std::max (f, 1.0e-12);
}

// Strongest frequency of a slow envelope: block RMS of `y` (blocks of `block` samples), mean
// removed, scanned by correlation over [lo, hi] Hz in `step` Hz.
inline double envelopeRate (const std::vector<float>& y, double rate, size_t block, double lo, double hi,
                            double step = 0.01)
{
    std::vector<float> env;
    for (size_t i = 0; i + block <= y.size(); i += block)
        env.push_back (static_cast<float> (rmsOf (y, i, i + block)));
    double mean = 0.0;
    for (auto v : env)
        mean += v;
    mean /= static_cast<double> (env.size());
    for (auto& v : env)
        v = static_cast<float> (v - mean);
    const double envRate = rate / static_cast<double> (block);
    double best = lo, bestMag = -1.0;
    for (double f = lo; f <= hi; f += step)
    {
        const double m = std::abs (toneAt (env, f, envRate));
        if (m > bestMag)
        {
            bestMag = m;
            best = f;
        }
    }
    return best;
}

// A deterministic white-noise source in -1..1.
struct Noise
{
    unsigned state = 0x12345678u;
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (static_cast<double> (state) / 2147483648.0 - 1.0);
    }
};
} // namespace vantrel::tonetest
