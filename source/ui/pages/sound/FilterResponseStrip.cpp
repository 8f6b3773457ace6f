/*
 * Draws a preview of the voice filter's magnitude response as two curves on a log-frequency,
 * decibel plot: one at the set cutoff and a fainter one at the cutoff the envelope amount pushes
 * it to. The constructor caches six parameter pointers and registers an async listener. Both the
 * listener and a 15 Hz timer lead to refreshResponse, which compares the normalised values with
 * those the paths were built from and rebuilds both paths only when one moved. resized sets the
 * plot rectangle and clears the paths, so the next refresh rebuilds them. paint draws the grid,
 * the labels, both cached paths and the caption.
 */
#include "ui/pages/sound/FilterResponseStrip.h"

#include "corvel/widgets/AsyncParamListener.h"
#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Typography.h"
#include "ui/TokenPalette.h"
#include "ui/theme/Typography.h"

#include <cmath>

namespace vantrel::ui::widgets
{
namespace
{
// The order must match the ParameterIndex enum (cutoff, resonance, envAmount, model, mix, notch),
// because the constructor fills parameters by position.
constexpr const char* parameterIds[] = { "filterCutoff", "filterReso", "filterEnvAmount",
                                         "filterModel",  "phaseMix",   "phaseNotch" };
constexpr int pointCount = 96;
constexpr float bottomDb = -36.0f;
// With bottomDb the scale spans -36 dB to +12 dB.
constexpr float rangeDb = 48.0f;
constexpr int levelColumnWidth = 24; // "+12" at 11 px with a gap before it
constexpr int captionBand = 16;      // "PREVIEW" at 11 px above the plot, where no curve reaches
// The plot covers three decades, from log10(20) to log10(20000).
const float lowLog = std::log10 (20.0f);
const float highLog = std::log10 (20000.0f);

// Gives the height fraction of a level, clamped to 0..1: -36 dB gives 0, 0 dB gives 0.75 and +12
// dB gives 1.
float levelFraction (float db) { return juce::jlimit (0.0f, 1.0f, (db - bottomDb) / rangeDb); }

// Frequencies outside 20 Hz..20 kHz are pinned to the edges; 200 Hz lands one third of the way
// across, since (2.301 - 1.301) / 3 = 1/3.
float xOfFrequency (juce::Rectangle<int> plot, float f)
{
    return (float) plot.getX()
           + (float) plot.getWidth() * (std::log10 (juce::jlimit (20.0f, 20000.0f, f)) - lowLog) / (highLog - lowLog);
}

juce::Font regularFont (float height) { return typography::labelFont().withHeight (height); }
} // namespace

// Returns a linear gain, not decibels; callers convert it with 20 log10.
float filterPreviewGain (float f, float cutoffHz, float resonance, int model, float mix, float notch)
{
    // The cutoff is floored at 1 Hz so a zero or negative cutoff never divides by zero.
    const float r = f / juce::jmax (cutoffHz, 1.0f);
    if (model == 3)
    {
        // Each notch keeps 1 - depth at its centre: resonance 0 with full mix and notch cuts to
        // 0.75, and resonance 1 cuts to 0.1; at zero mix or notch the gain stays 1.
        const float depth = (0.25f + 0.65f * resonance) * mix * notch;
        const float sharpness = 3.5f + 6.5f * resonance;
        float g = 1.0f;
        for (float k : { 0.5f, 1.0f, 2.0f })
        {
            // Each dip is a Gaussian in log frequency around r = k; the floor keeps log away from
            // zero when f is 0.
            const float l = std::log (juce::jmax (r / k, 0.0001f));
            g *= 1.0f - depth * std::exp (-sharpness * l * l);
        }
        return g;
    }
    // Model 1 gets the tallest bump and model 2 the lowest; model 0 and any other index get 4.
    const float peak = model == 1 ? 5.0f : (model == 2 ? 3.25f : 4.0f);
    const float l = std::log (juce::jmax (r, 0.0001f));
    // The first term falls as r^4, which is 24 dB per octave: r = 2 gives 1/sqrt(257) ≈ -24 dB. At
    // the cutoff it is 0.707, so resonance 1 on model 0 adds 4 and reaches about +13.5 dB, clamped
    // to the plot's top.
    return 1.0f / std::sqrt (1.0f + std::pow (r, 8.0f)) + resonance * peak * std::exp (-6.0f * l * l);
}

// Ids the tree does not know leave a null entry, and every reader treats a null entry as 0.
FilterResponseStrip::FilterResponseStrip (juce::AudioProcessorValueTreeState& s) : state (s)
{
    setTitle ("Filter response preview");
    juce::StringArray ids;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        parameters[i] = state.getParameter (parameterIds[i]);
        ids.add (parameterIds[i]);
    }
    // The listener's callback refreshes this strip; it watches the same six ids.
    listener = corvel::widgets::AsyncParamListener::forComponent (state, ids, *this,
                                                                  [] (FilterResponseStrip& strip) { strip.refreshResponse(); });
    setOpaque (false);
    setBufferedToImage (false);
    setInterceptsMouseClicks (false, false);
    setSize (580, 96);
    // The timer polls as well, and it also rebuilds paths that resized cleared while no parameter
    // moved.
    startTimerHz (15);
}

