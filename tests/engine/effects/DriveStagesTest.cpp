#include <gtest/gtest.h>

#include "engine/effects/DriveFeedback.h"
#include "engine/effects/DriveShaper.h"
#include "engine/filters/VoiceFilter.h"

#include "ToneTestSignals.h"

#include <array>
#include <functional>

// Drive shapers and the feedback path around drive and filter, measured on
// their curves and on rendered signals at the voice's oversampled rate.
namespace
{
using vantrel::dsp::DriveFeedback;
using vantrel::dsp::DriveShaper;
using vantrel::dsp::VoiceFilter;
using namespace vantrel::tonetest;

DriveShaper makeShaper (int mode, float db)
{
    DriveShaper s;
    s.prepare (fs4);
    s.setModeImmediately (mode);
    s.setDriveDb (db);
    return s;
}

std::vector<float> shapeSine (DriveShaper& s, double freq, double amp)
{
    return renderSine ([&] (float x) { return s.process (x); }, freq, fs4, amp, 0.01, 0.05);
}
} // namespace

TEST (DriveShaper, CurvesBehaveAsEachModeIntends)
{
    const float drives[] = { 3.0f, 12.0f, 24.0f };
    for (float db : drives)
    {
        // Soft: odd and monotonic, unity slope at 0, never above 1/a.
        float previous = -1.0e9f;
        const float ceiling = std::pow (10.0f, -db / 20.0f);
        for (float x = -4.0f; x <= 4.0f; x += 0.01f)
        {
            const float y = DriveShaper::transfer (DriveShaper::soft, db, x);
            ASSERT_GE (y, previous) << db << " " << x;
            if (std::abs (x) < 0.1f)
            {
                ASSERT_GT (y, previous) << db << " " << x;
            }
            ASSERT_NEAR (y, -DriveShaper::transfer (DriveShaper::soft, db, -x), 1.0e-6f);
            ASSERT_LE (std::abs (y), ceiling * 1.0001f);
            previous = y;
        }
        EXPECT_NEAR (DriveShaper::transfer (DriveShaper::soft, db, 1.0e-4f) / 1.0e-4f, 1.0f, 1.0e-3f);

        // Diode: 0 at 0, unity slope there, saturating, and its negative half clips later.
        EXPECT_EQ (DriveShaper::transfer (DriveShaper::diode, db, 0.0f), 0.0f);
        EXPECT_NEAR (DriveShaper::transfer (DriveShaper::diode, db, 1.0e-4f) / 1.0e-4f, 1.0f, 0.01f);
        const float up = DriveShaper::transfer (DriveShaper::diode, db, 1.0f);
        const float down = -DriveShaper::transfer (DriveShaper::diode, db, -1.0f);
        EXPECT_GT (down, up * 1.1f) << db;
        EXPECT_LT (DriveShaper::transfer (DriveShaper::diode, db, 2.0f), 1.3f * up) << db;
    }

    // Fold: beyond the first peak a larger input gives a smaller output.
    EXPECT_LT (DriveShaper::transfer (DriveShaper::fold, 12.0f, 0.3f),
               DriveShaper::transfer (DriveShaper::fold, 12.0f, 0.1f));
    EXPECT_LT (DriveShaper::transfer (DriveShaper::fold, 24.0f, 0.05f), 0.0f);

    EXPECT_NEAR (DriveShaper::autoMakeup (DriveShaper::soft, 24.0f), 3.981f, 0.01f);
    EXPECT_NEAR (DriveShaper::autoMakeup (DriveShaper::diode, 24.0f), 4.571f, 0.01f);
    EXPECT_NEAR (DriveShaper::autoMakeup (DriveShaper::fold, 24.0f), 3.020f, 0.01f);
    EXPECT_FLOAT_EQ (DriveShaper::autoMakeup (DriveShaper::soft, 0.005f), 1.0f);
}

