#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{

/** Writes the image as "<name>.png" into the "snapshots" folder beside the test program (inside the
    build tree), for a person to look at; returns whether the file was written. */
inline bool saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("snapshots");

    if (!folder.createDirectory())
        return false;

    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

/** The image filled with one opaque colour, so that snapshots of light-on-dark drawings are readable. */
inline juce::Image makeBackdrop (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (colour);
    return image;
}

} // namespace nq::test
