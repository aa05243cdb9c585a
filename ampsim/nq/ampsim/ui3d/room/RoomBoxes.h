#pragma once

#include "nq/ampsim/ui3d/room/RoomScene.h"

namespace nq::ampsim::ui3d
{
/** Appends the labelled box of a node kind (or, with rack set, its one-unit rack panel without
    jacks) in the box's local space, standing on y = 0, and writes its bounds. */
void buildBox (std::vector<Node>& nodes, RoomScene::Kind kind, const juce::String& label, Vec3& min, Vec3& max,
               bool rack);

/** The label picture: `height` x 256 pixels, the text in the colour, bold, fitted on one line. */
juce::Image labelImage (const juce::String& text, int height, juce::Colour colour, float fontHeight,
                        float minimumScale);
} // namespace nq::ampsim::ui3d
