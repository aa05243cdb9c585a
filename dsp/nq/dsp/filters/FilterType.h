#pragma once

#include <cstdint>

namespace nq::dsp::filters
{
/** The kinds of second-order section the library designs; the numbers are
    stored in files, so they never change. */
enum class FilterType : std::int32_t
{
    lowPass = 0,
    highPass = 1,
    bandPass = 2,
    notch = 3,
    peak = 4,
    lowShelf = 5,
    highShelf = 6,
    allPass = 7
};
} // namespace nq::dsp::filters
