#include "ui/browser/BrowseView.h"

namespace vantrel::ui::views
{
BrowseView::BrowseView (VantrelAudioProcessor&, presenters::PresetCataloguePresenter&) : StandInPanel ("Presets")
{
    addCloseButton (onClose);
}

BrowseView::~BrowseView() = default;
} // namespace vantrel::ui::views