TEST (DriveShaper, DriveZeroPassesAndTheCurvesEaseInWithoutAJump)
{
    Noise noise;
    for (int mode : { DriveShaper::soft, DriveShaper::diode, DriveShaper::fold })
    {
        auto s = makeShaper (mode, 0.0f);
        for (int i = 0; i < 1000; ++i)
        {
            const float x = 3.0f * noise.next();
            ASSERT_EQ (s.process (x), x);
        }
        // Just above 0 dB every curve is still (almost) the identity, even for loud inputs.
        for (float x = -2.0f; x <= 2.0f; x += 0.05f)
            EXPECT_NEAR (DriveShaper::transfer (mode, 0.01f, x), x, 0.02f * std::max (1.0f, std::abs (x))) << mode;
    }
}

TEST (DriveShaper, MoreDriveSaturatesMore)
{
    // Regression: the diode once barely moved large inputs, so more drive gave no more saturation
    // and small signals were cut and offset. Now every step up in drive presses a loud sine
    // further (less fundamental, more harmonics).
    for (int mode : { DriveShaper::soft, DriveShaper::diode })
    {
        double previousThd = 0.0, previousGain = 1.0;
        for (float db : { 1.0f, 4.0f, 8.0f, 12.0f, 18.0f, 24.0f })
        {
            auto s = makeShaper (mode, db);
            const auto y = shapeSine (s, 200.0, 0.5);
            const double gain = std::abs (toneAt (y, 200.0, fs4)) / 0.5;
            const double d = thd (y, 200.0, fs4);
            EXPECT_LT (gain, previousGain * 0.95) << mode << " at " << db << " dB";
            EXPECT_GT (d, previousThd * 1.1) << mode << " at " << db << " dB";
            previousGain = gain;
            previousThd = d;
        }
        EXPECT_GT (previousThd, 0.25) << mode;
    }

    // Small signals pass at their level with no offset, at any drive.
    for (float db : { 1.0f, 12.0f, 24.0f })
    {
        auto s = makeShaper (DriveShaper::diode, db);
        const auto y = shapeSine (s, 200.0, 0.001);
        EXPECT_NEAR (std::abs (toneAt (y, 200.0, fs4)), 0.001, 0.0001) << db;
        double mean = 0.0;
        for (float v : y)
            mean += v;
        EXPECT_NEAR (mean / static_cast<double> (y.size()), 0.0, 1.0e-6) << db;
    }

    // The diode's asymmetry shows as even harmonics.
    auto s = makeShaper (DriveShaper::diode, 12.0f);
    const auto y = shapeSine (s, 200.0, 0.5);
    EXPECT_GT (std::abs (toneAt (y, 400.0, fs4)), 0.01 * std::abs (toneAt (y, 200.0, fs4)));
}

TEST (DriveShaper, AntiAliasedCurvesFollowTheStaticCurveForSlowInputs)
{
    for (int mode : { DriveShaper::soft, DriveShaper::diode, DriveShaper::fold })
    {
        auto s = makeShaper (mode, 12.0f);
        float worst = 0.0f;
        for (int i = 0; i < static_cast<int> (fs4 / 50.0); ++i)
        {
            // 50 Hz at 1.5: the anti-aliased output lags half a step behind the input.
            const double t = static_cast<double> (i) / fs4;
            const auto x = static_cast<float> (1.5 * std::sin (2.0 * pi * 50.0 * t));
            const auto mid = static_cast<float> (1.5 * std::sin (2.0 * pi * 50.0 * (t - 0.5 / fs4)));
            const float y = s.process (x);
            if (i > 0)
                worst = std::max (
                    worst, std::abs (y - DriveShaper::transfer (mode, 12.0f, mode == DriveShaper::diode ? x : mid)));
        }
        EXPECT_LT (worst, 2.0e-3f) << mode;
    }
}

