#pragma once

#include "engine/DspPrimitives.h"

#include <cstddef>

namespace vantrel::dsp
{
// One channel of the voice's drive: three saturating curves ("soft", "diode",
// "fold") driven by a gain in dB, with a 5 ms crossfade between modes. Runs at
// the voice's oversampled rate. The soft and fold curves are anti-aliased with
// their first antiderivative; the diode curve is solved as a diode clipper.
//
// Every curve is the identity at 0 dB and eases in over the first decibel of
// drive, so moving the drive up from 0 dB never jumps the signal.
class DriveShaper
{
public:
    enum Mode
    {
        soft = 0,
        diode = 1,
        fold = 2,
        numModes = 3
    };

    static constexpr float maxDriveDb = 24.0f;

    DriveShaper();

    // Sets the mode-crossfade length (5 ms of the rate) and clears the memories.
    void prepare (double rate);
    // Clears the input/output memories and ends a running mode crossfade.
    void clear();

    // Mode change while sounding: 5 ms crossfade; while one runs the new mode
    // waits for it to end (a later request replaces it, the current mode
    // cancels it). Indices outside 0..2 pass the signal through.
    void setMode (int newMode);
    // Mode change without a crossfade (note start).
    void setModeImmediately (int newMode);
    int getMode() const noexcept { return mode; }
    bool isCrossfading() const noexcept { return remaining > 0; }

    // Drive in dB, clamped to 0..24; changes under 0.001 dB are ignored.
    void setDriveDb (float db);
    float getDriveDb() const noexcept { return driveDb; }

    // One step: the current mode's curve, or during a mode change the
    // crossfade of old and new curves, slew-limited to 0.3 per step.
    float process (float x);

    // One step of up to four shapers side by side (io holds their inputs and receives their
    // outputs): the same results as calling process on each, computed as one vector when all of
    // them run the soft curve steadily.
    template <std::size_t count>
    static void processLanes (DriveShaper* const (&shapers)[count], float (&io)[count]);

    // Two shapers (a left and right pair) held in vector lanes for a run of steps: loaded once,
    // stepped any number of times, stored back, with the same results as process on each. Valid
    // while both run the soft curve steadily, or both pass the signal (0 dB), and the drive does
    // not change during the run.
    class PairRun
    {
    public:
        PairRun (DriveShaper& left, DriveShaper& right) noexcept
            : l (left), r (right), x1 { left.x1, right.x1, 0.0f, 0.0f }, lastOut { left.lastOut, right.lastOut, 0.0f, 0.0f },
              gain { left.gainF, right.gainF, 1.0f, 1.0f }, invGain { left.invGain, right.invGain, 1.0f, 1.0f },
              engage { left.engageF, right.engageF, 0.0f, 0.0f }
        {
            const bool steady = left.remaining <= 0 && right.remaining <= 0;
            const bool bypassL = isBypass (left.gain), bypassR = isBypass (right.gain);
            passes = steady && bypassL && bypassR;
            valid = passes || (steady && ! bypassL && ! bypassR && left.mode == soft && right.mode == soft);
        }

        bool isValid() const noexcept { return valid; }

        // One step of lanes 0 (left) and 1 (right); lanes 2 and 3 are ignored.
        Float4 process (Float4 x) noexcept
        {
            Float4 y = x;
            if (! passes)
            {
                const Float4 mean = tanhSegmentMean4 (gain * x1, gain * x);
                y = x + engage * (mean * invGain - x);
            }
            x1 = x;
            lastOut = y;
            return y;
        }

        void store() noexcept
        {
            l.x1 = x1[0];
            r.x1 = x1[1];
            l.lastOut = lastOut[0];
            r.lastOut = lastOut[1];
        }

    private:
        DriveShaper& l;
        DriveShaper& r;
        bool valid = false, passes = false;
        Float4 x1, lastOut, gain, invGain, engage;
    };

    // Four consecutive steps in place: the same results as process on each, computed as one
    // vector across the four (the curve has no feedback) while the shaper runs the soft curve
    // steadily.
    void processFour (float* io);

    // Four consecutive steps of several shapers (io[i] holds shaper i's four inputs, oldest first,
    // and receives its outputs): what processFour gives on each, to float resolution. The soft
    // curves of all of them are evaluated together, so their long dependency chains overlap, and
    // four small steps (the usual case) take a shorter series for the curve's mean; a shaper in
    // another mode, in a crossfade or at 0 dB takes its own processFour.
    template <std::size_t count>
    static void processFourGroup (DriveShaper* const (&shapers)[count], Float4 (&io)[count]);

    // One step of one curve at the stored drive, using the previous input for
    // anti-aliasing (does not advance the memories).
    float shape (int whichMode, float x);

    // The stage's static transfer function: the curve of a mode at a drive (clamped
    // to 0..24 dB) with its ease-in over the first decibel, no anti-aliasing, no
    // memory. The shaper plays the diode as exactly this and the soft and fold
    // curves as its anti-aliased form, which for slowly moving input is this; the
    // editor's drive thumbnail draws it.
    static float transfer (int whichMode, float driveDb, float x);

    // Auto-makeup factor for a mode at a drive: 10^(k x dB / 20) with k = 0.5
    // (soft), 0.55 (diode), 0.4 (fold); 1 at or below 0.01 dB.
    static float autoMakeup (int whichMode, float driveDb);

private:
    struct AntiderivativeCache
    {
        double argument = 0.0;
        double value = 0.0;
        bool valid = false;
    };

    // 0 dB (and the rounding around it) passes the signal unchanged.
    static bool isBypass (double a) noexcept { return a <= 1.000001; }

    double softCurve (double x);
    double foldCurve (double x);

    int mode = soft;
    int previousMode = soft;
    int length = 1;
    int remaining = 0;
    int queuedMode = -1;

    float driveDb = 0.0f;
    double gain = 1.0;
    float gainF = 1.0f;
    float invGain = 1.0f;
    double foldGain = 1.0;
    double engage = 0.0;
    float engageF = 0.0f;

    float x1 = 0.0f;
    float lastOut = 0.0f;

    AntiderivativeCache foldCache; // cos of the previous input, for the fold's anti-aliasing
};
} // namespace vantrel::dsp
