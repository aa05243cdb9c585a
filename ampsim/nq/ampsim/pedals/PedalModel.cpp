#include "nq/ampsim/pedals/PedalModel.h"

#include <cmath>

namespace nq::ampsim
{
double PedalModel::knobValue (const Knob& knob, double position) noexcept
{
    // Written so that a NaN position lands on 0.
    const double p = position > 0.0 ? std::min (position, 1.0) : 0.0;
    if (knob.logarithmic && knob.minValue > 0.0)
        return knob.minValue * std::pow (knob.maxValue / knob.minValue, p);
    return knob.minValue + (knob.maxValue - knob.minValue) * p;
}
} // namespace nq::ampsim