TEST (DriveShaper, ModeChangesCrossfadeWithinTheSlewLimitAndQueue)
{
    auto s = makeShaper (DriveShaper::soft, 24.0f);
    const int length = static_cast<int> (0.005 * fs4 + 0.5);
    std::vector<float> y;
    for (int i = 0; i < 4 * length; ++i)
    {
        if (i == length)
            s.setMode (DriveShaper::fold);
        y.push_back (s.process (static_cast<float> (0.9 * std::sin (2.0 * pi * 150.0 * i / fs4))));
    }
    EXPECT_LE (maxStep (y, static_cast<size_t> (length), static_cast<size_t> (2 * length)), 0.3f + 1.0e-6f);
    EXPECT_FALSE (s.isCrossfading());

    // After the crossfade the fold curve runs alone.
    auto fold = makeShaper (DriveShaper::fold, 24.0f);
    std::vector<float> ref;
    for (int i = 0; i < 4 * length; ++i)
        ref.push_back (fold.process (static_cast<float> (0.9 * std::sin (2.0 * pi * 150.0 * i / fs4))));
    for (size_t i = static_cast<size_t> (2 * length + 1); i < y.size(); ++i)
        ASSERT_NEAR (y[i], ref[i], 1.0e-5f) << i;

    // A change during a crossfade waits; the current mode cancels a waiting one.
    s.setMode (DriveShaper::diode);
    s.setMode (DriveShaper::soft);
    EXPECT_EQ (s.getMode(), DriveShaper::diode);
    for (int i = 0; i < length; ++i)
        s.process (0.1f);
    EXPECT_EQ (s.getMode(), DriveShaper::soft);
    s.setMode (DriveShaper::fold);
    s.setMode (DriveShaper::soft);
    for (int i = 0; i < 2 * length; ++i)
        s.process (0.1f);
    EXPECT_EQ (s.getMode(), DriveShaper::soft);
}

TEST (DriveFeedback, LoopStaysBoundedWhereNothingElseSaturates)
{
    // The pre-drive feedback loop of one channel: a = tap + x, y = filter(makeup x shaper(a)),
    // memory follows y. Regression: with a clean shaper (0 dB drive) and makeup above about +9 dB,
    // or the diode at 24 dB with auto makeup, an unlimited tap grew without end.
    struct Case
    {
        int mode;
        float driveDb;
        float makeupDb;
        bool autoMakeup;
    };
    const Case cases[] = { { DriveShaper::soft, 0.0f, 10.0f, false },
                           { DriveShaper::soft, 0.0f, 24.0f, false },
                           { DriveShaper::diode, 24.0f, 0.0f, true },
                           { DriveShaper::fold, 0.0f, 24.0f, true } };
    for (const auto& c : cases)
    {
        auto shaper = makeShaper (c.mode, c.driveDb);
        VoiceFilter filter;
        filter.prepare (fs4);
        filter.setCutoff (20000.0f);
        DriveFeedback fb;
        fb.prepare (fs4);
        fb.setAmount (1.0f);
        fb.setTone (12000.0f);
        const float makeup =
            std::pow (10.0f, c.makeupDb / 20.0f) * (c.autoMakeup ? DriveShaper::autoMakeup (c.mode, c.driveDb) : 1.0f);

        float unlimitedMemory = 0.0f;
        bool unlimitedDiverged = false;
        std::vector<float> out;
        for (int i = 0; i < static_cast<int> (0.5 * fs4); ++i)
        {
            const auto x = static_cast<float> (0.5 * std::sin (2.0 * pi * 55.0 * i / fs4));
            const float y = filter.process (shaper.process (fb.tap() + x) * makeup);
            fb.update (y);
            out.push_back (y);

            // The same loop with the tap unlimited, clean and open, for reference.
            const float yu = (0.35f * unlimitedMemory + x) * makeup * (c.driveDb > 0.0f ? 0.9f : 1.0f);
            unlimitedMemory += (yu - unlimitedMemory) * 0.35f;
            unlimitedDiverged = unlimitedDiverged || !(std::abs (unlimitedMemory) < 1.0e6f);
        }
        EXPECT_TRUE (unlimitedDiverged) << "the case should stress the loop";
        EXPECT_TRUE (allFinite (out));
        // Bounded by makeup x (limit + input), limit 2 x 0.35.
        EXPECT_LT (peak (out), makeup * (0.7f + 0.5f) * 1.6f);
    }

    // Small feedback signals pass the limiter at their level.
    EXPECT_NEAR (DriveFeedback::limit (0.01f), 0.01f, 1.0e-6f);
    EXPECT_LT (DriveFeedback::limit (1.0e30f), 2.0f + 1.0e-6f);
}

