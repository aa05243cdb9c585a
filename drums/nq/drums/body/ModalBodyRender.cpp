/*
 * Renders a struck body: sums the resonator banks in blocks of at most 64 samples into the
 * microphone buffers, then lets the residual voice add its noise to the same buffers. Between
 * blocks the ringing energy, measured against the reference that strike() stored, is turned into a
 * small detune per mode. Both render() overloads end in renderChunks(), and the last hit's
 * secondMic flag decides what the tap signal means there.
 */
#include "nq/drums/body/ModalBody.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
// Computes a detune for each main mode from the energy left since the strike, then hands the same
// values to the other sounding banks. At the reference energy the level is 1; with a quarter of it
// left and a gamma of 0.5 the glide is down to half, while the wander, which skips the gamma, is
// down to a quarter.
void ModalBody::advanceNonlinearity() noexcept
{
    ++nonlinearityCount;
    float energy = banks[mainBank].outputEnergy() + banks[slowEarlyBank].outputEnergy();
    if (bankRemaining[fastEarlyBank] > 0)
        energy += banks[fastEarlyBank].outputEnergy();
    const float ratio = energy / referenceEnergy;
    const float gamma = glideExponent > 0.0f ? glideExponent : body->gamma;
    const float level = ratio < 1.0f ? ratio : 1.0f;
    const float shaped = gamma == 1.0f ? level : std::pow (level, gamma);

    // The pitch rises with the ringing energy and wanders by a band-limited noise as loud as it.
    const float glide = std::min (glideLimit, body->beta) * glideScale * glideDrive * shaped;
    const float wander = level * body->wander * wanderNorm;
    const std::size_t n = banks[mainBank].size();
    for (std::size_t j = 0; j < n; ++j)
    {
        // Two one-pole smoothers of different speed follow the same noise; their difference drops
        // both the slow drift and the fast jitter.
        const float u = random();
        wanderFast[j] += wanderFastCoeff * (u - wanderFast[j]);
        wanderSlow[j] += wanderSlowCoeff * (u - wanderSlow[j]);
        modeDetune[j] = glide * glideWeight[j] + wander * (wanderFast[j] - wanderSlow[j]);
    }
    banks[mainBank].detune ({ modeDetune.data(), n });
    // These banks hold subsets of the modes, so bankIndex maps each position back to its mode.
    // Sharing modeDetune keeps the early, bloom and late parts of one mode in tune with each
    // other.
    for (const auto k : { fastEarlyBank, bloomBank, slowEarlyBank })
    {
        if (!sounds (k))
            continue;
        const std::size_t size = bankModes[k].size();
        for (std::size_t i = 0; i < size; ++i)
            detuneGather[i] = modeDetune[bankIndex[k][i]];
        banks[k].detune ({ detuneGather.data(), size });
    }
}

void ModalBody::renderChunks (float* close, float* second, float* far, int count, bool withTap, bool threeWay) noexcept
{
    for (int start = 0; start < count; start += chunk)
    {
        const int n = std::min (chunk, count - start);
        const auto size = static_cast<std::size_t> (n);
        // The countdown lives across calls. With buffers of 48 samples it goes 64, 16, then -32,
        // so the nonlinearity runs on every second call.
        if (updateCountdown < 1)
        {
            advanceNonlinearity();
            updateCountdown = chunk;
        }
        updateCountdown -= n;

        std::fill_n (blockOutput.begin(), size, 0.0f);
        std::fill_n (blockTap.begin(), size, 0.0f);
        for (int k = 0; k < bankCount; ++k)
            if (sounds (k))
                banks[static_cast<std::size_t> (k)].renderBlock ({ blockOutput.data(), size },
                                                                 withTap ? std::span<float> (blockTap.data(), size)
                                                                         : std::span<float> {});
        // Counted down after rendering, so the block in which a bank runs out is still played;
        // from then on sounds() skips it.
        for (const auto k : { fastEarlyBank, bloomBank })
            bankRemaining[static_cast<std::size_t> (k)] =
                std::max<std::int64_t> (0, bankRemaining[static_cast<std::size_t> (k)] - n);

        float* c = close + start;
        for (std::size_t i = 0; i < size; ++i)
            c[i] += blockOutput[i];
        if (threeWay)
        {
            float* s = second + start;
            for (std::size_t i = 0; i < size; ++i)
                s[i] += blockTap[i];
        }
        if (far != nullptr)
        {
            // With a second microphone the far one hears both alike; without, the tap is the far one.
            float* f = far + start;
            if (secondMic)
                for (std::size_t i = 0; i < size; ++i)
                    f[i] += 0.5f * (blockOutput[i] + blockTap[i]);
            else
                for (std::size_t i = 0; i < size; ++i)
                    f[i] += blockTap[i];
        }
    }
}

void ModalBody::render (float* close, float* far, int count) noexcept
{
    if (body == nullptr)
        return;
    renderChunks (close, nullptr, far, count, far != nullptr, false);
    residualVoice.render (close, nullptr, far, count);
}

void ModalBody::render (float* close, float* second, float* far, int count) noexcept
{
    if (body == nullptr)
        return;
    // Without a second microphone in the last hit, the second buffer is left untouched.
    if (!secondMic || second == nullptr)
    {
        render (close, far, count);
        return;
    }
    renderChunks (close, second, far, count, true, true);
    residualVoice.render (close, second, far, count);
}

bool ModalBody::isActive() const noexcept
{
    if (residualVoice.isActive())
        return true;
    // A bank whose countdown has ended is no longer rendered, so its energy does not count here.
    for (int k = 0; k < bankCount; ++k)
        if (sounds (k) && banks[static_cast<std::size_t> (k)].outputEnergy() > 1.0e-12f)
            return true;
    return false;
}
} // namespace nq::drums
