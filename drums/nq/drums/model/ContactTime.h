#pragma once

#include "nq/drums/kit/Catalogs.h"

namespace nq::drums
{
/** How long a stick or beater stays on what it hits, and how that shapes the stroke's spectrum.
    Used to adapt recordings made with one stick to another. */
struct ContactTime
{
    /** The duration of the stick's contact with a head, in seconds. */
    static double contactSeconds (const StickData& stick) noexcept;
    /** The relative level of a contact of that duration at a frequency. */
    static double contactLevel (double frequency, double contactSeconds) noexcept;
};
} // namespace nq::drums
