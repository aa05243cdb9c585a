#pragma once

#include "nq/plugins/ui3d/Scene.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace nq::wave::ui3d
{
/** A framework picture as material pixels: straight alpha; an invalid image gives one near-black
    pixel so a material never loses its picture. */
std::shared_ptr<const plugins::ui3d::ImageData> toImageData (const juce::Image& image);
/** The face of the captions printed on the panel. */
juce::Font smallFont (float size, bool bold);
} // namespace nq::wave::ui3d
