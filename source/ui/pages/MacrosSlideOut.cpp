/*
 * Lays out and drives the Perform page. The constructor builds the header actions, the captions,
 * the variation buttons, the perform controls, the scope, four macro cards and the inspector, then
 * sets the variation text and the view mode. applyTargetView decides which parts are visible, and
 * resized gives room only to that visible set. Card and inspector values are pulled from the
 * processor both when its macro-change broadcaster fires and on a 24 Hz timer while the page is
 * visible in a window. The variation amount lives here and is pushed into every card whenever it
 * changes.
 */
#include "ui/pages/MacrosSlideOut.h"

#include "ui/pages/MacroAssignmentInspector.h"
#include "ui/pages/MacroPerformanceCard.h"
#include "ui/pages/PerformControls.h"
#include "ui/pages/VoiceScopeFrame.h"
#include "ui/pages/LayoutSteps.h"

#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"
#include "ui/theme/HierarchyTier.h"
#include "ui/theme/IconSet.h"
#include "corvel/widgets/Typography.h"
#include "corvel/widgets/VisibleInWindow.h"

namespace vantrel::ui::widgets
{
namespace
{
// Width given to each header action button.
constexpr int actionWidth = 104;
// Side of the square variate and amount buttons, and the height of the row that holds them.
constexpr int rowButton = 48;
constexpr int cardGap = 8;
constexpr int cardHeight = 156; // four target rows with usable tracks
} // namespace

MacrosSlideOut::MacrosSlideOut (VantrelAudioProcessor& p)
    : processor (p),
      variateButton ("Variate all macros", makeIconPainter (IconId::dice, 14)),
      scopeFrame (std::make_unique<VoiceScopeFrame> (p, true)),
      inspector (std::make_unique<MacroAssignmentInspector> (p))
{
    applyHierarchyTier (*this, HierarchyTier::primary);
    setPadding (layout::panelInset);
    setTitle ("Perform page");

    header.setTitle ("Perform");
    header.setSubtitle ("Macro shaping and phrase performance");
    header.setStatus ("LIVE CONTROLS");
    addAndMakeVisible (header);

    const auto& palette = tokens();
    for (auto [label, text] : { std::pair { &macrosCaption, "MACROS" }, std::pair { &targetsCaption, "WHAT THIS CHANGES" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (corvel::typography::font (corvel::TextStyle::label));
        label->setColour (juce::Label::textColourId, palette.textSecondary);
        label->getProperties().set ("vantrel.theme.label", "text.secondary");
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*label);
    }

    editTargetsButton.setIcon (makeIconPainter (IconId::pencil, 16), 16);
    editTargetsButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    editTargetsButton.setTitle ("Show macro target editing");
    editTargetsButton.setTooltip ("Show or hide the macro target assignments");
    editTargetsButton.onClick = [this] { setShowsTargets (! showTargets); };

    variateButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    variateButton.setTitle ("Variate all macros");
    variateButton.setTooltip ("Move all macro values within the selected variation amount");
    // The amount is read at click time, so it follows the latest cycle.
    variateButton.onClick = [this] { processor.randomizeAllMacros (variationAmount); };

    amountButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    amountButton.setTitle ("Variate amount");
    amountButton.setTooltip ("Cycle how far dice variation can move each macro");
    amountButton.onClick = [this] { cycleVariationAmount(); };

    resetButton.setIcon (makeIconPainter (IconId::refresh, 16), 16);
    resetButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    resetButton.setTitle ("Reset macro values");
    resetButton.setTooltip ("Snap all four macros back to zero");
    resetButton.setDescription ("Set every macro value to zero. Routing and depth are preserved.");
    resetButton.onClick = [this] { processor.resetMacros(); };

    header.setActions ({ { &editTargetsButton, actionWidth }, { &resetButton, actionWidth } });
    addAndMakeVisible (variateButton);
    addAndMakeVisible (amountButton);

    performControls = std::make_unique<PerformControls> (processor);
    addAndMakeVisible (*performControls);
    addAndMakeVisible (*scopeFrame);
    for (int m = 0; m < 4; ++m)
    {
        cards[(size_t) m] = std::make_unique<MacroPerformanceCard> (processor, m);
        // Cards get the page's amount when created; refreshVariationText pushes it again below and
        // on every later change.
        cards[(size_t) m]->setVariationAmount (variationAmount);
        addAndMakeVisible (*cards[(size_t) m]);
    }
    addAndMakeVisible (*inspector);

    refreshVariationText();
    // applyTargetView ends in resized, which now lays out in full because performControls is
    // already set.
    applyTargetView();

    // On each macro change the processor announces, every card and the inspector re-read their
    // values. The timer started below does the same polling while the page is shown.
    macroListener = corvel::widgets::AsyncChangeListener::forComponent (processor.macroChanges, *this, [] (MacrosSlideOut& page)
    {
        for (auto& card : page.cards)
            card->refresh();
        page.inspector->refresh();
    });
    startTimerHz (24);
}

MacrosSlideOut::~MacrosSlideOut()
{
    // Drops the listener in the destructor body, before any member is destroyed, so it cannot call
    // into the cards or the inspector as they go.
    macroListener.reset();
}

void MacrosSlideOut::cycleVariationAmount()
{
    // Cycles 15% to 30% to 60% and back to 15%. Below 0.2 goes to 0.3, below 0.45 goes to 0.6, and
    // anything else goes to 0.15.
    variationAmount = variationAmount < 0.2f ? 0.3f : variationAmount < 0.45f ? 0.6f : 0.15f;
    refreshVariationText();
}

void MacrosSlideOut::refreshVariationText()
{
    // For example, 0.3 shows as "30%".
    amountButton.setButtonText (juce::String (juce::roundToInt (variationAmount * 100.0f)) + "%");
    for (auto& card : cards)
        if (card != nullptr)
            card->setVariationAmount (variationAmount);
}

void MacrosSlideOut::setShowsTargets (bool shouldShow)
{
    showTargets = shouldShow;
    applyTargetView();
}

void MacrosSlideOut::applyTargetView()
{
    editTargetsButton.setButtonText (showTargets ? "HIDE EDIT" : "EDIT TARGETS");
    editTargetsButton.setVariant (showTargets ? corvel::widgets::ButtonVariant::primary : corvel::widgets::ButtonVariant::secondary);
    // The perform controls stay for playing while the targets are edited. The page cannot hold
    // them, the four cards and the inspector at once: the scope and the cards (with their caption
    // and variation buttons) give way to the inspector, whose rows stand for the four macros.
    for (juce::Component* c : { (juce::Component*) scopeFrame.get(), (juce::Component*) &macrosCaption,
                                (juce::Component*) &variateButton, (juce::Component*) &amountButton })
        c->setVisible (! showTargets);
    for (auto& card : cards)
        card->setVisible (! showTargets);
    targetsCaption.setVisible (showTargets);
    inspector->setVisible (showTargets);
    resized();
    repaint();
}

void MacrosSlideOut::timerCallback()
{
    // Nothing is polled while the page is not visible in a window.
    if (! corvel::widgets::isVisibleInWindow (*this))
        return;
    for (auto& card : cards)
        card->refresh();
    inspector->refresh();
}

void MacrosSlideOut::resized()
{
    if (performControls == nullptr) // the frame lays out while the page is still being built
        return;
    auto area = getContentBounds();
    header.setBounds (primitives::PageHeader::boundsInPage (area));
    area.removeFromTop (juce::jmin (primitives::PageHeader::height, area.getHeight()));

    const auto takeTop = [&area] (int height, int gap) { return layout::takeTop (area, height, gap); };

    performControls->setBounds (takeTop (PerformControls::stripHeight, 16));
    juce::Rectangle<int> controlRow, cardRow;
    if (showTargets)
    {
        // In edit mode the scope gets empty bounds and controlRow and cardRow stay empty, so the
        // variation buttons, the caption and the cards below are all laid out at zero size.
        scopeFrame->setBounds ({});
        targetsCaption.setBounds (takeTop (24, 8));
        inspector->setBounds (takeTop (300, 0));
    }
    else
    {
        // The scope and the cards share what is left evenly, but the cards keep the height their
        // four target rows need first; the scope keeps at least 104.
        const auto flexible = juce::jmax (0, area.getHeight() - 16 - rowButton - 8);
        // Example: with 500 left, flexible is 428. Half is 214, which is less than 428 - 156 =
        // 272, so the scope takes 214 and the cards also get 214. With 300 left, flexible is 228;
        // 228 - 156 = 72 is raised to the 104 floor, and the cards get 124, less than cardHeight.
        const auto scopeHeight = juce::jmin (flexible, juce::jmax (104, juce::jmin (flexible / 2, flexible - cardHeight)));
        scopeFrame->setBounds (takeTop (scopeHeight, 16));
        controlRow = takeTop (rowButton, 8);
        cardRow = area;
        targetsCaption.setBounds ({});
        inspector->setBounds ({});
    }

    // The buttons are square up to 48 and centred vertically in the control row. Amount sits
    // rightmost with variate to its left, and the caption takes the rest.
    const auto buttonHeight = juce::jmin (controlRow.getHeight(), rowButton);
    auto row = controlRow;
    amountButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), rowButton))
                                .withSizeKeepingCentre (juce::jmin (row.getWidth(), rowButton), buttonHeight));
    row.removeFromRight (juce::jmin (row.getWidth(), 8));
    const auto variate = row.removeFromRight (juce::jmin (row.getWidth(), rowButton));
    variateButton.setBounds (variate.withSizeKeepingCentre (variate.getWidth(), buttonHeight));
    row.removeFromRight (juce::jmin (row.getWidth(), 8));
    macrosCaption.setBounds (row);

    // Each card gets (width - 24) / 4 and the last takes what remains, so the integer division's
    // leftover goes to it: at 1001 wide, the first three cards are 244 and the last is 245.
    const auto cardWidth = juce::jmax (0, cardRow.getWidth() - 3 * cardGap) / 4;
    for (int m = 0; m < 4; ++m)
    {
        if (m > 0)
            cardRow.removeFromLeft (juce::jmin (cardRow.getWidth(), cardGap));
        cards[(size_t) m]->setBounds (m == 3 ? cardRow : cardRow.removeFromLeft (juce::jmin (cardRow.getWidth(), cardWidth)));
    }
}
} // namespace vantrel::ui::widgets
