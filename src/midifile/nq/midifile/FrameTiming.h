#pragma once

#include <optional>

namespace nq::midifile
{
/** True when a MIDI file's time division counts frames (SMPTE) rather than ticks per quarter note. */
constexpr bool isFrameTiming (short timeFormat) noexcept { return timeFormat < 0; }

/** The frame rate code of a frame-timed division (its negative high byte): 24, 25, 29 or 30 in files that follow the
    standard. */
constexpr int frameRateCode (short timeFormat) noexcept
{
    return -static_cast<int> (static_cast<signed char> ((timeFormat >> 8) & 0xff));
}

/** Ticks per second of a frame-timed division: frames per second times ticks per frame, where code 29
    is 30 drop-frame, which runs at 29.97 frames a second. Nothing for a rate the standard does not
    know, for no ticks per frame, or for a division in ticks per quarter note. */
constexpr std::optional<double> frameTicksPerSecond (short timeFormat) noexcept
{
    if (!isFrameTiming (timeFormat))
        return std::nullopt;
    const int code = frameRateCode (timeFormat);
    const int ticksPerFrame = timeFormat & 0xff;
    if (ticksPerFrame <= 0 || (code != 24 && code != 25 && code != 29 && code != 30))
        return std::nullopt;
    const double framesPerSecond = code == 29 ? 30000.0 / 1001.0 : static_cast<double> (code);
    return framesPerSecond * ticksPerFrame;
}
} // namespace nq::midifile
