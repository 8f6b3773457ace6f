#include "ui/browser/BrowseView.h"

namespace vantrel::ui::views
{
BrowseView::BrowseView (VantrelAudioProcessor&, presenters::PresetCataloguePresenter&) : StandInPanel ("Presets")
{
    closeButton.onClick = [this] { if (onClose) onClose(); };
    addAndMakeVisible (closeButton);
}

BrowseView::~BrowseView() = default;

void BrowseView::resized()
{
    closeButton.setBounds (getBodyArea().removeFromBottom (32).removeFromRight (104));
}
} // namespace vantrel::ui::views
