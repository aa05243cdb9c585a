#include "nq/dsp/convolution/PartitionedConvolution.h"

#include "nq/dsp/core/LaneMath.h"

#include <algorithm>
#include <atomic>
#include <bit>

namespace nq::dsp::convolution
{
namespace
{
bool processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

// Written at load and by tests between runs; relaxed is enough for a function choice.
std::atomic<KernelPath> activePath { processorHasAvx2() ? KernelPath::avx2 : KernelPath::baseline };

#pragma GCC diagnostic ignored "-Wpsabi"
using lanes::Lanes;
using lanes::load;
using lanes::store;

/** y += x h over K bins, split complex; eight bins at a time, written out since the compiler stays scalar. */
[[gnu::always_inline]] inline void multiplyAddBody (const float* xr, const float* xi, const float* hr, const float* hi,
                                                    float* yr, float* yi, std::size_t K) noexcept
{
    std::size_t k = 0;
    for (; k + 8 <= K; k += 8)
    {
        const Lanes a = load (xr + k), b = load (xi + k), c = load (hr + k), d = load (hi + k);
        store (yr + k, load (yr + k) + a * c - b * d);
        store (yi + k, load (yi + k) + a * d + b * c);
    }
    for (; k < K; ++k)
    {
        yr[k] += xr[k] * hr[k] - xi[k] * hi[k];
        yi[k] += xr[k] * hi[k] + xi[k] * hr[k];
    }
}

/** The spectra of one channel's products: partition j's input x[j] times its response h[j]. */
struct Products
{
    const float* const* xRe;
    const float* const* xIm;
    const float* const* hRe;
    const float* const* hIm;
    std::size_t count;
};

/** Bins 0 to whole of y = y (or 0 when first) plus partitions j0..j0+J-1's products, added in the order of j.
    The J partitions' pointers stay in registers across the bins: read from the tables at every bin, they
    were as many loads again as the spectra. */
template <std::size_t J>
[[gnu::always_inline]] inline void sumSomeProducts (const Products& v, std::size_t j0, bool first, float* yr, float* yi,
                                                    std::size_t whole) noexcept
{
    const float* xr[J];
    const float* xi[J];
    const float* hr[J];
    const float* hi[J];
    for (std::size_t j = 0; j < J; ++j)
    {
        xr[j] = v.xRe[j0 + j];
        xi[j] = v.xIm[j0 + j];
        hr[j] = v.hRe[j0 + j];
        hi[j] = v.hIm[j0 + j];
    }
    for (std::size_t k = 0; k < whole; k += 8)
    {
        Lanes accRe = first ? Lanes {} : load (yr + k);
        Lanes accIm = first ? Lanes {} : load (yi + k);
#pragma GCC unroll 4
        for (std::size_t j = 0; j < J; ++j)
        {
            const Lanes a = load (xr[j] + k), b = load (xi[j] + k), c = load (hr[j] + k), d = load (hi[j] + k);
            accRe = accRe + a * c - b * d;
            accIm = accIm + a * d + b * c;
        }
        store (yr + k, accRe);
        store (yi + k, accIm);
    }
}

/** y = the sum over j of x[j] h[j], added in the order of j. Four partitions at a time meet in registers,
    so y goes through memory once per four instead of once per partition, while the reads stay few enough
    streams for the prefetcher; each bin adds exactly as multiplyAddBody into a cleared y does. */
[[gnu::always_inline]] inline void sumProductsBody (const Products& v, float* yr, float* yi, std::size_t K) noexcept
{
    constexpr std::size_t together = 4;
    if (v.count == 0)
    {
        std::fill (yr, yr + K, 0.0f);
        std::fill (yi, yi + K, 0.0f);
        return;
    }
    const std::size_t whole = K / 8 * 8;
    for (std::size_t j0 = 0; j0 < v.count; j0 += together)
    {
        const bool first = j0 == 0;
        switch (std::min (v.count - j0, together))
        {
            case 1: sumSomeProducts<1> (v, j0, first, yr, yi, whole); break;
            case 2: sumSomeProducts<2> (v, j0, first, yr, yi, whole); break;
            case 3: sumSomeProducts<3> (v, j0, first, yr, yi, whole); break;
            default: sumSomeProducts<4> (v, j0, first, yr, yi, whole); break;
        }
    }
    std::fill (yr + whole, yr + K, 0.0f);
    std::fill (yi + whole, yi + K, 0.0f);
    for (std::size_t j = 0; j < v.count; ++j)
        multiplyAddBody (v.xRe[j] + whole, v.xIm[j] + whole, v.hRe[j] + whole, v.hIm[j] + whole, yr + whole, yi + whole,
                         K - whole);
}

void multiplyAddBaseline (const float* xr, const float* xi, const float* hr, const float* hi, float* yr, float* yi,
                          std::size_t K) noexcept
{
    multiplyAddBody (xr, xi, hr, hi, yr, yi, K);
}

[[gnu::target ("avx2,fma")]] void multiplyAddAvx2 (const float* xr, const float* xi, const float* hr, const float* hi,
                                                   float* yr, float* yi, std::size_t K) noexcept
{
    multiplyAddBody (xr, xi, hr, hi, yr, yi, K);
}

void sumProductsBaseline (const Products& v, float* yr, float* yi, std::size_t K) noexcept
{
    sumProductsBody (v, yr, yi, K);
}

[[gnu::target ("avx2,fma")]] void sumProductsAvx2 (const Products& v, float* yr, float* yi, std::size_t K) noexcept
{
    sumProductsBody (v, yr, yi, K);
}

void multiplyAdd (const float* xr, const float* xi, const float* hr, const float* hi, float* yr, float* yi,
                  std::size_t K) noexcept
{
    if (currentKernelPath() == KernelPath::avx2)
        multiplyAddAvx2 (xr, xi, hr, hi, yr, yi, K);
    else
        multiplyAddBaseline (xr, xi, hr, hi, yr, yi, K);
}

void sumProducts (const Products& v, float* yr, float* yi, std::size_t K) noexcept
{
    if (currentKernelPath() == KernelPath::avx2)
        sumProductsAvx2 (v, yr, yi, K);
    else
        sumProductsBaseline (v, yr, yi, K);
}

float sampleAt (std::span<const float> x, std::size_t i) noexcept { return i < x.size() ? x[i] : 0.0f; }

/** v with its eight lanes in reverse order. */
[[gnu::always_inline]] inline Lanes reversed (Lanes v) noexcept
{
    return __builtin_shufflevector (v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

/** A transform of N points in bit-reversed order, and both channels' spectra of K = N/2 + 1 bins. */
template <typename Bin>
struct BinsView
{
    float* workRe;
    float* workIm;
    Bin* leftRe;
    Bin* leftIm;
    Bin* rightRe;
    Bin* rightIm;
    std::size_t N;
};

/** Bit-reversed storage keeps the bins of each octave of positions [o, 2o) from o/2 + 1 on, positions o to
    o + o/2 - 1 in a row, with their mirrors at 2o - 1 down to o + o/2: from o = 16 on, eight bins at a time
    with one reversal of their mirrors. Each bin computes exactly as one at a time. */
constexpr std::size_t firstWholeOctave = 16;

/** X and the conjugate of its mirror X': the left channel is (X + conj X') / 2, the right (X - conj X') / 2i. */
[[gnu::always_inline]] inline void splitBinsBody (const BinsView<float>& v) noexcept
{
    for (std::size_t octave = firstWholeOctave; octave < v.N; octave *= 2)
        for (std::size_t r = 0; r < octave / 2; r += 8)
        {
            const std::size_t p = octave + r, m = 2 * octave - 8 - r, k = octave / 2 + 1 + r;
            const Lanes xr = load (v.workRe + p), xi = load (v.workIm + p);
            const Lanes mr = reversed (load (v.workRe + m)), mi = -reversed (load (v.workIm + m));
            store (v.leftRe + k, 0.5f * (xr + mr));
            store (v.leftIm + k, 0.5f * (xi + mi));
            store (v.rightRe + k, 0.5f * (xi - mi));
            store (v.rightIm + k, -0.5f * (xr - mr));
        }
}

/** Left plus i times right, each half of a real signal's spectrum, into bit-reversed storage (see splitBinsBody). */
[[gnu::always_inline]] inline void joinBinsBody (const BinsView<const float>& v) noexcept
{
    for (std::size_t octave = firstWholeOctave; octave < v.N; octave *= 2)
        for (std::size_t r = 0; r < octave / 2; r += 8)
        {
            const std::size_t p = octave + r, m = 2 * octave - 8 - r, k = octave / 2 + 1 + r;
            const Lanes lr = load (v.leftRe + k), li = load (v.leftIm + k), rr = load (v.rightRe + k),
                        ri = load (v.rightIm + k);
            store (v.workRe + p, lr - ri);
            store (v.workIm + p, li + rr);
            store (v.workRe + m, reversed (lr + ri));
            store (v.workIm + m, reversed (rr - li));
        }
}

void splitBinsBaseline (const BinsView<float>& v) noexcept { splitBinsBody (v); }

[[gnu::target ("avx2,fma")]] void splitBinsAvx2 (const BinsView<float>& v) noexcept { splitBinsBody (v); }

void joinBinsBaseline (const BinsView<const float>& v) noexcept { joinBinsBody (v); }

[[gnu::target ("avx2,fma")]] void joinBinsAvx2 (const BinsView<const float>& v) noexcept { joinBinsBody (v); }
} // namespace

KernelPath detectedKernelPath() noexcept { return processorHasAvx2() ? KernelPath::avx2 : KernelPath::baseline; }

KernelPath useKernelPath (KernelPath path) noexcept
{
    if (path == KernelPath::avx2 && !processorHasAvx2())
        path = KernelPath::baseline;
    activePath.store (path, std::memory_order_relaxed);
    return path;
}

KernelPath currentKernelPath() noexcept { return activePath.load (std::memory_order_relaxed); }

PartitionedConvolution::Level::Level (std::span<const float> left, std::span<const float> right, std::size_t offset,
                                      std::size_t length, std::size_t block)
    : B (block), N (2 * block), K (block + 1), partitions (std::max<std::size_t> (1, (length + block - 1) / block)),
      fft (2 * block), workRe (2 * block), workIm (2 * block)
{
    for (std::size_t c = 0; c < 2; ++c)
    {
        window[c].assign (N, 0.0f);
        hRe[c].assign (partitions * K, 0.0f);
        hIm[c].assign (partitions * K, 0.0f);
        xRe[c].assign (partitions * K, 0.0f);
        xIm[c].assign (partitions * K, 0.0f);
        sumRe[c].assign (K, 0.0f);
        sumIm[c].assign (K, 0.0f);
        out[c].assign (B, 0.0f);
    }
    for (auto* table : { &productXRe, &productXIm, &productHRe, &productHIm })
        table->assign (partitions, nullptr);
    // The spectra keep their K bins in the transform's bit-reversed order: positions 0 and 1 (bins 0 and
    // N/2), then the first half of every octave of positions, whose mirrors fill the octave's second half.
    binPosition.push_back (0);
    binPosition.push_back (1);
    for (std::size_t octave = 2; octave < N; octave *= 2)
        for (std::size_t p = octave; p < octave + octave / 2; ++p)
            binPosition.push_back ((std::uint32_t)p);
    for (const auto p : binPosition)
        mirrorPosition.push_back ((std::uint32_t)SplitFft::mirrorOf (p));
    // Each partition's spectrum, taken through the same packed transform as the signal.
    for (std::size_t p = 0; p < partitions; ++p)
    {
        std::fill (window[0].begin(), window[0].end(), 0.0f);
        std::fill (window[1].begin(), window[1].end(), 0.0f);
        for (std::size_t j = 0; j < B && p * B + j < length; ++j)
        {
            window[0][j] = sampleAt (left, offset + p * B + j);
            window[1][j] = sampleAt (right, offset + p * B + j);
        }
        newest = partitions - 1; // the transform lands in slot (newest + 1) % partitions = 0 ...
        transformWindow();
        // The inverse transform leaves its 1/N to the response's spectra.
        const float scale = 1.0f / (float)N;
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t k = 0; k < K; ++k)
            {
                hRe[c][p * K + k] = scale * xRe[c][k];
                hIm[c][p * K + k] = scale * xIm[c][k];
            }
    }
    reset();
}

void PartitionedConvolution::Level::reset() noexcept
{
    for (std::size_t c = 0; c < 2; ++c)
        for (auto* v : { &window[c], &xRe[c], &xIm[c], &sumRe[c], &sumIm[c], &out[c] })
            std::fill (v->begin(), v->end(), 0.0f);
    newest = 0;
    position = 0;
}

void PartitionedConvolution::Level::take (const float* left, const float* right, std::size_t m) noexcept
{
    std::copy_n (left, m, window[0].begin() + (std::ptrdiff_t) (B + position));
    std::copy_n (right, m, window[1].begin() + (std::ptrdiff_t) (B + position));
    position += m;
}

void PartitionedConvolution::Level::transformWindow() noexcept
{
    std::copy (window[0].begin(), window[0].end(), workRe.begin());
    std::copy (window[1].begin(), window[1].end(), workIm.begin());
    fft.forwardToReversed (workRe.data(), workIm.data());
    const std::size_t slot = ((newest + 1) % partitions) * K;
    const BinsView<float> bins { workRe.data(),
                                 workIm.data(),
                                 xRe[0].data() + slot,
                                 xIm[0].data() + slot,
                                 xRe[1].data() + slot,
                                 xIm[1].data() + slot,
                                 N };
    if (currentKernelPath() == KernelPath::avx2)
        splitBinsAvx2 (bins);
    else
        splitBinsBaseline (bins);
    // The short octaves one bin at a time.
    for (std::size_t k = 0; k < std::min (K, firstWholeOctave / 2 + 1); ++k)
    {
        const std::size_t p = binPosition[k], m = mirrorPosition[k];
        const float xr = workRe[p], xi = workIm[p], mr = workRe[m], mi = -workIm[m];
        xRe[0][slot + k] = 0.5f * (xr + mr);
        xIm[0][slot + k] = 0.5f * (xi + mi);
        xRe[1][slot + k] = 0.5f * (xi - mi);
        xIm[1][slot + k] = -0.5f * (xr - mr);
    }
}

void PartitionedConvolution::Level::accumulate (std::size_t first, float* yRe, float* yIm) noexcept
{
    // yRe, yIm: two channels of K bins each, one after the other.
    const std::size_t count = partitions - first;
    for (std::size_t c = 0; c < 2; ++c)
    {
        for (std::size_t p = first; p < partitions; ++p)
        {
            const std::size_t slot = ((newest + partitions - (p - first)) % partitions) * K;
            const std::size_t j = p - first;
            productXRe[j] = xRe[c].data() + slot;
            productXIm[j] = xIm[c].data() + slot;
            productHRe[j] = hRe[c].data() + p * K;
            productHIm[j] = hIm[c].data() + p * K;
        }
        sumProducts ({ productXRe.data(), productXIm.data(), productHRe.data(), productHIm.data(), count }, yRe + c * K,
                     yIm + c * K, K);
    }
}

void PartitionedConvolution::Level::inverse (const float* yRe, const float* yIm) noexcept
{
    // Left plus i times right, each half of a real signal's spectrum: the inverse gives both at once.
    const float *lr = yRe, *li = yIm, *rr = yRe + K, *ri = yIm + K;
    const BinsView<const float> bins { workRe.data(), workIm.data(), lr, li, rr, ri, N };
    if (currentKernelPath() == KernelPath::avx2)
        joinBinsAvx2 (bins);
    else
        joinBinsBaseline (bins);
    for (std::size_t k = 0; k < std::min (K, firstWholeOctave / 2 + 1); ++k)
    {
        const std::size_t p = binPosition[k], m = mirrorPosition[k];
        workRe[p] = lr[k] - ri[k];
        workIm[p] = li[k] + rr[k];
        if (m != p)
        {
            workRe[m] = lr[k] + ri[k];
            workIm[m] = rr[k] - li[k];
        }
    }
    fft.inverseFromReversed (workRe.data(), workIm.data());
    std::copy_n (workRe.begin() + (std::ptrdiff_t)B, B, out[0].begin());
    std::copy_n (workIm.begin() + (std::ptrdiff_t)B, B, out[1].begin());
}

void PartitionedConvolution::Level::push() noexcept
{
    newest = (newest + 1) % partitions;
    for (std::size_t c = 0; c < 2; ++c)
    {
        std::copy_n (window[c].begin() + (std::ptrdiff_t)B, B, window[c].begin());
        std::fill_n (window[c].begin() + (std::ptrdiff_t)B, B, 0.0f);
    }
    position = 0;
}

PartitionedConvolution::PartitionedConvolution (std::span<const float> left, std::span<const float> right,
                                                int maximumBlockSize, int headLength)
    : maximumBlock ((std::size_t)std::max (maximumBlockSize, 1))
{
    const std::size_t length = std::max<std::size_t> (std::max (left.size(), right.size()), 1);
    const std::size_t block = std::bit_ceil (std::max<std::size_t> (maximumBlock, 64));
    if (headLength <= 0)
        levels.emplace_back (left, right, 0, length, block);
    else
    {
        const std::size_t head = std::max (std::bit_ceil ((std::size_t)headLength), block);
        levels.emplace_back (left, right, 0, std::min (length, head), block);
        // Each tail level starts where its block is as long as the response before it, so its one block
        // of delay is covered, and reaches eight times as far; the last takes the rest.
        for (std::size_t start = head; start < length; start *= tailGrowth)
        {
            const std::size_t end = start * tailGrowth >= length ? length : start * tailGrowth;
            levels.emplace_back (left, right, start, end - start, start);
        }
    }
    headRe.assign (2 * levels[0].K, 0.0f);
    headIm.assign (2 * levels[0].K, 0.0f);
    if (levels.size() > 1)
    {
        tailRe.assign (2 * levels.back().K, 0.0f);
        tailIm.assign (2 * levels.back().K, 0.0f);
    }
}

void PartitionedConvolution::reset() noexcept
{
    for (auto& level : levels)
        level.reset();
}

void PartitionedConvolution::headBlock (float* left, float* right, std::size_t m) noexcept
{
    auto& h = levels[0];
    const std::size_t start = h.position - m;
    h.transformWindow();
    // The current partial block times the first partition, plus the older blocks' share worked out when
    // the block began.
    float* re = headRe.data();
    float* im = headIm.data();
    for (std::size_t c = 0; c < 2; ++c)
    {
        std::copy (h.sumRe[c].begin(), h.sumRe[c].end(), re + c * h.K);
        std::copy (h.sumIm[c].begin(), h.sumIm[c].end(), im + c * h.K);
        const std::size_t slot = ((h.newest + 1) % h.partitions) * h.K;
        multiplyAdd (h.xRe[c].data() + slot, h.xIm[c].data() + slot, h.hRe[c].data(), h.hIm[c].data(), re + c * h.K,
                     im + c * h.K, h.K);
    }
    h.inverse (re, im);
    std::copy_n (h.out[0].begin() + (std::ptrdiff_t)start, m, left);
    std::copy_n (h.out[1].begin() + (std::ptrdiff_t)start, m, right);
    if (h.position < h.B)
        return;
    h.push();
    h.accumulate (1, re, im);
    for (std::size_t c = 0; c < 2; ++c)
    {
        std::copy_n (re + c * h.K, h.K, h.sumRe[c].begin());
        std::copy_n (im + c * h.K, h.K, h.sumIm[c].begin());
    }
}

void PartitionedConvolution::tailBlock (Level& t, float* left, float* right, std::size_t m) noexcept
{
    const std::size_t start = t.position - m;
    for (std::size_t j = 0; j < m; ++j)
    {
        left[j] += t.out[0][start + j];
        right[j] += t.out[1][start + j];
    }
    if (t.position < t.B)
        return;
    t.transformWindow();
    t.push();
    float* re = tailRe.data();
    float* im = tailIm.data();
    t.accumulate (0, re, im);
    t.inverse (re, im);
}

void PartitionedConvolution::process (float* const* channels, int n) noexcept
{
    auto count = (std::size_t)std::clamp (n, 0, (int)maximumBlock);
    float* left = channels[0];
    float* right = channels[1];
    while (count > 0)
    {
        std::size_t m = count;
        for (const auto& level : levels)
            m = std::min (m, level.B - level.position);
        for (auto& level : levels)
            level.take (left, right, m);
        headBlock (left, right, m);
        for (std::size_t i = 1; i < levels.size(); ++i)
            tailBlock (levels[i], left, right, m);
        left += m;
        right += m;
        count -= m;
    }
}
} // namespace nq::dsp::convolution
