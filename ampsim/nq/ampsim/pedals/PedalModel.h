#pragma once

namespace nq::ampsim
{
/** The compiled description of a pedal from the Effect Builder, held by value. The builder that
    fills it is not available yet, so it carries nothing. */
struct PedalModel
{
    bool operator== (const PedalModel&) const = default;
};
} // namespace nq::ampsim
