#pragma once

#include "ui/pages/cards/PageHeader.h"
#include "ui/pages/fx/EffectCards.h"
#include "ui/pages/fx/FxRackSection.h"

#include "corvel/widgets/SectionFrame.h"

#include <memory>

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** The Effects page: the VOICE rack (the effects inside every voice) above the MASTER rack (the
    effects on the summed output), each reading left to right in signal order. */
class FxPage : public corvel::widgets::SectionFrame
{
public:
    explicit FxPage (VantrelAudioProcessor& processor);
    ~FxPage() override;

    FxRackSection& getVoiceRack() noexcept { return voiceRack; }
    FxRackSection& getMasterRack() noexcept { return masterRack; }
    primitives::PageHeader& getHeader() noexcept { return header; }

    MultibandDriveCard& getMultibandDriveCard() noexcept { return *multibandDriveCard; }
    ModFxCard& getModFxCard() noexcept { return *modFxCard; }
    PostEqCard& getPostEqCard() noexcept { return *postEqCard; }
    DelayCard& getDelayCard() noexcept { return *delayCard; }
    ReverbCard& getReverbCard() noexcept { return *reverbCard; }
    BitCrushCard& getBitCrushCard() noexcept { return *bitCrushCard; }
    LimiterCard& getLimiterCard() noexcept { return *limiterCard; }
    /** The seven cards in signal order. */
    std::vector<EffectCard*> getCards() const;

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    VantrelAudioProcessor& processor;
    primitives::PageHeader header;
    FxRackSection voiceRack { "VOICE" };
    FxRackSection masterRack { "MASTER" };
    std::unique_ptr<MultibandDriveCard> multibandDriveCard;
    std::unique_ptr<ModFxCard> modFxCard;
    std::unique_ptr<PostEqCard> postEqCard;
    std::unique_ptr<DelayCard> delayCard;
    std::unique_ptr<ReverbCard> reverbCard;
    std::unique_ptr<BitCrushCard> bitCrushCard;
    std::unique_ptr<LimiterCard> limiterCard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPage)
};
} // namespace vantrel::ui::widgets
