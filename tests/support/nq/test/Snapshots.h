#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace nq::test
{

/** Writes the image as "<name>.png" into the "snapshots" folder beside the test program (inside the
    build tree), for a person to look at; returns whether the file was written. What a snapshot must
    show is checked with the helpers below, not by looking. */
inline bool saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("snapshots");

    // Test programs run side by side: another may make the folder between the look and the mkdir.
    if (!folder.createDirectory() && !folder.isDirectory())
        return false;

    // Written beside its name and moved over it, so that a snapshot being looked at is never half a file.
    const auto file = folder.getChildFile (name + ".png");
    const auto written = folder.getNonexistentChildFile ("." + name, ".png.part", false);
    {
        juce::FileOutputStream out (written);
        juce::PNGImageFormat png;
        if (!out.openedOk() || !png.writeImageToStream (image, out) || (out.flush(), out.getStatus().failed()))
        {
            written.deleteFile();
            return false;
        }
    }
    return written.moveFileTo (file);
}

/** The image filled with one opaque colour, so that snapshots of light-on-dark drawings are readable. */
inline juce::Image makeBackdrop (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (colour);
    return image;
}

/** Whether some pixel of the region has nearly the colour, within `tolerance` in each channel (edges
    are smoothed and drawings from coarse data land a few pixels either way). */
inline bool hasColourNear (const juce::Image& image, juce::Rectangle<int> region, juce::Colour colour,
                           int tolerance = 8)
{
    auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    region = region.getIntersection (image.getBounds());
    for (int x = region.getX(); x < region.getRight(); ++x)
        for (int y = region.getY(); y < region.getBottom(); ++y)
        {
            const auto c = image.getPixelAt (x, y);
            if (close (c.getRed(), colour.getRed()) && close (c.getGreen(), colour.getGreen()) &&
                close (c.getBlue(), colour.getBlue()))
                return true;
        }
    return false;
}

/** The share of pixels in the area that differ from the colour at all. */
inline double shareDiffering (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return 0.0;
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing +=
                image.getPixelAt (x, y).getPixelARGB().getNativeARGB() != colour.getPixelARGB().getNativeARGB() ? 1 : 0;
    return (double)differing / (double)(area.getWidth() * area.getHeight());
}

/** The share of pixels in the area unlike its commonest colour: how much is drawn over whatever fills
    it (text on a button, lines on a panel). A view that paints nothing there gives 0. */
inline double inkShare (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return 0.0;
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];
    int commonest = 0;
    for (const auto& [colour, count] : counts)
        commonest = std::max (commonest, count);
    const auto all = area.getWidth() * area.getHeight();
    return (double)(all - commonest) / (double)all;
}

/** Pixels of the area that differ clearly (more than `tolerance` in some channel) between two pictures of
    the same view, so that a test can prove what one state draws and the other does not. */
inline int countChangedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area,
                               int tolerance = 24)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto gap =
                std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                            std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            changed += gap > tolerance ? 1 : 0;
        }
    return changed;
}

} // namespace nq::test
