#include "nq/drums/room/RoomConvolver.h"

#include "nq/dsp/convolution/SplitFft.h"

#include <algorithm>
#include <cstring>

namespace nq::drums
{
namespace
{
// Products per sample fall with the partition size (twice the length over it) while transforms grow
// only with its logarithm: short rooms are fastest with partitions up to 2048, long ones with up to
// 8192; beyond that a single block's transform grows too long.
int largestPartitionFor (int length) noexcept
{
    int largest = 2048;
    while (largest < 8192 && length > 24 * largest)
        largest *= 2;
    return largest;
}

float tap (const std::vector<float>& response, std::size_t i) noexcept
{
    return i < response.size() ? response[i] : 0.0f;
}

#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Eight __attribute__ ((vector_size (32)));

__attribute__ ((always_inline)) inline Eight loadEight (const float* p) noexcept
{
    Eight v;
    std::memcpy (&v, p, sizeof (Eight));
    return v;
}

/** sum = Σ x[p] · h[p] over the partitions, n split complex values each (real parts, then the
    imaginary parts n further on), eight bins at a time. Each partition streams through once, in
    chunks short enough that the chunk's sums stay in the first-level cache. */
__attribute__ ((always_inline)) inline void productsOf (float* sumRe, float* sumIm, const float* const* x,
                                                        const float* const* h, int partitions, std::size_t n) noexcept
{
    constexpr std::size_t chunk = 512;
    for (std::size_t from = 0; from < n; from += chunk)
    {
        const std::size_t to = std::min (n, from + chunk);
        for (int p = 0; p < partitions; ++p)
        {
            const float* const xp = x[p];
            const float* const hp = h[p];
            for (std::size_t k = from; k < to; k += 8)
            {
                const Eight xr = loadEight (xp + k), xi = loadEight (xp + n + k), hr = loadEight (hp + k),
                            hi = loadEight (hp + n + k);
                Eight re = xr * hr - xi * hi, im = xr * hi + xi * hr;
                if (p > 0)
                {
                    re += loadEight (sumRe + k);
                    im += loadEight (sumIm + k);
                }
                std::memcpy (sumRe + k, &re, sizeof (Eight));
                std::memcpy (sumIm + k, &im, sizeof (Eight));
            }
        }
    }
}

void productsBaseline (float* sumRe, float* sumIm, const float* const* x, const float* const* h, int partitions,
                       std::size_t n) noexcept
{
    productsOf (sumRe, sumIm, x, h, partitions, n);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__ ((target ("avx2,fma"))) void productsAvx2Fma (float* sumRe, float* sumIm, const float* const* x,
                                                            const float* const* h, int partitions,
                                                            std::size_t n) noexcept
{
    productsOf (sumRe, sumIm, x, h, partitions, n);
}

using Products = void (*) (float*, float*, const float* const*, const float* const*, int, std::size_t) noexcept;
const Products products =
    __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") ? productsAvx2Fma : productsBaseline;
#else
constexpr auto products = productsBaseline;
#endif
} // namespace

/** Partitions of one size covering [size, size + count · size) of the responses, by overlap-save:
    a frame of two partitions' inputs is transformed when its second half is complete, and the
    output for the next partition's time is ready at once. Spectra are single precision, split
    (all real parts before all imaginary ones) and in the transform's bit-reversed order. */
struct RoomConvolver::Level
{
    Level (int partitionSize, int start, int count, const StereoImpulse& a, const StereoImpulse& b)
        : size (partitionSize), partitions (count), skipped (start / partitionSize - 1), frameCount (count + skipped),
          fft (static_cast<std::size_t> (2 * partitionSize))
    {
        const auto n = static_cast<std::size_t> (2 * size);
        workRe.assign (n, 0.0f);
        workIm.assign (n, 0.0f);
        mirror.resize (n);
        for (std::size_t q = 0; q < n; ++q)
            mirror[q] = static_cast<std::uint32_t> (fft.mirrorOf (q));
        // The inverse transform's 1 / n and the halves that part the two feeds' spectra are
        // folded into the responses.
        const float scale = 0.5f / static_cast<float> (n);
        for (int s = 0; s < 2; ++s)
        {
            const StereoImpulse& response = s == 0 ? a : b;
            auto& spectra = responses[static_cast<std::size_t> (s)];
            spectra.assign (2 * n * static_cast<std::size_t> (partitions), 0.0f);
            for (int p = 0; p < partitions; ++p)
            {
                // Left as the real and right as the imaginary part: one product gives both outputs.
                float* const re = spectra.data() + 2 * n * static_cast<std::size_t> (p);
                float* const im = re + n;
                for (int k = 0; k < size; ++k)
                {
                    const auto i = static_cast<std::size_t> (start + p * size + k);
                    re[k] = scale * tap (response.left, i);
                    im[k] = scale * tap (response.right, i);
                }
                fft.forwardToReversed (re, im);
            }
            inputs[static_cast<std::size_t> (s)].assign (2 * n * static_cast<std::size_t> (frameCount), 0.0f);
            frames[static_cast<std::size_t> (s)].assign (n, 0.0f);
        }
        inputOrder.assign (static_cast<std::size_t> (partitions), nullptr);
        responseOrder.assign (static_cast<std::size_t> (partitions), nullptr);

        for (auto& o : outputs)
            o.assign (static_cast<std::size_t> (size), 0.0f);
    }