FilterResponseStrip::~FilterResponseStrip()
{
    // The timer and the listener go first, so neither reaches refreshResponse while the strip is
    // being destroyed.
    stopTimer();
    listener.reset();
}

void FilterResponseStrip::setShowEnvelopeCurve (bool show)
{
    // An unchanged flag causes no repaint.
    if (show == showEnvelopeCurve)
        return;
    showEnvelopeCurve = show;
    repaint();
}

void FilterResponseStrip::timerCallback()
{
    // Whether the strip shows is asked only once a value moved: in a window on Linux the question
    // is a round trip to the display server.
    if (! responseIsCurrent (readValues()) && isShowing())
        refreshResponse();
}

// Normalised 0..1 values, the same form that lastValues keeps.
std::array<float, 6> FilterResponseStrip::readValues() const
{
    std::array<float, 6> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameters[i] != nullptr ? parameters[i]->getValue() : 0.0f;
    return values;
}

bool FilterResponseStrip::responseIsCurrent (const std::array<float, 6>& values) const
{
    // Empty paths (before the first build, after resized, or while the plot is empty) always count
    // as stale, whatever the values.
    if (responsePath.isEmpty() || envelopePath.isEmpty())
        return false;
    for (size_t i = 0; i < values.size(); ++i)
        if (std::abs (values[i] - lastValues[i]) >= 0.00001f)
            return false;
    return true;
}

// Returns the value in the parameter's own units through its range, or 0 when the parameter is
// missing.
float FilterResponseStrip::plainOf (int index) const
{
    auto* p = parameters[(size_t) index];
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}

float FilterResponseStrip::envelopeCutoffHz() const
{
    auto* c = parameters[cutoff];
    if (c == nullptr)
        return 0.0f;
    const float e = plainOf (envAmount);
    // The envelope amount shifts the cutoff's normalised position by amount/48, and the sum is
    // clamped to 0..1. For example, a cutoff at 0.5 with +24 reaches 1.0, the top of the range,
    // and with -12 it reaches 0.25.
    const float n = juce::jlimit (0.0f, 1.0f, juce::jlimit (-1.0f, 1.0f, e / 48.0f) + c->getValue());
    return c->convertFrom0to1 (n);
}

bool FilterResponseStrip::drawsEnvelopeCurve() const
{
    // Below a magnitude of 0.01 the envelope curve would lie on the main one, so it is not drawn.
    return showEnvelopeCurve && parameters[envAmount] != nullptr && std::abs (plainOf (envAmount)) > 0.01f;
}

