#pragma once

#include "ui/StandInPanel.h"

#include <functional>

class VantrelAudioProcessor;

namespace vantrel::ui::presenters
{
class PresetCataloguePresenter;
}

namespace vantrel::ui::views
{
/** The preset browser overlay over the workspace. */
class BrowseView : public StandInPanel
{
public:
    BrowseView (VantrelAudioProcessor& processor, presenters::PresetCataloguePresenter& presenter);
    ~BrowseView() override;

    void refreshCatalogue() {}

    std::function<void()> onClose;
    /** Asks the editor to run the action once unsaved changes may be discarded. */
    std::function<void (std::function<void()>)> confirmPresetReplacement;
    std::function<void (const juce::String&)> onPresetLoaded;


private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseView)
};
} // namespace vantrel::ui::views
