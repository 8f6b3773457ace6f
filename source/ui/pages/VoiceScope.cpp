/*
 * Runs the voice scope. A 30 Hz timer pulls the processor's newest output; after a few quiet ticks
 * with no held note, and while the scope is visible, it rebuilds a two-cycle model of the
 * oscillators from their parameters instead. Each tick aligns the model's waveform to a rising
 * zero crossing, eases the live waveform's display gain toward a smoothed level, and blends a
 * windowed FFT into the spectrum. Painting draws log-spaced spectrum bars under the waveform. A
 * snapshot of what was last shown lets a tick skip the repaint when nothing moved.
 */
#include "ui/pages/VoiceScope.h"

#include "engine/oscillators/PdWaveform.h"
#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"
#include "corvel/widgets/SurfacePainter.h"

#include <cmath>
#include "corvel/widgets/VisibleInWindow.h"

namespace vantrel::ui::widgets
{
namespace
{
// A peak at or below this counts as silence, so a held note that makes no output still falls back
// to the model.
constexpr float livePeakThreshold = 0.0001f;
} // namespace

VoiceScope::VoiceScope (VantrelAudioProcessor& p) : processor (p)
{
    // Hann window over the 1024 samples: 0 at both ends and near 1 in the middle. It tapers the
    // frame before the FFT.
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (size - 1)));
    setOpaque (false);
    setSize (580, 216);
    setTitle (juce::CharPointer_UTF8 ("Voice scope \xe2\x80\x94 waveform and spectrum display"));
    buildModel(); // the page shows the oscillators from its first paint
    startTimerHz (30);
}

VoiceScope::~VoiceScope() = default;

float VoiceScope::readRaw (const char* id, float fallback) const
{
    const auto* raw = processor.apvts.getRawParameterValue (id);
    return raw == nullptr ? fallback : raw->load();
}

void VoiceScope::buildModel()
{
    // The stored wave index is clamped to 0..9, so any value read picks one of ten waves and
    // indexes the loudness table with it.
    const auto wave = [this] (const char* id) { return juce::jlimit (0, 9, (int) readRaw (id, 0.0f)); };
    // Level in dB becomes linear gain, with -60 dB and below treated as silent; for example, -6 dB
    // gives about 0.5.
    const auto gain = [this] (const char* id)
    {
        const auto dB = readRaw (id, 0.0f);
        return dB > -60.0f ? juce::Decibels::decibelsToGain (dB, -1000.0f) : 0.0f;
    };
    const auto w1 = wave ("osc1Wave"), w2 = wave ("osc2Wave");
    const auto d1 = juce::jlimit (0.0f, 1.0f, readRaw ("osc1DcwDepth", 0.0f));
    const auto d2 = juce::jlimit (0.0f, 1.0f, readRaw ("osc2DcwDepth", 0.0f));
    const auto g1 = gain ("osc1Level"), g2 = gain ("osc2Level");
    // The phase offset in degrees becomes a fraction of a cycle: 90 becomes 0.25.
    const auto offset = readRaw ("osc2PhaseOffset", 0.0f) / 360.0f;
    const auto* loudness = dsp::waveLoudnessGains();

    for (int i = 0; i < size; ++i)
    {
        // Phase runs from 0 to 2 across the buffer (i / 512), and its fractional part is the
        // position within the cycle. For example, i = 768 gives phase 1.5 and position 0.5.
        const auto phase = (float) i / (float) (size / 2); // two cycles
        const auto s1 = dsp::renderPdWaveform (w1, phase - std::floor (phase), d1, 16.0f) * loudness[w1] * g1;
        const auto p2 = phase + offset;
        const auto s2 = dsp::renderPdWaveform (w2, p2 - std::floor (p2), d2, 16.0f) * loudness[w2] * g2;
        // Mode 0 keeps OSC 1 and mode 1 keeps OSC 2. Mode 2 averages the two, so the mix stays on
        // the same scale as either one.
        samples[(size_t) i] = displayMode == 0 ? s1 : displayMode == 1 ? s2 : (s1 + s2) * 0.5f;
    }
    triggerOffset = 0;
}

