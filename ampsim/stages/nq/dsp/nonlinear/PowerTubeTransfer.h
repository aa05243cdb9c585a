#pragma once

#include "nq/dsp/nonlinear/PentodeParameters.h"
#include "nq/dsp/nonlinear/PowerStageDesign.h"

#include <vector>

namespace nq::dsp::nonlinear
{
/**
    The output tubes' static behaviour: Koren's pentode equations with each tube's deviation, and,
    once built, the output current and cathode current tabulated against grid drive and bias shift
    (8 shift slices of 1024 drive points), normalised to the current with one grid at 0 V.
*/
class PowerTubeTransfer
{
public:
    static double plateCurrent (double gridVolts, double plateVolts, double screenVolts, const PentodeParameters& p,
                                const TubeDeviation& d) noexcept;
    static double screenCurrent (double gridVolts, double screenVolts, const PentodeParameters& p,
                                 const TubeDeviation& d) noexcept;

    /** Solves the bias and fills both tables. Allocates. */
    void build (const PowerStageDesign& design);

    /** The output current in A at a drive and bias shift; writes the total cathode current. */
    double solveOutputCurrent (double driveVolts, double shiftVolts, double& cathodeAmps) const noexcept;

    /** The normalised output current; writes the slope per volt of drive. */
    float lookup (float drive, float shift, float& slope) const noexcept;

    /** The normalised change of the total cathode current from idle. */
    float cathodeCurrentChange (float drive, float shift) const noexcept;

    double getIdleCurrentPerTube() const noexcept { return idlePerTube; }
    double getIdleCurrentTotal() const noexcept { return idleTotal; }
    double getReferenceCurrent() const noexcept { return reference; }
    double getBiasVolts() const noexcept { return design.biasVolts; }
    float getDriveRange() const noexcept { return driveRange; }
    float getMaxShift() const noexcept { return maxShift; }
    const PowerStageDesign& getDesign() const noexcept { return design; }

private:
    struct Cell
    {
        std::size_t slice = 0, index = 0;
        float sliceFraction = 0.0f, indexFraction = 0.0f;
    };
    Cell cellFor (float drive, float shift) const noexcept;
    double limited (double gridVolts) const noexcept;
    const TubeDeviation& deviation (int tube) const noexcept;

    PowerStageDesign design;
    std::vector<float> outputTable;
    std::vector<float> cathodeTable;
    float driveRange = 1.0f, driveStep = 1.0f, maxShift = 0.0f, shiftStep = 1.0f;
    double idlePerTube = 0.0, reference = 1e-6, standing = 0.0, idleTotal = 0.0;
};
} // namespace nq::dsp::nonlinear
