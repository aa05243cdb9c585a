#pragma once

#include "nq/ampsim/Module.h"

namespace nq::ampsim::routing
{
/** One input of a mixer: left (or mono) samples, null when unconnected; right samples, null when mono. */
struct MixSource
{
    const float* left = nullptr;
    const float* right = nullptr;
};

/** A module that mix steps call: sums two paths into one stereo pair. The plan never calls its
    process. The outputs may be the buffers of either input. Audio thread, no allocation. */
class MixingModule : public Module
{
public:
    virtual void mix (MixSource a, MixSource b, float* left, float* right, int numSamples) noexcept = 0;
};

/** A module that pan steps call: places a path in the stereo image in place. With stereo off the left
    buffer holds the mono input and the right one is only written. Audio thread, no allocation. */
class PanningModule : public Module
{
public:
    virtual void pan (float* left, float* right, bool stereo, int numSamples) noexcept = 0;
};
} // namespace nq::ampsim::routing
