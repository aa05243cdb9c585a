/*
 * Defines ARGB colours, opaque except for one translucent accent, as inline constants, so all
 * source files that include them share the same objects.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The suite's one dark palette, read directly by drawing code everywhere. */
namespace nq::plugins::ui::theme
{

inline const juce::Colour backgroundBase { 0xFF1A1B1E };
inline const juce::Colour backgroundPanel { 0xFF222327 };
inline const juce::Colour backgroundElevated { 0xFF2A2B30 };
inline const juce::Colour backgroundInput { 0xFF151618 };
inline const juce::Colour borderSubtle { 0xFF2E2F34 };
inline const juce::Colour borderStrong { 0xFF3C3D43 };
inline const juce::Colour textPrimary { 0xFFE8E8EA };
inline const juce::Colour textSecondary { 0xFF9A9BA3 };
inline const juce::Colour textDisabled { 0xFF5C5D64 };
inline const juce::Colour accent { 0xFF4F8CFF };
// The RGB of accent with alpha 0x33, 51 of 255, so 20 percent opaque. A change to accent has to be
// repeated here.
inline const juce::Colour accentSoft { 0x334F8CFF };
inline const juce::Colour record { 0xFFE5484D };
inline const juce::Colour solo { 0xFFF5A623 };
inline const juce::Colour mute { 0xFF8E8E93 };
inline const juce::Colour meterLow { 0xFF30C56A };
inline const juce::Colour meterMid { 0xFFE0C341 };
inline const juce::Colour meterHigh { 0xFFF08A24 };
// Equal to record but a separate constant, so changing one leaves the other.
inline const juce::Colour meterClip { 0xFFE5484D };
inline const juce::Colour gridBar { 0xFF3A3B41 };
inline const juce::Colour gridBeat { 0xFF2C2D32 };

} // namespace nq::plugins::ui::theme
