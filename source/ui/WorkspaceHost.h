#pragma once

#include "ui/pages/FxPage.h"
#include "ui/pages/MacrosSlideOut.h"
#include "ui/pages/MatrixPage.h"
#include "ui/pages/PageServices.h"
#include "ui/pages/PhraseStrip.h"
#include "ui/pages/PlayOverlay.h"
#include "ui/pages/sound/SingleCanvasView.h"

#include <functional>
#include <memory>

class VantrelAudioProcessor;

namespace vantrel::ui::views
{
/** Holds the five pages, shows one at a time (with the phrase strip above the two pages that
    play patterns) and hands the keyboard focus to the page that is showing. */
class WorkspaceHost : public juce::Component
{
public:
    explicit WorkspaceHost (VantrelAudioProcessor& processor, const PageServices& services = {});
    ~WorkspaceHost() override;

    /** Shows a page (a MainPage value); nothing happens when it is already showing. */
    void setPage (int page);
    int getPage() const noexcept { return page; }
    void focusActivePage();
    /** The Sound page's filter cutoff control in this component's coordinates. */
    juce::Rectangle<int> cutoffTargetBounds() const;

    /** The component of a page, or null (no canvas, or a value outside 0..4). */
    juce::Component* getPageComponent (int page) const;
    widgets::PhraseStrip& getPhraseStrip() noexcept { return phraseStrip; }

    void resized() override;

private:
    void updateVisibility();

    std::unique_ptr<SingleCanvasView> canvas;
    widgets::MacrosSlideOut macros;
    widgets::PlayOverlay playOverlay;
    widgets::FxPage fxPage;

public:
    widgets::MatrixPage matrixPage;

private:
    widgets::PhraseStrip phraseStrip;
    int page = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceHost)
};
} // namespace vantrel::ui::views
