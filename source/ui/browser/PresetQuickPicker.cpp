#include "ui/browser/PresetQuickPicker.h"

namespace vantrel::ui::views
{
namespace
{
constexpr int cardWidth = 328;
constexpr int cardHeight = 216;
} // namespace

PresetQuickPicker::PresetQuickPicker (presenters::PresetCataloguePresenter&)
{
    fullBrowserButton.onClick = [this] { if (onOpenFullBrowser) onOpenFullBrowser(); };
    card.addAndMakeVisible (fullBrowserButton);
    addAndMakeVisible (card);
    setWantsKeyboardFocus (false);
}

PresetQuickPicker::~PresetQuickPicker() = default;

void PresetQuickPicker::open()
{
    opened = true;
    setVisible (true);
    toFront (false);
    card.grabKeyboardFocus();
}

void PresetQuickPicker::close()
{
    if (! opened)
        return;
    opened = false;
    setVisible (false);
    if (onClosed)
        onClosed();
}

void PresetQuickPicker::setAnchorBounds (juce::Rectangle<int> anchor)
{
    anchorBounds = anchor;
    resized();
}

juce::Rectangle<int> PresetQuickPicker::getCardBounds() const
{
    return { anchorBounds.getCentreX() - cardWidth / 2, anchorBounds.getBottom() + 8, cardWidth, cardHeight };
}

void PresetQuickPicker::resized()
{
    card.setBounds (getCardBounds());
    fullBrowserButton.setBounds (card.getBodyArea().removeFromBottom (32).removeFromRight (120));
}

void PresetQuickPicker::mouseDown (const juce::MouseEvent& event)
{
    if (! card.getBounds().contains (event.getPosition()))
        close();
}
} // namespace vantrel::ui::views
