#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "targets/clap/ClapAbi.h"

namespace vantrel::clap
{
/** The processor's play head inside a CLAP process call: the host's transport of the block,
    advanced to the start of the sub-block being rendered. Without a transport there is no
    position, so the processor falls back to its internal tempo. Audio thread only. */
class ClapPlayHead final : public juce::AudioPlayHead
{
public:
    /** Takes the block's transport (null: none) at the start of a process call. */
    void beginBlock (const EventTransport* transport, double sampleRate) noexcept;

    /** A transport event inside the block replaces the block's transport from its position on. */
    void updateTransport (const EventTransport& transport, std::uint32_t atSample) noexcept;

    /** Sample offset, from the start of the block, of the sub-block about to be rendered. */
    void setSampleOffset (std::uint32_t offset) noexcept { sampleOffset = offset; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    bool hasTransport = false;
    EventTransport transport {};
    std::uint32_t transportStart = 0; // sample offset the transport's positions refer to
    std::uint32_t sampleOffset = 0;
    double sampleRate = 44100.0;
};
} // namespace vantrel::clap