void VoiceScope::setDisplayMode (int mode)
{
    mode = juce::jlimit (0, 2, mode);
    if (mode == displayMode)
        return;
    displayMode = mode;
    // With no note held, the model is what shows, so it is rebuilt for the new mode at once rather
    // than on a later tick. With a note held, the live output keeps the screen.
    if (processor.lastNote.load() < 0)
    {
        buildModel();
        modelShown = true;
    }
    repaint();
}

void VoiceScope::pullSamples()
{
    const auto held = processor.lastNote.load();
    // The processor writes straight into samples; the count is clamped to 0..size, so only the
    // first n entries are new.
    const auto n = juce::jlimit (0, size, processor.readScopeSamples (samples.data(), size));
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = juce::jmax (peak, std::abs (samples[(size_t) i]));

    // Only a held note counts as live: a loop playing with no key down still shows the model.
    if (held >= 0 && n > 0 && peak > livePeakThreshold)
    {
        quietTicks = 0;
        modelShown = false;
        // The tail past n is zeroed, so data left from an earlier frame never joins the live
        // trace.
        std::fill (samples.begin() + n, samples.end(), 0.0f);
        return;
    }
    // Asked each time: a page switch hides an ancestor, which tells the scope nothing.
    ++quietTicks;
    // The model returns only after three quiet ticks in a row (about 100 ms at 30 Hz), so a brief
    // dip in a held note does not flash to the model. While the scope is not visible, the
    // parameters are not read and the last samples stay.
    if (corvel::widgets::isVisibleInWindow (*this) && quietTicks >= quietTicksForModel)
    {
        buildModel();
        modelShown = true;
    }
}

void VoiceScope::timerCallback()
{
    pullSamples();
    float peak = 0.0f;
    for (auto s : samples)
        peak = juce::jmax (peak, std::abs (s));

    triggerOffset = 0;
    bool found = false;
    // Triggering applies only to the model, and only when the peak exceeds about 0.0033. The
    // search arms on a dip below -30% of the peak and stops at the next sample at or above zero,
    // within the first half of the buffer.
    if (modelShown && 0.3f * peak >= 0.001f)
    {
        bool armed = false;
        for (int i = 1; i < size / 2 && ! found; ++i)
        {
            if (samples[(size_t) i] <= -0.3f * peak)
                armed = true;
            else if (armed && samples[(size_t) i] >= 0.0f)
            {
                triggerOffset = i;
                levelEnvelope = peak;
                displayGain = 1.0f;
                found = true;
            }
        }
    }
    if (! found)
    {
        // The model keeps a gain of 1, and the envelope jumps to its peak, so a switch to live
        // output starts from the model's level.
        if (modelShown)
        {
            levelEnvelope = peak;
            displayGain = 1.0f;
        }
        else
        {
            // Live output: the envelope closes 35% of the gap per tick when rising and 5% when
            // falling. The gain eases 20% per tick toward 0.85 / envelope, clamped to 1..4. For
            // example, an envelope of 0.425 targets 2.0, 0.1 targets the cap of 4, and below 0.001
            // the target is 1.
            levelEnvelope += (peak - levelEnvelope) * (peak > levelEnvelope ? 0.35f : 0.05f);
            const auto target = levelEnvelope < 0.001f ? 1.0f : juce::jlimit (1.0f, 4.0f, 0.85f / levelEnvelope);
            displayGain += (target - displayGain) * 0.2f;
        }
    }

    // Zeroed first, because the frequency-only transform works over the whole 2048-float buffer
    // and the second half must not carry the last tick's results.
    std::fill (fftBuffer.begin(), fftBuffer.end(), 0.0f);
    for (int i = 0; i < size; ++i)
        fftBuffer[(size_t) i] = samples[(size_t) i] * window[(size_t) i];
    fft.performFrequencyOnlyForwardTransform (fftBuffer.data(), false);
    // Each bin keeps 60% of its previous value and takes 40% of the new magnitude, a one-pole
    // smoothing that steadies the bars.
    for (size_t i = 0; i < spectrum.size(); ++i)
        spectrum[i] = 0.4f * fftBuffer[i] + 0.6f * spectrum[i];

    // Silent, the scope shows the same model tick after tick: it repaints only what moved.
    std::array<float, maxBars> bars {};
    for (int j = 0; j < barCount(); ++j)
        bars[(size_t) j] = barLevel (j);
    const auto barsMoved = [&]
    {
        for (size_t j = 0; j < bars.size(); ++j)
            if (std::abs (bars[j] - shown.bars[j]) > 1.0e-3f)
                return true;
        return false;
    };
    // Compares every part of the last painted frame. The first tick always repaints because valid
    // starts false.
    if (! shown.valid || shown.model != modelShown || shown.trigger != triggerOffset
        || ! juce::approximatelyEqual (shown.gain, displayGain) || shown.samples != samples || barsMoved())
    {
        shown = { true, modelShown, triggerOffset, displayGain, samples, bars };
        repaint();
    }
}

