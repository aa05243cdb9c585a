#pragma once

#include <optional>
#include <string_view>

namespace nq::sfz
{
/** The leading decimal number of an opcode value ("0.5", "-3", "1e2dB" gives
    100); nothing when there is none or when it is not finite. */
std::optional<double> parseNumber (std::string_view text) noexcept;

/** A key as a MIDI note: a number or a note name (c4 = 60, c#4, db4, C-1 = 0);
    nothing when neither reads. The result is not clamped. */
std::optional<int> parseKey (std::string_view text) noexcept;

/** Trims spaces, tabs and line ends from both sides. */
std::string_view trim (std::string_view text) noexcept;
} // namespace nq::sfz
