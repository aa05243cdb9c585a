/*
 * Copies the whole X root window into a row-by-row array of opaque ARGB pixels over a connection
 * opened for that one call. If the display cannot be opened or the image cannot be read, the
 * result is returned as it was constructed, with no pixels added.
 */
#include "nq/test/ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace nq::test
{
ScreenPixels captureScreen()
{
    ScreenPixels pixels;
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return pixels;
    XSync (display, False);
    const auto root = DefaultRootWindow (display);
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, root, &attributes);
    if (auto* image = XGetImage (display, root, 0, 0, static_cast<unsigned> (attributes.width),
                                 static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap))
    {
        pixels.width = attributes.width;
        pixels.height = attributes.height;
        pixels.argb.reserve (static_cast<size_t> (pixels.width) * static_cast<size_t> (pixels.height));
        // Pixel (x, y) ends up at index y * width + x. The top byte is forced to 0xff because only
        // the low 24 bits of the X pixel are kept.
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                pixels.argb.push_back (0xff000000u | static_cast<std::uint32_t> (XGetPixel (image, x, y) & 0xffffffu));
        XDestroyImage (image);
    }
    XCloseDisplay (display);
    return pixels;
}
} // namespace nq::test
