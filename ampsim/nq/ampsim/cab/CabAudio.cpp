// The cabinet's audio path: convolution, stereo mix and the two cut filters.
#include "nq/ampsim/cab/CabModule.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::ampsim
{
void CabModule::updateFilters() noexcept
{
    const double low = valueOf (lowCutValue, 60.0f);
    const double high = valueOf (highCutValue, 12000.0f);
    const auto design = [this] (double f, bool highPass)
    {
        const double w0 = 2.0 * std::numbers::pi * f / sampleRate;
        const double cosine = std::cos (w0);
        const double alpha = std::sin (w0) / 1.414;
        const double a0 = 1.0 + alpha;
        Biquad c;
        c.a1 = (float)(-2.0 * cosine / a0);
        c.a2 = (float)((1.0 - alpha) / a0);
        if (highPass)
        {
            c.b0 = c.b2 = (float)((1.0 + cosine) / 2.0 / a0);
            c.b1 = (float)(-(1.0 + cosine) / a0);
        }
        else
        {
            c.b0 = c.b2 = (float)((1.0 - cosine) / 2.0 / a0);
            c.b1 = (float)((1.0 - cosine) / a0);
        }
        return c;
    };
    if (low != lastLowCut)
    {
        lastLowCut = low;
        lowCut = design (low, true);
    }
    if (high != lastHighCut)
    {
        lastHighCut = high;
        highCut = design (std::min (0.45 * sampleRate, high), false);
    }
}

namespace
{
/** One biquad section's state (transposed direct form II) with its coefficients in locals. */
struct CutSection
{
    float b0, b1, b2, a1, a2, s1, s2;

    float run (float x) noexcept
    {
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};
} // namespace

void CabModule::runCutFilters (float* left, float* right, int count) noexcept
{
    // The four sections run in one pass: their recurrences overlap instead of waiting for each
    // other, and every sample's arithmetic stays as it was section by section.
    const auto section = [] (const Biquad& c, const std::array<float, 2>& state)
    { return CutSection { c.b0, c.b1, c.b2, c.a1, c.a2, state[0], state[1] }; };
    CutSection lowLeft = section (lowCut, lowCutState[0]), highLeft = section (highCut, highCutState[0]);
    CutSection lowRight = section (lowCut, lowCutState[1]), highRight = section (highCut, highCutState[1]);
    for (int i = 0; i < count; ++i)
    {
        left[i] = highLeft.run (lowLeft.run (left[i]));
        right[i] = highRight.run (lowRight.run (right[i]));
    }
    lowCutState = { { { lowLeft.s1, lowLeft.s2 }, { lowRight.s1, lowRight.s2 } } };
    highCutState = { { { highLeft.s1, highLeft.s2 }, { highRight.s1, highRight.s2 } } };
}

void CabModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (block.getNumChannels() < 2)
        return;
    const int n = (int)std::min<size_t> (block.getNumSamples(), (size_t)micBuffer.getNumSamples());

    // A close pair that was never given responses plays the input dry.
    audioInside.store (true);
    if (holdAudio.load() || n <= 0)
    {
        audioInside.store (false);
        block.clear();
        return;
    }

    const float* input = block.getChannelPointer (0);
    for (int ch = 0; ch < 2; ++ch)
        micBuffer.copyFrom (ch, 0, input, n);
    closeEngine.process (micBuffer.getArrayOfWritePointers(), n);

    const float roomLevel = valueOf (roomMixValue, 0.0f);
    const bool roomRuns = roomLoaded.load() && roomMixValue != nullptr && roomLevel > 0.0f;
    if (roomRuns)
    {
        for (int ch = 0; ch < 2; ++ch)
            roomBuffer.copyFrom (ch, 0, input, n);
        roomEngine.process (roomBuffer.getArrayOfWritePointers(), n);
    }
    audioInside.store (false);

    const float m = valueOf (mixValue, 30.0f) / 100.0f;
    const float w = valueOf (widthValue, 50.0f) / 100.0f;
    const float s = phaseValue != nullptr && valueOf (phaseValue, 0.0f) > 0.5f ? -m : m;
    const float r = roomRuns ? roomLevel / 100.0f : 0.0f;
    const float* mic1 = micBuffer.getReadPointer (0);
    const float* mic2 = micBuffer.getReadPointer (1);
    const float* roomLeft = roomBuffer.getReadPointer (0);
    const float* roomRight = roomBuffer.getReadPointer (1);
    float* left = block.getChannelPointer (0);
    float* right = block.getChannelPointer (1);
    for (int i = 0; i < n; ++i)
    {
        const float l = (1.0f - m) * mic1[i] + (1.0f - w) * s * mic2[i] + (roomRuns ? r * roomLeft[i] : 0.0f);
        const float rr = (1.0f - w) * (1.0f - m) * mic1[i] + s * mic2[i] + (roomRuns ? r * roomRight[i] : 0.0f);
        left[i] = l;
        right[i] = rr;
    }
    if ((size_t)n < block.getNumSamples())
        block.getSubBlock ((size_t)n).clear();

    updateFilters();
    runCutFilters (left, right, n);
}

void CabModule::processBypassed (juce::dsp::AudioBlock<float> block)
{
    if (block.getNumChannels() >= 2)
        block.getSingleChannelBlock (1).copyFrom (block.getSingleChannelBlock (0));
}

double CabModule::getTailSeconds() const
{
    const bool roomSounds = roomLoaded.load() && valueOf (roomMixValue, 0.0f) > 0.0f;
    return std::max ((double)closeSeconds.load(), roomSounds ? (double)roomSeconds.load() : 0.0);
}

void CabModule::reset()
{
    audioInside.store (true);
    if (!holdAudio.load())
    {
        closeEngine.reset();
        roomEngine.reset();
    }
    audioInside.store (false);
    lowCutState = {};
    highCutState = {};
}
} // namespace nq::ampsim