TEST (DriveShaper, SideBySideProcessingMatchesOneByOne)
{
    // The vector paths (left/right pairs, the three bands) give what the shapers give one by one,
    // including through a mode crossfade, where they fall back to it.
    Noise noise;
    auto a = makeShaper (DriveShaper::soft, 18.0f), b = makeShaper (DriveShaper::soft, 6.0f);
    auto a1 = a, b1 = b;
    for (int i = 0; i < 4000; ++i)
    {
        if (i == 2000)
        {
            a.setMode (DriveShaper::fold);
            a1.setMode (DriveShaper::fold);
        }
        // Mostly smooth signals with an occasional jump (the exact fallback).
        const float xa = 0.8f * std::sin (0.003f * static_cast<float> (i)) + (i % 500 == 0 ? 1.5f : 0.0f);
        const float xb = 0.3f * noise.next();
        float io[2] = { xa, xb };
        DriveShaper* const lanes[2] = { &a, &b };
        DriveShaper::processLanes<2> (lanes, io);
        ASSERT_NEAR (io[0], a1.process (xa), 2.0e-6f) << i;
        ASSERT_NEAR (io[1], b1.process (xb), 2.0e-6f) << i;
    }
}

TEST (DriveShaper, GroupsOfFourStepsMatchOneByOne)
{
    // The multiband drive's group path (several shapers, four steps each) gives what each shaper
    // gives step by step: on small steps (the short series), steps up to 1 (the full series),
    // jumps (the exact means), partial engagement, bypass, and a shaper that falls back to its
    // own path (a mode crossfade, then another mode).
    struct Lane
    {
        int mode;
        float db;
        std::function<float (int)> signal;
    };
    Noise noise;
    const Lane lanes[] = {
        // Steps just under 0.25 at a low drive, where the short series shows most.
        { DriveShaper::soft, 3.0f, [] (int i) { return 0.9f * std::sin (0.19f * static_cast<float> (i)); } },
        { DriveShaper::soft, 12.0f,
          [] (int i) { return 0.7f * std::sin (0.01f * static_cast<float> (i)) + (i % 301 == 0 ? 0.9f : 0.0f); } },
        { DriveShaper::soft, 18.0f, [&noise] (int) { return 0.3f * noise.next(); } },
        { DriveShaper::soft, 0.5f, [] (int i) { return 0.9f * std::sin (0.2f * static_cast<float> (i)); } },
        { DriveShaper::soft, 24.0f, [] (int i) { return 0.5f * std::sin (0.03f * static_cast<float> (i)); } },
        { DriveShaper::soft, 0.0f, [] (int i) { return 0.9f * std::sin (0.2f * static_cast<float> (i)); } },
    };
    constexpr size_t count = std::size (lanes);
    std::array<DriveShaper, count> group, alone;
    for (size_t j = 0; j < count; ++j)
        group[j] = alone[j] = makeShaper (lanes[j].mode, lanes[j].db);
    DriveShaper* const groupPointers[count] = { &group[0], &group[1], &group[2], &group[3], &group[4], &group[5] };
    DriveShaper* const firstThree[3] = { &group[0], &group[1], &group[2] };
    DriveShaper* const lastThree[3] = { &group[3], &group[4], &group[5] };

    for (int block = 0; block < 2000; ++block)
    {
        if (block == 1000)
            for (auto* shapers : { &group, &alone })
                (*shapers)[4].setMode (DriveShaper::fold);
        vantrel::dsp::Float4 io[count];
        float expected[count][4];
        for (size_t j = 0; j < count; ++j)
            for (int k = 0; k < 4; ++k)
            {
                const float x = lanes[j].signal (4 * block + k);
                io[j][k] = x;
                expected[j][k] = alone[j].process (x);
            }
        // Alternately the six at once and two groups of three.
        if (block % 2 == 0)
            DriveShaper::processFourGroup (groupPointers, io);
        else
        {
            vantrel::dsp::Float4 head[3] = { io[0], io[1], io[2] }, tail[3] = { io[3], io[4], io[5] };
            DriveShaper::processFourGroup (firstThree, head);
            DriveShaper::processFourGroup (lastThree, tail);
            for (size_t j = 0; j < 3; ++j)
            {
                io[j] = head[j];
                io[j + 3] = tail[j];
            }
        }
        for (size_t j = 0; j < count; ++j)
            for (int k = 0; k < 4; ++k)
                ASSERT_NEAR (io[j][k], expected[j][k], 2.0e-6f) << "shaper " << j << ", block " << block << ", step " << k;
    }
}
