#pragma once

namespace nq::te
{
class Plugin;
}

namespace nq::services::instrumentOutputs
{
/** Trims a hosted instrument with several output buses to its main output, so a track
    hears only what a single stereo output carries. Anything else is left alone. */
void useMainOutputOnly (te::Plugin&);
} // namespace nq::services::instrumentOutputs
