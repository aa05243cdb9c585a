/*
 * Splits both channels into bands, compresses each band in short scratch buffers and adds the
 * results back into the caller's spans. A separate key is split by its own pair of splitters, so
 * each compressor listens to the key band that matches its audio band. The settings are kept here
 * as well as in the splitters and compressors, which lets prepare() apply them again.
 */
#include "nq/dsp/dynamics/MultibandCompressor.h"
#include "nq/dsp/core/Preconditions.h"

#include <algorithm>

namespace nq::dsp::dynamics
{
void MultibandCompressor::prepare (double sampleRate)
{
    for (auto& s : splitters)
        s.prepare (sampleRate);
    for (std::size_t b = 0; b < numBands; ++b)
    {
        // Every band gets the same zero look-ahead, so none is delayed against the others when
        // they are summed.
        compressors[b].prepare (sampleRate, 0.0);
        setBand (b, bands[b]);
    }
    setCrossovers (crossovers);
    reset();
}

void MultibandCompressor::reset() noexcept
{
    for (auto& s : splitters)
        s.reset();
    for (auto& c : compressors)
        c.reset();
}

void MultibandCompressor::setCrossovers (const std::array<float, 3>& frequencies) noexcept
{
    crossovers = frequencies;
    // The key splitters get the same frequencies as the audio ones; otherwise a band would be
    // keyed by a different part of the spectrum.
    for (auto& s : splitters)
        s.setCrossovers (crossovers);
}

void MultibandCompressor::setBand (std::size_t index, const Band& band) noexcept
{
    if (index >= numBands)
        return;
    bands[index] = band;
    auto& c = compressors[index];
    c.setThresholdDb (band.thresholdDb);
    // Only the compressor sees the neutral values. The band's own ratio and make-up stay in bands,
    // so passing it again with bypass off brings them back.
    c.setRatio (band.bypass ? 1.0f : band.ratio);
    c.setAttackMs (band.attackMs);
    c.setReleaseMs (band.releaseMs);
    c.setMakeupGainDb (band.bypass ? 0.0f : band.makeupDb);
}

void MultibandCompressor::process (std::span<float> left, std::span<float> right, std::span<const float> keyLeft,
                                   std::span<const float> keyRight) noexcept
{
    const bool anySolo = std::any_of (bands.begin(), bands.end(), [] (const Band& b) { return b.solo; });
    // Only the start addresses are compared. When both match, the key bands would equal the audio
    // bands, so the second pair of splitters is left out.
    const bool separateKey = keyLeft.data() != left.data() || keyRight.data() != right.data();
    const std::size_t n = left.size();
    NQ_DSP_EXPECTS (right.size() >= n && keyLeft.size() >= n && keyRight.size() >= n);

    // Scratch space on the stack, so no allocation on the audio path. The key arrays are filled
    // only when the key is separate.
    std::array<std::array<float, subBlock>, numBands> audioLeft, audioRight, bandKeyLeft, bandKeyRight;
    for (std::size_t start = 0; start < n; start += subBlock)
    {
        // 150 samples run as 64, 64 and 22.
        const std::size_t count = std::min (subBlock, n - start);
        for (std::size_t j = 0; j < count; ++j)
        {
            if (separateKey)
            {
                const auto kl = splitters[2].processSample (keyLeft[start + j]);
                const auto kr = splitters[3].processSample (keyRight[start + j]);
                for (std::size_t b = 0; b < numBands; ++b)
                {
                    bandKeyLeft[b][j] = kl[b];
                    bandKeyRight[b][j] = kr[b];
                }
            }
            const auto al = splitters[0].processSample (left[start + j]);
            const auto ar = splitters[1].processSample (right[start + j]);
            for (std::size_t b = 0; b < numBands; ++b)
            {
                audioLeft[b][j] = al[b];
                audioRight[b][j] = ar[b];
            }
        }
        auto outLeft = left.subspan (start, count);
        auto outRight = right.subspan (start, count);
        // The bands are added up in place, so the output must start at zero. This has to wait
        // until the whole sub-block has been split, because the input, and possibly the key, lives
        // in the same memory.
        std::fill (outLeft.begin(), outLeft.end(), 0.0f);
        std::fill (outRight.begin(), outRight.end(), 0.0f);

        for (std::size_t b = 0; b < numBands; ++b)
        {
            std::span<float> bl { audioLeft[b].data(), count };
            std::span<float> br { audioRight[b].data(), count };
            if (separateKey)
                compressors[b].process (bl, br, std::span<const float> { bandKeyLeft[b].data(), count },
                                        std::span<const float> { bandKeyRight[b].data(), count });
            else
                compressors[b].process (bl, br);
            // The check comes after the compressor has run, so a muted band keeps its envelope and
            // its reduction reading up to date and does not jump when solo is released. Several
            // soloed bands are heard together.
            if (anySolo && !bands[b].solo)
                continue;
            for (std::size_t j = 0; j < count; ++j)
            {
                outLeft[j] += bl[j];
                outRight[j] += br[j];
            }
        }
    }
}

void MultibandCompressor::process (std::span<float> left, std::span<float> right) noexcept
{
    process (left, right, left, right);
}

float MultibandCompressor::getBandReductionDb (std::size_t index) const noexcept
{
    return index < numBands ? compressors[index].getCurrentGainReductionDb() : 0.0f;
}
} // namespace nq::dsp::dynamics
