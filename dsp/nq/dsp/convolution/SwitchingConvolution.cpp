#include "nq/dsp/convolution/SwitchingConvolution.h"

#include <algorithm>

namespace nq::dsp::convolution
{
BuiltConvolution::BuiltConvolution (std::span<const float> left, std::span<const float> right, int maximumBlockSize, int headLength)
    : convolution (left, right, maximumBlockSize, headLength),
      length ((int)std::max (left.size(), right.size()))
{
}

SwitchingConvolution::~SwitchingConvolution()
{
    release();
}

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
    std::vector<std::unique_ptr<BuiltConvolution>> held;
    for (auto* response : { offered.exchange (nullptr), retired.exchange (nullptr), current, previous })
        if (response != nullptr)
            held.emplace_back (response);
    current = previous = nullptr;
    fading = false;
    playing.store (0);
    return held;
}

std::unique_ptr<BuiltConvolution> SwitchingConvolution::offer (std::unique_ptr<BuiltConvolution> response) noexcept
{
    return std::unique_ptr<BuiltConvolution> (offered.exchange (response.release(), std::memory_order_acq_rel));
}

std::unique_ptr<BuiltConvolution> SwitchingConvolution::collect() noexcept
{
    return std::unique_ptr<BuiltConvolution> (retired.exchange (nullptr, std::memory_order_acq_rel));
}

void SwitchingConvolution::takeOffered() noexcept
{
    if (fading || retired.load (std::memory_order_acquire) != nullptr || offered.load (std::memory_order_relaxed) == nullptr)
        return;
    auto* next = offered.exchange (nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return;
    previous = current;
    current = next;
    faded = 0;
    playing.store (next->length, std::memory_order_relaxed);
    if (!untouched)
    {
        fading = true;
        return;
    }
    // Nothing has been heard since the preparation: the response plays at once.
    if (previous != nullptr)
        retired.store (previous, std::memory_order_release);
    previous = nullptr;
}

void SwitchingConvolution::process (float* const* channels, int n) noexcept
{
    n = std::min (n, (int)before[0].size());
    if (n <= 0)
        return;
    takeOffered();
    untouched = false;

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
        if (previous != nullptr)
            retired.store (previous, std::memory_order_release);
        previous = nullptr;
    }
}

void SwitchingConvolution::reset() noexcept
{
    for (auto* response : { current, previous })
        if (response != nullptr)
            response->convolution.reset();
    if (fading && previous != nullptr)
        retired.store (previous, std::memory_order_release);
    previous = nullptr;
    fading = false;
}
} // namespace nq::dsp::convolution
