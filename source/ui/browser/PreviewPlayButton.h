#pragma once

#include "corvel/widgets/IconButton.h"

namespace vantrel::ui::views
{
/** The detail panel's play button: play while a preview is possible, pause while one plays,
    disabled when the preset cannot be previewed. */
class PreviewPlayButton : public corvel::widgets::IconButton
{
public:
    PreviewPlayButton();

    /** 0 no preview possible, 1 ready, 2 playing. */
    void setPreviewState (int state);
    int getPreviewState() const noexcept { return previewState; }

private:
    int previewState = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewPlayButton)
};
} // namespace vantrel::ui::views
