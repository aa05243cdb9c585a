#pragma once

namespace nq::te::TimeStretcher
{
/** How a clip's audio is stretched. Stored as its number; numbers not named here are kept as they are. */
enum Mode
{
    disabled = 0,
    signalsmithDefault = 15 // the Signalsmith stretcher at its default preset
};
} // namespace nq::te::TimeStretcher
