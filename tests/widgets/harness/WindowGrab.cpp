// The framework's X11 declarations (its display connection and its loaded Xlib functions).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "widgets/harness/WindowGrab.h"

#include <dlfcn.h>

namespace widgets_test
{
// Reads the window's pixels back from the X server while holding the framework's display lock. The
// XSync comes first so that requests already queued, the framework's own drawing among them, are
// processed before the read. Returns an invalid image when there is no peer, no display, no window
// attributes, a zero size or no XImage.
juce::Image grabWindow (juce::Component& onDesktop)
{
    auto* peer = onDesktop.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return {};

    auto* x11 = juce::X11Symbols::getInstance();
    const auto window = (::Window) peer->getNativeHandle();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    x11->xSync (display, False);
    ::XWindowAttributes attributes {};
    if (x11->xGetWindowAttributes (display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
        return {};
    auto* ximage = x11->xGetImage (display, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height,
                                   AllPlanes, ZPixmap);
    if (ximage == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    // Counts a channel mask's trailing zero bits, which is the shift that brings the channel down
    // to bit 0. A red mask of 0xff0000 gives 16; a zero mask gives 0.
    const auto shift = [] (unsigned long mask)
    {
        int bits = 0;
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++bits;
        }
        return bits;
    };
    const auto redShift = shift (ximage->red_mask), greenShift = shift (ximage->green_mask), blueShift = shift (ximage->blue_mask);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto value = ximage->f.get_pixel (ximage, x, y);
            // Each masked channel is shifted down and cast to 8 bits. The result is an opaque RGB
            // image, so the window's alpha plays no part.
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((value & ximage->red_mask) >> redShift),
                                                       (juce::uint8) ((value & ximage->green_mask) >> greenShift),
                                                       (juce::uint8) ((value & ximage->blue_mask) >> blueShift)));
        }
    // The XImage is freed once its pixels have been copied into the framework's image.
    x11->xDestroyImage (ximage);
    return image;
}
unsigned long nextDisplayRequest()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return 0;
    // Not among the framework's loaded Xlib functions; the library is loaded already.
    using NextRequest = unsigned long (*) (::Display*);
    // Looked up once and kept in a static. If the lookup yields null, every call returns 0, the
    // same as having no display.
    static const auto next = reinterpret_cast<NextRequest> (dlsym (dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL), "XNextRequest"));
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return next != nullptr ? next (display) : 0;
}
} // namespace widgets_test