    void reset() noexcept
    {
        for (int s = 0; s < 2; ++s)
        {
            std::fill (inputs[static_cast<std::size_t> (s)].begin(), inputs[static_cast<std::size_t> (s)].end(), 0.0f);
            std::fill (frames[static_cast<std::size_t> (s)].begin(), frames[static_cast<std::size_t> (s)].end(), 0.0f);
        }
        for (auto& o : outputs)
            std::fill (o.begin(), o.end(), 0.0f);
        position = 0;
        newest = 0;
    }

    /** Takes m inputs (m ≤ size − position) and adds the m outputs due now. */
    void run (const float* feedA, const float* feedB, const std::array<float*, 4>& out, int m) noexcept
    {
        const auto at = static_cast<std::size_t> (size + position);
        std::copy (feedA, feedA + m, frames[0].begin() + static_cast<std::ptrdiff_t> (at));
        std::copy (feedB, feedB + m, frames[1].begin() + static_cast<std::ptrdiff_t> (at));
        for (std::size_t c = 0; c < 4; ++c)
        {
            const float* due = outputs[c].data() + position;
            for (int k = 0; k < m; ++k)
                out[c][k] += due[k];
        }
        position += m;
        if (position == size)
            transform();
    }

    void transform() noexcept
    {
        const auto n = static_cast<std::size_t> (2 * size);
        newest = newest + 1 == frameCount ? 0 : newest + 1;
        // Both frames in one transform, then parted by the symmetry of real signals' spectra.
        std::copy (frames[0].begin(), frames[0].end(), workRe.begin());
        std::copy (frames[1].begin(), frames[1].end(), workIm.begin());
        fft.forwardToReversed (workRe.data(), workIm.data());
        float* const spectrumA = inputs[0].data() + 2 * n * static_cast<std::size_t> (newest);
        float* const spectrumB = inputs[1].data() + 2 * n * static_cast<std::size_t> (newest);
        for (std::size_t k = 0; k < n; ++k)
        {
            const std::size_t m = mirror[k];
            const float zr = workRe[k], zi = workIm[k], mr = workRe[m], mi = workIm[m];
            // 2A = z + conj m, 2B = (z − conj m) / i
            spectrumA[k] = zr + mr;
            spectrumA[n + k] = zi - mi;
            spectrumB[k] = zi + mi;
            spectrumB[n + k] = mr - zr;
        }
        for (std::size_t s = 0; s < 2; ++s)
        {
            // A level starting later than one partition reads correspondingly older frames.
            int slot = (newest + frameCount - skipped) % frameCount;
            for (std::size_t p = 0; p < static_cast<std::size_t> (partitions); ++p)
            {
                inputOrder[p] = inputs[s].data() + 2 * n * static_cast<std::size_t> (slot);
                responseOrder[p] = responses[s].data() + 2 * n * p;
                slot = slot == 0 ? frameCount - 1 : slot - 1;
            }
            products (workRe.data(), workIm.data(), inputOrder.data(), responseOrder.data(), partitions, n);
            fft.inverseFromReversed (workRe.data(), workIm.data());
            std::copy (workRe.begin() + size, workRe.end(), outputs[2 * s].begin());
            std::copy (workIm.begin() + size, workIm.end(), outputs[2 * s + 1].begin());
        }
        for (auto& frame : frames)
            std::copy (frame.begin() + size, frame.end(), frame.begin());
        position = 0;
    }

