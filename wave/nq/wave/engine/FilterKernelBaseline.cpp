// Built for plain x86-64, where the compiler splits a vector of eight models into far slower pieces than
// twice four: the lanes run four to a vector, in two halves.
#include "nq/wave/engine/FilterKernel.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

// The body's own includes are made above, so the namespace wraps only its definitions.
namespace narrow
{
#define NQ_FILTER_LANES 4
#include "nq/wave/engine/FilterKernelBody.h"
} // namespace narrow

namespace nq::wave::engine
{
void processFilterLanesBaseline (FilterLanes& lanes) noexcept
{
    constexpr std::size_t half = FilterLanes::width / 2;
    narrow::runLanes (lanes);
    FilterLanes upper;
    bool any = false;
    for (std::size_t lane = 0; lane < half; ++lane)
    {
        upper.models[lane] = lanes.models[half + lane];
        upper.input[lane] = lanes.input[half + lane];
        upper.cutoffBias[lane] = lanes.cutoffBias[half + lane];
        upper.resonanceBias[lane] = lanes.resonanceBias[half + lane];
        upper.output[lane] = lanes.output[half + lane];
        any = any || upper.models[lane] != nullptr;
    }
    if (!any)
        return;
    upper.length = lanes.length;
    narrow::runLanes (upper);
    for (std::size_t j = 0; j < 5; ++j)
        for (std::size_t lane = 0; lane < half; ++lane)
            lanes.activity[j][half + lane] = upper.activity[j][lane];
}
} // namespace nq::wave::engine