void FilterResponseStrip::refreshResponse()
{
    const auto values = readValues();
    if (responseIsCurrent (values))
        return;
    // The values are recorded even when the plot is empty; the paths stay empty then, so
    // responseIsCurrent keeps reporting them stale.
    lastValues = values;

    if (plot.getWidth() > 0 && plot.getHeight() > 0)
    {
        const float cutoffHz = plainOf (cutoff);
        // Without a cutoff parameter both curves use the same cutoff.
        const float envCutoff = parameters[cutoff] != nullptr ? envelopeCutoffHz() : cutoffHz;
        // The model choice is read in its own units and rounded to the index that
        // filterPreviewGain switches on.
        const int modelIndex = juce::roundToInt (plainOf (model));
        const float r = plainOf (resonance), m = plainOf (mix), n = plainOf (notch);
        buildResponsePath (responsePath, cutoffHz, r, modelIndex, m, n);
        buildResponsePath (envelopePath, envCutoff, r, modelIndex, m, n);
    }
    repaint();
}

void FilterResponseStrip::buildResponsePath (juce::Path& out, float cutoffHz, float resonanceAmount, int modelIndex,
                                             float mixAmount, float notchAmount) const
{
    // The path is cleared first, so an empty plot leaves an empty path rather than a stale one.
    out.clear();
    if (plot.getWidth() <= 0 || plot.getHeight() <= 0)
        return;
    for (int i = 0; i < pointCount; ++i)
    {
        // The points are spaced evenly in log frequency: i = 0 gives 20 Hz and i = 95 gives 20
        // kHz.
        const float f = std::pow (10.0f, lowLog + (highLog - lowLog) * (float) i / (float) (pointCount - 1));
        const float g = filterPreviewGain (f, cutoffHz, resonanceAmount, modelIndex, mixAmount, notchAmount);
        // The gain is floored at 0.0001 (-80 dB) so log10 never sees zero; anything below -36 dB
        // sits on the bottom edge.
        const float v = levelFraction (20.0f * std::log10 (juce::jmax (g, 0.0001f)));
        const juce::Point<float> p (xOfFrequency (plot, f), (float) plot.getBottom() - (float) plot.getHeight() * v);
        if (i == 0)
            out.startNewSubPath (p);
        else
            out.lineTo (p);
    }
}

void FilterResponseStrip::resized()
{
    const auto b = getLocalBounds();
    // For the default 580 x 96 size: h = 96 - 16 - 8 = 72, which is over 48, so it drops to 56. w
    // = 564, which is at least 72, so it drops to 540. The plot is then (8, 16, 540, 56).
    int h = juce::jmax (0, b.getHeight() - captionBand - 8);
    if (h > 48)
        h -= 16; // room for the frequency labels
    // The level labels stand in a column of their own right of the plot, clear of the curve
    // (which runs along 0 dB for most settings); a plot too narrow to spare it goes without them.
    auto w = juce::jmax (0, b.getWidth() - 16);
    if (w >= 3 * levelColumnWidth)
        w -= levelColumnWidth;
    plot = { b.getX() + 8, b.getY() + captionBand, w, h };
    // Clearing both paths marks them stale for the new plot size.
    responsePath.clear();
    envelopePath.clear();
}