int VoiceScope::barCount() const
{
    const auto w = (float) getWidth() - 16.0f;
    // One bar per 4 units of the width inside the 8-unit inset, at most 96; a width of 216 gives
    // (216 - 16) / 4 = 50 bars.
    return w > 0.0f ? juce::jmin ((int) std::floor (w / 4.0f), maxBars) : 0;
}

float VoiceScope::barLevel (int bar) const
{
    const auto bars = barCount();
    const auto low = std::log10 (20.0f), high = std::log10 (512.0f);
    // Bars are spaced logarithmically from bin 20 to bin 512, and the chosen bin is clamped to
    // 1..511. With 50 bars, bar 25 lands at the geometric middle, bin 101.
    const auto bin = juce::jlimit (1, 511, (int) std::floor (std::pow (10.0f, low + (float) bar / (float) bars * (high - low))));
    // The magnitude is floored at 1e-6, divided by the FFT size and converted to dB, then mapped
    // so that -80 dB is 0 and 0 dB is 1.
    return juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (juce::jmax (spectrum[(size_t) bin], 1.0e-6f) / 1024.0f) + 80.0f) / 80.0f);
}

void VoiceScope::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    corvel::paint::drawSurfaceWithSheen (g, *this, bounds, corvel::SurfaceKind::surfaceDisplayWell);
    const auto inner = bounds.reduced (8.0f);
    if (inner.getWidth() <= 0.0f || inner.getHeight() <= 0.0f)
        return;

    const auto& palette = tokens();
    const auto x = inner.getX(), y = inner.getY(), w = inner.getWidth(), h = inner.getHeight();
    const auto centre = y + h / 2.0f;
    g.setColour (palette.borderHair.withAlpha (0.18f));
    g.drawHorizontalLine ((int) centre, x, x + w);
    g.setColour (palette.borderHair.withAlpha (0.12f));
    for (int k = 1; k <= 3; ++k)
        g.drawVerticalLine ((int) (x + (float) k * w / 4.0f), y, y + h);

    if (const auto bars = barCount(); bars > 0)
    {
        const auto pitch = w / (float) bars;
        // The bars are dimmer while the model shows than for live output.
        g.setColour (modelShown ? palette.textTertiary.withAlpha (0.16f) : palette.textPrimary.withAlpha (0.24f));
        for (int j = 0; j < bars; ++j)
        {
            const auto level = barLevel (j);
            g.fillRect (x + (float) j * pitch, y + h - h * level, 0.85f * pitch, h * level);
        }
    }

    // The model draws one cycle (512 points) starting at its trigger; live output draws all 1024
    // samples. The sample index is clamped to the last entry.
    const auto points = modelShown ? size / 2 : size;
    const auto first = modelShown ? triggerOffset : 0;
    juce::Path path;
    for (int i = 0; i < points; ++i)
    {
        const auto sample = samples[(size_t) juce::jmin (size - 1, first + i)];
        const auto px = x + (float) i / (float) (points - 1) * w;
        // Samples are scaled by the display gain and clipped to ±1, reaching 45% of the height on
        // either side of the centre line.
        const auto py = centre - h * 0.45f * juce::jlimit (-1.0f, 1.0f, sample * displayGain);
        if (i == 0)
            path.startNewSubPath (px, py);
        else
            path.lineTo (px, py);
    }
    g.setColour (modelShown ? palette.textSecondary.withAlpha (0.72f) : palette.textPrimary);
    g.strokePath (path, juce::PathStrokeType (1.5f));
}
} // namespace vantrel::ui::widgets
