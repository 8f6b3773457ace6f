/*
 * Turns the CLAP transport that a process call carries into the framework's position info for the
 * processor. beginBlock takes the block's transport and clears the offsets. updateTransport swaps
 * in a transport event from inside the block, together with the sample it applies from.
 * setSampleOffset is called before each sub-block, and getPosition uses it to move the beat and
 * second positions on by the time elapsed since that transport's sample.
 */
#include "targets/clap/ClapPlayHead.h"

namespace vantrel::clap
{
namespace
{
// Fixed-point CLAP times become doubles by dividing by their factor; for example, a beat time of
// twice beatTimeFactor reads as 2.0 beats.
double beatsFromFixed (BeatTime t) noexcept { return static_cast<double> (t) / static_cast<double> (beatTimeFactor); }
double secondsFromFixed (SecTime t) noexcept { return static_cast<double> (t) / static_cast<double> (secTimeFactor); }
} // namespace

void ClapPlayHead::beginBlock (const EventTransport* t, double rate) noexcept
{
    hasTransport = t != nullptr;
    if (hasTransport)
        transport = *t;
    transportStart = 0;
    sampleOffset = 0;
    // A rate of zero or below falls back to 44100, so getPosition never divides elapsed samples by
    // zero.
    sampleRate = rate > 0.0 ? rate : 44100.0;
}

void ClapPlayHead::updateTransport (const EventTransport& t, std::uint32_t atSample) noexcept
{
    hasTransport = true;
    transport = t;
    // From here on, elapsed time is counted from this sample rather than from the block's start,
    // because the new transport's positions describe this point.
    transportStart = atSample;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    if (! hasTransport)
        return {};

    const auto flags = transport.flags;
    const bool playing = (flags & transportIsPlaying) != 0;
    // A tempo of zero or below counts as no tempo: no bpm is reported and the beat position is not
    // moved on.
    const bool hasTempo = (flags & transportHasTempo) != 0 && transport.tempo > 0.0;

    // Positions move on from the transport's sample only while the host plays.
    const double elapsedSeconds = playing && sampleOffset > transportStart
                                      ? static_cast<double> (sampleOffset - transportStart) / sampleRate
                                      : 0.0;

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setIsRecording ((flags & transportIsRecording) != 0);
    info.setIsLooping ((flags & transportIsLoopActive) != 0);

    if (hasTempo)
        info.setBpm (transport.tempo);

    if ((flags & transportHasTimeSignature) != 0 && transport.timeSigNumerator > 0 && transport.timeSigDenominator > 0)
        info.setTimeSignature (TimeSignature { transport.timeSigNumerator, transport.timeSigDenominator });

    if ((flags & transportHasBeatsTimeline) != 0)
    {
        const double beatsPerSecond = hasTempo ? transport.tempo / 60.0 : 0.0;
        // At 120 bpm there are 2 beats per second, so a sub-block 22050 samples past the transport
        // at 44100 Hz adds 0.5 s × 2 = 1 beat to songPosBeats.
        info.setPpqPosition (beatsFromFixed (transport.songPosBeats) + elapsedSeconds * beatsPerSecond);
        info.setPpqPositionOfLastBarStart (beatsFromFixed (transport.barStart));
        info.setBarCount (transport.barNumber);

        if ((flags & transportIsLoopActive) != 0)
            info.setLoopPoints (LoopPoints { beatsFromFixed (transport.loopStartBeats), beatsFromFixed (transport.loopEndBeats) });
    }

    if ((flags & transportHasSecondsTimeline) != 0)
    {
        const double seconds = secondsFromFixed (transport.songPosSeconds) + elapsedSeconds;
        info.setTimeInSeconds (seconds);
        // The sample position comes from the moved-on seconds times the block's rate, rounded to
        // the nearest sample.
        info.setTimeInSamples (static_cast<std::int64_t> (std::llround (seconds * sampleRate)));
    }

    return info;
}
} // namespace vantrel::clap
