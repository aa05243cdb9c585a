#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace nq::ui
{
/** The id of the first colour item; the sixteen palette colours follow in palette order. */
inline constexpr int firstColourItemId = 100;

/** The "Color" submenu of the track and folder headers: "Color 1" to "Color 16", each with a
    square of its palette colour; the item of the ticked colour, when it is one of them, is ticked. */
juce::PopupMenu makeTrackColourMenu (std::optional<juce::Colour> ticked);

/** The palette colour of a menu result of 100 and above. */
juce::Colour trackColourForItem (int itemId);
} // namespace nq::ui
