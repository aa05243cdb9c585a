/*
 * Runs the playing response over a stereo block in place and, while a fade is on, also runs the
 * outgoing one over a copy of the same input, then mixes the two. Responses enter through offer
 * and leave through collect or release, all three under one mutex that process never takes.
 * prepare has to come before process, because it sizes the buffers for the copy.
 */
#include "nq/dsp/convolution/SwitchingConvolution.h"

#include <algorithm>

namespace nq::dsp::convolution
{
// With 3000 samples left and 4800 right, length is 4800.
BuiltConvolution::BuiltConvolution (std::span<const float> left, std::span<const float> right, int maximumBlockSize,
                                    int headLength)
    : convolution (left, right, maximumBlockSize, headLength), length ((int)std::max (left.size(), right.size()))
{
}

// The vector release returns is dropped here, which frees the responses on the destroying thread.
SwitchingConvolution::~SwitchingConvolution() { release(); }

void SwitchingConvolution::prepare (double sampleRate, int maximumBlockSize)
{
    // The first sample of a fade already hears 1 / length of the new response.
    responses.setFade (std::max (1, (int)(0.05 * sampleRate)),
                       { .fadeFromNone = true, .oneFadeAtATime = true, .firstPlaysAtOnce = true, .gainLead = 1 });
    for (auto& channel : before)
        channel.assign ((std::size_t)std::max (maximumBlockSize, 1), 0.0f);
    reset();
}

std::vector<std::unique_ptr<BuiltConvolution>> SwitchingConvolution::release()
{
    const std::scoped_lock lock (offering);
    playing.store (0);
    return responses.takeAll();
}

std::unique_ptr<BuiltConvolution> SwitchingConvolution::offer (std::unique_ptr<BuiltConvolution> response)
{
    const std::scoped_lock lock (offering);
    return responses.publish (std::move (response));
}

std::vector<std::unique_ptr<BuiltConvolution>> SwitchingConvolution::collect()
{
    const std::scoped_lock lock (offering);
    return responses.takeAcknowledged();
}

void SwitchingConvolution::process (float* const* channels, int n) noexcept
{
    // Until prepare has run, before is empty, so n becomes 0 and the channels stay untouched.
    n = std::min (n, (int)before[0].size());
    if (n <= 0)
        return;
    const auto block = responses.beginMixedBlock();
    // Relaxed order is enough, since readers take only this number and reach no other data through
    // it.
    if (block.changed && block.playing != nullptr)
        playing.store (block.playing->length, std::memory_order_relaxed);
    render (block, channels, n);
    responses.endMixedBlock (n);
}

void SwitchingConvolution::render (const Handover::Block& block, float* const* channels, int n) noexcept
{
    const auto convolve = [n] (BuiltConvolution& response, float* const* data)
    { response.convolution.process (data, n); };
    const auto playEmpty = [this, n] (float* const* data)
    {
        // For dry there is nothing to do: data already holds the input.
        if (empty == Empty::silent)
            for (int c = 0; c < 2; ++c)
                std::fill_n (data[c], n, 0.0f);
    };
    if (!block.fades)
    {
        if (block.playing != nullptr)
            convolve (*block.playing, channels);
        else
            playEmpty (channels);
        return;
    }

    // The copy must precede both convolutions, as each overwrites its input.
    float* old[] { before[0].data(), before[1].data() };
    for (int c = 0; c < 2; ++c)
        std::copy_n (channels[c], n, old[c]);
    if (block.fading != nullptr)
        convolve (*block.fading, old);
    else
        playEmpty (old);
    if (block.playing != nullptr)
        convolve (*block.playing, channels);
    else
        playEmpty (channels);
    for (int c = 0; c < 2; ++c)
        responses.mixFade ({ channels[c], (std::size_t)n }, { old[c], (std::size_t)n });
}

void SwitchingConvolution::reset() noexcept
{
    // During a fade both responses hold signal history, so both are cleared.
    const auto block = responses.current();
    for (auto* response : { block.playing, block.fading })
        if (response != nullptr)
            response->convolution.reset();
    responses.stopFade();
}
} // namespace nq::dsp::convolution
