#include "nq/drums/room/RoomConvolver.h"

#include <algorithm>

#include <immintrin.h>

namespace nq::drums
{
namespace
{
using Complex = std::complex<double>;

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

float tap (const std::vector<float>& response, std::size_t i) noexcept { return i < response.size() ? response[i] : 0.0f; }

/** sum += x · h over n split complex values (real parts, then imaginary parts n further on). */
void accumulateBaseline (double* sum, const double* x, const double* h, std::size_t n) noexcept
{
    double* const sumIm = sum + n;
    const double* xIm = x + n;
    const double* hIm = h + n;
    for (std::size_t k = 0; k < n; k += 2)
    {
        const __m128d xr = _mm_loadu_pd (x + k), xi = _mm_loadu_pd (xIm + k), hr = _mm_loadu_pd (h + k), hi = _mm_loadu_pd (hIm + k);
        _mm_storeu_pd (sum + k, _mm_add_pd (_mm_loadu_pd (sum + k), _mm_sub_pd (_mm_mul_pd (xr, hr), _mm_mul_pd (xi, hi))));
        _mm_storeu_pd (sumIm + k, _mm_add_pd (_mm_loadu_pd (sumIm + k), _mm_add_pd (_mm_mul_pd (xr, hi), _mm_mul_pd (xi, hr))));
    }
}

#if defined(__x86_64__) || defined(__i386__)
/** The same four values to a vector with fused products; n is a multiple of four (partitions are at least 64). */
__attribute__ ((target ("avx2,fma"))) void accumulateAvx2Fma (double* sum, const double* x, const double* h, std::size_t n) noexcept
{
    double* const sumIm = sum + n;
    const double* xIm = x + n;
    const double* hIm = h + n;
    for (std::size_t k = 0; k < n; k += 4)
    {
        const __m256d xr = _mm256_loadu_pd (x + k), xi = _mm256_loadu_pd (xIm + k), hr = _mm256_loadu_pd (h + k), hi = _mm256_loadu_pd (hIm + k);
        _mm256_storeu_pd (sum + k, _mm256_fmadd_pd (xr, hr, _mm256_fnmadd_pd (xi, hi, _mm256_loadu_pd (sum + k))));
        _mm256_storeu_pd (sumIm + k, _mm256_fmadd_pd (xr, hi, _mm256_fmadd_pd (xi, hr, _mm256_loadu_pd (sumIm + k))));
    }
}

using Accumulate = void (*) (double*, const double*, const double*, std::size_t) noexcept;
const Accumulate accumulate = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") ? accumulateAvx2Fma : accumulateBaseline;
#else
constexpr auto accumulate = accumulateBaseline;
#endif
} // namespace

/** Partitions of one size covering [size, size + count · size) of the responses, by overlap-save:
    a frame of two partitions' inputs is transformed when its second half is complete, and the
    output for the next partition's time is ready at once. */
struct RoomConvolver::Level
{
    Level (int partitionSize, int start, int count, const StereoImpulse& a, const StereoImpulse& b)
        : size (partitionSize), partitions (count), skipped (start / partitionSize - 1), frameCount (count + skipped),
          fft (static_cast<std::size_t> (2 * partitionSize))
    {
        const auto n = static_cast<std::size_t> (2 * size);
        work.assign (n, {});
        sum.assign (2 * n, 0.0);
        for (int s = 0; s < 2; ++s)
        {
            const StereoImpulse& response = s == 0 ? a : b;
            auto& spectra = responses[static_cast<std::size_t> (s)];
            spectra.assign (n * static_cast<std::size_t> (partitions), {});
            for (int p = 0; p < partitions; ++p)
            {
                // Left as the real and right as the imaginary part: one product gives both outputs.
                const std::span<Complex> spectrum (spectra.data() + n * static_cast<std::size_t> (p), n);
                for (int k = 0; k < size; ++k)
                {
                    const auto i = static_cast<std::size_t> (start + p * size + k);
                    spectrum[static_cast<std::size_t> (k)] = { tap (response.left, i), tap (response.right, i) };
                }
                fft.forward (spectrum);
                toSplit (spectrum);
            }
            inputs[static_cast<std::size_t> (s)].assign (n * static_cast<std::size_t> (frameCount), {});
            frames[static_cast<std::size_t> (s)].assign (n, 0.0f);
        }

        for (auto& o : outputs)
            o.assign (static_cast<std::size_t> (size), 0.0f);
    }

