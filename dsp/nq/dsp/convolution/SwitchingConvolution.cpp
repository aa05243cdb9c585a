#include "nq/dsp/convolution/SwitchingConvolution.h"

#include <algorithm>

namespace nq::dsp::convolution
{
BuiltConvolution::BuiltConvolution (std::span<const float> left, std::span<const float> right, int maximumBlockSize,
                                    int headLength)
    : convolution (left, right, maximumBlockSize, headLength), length ((int)std::max (left.size(), right.size()))
{
}

SwitchingConvolution::~SwitchingConvolution() { release(); }

void SwitchingConvolution::prepare (double sampleRate, int maximumBlockSize)
{
    fadeLength = std::max (1, (int)(0.05 * sampleRate));
    for (auto& channel : before)
        channel.assign ((std::size_t)std::max (maximumBlockSize, 1), 0.0f);
    reset();
    untouched = true;
}

std::vector<std::unique_ptr<BuiltConvolution>> SwitchingConvolution::release()
{
    const std::scoped_lock lock (offering);
    current = previous = nullptr;
    currentVersion = previousVersion = 0;
    fading = false;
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

void SwitchingConvolution::acknowledge() noexcept { responses.acknowledge (fading ? previousVersion : currentVersion); }

void SwitchingConvolution::takeOffered() noexcept
{
    if (fading || !responses.hasWaiting())
        return;
    const auto next = responses.read();
    if (next.version == currentVersion || next.object == nullptr)
        return;
    previous = current;
    previousVersion = currentVersion;
    current = next.object;
    currentVersion = next.version;
    faded = 0;
    playing.store (current->length, std::memory_order_relaxed);
    if (!untouched)
    {
        fading = true;
        return;
    }
    // Nothing has been heard since the preparation: the response plays at once.
    previous = nullptr;
}

void SwitchingConvolution::process (float* const* channels, int n) noexcept
{
    n = std::min (n, (int)before[0].size());
    if (n <= 0)
        return;
    takeOffered();
    untouched = false;
    render (channels, n);
    acknowledge();
}

void SwitchingConvolution::render (float* const* channels, int n) noexcept
{
    const auto convolve = [n] (BuiltConvolution& response, float* const* data)
    { response.convolution.process (data, n); };
    if (!fading)
    {
        if (current != nullptr)
            convolve (*current, channels);
        else if (empty == Empty::silent)
            for (int c = 0; c < 2; ++c)
                std::fill_n (channels[c], n, 0.0f);
        return;
    }

    float* old[] { before[0].data(), before[1].data() };
    for (int c = 0; c < 2; ++c)
        std::copy_n (channels[c], n, old[c]);
    if (previous != nullptr)
        convolve (*previous, old);
    else if (empty == Empty::silent)
        for (int c = 0; c < 2; ++c)
            std::fill_n (old[c], n, 0.0f);
    convolve (*current, channels);

    const float step = 1.0f / (float)fadeLength;
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < n; ++j)
        {
            const float g = std::min (1.0f, (float)(faded + j + 1) * step);
            channels[c][j] = old[c][j] + (channels[c][j] - old[c][j]) * g;
        }
    faded += n;
    if (faded >= fadeLength)
    {
        fading = false;
        previous = nullptr;
    }
}

void SwitchingConvolution::reset() noexcept
{
    for (auto* response : { current, previous })
        if (response != nullptr)
            response->convolution.reset();
    previous = nullptr;
    fading = false;
    acknowledge();
}
} // namespace nq::dsp::convolution
