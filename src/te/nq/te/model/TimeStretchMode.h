#pragma once

namespace nq::te::TimeStretcher
{
/** How a clip's audio is stretched. Stored as its number; numbers not named here are kept as they are. */
enum Mode
{
    disabled = 0,
    signalsmithDefault = 15 // the Signalsmith stretcher at its default preset
};

/** Whether a clip in this mode plays through the stretcher: every mode but `disabled`
    does, as mode 15 (a disabled clip is resampled, which moves its pitch with its speed). */
constexpr bool isStretching (Mode m) noexcept { return m != disabled; }
} // namespace nq::te::TimeStretcher
