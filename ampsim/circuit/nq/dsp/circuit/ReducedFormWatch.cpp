// The check a sample of a form with many op-amps makes of them all: each op-amp's input drive and
// inner voltage against its bounds, four op-amps at a time. A phaser's dozen op-amps cost more in
// checks one by one than its devices' exponentials.
#include "nq/dsp/circuit/ReducedForm.h"

#include "nq/dsp/circuit/ReducedFormKernels.h"

#include <immintrin.h>
#include <bit>
#include <cmath>
#include <limits>

namespace nq::dsp::circuit
{
namespace
{
constexpr std::size_t pairWidth = 4;

// A group's runs of four lanes: for the drive and then the inner value each lane's row, its source's
// column, the mask that keeps that source (none where the value is its row's alone) and the scale
// of the sum; then the pair's drive scale and its two limits.
enum Run : std::size_t
{
    driveRow,
    driveColumn,
    driveKeep,
    driveRead,
    innerRow,
    innerColumn,
    innerKeep,
    innerRead,
    driveScale,
    driveLimit,
    innerLimit,
    runs
};
constexpr std::size_t groupSize = runs * pairWidth;

/** A group's run of four lanes. */
__attribute__ ((target ("avx2"))) inline __m256i lanesOf (const std::uint64_t* g, std::size_t r) noexcept
{
    return _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (g + r * pairWidth));
}

// Each lane as watchedValue reads it, (row + kept source) x scale, where a value that is its row's
// alone adds a +0 and scales by 1: the same magnitude, the same comparisons.
__attribute__ ((target ("avx2"))) inline __m256d readLanes (const std::uint64_t* g, std::size_t first,
                                                            const double* value, const double* source) noexcept
{
    const __m256d a = _mm256_i64gather_pd (value, lanesOf (g, first), 8);
    const __m256d s = _mm256_i64gather_pd (source, lanesOf (g, first + 1), 8);
    const __m256d b = _mm256_and_pd (s, _mm256_castsi256_pd (lanesOf (g, first + 2)));
    return _mm256_mul_pd (_mm256_add_pd (a, b), _mm256_castsi256_pd (lanesOf (g, first + 3)));
}

__attribute__ ((target ("avx2"))) bool pairsInsideAvx2 (const std::uint64_t* g, std::size_t groups, const double* value,
                                                        const double* source) noexcept
{
    const __m256d magnitude = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffll));
    for (std::size_t k = 0; k < groups; ++k, g += groupSize)
    {
        const __m256d scale = _mm256_castsi256_pd (lanesOf (g, driveScale));
        const __m256d drive =
            _mm256_and_pd (_mm256_mul_pd (scale, readLanes (g, Run::driveRow, value, source)), magnitude);
        const __m256d inner = _mm256_and_pd (readLanes (g, Run::innerRow, value, source), magnitude);
        const __m256d inside =
            _mm256_and_pd (_mm256_cmp_pd (drive, _mm256_castsi256_pd (lanesOf (g, driveLimit)), _CMP_LE_OQ),
                           _mm256_cmp_pd (inner, _mm256_castsi256_pd (lanesOf (g, innerLimit)), _CMP_LE_OQ));
        if (_mm256_movemask_pd (inside) != 0xf)
            return false;
    }
    return true;
}

bool pairsInsidePlain (const std::uint64_t* g, std::size_t groups, const double* value, const double* source) noexcept
{
    const auto real = [] (std::uint64_t bits) noexcept { return std::bit_cast<double> (bits); };
    for (std::size_t k = 0; k < groups; ++k, g += groupSize)
        for (std::size_t lane = 0; lane < pairWidth; ++lane)
        {
            const auto read = [&] (std::size_t first) noexcept
            {
                const auto at = [&] (std::size_t r) noexcept { return g[(first + r) * pairWidth + lane]; };
                const double own = value[at (0)];
                return at (2) != 0 ? (own + source[at (1)]) * real (at (3)) : own;
            };
            const double drive = std::abs (real (g[driveScale * pairWidth + lane]) * read (Run::driveRow));
            const double inner = std::abs (read (Run::innerRow));
            if (!(drive <= real (g[driveLimit * pairWidth + lane]) && inner <= real (g[innerLimit * pairWidth + lane])))
                return false;
        }
    return true;
}

} // namespace

void ReducedForm::listPairReads (bool wide)
{
    static const bool avx2 = formkernels::processorRunsAvx2();
    pairCheck = avx2 && wide ? &pairsInsideAvx2 : &pairsInsidePlain;
    const std::size_t pairs = watchedRead.size() / 2;
    pairGroupCount = (pairs + pairWidth - 1) / pairWidth;
    // The lanes past the pairs read the first row alone, and keep to any bound.
    pairGroups.assign (pairGroupCount * groupSize, 0);
    pairBounds.assign (pairs,
                       { 0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() });
    for (std::size_t k = 0; k < pairGroupCount * pairWidth; ++k)
    {
        auto* g = pairGroups.data() + k / pairWidth * groupSize + k % pairWidth;
        for (const std::size_t half : { std::size_t { 0 }, std::size_t { 1 } })
        {
            auto* r = g + half * (Run::innerRow - Run::driveRow) * pairWidth;
            r[Run::driveRead * pairWidth] = std::bit_cast<std::uint64_t> (1.0);
            if (k >= pairs)
                continue;
            const auto& w = watchedRead[2 * k + half];
            r[Run::driveRow * pairWidth] = w.row;
            r[Run::driveColumn * pairWidth] = w.fromState ? w.column : 0;
            r[Run::driveKeep * pairWidth] = w.fromState ? ~std::uint64_t {} : 0;
            r[Run::driveRead * pairWidth] = std::bit_cast<std::uint64_t> (w.fromState ? w.scale : 1.0);
        }
        g[Run::driveLimit * pairWidth] = g[Run::innerLimit * pairWidth] =
            std::bit_cast<std::uint64_t> (std::numeric_limits<double>::infinity());
    }
}

void ReducedForm::setPairBounds (std::size_t pair, double scale, double limit, double innerBound) noexcept
{
    if (pair >= pairGroupCount * pairWidth)
        return;
    auto* g = pairGroups.data() + pair / pairWidth * groupSize + pair % pairWidth;
    if (pair < pairBounds.size())
        pairBounds[pair] = { scale, limit, innerBound };
    g[Run::driveScale * pairWidth] = std::bit_cast<std::uint64_t> (scale);
    g[Run::driveLimit * pairWidth] = std::bit_cast<std::uint64_t> (limit);
    g[Run::innerLimit * pairWidth] = std::bit_cast<std::uint64_t> (innerBound);
}

bool ReducedForm::watchedPairsInside() const noexcept
{
    return pairCheck (pairGroups.data(), pairGroupCount, value.data(), sourceSlots.data() + sourceAt);
}
} // namespace nq::dsp::circuit
