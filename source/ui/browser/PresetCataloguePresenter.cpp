#include "ui/browser/PresetCataloguePresenter.h"

namespace vantrel::ui::presenters
{
PresetCataloguePresenter::PresetCataloguePresenter (const vantrel::PresetManifest& m) : manifest (m)
{
    juce::ignoreUnused (manifest);
}

PresetCataloguePresenter::~PresetCataloguePresenter() = default;
} // namespace vantrel::ui::presenters
