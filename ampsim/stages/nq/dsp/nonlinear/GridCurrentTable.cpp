/*
 * Fills the shared table at the first get() with TriodeStage's grid current and slope at equal
 * steps, and passes inputs beyond its end to TriodeStage directly.
 */
#include "nq/dsp/nonlinear/GridCurrentTable.h"

#include "nq/dsp/nonlinear/TriodeStage.h"

namespace nq::dsp::nonlinear
{
const GridCurrentTable& GridCurrentTable::get() noexcept
{
    static const GridCurrentTable table;
    return table;
}

GridCurrentTable::GridCurrentTable() noexcept
{
    for (std::size_t i = 0; i < entries; ++i)
        values[i] = TriodeStage::gridCurrent (lowest + (double)i * step, slopes[i]);
}

double GridCurrentTable::closedForm (double v, double& slope) noexcept { return TriodeStage::gridCurrent (v, slope); }
} // namespace nq::dsp::nonlinear
