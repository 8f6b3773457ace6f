#include "ui/pages/sound/SingleCanvasView.h"

#include "processor/PluginProcessor.h"

namespace vantrel::ui::views
{
SingleCanvasView::SingleCanvasView (VantrelAudioProcessor& processor) : generic (processor)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (generic);
}

SingleCanvasView::~SingleCanvasView() = default;

void SingleCanvasView::resized() { generic.setBounds (getLocalBounds()); }
} // namespace vantrel::ui::views
