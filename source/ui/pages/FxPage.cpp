/*
 * Builds the Effects page: a header above the voice rack and the master rack, with the page owning
 * the seven effect cards through unique_ptrs and handing the racks raw pointers in signal order.
 * resized stacks the header, the voice rack, a gap and the master rack from the top, each slice
 * clamped to the height still left.
 */
#include "ui/pages/FxPage.h"

#include "processor/PluginProcessor.h"
#include "ui/theme/HierarchyTier.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr int rackHeight = 304;
constexpr int rackGap = 16;
constexpr float cardCornerRadius = 4.0f;
} // namespace

FxPage::FxPage (VantrelAudioProcessor& p) : processor (p)
{
    applyHierarchyTier (*this, HierarchyTier::secondary);
    setPadding (0);
    setTitle ("Effects page");

    header.setTitle ("Effects");
    header.setSubtitle ("Voice rack into master rack");
    header.setStatus ("SERIAL FX");
    addAndMakeVisible (header);
    addAndMakeVisible (voiceRack);
    addAndMakeVisible (masterRack);

    auto& state = processor.apvts;
    // Every card reads and writes the processor's parameter state, and the first three are also
    // given the processor itself.
    multibandDriveCard = std::make_unique<MultibandDriveCard> (state, processor);
    modFxCard = std::make_unique<ModFxCard> (state, processor);
    postEqCard = std::make_unique<PostEqCard> (state, processor);
    delayCard = std::make_unique<DelayCard> (state);
    reverbCard = std::make_unique<ReverbCard> (state);
    bitCrushCard = std::make_unique<BitCrushCard> (state);
    limiterCard = std::make_unique<LimiterCard> (state);

    // Every card gets the same tier and corner radius, so both racks look alike.
    for (auto* card : getCards())
    {
        applyHierarchyTier (*card, HierarchyTier::secondary);
        card->setCornerRadius (cardCornerRadius);
    }

    // The first three cards go into the voice rack and the last four into the master rack,
    // matching the order getCards returns.
    voiceRack.setCards ({ multibandDriveCard.get(), modFxCard.get(), postEqCard.get() });
    masterRack.setCards ({ delayCard.get(), reverbCard.get(), bitCrushCard.get(), limiterCard.get() });
}

FxPage::~FxPage()
{
    // The cards go first, in reverse signal order, while the racks that show them still exist.
    limiterCard.reset();
    bitCrushCard.reset();
    reverbCard.reset();
    delayCard.reset();
    postEqCard.reset();
    modFxCard.reset();
    multibandDriveCard.reset();
}

std::vector<EffectCard*> FxPage::getCards() const
{
    return { multibandDriveCard.get(), modFxCard.get(), postEqCard.get(), delayCard.get(),
             reverbCard.get(), bitCrushCard.get(), limiterCard.get() };
}

void FxPage::resized()
{
    auto area = getContentBounds();
    header.setBounds (primitives::PageHeader::boundsInPage (area));
    area.removeFromTop (juce::jmin (primitives::PageHeader::height, area.getHeight()));
    // With 400 units below the header, the voice rack gets 304, the gap 16 and the master rack the
    // remaining 80.
    voiceRack.setBounds (area.removeFromTop (juce::jmin (rackHeight, area.getHeight())));
    area.removeFromTop (juce::jmin (rackGap, area.getHeight()));
    masterRack.setBounds (area.removeFromTop (juce::jmin (rackHeight, area.getHeight())));
}
} // namespace vantrel::ui::widgets
