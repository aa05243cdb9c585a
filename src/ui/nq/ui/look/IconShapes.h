#pragma once

#include "nq/ui/look/Icons.h"

/** The drawings of the icon set, in three groups by where they serve. Each adds the icon's areas to an
    empty path and returns false when the icon is not one of its group. */
namespace nq::ui
{

/** Documents, tracks, editing tools, window panels and the transport's first buttons (0 to 27). */
bool addProjectIcon (juce::Path& icon, Icon which);

/** Automation, track heights, clipboard, keyboard, plug-ins, markers and folders (28 to 55). */
bool addEditingIcon (juce::Path& icon, Icon which);

/** Transport extras, clip actions, zoom, routing and browsing (56 to 83). */
bool addClipIcon (juce::Path& icon, Icon which);

/** Upright scissors (the split tool); the cut icon tilts them. */
void addScissors (juce::Path& icon);

/** A loudspeaker with its cone to the right, on its own or with sound arcs or a cross. */
void addLoudspeaker (juce::Path& icon, float offsetX);

} // namespace nq::ui
