#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "targets/clap/ClapAbi.h"

#include <memory>

namespace vantrel::clap
{
/** The processor's editor embedded in a host's X11 window. Sizes towards the host are in physical
    pixels (the editor's size times the display scale the framework uses for its window); the
    editor's own resize limits and aspect ratio decide what the host may set, and a size the editor
    gives itself (its resizer, its scale setting) goes to the host as a resize request.
    Main thread only. */
class ClapEditorHost final : private juce::ComponentListener
{
public:
    /** Creates the processor's editor; check isValid() afterwards. */
    ClapEditorHost (juce::AudioProcessor& processor, const Host* host, const HostGui* hostGui);
    ~ClapEditorHost() override;

    bool isValid() const noexcept { return editor != nullptr; }
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    bool getSize (std::uint32_t& width, std::uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (GuiResizeHints& hints) const;
    bool adjustSize (std::uint32_t& width, std::uint32_t& height) const;
    bool setSize (std::uint32_t width, std::uint32_t height);
    bool setParent (unsigned long x11Window);
    bool show();
    bool hide();

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    double scale() const;
    juce::Point<int> constrainLogical (int width, int height) const;

    const Host* host;
    const HostGui* hostGui;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool hostIsResizing = false;
    juce::Point<int> agreedSize; // the last size the host set or accepted
};
} // namespace vantrel::clap
