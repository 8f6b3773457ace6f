/*
 * Builds the Sound page's ten cards once, from the processor and the page services, and places
 * each in a fixed grid cell read from one placement table indexed by the Card enum. The table and
 * the enum must list the cards in the same order, since the constructor, gridBounds and resized
 * all index the table by card number. Cells are in design units and do not follow the canvas size.
 */
#include "ui/pages/sound/SingleCanvasView.h"

#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/CardLayout.h"
#include "ui/pages/sound/CentrePanel.h"
#include "ui/pages/sound/DriveCard.h"
#include "ui/pages/sound/EnvelopesPanel.h"
#include "ui/pages/sound/LfoCard.h"
#include "ui/pages/sound/MacroInlineStrip.h"
#include "ui/pages/sound/NoiseCard.h"
#include "ui/pages/sound/OscCard.h"
#include "ui/pages/sound/SubCard.h"
#include "ui/pages/sound/VoiceFilterPanel.h"
#include "ui/theme/HierarchyTier.h"
#include "ui/theme/Typography.h"

namespace vantrel::ui::views
{
namespace
{
constexpr int columnPitch = 112;
constexpr int gutter = 8;

// One grid cell: column and span in 112-unit columns, top and height in design units.
struct Placement
{
    const char* title;
    int column, span, top, height;
};

// In creation order.
constexpr Placement placements[SingleCanvasView::numCards] = {
    { "OSC A", 0, 4, 0, 328 },   { "OSC B", 6, 4, 0, 328 },    { "CENTRE", 4, 2, 0, 328 },
    { "SUB", 10, 1, 0, 328 },    { "NOISE", 11, 1, 0, 328 },   { "FILTER", 0, 3, 336, 216 },
    { "DRIVE", 3, 3, 336, 216 }, { "ENVELOPES", 0, 12, 560, 216 }, { "LFO", 6, 4, 336, 216 },
    { "MACROS", 10, 2, 336, 216 },
};

/** Holds a card's place, with its title, until the card itself is built. */
class CardPlaceholder : public corvel::widgets::SectionFrame
{
public:
    explicit CardPlaceholder (const juce::String& title)
    {
        setTitle (title);
        setPadding (0);
    }

    void paint (juce::Graphics& g) override
    {
        corvel::widgets::SectionFrame::paint (g);
        // Lays out the header with zero control and reserved widths and the same 64, 104 and 16
        // arguments the filter panel passes, and uses only the title row.
        const auto row = layoutCardHeader (getLocalBounds(), 0, 0, 64, 104, 16).title;
        typography::drawText (g, typography::TextRole::eyebrow, getTitle(), row.toFloat(), tokens().textSecondary,
                              juce::Justification::centredLeft);
    }
};
} // namespace

SingleCanvasView::SingleCanvasView (VantrelAudioProcessor& processor, const PageServices& services)
{
    applyHierarchyTier (*this, HierarchyTier::secondary);
    setPadding (0);
    setWantsKeyboardFocus (true);

    for (size_t i = 0; i < cards.size(); ++i)
    {
        // Every Card value has its own branch; the oscillator cards get 1 for A and 2 for B.
        if (i == oscillatorA || i == oscillatorB)
            cards[i] = std::make_unique<widgets::OscCard> (processor, i == oscillatorA ? 1 : 2, services.showToast);
        else if (i == sub)
            cards[i] = std::make_unique<widgets::SubCard> (processor, services.overlayParent);
        else if (i == noise)
            cards[i] = std::make_unique<widgets::NoiseCard> (processor, services.overlayParent);
        else if (i == lfo)
            cards[i] = std::make_unique<widgets::LfoCard> (processor.apvts, processor);
        else if (i == drive)
            cards[i] = std::make_unique<widgets::DriveCard> (processor.apvts, processor, services.overlayParent);
        else if (i == voiceFilter)
            cards[i] = std::make_unique<widgets::VoiceFilterPanel> (processor.apvts, processor, services.overlayParent);
        else if (i == envelopes)
            cards[i] = std::make_unique<widgets::EnvelopesPanel> (processor.apvts, processor);
        else if (i == macroStrip)
            cards[i] = std::make_unique<widgets::MacroInlineStrip> (processor);
        else if (i == centre)
            cards[i] = std::make_unique<widgets::CentrePanel> (processor, services.overlayParent);
        else
            cards[i] = std::make_unique<CardPlaceholder> (placements[i].title);
        // Cards are added in enum order, so later cards sit above earlier ones where they overlap.
        addAndMakeVisible (*cards[i]);
    }
}

// Resetting in the body destroys the cards while this object is still a whole SingleCanvasView,
// before the base frame's destructor runs.
SingleCanvasView::~SingleCanvasView()
{
    // Newest first, so no card outlives one made before it.
    for (auto it = cards.rbegin(); it != cards.rend(); ++it)
        it->reset();
}

// x is 112 times the column, and width is 112 times the span less the 8-unit gutter; OSC A (column
// 0, span 4) gives 0, 0, 440, 328, and ENVELOPES (span 12, top 560, height 216) ends at 1336 by
// 776.
juce::Rectangle<int> SingleCanvasView::gridBounds (Card card)
{
    const auto& p = placements[(size_t) card];
    return { columnPitch * p.column, p.top, columnPitch * p.span - gutter, p.height };
}

juce::Rectangle<int> SingleCanvasView::cutoffTargetBounds() const
{
    // The cast gives null when the filter slot holds anything but a VoiceFilterPanel; the knob's
    // bounds are in the panel's coordinates, so the panel's position is added to reach the
    // canvas's.
    if (auto* filter = dynamic_cast<widgets::VoiceFilterPanel*> (getCard (voiceFilter)))
        if (const auto knob = filter->cutoffKnobBounds(); ! knob.isEmpty())
            return knob + filter->getPosition();
    return {};
}

void SingleCanvasView::resized()
{
    // A zero-sized canvas keeps the cards where they were; null cards are skipped below.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    for (int i = 0; i < numCards; ++i)
        if (auto& card = cards[(size_t) i])
            card->setBounds (gridBounds ((Card) i));
}
} // namespace vantrel::ui::views
