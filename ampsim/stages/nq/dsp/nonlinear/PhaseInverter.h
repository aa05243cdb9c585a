#pragma once

#include "nq/dsp/nonlinear/TriodeDesign.h"

#include <vector>

namespace nq::dsp::nonlinear
{
/**
    The large-signal transfer of a long-tailed pair, tabulated: from the driver's output voltage to
    half the differential plate swing that drives the power tubes. Built once (allocates), then only
    read.
*/
class PhaseInverter
{
public:
    void build (const LongTailedPairDesign& design, const TriodeParameters& tube, double gridConductionVolts);

    /** The differential output for an input; writes the table's slope (0 at and beyond the ends). */
    float lookup (float x, float& slope) const noexcept;

    double getSmallSignalGain() const noexcept { return gain; }
    double getMaxSwingVolts() const noexcept { return maxSwing; }

    /** The current of one triode whose plate sits on the load line Vp(I) = Vb - R (I - I0). */
    double sideCurrent (double gridVolts, double cathodeVolts, double lineVolts, double lineAmps,
                        double loadOhms) const noexcept;

    /** Half the differential plate swing for an input on grid 1, grid 2 held at rest. */
    double solve (double x) const noexcept;

private:
    LongTailedPairDesign design;
    TriodeParameters tube;
    double conduction = 0.05;
    double restGridVolts = 0.0;
    double restAmps1 = 0.0, restAmps2 = 0.0;
    double restVolts1 = 0.0, restVolts2 = 0.0;
    double load1 = 0.0, load2 = 0.0;
    double gain = 0.0;
    double maxSwing = 0.0;
    std::vector<float> table;
    float halfRange = 1.0f;
    float step = 1.0f;
};
} // namespace nq::dsp::nonlinear
