// The framework's X11 window system, as its own plug-in wrappers reach it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "targets/clap/ClapEditorHost.h"

#include <cmath>

namespace vantrel::clap
{
namespace
{
std::uint32_t toPhysical (int logical, double scale)
{
    return static_cast<std::uint32_t> (std::max (1L, std::lround (logical * scale)));
}

int toLogical (std::uint32_t physical, double scale)
{
    return static_cast<int> (std::max (1L, std::lround (physical / scale)));
}

/** Sends the framework's queued X requests now. The framework flushes when it paints or reads
    events, but mapping, unmapping, moving and destroying a window paint nothing, and the host's
    loop may have no event for it for a long time. */
void flushWindowSystem()
{
    if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
    {
        if (auto* display = windowSystem->getDisplay())
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xFlush (display);
        }
    }
}
} // namespace

ClapEditorHost::ClapEditorHost (juce::AudioProcessor& processor, const Host* h, const HostGui* g)
    : host (h), hostGui (g)
{
    editor.reset (processor.createEditorIfNeeded());
    if (editor != nullptr)
    {
        agreedSize = { editor->getWidth(), editor->getHeight() };
        editor->addComponentListener (this);
    }
}

ClapEditorHost::~ClapEditorHost()
{
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        editor->setVisible (false);
        editor->removeFromDesktop();
        editor.reset();
        flushWindowSystem();
    }
}

double ClapEditorHost::scale() const
{
    // The framework sizes its X11 window in physical pixels: the component's size times the scale
    // of the display it is on.
    if (auto* peer = editor->getPeer())
        return juce::jmax (0.25, peer->getPlatformScaleFactor());

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return juce::jmax (0.25, display->scale);

    return 1.0;
}

juce::Point<int> ClapEditorHost::constrainLogical (int width, int height) const
{
    if (! editor->isResizable())
        return { editor->getWidth(), editor->getHeight() };

    if (auto* constrainer = editor->getConstrainer())
    {
        width = juce::jlimit (constrainer->getMinimumWidth(), constrainer->getMaximumWidth(), width);
        height = juce::jlimit (constrainer->getMinimumHeight(), constrainer->getMaximumHeight(), height);

        if (const auto ratio = constrainer->getFixedAspectRatio(); ratio > 0.0)
        {
            // Keep the width the host asked for where the limits allow, and follow with the height.
            height = juce::roundToInt (width / ratio);
            if (height < constrainer->getMinimumHeight() || height > constrainer->getMaximumHeight())
            {
                height = juce::jlimit (constrainer->getMinimumHeight(), constrainer->getMaximumHeight(), height);
                width = juce::roundToInt (height * ratio);
            }
        }
    }

    return { juce::jmax (1, width), juce::jmax (1, height) };
}

bool ClapEditorHost::getSize (std::uint32_t& width, std::uint32_t& height) const
{
    const auto s = scale();
    width = toPhysical (editor->getWidth(), s);
    height = toPhysical (editor->getHeight(), s);
    return true;
}

bool ClapEditorHost::canResize() const { return editor->isResizable(); }

bool ClapEditorHost::getResizeHints (GuiResizeHints& hints) const
{
    const bool resizable = editor->isResizable();
    hints.canResizeHorizontally = resizable;
    hints.canResizeVertically = resizable;
    hints.preserveAspectRatio = false;
    hints.aspectRatioWidth = 0;
    hints.aspectRatioHeight = 0;

    if (auto* constrainer = editor->getConstrainer(); resizable && constrainer != nullptr)
    {
        if (const auto ratio = constrainer->getFixedAspectRatio(); ratio > 0.0)
        {
            hints.preserveAspectRatio = true;
            hints.aspectRatioWidth = static_cast<std::uint32_t> (std::lround (ratio * 1000.0));
            hints.aspectRatioHeight = 1000;
        }
    }
    return true;
}

bool ClapEditorHost::adjustSize (std::uint32_t& width, std::uint32_t& height) const
{
    const auto s = scale();
    const auto size = constrainLogical (toLogical (width, s), toLogical (height, s));
    width = toPhysical (size.x, s);
    height = toPhysical (size.y, s);
    return true;
}

bool ClapEditorHost::setSize (std::uint32_t width, std::uint32_t height)
{
    const auto s = scale();
    const auto size = constrainLogical (toLogical (width, s), toLogical (height, s));

    const juce::ScopedValueSetter<bool> resizing (hostIsResizing, true);
    editor->setSize (size.x, size.y);
    agreedSize = size;
    flushWindowSystem();
    return true;
}

bool ClapEditorHost::setParent (unsigned long x11Window)
{
    if (x11Window == 0)
        return false;

    editor->setOpaque (true);
    editor->addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (x11Window)));
    editor->setVisible (true);
    flushWindowSystem();
    return editor->getPeer() != nullptr;
}

bool ClapEditorHost::show()
{
    editor->setVisible (true);
    flushWindowSystem();
    return true;
}

bool ClapEditorHost::hide()
{
    editor->setVisible (false);
    flushWindowSystem();
    return true;
}

void ClapEditorHost::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Sizes the host set are already the host's; sizes the editor chose itself are requests, once
    // it is in the host's window (before that the host asks for the size anyway).
    if (! wasResized || hostIsResizing)
        return;

    if (editor->getPeer() == nullptr)
    {
        agreedSize = { editor->getWidth(), editor->getHeight() };
        return;
    }

    const auto s = scale();
    const bool accepted = hostGui != nullptr && hostGui->requestResize != nullptr
                          && hostGui->requestResize (host, toPhysical (editor->getWidth(), s), toPhysical (editor->getHeight(), s));

    if (accepted)
    {
        agreedSize = { editor->getWidth(), editor->getHeight() };
        return;
    }

    // A host that keeps its window as it is gets the editor back at the size it has room for.
    const juce::ScopedValueSetter<bool> resizing (hostIsResizing, true);
    editor->setSize (agreedSize.x, agreedSize.y);
    flushWindowSystem();
}
} // namespace vantrel::clap