void FilterResponseStrip::paint (juce::Graphics& g)
{
    const auto& t = tokens();
    corvel::paint::drawSurfaceWithSheen (g, *this, getLocalBounds().toFloat(), corvel::SurfaceKind::surfaceDisplayWell,
                                         -1.0f, 0.0f);
    // The surface is drawn even when there is no plot.
    if (plot.isEmpty())
        return;

    const auto yOfDb = [this] (float db) { return (float) plot.getBottom() - (float) plot.getHeight() * levelFraction (db); };
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plot);
        g.setColour (t.borderHair.withAlpha (0.14f));
        for (float db : { -24.0f, -12.0f, 0.0f, 12.0f })
            g.fillRect (juce::Rectangle<float> ((float) plot.getX(), yOfDb (db), (float) plot.getWidth(), 1.0f));
        // k and i step through 10..90000 Hz, and frequencies off the axis are skipped. Major lines
        // fall at 20, 100, 1k, 10k and 20k, minor lines at 50, 200, 500, 2k and 5k, and the
        // faintest at the rest.
        for (int k = 1; k <= 4; ++k)
            for (int i = 1; i <= 9; ++i)
            {
                const float f = (float) i * std::pow (10.0f, (float) k);
                if (f < 20.0f || f > 20000.0f)
                    continue;
                const bool major = i == 1 || (i == 2 && k == 4) || (i == 2 && k == 1);
                const bool minor = i == 5 || (i == 2 && k != 1 && k != 4);
                g.setColour (t.borderHair.withAlpha (major ? 0.28f : (minor ? 0.18f : 0.1f)));
                // Each grid line's x is rounded so the 1 px line lands on a whole pixel.
                g.fillRect ((float) juce::roundToInt (xOfFrequency (plot, f)), (float) plot.getY(), 1.0f,
                            (float) plot.getHeight());
            }
    }

    g.setFont (regularFont (12.0f));
    g.setColour (t.textTertiary);
    // The ends first; on a narrow plot a label whose text would touch one already drawn is left out.
    const std::pair<float, const char*> frequencyLabels[] = { { 20.0f, "20" }, { 20000.0f, "20k" }, { 100.0f, "100" },
                                                              { 1000.0f, "1k" }, { 10000.0f, "10k" } };
    juce::Array<juce::Rectangle<float>> drawn;
    for (const auto& [f, text] : frequencyLabels)
    {
        const int x = (int) xOfFrequency (plot, f);
        const bool first = f == 20.0f, last = f == 20000.0f;
        // The first label starts at its line, the last ends at it, and the others centre a 32 px
        // box on it.
        const juce::Rectangle<int> box (first ? x : (last ? x - 32 : x - 16), plot.getBottom(), 32, 12);
        const auto justification = first ? juce::Justification::centredLeft
                                         : (last ? juce::Justification::centredRight : juce::Justification::centred);
        const float textWidth = corvel::widgets::measureTextWidth (g.getCurrentFont(), text);
        // The overlap test uses the measured text width plus 4 px, placed as the justification
        // will draw it, not the full 32 px box.
        const auto textBox = box.toFloat().withSizeKeepingCentre (textWidth + 4.0f, 12.0f).withX (
            first ? (float) box.getX() : (last ? (float) box.getRight() - textWidth - 4.0f : box.getCentreX() - textWidth / 2.0f - 2.0f));
        if (std::any_of (drawn.begin(), drawn.end(), [&] (const auto& r) { return r.intersects (textBox); }))
            continue;
        drawn.add (textBox);
        g.drawText (text, box, justification, true);
    }
    g.setFont (regularFont (11.0f));
    const std::pair<float, const char*> levelLabels[] = { { 12.0f, "+12" }, { 0.0f, "0" }, { -24.0f, "-24" } };
    const int columnRight = getLocalBounds().getRight() - 8;
    // The column only exists when resized took levelColumnWidth from the plot: the width - 16 - w
    // it leaves is exactly 24.
    if (columnRight - plot.getRight() >= levelColumnWidth)
        for (const auto& [db, text] : levelLabels)
        {
            // Beside its line, but never past the plot's top or bottom.
            const auto top = juce::jlimit (plot.getY(), juce::jmax (plot.getY(), plot.getBottom() - 12),
                                           juce::roundToInt (yOfDb (db)) - 6);
            g.drawText (text, juce::Rectangle<int> (plot.getRight() + 4, top, columnRight - plot.getRight() - 4, 12),
                        juce::Justification::centredRight, true);
        }

    // The envelope curve is drawn first, so the main response strokes over it.
    if (drawsEnvelopeCurve())
    {
        g.setColour (t.accentModRing.withAlpha (0.45f));
        g.strokePath (envelopePath, juce::PathStrokeType (1.0f));
    }
    g.setColour (t.sourceFilterEnv);
    g.strokePath (responsePath, juce::PathStrokeType (1.5f));

    // The caption has a band of its own above the plot: a resonant peak reaches the plot's top
    // edge at any cutoff, so inside the plot some setting would always run through it.
    g.setColour (t.textTertiary);
    g.setFont (regularFont (11.0f));
    // The caption sits in the band from the top down to the plot, less 4 px.
    g.drawText ("PREVIEW", juce::Rectangle<int> (plot.getX(), getLocalBounds().getY() + 2, plot.getWidth(), captionBand - 4),
                juce::Justification::centredLeft, true);
}
} // namespace vantrel::ui::widgets