    /** Spectra are kept split, all real parts before all imaginary ones, so the products run as vectors. */
    void toSplit (std::span<Complex> spectrum) noexcept
    {
        const std::size_t n = spectrum.size();
        std::copy (spectrum.begin(), spectrum.end(), work.begin());
        auto* split = reinterpret_cast<double*> (spectrum.data());
        for (std::size_t k = 0; k < n; ++k)
        {
            split[k] = work[k].real();
            split[n + k] = work[k].imag();
        }
    }

    void reset() noexcept
    {
        for (int s = 0; s < 2; ++s)
        {
            std::fill (inputs[static_cast<std::size_t> (s)].begin(), inputs[static_cast<std::size_t> (s)].end(), Complex());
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
        // Both frames in one transform, then separated by the symmetry of real signals' spectra.
        for (std::size_t k = 0; k < n; ++k)
            work[k] = { frames[0][k], frames[1][k] };
        fft.forward (work);
        auto* spectrumA = reinterpret_cast<double*> (inputs[0].data() + n * static_cast<std::size_t> (newest));
        auto* spectrumB = reinterpret_cast<double*> (inputs[1].data() + n * static_cast<std::size_t> (newest));
        for (std::size_t k = 0; k < n; ++k)
        {
            const Complex z = work[k], mirrored = work[(n - k) & (n - 1)];
            // A = (z + conj m) / 2, B = (z − conj m) / 2i
            spectrumA[k] = 0.5 * (z.real() + mirrored.real());
            spectrumA[n + k] = 0.5 * (z.imag() - mirrored.imag());
            spectrumB[k] = 0.5 * (z.imag() + mirrored.imag());
            spectrumB[n + k] = -0.5 * (z.real() - mirrored.real());
        }
        for (std::size_t s = 0; s < 2; ++s)
        {
            std::fill (sum.begin(), sum.end(), 0.0);
            double* const sumRe = sum.data();
            // A level starting later than one partition reads correspondingly older frames.
            int slot = (newest + frameCount - skipped) % frameCount;
            for (int p = 0; p < partitions; ++p)
            {
                const auto* x = reinterpret_cast<const double*> (inputs[s].data() + n * static_cast<std::size_t> (slot));
                const auto* h = reinterpret_cast<const double*> (responses[s].data() + n * static_cast<std::size_t> (p));
                accumulate (sumRe, x, h, n);
                slot = slot == 0 ? frameCount - 1 : slot - 1;
            }
            for (std::size_t k = 0; k < n; ++k)
                work[k] = { sumRe[k], sumRe[n + k] };
            fft.inverse (work);
            float* left = outputs[2 * s].data();
            float* right = outputs[2 * s + 1].data();
            for (int k = 0; k < size; ++k)
            {
                const Complex y = work[static_cast<std::size_t> (size + k)];
                left[k] = static_cast<float> (y.real());
                right[k] = static_cast<float> (y.imag());
            }
        }
        for (auto& frame : frames)
            std::copy (frame.begin() + size, frame.end(), frame.begin());
        position = 0;
    }

    const int size;
    const int partitions;
    const int skipped; ///< frames between the newest and the one the first partition meets
    const int frameCount;
    dsp::analysis::Fft fft;
    std::array<std::vector<Complex>, 2> responses; ///< per feed, the partitions' spectra
    std::array<std::vector<Complex>, 2> inputs; ///< per feed, the last frames' spectra (a ring)
    std::array<std::vector<float>, 2> frames; ///< per feed, the previous and the current partition
    std::array<std::vector<float>, 4> outputs; ///< due during the current partition
    std::vector<Complex> work;
    std::vector<double> sum; ///< real parts, then imaginary parts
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
        const std::array<float*, 4> chunk { outputs[0] + done, outputs[1] + done, outputs[2] + done, outputs[3] + done };
        processHead (feedA + done, feedB + done, chunk, m);
        for (auto& level : levels)
            level->run (feedA + done, feedB + done, chunk, m);
        done += m;
    }
}
} // namespace nq::drums
