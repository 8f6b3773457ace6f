/*
 * Checks that oscillator 1's measured pitch follows the note, the sample rate, one optional pitch
 * parameter and the pitch bend. Each case builds a fresh rig with a clean patch and sets the
 * optional parameter. It then prepares the rig, applies the bend, starts the note and renders one
 * second. The frequency is measured by zero crossings and must land within 0.1 Hz of the expected
 * value.
 */
#include <gtest/gtest.h>

#include "VoiceTestRig.h"

#include <string>

using namespace vantrel::dsp;
using namespace vantrel::dsp::test;

// Pitch of oscillator 1 (a plain cosine at DCW 0) against the note and the pitch controls.
namespace
{
struct PitchCase
{
    double sampleRate;
    // A MIDI note number: 69 is expected at 440 Hz and 57, an octave lower, at 220 Hz.
    int note;
    // nullptr leaves the clean patch untouched, and value is then ignored.
    const char* parameter; // optional parameter to set
    float value;
    float bendSemitones;
    double expectedHz;
};

void PrintTo (const PitchCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz, note " << c.note << " -> " << c.expectedHz << " Hz";
}

class VoicePitch : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P (VoicePitch, FundamentalMatchesTheNote)
{
    const auto& c = GetParam();
    VoiceRig rig (c.sampleRate);
    rig.parameters.setClean();
    if (c.parameter != nullptr)
        rig.parameters.set (c.parameter, c.value);
    rig.prepare();
    rig.voice.setPitchBendSemitones (c.bendSemitones);
    rig.voice.noteOn (c.note, 1.0f, false);

    const auto out = rig.render (rig.samples (1.0));
    // rig.samples (0.1) is passed as the third argument, which is 4800 samples at 48 kHz.
    const double hz = zeroCrossingFrequency (out.left, c.sampleRate, (size_t) rig.samples (0.1));
    EXPECT_NEAR (hz, c.expectedHz, 0.1) << "at " << c.sampleRate << " Hz";
}

const double a4 = 440.0;

// The octave cases expect 2^(value - 2) times 440 Hz: value 3 gives 880 Hz and value 0 gives 110
// Hz.
INSTANTIATE_TEST_SUITE_P (
    NotesAndControls, VoicePitch,
    ::testing::Values (PitchCase { 44100.0, 69, nullptr, 0.0f, 0.0f, a4 },
                       PitchCase { 48000.0, 69, nullptr, 0.0f, 0.0f, a4 },
                       PitchCase { 96000.0, 69, nullptr, 0.0f, 0.0f, a4 },
                       PitchCase { 48000.0, 57, nullptr, 0.0f, 0.0f, 220.0 },
                       PitchCase { 48000.0, 69, "osc1Semitone", 7.0f, 0.0f, a4 * std::pow (2.0, 7.0 / 12.0) },
                       PitchCase { 48000.0, 69, "osc1Fine", -50.0f, 0.0f, a4 * std::pow (2.0, -0.5 / 12.0) },
                       PitchCase { 48000.0, 69, "octave", 3.0f, 0.0f, 2.0 * a4 },
                       PitchCase { 44100.0, 69, "octave", 0.0f, 0.0f, 0.25 * a4 },
                       PitchCase { 48000.0, 69, nullptr, 0.0f, 2.0f, a4 * std::pow (2.0, 2.0 / 12.0) },
                       PitchCase { 96000.0, 69, nullptr, 0.0f, -2.0f, a4 * std::pow (2.0, -2.0 / 12.0) }),
    [] (const ::testing::TestParamInfo<PitchCase>& caseInfo)
    {
        const auto& c = caseInfo.param;
        // For example, 48000 Hz, note 69 with osc1Fine at -50 becomes
        // "At48000Note69osc1FineMinus50".
        std::string name = "At" + std::to_string ((int) c.sampleRate) + "Note" + std::to_string (c.note);
        if (c.parameter != nullptr)
            name += std::string (c.parameter) + (c.value < 0.0f ? "Minus" : "") + std::to_string ((int) std::abs (c.value));
        // Only the bend's direction goes into the name, so the two bend cases stay distinct only
        // through their sample rates.
        if (c.bendSemitones != 0.0f)
            name += std::string ("Bend") + (c.bendSemitones < 0.0f ? "Down" : "Up");
        return name;
    });
} // namespace