    const int size;
    const int partitions;
    const int skipped; ///< frames between the newest and the one the first partition meets
    const int frameCount;
    dsp::convolution::SplitFft fft;
    std::vector<std::uint32_t> mirror; ///< where the spectrum holds bin n − k of the bin held at k
    std::array<std::vector<float>, 2> responses; ///< per feed, the partitions' spectra
    std::array<std::vector<float>, 2> inputs; ///< per feed, the last frames' spectra (a ring)
    std::array<std::vector<float>, 2> frames; ///< per feed, the previous and the current partition
    std::array<std::vector<float>, 4> outputs; ///< due during the current partition
    std::vector<float> workRe, workIm;
    std::vector<const float*> inputOrder, responseOrder; ///< the spectra each product meets, partition by partition
    int position = 0;
    int newest = 0;
};

RoomConvolver::RoomConvolver (const StereoImpulse& a, const StereoImpulse& b)
{
    length = static_cast<int> (std::max ({ a.left.size(), a.right.size(), b.left.size(), b.right.size() }));
    const std::array<const std::vector<float>*, 4> responses { &a.left, &a.right, &b.left, &b.right };
    for (std::size_t c = 0; c < 4; ++c)
    {
        head[c].assign (headLength, 0.0f);
        for (std::size_t k = 0; k < headLength; ++k)
        {
            head[c][headLength - 1 - k] = tap (*responses[c], k);
            headUsed[c] = headUsed[c] || head[c][headLength - 1 - k] != 0.0f;
        }
    }
    historyA.assign (2 * headLength, 0.0f);
    historyB.assign (2 * headLength, 0.0f);

    // A room response starts with the reflections' travel time: the smallest partitions that
    // would lie wholly in that silence are left out.
    std::size_t silent = static_cast<std::size_t> (length);
    for (const auto* response : responses)
        for (std::size_t k = 0; k < std::min (silent, response->size()); ++k)
            if ((*response)[k] != 0.0f)
            {
                silent = k;
                break;
            }
    const int largestPartition = largestPartitionFor (length);
    int first = headLength;
    while (first < largestPartition / 2 && static_cast<std::size_t> (2 * first) <= silent)
        first *= 2;

    int start = first;
    for (int size = first; start < length; size = std::min (size * 8, largestPartition))
    {
        // Each level reaches from its partition size to eight times it; the largest reaches the end.
        const int end = size == largestPartition ? length : std::min (length, 8 * size);
        const int count = (end - start + size - 1) / size;
        levels.push_back (std::make_unique<Level> (size, start, count, a, b));
        start += count * size;
    }
    restAfter = start + 2 * largestPartition + headLength;
}

RoomConvolver::~RoomConvolver() = default;

void RoomConvolver::reset() noexcept
{
    std::fill (historyA.begin(), historyA.end(), 0.0f);
    std::fill (historyB.begin(), historyB.end(), 0.0f);
    for (auto& level : levels)
        level->reset();
}

void RoomConvolver::processHead (const float* feedA, const float* feedB, std::array<float*, 4> outputs, int m) noexcept
{
    // history holds the last headLength - 1 inputs, then this chunk (m ≤ headLength).
    std::copy (feedA, feedA + m, historyA.begin() + headLength - 1);
    std::copy (feedB, feedB + m, historyB.begin() + headLength - 1);
    for (std::size_t c = 0; c < 4; ++c)
    {
        float* out = outputs[c];
        if (!headUsed[c])
        {
            std::fill (out, out + m, 0.0f);
            continue;
        }
        const float* history = c < 2 ? historyA.data() : historyB.data();
        const float* taps = head[c].data();
        for (int k = 0; k < m; ++k)
        {
            float sum = 0.0f;
            for (int j = 0; j < headLength; ++j)
                sum += taps[j] * history[k + j];
            out[k] = sum;
        }
    }
    std::copy (historyA.begin() + m, historyA.begin() + m + headLength - 1, historyA.begin());
    std::copy (historyB.begin() + m, historyB.begin() + m + headLength - 1, historyB.begin());
}

void RoomConvolver::process (const float* feedA, const float* feedB, std::array<float*, 4> outputs, int n) noexcept
{
    // Once both feeds have been silent for longer than the response and every partition's
    // frames, every memory holds zeros and so does the output: the convolver rests, cleared,
    // until a feed sounds again.
    bool silent = true;
    for (int k = 0; k < n && silent; ++k)
        silent = feedA[k] == 0.0f && feedB[k] == 0.0f;
    silentFor = silent ? std::min (silentFor + n, restAfter + 1) : 0;
    if (silentFor > restAfter)
    {
        if (!resting)
            reset();
        resting = true;
        for (float* out : outputs)
            std::fill (out, out + n, 0.0f);
        return;
    }
    resting = false;
    for (int done = 0; done < n;)
    {
        // Chunks end where the smallest partition ends, which is where every larger one can end.
        int m = n - done;
        if (!levels.empty())
            m = std::min (m, levels.front()->size - levels.front()->position);
        m = std::min (m, headLength);
        const std::array<float*, 4> chunk { outputs[0] + done, outputs[1] + done, outputs[2] + done,
                                            outputs[3] + done };
        processHead (feedA + done, feedB + done, chunk, m);
        for (auto& level : levels)
            level->run (feedA + done, feedB + done, chunk, m);
        done += m;
    }
}
} // namespace nq::drums
